/*
 * Paints time spans as flat rectangles behind the series of a chart. Only the times are stored:
 * each paint asks the chart for the plot area and for the pixels on which a span's ends fall, so a
 * resized plot needs no new bands. The item is a child of the chart, which therefore deletes it
 * and lends it its coordinates.
 */
#include "monitor/loadtimes/OutageShade.h"

#include <QChart>
#include <QPainter>
#include <cmath>

namespace
{
// Above the grid and the axes, below every series: where Qt Charts puts the series themselves.
constexpr qreal kUnderTheSeries = 3.5;
} // namespace

OutageShade::OutageShade(QChart* chart, QAbstractSeries* series)
    : QGraphicsItem(chart), m_chart(chart), m_series(series)
{
    setZValue(kUnderTheSeries);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this](const QRectF&) {
        prepareGeometryChange();
        update();
    });
}

void OutageShade::SetBands(QList<QPointF> bands)
{
    m_bands = std::move(bands);
    update();
}

void OutageShade::SetColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

QRectF OutageShade::boundingRect() const
{
    return m_chart->plotArea();
}

void OutageShade::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_bands.isEmpty())
        return;
    const QRectF plot = m_chart->plotArea();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setClipRect(plot);
    painter->setPen(Qt::NoPen);
    for (const QPointF& band : m_bands) {
        // Rounded outward to whole pixels: a band never vanishes between two of them.
        const qreal left = std::floor(m_chart->mapToPosition(QPointF(band.x(), 0), m_series).x());
        const qreal right = std::ceil(m_chart->mapToPosition(QPointF(band.y(), 0), m_series).x());
        // Ends at 100.2 and 100.6 become 100 and 101. A band whose ends both fall on 100 would
        // have no width, so left + 1 gives it one pixel.
        const QRectF rect =
            QRectF(QPointF(left, plot.top()), QPointF(std::max(right, left + 1), plot.bottom()))
                .intersected(plot);
        if (!rect.isEmpty())
            painter->fillRect(rect, m_colour);
    }
    painter->restore();
}
