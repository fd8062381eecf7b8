/*
 * Turns stored option texts into numbers and flags and back for the option tables. A text that
 * does not parse gives nothing or the fallback, so the caller decides what stands in for it.
 */
#include "monitor/settings/OptionKeys.h"

#include "platform/core/SettingsStore.h"

namespace OptionKeyTexts
{

std::optional<int> WholeNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool Flag(const std::optional<QString>& text, bool fallback)
{
    const std::optional<int> v = WholeNumber(text);
    // "2" is a whole number but no flag, so it gives the fallback just as "yes" does.
    return v && (*v == 0 || *v == 1) ? *v == 1 : fallback;
}

QString FlagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<double> Decimal(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString DecimalText(double value)
{
    // Six significant digits, not six decimals: 2.5 gives "2.5" and 1234567 gives "1.23457e+06".
    return QString::number(value, 'g', 6);
}

} // namespace OptionKeyTexts

Result<void> FlushOptionTexts(const QList<QPair<QString, QString>>& texts)
{
    // With nothing to write the store is not flushed, and the call counts as a success.
    if (texts.isEmpty())
        return {};
    SaveOptionTexts(texts);
    return Settings().Flush();
}
