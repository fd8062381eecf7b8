#pragma once

#include "monitor/window/FormLayout.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/PlatformError.h"
#include "tests/scenarios/checkcycle/CheckCycleFixture.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QWidget>

// A point of the main window's own surface, right of both frames and between them: no control
// covers it, so a right click there is one on the window itself.
inline QPoint FreeSurface(const QWidget* form)
{
    const QPoint at(form->width() - 3, (Px(1710) + Px(2040)) / 2);
    EXPECT_EQ(form->childAt(at), nullptr) << "a control covers the free surface";
    return at;
}

// The background's colour there, as the window draws it.
inline QColor SurfaceColour(QWidget* form)
{
    return form->grab().toImage().pixelColor(FreeSurface(form));
}

// A job's checks never start a browser for the probe here: the probe has tests of its own.
inline void RefuseBrowsers()
{
    InstallComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"), []() -> std::unique_ptr<ComObject> {
        throw PlatformError(429, QStringLiteral("No browser in the extras' tests"));
    });
}

inline void AllowBrowsers()
{
    RemoveComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"));
}

// The loaded main window, shown offscreen, over a scripted transfer control and the test's clock,
// with its extras' menu entries reached by their names.
class ExtrasWindow : public CheckCycleWindow
{
protected:
    void SetUp() override
    {
        RefuseBrowsers();
        CheckCycleWindow::SetUp();
    }
    void TearDown() override
    {
        CheckCycleWindow::TearDown();
        AllowBrowsers();
    }

    QAction* action(const char* name) const { return ui->find<QAction>(QLatin1String(name)); }
    QMenu* contextMenu() const { return ui->find<QMenu>(QStringLiteral("mnuContext")); }
    QPoint freeSurface() const { return FreeSurface(form.get()); }

    // Moves the clock on and lets the check timer look, as it does at the moment it was armed for.
    void advanceClock(int64_t seconds)
    {
        clock.AdvanceSeconds(seconds);
        ui->job()->Timer1_Timer();
    }
};
