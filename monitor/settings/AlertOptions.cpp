/*
 * Ties each alert option's stored key to its control name and its member of AlertOptions in one
 * table, and passes that table to the shared option functions for reading and writing alike. An
 * option with a row here is therefore covered in both directions. The mail part works on finished
 * options and turns them into connection settings. The password has no row in the table: it comes
 * from the caller's function when those settings are built.
 */
#include "monitor/settings/AlertOptions.h"

const std::vector<AlertOptionKey>& AlertOptionKeys()
{
    using O = AlertOptions;
    using K = AlertOptionKey;
    // Built on the first call and shared after that, so callers may keep the reference. Rows hold
    // member pointers, not addresses, so one table serves every AlertOptions object. In the
    // MailSecurity row, an unknown word leaves the value the object already has.
    static const std::vector<AlertOptionKey> keys = {
        {.key = "DownOnHttpError",
         .kind = K::Flag,
         .control = "downOnHttpError",
         .flag = &O::DownOnHttpError},
        {.key = "DownOnTimeout", .kind = K::Flag, .control = "downOnTimeout", .flag = &O::DownOnTimeout},
        {.key = "DownOnNameNotFound",
         .kind = K::Flag,
         .control = "downOnNameNotFound",
         .flag = &O::DownOnNameNotFound},
        {.key = "FailuresBeforeAlert",
         .kind = K::Number,
         .control = "failuresBeforeAlert",
         .number = &O::FailuresBeforeAlert,
         .low = FailuresBeforeAlertMin,
         .high = FailuresBeforeAlertMax},
        {.key = "RecoveryMail", .kind = K::Flag, .control = "recoveryMail", .flag = &O::RecoveryMail},
        // A port outside the range names no service at all, so it is not bent into a neighbouring one.
        {.key = "MailPort",
         .kind = K::Number,
         .control = "mailPort",
         .number = &O::MailPort,
         .low = MailPortMin,
         .high = MailPortMax,
         .clamped = false},
        {.key = "MailSecurity",
         .kind = K::Word,
         .control = "mailSecurity",
         .wordOf = [](const O& o) { return MailSecurityText(o.Security); },
         .setWord =
             [](O& o, const QString& word) { o.Security = MailSecurityFromText(word).value_or(o.Security); }},
        {.key = "MailUser", .kind = K::Text, .control = "mailUser", .text = &O::MailUser},
        {.key = "RemindMinutes",
         .kind = K::Number,
         .control = "remindMinutes",
         .written = K::OnceChosen,
         .number = &O::RemindMinutes,
         .low = 0,
         .high = RemindMinutesMax},
        {.key = "Notifications",
         .kind = K::Flag,
         .control = "notifications",
         .written = K::OnceChosen,
         .flag = &O::Notifications},
        {.key = "SayWhy", .kind = K::Flag, .control = "sayWhy", .written = K::OnceChosen, .flag = &O::SayWhy},
        {.key = "StartAtLogin",
         .kind = K::Flag,
         .control = "startAtLogin",
         .written = K::OnceChosen,
         .flag = &O::StartAtLogin},
        {.key = "ResumeAtStart",
         .kind = K::Flag,
         .control = "resumeAtStart",
         .written = K::OnceChosen,
         .flag = &O::ResumeAtStart},
    };
    return keys;
}

AlertOptions AlertOptionsFromTexts(const StoredOptionText& stored)
{
    return OptionsFromTexts(AlertOptionKeys(), stored);
}

QList<QPair<QString, QString>> AlertOptionsTexts(const AlertOptions& o)
{
    return OptionsTexts(AlertOptionKeys(), o);
}

AlertOptions LoadAlertOptions()
{
    return LoadOptions(AlertOptionKeys());
}

Result<void> SaveAlertOptions(const AlertOptions& options)
{
    return SaveOptions(AlertOptionKeys(), options);
}

QString MailPasswordAccount(const AlertOptions& options)
{
    // The login name is itself the account, so a changed MailUser asks for a different secret.
    return options.MailUser;
}

Result<MailOptions> AlertMailOptions(const AlertOptions& options, const MailPasswordFor& password)
{
    MailOptions mail;
    mail.Port = options.MailPort;
    mail.Security = options.Security;
    // An empty std::function throws when called, hence the first test. With MailUser "ops" but
    // security None, User and Password stay unset and nothing is asked.
    if (password && mail.Security != MailSecurity::None && !options.MailUser.isEmpty()) {
        mail.User = options.MailUser;
        const Result<QString> secret = password(MailPasswordAccount(options));
        // Ends here with the lookup's own reason, so no caller gets a user name without its
        // password.
        if (!secret)
            return secret.failure();
        mail.Password = secret.value();
    }
    return mail;
}
