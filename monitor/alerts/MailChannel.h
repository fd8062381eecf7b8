#pragma once

#include "AlertChannel.h"
#include "MailOptions.h"
#include "MailReport.h"
#include "Result.h"

#include <QObject>
#include <functional>
#include <memory>

class IWinsock;

// What the mail channel reads when an alert goes out: the server, the sender, the joined addresses
// and how the mail reaches its server.
struct MailChannelInputs {
    std::function<QString()> mailServer;
    std::function<QString()> mailSender;
    std::function<QString()> emailList;
    // None: the plain session on port 25. Fails when the password cannot be had, which is shown and
    // reported as the mail's failure.
    std::function<Result<MailOptions>()> mailOptions;
    // Where the mail sender's failures go; none: they are only the channel's result.
    MailReporter mailReport;
};

// One e-mail to every address of the list. The session runs from the event loop after send()
// returns, so no mail server, slow or refusing, holds back the rest of the alert; its failures go to
// the reporter (the mail sender's boxes, which do not wait for OK either); a test's are only reported.
class MailChannel final : public AlertChannel
{
public:
    explicit MailChannel(MailChannelInputs inputs);
    ~MailChannel() override;

    // The box style of the mail sender's icon.
    static int BoxStyle(MailIcon icon);

    QString name() const override;
    void send(const AlertEvent& event, std::function<void(ChannelResult)> done) override;

private:
    struct Session;
    ChannelResult runSession(const Session& session);

    MailChannelInputs m_inputs;
    // The sessions queued from the event loop end with the channel.
    QObject m_context;
    // The socket lent to the mail sender, made at the first e-mail alert.
    std::unique_ptr<IWinsock> Winsock1;
    bool m_winsockLent = false;
};
