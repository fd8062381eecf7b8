#include "monitor/loadtimes/LoadTimesWindow.h"

#include "platform/core/Result.h"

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
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSet>
#include <QVBoxLayout>
#include <QValueAxis>
#include <malloc.h>

using namespace LoadTimes;

namespace
{

// The entries of the range chooser, in the order of Range.
const char* const kRangeNames[] = {"Last 24 hours", "Last 7 days", "Last 30 days", "Everything",
                                   "Since this job started"};

// The time axis's labels, each different from its neighbours: a short span (a job of a few
// minutes) shows its seconds. `ticks` labels stand evenly across the span.
QString timeFormat(Range range, const Span& span, int ticks)
{
    const qint64 step = (span.to - span.from) / std::max(1, ticks - 1);
    if (step < 60)
        return QStringLiteral("hh:mm:ss");
    switch (range) {
    case Range::Day: // its first and last labels are a day apart, at the same time of day
    case Range::Week:
        return QStringLiteral("MM/dd hh:mm");
    case Range::Month:
        return QStringLiteral("MM/dd");
    case Range::Everything:
    case Range::SinceJobStarted:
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

// Whether a log was read, or why it shows nothing.
Result<void> fileRead(const AppendingLog& file, const QString& what)
{
    // Asked first, so that a missing log is told apart from one that is there but cannot be read.
    if (!file.Exists())
        return Failure{QStringLiteral("The %1 %2 does not exist.").arg(what, file.Path())};
    if (!file.Error().isEmpty())
        return Failure{QStringLiteral("The %1 %2 cannot be read: %3.").arg(what, file.Path(), file.Error())};
    return {};
}

// The load line's pen, for a light or a dark window.
QPen loadPen(bool dark)
{
    QPen pen(dark ? QColor(110, 170, 255) : QColor(30, 90, 170));
    pen.setWidthF(1.2);
    return pen;
}

} // namespace

LoadTimesWindow::LoadTimesWindow(const QString& eventLogPath, const QString& pageLoadLogPath, NowFunction now,
                                 QWidget* parent)
    : QWidget(parent), m_now(std::move(now)), m_events(eventLogPath), m_pageLoads(pageLoadLogPath),
      m_summary(pageLoadLogPath)
{
    // A screen reader hears this as a window, not a filler: the program's accessibility factory
    // (monitor/window/Accessibility.h, kWindowRoleProperty) reads this before the title is told.
    setProperty("tavisentWindowRole", true);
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
    m_availabilitySpan = figureLabel("availabilitySpanLabel", this);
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
    figures->addWidget(m_availabilitySpan, 2, 0, 1, 3);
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
    FollowPalette();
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

    m_loadSeries = NewLoadSeries();
    m_loadSeries->setObjectName(QStringLiteral("loadSeries"));
    m_loadSeries->setName(QStringLiteral("Load time"));

    m_failureSeries = new QScatterSeries;
    m_failureSeries->setObjectName(QStringLiteral("failureSeries"));
    m_failureSeries->setName(QStringLiteral("Failed load"));
    m_failureSeries->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_failureSeries->setMarkerSize(9);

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

    ColourSeries();
    m_chartView = new QChartView(m_chart, this);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // A screen reader hears what the chart is; the figures above it say what it shows in words.
    for (QWidget* part : {static_cast<QWidget*>(m_chartView), m_chartView->viewport()}) {
        part->setAccessibleName(QStringLiteral("Page load times chart"));
        part->setAccessibleDescription(
            QStringLiteral("Each page load's time over the chosen range, with the outages"));
    }
}

QLineSeries* LoadTimesWindow::NewLoadSeries()
{
    auto* series = new QLineSeries;
    // Big enough to be seen when a stretch of the line is a lone probe, drawn as its point.
    series->setMarkerSize(6);
    // Takes the current colours, so a series made after a change to a dark window matches the
    // others.
    series->setPen(loadPen(m_dark));
    return series;
}

void LoadTimesWindow::FollowPalette()
{
    // The window counts as dark when its background is in the lower half of the lightness scale of
    // 0 to 255. A palette change that stays on the same side leaves the chart alone.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    if (dark == m_dark)
        return;
    m_dark = dark;
    // The theme sets the background, the axes and the legend; the series get their colours back.
    m_chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    ColourSeries();
}

void LoadTimesWindow::ColourSeries()
{
    // Partly transparent, so that the grid stays visible through a band.
    m_outageSeries->setColor(m_dark ? QColor(240, 70, 70, 90) : QColor(230, 60, 60, 70));
    m_outageSeries->setBorderColor(Qt::transparent);
    // The bands are one outline that runs along 0 from one to the next; a pen would draw those
    // stretches too.
    m_outageSeries->setPen(Qt::NoPen);
    m_failureSeries->setColor(m_dark ? QColor(255, 40, 40) : QColor(210, 0, 0));
    m_failureSeries->setBorderColor(m_dark ? QColor(255, 150, 150) : QColor(120, 0, 0));
    const QPen pen = loadPen(m_dark);
    m_loadSeries->setPen(pen);
    for (QLineSeries* series : m_moreLoadSeries)
        series->setPen(pen);
}

void LoadTimesWindow::DrawLoads(const ChartPoints& points)
{
    // There is one stretch more than there are breaks. Beyond kMaxStretches the last one takes all
    // the remaining points, and its line runs across the breaks left over.
    const qsizetype stretches = std::min<qsizetype>(points.breaks.size() + 1, kMaxStretches);
    // Series are added as needed and kept for later draws; the loop below empties those a draw
    // does not use.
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
    // Index 0 is m_loadSeries and k is m_moreLoadSeries[k - 1], hence the `<=`.
    for (qsizetype k = 0; k <= qsizetype(m_moreLoadSeries.size()); ++k) {
        QLineSeries* series = k == 0 ? m_loadSeries : m_moreLoadSeries[size_t(k - 1)];
        if (k >= stretches) {
            series->clear();
            continue;
        }
        // With 10 points and breaks at 3 and 7 the stretches are points 0 to 2, 3 to 6 and 7 to 9.
        const qsizetype from = k == 0 ? 0 : points.breaks[k - 1];
        const qsizetype to = k + 1 < stretches ? points.breaks[k] : points.loads.size();
        series->replace(points.loads.mid(from, to - from));
        // A line needs two points; a stretch of one probe (between pauses) is drawn as its point.
        series->setPointsVisible(series->count() == 1);
    }
}

void LoadTimesWindow::SetRange(Range range)
{
    m_range = range;
    // Setting the index calls this method again through the chooser's signal. By then the index
    // matches, so it goes no deeper.
    if (m_rangeChooser->currentIndex() != int(range))
        m_rangeChooser->setCurrentIndex(int(range));
    // Before the first Refresh() the range is just remembered, and that call reads and draws it.
    if (m_read) {
        const qint64 now = Now();
        // ReadProbes() takes the start of the latest job from the timeline, so the timeline must
        // be up to date first.
        if (range == Range::SinceJobStarted)
            RebuildTimeline(now);
        ReadProbes(now);
        Redraw();
        ShowFileStatus();
    }
}

void LoadTimesWindow::Refresh()
{
    // Every write to a file of the folder wakes the watcher; only a change of a log, or the clock
    // moving the range along, is worth drawing again.
    bool changed = m_events.Refresh();
    const qint64 now = Now();
    if (m_range == Range::SinceJobStarted && (changed || !m_read))
        RebuildTimeline(now); // where this job started
    // ReadProbes() stands on the left so that it runs even when the events have changed already.
    changed = ReadProbes(now) || changed;
    if (changed || !m_read || now - m_drawnAt >= kRedrawAfterSecs)
        Redraw();
    // Set after the first drawing, which the test above forces even when both logs are empty or
    // missing.
    m_read = true;
    ShowFileStatus();
    // Done on each refresh, since a log or its folder may have appeared or gone since the last
    // one.
    WatchFiles();
}

qint64 LoadTimesWindow::Now() const
{
    // The clock is handed in by the caller; the system's is used when there is none or it gives no
    // valid time.
    QDateTime now = m_now ? m_now() : QDateTime();
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    return now.toSecsSinceEpoch();
}

void LoadTimesWindow::RebuildTimeline(qint64 now)
{
    m_timeline = Timeline(); // not two at once: a long log's are megabytes
    m_timeline = BuildTimeline(m_events.Events(), now);
}

bool LoadTimesWindow::ReadProbes(qint64 now)
{
    // Also the way for a range since the job started when the event log shows no job.
    if (!StartsFixed(m_range, now, m_timeline)) {
        // The same number of days is held whichever range is chosen, so changing between the day,
        // week and month does not change what is held.
        m_pageLoads.HoldFrom(now - kHeldDays * 86400);
        return m_pageLoads.Refresh();
    }
    // A job's start does not depend on the probes, so no probe times are given. Everything asks
    // for no start at all, so its `from` stays the same as time passes.
    const qint64 from = m_range == Range::Everything ? LoadSummary::kNoStart
                                                     : RangeSpan(m_range, now, m_timeline, std::nullopt).from;
    // The same `from` as before does nothing here, and Refresh() then reads just what was added.
    m_summary.SetFrom(from, now);
    return m_summary.Refresh();
}

const AppendingLog& LoadTimesWindow::ProbeFile() const
{
    // The same choice as in ReadProbes(), so the status tells of the reader in use and not of the
    // idle one.
    return StartsFixed(m_range, Now(), m_timeline) ? m_summary.File() : m_pageLoads.File();
}

void LoadTimesWindow::Redraw()
{
    const qint64 now = Now();
    m_drawnAt = now;
    // Built again even without new events, because the timeline is made for a given now.
    RebuildTimeline(now);
    Span span;
    ChartPoints points;
    if (StartsFixed(m_range, now, m_timeline)) {
        const LoadSummary& summary = m_summary.Summary();
        std::optional<Span> times;
        // An empty summary has no meaningful times, so the range is then worked out without them.
        if (!summary.Empty())
            times = Span{summary.FirstTime(), summary.LastTime()};
        span = RangeSpan(m_range, now, m_timeline, times);
        m_figures = ComputeFigures(m_timeline, summary, span);
        points = Downsample(summary, span, kBuckets, m_timeline);
    } else {
        const auto samples = m_pageLoads.Samples();
        span = RangeSpan(m_range, now, m_timeline, samples);
        m_figures = ComputeFigures(m_timeline, samples, span);
        points = Downsample(samples, span, kBuckets, m_timeline);
    }
    const FigureTexts texts = TextsOf(m_figures);
    m_availability->setText(texts.availability);
    m_availabilitySpan->setText(texts.availabilitySpan);
    m_outages->setText(texts.outages);
    m_longestOutage->setText(texts.longestOutage);
    m_median->setText(texts.median);
    m_percentile95->setText(texts.percentile95);
    m_failedLoads->setText(texts.failedLoads);
    DrawChart(span, points);
}

void LoadTimesWindow::DrawChart(const Span& span, const ChartPoints& points)
{
    m_msAxis->setTickCount(6);
    m_msAxis->setRange(0, std::max(100.0, points.maxMs * 1.05));
    m_msAxis->applyNiceNumbers(); // round steps: 0, 500, 1000, ...
    const double top = m_msAxis->max();
    const int ticks = m_range == Range::Week ? 8 : 7; // a tick a day, or every 4 hours or 5 days
    m_timeAxis->setFormat(timeFormat(m_range, span, ticks));
    m_timeAxis->setTickCount(ticks);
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
    // Both logs are looked at, so two problems show as two lines; with none the label is hidden
    // and takes no room.
    for (const Result<void>& read : {fileRead(ProbeFile(), QStringLiteral("performance log")),
                                     fileRead(m_events.File(), QStringLiteral("event log"))}) {
        if (!read)
            problems << read.why();
    }
    m_fileStatus->setText(problems.join(QLatin1Char('\n')));
    m_fileStatus->setVisible(!problems.isEmpty());
}

void LoadTimesWindow::WatchFiles()
{
    // A refresh of a hidden window must not bring back the watches that hideEvent() removed.
    if (!isVisible())
        return;
    // The files themselves for appends; their folders for a file deleted or created again.
    QSet<QString> wanted;
    for (const AppendingLog* f : {&ProbeFile(), &m_events.File()}) {
        const QFileInfo info(f->Path());
        if (info.exists())
            wanted.insert(info.absoluteFilePath());
        if (info.absoluteDir().exists())
            wanted.insert(info.absolutePath());
    }
    QSet<QString> watched;
    // Asked of the watcher itself, which drops a file once it is deleted or renamed. A file
    // created again under that name therefore counts as added.
    for (const QString& p : m_watcher->files() + m_watcher->directories())
        watched.insert(p);
    const QSet<QString> gone = watched - wanted;
    const QSet<QString> added = wanted - watched;
    // The watcher prints a warning for an empty list, hence the tests.
    if (!gone.isEmpty())
        m_watcher->removePaths(QStringList(gone.begin(), gone.end()));
    if (!added.isEmpty())
        m_watcher->addPaths(QStringList(added.begin(), added.end()));
}

void LoadTimesWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up with what the logs gained while the window was hidden, and sets the watches
    // again.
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
    // Minimised, it comes back as it was; closed, ten years of logs need not stay in memory.
    if (!isMinimized())
        Forget();
}

void LoadTimesWindow::Forget()
{
    m_events = EventHistory(m_events.File().Path());
    m_pageLoads = PageLoadHistory(m_pageLoads.File().Path());
    m_summary = PageLoadSummary(m_summary.File().Path());
    m_timeline = Timeline();
    m_read = false;
    m_loadSeries->clear();
    for (QLineSeries* series : m_moreLoadSeries)
        series->clear();
    m_failureSeries->clear();
    m_outageTop->clear();
    // What was freed goes back to the system, not only to the heap's free lists.
    malloc_trim(0);
}

void LoadTimesWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier goes on to the base class like the other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoadTimesWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Covers both a palette set on this widget and a change of the whole application's, such as a
    // switch to a dark theme.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        FollowPalette();
}
