/*
 * Draws each tool's icon with QPainter, so no image files are needed. ProgramIcon asks
 * DrawProgramIcon for one image per size, and that paints the block first and the badge over it.
 * Measurements are fractions of the side length, with minimum line widths that keep small icons
 * legible.
 */
#include "regtool/ToolIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{

// A square block with a knob on its top and right sides, like a piece that plugs into the next one.
QPainterPath blockPath(double s)
{
    // For a side of 100 the body spans 8 to 70 across and 22 to 84 down; the knobs have radius 10
    // and are centred at (39, 22) and (70, 46.8).
    const QRectF body(s * 0.08, s * 0.22, s * 0.62, s * 0.62);
    const double knob = s * 0.2;
    QPainterPath path;
    path.addRoundedRect(body, s * 0.07, s * 0.07);
    QPainterPath top;
    top.addEllipse(QPointF(body.center().x(), body.top()), knob / 2, knob / 2);
    QPainterPath right;
    right.addEllipse(QPointF(body.right(), body.top() + body.height() * 0.4), knob / 2, knob / 2);
    // Uniting the shapes leaves a single outline; drawn separately, their borders would cross
    // inside the block.
    return path.united(top).united(right);
}

void drawBadge(QPainter& p, double s, const QColor& light, const QColor& dark, bool plus)
{
    // For a side of 100 the circle runs from 47 to 97 both ways, overlapping the block's lower
    // right corner and staying inside the image even with its border.
    const QPointF centre(s * 0.72, s * 0.72);
    const double r = s * 0.25;
    QLinearGradient fill(centre - QPointF(r, r), centre + QPointF(r, r));
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(Qt::white, qMax(1.0, s * 0.035)));
    p.setBrush(fill);
    p.drawEllipse(centre, r, r);

    const double arm = r * 0.55;
    p.setPen(QPen(Qt::white, qMax(1.5, s * 0.08), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    if (plus)
        p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

} // namespace

QImage DrawProgramIcon(RegMode mode, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const bool registering = mode == RegMode::Register;

    QLinearGradient body(0, s * 0.15, 0, s * 0.85);
    body.setColorAt(0, registering ? QColor(0x5b, 0x9b, 0xe6) : QColor(0xb4, 0xb9, 0xc2));
    body.setColorAt(1, registering ? QColor(0x1f, 0x4e, 0x9c) : QColor(0x6b, 0x71, 0x7c));
    p.setPen(QPen(registering ? QColor(0x14, 0x33, 0x66) : QColor(0x45, 0x4a, 0x52), qMax(1.0, s * 0.03)));
    p.setBrush(body);
    p.drawPath(blockPath(s));

    if (registering)
        drawBadge(p, s, QColor(0x6c, 0xd4, 0x5c), QColor(0x1e, 0x84, 0x2c), true);
    else
        drawBadge(p, s, QColor(0xf0, 0x6a, 0x5a), QColor(0xa8, 0x1f, 0x1a), false);
    return image;
}

QIcon ProgramIcon(RegMode mode)
{
    QIcon icon;
    // Each size is drawn afresh rather than scaled, so the minimum line widths take effect: at 16
    // the badge border would be 0.56 wide and is raised to 1.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(mode, size)));
    return icon;
}
