/*
 * Checks the tray icon's tip as a table: each TipCase gives a state, an address and a pause text,
 * and the one test compares the result of TrayTip() with the expected words.
 */
#include "monitor/window/TrayTip.h"

#include <gtest/gtest.h>

namespace
{

// Passed in every row but visible only in the Alert ones, where 16:07:41 reads as 04:07:41 PM.
const QDateTime kDown(QDate(2026, 3, 14), QTime(16, 7, 41));

// An empty pause stands for alerts that are not paused. The name becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
struct TipCase {
    const char* name;
    JobState state;
    const char* address;
    const char* pause;
    const char* tip;
};

class Tips : public ::testing::TestWithParam<TipCase>
{
};

} // namespace

TEST_P(Tips, NameTheState)
{
    const TipCase& c = GetParam();
    EXPECT_EQ(TrayTip(c.state, QString::fromUtf8(c.address), kDown, QString::fromUtf8(c.pause)),
              QString::fromUtf8(c.tip));
}

INSTANTIATE_TEST_SUITE_P(
    TrayTip, Tips,
    ::testing::Values(TipCase{"idle", JobState::Idle, "http://example.org/", "",
                              "Tavisent: right click for menu"},
                      TipCase{"idle_paused", JobState::Idle, "http://example.org/", "until resumed",
                              "Tavisent: alerts paused until resumed"},
                      TipCase{"up", JobState::Safe, "http://example.org/", "", "Tavisent: example.org is up"},
                      TipCase{"up_paused", JobState::Safe, "http://example.org/", "until 04:37:41 PM",
                              "Tavisent: example.org is up, paused until 04:37:41 PM"},
                      TipCase{"down", JobState::Alert, "http://example.org/", "",
                              "Tavisent: example.org is DOWN since 04:07:41 PM"},
                      TipCase{"down_paused", JobState::Alert, "http://example.org/", "until resumed",
                              "Tavisent: example.org is DOWN since 04:07:41 PM, paused until resumed"},
                      TipCase{"not_found", JobState::NameNotFound, "http://example.invalid/", "",
                              "Tavisent: example.invalid: Web Server not found"},
                      TipCase{"https_path_blanks", JobState::Safe, "  https://Example.org:8443/status/x  ",
                              "", "Tavisent: Example.org:8443 is up"},
                      TipCase{"no_scheme", JobState::Safe, "example.org", "", "Tavisent: example.org is up"}),
    [](const ::testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });
