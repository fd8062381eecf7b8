/*
 * Turns the alert options and the page-check rules into stored texts and back. The alert options
 * go through one table, AlertOptionKeys, so that reading, writing and the comparison with the
 * defaults all walk the same rows; the page checks use fixed key names of their own. Reading
 * starts from default values and replaces a field when its text can be used, and a flag, number or
 * word that cannot be used is reported through SayOptionNotUnderstood. Both saves ask
 * OptionTextsToWrite what has to be stored, and write and flush only when it names something.
 */
#include "monitor/options/AlertOptions.h"

#include "monitor/rules/ContentCheck.h"
#include "platform/core/OptionsToWrite.h"
#include "platform/core/SettingsStore.h"

#include <algorithm>

namespace
{

// Blanks around the number are allowed, so " 25 " is 25. Base 10 is fixed, so "0x10" is no number,
// and neither is "2.5" or a value too large for an int.
std::optional<int> wholeNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Only the 0 and 1 the dialog writes count; anything else is the default, and said.
bool flag(const QString& key, const std::optional<QString>& text, bool fallback)
{
    const std::optional<int> v = wholeNumber(text);
    if (v && (*v == 0 || *v == 1))
        return *v == 1;
    // An absent key takes the default silently; a text that is there but is neither 0 nor 1, such
    // as "2" or "yes", takes it too and is reported.
    if (text)
        SayOptionNotUnderstood(key, *text, flagText(fallback));
    return fallback;
}

// A whole number in [low, high]: one outside is brought to the nearer end when `clamped`, else the
// default stands; either is said, as is a text that is no number.
int number(const QString& key, const std::optional<QString>& text, int fallback, int low, int high,
           bool clamped = true)
{
    if (!text)
        return fallback;
    const std::optional<int> n = wholeNumber(text);
    int used = fallback;
    if (n && *n >= low && *n <= high)
        return *n;
    // With low 1 and high 10, "15" gives 10 and "-3" gives 1 when clamped, and the fallback when
    // not. A text that is no number, such as "ten", gives the fallback either way.
    if (n && clamped)
        used = std::clamp(*n, low, high);
    SayOptionNotUnderstood(key, *text, QString::number(used));
    return used;
}

// A row's text for the options' field.
QString textOf(const AlertOptionKey& row, const AlertOptions& o)
{
    switch (row.kind) {
    case AlertOptionKey::Flag:
        return flagText(o.*row.flag);
    case AlertOptionKey::Number:
        return QString::number(o.*row.number);
    case AlertOptionKey::Word:
        return row.wordOf(o);
    case AlertOptionKey::Text:
        // Text leaves the switch for the return below, so that the function ends in a return
        // whatever the kind is.
        break;
    }
    return o.*row.text;
}

// The row's field read from its stored text; an absent or unreadable text leaves the field as it is.
void readInto(const AlertOptionKey& row, const std::optional<QString>& stored, AlertOptions& o)
{
    const QString key = QLatin1String(row.key);
    switch (row.kind) {
    case AlertOptionKey::Flag:
        // The field's present value goes in as the fallback, which is how an unusable text leaves
        // it unchanged. number below works the same way.
        o.*row.flag = flag(key, stored, o.*row.flag);
        return;
    case AlertOptionKey::Number:
        o.*row.number = number(key, stored, o.*row.number, row.low, row.high, row.clamped);
        return;
    case AlertOptionKey::Word:
        if (stored) {
            // The word is set first and then read back. An unknown word leaves the field alone, so
            // the word read back differs from the stored one and the report names the value really
            // in use. Case and outer blanks do not count as a difference.
            row.setWord(o, *stored);
            if (row.wordOf(o).compare(stored->trimmed(), Qt::CaseInsensitive) != 0)
                SayOptionNotUnderstood(key, *stored, row.wordOf(o));
        }
        return;
    case AlertOptionKey::Text:
        // A stored text is taken as it is, untrimmed, and an empty one replaces the field too.
        if (stored)
            o.*row.text = *stored;
        return;
    }
}

} // namespace

