/*
 * Converts between a list and its comma-joined text.
 */
#include "monitor/rules/ListText.h"

namespace ListText
{

QStringList Split(const QString& text)
{
    // Without this, splitting an empty text would give one empty entry.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString Join(const QStringList& entries)
{
    QString joined;
    // Each entry puts a comma before itself, so the first comma is surplus.
    for (const QString& e : entries)
        joined += QLatin1Char(',') + e;
    if (joined.startsWith(QLatin1Char(',')))
        joined.remove(0, 1);
    if (joined.endsWith(QLatin1Char(',')))
        joined.chop(1);
    return joined;
}

} // namespace ListText
