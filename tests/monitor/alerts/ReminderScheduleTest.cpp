#include "monitor/alerts/ReminderSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

const QDateTime kOutage(QDate(2026, 3, 14), QTime(16, 7, 41));

QDateTime after(int64_t seconds)
{
    return kOutage.addSecs(seconds);
}

// Which reminder each look at the clock sends, every 10 minutes after the outage's alert.
struct Look {
    int64_t secondsAfterAlert;
    int sends; // 0: none due
};

class Cadence : public ::testing::TestWithParam<std::vector<Look>>
{
};

} // namespace

TEST_P(Cadence, OneReminderAtEachDueMomentCountedFromOne)
{
    ReminderSchedule schedule;
    schedule.SetMinutes(10);
    schedule.Begin(kOutage);
    for (const Look& look : GetParam()) {
        SCOPED_TRACE(look.secondsAfterAlert);
        EXPECT_EQ(schedule.Take(after(look.secondsAfterAlert)), look.sends);
    }
}

// On time, every period.
const std::vector<Look> kOnTime{{599, 0}, {600, 1}, {600, 0}, {1199, 0}, {1200, 2}, {1800, 3}};
// Late by a few seconds: the cadence keeps its grid, it does not slide.
const std::vector<Look> kLate{{605, 1}, {1199, 0}, {1200, 2}};
// The machine slept through three periods: one reminder, and the next on the grid.
const std::vector<Look> kSlept{{600, 1}, {3000, 2}, {3599, 0}, {3600, 3}};

std::string cadenceName(const ::testing::TestParamInfo<std::vector<Look>>& info)
{
    const char* const names[] = {"on_time", "late", "slept"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(ReminderSchedule, Cadence, ::testing::Values(kOnTime, kLate, kSlept), cadenceName);

TEST(ReminderSchedule, NoMinutesNoReminders)
{
    ReminderSchedule schedule;
    schedule.Begin(kOutage);
    EXPECT_FALSE(schedule.NextDue().isValid());
    EXPECT_EQ(schedule.Take(after(86400)), 0);
    schedule.SetMinutes(-5);
    EXPECT_EQ(schedule.Minutes(), 0);
    EXPECT_EQ(schedule.Take(after(86400)), 0);
}

TEST(ReminderSchedule, EndedOutageSendsNoMore)
{
    ReminderSchedule schedule;
    schedule.SetMinutes(5);
    schedule.Begin(kOutage);
    EXPECT_EQ(schedule.Take(after(300)), 1);
    schedule.End();
    EXPECT_FALSE(schedule.Running());
    EXPECT_FALSE(schedule.NextDue().isValid());
    EXPECT_EQ(schedule.Take(after(600)), 0);
}

TEST(ReminderSchedule, ANewOutageCountsFromOneAgain)
{
    ReminderSchedule schedule;
    schedule.SetMinutes(5);
    schedule.Begin(kOutage);
    EXPECT_EQ(schedule.Take(after(300)), 1);
    EXPECT_EQ(schedule.Take(after(600)), 2);
    schedule.End();
    schedule.Begin(after(3600));
    EXPECT_EQ(schedule.NextDue(), after(3900));
    EXPECT_EQ(schedule.Take(after(3900)), 1);
}

TEST(ReminderSchedule, AReminderOffTheCadenceMovesIt)
{
    ReminderSchedule schedule;
    schedule.SetMinutes(10);
    schedule.Begin(kOutage);
    EXPECT_EQ(schedule.Take(after(600)), 1);
    // A pause ended at 14 min: one reminder then, and the next 10 minutes later.
    EXPECT_EQ(schedule.Again(after(840)), 2);
    EXPECT_EQ(schedule.NextDue(), after(1440));
    EXPECT_EQ(schedule.Take(after(1200)), 0);
    EXPECT_EQ(schedule.Take(after(1440)), 3);
    EXPECT_EQ(schedule.Sent(), 3);
}

TEST(ReminderSchedule, ChangedMinutesCountFromTheLastAlert)
{
    ReminderSchedule schedule;
    schedule.SetMinutes(30);
    schedule.Begin(kOutage);
    schedule.SetMinutes(5);
    EXPECT_EQ(schedule.NextDue(), after(300));
    schedule.SetMinutes(0);
    EXPECT_FALSE(schedule.NextDue().isValid());
}
