/*
 * Builds the outbound controls of the options dialog, reads them back, saves them and exports the
 * site. Options travel through the OutboundOptionKeys table, which finds each control by its
 * object name, so those names tie the form to the settings. Tokens go another way: the store is
 * asked once the dialog is up, its answer enables the field and is noted in the tokenKept
 * property, and Save writes only newly typed text. SetSources has to be called before tokens can
 * be entered or an export started. Save and export both read what the controls show at that
 * moment.
 */
#include "monitor/window/OutboundGroup.h"

#include "monitor/settings/PasswordKeeper.h"
#include "monitor/window/OptionControls.h"
#include "monitor/window/OptionsDialogParts.h"
#include "platform/interfaces/Diagnostics.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace OptionsDialogParts;

namespace
{

// A masked field that starts disabled; askForToken enables it once the store has answered without
// an error. Save skips disabled fields, so a token is written only where the store could be read.
QLineEdit* tokenField(const char* name)
{
    QLineEdit* field = named(new QLineEdit, name);
    field->setEchoMode(QLineEdit::Password);
    field->setEnabled(false);
    field->setPlaceholderText(QObject::tr("Cannot be kept"));
    return field;
}

} // namespace

OutboundGroup::OutboundGroup(const OutboundOptions& current, QWidget* parent)
    : QGroupBox(tr("Beyond this desktop"), parent)
{
    setObjectName(QStringLiteral("outboundGroup"));
    auto* webhookUrl = named(new QLineEdit, "webhookUrl");
    webhookUrl->setPlaceholderText(tr("Off"));
    auto* webhookFormat = named(new QComboBox, "webhookFormat");
    // Each item carries the format's text as its data, so the format is told by that and not by
    // the translated label. sayGatusToken reads the heartbeat box the same way.
    webhookFormat->addItem(tr("JSON"), WebhookFormatText(WebhookFormat::Json));
    webhookFormat->addItem(tr("ntfy"), WebhookFormatText(WebhookFormat::Ntfy));
    m_webhookToken = tokenField("webhookToken");
    m_heartbeatUrl = named(new QLineEdit, "heartbeatUrl");
    m_heartbeatUrl->setPlaceholderText(tr("Off"));
    m_heartbeatFormat = named(new QComboBox, "heartbeatFormat");
    m_heartbeatFormat->addItem(tr("Healthchecks"), HeartbeatFormatText(HeartbeatFormat::Healthchecks));
    m_heartbeatFormat->addItem(tr("Uptime Kuma push"), HeartbeatFormatText(HeartbeatFormat::Kuma));
    m_heartbeatFormat->addItem(tr("Gatus external endpoint"), HeartbeatFormatText(HeartbeatFormat::Gatus));
    m_heartbeatToken = tokenField("heartbeatToken");
    m_gatusNote = statusLabel("gatusTokenNote");
    // Starts from the default of ExportSite; exportFiles reads it back, trimmed, over the address
    // the site came with.
    m_exporterAddress = named(new QLineEdit(ExportSite{}.exporterAddress), "exporterAddress");
    m_export = named(new QPushButton(tr("Export...")), "exportButton");
    m_export->setEnabled(false);
    m_status = statusLabel("outboundStatus");

    auto* form = new QFormLayout(this);
    form->addRow(tr("Post alerts to:"), webhookUrl);
    form->addRow(tr("As:"), webhookFormat);
    form->addRow(tr("Bearer token:"), m_webhookToken);
    form->addRow(tr("Heartbeat after every check:"), m_heartbeatUrl);
    form->addRow(tr("For:"), m_heartbeatFormat);
    form->addRow(tr("Gatus token:"), m_heartbeatToken);
    form->addRow(m_gatusNote);
    form->addRow(tr("Prometheus reaches the blackbox exporter at:"), m_exporterAddress);
    form->addRow(tr("The site for Prometheus, monit, Gatus, Icinga 2 or Nagios:"), m_export);
    form->addRow(m_status);
    // Comes after the rows are added, because adding a row makes the control a child of this group
    // and the controls are looked up under it. It also comes before the connections below, so
    // filling the form doesn't work out the note again for each control; the one call at the end
    // does it.
    ShowOptions(OutboundOptionKeys(), current, this);
    connect(m_export, &QPushButton::clicked, this, &OutboundGroup::exportFiles);
    connect(m_heartbeatFormat, &QComboBox::currentIndexChanged, this, &OutboundGroup::sayGatusToken);
    connect(m_heartbeatUrl, &QLineEdit::textChanged, this, &OutboundGroup::sayGatusToken);
    connect(m_heartbeatToken, &QLineEdit::textChanged, this, &OutboundGroup::sayGatusToken);
    sayGatusToken();
}

// Runs on a change of format, URL or token, and again when the store answers. With Gatus chosen, a
// URL typed and no token stored, the note shows; the first letter typed in the token field hides
// it. A URL of blanks counts as none.
void OutboundGroup::sayGatusToken()
{
    const bool gatus =
        HeartbeatFormatFromText(m_heartbeatFormat->currentData().toString()) == HeartbeatFormat::Gatus;
    // Before the store has answered the property is unset and reads as false, so only typed text
    // counts as a token until then.
    const bool kept = m_heartbeatToken->property("tokenKept").toBool() || !m_heartbeatToken->text().isEmpty();
    const bool say = gatus && !m_heartbeatUrl->text().trimmed().isEmpty() && !kept;
    m_gatusNote->setText(
        !m_heartbeatToken->isEnabled()
            ? tr("Gatus requires the endpoint's token, and this desktop has no secret store to keep one: "
                 "Gatus will refuse the heartbeats.")
            : tr("Gatus requires the endpoint's token: without one it refuses the heartbeats."));
    m_gatusNote->setVisible(say);
}

// The group keeps the plain pointer and does not own the store, which must stay alive as long as
// the group may use it. An empty `site` leaves the export button disabled.
void OutboundGroup::SetSources(PasswordKeeper* tokens, std::function<ExportSite()> site,
                               std::function<QString()> chooseFolder)
{
    m_tokens = tokens;
    m_site = std::move(site);
    m_chooseFolder = std::move(chooseFolder);
    m_export->setEnabled(bool(m_site));
    // Asked once the dialog is up: a store that is slow to answer must not hold back its showing.
    QTimer::singleShot(0, this, [this] {
        askForToken(m_webhookToken, kWebhookTokenAccount);
        askForToken(m_heartbeatToken, kHeartbeatTokenAccount);
    });
}

// The field tells whether a token is stored, never what it is.
void OutboundGroup::askForToken(QLineEdit* field, const char* account)
{
    if (!m_tokens)
        return;
    field->setPlaceholderText(tr("Looking in the secret store..."));
    // The answer may come after the dialog is closed, so the callback holds guarded pointers and
    // does nothing once the field or the group is gone.
    QPointer<QLineEdit> f(field);
    QPointer<OutboundGroup> self(this);
    m_tokens->Read(QLatin1String(account), [f, self](const Result<std::optional<QString>>& token) {
        if (!f || !self)
            return;
        // Three outcomes: a failed read leaves the field disabled with the reason in it, a stored
        // token enables it with a hint to replace, and an empty answer enables it with "None". The
        // failure is tested first because value() is only there to read on success.
        f->setProperty("tokenKept", token.ok() && token.value().has_value());
        f->setEnabled(token.ok());
        f->setPlaceholderText(!token          ? tr("Cannot be kept: %1").arg(token.why())
                              : token.value() ? tr("Stored in the secret store; type to replace")
                                              : tr("None"));
        self->sayGatusToken();
    });
}

OutboundOptions OutboundGroup::options() const
{
    return ShownOptions(OutboundOptionKeys(), this);
}

// The options go first, and if they cannot be written no token is sent to the store. An empty
// field means "leave the stored token as it is", so clearing the field does not delete one. A
// failed token write is reported as a diagnostic only and does not change the result.
Result<void> OutboundGroup::Save()
{
    if (Result<void> saved = SaveOutboundOptions(options()); !saved)
        return saved;
    const std::pair<QLineEdit*, const char*> fields[] = {{m_webhookToken, kWebhookTokenAccount},
                                                         {m_heartbeatToken, kHeartbeatTokenAccount}};
    for (const auto& [field, account] : fields) {
        if (!m_tokens || !field->isEnabled() || field->text().isEmpty())
            continue;
        const QString name = QLatin1String(account);
        // The callback captures the name by value and nothing of the group, so it can still report
        // after the dialog is gone.
        m_tokens->Write(name, field->text(), [name](const Result<void>& written) {
            if (!written)
                Diagnostic(QStringLiteral("the %1 token was not saved in the secret store: %2")
                               .arg(name, written.why()));
        });
    }
    return {};
}

void OutboundGroup::exportFiles()
{
    const QString folder =
        m_chooseFolder ? m_chooseFolder()
                       : QFileDialog::getExistingDirectory(this, tr("Export the site to"), QDir::homePath());
    // An empty folder means the choice was cancelled; the status line then stays as it was.
    if (folder.isEmpty() || !m_site)
        return;
    ExportSite site = m_site();
    const OutboundOptions shown = options();
    // Taken from the controls and not from the saved settings, so the export matches what the
    // dialog shows even before Save.
    site.gatusHeartbeat = !shown.HeartbeatUrl.isEmpty() && shown.Heartbeat == HeartbeatFormat::Gatus;
    site.exporterAddress = m_exporterAddress->text().trimmed();
    m_status->setVisible(true);
    // A file of the export already there is replaced only when the person says so.
    const QStringList there = ExistingExportFiles(folder);
    if (!there.isEmpty() &&
        MsgBox(tr("%1 already holds %2. Replace them?").arg(folder, there.join(QStringLiteral(", "))),
               Vb::vbYesNo | Vb::vbQuestion) != Vb::vbYes) {
        m_status->setText(tr("Nothing was written."));
        return;
    }
    // The last argument allows replacing. It is true only when files were found there and the
    // person agreed; for a folder with none of them it is false.
    const Result<QStringList> written = WriteExportFiles(folder, site, !there.isEmpty());
    m_status->setText(written ? tr("Written: %1").arg(written->join(QStringLiteral(", ")))
                              : tr("The export was not written: %1").arg(written.why()));
}
