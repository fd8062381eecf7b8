/*
 * Checks where a window goes for a saved corner: the screen holding the corner is chosen, and the
 * window is pulled inside that screen's usable area.
 */
#include "monitor/rules/ScreenPlacement.h"

#include <gtest/gtest.h>

// A primary screen with a panel along its bottom, a second screen left of it at negative
// coordinates, and a 400x300 window.
TEST(ScreenPlacement, TheSavedCornerStaysOnTheScreenThatHoldsItElseGoesToThePrimary)
{
    const std::vector<ScreenPlacement::Screen> screens = {
        {QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 1024)},
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
    };
    // With this size the primary's limits are x = 1920 - 400 = 1520 and y = 1040 - 300 = 740; the
    // left screen's are x = 0 - 400 = -400 and y = 1024 - 300 = 724.
    const QSize frame(400, 300);
    const struct {
        QPointF saved;
        QPoint expected;
        const char* what;
    } rows[] = {
        {{-1000, 100}, {-1000, 100}, "inside the left screen: kept"},
        {{-100, 900}, {-400, 724}, "the left screen's corner: pulled in"},
        {{1800, 1060}, {1520, 740}, "under the primary's panel: above it"},
        {{-1000, 1050}, {0, 740}, "below the left screen (no screen there): onto the primary"},
        {{5000, -50}, {1520, 0}, "far right: the primary's edge"},
        {{1e300, 1e300}, {1520, 740}, "absurd: still on the primary"},
    };
    // The last argument is the index of the primary screen, here the second in the list.
    for (const auto& r : rows)
        EXPECT_EQ(ScreenPlacement::Place(r.saved, frame, screens, 1), r.expected) << r.what;
}

TEST(ScreenPlacement, WithoutScreensTheCornerIsTheOrigin)
{
    EXPECT_EQ(ScreenPlacement::Place({500, 500}, {400, 300}, {}, 0), QPoint(0, 0));
}
