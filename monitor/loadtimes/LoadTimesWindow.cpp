#include "LoadTimesWindow.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSet>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace LoadTimes;

namespace
{

// The entries of the range chooser, in the order of Range.
const char* const kRangeNames[] = {"Last 24 hours", "Last 7 days", "Last 30 days", "Everything"};

QString timeFormat(Range range, const Span& span)
{
    switch (range) {
    case Range::Day:
        return QStringLiteral("hh:mm");
    case Range::Week:
        return QStringLiteral("MM/dd hh:mm");
    case Range::Month:
        return QStringLiteral("MM/dd");
    case Range::Everything:
        break;
    }
    const qint64 length = span.to - span.from;
    if (length <= 2 * 86400)
        return QStringLiteral("MM/dd hh:mm");
    return length <= 180 * 86400 ? QStringLiteral("MM/dd") : QStringLiteral("MM/dd/yyyy");
}

QLabel* figureLabel(const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Why a log shows nothing, or an empty text when it was read.
QString fileProblem(const AppendingLog& file, const QString& what)
{
    if (!file.Exists())
        return QStringLiteral("The %1 %2 does not exist.").arg(what, file.Path());
    if (!file.Error().isEmpty())
        return QStringLiteral("The %1 %2 cannot be read: %3.").arg(what, file.Path(), file.Error());
    return {};
}

} // namespace

LoadTimesWindow::LoadTimesWindow(const QString& eventLogPath, const QString& pageLoadLogPath, NowFunction now,
                                 QWidget* parent)
    : QWidget(parent), m_now(std::move(now)), m_events(eventLogPath), m_pageLoads(pageLoadLogPath)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Load Times"));
    setObjectName(QStringLiteral("LoadTimesWindow"));

    m_rangeChooser = new QComboBox(this);
    m_rangeChooser->setObjectName(QStringLiteral("rangeChooser"));
    for (const char* name : kRangeNames)
        m_rangeChooser->addItem(QLatin1String(name));
    auto* rangeLabel = new QLabel(QStringLiteral("&Range:"), this);
    rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
    rangeLabel->setBuddy(m_rangeChooser);

    m_availability = figureLabel("availabilityLabel", this);
    m_outages = figureLabel("outagesLabel", this);
    m_longestOutage = figureLabel("longestOutageLabel", this);
    m_median = figureLabel("medianLabel", this);
    m_percentile95 = figureLabel("percentile95Label", this);
    m_failedLoads = figureLabel("failedLoadsLabel", this);
    m_fileStatus = figureLabel("fileStatusLabel", this);
    m_fileStatus->setWordWrap(true);
    m_fileStatus->hide();
    QFont bold = m_availability->font();
    bold.setBold(true);
    m_availability->setFont(bold);

    auto* top = new QHBoxLayout;
    top->addWidget(rangeLabel);
    top->addWidget(m_rangeChooser);
    top->addStretch(1);
    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(24);
    figures->addWidget(m_availability, 0, 0);
    figures->addWidget(m_outages, 0, 1);
    figures->addWidget(m_longestOutage, 0, 2);
    figures->addWidget(m_median, 1, 0);
    figures->addWidget(m_percentile95, 1, 1);
    figures->addWidget(m_failedLoads, 1, 2);
    figures->setColumnStretch(3, 1);

    BuildChart();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(figures);
    layout->addWidget(m_fileStatus);
    layout->addWidget(m_chartView, 1);
    resize(960, 600);

    connect(m_rangeChooser, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetRange(Range(index)); });

    m_watcher = new QFileSystemWatcher(this);
    m_settle.setSingleShot(true);
    m_settle.setInterval(200);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_settle, &QTimer::timeout, this, &LoadTimesWindow::Refresh);
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &LoadTimesWindow::Refresh);
}

LoadTimesWindow::~LoadTimesWindow() = default;

