#include "monitor/alerts/AlertDispatcher.h"
#include "tests/common/ResponderSurface.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A channel whose answer the test gives (or that answers within send()); it notes each alert it
// carried, and whether it has gone, and whether that was within its own send() or answer.
class ScriptedChannel final : public AlertChannel
{
public:
    struct Seen {
        std::vector<AlertKind> kinds;
        bool gone = false;
        bool goneWhileBusy = false;
    };
    ScriptedChannel(QString name, std::shared_ptr<Seen> seen, bool answersAtOnce = false)
        : m_name(std::move(name)), m_seen(std::move(seen)), m_answersAtOnce(answersAtOnce)
    {
    }
    ~ScriptedChannel() override
    {
        m_seen->gone = true;
        m_seen->goneWhileBusy = m_busy;
    }

    QString name() const override { return m_name; }
    QString target() const override { return m_name + QStringLiteral(".example"); }
    void send(const AlertEvent& event, const AlertOptions&, std::function<void(ChannelResult)> done) override
    {
        m_busy = true;
        m_seen->kinds.push_back(event.kind);
        m_pending = std::move(done);
        if (m_answersAtOnce)
            Answer();
        m_busy = false;
    }
    void Answer()
    {
        const bool wasBusy = std::exchange(m_busy, true);
        std::exchange(m_pending, {})(ChannelResult{true, {}});
        m_busy = wasBusy;
    }

private:
    QString m_name;
    std::shared_ptr<Seen> m_seen;
    bool m_answersAtOnce;
    bool m_busy = false;
    std::function<void(ChannelResult)> m_pending;
};

// The alerts with no built-in channel switched on, and one channel added, on while `addedOn` says so.
class TestAlerts : public ::testing::Test
{
protected:
    TestAlerts()
    {
        settings.WebSite = QStringLiteral("http://site.test/");
        auto channel = std::make_unique<ScriptedChannel>(QStringLiteral("added"), added);
        addedChannel = channel.get();
        alerts.AddChannel(std::move(channel), [] { return true; });
    }
    // A test over one channel of its own; returns that channel, which the alerts own.
    ScriptedChannel* sendTest(const std::shared_ptr<ScriptedChannel::Seen>& seen, QStringList& heard,
                              bool answersAtOnce = false)
    {
        auto own = std::make_unique<ScriptedChannel>(QStringLiteral("own"), seen, answersAtOnce);
        ScriptedChannel* channel = own.get();
        TestAlert test{options, {}};
        test.channels.push_back(std::move(own));
        started = alerts.SendTest(
            std::move(test), [&heard](const QString& name, const QString& tried, const ChannelResult& r) {
                heard << name + (r.delivered ? " sent to " : " not sent to ") + tried;
            });
        return channel;
    }

    MonitorSettings settings;
    AlertOptions options;
    ResponderSurface surface;
    AlertDispatcher alerts{settings, options, surface};
    std::shared_ptr<ScriptedChannel::Seen> added = std::make_shared<ScriptedChannel::Seen>();
    ScriptedChannel* addedChannel = nullptr;
    int started = 0;
};

} // namespace

// The test's own channel stands in for the one added; the next outage goes over the added one, and
// never over the test's.
TEST_F(TestAlerts, GoOverTheirOwnChannelsInPlaceOfThoseAdded)
{
    const auto own = std::make_shared<ScriptedChannel::Seen>();
    QStringList heard;
    ScriptedChannel* channel = sendTest(own, heard);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(own->kinds, std::vector<AlertKind>{AlertKind::Test});
    EXPECT_TRUE(added->kinds.empty()) << "the added channel carried the test";

    alerts.SendAlert();
    EXPECT_EQ(added->kinds, std::vector<AlertKind>{AlertKind::Down});
    EXPECT_EQ(own->kinds, std::vector<AlertKind>{AlertKind::Test}) << "the test's channel carried the outage";
    channel->Answer();
    addedChannel->Answer();
    EXPECT_EQ(heard, QStringList{"own sent to own.example"}) << heard.join('|').toStdString();
}

namespace
{

struct LifetimeRow {
    const char* name;
    bool answersAtOnce; // within send(), before SendTest has returned
};

const LifetimeRow kLifetimeRows[] = {
    {"AnswersLater", false},
    {"AnswersWithinSend", true},
};

class TestChannelLifetime : public TestAlerts, public ::testing::WithParamInterface<LifetimeRow>
{
};

} // namespace

// A test's channel lives on after SendTest until it has answered, even when a second test follows
// at once, and goes from the event loop afterwards, never under its own answer.
TEST_P(TestChannelLifetime, LivesUntilItHasAnsweredAndGoesAfterwards)
{
    const bool atOnce = GetParam().answersAtOnce;
    const auto first = std::make_shared<ScriptedChannel::Seen>();
    const auto second = std::make_shared<ScriptedChannel::Seen>();
    QStringList heardFirst;
    QStringList heardSecond;
    ScriptedChannel* firstChannel = sendTest(first, heardFirst, atOnce);
    ScriptedChannel* secondChannel = sendTest(second, heardSecond, atOnce);
    EXPECT_FALSE(first->gone) << "the first test's channel went with the second test";
    if (!atOnce) {
        EXPECT_TRUE(heardFirst.isEmpty());
        firstChannel->Answer();
        secondChannel->Answer();
    }
    EXPECT_EQ(heardFirst, QStringList{"own sent to own.example"}) << heardFirst.join('|').toStdString();
    EXPECT_EQ(heardSecond, QStringList{"own sent to own.example"}) << heardSecond.join('|').toStdString();
    EXPECT_FALSE(first->gone) << "gone under its own answer";
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->gone && second->gone; }, 1000));
    EXPECT_FALSE(first->goneWhileBusy);
    EXPECT_FALSE(second->goneWhileBusy);
    EXPECT_FALSE(added->gone);
}

INSTANTIATE_TEST_SUITE_P(Answers, TestChannelLifetime, ::testing::ValuesIn(kLifetimeRows),
                         [](const auto& info) { return std::string(info.param.name); });
