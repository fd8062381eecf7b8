// The page checks' keys of the settings' "Options" section.

#include "AlertOptions.h"

#include <algorithm>

namespace
{

const QString KeyMustContain = QStringLiteral("MustContain");
const QString KeyMustNotContain = QStringLiteral("MustNotContain");
const QString KeyContentRegex = QStringLiteral("ContentRegex");
const QString KeyContentIgnoreCase = QStringLiteral("ContentIgnoreCase");
const QString KeyCertWarnDays = QStringLiteral("CertWarnDays");
const QString KeySlowSeconds = QStringLiteral("SlowSeconds");
const QString KeySlowTimes = QStringLiteral("SlowTimes");

// PageCheckOptionsToSave looks through this list, so a key read and written below but left out
// here would not count as stored.
const QStringList& keys()
{
    static const QStringList all{KeyMustContain,  KeyMustNotContain, KeyContentRegex, KeyContentIgnoreCase,
                                 KeyCertWarnDays, KeySlowSeconds,    KeySlowTimes};
    return all;
}

// Nothing comes back for a missing text or for one that is not a whole decimal number, and the
// caller then keeps its default: " 30 " gives 30, "3.5" gives nothing.
std::optional<int> wholeNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Only a text that reads as the number 1 is true: "1" and " 01 " are, "true", "2" and a missing
// text are not.
bool flag(const std::optional<QString>& text)
{
    return wholeNumber(text) == 1;
}

} // namespace

PageCheckRules PageCheckOptionsFromTexts(const StoredOptionText& stored)
{
    PageCheckRules r;
    r.MustContain = stored(KeyMustContain).value_or(QString());
    r.MustNotContain = stored(KeyMustNotContain).value_or(QString());
    r.ContentRegex = flag(stored(KeyContentRegex));
    r.ContentIgnoreCase = flag(stored(KeyContentIgnoreCase));
    // A number out of range is pulled to the nearest limit, not dropped: -4 becomes 0.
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
        {KeyContentRegex, r.ContentRegex ? QStringLiteral("1") : QStringLiteral("0")},
        {KeyContentIgnoreCase, r.ContentIgnoreCase ? QStringLiteral("1") : QStringLiteral("0")},
        {KeyCertWarnDays, QString::number(r.CertWarnDays)},
        {KeySlowSeconds, QString::number(r.SlowSeconds, 'g', 6)},
        {KeySlowTimes, QString::number(r.SlowTimes)},
    };
}

bool PageCheckOptionsToSave(const PageCheckRules& rules, const StoredOptionText& stored)
{
    // Default rules are written only when a key is already stored, because the old value would
    // otherwise come back at the next read. With nothing stored, the defaults need no entry.
    if (!(rules == PageCheckRules{}))
        return true;
    return std::any_of(keys().begin(), keys().end(),
                       [&](const QString& key) { return stored(key).has_value(); });
}
