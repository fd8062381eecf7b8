/*
 * Carries the alert options and the page-check rules between their structs and the texts of the
 * settings store, and derives the mail settings from the alert options. The alert options go
 * through one table: reading, writing and the comparison with the defaults all walk its rows, so a
 * row ties a key to its field in one place. The page checks use fixed keys instead, which their
 * reader and their writer each name. Both savers first find out whether anything is to be written,
 * and touch neither store nor file when nothing is.
 */
#include "monitor/options/AlertOptions.h"

#include "platform/core/SettingsStore.h"

#include <algorithm>

namespace
{

// Gives nothing for an absent text, for one that is no whole number ("3.5") and for one too large
// for an int, so the callers can keep their default. Blanks around the number are accepted.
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
        break;
    }
    return o.*row.text;
}

// The row's field read from its stored text; an absent or unreadable text leaves the field as it is.
void readInto(const AlertOptionKey& row, const std::optional<QString>& stored, AlertOptions& o)
{
    switch (row.kind) {
    case AlertOptionKey::Flag:
        // The field still holds its default here, because AlertOptionsFromTexts starts from a
        // fresh AlertOptions; that is why it can serve as the fallback.
        o.*row.flag = flag(stored, o.*row.flag);
        return;
    case AlertOptionKey::Number:
        // A clamped row accepts any whole number and bends it into the range: 50 failures before
        // an alert become 10. A row that is not clamped accepts only a number already in range:
        // port 70000 leaves the field at 25.
        if (const auto n = wholeNumber(stored); n && (row.clamped || (*n >= row.low && *n <= row.high)))
            o.*row.number = std::clamp(*n, row.low, row.high);
        return;
    case AlertOptionKey::Word:
        if (stored)
            row.setWord(o, *stored);
        return;
    case AlertOptionKey::Text:
        // A text that is stored but empty still replaces the field; only an absent one keeps the
        // default.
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
    // Built at the first call and shared from then on. A row sets only the members its kind uses
    // and the other pointers stay null, so the kind must agree with the pointer given: readInto
    // and textOf choose by kind and do not test for null. Rows that do not set "written" are of
    // the Always sort.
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
    const AlertOptions defaults;
    QList<OptionText> group;
    for (const AlertOptionKey& row : AlertOptionKeys()) {
        const QString text = textOf(row, options);
        // Whether a value was chosen is judged on its text, so the option and its default are
        // compared in the form that would be stored.
        group.append({QLatin1String(row.key), text, text != textOf(row, defaults),
                      row.written == AlertOptionKey::OnceChosen});
    }
    const QList<QPair<QString, QString>> written = OptionTextsToWrite(group, StoredOption);
    // Having nothing to write counts as success, and the file is not flushed.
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
    // This answers only yes or no. On yes the whole group is written, including the rules still at
    // their defaults.
    if (!PageCheckOptionsToSave(rules, StoredOption))
        return {};
    SaveOptionTexts(PageCheckOptionsTexts(rules));
    return Settings().Flush();
}

QString MailPasswordAccount(const AlertOptions& options)
{
    // The account is the user name alone, so another user name leads to another stored password,
    // while a change of port or security keeps the same one.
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
    // Numbers outside the range are bent into it, so -5 becomes 0. An absent or unreadable text
    // leaves the default of PageCheckRules.
    if (const auto days = wholeNumber(stored(KeyCertWarnDays)))
        r.CertWarnDays = std::clamp(*days, 0, CertWarnDaysMax);
    if (const auto seconds = stored(KeySlowSeconds)) {
        bool ok = false;
        const double v = seconds->trimmed().toDouble(&ok);
        // Zero, negative numbers and unreadable texts leave the default. "nan" does too, as it
        // fails the comparison, while "inf" is cut to SlowSecondsMax.
        if (ok && v > 0)
            r.SlowSeconds = std::min(v, SlowSecondsMax);
    }
    if (const auto times = wholeNumber(stored(KeySlowTimes)))
        r.SlowTimes = std::clamp(*times, SlowTimesMin, SlowTimesMax);
    return r;
}

QList<QPair<QString, QString>> PageCheckOptionsTexts(const PageCheckRules& r)
{
    // The seconds keep six significant digits: 2.5 is stored as "2.5", but 0.1234567 as
    // "0.123457", so a value with more digits does not read back exactly.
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
    // Tested before the password is asked for, so mail that goes without a login never waits on
    // the secret store; User and Password then stay as MailOptions{} has them.
    if (password && mail.Security != MailSecurity::None && !options.MailUser.isEmpty()) {
        mail.User = options.MailUser;
        const Result<QString> secret = password(MailPasswordAccount(options));
        // A password that cannot be had fails the whole call with the reason given; the mail does
        // not fall back to going without a login.
        if (!secret)
            return secret.failure();
        mail.Password = secret.value();
    }
    return mail;
}
