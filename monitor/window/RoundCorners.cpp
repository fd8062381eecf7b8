/*
 * Masks a window to a rounded rectangle built as a polygon.
 */
#include "monitor/window/RoundCorners.h"

#include <QPainterPath>
#include <QPolygon>
#include <QWidget>

QRegion RoundedRegion(int width, int height, int corner)
{
    QPainterPath path;
    // addRoundedRect takes radii, so the ellipse size is halved: 20 gives 10.
    path.addRoundedRect(QRectF(0, 0, width, height), corner / 2.0, corner / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

void RoundWindowCorners(QWidget* form, int corner)
{
    const QRect outer = form->frameGeometry();
    form->setMask(RoundedRegion(outer.width(), outer.height(), corner));
    form->update();
}
