/*
 * One table ties each stored group and key to a field of the model through member pointers, and
 * both directions walk it: loading turns stored texts into fields, saving turns fields into texts.
 * The two conversion functions work on plain values and a lookup function; LoadMonitorSettings and
 * SaveMonitorSettings connect them to the settings store. A row's kind decides which of its member
 * pointers is followed, so kind and pointers must agree. A further setting of a known kind needs a
 * field and a row, with no change to the loops.
 */
#include "monitor/settings/MonitorSettings.h"

#include "monitor/rules/ListText.h"
#include "monitor/settings/OptionKeys.h"
#include "platform/core/AppPaths.h"
#include "platform/core/OptionsToWrite.h"
#include "platform/core/SettingsStore.h"

// Overwrites both joined texts, so the entries are the source and anything put straight into the
// joined texts is lost.
void MonitorSettings::RebuildListTexts()
{
    NetSendList = ListText::Join(Computers);
    EmailList = ListText::Join(Addresses);
}

const std::vector<MonitorSettingKey>& MonitorSettingKeys()
{
    using M = MonitorSettings;
    using K = MonitorSettingKey;
    // The values are positional, so a Check row passes two nullptr for text and entries to reach
    // its own pointer. std::nullopt and QString() differ: the first keeps the model's value when
    // the key is missing, the second loads an empty text. The key "NetSend" stands for the list
    // under "Alert" and for the box under "Settings".
    static const std::vector<MonitorSettingKey> keys = {
        {"Settings", "WebSite", K::Text, std::nullopt, &M::WebSite},
        {"Settings", "CheckMinutes", K::Text, std::nullopt, &M::CheckMinutes},
        {"Settings", "FailMinutes", K::Text, std::nullopt, &M::FailMinutes},
        {"Settings", "MailServer", K::KeptIfEmpty, QString(), &M::MailServer},
        {"Settings", "MailSender", K::KeptIfEmpty, QStringLiteral("tavisent@example.com"), &M::MailSender},
        {"Settings", "CheckPerformance", K::Text, std::nullopt, &M::CheckPerformance},
        {"Alert", "NetSend", K::List, QString(), &M::NetSendList, &M::Computers},
        {"Alert", "Email", K::List, QString(), &M::EmailList, &M::Addresses},
        {"Settings", "DisplayMessage", K::Check, QStringLiteral("0"), nullptr, nullptr, &M::DisplayMessage},
        {"Settings", "NetSend", K::Check, QStringLiteral("0"), nullptr, nullptr, &M::NetSend},
        {"Settings", "SendEmail", K::Check, QStringLiteral("0"), nullptr, nullptr, &M::SendEmail},
        {"Settings", "PlaySound", K::Check, QStringLiteral("0"), nullptr, nullptr, &M::PlaySound},
        {"Settings", "AppOnTop", K::Check, QStringLiteral("0"), nullptr, nullptr, &M::AppOnTop},
        {"Settings", "MinimizeToTray", K::Check, QStringLiteral("0"), nullptr, nullptr, &M::MinimizeToTray},
    };
    return keys;
}

MonitorSettings MonitorSettingsFromTexts(const StoredSettingText& stored, MonitorSettings current)
{
    for (const MonitorSettingKey& row : MonitorSettingKeys()) {
        const std::optional<QString> text = stored(QLatin1String(row.group), QLatin1String(row.key));
        switch (row.kind) {
        case MonitorSettingKey::Text:
        case MonitorSettingKey::KeptIfEmpty:
            // The stored text wins, then the row's default, then the model's value. With no
            // CheckMinutes stored and "5" in the model, "5" stays; a missing MailServer becomes
            // empty whatever the model held.
            current.*row.text = text.value_or(row.loadDefault.value_or(current.*row.text));
            break;
        case MonitorSettingKey::List:
            // Both list rows default to an empty text, so a missing key empties the list. The
            // split has to come second, as it reads the text just set.
            current.*row.text = text.value_or(row.loadDefault.value_or(QString()));
            current.*row.entries = ListText::Split(current.*row.text);
            break;
        case MonitorSettingKey::Check:
            // A box is ticked only by a stored 1; anything else leaves it clear.
            current.*row.check =
                OptionKeyTexts::Flag(text ? text : row.loadDefault, false) ? Qt::Checked : Qt::Unchecked;
            // Flag trims as well, so " 1 " ticks the box without a message, while "2" leaves it
            // clear and is reported. An absent key is not reported.
            if (text && text->trimmed() != QLatin1String("0") && text->trimmed() != QLatin1String("1"))
                SaySettingNotUnderstood(QLatin1String(row.group), QLatin1String(row.key), *text,
                                        QStringLiteral("0"));
            break;
        }
    }
    return current;
}

QList<StoredSetting> MonitorSettingsTexts(const MonitorSettings& settings)
{
    QList<StoredSetting> texts;
    for (const MonitorSettingKey& row : MonitorSettingKeys()) {
        QString value;
        switch (row.kind) {
        case MonitorSettingKey::Text:
            value = settings.*row.text;
            break;
        case MonitorSettingKey::KeptIfEmpty:
            // Empty texts are not saved, so the stored server and sender come back next time.
            if ((settings.*row.text).isEmpty())
                continue;
            value = settings.*row.text;
            break;
        case MonitorSettingKey::List:
            // The lists as they show, whether or not the joined texts have followed them yet.
            value = ListText::Join(settings.*row.entries);
            break;
        case MonitorSettingKey::Check:
            // A partly checked box gives 1, so the next load brings it back as fully checked.
            value = QString::number(settings.*row.check != Qt::Unchecked ? 1 : 0);
            break;
        }
        texts.append({QLatin1String(row.group), QLatin1String(row.key), value});
    }
    return texts;
}

MonitorSettings LoadMonitorSettings(MonitorSettings current)
{
    // The store is handed over as a lookup function, which keeps the reading rules in
    // MonitorSettingsFromTexts apart from it.
    return MonitorSettingsFromTexts(
        [](const QString& group, const QString& key) {
            return Settings().StoredSetting(ExeName(), group, key);
        },
        std::move(current));
}

void SaveMonitorSettings(const MonitorSettings& settings)
{
    // A key left out of the texts is not touched here, so its earlier stored value stands.
    for (const StoredSetting& s : MonitorSettingsTexts(settings))
        Settings().SaveSetting(ExeName(), s.group, s.key, s.value);
}
