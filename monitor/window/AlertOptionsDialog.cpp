#include "monitor/window/AlertOptionsDialog.h"

#include "monitor/settings/PasswordKeeper.h"
#include "monitor/window/OptionControls.h"
#include "monitor/window/OptionsDialogParts.h"
#include "monitor/window/OutboundGroup.h"
#include "monitor/window/WheelOnlyWhenFocused.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace OptionsDialogParts;

AlertOptionsDialog::AlertOptionsDialog(const AlertOptions& current, PasswordKeeper* keeper, QWidget* parent)
    : QDialog(parent), m_keeper(keeper), m_security(current.Security)
{
    setObjectName(QStringLiteral("AlertOptionsDialog"));
    setWindowTitle(QStringLiteral("Alert Options"));

    auto* downOnHttpError = named(
        new QCheckBox(tr("An HTTP error (status 400 or above) means the site is down")), "downOnHttpError");
    auto* downOnTimeout =
        named(new QCheckBox(tr("A request that times out means the site is down")), "downOnTimeout");
    auto* downOnNameNotFound = named(
        new QCheckBox(tr("A server name that no longer resolves means the site is down (the check goes on)")),
        "downOnNameNotFound");
    auto* failuresBeforeAlert = named(new QSpinBox, "failuresBeforeAlert");
    failuresBeforeAlert->setRange(FailuresBeforeAlertMin, FailuresBeforeAlertMax);
    auto* recoveryMail = named(new QCheckBox(tr("Send an e-mail when the site is up again")), "recoveryMail");
    m_remindMinutes = named(new QSpinBox, "remindMinutes");
    m_remindMinutes->setRange(0, RemindMinutesMax);
    m_remindMinutes->setSpecialValueText(tr("Off"));
    m_remindMinutes->setSuffix(tr(" min"));

    m_mailPort = named(new QSpinBox, "mailPort");
    m_mailPort->setRange(MailPortMin, MailPortMax);
    m_mailSecurity = named(new QComboBox, "mailSecurity");
    m_mailSecurity->addItem(tr("None"), MailSecurityText(MailSecurity::None));
    m_mailSecurity->addItem(tr("STARTTLS"), MailSecurityText(MailSecurity::StartTls));
    m_mailSecurity->addItem(tr("TLS"), MailSecurityText(MailSecurity::Tls));
    m_mailUser = named(new QLineEdit, "mailUser");
    m_mailUser->setPlaceholderText(tr("No login"));
    m_mailPassword = named(new QLineEdit, "mailPassword");
    m_mailPassword->setEchoMode(QLineEdit::Password);
    auto* startAtLogin = named(new QCheckBox(QStringLiteral("Start Tavisent when I log in")), "startAtLogin");
    auto* resumeAtStart = named(new QCheckBox(QStringLiteral("Resume monitoring at start")), "resumeAtStart");
    m_secretStoreStatus = statusLabel("secretStoreStatus");
    m_settingsStatus = statusLabel("settingsStatus");

    auto* down = new QGroupBox(tr("Outages"));
    auto* downForm = new QFormLayout(down);
    downForm->addRow(downOnHttpError);
    downForm->addRow(downOnTimeout);
    downForm->addRow(downOnNameNotFound);
    downForm->addRow(tr("Failed checks in a row before the alert:"), failuresBeforeAlert);
    downForm->addRow(recoveryMail);
    downForm->addRow(tr("Remind every N minutes while down:"), m_remindMinutes);

    auto* mail = new QGroupBox(tr("Mail server"));
    auto* mailForm = new QFormLayout(mail);
    mailForm->addRow(tr("Security:"), m_mailSecurity);
    mailForm->addRow(tr("Port:"), m_mailPort);
    mailForm->addRow(tr("User:"), m_mailUser);
    mailForm->addRow(tr("Password:"), m_mailPassword);
    mailForm->addRow(m_secretStoreStatus);

    auto* start = named(new QGroupBox(tr("Start")), "startGroup");
    auto* startForm = new QVBoxLayout(start);
    startForm->addWidget(startAtLogin);
    startForm->addWidget(resumeAtStart);

    m_buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "buttons");
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &AlertOptionsDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &AlertOptionsDialog::reject);

    // The groups scroll inside the dialog, so OK and Cancel stay in sight on a laptop's screen.
    auto* groups = new QWidget;
    auto* column = new QVBoxLayout(groups);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(down);
    column->addWidget(mail);
    column->addWidget(buildPageChecksGroup(LoadPageCheckOptions()));
    column->addWidget(buildChannels());
    m_outbound = new OutboundGroup(LoadOutboundOptions());
    column->addWidget(m_outbound);
    column->addWidget(start);
    auto* scroller = named(new QScrollArea, "groups");
    scroller->setWidget(groups);
    scroller->setAccessibleName(tr("Alert options"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int fits = screen() ? screen()->availableGeometry().height() * 3 / 4 : 600;
    scroller->setMinimumWidth(groups->sizeHint().width() + scroller->verticalScrollBar()->sizeHint().width());
    scroller->setMinimumHeight(std::min(groups->sizeHint().height(), fits));

    WheelOnlyWhenFocused::Guard(groups);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroller);
    layout->addWidget(m_settingsStatus);
    layout->addWidget(m_buttons);

    ShowOptions(AlertOptionKeys(), current, this);

    // A stored pattern that is no regular expression is said as the dialog opens, where it can be
    // mended.
    if (const Result<void> usable = pageChecksUsable(); !usable)
        showStatus(m_settingsStatus, usable.why());

    connect(m_mailSecurity, &QComboBox::currentIndexChanged, this, &AlertOptionsDialog::securityChosen);
    connect(m_mailUser, &QLineEdit::textEdited, this, &AlertOptionsDialog::userEdited);
    connect(m_mailUser, &QLineEdit::editingFinished, this, &AlertOptionsDialog::userSettled);

    if (!m_keeper)
        showKeeperError(tr("No secret store is available on this desktop."));
    askForStoredPassword();
}