void LoadTimesWindow::BuildChart()
{
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));

    m_outageTop = new QLineSeries(m_chart);
    m_outageSeries = new QAreaSeries(m_outageTop);
    m_outageSeries->setObjectName(QStringLiteral("outageSeries"));
    m_outageSeries->setName(QStringLiteral("Outage"));
    m_outageSeries->setColor(QColor(230, 60, 60, 70));
    m_outageSeries->setBorderColor(Qt::transparent);
    m_outageSeries->setPen(Qt::NoPen);

    m_loadSeries = NewLoadSeries();
    m_loadSeries->setObjectName(QStringLiteral("loadSeries"));
    m_loadSeries->setName(QStringLiteral("Load time"));

    m_failureSeries = new QScatterSeries;
    m_failureSeries->setObjectName(QStringLiteral("failureSeries"));
    m_failureSeries->setName(QStringLiteral("Failed load"));
    m_failureSeries->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_failureSeries->setMarkerSize(9);
    m_failureSeries->setColor(QColor(210, 0, 0));
    m_failureSeries->setBorderColor(QColor(120, 0, 0));

    m_chart->addSeries(m_outageSeries);
    m_chart->addSeries(m_loadSeries);
    m_chart->addSeries(m_failureSeries);

    m_timeAxis = new QDateTimeAxis;
    m_timeAxis->setTickCount(7);
    m_msAxis = new QValueAxis;
    m_msAxis->setTitleText(QStringLiteral("Load time (ms)"));
    m_msAxis->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_msAxis, Qt::AlignLeft);
    for (QAbstractSeries* s : m_chart->series()) {
        s->attachAxis(m_timeAxis);
        s->attachAxis(m_msAxis);
    }

    m_chartView = new QChartView(m_chart, this);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
}

QLineSeries* LoadTimesWindow::NewLoadSeries()
{
    auto* series = new QLineSeries;
    QPen pen(QColor(30, 90, 170));
    pen.setWidthF(1.2);
    series->setPen(pen);
    return series;
}

void LoadTimesWindow::DrawLoads(const ChartPoints& points)
{
    const qsizetype stretches = std::min<qsizetype>(points.breaks.size() + 1, kMaxStretches);
    while (qsizetype(m_moreLoadSeries.size()) < stretches - 1) {
        QLineSeries* more = NewLoadSeries();
        more->setObjectName(QStringLiteral("loadSeriesMore"));
        m_chart->addSeries(more);
        more->attachAxis(m_timeAxis);
        more->attachAxis(m_msAxis);
        for (QLegendMarker* marker : m_chart->legend()->markers(more))
            marker->setVisible(false); // one "Load time" in the legend however often the line breaks
        m_moreLoadSeries.push_back(more);
    }
    for (qsizetype k = 0; k <= qsizetype(m_moreLoadSeries.size()); ++k) {
        QLineSeries* series = k == 0 ? m_loadSeries : m_moreLoadSeries[size_t(k - 1)];
        if (k >= stretches) {
            series->clear();
            continue;
        }
        const qsizetype from = k == 0 ? 0 : points.breaks[k - 1];
        const qsizetype to = k + 1 < stretches ? points.breaks[k] : points.loads.size();
        series->replace(points.loads.mid(from, to - from));
    }
}

void LoadTimesWindow::SetRange(Range range)
{
    m_range = range;
    if (m_rangeChooser->currentIndex() != int(range))
        m_rangeChooser->setCurrentIndex(int(range));
    if (m_read)
        Redraw();
}

void LoadTimesWindow::Refresh()
{
    // Every write to a file of the folder wakes the watcher; only a change of a log, or the clock
    // moving the range along, is worth drawing again.
    bool changed = m_events.Refresh();
    changed = m_pageLoads.Refresh() || changed;
    const qint64 now = Now();
    if (changed || !m_read || now - m_drawnAt >= kRedrawAfterSecs)
        Redraw();
    m_read = true;
    ShowFileStatus();
    WatchFiles();
}

qint64 LoadTimesWindow::Now() const
{
    QDateTime now = m_now ? m_now() : QDateTime();
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    return now.toSecsSinceEpoch();
}

