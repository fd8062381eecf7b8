#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QList>
#include <QPointF>

class QAbstractSeries;
class QChart;

// The outage bands of the Load Times chart, painted in one pass as plain rectangles under the
// series. Drawn as the fill of an area series, every band was an antialiased edge of one large
// path, and the raster engine handed each short run of its spans to its thread pool: the painting
// grew with the outages in the range. The bands lie on whole pixels of the time axis anyway, so
// nothing is lost without antialiasing. Each band is [start, end] in milliseconds of the time axis;
// the bands cover the plot's full height.
class OutageShade : public QGraphicsItem
{
public:
    // `series` gives the axes the bands are placed by; the item belongs to `chart`.
    OutageShade(QChart* chart, QAbstractSeries* series);

    void SetBands(QList<QPointF> bands);
    void SetColour(const QColor& colour);
    qsizetype Count() const { return m_bands.size(); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* m_chart;
    QAbstractSeries* m_series;
    QList<QPointF> m_bands;
    QColor m_colour;
};
