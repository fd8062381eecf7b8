#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

// What the monitor's window edits and the job, the alerts and the probe read: the watched address,
// the intervals, the channels, the recipient lists and the mail server and sender. The window's boxes
// write here as the user edits them; loading fills the boxes from here.
struct MonitorSettings {
    QString WebSite;
    QString CheckMinutes;
    QString FailMinutes;
    // The probe's interval in minutes, as the combo box shows it.
    QString CheckPerformance;
    QString MailServer;
    QString MailSender;
    // The channels and the window's own two switches. A greyed box is stored as ticked but switches
    // nothing on.
    Qt::CheckState DisplayMessage = Qt::Unchecked;
    Qt::CheckState NetSend = Qt::Unchecked;
    Qt::CheckState SendEmail = Qt::Unchecked;
    Qt::CheckState PlaySound = Qt::Unchecked;
    Qt::CheckState AppOnTop = Qt::Unchecked;
    Qt::CheckState MinimizeToTray = Qt::Unchecked;
    // The recipient lists' entries as shown.
    QStringList Computers;
    QStringList Addresses;
    // The joined list texts the alerts read. They follow the entries at load, at each add or remove,
    // and when the program closes; a save while the job runs leaves them as they are.
    QString NetSendList;
    QString EmailList;

    // The joined texts made from the entries again.
    void RebuildListTexts();

    bool operator==(const MonitorSettings&) const = default;
};

// Whether a channel box switches its channel on: greyed counts as off, as clear does.
inline bool SwitchedOn(Qt::CheckState state)
{
    return state == Qt::Checked;
}

// One stored setting: where it lives in the settings store and which field of the model holds it.
struct MonitorSettingKey {
    enum Kind {
        Text,        // a text as it stands
        KeptIfEmpty, // a text, not saved while empty (the stored one comes back)
        List,        // a list's entries joined by ","
        Check,       // a box, stored as 1 or 0
    };
    const char* group;
    const char* key;
    Kind kind;
    // What a missing key loads; empty: the model's value stays.
    std::optional<QString> loadDefault = std::nullopt;
    QString MonitorSettings::*text = nullptr;         // Text, KeptIfEmpty; List: the joined text
    QStringList MonitorSettings::*entries = nullptr;  // List
    Qt::CheckState MonitorSettings::*check = nullptr; // Check
};

// The one table of stored settings, in the order they are loaded and written.
const std::vector<MonitorSettingKey>& MonitorSettingKeys();

// A stored text by group and key, or nothing when the key is absent.
using StoredSettingText = std::function<std::optional<QString>(const QString& group, const QString& key)>;

// The model `current` with every stored setting read over it: a missing key loads its default, or
// keeps the model's value where it has none. A box is ticked only by a stored 1.
MonitorSettings MonitorSettingsFromTexts(const StoredSettingText& stored, MonitorSettings current);

struct StoredSetting {
    QString group;
    QString key;
    QString value;
    bool operator==(const StoredSetting&) const = default;
};
// The texts to store, in the table's order; an empty mail server or sender is left out.
QList<StoredSetting> MonitorSettingsTexts(const MonitorSettings& settings);

// The settings of the settings store over `current`, and writing them to it (not flushed: the window
// writes its place too before the file is written).
MonitorSettings LoadMonitorSettings(MonitorSettings current);
void SaveMonitorSettings(const MonitorSettings& settings);