AlertOptions AlertOptionsDialog::options() const
{
    return ShownOptions(AlertOptionKeys(), this);
}

// A port still at the usual one of the previous security follows the new security to its usual port;
// a port the user chose stays.
void AlertOptionsDialog::securityChosen()
{
    const MailSecurity chosen =
        MailSecurityFromText(m_mailSecurity->currentData().toString()).value_or(MailSecurity::None);
    if (m_mailPort->value() == UsualMailPort(m_security))
        m_mailPort->setValue(UsualMailPort(chosen));
    m_security = chosen;
}

// The stored password belongs to the previous user; what the field says about it no longer holds. A
// password already typed stays: it is most likely meant for the user being corrected.
void AlertOptionsDialog::userEdited()
{
    ++m_readGeneration;
    m_accountAsked.clear();
    if (!m_keeperMissing)
        m_mailPassword->setPlaceholderText({});
    m_mailPassword->setEnabled(!m_keeperMissing && !m_mailUser->text().isEmpty());
}

// QDialog's destructor hides the dialog after this part of it is gone, which takes the focus from
// the user field: its "editing finished" must not reach userSettled (and the keeper) then.
AlertOptionsDialog::~AlertOptionsDialog()
{
    disconnect(m_mailUser, nullptr, this, nullptr);
}

void AlertOptionsDialog::userSettled()
{
    if (MailPasswordAccount(options()) != m_accountAsked)
        askForStoredPassword();
}

// The field tells whether a password is stored, never what it is.
void AlertOptionsDialog::askForStoredPassword()
{
    const QString account = MailPasswordAccount(options());
    m_mailPassword->setEnabled(!m_keeperMissing && !account.isEmpty());
    if (!m_keeper || account.isEmpty()) {
        if (m_keeper)
            m_mailPassword->setPlaceholderText(tr("Needs a user"));
        return;
    }
    const int generation = ++m_readGeneration;
    m_accountAsked = account;
    m_mailPassword->setPlaceholderText(tr("Looking in the secret store..."));
    QPointer<AlertOptionsDialog> self(this);
    m_keeper->Read(account, [self, generation](Result<std::optional<QString>> password) {
        if (!self || generation != self->m_readGeneration)
            return;
        if (!password) {
            self->showKeeperError(password.why());
            return;
        }
        // The store may have come back (unlocked, started) since it last failed.
        self->m_keeperMissing = false;
        showStatus(self->m_secretStoreStatus, {});
        self->m_mailPassword->setEnabled(true);
        self->m_mailPassword->setPlaceholderText(
            password.value() ? tr("Stored in the secret store; type to replace") : tr("None stored"));
    });
}

// Without a secret store there is nowhere to keep a password, and it is not kept anywhere else.
void AlertOptionsDialog::showKeeperError(const QString& text)
{
    m_keeperMissing = true;
    m_mailPassword->clear();
    m_mailPassword->setEnabled(false);
    m_mailPassword->setPlaceholderText(tr("Cannot be kept"));
    showStatus(m_secretStoreStatus, tr("The password cannot be kept: %1").arg(text));
}

void AlertOptionsDialog::accept()
{
    if (const Result<void> usable = pageChecksUsable(); !usable) {
        showStatus(m_settingsStatus, usable.why());
        return;
    }
    // Each group is saved only once the one before it is; the first that fails is said.
    Result<void> saved = SaveAlertOptions(options());
    if (saved)
        saved = SavePageCheckOptions(pageChecks());
    if (saved)
        saved = m_outbound->Save();
    if (!saved) {
        showStatus(m_settingsStatus, tr("The options were not saved: %1").arg(saved.why()));
        return;
    }
    showStatus(m_settingsStatus, {});
    const QString password = m_mailPassword->text();
    if (password.isEmpty() || !m_keeper || !m_mailPassword->isEnabled()) {
        QDialog::accept();
        return;
    }
    // The dialog stays until the store has the password, so a refusal can be read and the typed
    // password is not lost.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    showStatus(m_secretStoreStatus, tr("Saving the password in the secret store..."));
    QPointer<AlertOptionsDialog> self(this);
    m_keeper->Write(MailPasswordAccount(options()), password, [self](const Result<void>& written) {
        if (self)
            self->passwordSaved(written);
    });
}

void AlertOptionsDialog::passwordSaved(const Result<void>& written)
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    if (written) {
        showStatus(m_secretStoreStatus, {});
        QDialog::accept();
        return;
    }
    showStatus(m_secretStoreStatus,
               tr("The password was not saved: %1. The other options are saved.").arg(written.why()));
}
