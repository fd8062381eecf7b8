#pragma once

#include "AlertOptions.h"

#include <QDialog>

class PasswordKeeper;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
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
    AlertOptionsDialog(AlertOptions current, PasswordKeeper* keeper, QWidget* parent = nullptr);

    // The options as the controls show them.
    AlertOptions options() const;

    void accept() override;

private:
    void securityChosen();
    void userEdited();
    void userSettled();
    void askForStoredPassword();
    void showKeeperError(const QString& text);
    void passwordSaved(const QString& error);

    PasswordKeeper* m_keeper;
    MailSecurity m_security;
    // Answers for an account the user has since changed are dropped.
    int m_readGeneration = 0;
    QString m_accountAsked;
    bool m_keeperMissing = false;

    QCheckBox* m_downOnHttpError;
    QCheckBox* m_downOnTimeout;
    QCheckBox* m_downOnNameNotFound;
    QSpinBox* m_failuresBeforeAlert;
    QCheckBox* m_recoveryMail;
    QSpinBox* m_mailPort;
    QComboBox* m_mailSecurity;
    QLineEdit* m_mailUser;
    QLineEdit* m_mailPassword;
    QCheckBox* m_startAtLogin;
    QCheckBox* m_resumeAtStart;
    QLabel* m_secretStoreStatus;
    QLabel* m_settingsStatus;
    QDialogButtonBox* m_buttons;
};
