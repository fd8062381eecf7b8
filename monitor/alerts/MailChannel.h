#pragma once

#include "mail/MailReport.h"
#include "monitor/alerts/AlertChannel.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "platform/core/Result.h"

#include <QObject>
#include <functional>
#include <memory>

class IWinsock;

// One e-mail to every address of the list. The session runs from the event loop after send()
// returns, so no mail server, slow or refusing, holds back the rest of the alert; its failures go to
// the reporter (the mail sender's boxes, which do not wait for OK either); a test's are only reported.
class MailChannel final : public AlertChannel
{
public:
    // Reads the server, the sender and the joined addresses of `settings` when an alert goes out, and
    // how the mail reaches its server from the options it goes out under. `report`: where the mail
    // sender's failures go; none: they are only the channel's result.
    MailChannel(const MonitorSettings& settings, MailReporter report);
    ~MailChannel() override;

    // The box style of the mail sender's icon.
    static int BoxStyle(MailIcon icon);

    // Where the login's password comes from; none: no login is made. A password that cannot be had
    // is shown and reported as the mail's failure.
    void SetPasswordSource(MailPasswordFor password) { m_password = std::move(password); }

    QString name() const override;
    QString target() const override;
    // The mail reaches its server as `options` say.
    void send(const AlertEvent& event, const AlertOptions& options,
              std::function<void(ChannelResult)> done) override;

private:
    struct Session;
    ChannelResult runSession(const Session& session);

    const MonitorSettings& m_settings;
    MailReporter m_report;
    MailPasswordFor m_password;
    // The sessions queued from the event loop end with the channel.
    QObject m_context;
    // The socket lent to the mail sender, made at the first e-mail alert.
    std::unique_ptr<IWinsock> Winsock1;
    bool m_winsockLent = false;
};
