/*
 * Checks that saved settings survive into a later store, and that an unreadable file gives way
 * first to the defaults and then to newly saved values. Where a saved value is read back, a second
 * store over the same sandbox folder reads it, so the value has to come from the file. The tests
 * of files set aside also compare the bytes kept.
 */
#include "platform/core/SettingsStore.h"
#include "tests/common/Sandbox.h"
#include "tests/platform/SetAsideSettings.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(SettingsStore, AbsentKeyGivesDefault)
{
    Sandbox sb;
    EXPECT_EQ(Settings().GetSetting("Tavisent", "Settings", "WebSite", "dflt"), "dflt");
    EXPECT_EQ(Settings().GetSetting("Tavisent", "Settings", "WebSite"), "");
}

TEST(SettingsStore, AwkwardValuesComeBackExactlyAfterRestart)
{
    Sandbox sb;
    const QStringList values = {"a,b,c",
                                ",leading",
                                "trailing,",
                                "\"quoted\"",
                                "  leading blanks",
                                "tab\there",
                                QString::fromUtf8("Zürich – 東京"),
                                "semi;colon",
                                "back\\slash",
                                "=equals",
                                "#hash",
                                "",
                                "100"};
    {
        SettingsStore store(sb.ConfigFolder());
        for (int i = 0; i < values.size(); ++i)
            store.SaveSetting("Tavisent", "Alert", QString("K%1").arg(i), values[i]);
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore reread(sb.ConfigFolder());
    // The default "absent" tells a lost key from a stored empty text: K11 holds "" and must come
    // back as "", not as the default.
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(reread.GetSetting("Tavisent", "Alert", QString("K%1").arg(i), "absent"), values[i]) << i;
    EXPECT_TRUE(QFile::exists(sb.SettingsFile()));
}

TEST(SettingsStore, MalformedFileFallsBackToDefaultsAndIsRewritten)
{
    Sandbox sb;
    // The 40 bytes end inside the last word, so neither the section bracket nor the quote is ever
    // closed.
    Sandbox::WriteAll(sb.SettingsFile(),
                      QByteArray("\x01\xff[[[garbage\n=\n[Settings\nWebSite=\"unterminated", 40));
    {
        SettingsStore store(sb.ConfigFolder());
        EXPECT_EQ(store.GetSetting("Tavisent", "Settings", "CheckMinutes", "1"), "1");
        store.SaveSetting("Tavisent", "Settings", "CheckMinutes", "5");
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore reread(sb.ConfigFolder());
    EXPECT_EQ(reread.GetSetting("Tavisent", "Settings", "CheckMinutes", "1"), "5");
}

TEST(SettingsStore, AFileThatIsNotTextIsSetAsideSaidOnceAndReplaced)
{
    Sandbox sb;
    // The length is given because the text holds zero bytes; without it the array would end after
    // the seventh byte. The literal is split so that the E is not read as another digit of \x7f.
    const QByteArray garbage("\x7f"
                             "ELF\x02\x01\x01\0\0\0WebSite=http://x/\n\0\0",
                             26);
    Sandbox::WriteAll(sb.SettingsFile(), garbage);
    testing::internal::CaptureStderr();
    typeASiteIntoTheStore(sb);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saysSetAside(err, sb)) << err;
    EXPECT_EQ(err.find("not saved"), std::string::npos) << err;
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile() + ".bad"), garbage);
    SettingsStore reread(sb.ConfigFolder());
    EXPECT_EQ(reread.GetSetting("Tavisent", "Settings", "WebSite"), "http://typed/");
}

// Every file set aside is kept: a second one never replaces the first.
TEST(SettingsStore, EachFileSetAsideTakesTheNextFreeName)
{
    Sandbox sb;
    const QStringList asides{sb.SettingsFile() + ".bad", sb.SettingsFile() + ".bad.1",
                             sb.SettingsFile() + ".bad.2"};
    for (int i = 0; i < asides.size(); ++i) {
        // Overwrites the readable file the previous round saved, so the store meets garbage again;
        // the digit at the end tells the rounds apart.
        Sandbox::WriteAll(sb.SettingsFile(), QByteArray("garbage\0", 8) + QByteArray::number(i));
        testing::internal::CaptureStderr();
        typeASiteIntoTheStore(sb);
        const std::string err = testing::internal::GetCapturedStderr();
        // The space after the name matters: without it, the search for ".bad" in round 0 would
        // also accept ".bad.1".
        EXPECT_NE(err.find("set aside as " + asides[i].toStdString() + " "), std::string::npos) << err;
    }
    // Compared only after the last round, so a later round overwriting an earlier copy would show.
    for (int i = 0; i < asides.size(); ++i)
        EXPECT_EQ(Sandbox::ReadAll(asides[i]), QByteArray("garbage\0", 8) + QByteArray::number(i))
            << asides[i].toStdString();
}
