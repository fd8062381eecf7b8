/*
 * Checks the arithmetic that turns clock readings into timer delays, with fixed times passed in so
 * that no test waits or reads the real clock. A positive delay aims 3 ms past its boundary, so
 * that the timer wakes after the turn and not on it; zero means at once. Delays for arming are
 * capped separately, by ArmMs.
 */
#include "monitor/rules/TickSchedule.h"

#include <gtest/gtest.h>

namespace
{

const QDateTime kLast(QDate(2026, 3, 14), QTime(13, 5, 9));

struct DueRow {
    const char* name;
    int64_t secondsAfterLast; // where the whole-second clock stands
    int msIntoSecond;
    int64_t intervalSeconds;
    int64_t expectedMs;
};

class MsUntilDue : public ::testing::TestWithParam<DueRow>
{
};

TEST_P(MsUntilDue, LandsJustAfterTheSecondInWhichTheIntervalAndOneSecondHavePassed)
{
    const DueRow& r = GetParam();
    EXPECT_EQ(
        TickSchedule::MsUntilDue(kLast, r.intervalSeconds, kLast.addSecs(r.secondsAfterLast), r.msIntoSecond),
        r.expectedMs);
}

// The delay is (interval + 1 - elapsed) seconds, less the milliseconds, plus 3: at 57.400 s of 60
// it is 4000 - 400 + 3 = 3603. From 61 s on it stays 0.
INSTANTIATE_TEST_SUITE_P(Table, MsUntilDue,
                         ::testing::Values(DueRow{"RightAfterTheCheck", 0, 0, 60, 61'000 + 3},
                                           DueRow{"PartWayIntoASecond", 57, 400, 60, 3'600 + 3},
                                           DueRow{"TheLastMillisecondBefore", 60, 999, 60, 1 + 3},
                                           DueRow{"DueNow", 61, 0, 60, 0},
                                           DueRow{"Overdue", 600, 500, 60, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TickSchedule, ArmingIsCappedSoAChangedWallClockIsSeenWithinAMinute)
{
    EXPECT_EQ(TickSchedule::ArmMs(0), 0);
    EXPECT_EQ(TickSchedule::ArmMs(3'603), 3'603);
    EXPECT_EQ(TickSchedule::ArmMs(40LL * 60 * 1000), TickSchedule::kLongestArmMs);
}

TEST(TickSchedule, TheClockAndTheDateWakeJustAfterTheirTurn)
{
    EXPECT_EQ(TickSchedule::MsUntilNextSecond(0), 1'003);
    EXPECT_EQ(TickSchedule::MsUntilNextSecond(998), 5);
    const QDateTime lateEvening(QDate(2026, 3, 14), QTime(23, 59, 58));
    EXPECT_EQ(TickSchedule::MsUntilNextDay(lateEvening, 250), 1'750 + 3);
}

} // namespace
