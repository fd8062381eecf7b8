#include "frmTavisent.h"
#include "frmTavisentControls.h"

#include "AlertOptions.h"
#include "AlertText.h"
#include "ExportText.h"
#include "FormIndex.h"
#include "HeartbeatSender.h"
#include "KeychainSecretStore.h"
#include "ListText.h"
#include "MonitorJob.h"
#include "PartSecretStore.h"
#include "StorePasswordKeeper.h"
#include "WebhookChannel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

using namespace FormIndex;

namespace
{

// The webhook is made anew whenever its options change, so the alerts hold this stand-in for the one
// of the moment. A failure is told as the mail's is, except for a test, whose results the dialog
// lists; and a request dropped with its webhook still answers, so the alert's log line is written.
class CurrentWebhook : public AlertChannel
{
public:
    using Failed = std::function<void(const QString& name, const QString& why)>;
    CurrentWebhook(std::function<AlertChannel*()> current, Failed failed)
        : m_current(std::move(current)), m_failed(std::move(failed))
    {
    }

    QString name() const override
    {
        AlertChannel* hook = m_current();
        return hook ? hook->name() : QStringLiteral("Webhook");
    }

    void send(const AlertEvent& event, std::function<void(ChannelResult)> done) override
    {
        AlertChannel* hook = m_current();
        if (!hook) {
            done(ChannelResult{false, QStringLiteral("no address to post to is set")});
            return;
        }
        auto answer = std::make_shared<Answer>(std::move(done));
        hook->send(event, [answer, failed = m_failed, name = hook->name(),
                           test = event.kind == AlertKind::Test](ChannelResult result) {
            if (!result.delivered && !test)
                failed(name, result.why);
            answer->Give(result);
        });
    }

private:
    // Answers once: with the result, or, when the request is dropped unanswered, with that.
    class Answer
    {
    public:
        explicit Answer(std::function<void(ChannelResult)> done) : m_done(std::move(done)) {}
        ~Answer()
        {
            if (m_done)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [done = std::move(m_done)] {
                        done(ChannelResult{false, QStringLiteral("dropped when its options changed")});
                    },
                    Qt::QueuedConnection);
        }
        void Give(const ChannelResult& result)
        {
            if (m_done)
                std::exchange(m_done, {})(result);
        }

    private:
        std::function<void(ChannelResult)> m_done;
    };

    std::function<AlertChannel*()> m_current;
    Failed m_failed;
};

} // namespace

void frmTavisent::buildOutbound()
{
    m_tokens = std::make_unique<StorePasswordKeeper>(
        std::make_unique<PartSecretStore>(KeychainSecretStore::kAlertWaitMs), QLatin1String(kTokenService));
    QPointer<frmTavisent> self(this);
    m_alerts->AddChannel(std::make_unique<CurrentWebhook>([this] { return m_webhook.get(); },
                                                          [self](const QString& name, const QString& why) {
                                                              if (self)
                                                                  self->showChannelFailure(name, why);
                                                          }),
                         [this] { return m_webhook != nullptr; });
    connect(m_job, &MonitorJob::checkEnded, this,
            [this](bool up, qint64 milliseconds, const QString& message) {
                if (m_heartbeat)
                    m_heartbeat->Ping(m_settings.WebSite, CheckReport{up, milliseconds, message});
            });
}

// The webhook and the heartbeat follow the options; with their URLs empty there are none.
void frmTavisent::applyOutboundOptions()
{
    const OutboundOptions options = LoadOutboundOptions();
    if (options == m_outboundOptions && (m_webhook || options.WebhookUrl.isEmpty()) &&
        (m_heartbeat || options.HeartbeatUrl.isEmpty()))
        return;
    m_outboundOptions = options;
    const auto token = [this](const char* account) {
        return TokenSource([this, name = QString::fromLatin1(account)](TokenDone done) {
            m_tokens->Read(name, std::move(done));
        });
    };
    m_webhook.reset();
    if (!options.WebhookUrl.isEmpty())
        m_webhook = std::make_unique<WebhookChannel>(options.WebhookUrl, options.Webhook,
                                                     token(kWebhookTokenAccount));
    m_heartbeat.reset();
    if (!options.HeartbeatUrl.isEmpty())
        m_heartbeat = std::make_unique<HeartbeatSender>(options.HeartbeatUrl, options.Heartbeat,
                                                        token(kHeartbeatTokenAccount));
}

ExportSite frmTavisent::exportSite() const
{
    ExportSite site;
    site.url = AlertText::TrimBlanks(m_settings.WebSite);
    site.checkMinutes = int(std::max<int64_t>(1, AlertText::MinutesValue(m_settings.CheckMinutes)));
    site.downOnHttpError = m_options.DownOnHttpError;
    const PageCheckRules page = LoadPageCheckOptions();
    site.mustContain = page.MustContain;
    site.mustNotContain = page.MustNotContain;
    site.contentRegex = page.ContentRegex;
    site.contentIgnoreCase = page.ContentIgnoreCase;
    site.certWarnDays = page.CertWarnDays;
    site.slowSeconds = page.SlowSeconds;
    if (SwitchedOn(m_settings.SendEmail))
        site.emailAddresses = ListText::Split(EmailList);
    return site;
}

// Shown as the mail's failure is, without waiting for OK: the alert goes on meanwhile.
void frmTavisent::showChannelFailure(const QString& name, const QString& why)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(),
                                QStringLiteral("%1 Sending Error: %2").arg(name, why), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("channelFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
