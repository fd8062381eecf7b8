/*
 * Draws the program's icon and list pictures in code, at the size asked for. Icon shapes are laid
 * out on a square of 32 units, so the painter must be scaled before the helpers run: first the
 * screen, then the sign over it. List pictures are worked out in pixels from the side instead.
 */
#include "monitor/pictures/PictureDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace
{

// The monitor's body on a painter already scaled to 32 units.
void paintScreen(QPainter& p, const QColor& body, const QColor& glass)
{
    // One outline pen serves all four shapes. They stack downwards, body from 3 to 24, neck to 27,
    // foot to 30, so moving one means moving its neighbours.
    p.setPen(QPen(body.darker(160), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2, 3, 28, 21), 3, 3);
    p.setBrush(glass);
    p.drawRect(QRectF(5, 6, 22, 15));
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(13, 24, 6, 3));
    p.drawRoundedRect(QRectF(8, 27, 16, 3), 1, 1);
}

void beat(QPainter& p)
{
    p.setPen(QPen(QColor(60, 230, 90), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With its pen two units wide the line still fits the glass, which spans 5 to 27 across and 6
    // to 21 down.
    QPainterPath path(QPointF(6, 14));
    path.lineTo(11, 14);
    path.lineTo(13, 9);
    path.lineTo(16, 19);
    path.lineTo(19, 11);
    path.lineTo(21, 14);
    path.lineTo(26, 14);
    p.drawPath(path);
}

void cross(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
    // The strokes meet at (16, 13.5), the middle of the glass.
    p.drawLine(QPointF(11, 9), QPointF(21, 18));
    p.drawLine(QPointF(21, 9), QPointF(11, 18));
}

const QColor kNormalBody(40, 80, 170);
const QColor kNormalGlass(10, 20, 50);

QImage transparentImage(int side)
{
    // A new QImage has undefined pixels, so it must be filled before anything is painted on it.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage DrawIconPicture(IconPicture picture, int side)
{
    QColor body = kNormalBody, glass = kNormalGlass;
    if (picture == IconPicture::Alert) {
        body = QColor(190, 30, 30);
        glass = QColor(120, 0, 0);
    } else if (picture == IconPicture::AlternateAlert) {
        body = QColor(230, 190, 30);
        glass = QColor(255, 230, 90);
    }
    QImage image = transparentImage(side);
    // The body first, then the sign over it, each with a painter of its own, as the pictures have
    // always been drawn.
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The divisor is a floating point number on purpose: side 16 gives 0.5, where whole
        // numbers would give 0.
        p.scale(side / 32.0, side / 32.0);
        paintScreen(p, body, glass);
    }
    // A fresh painter has no brush, so the beat's path is stroked and not filled. Going on with
    // the first one would fill it with the stand's colour.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 32.0, side / 32.0);
    switch (picture) {
    case IconPicture::Normal:
        beat(p);
        break;
    case IconPicture::Alert:
        cross(p, Qt::white);
        break;
    case IconPicture::AlternateAlert:
        cross(p, QColor(60, 20, 0));
        break;
    }
    return image;
}

void PaintNormalIcon(QPainter& p, qreal size)
{
    // The caller gets its transform, pen, brush and hints back. The scale adds to the caller's
    // transform, so the icon lands at its current origin.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    paintScreen(p, kNormalBody, kNormalGlass);
    beat(p);
    p.restore();
}

QImage DrawListPicture(bool add, int side)
{
    QImage image = transparentImage(side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor face = add ? QColor(46, 160, 67) : QColor(200, 45, 45);
    // Light falls from the upper left: for side 20 the centre is (7, 6) and the radius 14.
    QRadialGradient shine(QPointF(side * 0.35, side * 0.3), side * 0.7);
    shine.setColorAt(0, face.lighter(150));
    shine.setColorAt(1, face.darker(120));
    p.setPen(QPen(face.darker(180), 1.5));
    p.setBrush(shine);
    // The margin is two pixels at any size and leaves room for the outline; a side of 4 or less
    // leaves no disc.
    p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    p.setPen(QPen(Qt::white, side / 8.0, Qt::SolidLine, Qt::RoundCap));
    // For side 20 the bar runs from 5.2 to 14.8, before its round caps.
    const qreal c = side / 2.0, arm = side * 0.24;
    p.drawLine(QPointF(c - arm, c), QPointF(c + arm, c));
    if (add)
        p.drawLine(QPointF(c, c - arm), QPointF(c, c + arm));
    return image;
}
