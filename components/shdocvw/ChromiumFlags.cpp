/*
 * Appends the switches the probe needs to the given ones, leaving out those already present as
 * whole words.
 */
#include "ChromiumFlags.h"

#include <QList>

QByteArray ChromiumFlags(const QByteArray& existing, bool runsAsRoot)
{
    QList<QByteArray> flags = existing.simplified().split(' ');
    // Splitting an empty string gives one empty item, which would put a space in front.
    flags.removeAll(QByteArray());
    QList<QByteArray> ours = {"--disable-background-networking", "--disable-component-update"};
    if (runsAsRoot)
        ours << "--no-sandbox";
    for (const QByteArray& flag : ours)
        if (!flags.contains(flag))
            flags << flag;
    return flags.join(' ');
}
