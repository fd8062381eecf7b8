/*
 * Connects the webhook and the heartbeat to alerts and finished checks, and gathers the site's
 * settings for an export. The alert channel and the check handler are registered apart from the
 * senders and look up the current one at each use, so changed options can replace or drop a sender
 * without registering anything again. Tokens are read through the keeper made in buildOutbound,
 * which must exist before a sender asks for one.
 */
#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/job/MonitorJob.h"
#include "monitor/outbound/CurrentWebhook.h"
#include "monitor/outbound/ExportText.h"
#include "monitor/outbound/HeartbeatSender.h"
#include "monitor/outbound/WebhookChannel.h"
#include "monitor/rules/AlertText.h"
#include "monitor/rules/ListText.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "monitor/window/FormIndex.h"
#include "secrets/KeychainSecretStore.h"
#include "secrets/PartSecretStore.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace FormIndex;

void frmTavisent::buildOutbound()
{
    m_tokens = std::make_unique<StorePasswordKeeper>(
        std::make_unique<PartSecretStore>(KeychainSecretStore::kAlertWaitMs), QLatin1String(kTokenService));
    MonitorSurface& surface = *this;
    m_alerts->AddChannel(std::make_unique<CurrentWebhook>([this] { return m_webhook.get(); }, surface),
                         [this] { return m_webhook != nullptr; });
    // Failed checks are passed on as well as good ones, with the result in the report; without a
    // heartbeat the result is dropped here.
    connect(m_job, &MonitorJob::checkEnded, this,
            [this](bool up, qint64 milliseconds, const QString& message) {
                if (m_heartbeat)
                    m_heartbeat->Ping(m_settings.WebSite, CheckReport{up, milliseconds, message});
            });
}

// The webhook and the heartbeat follow the options; with their URLs empty there are none. Each is
// made here only, so it stands exactly while the options applied last name its URL.
void frmTavisent::applyOutboundOptions()
{
    const OutboundOptions options = LoadOutboundOptions();
    // Equal options leave the present senders standing. A difference rebuilds both, even when it
    // concerns only one of them.
    if (options == m_outboundOptions)
        return;
    m_outboundOptions = options;
    // Hands a sender a way to ask for its token, not the token itself: the keeper is read each
    // time the source is called.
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
    // Zero or a negative number of minutes becomes 1, while 5 stays 5.
    site.checkMinutes = int(std::max<int64_t>(1, AlertText::MinutesValue(m_settings.CheckMinutes)));
    site.downOnHttpError = m_options.DownOnHttpError;
    const PageCheckRules page = LoadPageCheckOptions();
    site.mustContain = page.MustContain;
    site.mustNotContain = page.MustNotContain;
    site.contentRegex = page.ContentRegex;
    site.contentIgnoreCase = page.ContentIgnoreCase;
    site.certWarnDays = page.CertWarnDays;
    site.slowSeconds = page.SlowSeconds;
    // With the e-mail switch off, the saved addresses stay out of the export.
    if (SwitchedOn(m_settings.SendEmail))
        site.emailAddresses = ListText::Split(m_settings.EmailList);
    return site;
}
