/*
 * Picks which options of a group to save: none while all are unchosen and unstored.
 */
#include "OptionsToWrite.h"

#include <algorithm>

QList<QPair<QString, QString>> OptionTextsToWrite(const QList<OptionText>& group, const StoredOptionText& stored)
{
    const bool written = std::any_of(group.begin(), group.end(),
                                     [&](const OptionText& o) { return o.chosen || stored(o.key).has_value(); });
    QList<QPair<QString, QString>> texts;
    if (!written)
        return texts;
    // An onlyOnceChosen option stays out, even when its group is written, until chosen or stored
    // itself.
    for (const OptionText& o : group)
        if (!o.onlyOnceChosen || o.chosen || stored(o.key))
            texts.append({o.key, o.text});
    return texts;
}
