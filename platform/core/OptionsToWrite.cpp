/*
 * Picks the option texts that belong in the settings file, reads and saves them through the
 * settings store, and reports stored texts that are not understood. The picking sees stored values
 * only through the callback it is given, so it does not depend on the store.
 */
#include "platform/core/OptionsToWrite.h"

#include "platform/core/AppPaths.h"
#include "platform/core/DiagnosticOnce.h"
#include "platform/core/SettingsStore.h"

#include <algorithm>

QList<QPair<QString, QString>> OptionTextsToWrite(const QList<OptionText>& group,
                                                  const StoredOptionText& stored)
{
    // A stored key counts even when its value is back at the default, so that the old text gets
    // overwritten.
    const bool written = std::any_of(group.begin(), group.end(), [&](const OptionText& o) {
        return o.chosen || stored(o.key).has_value();
    });
    QList<QPair<QString, QString>> texts;
    if (!written)
        return texts;
    // With A at its default, B chosen and a later key C neither chosen nor stored, A and B are
    // written and C is left out.
    for (const OptionText& o : group)
        if (!o.onlyOnceChosen || o.chosen || stored(o.key))
            texts.append({o.key, o.text});
    return texts;
}

namespace
{
const QString Section = QStringLiteral("Options");
} // namespace

std::optional<QString> StoredOption(const QString& key)
{
    return Settings().StoredSetting(ExeName(), Section, key);
}

void SaveOptionTexts(const QList<QPair<QString, QString>>& texts)
{
    for (const auto& [key, text] : texts)
        Settings().SaveSetting(ExeName(), Section, key, text);
}

void SayOptionNotUnderstood(const QString& key, const QString& stored, const QString& used)
{
    SaySettingNotUnderstood(Section, key, stored, used);
}

void SaySettingNotUnderstood(const QString& section, const QString& key, const QString& stored,
                             const QString& used)
{
    // The settings are read again at every change of them: each text is named once.
    DiagnosticOnce(QStringLiteral("the setting %1=\"%2\" in [%3] of %4 is not understood; %5 is used instead")
                       .arg(key, stored, section, Settings().FileFor(ExeName()), used));
}
