#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Icons
{

namespace
{

// The monitor's body on a painter already scaled to 32 units.
void paintScreen(QPainter& p, const QColor& body, const QColor& glass)
{
    p.setPen(QPen(body.darker(160), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2, 3, 28, 21), 3, 3);
    p.setBrush(glass);
    p.drawRect(QRectF(5, 6, 22, 15));
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(13, 24, 6, 3));
    p.drawRoundedRect(QRectF(8, 27, 16, 3), 1, 1);
}

QPixmap screen(int size, const QColor& body, const QColor& glass)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    p.scale(s, s);
    paintScreen(p, body, glass);
    return pm;
}

QIcon make(void (*draw)(QPainter&), const QColor& body, const QColor& glass)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm = screen(size, body, glass);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

void beat(QPainter& p)
{
    p.setPen(QPen(QColor(60, 230, 90), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path(QPointF(6, 14));
    path.lineTo(11, 14);
    path.lineTo(13, 9);
    path.lineTo(16, 19);
    path.lineTo(19, 11);
    path.lineTo(21, 14);
    path.lineTo(26, 14);
    p.drawPath(path);
}

void crossLight(QPainter& p)
{
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 9), QPointF(21, 18));
    p.drawLine(QPointF(21, 9), QPointF(11, 18));
}

void crossDark(QPainter& p)
{
    p.setPen(QPen(QColor(60, 20, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 9), QPointF(21, 18));
    p.drawLine(QPointF(21, 9), QPointF(11, 18));
}

const QColor kNormalBody(40, 80, 170);
const QColor kNormalGlass(10, 20, 50);

} // namespace

QIcon Normal()
{
    static const QIcon icon = make(beat, kNormalBody, kNormalGlass);
    return icon;
}

void PaintNormal(QPainter& p, qreal size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    paintScreen(p, kNormalBody, kNormalGlass);
    beat(p);
    p.restore();
}

QIcon Alert()
{
    static const QIcon icon = make(crossLight, QColor(190, 30, 30), QColor(120, 0, 0));
    return icon;
}

QIcon AlternateAlert()
{
    static const QIcon icon = make(crossDark, QColor(230, 190, 30), QColor(255, 230, 90));
    return icon;
}

} // namespace Icons
