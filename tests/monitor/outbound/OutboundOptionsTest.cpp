#include "monitor/settings/OutboundOptions.h"
#include "monitor/settings/AlertOptions.h"
#include "platform/core/SettingsStore.h"
#include "tests/common/Sandbox.h"

#include <QMap>
#include <gtest/gtest.h>

namespace
{

StoredOutboundText from(const QMap<QString, QString>& stored)
{
    return [stored](const QString& key) -> std::optional<QString> {
        if (!stored.contains(key))
            return std::nullopt;
        return stored.value(key);
    };
}

} // namespace

TEST(OutboundOptions, NothingIsWrittenUntilOneIsSet)
{
    EXPECT_TRUE(OutboundOptionsTexts(OutboundOptions{}, from({})).isEmpty());
    OutboundOptions o;
    o.WebhookUrl = QStringLiteral("https://ntfy.example/alerts");
    o.Webhook = WebhookFormat::Ntfy;
    EXPECT_EQ(OutboundOptionsTexts(o, from({})),
              (QList<QPair<QString, QString>>{{"WebhookUrl", "https://ntfy.example/alerts"},
                                              {"WebhookFormat", "ntfy"}}));
    // Once stored, a key is written back when it is cleared, so the clearing holds.
    EXPECT_EQ(OutboundOptionsTexts(OutboundOptions{}, from({{"HeartbeatUrl", "http://x/"}})),
              (QList<QPair<QString, QString>>{{"HeartbeatUrl", ""}}));
}

TEST(OutboundOptions, StoredTextsAreReadAndUnknownFormatsTakeTheDefault)
{
    const OutboundOptions o = OutboundOptionsFromTexts(from({{"WebhookUrl", " http://hook.test/x "},
                                                             {"WebhookFormat", "NTFY"},
                                                             {"HeartbeatUrl", "https://hc.test/ping/1"},
                                                             {"HeartbeatFormat", "zabbix"}}));
    EXPECT_EQ(o.WebhookUrl, QStringLiteral("http://hook.test/x"));
    EXPECT_EQ(o.Webhook, WebhookFormat::Ntfy);
    EXPECT_EQ(o.HeartbeatUrl, QStringLiteral("https://hc.test/ping/1"));
    EXPECT_EQ(o.Heartbeat, HeartbeatFormat::Healthchecks);
    for (HeartbeatFormat f : {HeartbeatFormat::Healthchecks, HeartbeatFormat::Kuma, HeartbeatFormat::Gatus})
        EXPECT_EQ(HeartbeatFormatFromText(HeartbeatFormatText(f)), f);
}

// With them off, saving the alert options leaves the settings file byte for byte as it was.
TEST(OutboundOptions, OffTheSettingsFileIsAsBefore)
{
    Sandbox sb;
    AlertOptions alert;
    alert.DownOnHttpError = true;
    ASSERT_TRUE(SaveAlertOptions(alert));
    const QByteArray before = Sandbox::ReadAll(sb.SettingsFile());
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(SaveOutboundOptions(LoadOutboundOptions()));
    ASSERT_TRUE(SaveAlertOptions(alert));
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), before);
    EXPECT_FALSE(before.contains("Webhook"));
    EXPECT_FALSE(before.contains("Heartbeat"));

    OutboundOptions on;
    on.HeartbeatUrl = QStringLiteral("https://hc.test/ping/1");
    ASSERT_TRUE(SaveOutboundOptions(on));
    EXPECT_EQ(LoadOutboundOptions(), on);
}
