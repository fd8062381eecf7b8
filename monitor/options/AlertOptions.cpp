#include "AlertOptions.h"

#include "SettingsStore.h"

#include <algorithm>

namespace
{

std::optional<int> wholeNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Only the 0 and 1 the dialog writes count; anything else is the default.
bool flag(const std::optional<QString>& text, bool fallback)
{
    const std::optional<int> v = wholeNumber(text);
    return v && (*v == 0 || *v == 1) ? *v == 1 : fallback;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

const QString KeyDownOnHttpError = QStringLiteral("DownOnHttpError");
const QString KeyDownOnTimeout = QStringLiteral("DownOnTimeout");
const QString KeyDownOnNameNotFound = QStringLiteral("DownOnNameNotFound");
const QString KeyFailuresBeforeAlert = QStringLiteral("FailuresBeforeAlert");
const QString KeyRecoveryMail = QStringLiteral("RecoveryMail");
const QString KeyMailPort = QStringLiteral("MailPort");
const QString KeyMailSecurity = QStringLiteral("MailSecurity");
const QString KeyMailUser = QStringLiteral("MailUser");
const QString KeyRemindMinutes = QStringLiteral("RemindMinutes");
const QString KeyNotifications = QStringLiteral("Notifications");
const QString KeySayWhy = QStringLiteral("SayWhy");
const QString KeyStartAtLogin = QStringLiteral("StartAtLogin");
const QString KeyResumeAtStart = QStringLiteral("ResumeAtStart");

// Keys that came after the first eight, and every key added since: a file that never had them gets
// them only once they leave their default, so a user who never touches them keeps the settings file
// byte for byte.
bool writtenOnlyOnceChosen(const QString& key)
{
    static const QStringList firstEight{KeyDownOnHttpError,     KeyDownOnTimeout, KeyDownOnNameNotFound,
                                        KeyFailuresBeforeAlert, KeyRecoveryMail,  KeyMailPort,
                                        KeyMailSecurity,        KeyMailUser};
    return !firstEight.contains(key);
}

} // namespace

AlertOptions AlertOptionsFromTexts(const StoredOptionText& stored)
{
    const AlertOptions defaults;
    AlertOptions o;
    o.DownOnHttpError = flag(stored(KeyDownOnHttpError), defaults.DownOnHttpError);
    o.DownOnTimeout = flag(stored(KeyDownOnTimeout), defaults.DownOnTimeout);
    o.DownOnNameNotFound = flag(stored(KeyDownOnNameNotFound), defaults.DownOnNameNotFound);
    if (const auto n = wholeNumber(stored(KeyFailuresBeforeAlert)))
        o.FailuresBeforeAlert = std::clamp(*n, FailuresBeforeAlertMin, FailuresBeforeAlertMax);
    o.RecoveryMail = flag(stored(KeyRecoveryMail), defaults.RecoveryMail);
    // A port outside the range names no service at all, so it is not bent into a neighbouring one.
    if (const auto port = wholeNumber(stored(KeyMailPort));
        port && *port >= MailPortMin && *port <= MailPortMax)
        o.MailPort = *port;
    if (const auto security = stored(KeyMailSecurity))
        o.Security = MailSecurityFromText(*security).value_or(defaults.Security);
    o.MailUser = stored(KeyMailUser).value_or(defaults.MailUser);
    if (const auto minutes = wholeNumber(stored(KeyRemindMinutes)))
        o.RemindMinutes = std::clamp(*minutes, 0, RemindMinutesMax);
    o.Notifications = flag(stored(KeyNotifications), defaults.Notifications);
    o.SayWhy = flag(stored(KeySayWhy), defaults.SayWhy);
    o.StartAtLogin = flag(stored(KeyStartAtLogin), defaults.StartAtLogin);
    o.ResumeAtStart = flag(stored(KeyResumeAtStart), defaults.ResumeAtStart);
    return o;
}

QList<QPair<QString, QString>> AlertOptionsTexts(const AlertOptions& o)
{
    return {
        {KeyDownOnHttpError, flagText(o.DownOnHttpError)},
        {KeyDownOnTimeout, flagText(o.DownOnTimeout)},
        {KeyDownOnNameNotFound, flagText(o.DownOnNameNotFound)},
        {KeyFailuresBeforeAlert, QString::number(o.FailuresBeforeAlert)},
        {KeyRecoveryMail, flagText(o.RecoveryMail)},
        {KeyMailPort, QString::number(o.MailPort)},
        {KeyMailSecurity, MailSecurityText(o.Security)},
        {KeyMailUser, o.MailUser},
        {KeyRemindMinutes, QString::number(o.RemindMinutes)},
        {KeyNotifications, flagText(o.Notifications)},
        {KeySayWhy, flagText(o.SayWhy)},
        {KeyStartAtLogin, flagText(o.StartAtLogin)},
        {KeyResumeAtStart, flagText(o.ResumeAtStart)},
    };
}

AlertOptions LoadAlertOptions()
{
    return AlertOptionsFromTexts(StoredOption);
}

Result<void> SaveAlertOptions(const AlertOptions& options)
{
    const QList<QPair<QString, QString>> texts = AlertOptionsTexts(options);
    const QList<QPair<QString, QString>> defaults = AlertOptionsTexts(AlertOptions{});
    QList<OptionText> group;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const auto& [key, text] = texts[i];
        group.append({key, text, text != defaults[i].second, writtenOnlyOnceChosen(key)});
    }
    const QList<QPair<QString, QString>> written = OptionTextsToWrite(group, StoredOption);
    if (written.isEmpty())
        return {};
    SaveOptionTexts(written);
    return Settings().Flush();
}

