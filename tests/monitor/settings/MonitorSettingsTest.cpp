/*
 * Checks the table that links each stored setting to a field of MonitorSettings, and the
 * conversions both ways that follow it. Most tests need no file: loading takes a lookup function
 * built from a map, and saving yields a list of group, key and text. The last test goes through
 * the real settings store in a Sandbox. Loading starts from the model already on show, so what
 * happens to an absent key depends on the kind of its row.
 */
#include "monitor/settings/MonitorSettings.h"
#include "platform/core/SettingsStore.h"
#include "tests/common/Sandbox.h"

#include <QMap>
#include <gtest/gtest.h>

namespace
{

using Texts = QMap<QString, QString>; // "group/key" to its stored text

// Stands in for the settings store as a lookup by group and key. The lambda keeps its own copy of
// the map, so the temporary maps the tests pass in may go away.
StoredSettingText from(const Texts& texts)
{
    return [texts](const QString& group, const QString& key) -> std::optional<QString> {
        const auto it = texts.find(group + QLatin1Char('/') + key);
        // An absent key gives nullopt, which is not the same as a stored empty text: an absent
        // WebSite keeps what is shown, while a stored empty text is a value of its own.
        if (it == texts.end())
            return std::nullopt;
        return *it;
    };
}

// What the window shows before anything is loaded.
MonitorSettings shown()
{
    MonitorSettings s;
    s.WebSite = QStringLiteral("http://localhost/");
    s.CheckMinutes = QStringLiteral("1");
    s.FailMinutes = QStringLiteral("1");
    s.CheckPerformance = QStringLiteral("10");
    s.MailServer = QStringLiteral("smtp.example.com");
    s.MailSender = QStringLiteral("monitor@example.com");
    return s;
}

} // namespace

// Every stored setting, where it lives and how it is kept: the settings file's keys stay as they are.
TEST(MonitorSettingKeys, NameEveryStoredSettingOnce)
{
    using K = MonitorSettingKey;
    // Rows are compared by position, so the order counts as well; the texts to store are expected
    // in this same order further down.
    const std::pair<const char*, K::Kind> expected[] = {
        {"Settings/WebSite", K::Text},
        {"Settings/CheckMinutes", K::Text},
        {"Settings/FailMinutes", K::Text},
        {"Settings/MailServer", K::KeptIfEmpty},
        {"Settings/MailSender", K::KeptIfEmpty},
        {"Settings/CheckPerformance", K::Text},
        {"Alert/NetSend", K::List},
        {"Alert/Email", K::List},
        {"Settings/DisplayMessage", K::Check},
        {"Settings/NetSend", K::Check},
        {"Settings/SendEmail", K::Check},
        {"Settings/PlaySound", K::Check},
        {"Settings/AppOnTop", K::Check},
        {"Settings/MinimizeToTray", K::Check},
    };
    const std::vector<MonitorSettingKey>& keys = MonitorSettingKeys();
    // Has to stop the test on a mismatch, since the loop uses one index for both and would run
    // past the end of expected if the table were longer.
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(QString::fromLatin1(keys[i].group) + QLatin1Char('/') + QLatin1String(keys[i].key),
                  QLatin1String(expected[i].first));
        EXPECT_EQ(keys[i].kind, expected[i].second);
        // Each row names the one field it fills.
        const bool text = keys[i].text != nullptr, list = keys[i].entries != nullptr,
                   check = keys[i].check != nullptr;
        // A List row sets two members, the entries and the joined text: Alert/NetSend fills both
        // Computers and NetSendList. A Check row has neither of them.
        EXPECT_EQ(text, keys[i].kind != K::Check);
        EXPECT_EQ(list, keys[i].kind == K::List);
        EXPECT_EQ(check, keys[i].kind == K::Check);
    }
}

// A fresh installation: texts keep what the window shows, the sender takes its default, the lists are
// empty and every box clear.
TEST(MonitorSettings, NothingStoredKeepsTheShownTextsAndClearsTheRest)
{
    MonitorSettings start = shown();
    // A ticked box and a leftover entry are put in to prove that loading clears them when nothing
    // is stored, instead of keeping them as it does for texts.
    start.DisplayMessage = Qt::Checked;
    start.Computers = {QStringLiteral("old")};
    const MonitorSettings loaded = MonitorSettingsFromTexts(from({}), start);
    MonitorSettings expected = shown();
    // The two KeptIfEmpty rows do not keep the shown text when their key is absent: the server
    // becomes empty and the sender takes its fixed default.
    expected.MailServer.clear();
    expected.MailSender = QStringLiteral("tavisent@example.com");
    EXPECT_EQ(loaded, expected);
}

