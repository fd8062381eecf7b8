#pragma once

#include <QString>
#include <QStringList>

// The stored form of a recipient list: entries joined by "," with no leading or trailing comma.
// Entries are not escaped, so an entry holding "," comes back as two.
namespace ListText
{

// Every part between commas becomes an entry, empty parts included; the empty text gives none.
QStringList Split(const QString& text);
// Joined with ","; then one leading and one trailing comma are dropped (an empty last entry is lost).
QString Join(const QStringList& entries);

} // namespace ListText
