/*
 * Picks the screen that holds the saved corner, then clamps each axis on its own to that screen's
 * usable area.
 */
#include "monitor/rules/ScreenPlacement.h"

#include <algorithm>

namespace ScreenPlacement
{

namespace
{
int clampAxis(double px, int extentPx, int firstPx, int endPx)
{
    // A 400-pixel frame in 0 to 1920 starts at 1520 at most; one larger than the area starts at
    // its first pixel.
    const double maxPx = std::max(firstPx, endPx - extentPx);
    return int(std::clamp(px, double(firstPx), maxPx));
}

bool holds(const QRect& r, QPointF p)
{
    // QRect::right() is left + width - 1, which would leave a fractional position such as 1919.5
    // outside a 1920-pixel screen.
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() &&
           p.y() < r.top() + r.height();
}
} // namespace

QPoint Place(QPointF saved, QSize frame, const std::vector<Screen>& screens, size_t primary)
{
    if (screens.empty())
        return {0, 0};
    const Screen* home = &screens[std::min(primary, screens.size() - 1)];
    for (const Screen& s : screens) {
        if (holds(s.geometry, saved)) {
            home = &s;
            break;
        }
    }
    const QRect& area = home->available;
    return {clampAxis(saved.x(), frame.width(), area.left(), area.left() + area.width()),
            clampAxis(saved.y(), frame.height(), area.top(), area.top() + area.height())};
}

} // namespace ScreenPlacement