// What a stored text makes of each kind of row.
TEST(MonitorSettings, StoredTextsFillTheirFields)
{
    const MonitorSettings loaded = MonitorSettingsFromTexts(from({{"Settings/WebSite", "http://example.org/"},
                                                                  {"Settings/CheckMinutes", "5"},
                                                                  {"Settings/MailServer", ""},
                                                                  {"Settings/CheckPerformance", "30"},
                                                                  {"Alert/NetSend", "pc1,pc2"},
                                                                  {"Alert/Email", ",a@example.org,"},
                                                                  {"Settings/DisplayMessage", "1"},
                                                                  {"Settings/NetSend", " 1 "},
                                                                  {"Settings/SendEmail", "2"},
                                                                  {"Settings/PlaySound", "yes"}}),
                                                            shown());
    EXPECT_EQ(loaded.WebSite, QStringLiteral("http://example.org/"));
    EXPECT_EQ(loaded.CheckMinutes, QStringLiteral("5"));
    // FailMinutes is not in the map, so the 1 comes from shown().
    EXPECT_EQ(loaded.FailMinutes, QStringLiteral("1"));
    EXPECT_EQ(loaded.MailServer, QString());
    EXPECT_EQ(loaded.CheckPerformance, QStringLiteral("30"));
    EXPECT_EQ(loaded.Computers, QStringList({QStringLiteral("pc1"), QStringLiteral("pc2")}));
    EXPECT_EQ(loaded.NetSendList, QStringLiteral("pc1,pc2"));
    // Splitting keeps empty parts, so the commas at both ends give three entries with an empty one
    // on each side. EmailList keeps the stored text unchanged.
    EXPECT_EQ(loaded.Addresses, QStringList({QString(), QStringLiteral("a@example.org"), QString()}));
    EXPECT_EQ(loaded.EmailList, QStringLiteral(",a@example.org,"));
    EXPECT_EQ(loaded.DisplayMessage, Qt::Checked);
    // Blanks around the 1 are ignored.
    EXPECT_EQ(loaded.NetSend, Qt::Checked);
    // Only 1 ticks a box. The stored number is not the Qt enum value: Qt::Checked is 2, yet a
    // stored 2 leaves the box clear.
    EXPECT_EQ(loaded.SendEmail, Qt::Unchecked);
    EXPECT_EQ(loaded.PlaySound, Qt::Unchecked);
}

// Saving: the lists as shown (not the joined texts the alerts still read), a greyed box as ticked,
// and no empty mail server or sender.
TEST(MonitorSettings, TextsToStoreFollowTheTable)
{
    MonitorSettings s = shown();
    // An empty server is left out of the result altogether, so 13 of the table's 14 rows appear
    // below. The empty Email list, in contrast, is stored as an empty text.
    s.MailServer.clear();
    s.Computers = {QStringLiteral("pc1"), QStringLiteral("pc2")};
    // Disagrees with Computers on purpose: the stored text must be joined from the entries, giving
    // pc1,pc2.
    s.NetSendList = QStringLiteral("stale");
    s.DisplayMessage = Qt::PartiallyChecked;
    s.MinimizeToTray = Qt::Checked;
    const QList<StoredSetting> expected = {
        {"Settings", "WebSite", "http://localhost/"},
        {"Settings", "CheckMinutes", "1"},
        {"Settings", "FailMinutes", "1"},
        {"Settings", "MailSender", "monitor@example.com"},
        {"Settings", "CheckPerformance", "10"},
        {"Alert", "NetSend", "pc1,pc2"},
        {"Alert", "Email", ""},
        {"Settings", "DisplayMessage", "1"},
        {"Settings", "NetSend", "0"},
        {"Settings", "SendEmail", "0"},
        {"Settings", "PlaySound", "0"},
        {"Settings", "AppOnTop", "0"},
        {"Settings", "MinimizeToTray", "1"},
    };
    EXPECT_EQ(MonitorSettingsTexts(s), expected);
}

// Saved through the settings store and loaded again, the model comes back as it was.
TEST(MonitorSettings, RoundTripThroughTheSettingsStore)
{
    Sandbox sb;
    MonitorSettings s = shown();
    s.WebSite = QStringLiteral("https://example.org/status");
    s.CheckMinutes = QStringLiteral("15");
    s.Computers = {QStringLiteral("pc1"), QStringLiteral("pc2")};
    s.Addresses = {QStringLiteral("ops@example.org")};
    // Loading fills the joined texts as well as the entries, so they must be brought in line here
    // or the final comparison would fail on NetSendList and EmailList.
    s.RebuildListTexts();
    s.SendEmail = Qt::Checked;
    s.AppOnTop = Qt::Checked;
    SaveMonitorSettings(s);
    ASSERT_TRUE(Settings().Flush());
    // Starts without any of the saved values, so they can only have come from the store. The
    // sender in s must not be empty for this: it would not be stored, and loading would put the
    // default sender in its place.
    MonitorSettings blank;
    EXPECT_EQ(LoadMonitorSettings(blank), s);
}