void LoadTimesWindow::Redraw()
{
    const qint64 now = Now();
    m_drawnAt = now;
    m_timeline = BuildTimeline(m_events.Events(), now);
    const auto samples = m_pageLoads.Samples();
    const Span span = RangeSpan(m_range, now, m_timeline, samples);
    m_figures = ComputeFigures(m_timeline, samples, span);
    const FigureTexts texts = TextsOf(m_figures);
    m_availability->setText(texts.availability);
    m_outages->setText(texts.outages);
    m_longestOutage->setText(texts.longestOutage);
    m_median->setText(texts.median);
    m_percentile95->setText(texts.percentile95);
    m_failedLoads->setText(texts.failedLoads);
    DrawChart(span);
}

void LoadTimesWindow::DrawChart(const Span& span)
{
    const ChartPoints points = Downsample(m_pageLoads.Samples(), span, kBuckets, m_timeline);
    m_msAxis->setTickCount(6);
    m_msAxis->setRange(0, std::max(100.0, points.maxMs * 1.05));
    m_msAxis->applyNiceNumbers(); // round steps: 0, 500, 1000, ...
    const double top = m_msAxis->max();
    m_timeAxis->setFormat(timeFormat(m_range, span));
    m_timeAxis->setTickCount(m_range == Range::Week ? 8 : 7); // a tick a day, or every 4 hours or 5 days
    m_timeAxis->setRange(QDateTime::fromSecsSinceEpoch(span.from), QDateTime::fromSecsSinceEpoch(span.to));
    DrawLoads(points);
    m_failureSeries->replace(points.failures);

    // Two pixels wide at the least, so that a short outage in a long range still shows. The plot
    // is about as wide as the window less the axis and the margins.
    const int plotPixels = std::max(200, width() - 150);
    const qint64 pixel = std::max<qint64>(1, (span.to - span.from) / plotPixels);
    const std::vector<Interval> bands = OutageBands(m_timeline, span, pixel, 2 * pixel);
    QList<QPointF> outline;
    outline.reserve(qsizetype(bands.size()) * 4);
    for (const Interval& b : bands) {
        const double start = double(b.start) * 1000.0;
        const double end = double(b.end) * 1000.0;
        outline << QPointF(start, 0) << QPointF(start, top) << QPointF(end, top) << QPointF(end, 0);
    }
    m_outageTop->replace(outline);
}

void LoadTimesWindow::ShowFileStatus()
{
    QStringList problems;
    for (const QString& p : {fileProblem(m_pageLoads.File(), QStringLiteral("performance log")),
                             fileProblem(m_events.File(), QStringLiteral("event log"))}) {
        if (!p.isEmpty())
            problems << p;
    }
    m_fileStatus->setText(problems.join(QLatin1Char('\n')));
    m_fileStatus->setVisible(!problems.isEmpty());
}

void LoadTimesWindow::WatchFiles()
{
    if (!isVisible())
        return;
    // The files themselves for appends; their folders for a file deleted or created again.
    QSet<QString> wanted;
    for (const AppendingLog* f : {&m_pageLoads.File(), &m_events.File()}) {
        const QFileInfo info(f->Path());
        if (info.exists())
            wanted.insert(info.absoluteFilePath());
        if (info.absoluteDir().exists())
            wanted.insert(info.absolutePath());
    }
    QSet<QString> watched;
    for (const QString& p : m_watcher->files() + m_watcher->directories())
        watched.insert(p);
    const QSet<QString> gone = watched - wanted;
    const QSet<QString> added = wanted - watched;
    if (!gone.isEmpty())
        m_watcher->removePaths(QStringList(gone.begin(), gone.end()));
    if (!added.isEmpty())
        m_watcher->addPaths(QStringList(added.begin(), added.end()));
}

void LoadTimesWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
    m_poll.start();
}

void LoadTimesWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_poll.stop();
    m_settle.stop();
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
}
