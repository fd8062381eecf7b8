/*
 * A scripted channel and a recording surface stand on either side of CurrentWebhook, which asks a
 * function for the webhook in use. The table runs one send per row and compares what the caller
 * hears with what the user is shown. The last test destroys the webhook while its answer is
 * outstanding and waits on the event loop for the result.
 */
#include "monitor/outbound/CurrentWebhook.h"
#include "tests/common/ResponderSurface.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{

// A webhook that answers as the row says, at once, or keeps the answer until it is dropped.
class ScriptedHook final : public AlertChannel
{
public:
    // This name also begins the messages the rows expect to be shown, as in "ntfy Sending Error:
    // ...".
    QString name() const override { return QStringLiteral("ntfy"); }
    void send(const AlertEvent&, const AlertOptions&, std::function<void(ChannelResult)> done) override
    {
        // With an answer set, done runs inside send, so the caller has its result before send
        // returns. Otherwise the callback is stored uncalled.
        if (answer)
            done(*answer);
        else
            kept = std::move(done);
    }

    std::optional<ChannelResult> answer;
    // Owned by the hook: destroying the hook destroys the callback too, without calling it.
    std::function<void(ChannelResult)> kept;
};

class FailureSurface final : public ResponderSurface
{
public:
    void ChannelFailure(const QString& prompt) override { shown << prompt; }
    QStringList shown;
};

struct Row {
    const char* name;
    AlertKind kind;
    bool hookSet;
    // What the hook would answer. It differs from heard in the row without a hook, where this
    // answer is not used.
    ChannelResult answer;
    ChannelResult heard;
    QStringList shown;
};

class CurrentWebhookCase : public ::testing::TestWithParam<Row>
{
};

const Row kRows[] = {
    {"AFailedAlertIsShownAndHeard",
     AlertKind::Down,
     true,
     {false, "the answer was \"500\" (h:1)"},
     {false, "the answer was \"500\" (h:1)"},
     {"ntfy Sending Error: the answer was \"500\" (h:1)"}},
    {"AFailedReminderIsShownToo",
     AlertKind::Reminder,
     true,
     {false, "refused (h:1)"},
     {false, "refused (h:1)"},
     {"ntfy Sending Error: refused (h:1)"}},
    {"AFailedTestIsOnlyHeard", AlertKind::Test, true, {false, "refused (h:1)"}, {false, "refused (h:1)"}, {}},
    {"ADeliveredAlertIsHeardAndNotShown", AlertKind::Down, true, {true, {}}, {true, {}}, {}},
    {"WithoutAnAddressNothingIsSentOrShown",
     AlertKind::Down,
     false,
     {true, {}},
     {false, "no address to post to is set"},
     {}},
};

} // namespace

TEST_P(CurrentWebhookCase, TheResultIsHeardOnceAndAFailureOutsideATestIsShown)
{
    const Row& row = GetParam();
    ScriptedHook hook;
    hook.answer = row.answer;
    FailureSurface surface;
    // A null channel means that no address is set. The caller must still hear a failure with the
    // reason, but the surface shows nothing.
    CurrentWebhook current([&]() -> AlertChannel* { return row.hookSet ? &hook : nullptr; }, surface);
    AlertEvent event;
    event.kind = row.kind;
    std::vector<ChannelResult> heard;
    current.send(event, AlertOptions{}, [&](ChannelResult result) { heard.push_back(result); });
    // Exactly one result, which also makes heard[0] below valid.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].delivered, row.heard.delivered);
    EXPECT_EQ(heard[0].why, row.heard.why);
    EXPECT_EQ(surface.shown, row.shown);
    // Without a webhook to ask, the name falls back to a general one.
    EXPECT_EQ(current.name(), row.hookSet ? QStringLiteral("ntfy") : QStringLiteral("Webhook"));
}

INSTANTIATE_TEST_SUITE_P(Rows, CurrentWebhookCase, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Options changed while a request was out: the webhook goes with its request, and the alert still
// hears, later, so its log line is written.
TEST(CurrentWebhook, ARequestDroppedWithItsWebhookIsStillHeardOnce)
{
    auto hook = std::make_unique<ScriptedHook>();
    FailureSurface surface;
    // The function reads hook at the time of the call, so after the reset it would return null and
    // not a dangling pointer.
    CurrentWebhook current([&] { return hook.get(); }, surface);
    std::vector<ChannelResult> heard;
    current.send(AlertEvent{}, AlertOptions{}, [&](ChannelResult result) { heard.push_back(result); });
    EXPECT_TRUE(heard.empty());
    // Destroys the hook and, with it, the callback it kept. No answer can come from the hook any
    // more.
    hook.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 5000));
    // Runs the event loop a little longer, so that a second result, if one were queued, would be
    // counted below.
    QTest::qWait(50);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].delivered);
    EXPECT_EQ(heard[0].why, QStringLiteral("dropped when its options changed"));
    // A request dropped this way is reported to the caller alone.
    EXPECT_TRUE(surface.shown.isEmpty());
}
