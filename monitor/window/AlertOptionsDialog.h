#pragma once

#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/OutboundOptions.h"
#include "platform/core/Result.h"

#include <QDialog>
#include <functional>

class OutboundGroup;
class PasswordKeeper;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

// "Alert Options": when a check counts as an outage, how many failures raise the alert, the recovery
// mail and how alert mail reaches its server. OK saves the options to the settings store and hands a
// newly typed password to the keeper; the password never goes to the settings file. When the keeper
// has no secret store, the dialog says so and still saves everything else.
class AlertOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    // `keeper` may be null (no secret store at all); it must outlive the dialog.
    AlertOptionsDialog(const AlertOptions& current, PasswordKeeper* keeper, QWidget* parent = nullptr);
    ~AlertOptionsDialog() override;

    // The options as the controls show them.
    AlertOptions options() const;

    // The page checks as the controls show them; OK saves them with the rest (PageChecksGroup.cpp).
    PageCheckRules pageChecks() const;

    void accept() override;

    // The local message box's switch, kept with the window's settings rather than the options.
    void SetDisplayMessage(bool on);
    bool DisplayMessage() const;
    // Sends a test over every channel switched on as the dialog shows the options, saved or not (the
    // outbound group's too); `each` runs once per channel, from the event loop, with its result and
    // where it was sent. Returns how many channels it went out on.
    using ChannelOutcome =
        std::function<void(const QString& channel, bool delivered, const QString& why, const QString& tried)>;
    using TestSender =
        std::function<int(const AlertOptions& shown, const OutboundOptions& outbound, ChannelOutcome each)>;
    void SetTestSender(TestSender sender);
    // A test's line for one channel: "Webhook: sent to 127.0.0.1:9099", "E-mail: not sent to ...: why".
    static QString TestResultText(const QString& channel, bool delivered, const QString& why,
                                  const QString& tried);
    // Asks whether a notification server answers; the answer (one does, or what the person is told)
    // comes later, while `context` lives.
    using ServerCheck =
        std::function<void(QObject* context, std::function<void(Result<void> answered)> answer)>;
    void SetNotificationCheck(ServerCheck check);
    // What goes beyond this desktop (webhook, heartbeat, export), in a group of its own.
    OutboundGroup* Outbound() const { return m_outbound; }

private:
    void securityChosen();
    void userEdited();
    void userSettled();
    void askForStoredPassword();
    void showKeeperError(const QString& text);
    void passwordSaved(const Result<void>& written);
    // The "Page checks" group: content, certificate and speed (PageChecksGroup.cpp).
    QWidget* buildPageChecksGroup(const PageCheckRules& current);
    // The page-check rules as shown can be used, or why not (a regular expression that cannot be read).
    Result<void> pageChecksUsable() const;
    // The channels: notifications, the local message box, the reason and the test button.
    QWidget* buildChannels();
    void notificationsTicked(bool on);
    void sendTest();

    PasswordKeeper* m_keeper;
    MailSecurity m_security;
    // Answers for an account the user has since changed are dropped.
    int m_readGeneration = 0;
    QString m_accountAsked;
    bool m_keeperMissing = false;
    // Named where docs/ARCHITECTURE.md shows how an option is added; shown and read through the table.
    QSpinBox* m_remindMinutes;
    QSpinBox* m_mailPort;
    QComboBox* m_mailSecurity;
    QLineEdit* m_mailUser;
    QLineEdit* m_mailPassword;
    QLabel* m_secretStoreStatus;
    QLabel* m_settingsStatus;
    QDialogButtonBox* m_buttons;
    QCheckBox* m_notifications = nullptr;
    QLabel* m_notificationStatus = nullptr;
    QCheckBox* m_displayMessage = nullptr;
    QListWidget* m_testResults = nullptr;
    TestSender m_testSender;
    ServerCheck m_serverCheck;
    // Results of an earlier test are dropped once another has started.
    int m_testGeneration = 0;
    OutboundGroup* m_outbound = nullptr;
};
