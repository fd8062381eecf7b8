#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/job/MonitorJob.h"
#include "monitor/options/AlertOptions.h"
#include "monitor/options/StorePasswordKeeper.h"
#include "monitor/outbound/CurrentWebhook.h"
#include "monitor/outbound/ExportCommand.h"
#include "monitor/outbound/HeartbeatSender.h"
#include "monitor/outbound/WebhookChannel.h"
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
    if (options == m_outboundOptions)
        return;
    m_outboundOptions = options;
    m_webhook = makeWebhook(options);
    m_heartbeat.reset();
    if (!options.HeartbeatUrl.isEmpty())
        m_heartbeat = std::make_unique<HeartbeatSender>(options.HeartbeatUrl, options.Heartbeat,
                                                        tokenSource(kHeartbeatTokenAccount));
}

TokenSource frmTavisent::tokenSource(const char* account)
{
    return TokenSource([this, name = QString::fromLatin1(account)](TokenDone done) {
        m_tokens->Read(name, std::move(done));
    });
}

std::unique_ptr<WebhookChannel> frmTavisent::makeWebhook(const OutboundOptions& options)
{
    if (options.WebhookUrl.isEmpty())
        return nullptr;
    return std::make_unique<WebhookChannel>(options.WebhookUrl, options.Webhook,
                                            tokenSource(kWebhookTokenAccount));
}

ExportSite frmTavisent::exportSite() const
{
    return ExportSiteOf(m_settings, m_options, LoadPageCheckOptions(), LoadOutboundOptions(),
                        DefaultSettingsFile());
}
