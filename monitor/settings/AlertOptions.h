#pragma once

#include "mail/MailOptions.h"
#include "monitor/settings/OptionKeys.h"
#include "monitor/settings/PageCheckOptions.h"
#include "platform/core/OptionsToWrite.h"
#include "platform/core/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The choices of the "Alert Options" dialog. Every default keeps the monitor's plain behaviour: only
// a failed connection is an outage, the first failed check alerts, and alert mail goes unencrypted and
// without a login to port 25.
struct AlertOptions {
    bool DownOnHttpError = false;
    bool DownOnTimeout = false;
    bool DownOnNameNotFound = false;
    int FailuresBeforeAlert = 1;
    bool RecoveryMail = false;
    int MailPort = 25;
    MailSecurity Security = MailSecurity::None; // stored as "MailSecurity"
    QString MailUser;
    // Minutes between reminders while the site stays down; 0: no reminders.
    int RemindMinutes = 0;
    // Desktop notifications at an outage and its end.
    bool Notifications = false;
    // Every alert ends with a line saying why the site is down.
    bool SayWhy = false;
    // Start at login (an autostart entry) and press Start by itself once loaded; both off by default.
    bool StartAtLogin = false;
    bool ResumeAtStart = false;

    bool operator==(const AlertOptions&) const = default;
};

inline constexpr int FailuresBeforeAlertMin = 1;
inline constexpr int FailuresBeforeAlertMax = 10;
inline constexpr int MailPortMin = 1;
inline constexpr int MailPortMax = 65535;
inline constexpr int RemindMinutesMax = 1440;

// A row of the alert options' key table (OptionKeys.h).
using AlertOptionKey = OptionKey<AlertOptions>;

// The one table of stored alert options, in the order they are read and written.
const std::vector<AlertOptionKey>& AlertOptionKeys();

// The options from their stored texts, row by row of the table; `stored` gives a key's text or
// nothing when the key is absent.
// An absent or unreadable value takes its default; a failure count outside 1-10 is clamped into it;
// the security is stored as MailSecurityText writes it.
AlertOptions AlertOptionsFromTexts(const StoredOptionText& stored);
// The texts to store, key by key, in the order they are written.
QList<QPair<QString, QString>> AlertOptionsTexts(const AlertOptions& options);

// The options of the settings store's "Options" section.
AlertOptions LoadAlertOptions();
// Saves the options and writes the settings file. A user who never chose anything keeps the file as
// it was: defaults are not written while the section does not exist. Fails when the file could not be
// written.
Result<void> SaveAlertOptions(const AlertOptions& options);

// The secret store's account for the mail login's password.
QString MailPasswordAccount(const AlertOptions& options);

// The mail login's password by its secret-store account, asked at the alert; fails saying why there
// is none.
using MailPasswordFor = std::function<Result<QString>(const QString& account)>;
// How alert mail reaches its server under these options. The password is asked for only when a login
// will be made (security on and a user set); `password` none: no login is made. Fails when the
// password cannot be had.
Result<MailOptions> AlertMailOptions(const AlertOptions& options, const MailPasswordFor& password);
