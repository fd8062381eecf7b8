#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <vector>

// Where the window opens among the screens the desktop has now.
namespace ScreenPlacement
{

struct Screen {
    QRect geometry;  // the whole screen, in desktop pixels
    QRect available; // the part windows may use (panels left out)
};

// The window's saved top-left corner `saved` (pixels), moved the least that keeps a window of
// `frame` inside the usable area of the screen that holds the saved corner. When no screen holds it
// (that monitor is gone, or the store was edited) it is kept inside the primary screen's, the
// screen at `primary`. Without screens it is the origin.
QPoint Place(QPointF saved, QSize frame, const std::vector<Screen>& screens, size_t primary);

} // namespace ScreenPlacement
