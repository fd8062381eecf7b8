#include "Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <iterator>
#include <map>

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

using Draw = void (*)(QPainter&);

QPixmap drawn(int size, Draw draw, const QColor& body, const QColor& glass)
{
    QPixmap pm = screen(size, body, glass);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    p.end();
    return pm;
}

// Each size of a picture is drawn the first time something shows it, not when the icon is made:
// the alert pictures of a monitor whose site never goes down are never drawn at all.
class DrawnIcon final : public QIconEngine
{
public:
    DrawnIcon(Draw draw, QColor body, QColor glass) : m_draw(draw), m_body(body), m_glass(glass) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = bestSide(std::min(size.width(), size.height()));
        QPixmap& pm = m_drawn[side];
        if (pm.isNull())
            pm = drawn(side, m_draw, m_body, m_glass);
        if (mode == QIcon::Disabled || side != std::min(size.width(), size.height()))
            return QIcon(pm).pixmap(size, mode);
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = bestSide(std::min(size.width(), size.height()));
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : kSides)
            sizes.append(QSize(side, side));
        return sizes;
    }
    QIconEngine* clone() const override { return new DrawnIcon(*this); }

private:
    static constexpr int kSides[] = {16, 24, 32, 48, 64};
    // The smallest drawn size at least as large as asked for, else the largest.
    static int bestSide(int asked)
    {
        for (int side : kSides)
            if (side >= asked)
                return side;
        return kSides[std::size(kSides) - 1];
    }

    Draw m_draw;
    QColor m_body;
    QColor m_glass;
    std::map<int, QPixmap> m_drawn;
};

QIcon make(Draw draw, const QColor& body, const QColor& glass)
{
    return QIcon(new DrawnIcon(draw, body, glass));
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
