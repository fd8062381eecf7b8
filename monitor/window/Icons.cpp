#include "monitor/window/Icons.h"

#include "monitor/pictures/StoredPictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <iterator>
#include <map>

namespace Icons
{

namespace
{

// Each size of a picture is drawn the first time something shows it, not when the icon is made:
// the alert pictures of a monitor whose site never goes down are never drawn at all.
class DrawnIcon final : public QIconEngine
{
public:
    explicit DrawnIcon(IconPicture picture) : m_picture(picture) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = bestSide(std::min(size.width(), size.height()));
        QPixmap& pm = m_drawn[side];
        if (pm.isNull())
            pm = QPixmap::fromImage(IconImage(m_picture, side));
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
        for (int side : kIconSides)
            sizes.append(QSize(side, side));
        return sizes;
    }
    QIconEngine* clone() const override { return new DrawnIcon(*this); }

private:
    // The smallest drawn size at least as large as asked for, else the largest.
    static int bestSide(int asked)
    {
        for (int side : kIconSides)
            if (side >= asked)
                return side;
        return kIconSides[std::size(kIconSides) - 1];
    }

    IconPicture m_picture;
    std::map<int, QPixmap> m_drawn;
};

QIcon make(IconPicture picture)
{
    return QIcon(new DrawnIcon(picture));
}

} // namespace

QIcon Normal()
{
    static const QIcon icon = make(IconPicture::Normal);
    return icon;
}

QIcon Alert()
{
    static const QIcon icon = make(IconPicture::Alert);
    return icon;
}

QIcon AlternateAlert()
{
    static const QIcon icon = make(IconPicture::AlternateAlert);
    return icon;
}

} // namespace Icons

QIcon Icons::Of(WindowPicture picture)
{
    switch (picture) {
    case WindowPicture::Alert:
        return Alert();
    case WindowPicture::AlternateAlert:
        return AlternateAlert();
    case WindowPicture::Normal:
        break;
    }
    return Normal();
}