const std::vector<AlertOptionKey>& AlertOptionKeys()
{
    using O = AlertOptions;
    using K = AlertOptionKey;
    // The kind decides which members readInto and textOf use, so a new row must set those that go
    // with it: flag for Flag; number, low and high for Number; wordOf and setWord for Word; text
    // for Text. The order of the rows is the order of the list AlertOptionsTexts returns. The
    // table is built at the first call and shared afterwards, so the reference stays valid.
    static const std::vector<AlertOptionKey> keys = {
        {.key = "DownOnHttpError", .kind = K::Flag, .flag = &O::DownOnHttpError},
        {.key = "DownOnTimeout", .kind = K::Flag, .flag = &O::DownOnTimeout},
        {.key = "DownOnNameNotFound", .kind = K::Flag, .flag = &O::DownOnNameNotFound},
        {.key = "FailuresBeforeAlert",
         .kind = K::Number,
         .number = &O::FailuresBeforeAlert,
         .low = FailuresBeforeAlertMin,
         .high = FailuresBeforeAlertMax},
        {.key = "RecoveryMail", .kind = K::Flag, .flag = &O::RecoveryMail},
        // A port outside the range names no service at all, so it is not bent into a neighbouring one.
        {.key = "MailPort",
         .kind = K::Number,
         .number = &O::MailPort,
         .low = MailPortMin,
         .high = MailPortMax,
         .clamped = false},
        {.key = "MailSecurity",
         .kind = K::Word,
         .wordOf = [](const O& o) { return MailSecurityText(o.Security); },
         .setWord =
             [](O& o, const QString& word) { o.Security = MailSecurityFromText(word).value_or(o.Security); }},
        {.key = "MailUser", .kind = K::Text, .text = &O::MailUser},
        {.key = "RemindMinutes",
         .kind = K::Number,
         .written = K::OnceChosen,
         .number = &O::RemindMinutes,
         .low = 0,
         .high = RemindMinutesMax},
        {.key = "Notifications", .kind = K::Flag, .written = K::OnceChosen, .flag = &O::Notifications},
        {.key = "SayWhy", .kind = K::Flag, .written = K::OnceChosen, .flag = &O::SayWhy},
        {.key = "StartAtLogin", .kind = K::Flag, .written = K::OnceChosen, .flag = &O::StartAtLogin},
        {.key = "ResumeAtStart", .kind = K::Flag, .written = K::OnceChosen, .flag = &O::ResumeAtStart},
    };
    return keys;
}

AlertOptions AlertOptionsFromTexts(const StoredOptionText& stored)
{
    AlertOptions o;
    for (const AlertOptionKey& row : AlertOptionKeys())
        readInto(row, stored(QLatin1String(row.key)), o);
    return o;
}

QList<QPair<QString, QString>> AlertOptionsTexts(const AlertOptions& o)
{
    QList<QPair<QString, QString>> texts;
    for (const AlertOptionKey& row : AlertOptionKeys())
        texts.append({QLatin1String(row.key), textOf(row, o)});
    return texts;
}

AlertOptions LoadAlertOptions()
{
    return AlertOptionsFromTexts(StoredOption);
}

Result<void> SaveAlertOptions(const AlertOptions& options)
{
    // The options are compared with the defaults as texts, in the form they are stored in, so one
    // comparison serves flags, numbers, words and texts alike.
    const AlertOptions defaults;
    QList<OptionText> group;
    for (const AlertOptionKey& row : AlertOptionKeys()) {
        const QString text = textOf(row, options);
        group.append({QLatin1String(row.key), text, text != textOf(row, defaults),
                      row.written == AlertOptionKey::OnceChosen});
    }
    const QList<QPair<QString, QString>> written = OptionTextsToWrite(group, StoredOption);
    // Nothing to write counts as success, and the store is then not flushed.
    if (written.isEmpty())
        return {};
    SaveOptionTexts(written);
    // The result is that of the flush, so a failure there reaches the caller.
    return Settings().Flush();
}

