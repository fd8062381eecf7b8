#include "AlertOptions.h"

#include "AppPaths.h"
#include "SettingsStore.h"

#include <algorithm>

namespace
{

const QString Section = QStringLiteral("Options");

// No stored text is this one non-character, so reading it back means the key is absent.
const QString Absent = QString(QChar(0xFFFF));

std::optional<QString> storedOption(const QString& key)
{
    QString text = Settings().GetSetting(ExeName(), Section, key, Absent);
    if (text == Absent)
        return std::nullopt;
    return text;
}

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
const QString KeyStartAtLogin = QStringLiteral("StartAtLogin");
const QString KeyResumeAtStart = QStringLiteral("ResumeAtStart");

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
        {KeyStartAtLogin, flagText(o.StartAtLogin)},
        {KeyResumeAtStart, flagText(o.ResumeAtStart)},
    };
}

AlertOptions LoadAlertOptions()
{
    return AlertOptionsFromTexts(storedOption);
}

bool SaveAlertOptions(const AlertOptions& options, QString* why)
{
    const QList<QPair<QString, QString>> texts = AlertOptionsTexts(options);
    if (options == AlertOptions{}) {
        const bool sectionExists =
            std::any_of(texts.begin(), texts.end(), [](const auto& kv) { return storedOption(kv.first); });
        if (!sectionExists)
            return true;
    }
    for (const auto& [key, text] : texts)
        Settings().SaveSetting(ExeName(), Section, key, text);
    return Settings().Flush(why);
}

QString MailPasswordAccount(const AlertOptions& options)
{
    return options.MailUser;
}
