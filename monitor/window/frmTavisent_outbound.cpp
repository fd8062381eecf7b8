#include "frmTavisent.h"
#include "frmTavisentControls.h"

#include "AlertText.h"
#include "ExportText.h"
#include "FormIndex.h"
#include "HeartbeatSender.h"
#include "KeychainSecretStore.h"
#include "ListText.h"
#include "MonitorJob.h"
#include "StorePasswordKeeper.h"
#include "WebhookChannel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>

using namespace FormIndex;

namespace
{

// A token is asked for at each alert or ping; a store that does not answer soon must not hold the
// message back for long.
constexpr int kTokenWaitMs = 2000;

} // namespace

void frmTavisent::buildOutbound()
{
    m_tokens = std::make_unique<StorePasswordKeeper>(std::make_unique<KeychainSecretStore>(kTokenWaitMs),
                                                     QLatin1String(kTokenService));
    connect(m_alerts, &AlertDispatcher::channelFailed, this, &frmTavisent::showChannelFailure);
    connect(m_job, &MonitorJob::checkEnded, this,
            [this](bool up, qint64 milliseconds, const QString& message) {
                if (m_heartbeat)
                    m_heartbeat->Ping(m_ui->Text1[WebSite]->text(), CheckReport{up, milliseconds, message});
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
    site.url = AlertText::TrimBlanks(m_ui->Text1[WebSite]->text());
    site.checkMinutes = int(std::max<int64_t>(1, AlertText::MinutesValue(m_ui->Text1[CheckMinutes]->text())));
    site.downOnHttpError = m_options.DownOnHttpError;
    if (m_ui->Check1[SendEmail]->checkState() == Qt::Checked)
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
