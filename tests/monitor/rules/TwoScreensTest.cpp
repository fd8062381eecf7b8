// The window opens where it was left, on whichever of two screens side by side: the offscreen
// platform is given a 1024x768 primary screen and a 1280x1024 one to its right (two_screens.json).

#include "monitor/window/frmTavisent.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/Sandbox.h"
#include "tests/common/TestClock.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace
{

class TwoScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the platform was not given two screens";
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        SetMsgBoxResponder([](const QString&, int, const QString&) { return int(Vb::vbOK); });
    }
    void TearDown() override
    {
        SetMsgBoxResponder({});
        SetComponentFolder({});
        SetClock(nullptr);
    }

    // Opens the window with its left and top saved at these pixels, where the platform placed it a
    // little in from the corner, and says where it went and how big its frame is.
    std::pair<QPoint, QSize> openAt(QPoint savedPx)
    {
        {
            SettingsStore s(sb.ConfigFolder());
            s.SaveSetting("Tavisent", "Window", "X", QString::number(savedPx.x() * 15));
            s.SaveSetting("Tavisent", "Window", "Y", QString::number(savedPx.y() * 15));
        }
        SetSettingsFolder(sb.ConfigFolder());
        frmTavisent form;
        form.move(40, 40);
        EXPECT_TRUE(form.Form_Load());
        const std::pair<QPoint, QSize> at{form.pos(), form.frameGeometry().size()};
        form.Form_Unload();
        return at;
    }

    Sandbox sb;
    TestClock clock;
};

TEST_F(TwoScreens, AWindowLeftOnEitherScreenComesBackThereInsideIt)
{
    const struct {
        QPoint saved;
        const char* what;
    } rows[] = {
        {{1500, 200}, "on the second screen"},
        {{2290, 100}, "on the second screen, its frame past the right edge"},
        {{1100, 1000}, "low on the second screen, below the primary's bottom"},
        {{300, 700}, "on the primary, its frame past the bottom"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const auto [at, frame] = openAt(r.saved);
        const QScreen* home = QGuiApplication::screenAt(r.saved);
        ASSERT_NE(home, nullptr);
        const QRect area = home->availableGeometry();
        EXPECT_EQ(at.x(), std::min(r.saved.x(), area.right() + 1 - frame.width()));
        EXPECT_EQ(at.y(), std::min(r.saved.y(), area.bottom() + 1 - frame.height()));
        EXPECT_TRUE(area.contains(QRect(at, frame)));
    }
}

TEST_F(TwoScreens, AWindowLeftWhereNoScreenIsNowComesOntoThePrimary)
{
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint saved : {QPoint(5000, 100), QPoint(500, 900), QPoint(3000, 3000)}) {
        SCOPED_TRACE(saved.x());
        const auto [at, frame] = openAt(saved);
        EXPECT_TRUE(primary.contains(QRect(at, frame)));
        EXPECT_EQ(at.x(), std::min(saved.x(), primary.right() + 1 - frame.width()));
    }
}

} // namespace