PageCheckRules LoadPageCheckOptions()
{
    return PageCheckOptionsFromTexts(StoredOption);
}

Result<void> SavePageCheckOptions(const PageCheckRules& rules)
{
    // One key that needs writing is enough to store the whole group, unlike SaveAlertOptions,
    // which stores just the keys OptionTextsToWrite returned.
    if (!PageCheckOptionsToSave(rules, StoredOption))
        return {};
    SaveOptionTexts(PageCheckOptionsTexts(rules));
    return Settings().Flush();
}

QString MailPasswordAccount(const AlertOptions& options)
{
    // The login name alone is the account. AlertMailOptions looks the password up under it, so a
    // password must be stored under this same name to be found, and a changed login needs its own.
    return options.MailUser;
}

// ---- the page checks' keys, a group of their own ----

namespace
{

// The names are part of the stored settings: under a changed name, a value saved earlier would no
// longer be found. The strings are built during static initialisation, so the page-check functions
// must not be called from a static initialiser in another source file, where they could still be
// unset.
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
    // The two patterns are not trimmed, since a blank at either end can be part of what is looked
    // for. An absent key means an empty pattern.
    r.MustContain = stored(KeyMustContain).value_or(QString());
    r.MustNotContain = stored(KeyMustNotContain).value_or(QString());
    r.ContentRegex = flag(KeyContentRegex, stored(KeyContentRegex), false);
    r.ContentIgnoreCase = flag(KeyContentIgnoreCase, stored(KeyContentIgnoreCase), false);
    r.CertWarnDays = number(KeyCertWarnDays, stored(KeyCertWarnDays), r.CertWarnDays, 0, CertWarnDaysMax);
    // Fractions are allowed here, so number() cannot read this one. A negative value, "nan" or a
    // word leaves the default, while a value above SlowSecondsMax, "inf" included, is brought down
    // to it; each of these is reported.
    if (const auto seconds = stored(KeySlowSeconds)) {
        bool ok = false;
        const double v = seconds->trimmed().toDouble(&ok);
        if (ok && v >= 0 && v <= SlowSecondsMax) {
            r.SlowSeconds = v;
        } else {
            if (ok && v > SlowSecondsMax)
                r.SlowSeconds = SlowSecondsMax;
            SayOptionNotUnderstood(KeySlowSeconds, *seconds, QString::number(r.SlowSeconds, 'g', 6));
        }
    }
    r.SlowTimes = number(KeySlowTimes, stored(KeySlowTimes), r.SlowTimes, SlowTimesMin, SlowTimesMax);
    // A pattern that is no regular expression is named once here; every check then says it cannot
    // be evaluated.
    if (r.ContentRegex)
        for (const QString& key : {KeyMustContain, KeyMustNotContain})
            if (const QString pattern = stored(key).value_or(QString()); !PatternUsable(pattern, true))
                SayOptionNotUnderstood(
                    key, pattern,
                    QStringLiteral("nothing (it is not a regular expression: %1; every check "
                                   "says it could not be evaluated)")
                        .arg(PatternUsable(pattern, true).why()));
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
    // If CertWarnDays alone differs from its default, all seven entries still go in as chosen.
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
    // User and password stay empty without a lookup function, without a login name, or with
    // MailSecurity::None, so that no password is even asked for when the connection has no
    // security.
    if (password && mail.Security != MailSecurity::None && !options.MailUser.isEmpty()) {
        mail.User = options.MailUser;
        const Result<QString> secret = password(MailPasswordAccount(options));
        // A failed lookup fails the whole call; otherwise the caller would get a login name with
        // no password to go with it.
        if (!secret)
            return secret.failure();
        mail.Password = secret.value();
    }
    return mail;
}