PageCheckRules LoadPageCheckOptions()
{
    return PageCheckOptionsFromTexts(StoredOption);
}

Result<void> SavePageCheckOptions(const PageCheckRules& rules)
{
    if (!PageCheckOptionsToSave(rules, StoredOption))
        return {};
    SaveOptionTexts(PageCheckOptionsTexts(rules));
    return Settings().Flush();
}

QString MailPasswordAccount(const AlertOptions& options)
{
    return options.MailUser;
}

// ---- the page checks' keys, a group of their own ----

namespace
{

const QString KeyMustContain = QStringLiteral("MustContain");
const QString KeyMustNotContain = QStringLiteral("MustNotContain");
const QString KeyContentRegex = QStringLiteral("ContentRegex");
const QString KeyContentIgnoreCase = QStringLiteral("ContentIgnoreCase");
const QString KeyCertWarnDays = QStringLiteral("CertWarnDays");
const QString KeySlowSeconds = QStringLiteral("SlowSeconds");
const QString KeySlowTimes = QStringLiteral("SlowTimes");

} // namespace

PageCheckRules PageCheckOptionsFromTexts(const StoredOptionText& stored)
{
    PageCheckRules r;
    r.MustContain = stored(KeyMustContain).value_or(QString());
    r.MustNotContain = stored(KeyMustNotContain).value_or(QString());
    r.ContentRegex = flag(stored(KeyContentRegex), false);
    r.ContentIgnoreCase = flag(stored(KeyContentIgnoreCase), false);
    if (const auto days = wholeNumber(stored(KeyCertWarnDays)))
        r.CertWarnDays = std::clamp(*days, 0, CertWarnDaysMax);
    if (const auto seconds = stored(KeySlowSeconds)) {
        bool ok = false;
        const double v = seconds->trimmed().toDouble(&ok);
        if (ok && v > 0)
            r.SlowSeconds = std::min(v, SlowSecondsMax);
    }
    if (const auto times = wholeNumber(stored(KeySlowTimes)))
        r.SlowTimes = std::clamp(*times, SlowTimesMin, SlowTimesMax);
    return r;
}

QList<QPair<QString, QString>> PageCheckOptionsTexts(const PageCheckRules& r)
{
    return {
        {KeyMustContain, r.MustContain},
        {KeyMustNotContain, r.MustNotContain},
        {KeyContentRegex, flagText(r.ContentRegex)},
        {KeyContentIgnoreCase, flagText(r.ContentIgnoreCase)},
        {KeyCertWarnDays, QString::number(r.CertWarnDays)},
        {KeySlowSeconds, QString::number(r.SlowSeconds, 'g', 6)},
        {KeySlowTimes, QString::number(r.SlowTimes)},
    };
}

bool PageCheckOptionsToSave(const PageCheckRules& rules, const StoredOptionText& stored)
{
    // The group is written whole: a rule set anywhere in it counts for each of its keys.
    const bool chosen = !(rules == PageCheckRules{});
    QList<OptionText> group;
    for (const auto& [key, text] : PageCheckOptionsTexts(rules))
        group.append({key, text, chosen});
    return !OptionTextsToWrite(group, stored).isEmpty();
}

Result<MailOptions> AlertMailOptions(const AlertOptions& options, const MailPasswordFor& password)
{
    MailOptions mail;
    mail.Port = options.MailPort;
    mail.Security = options.Security;
    if (password && mail.Security != MailSecurity::None && !options.MailUser.isEmpty()) {
        mail.User = options.MailUser;
        const Result<QString> secret = password(MailPasswordAccount(options));
        if (!secret)
            return secret.failure();
        mail.Password = secret.value();
    }
    return mail;
}
