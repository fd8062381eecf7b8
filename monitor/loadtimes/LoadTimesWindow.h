#pragma once

#include "monitor/loadtimes/EventHistory.h"
#include "monitor/loadtimes/LoadFigures.h"
#include "monitor/loadtimes/LoadSummary.h"
#include "monitor/loadtimes/PageLoadHistory.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QAreaSeries;
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QFileSystemWatcher;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The window "Load Times": the probe's load times from the performance log as a line over time,
// failed loads marked, the outages of the event log shaded, and above the chart the figures of the
// chosen range. It only reads the two logs, as they stand, and follows them while it is shown: a
// change of either file is read at once (only what was appended, or everything again when the file
// was replaced or shrank), and a slow timer moves the range along with the clock.
//
// The recent ranges read only the end of the performance log; the long ones (everything, since this
// job started) summarise it as they read it, so that neither the time to show them nor the memory
// grows with the log beyond one pass. Esc closes the window; the chart follows the desktop's palette,
// light or dark.
//
// Object names for tests and tools: "rangeChooser" (a combo box: 24 hours, 7 days, 30 days,
// everything, since this job started) with its label "rangeLabel"; the labels "availabilityLabel",
// "availabilitySpanLabel" (the span the availability is taken over), "outagesLabel",
// "longestOutageLabel", "medianLabel", "percentile95Label", "failedLoadsLabel" and
// "fileStatusLabel"; and "chartView", whose chart holds the series "outageSeries", "loadSeries"
// (with a "loadSeriesMore" for each further stretch of the line after a pause of monitoring) and
// "failureSeries".
class LoadTimesWindow : public QWidget
{
    Q_OBJECT

public:
    using NowFunction = std::function<QDateTime()>;

    // Nothing is read until the window is first shown (or Refresh is called). A parent keeps the
    // window's lifetime but not its place: it is always a window of its own.
    LoadTimesWindow(const QString& eventLogPath, const QString& pageLoadLogPath, NowFunction now,
                    QWidget* parent = nullptr);
    ~LoadTimesWindow() override;

    LoadTimes::Range CurrentRange() const { return m_range; }
    const LoadTimes::Figures& CurrentFigures() const { return m_figures; }

    // How often the open window looks at the files and the clock besides the file watcher.
    static constexpr int kPollMs = 10000;
    // How many buckets the chart's range is cut into; about one a pixel of a wide window.
    static constexpr int kBuckets = 1600;
    // Without a change of the logs the figures are worked out again when the clock has moved this
    // far: an outage under way grows, the range moves on.
    static constexpr qint64 kRedrawAfterSecs = 5;
    // The line breaks at most this many times; later pauses are bridged.
    static constexpr int kMaxStretches = 200;
    // The recent ranges hold the probes of this many days, so that changing between them reads
    // nothing again.
    static constexpr qint64 kHeldDays = 31;

public slots:
    // Reads what the logs gained and draws the figures and the chart again.
    void Refresh();
    void SetRange(LoadTimes::Range range);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildChart();
    void Redraw();
    qint64 Now() const;
    bool ReadProbes(qint64 now);
    // The timeline of the event log as it stands at `now`.
    void RebuildTimeline(qint64 now);
    const LoadTimes::AppendingLog& ProbeFile() const;
    void FollowPalette();
    void ColourSeries();
    void DrawChart(const LoadTimes::Span& span, const LoadTimes::ChartPoints& points);
    void DrawLoads(const LoadTimes::ChartPoints& points);
    QLineSeries* NewLoadSeries();
    void ShowFileStatus();
    void WatchFiles();
    // Closed, the window lets go of what it read and drew; it reads the logs again when it opens.
    void Forget();

    NowFunction m_now;
    LoadTimes::EventHistory m_events;
    LoadTimes::PageLoadHistory m_pageLoads; // for the recent ranges
    LoadTimes::PageLoadSummary m_summary;   // for the long ones
    LoadTimes::Timeline m_timeline;
    LoadTimes::Figures m_figures;
    LoadTimes::Range m_range = LoadTimes::Range::Day;
    bool m_read = false;
    qint64 m_drawnAt = 0; // the clock's seconds when the figures were last worked out

    QComboBox* m_rangeChooser = nullptr;
    QLabel* m_availability = nullptr;
    QLabel* m_availabilitySpan = nullptr;
    QLabel* m_outages = nullptr;
    QLabel* m_longestOutage = nullptr;
    QLabel* m_median = nullptr;
    QLabel* m_percentile95 = nullptr;
    QLabel* m_failedLoads = nullptr;
    QLabel* m_fileStatus = nullptr;
    QChartView* m_chartView = nullptr;
    QChart* m_chart = nullptr;
    QLineSeries* m_loadSeries = nullptr;
    std::vector<QLineSeries*> m_moreLoadSeries; // the line's further stretches after pauses of monitoring
    QScatterSeries* m_failureSeries = nullptr;
    QLineSeries* m_outageTop = nullptr;
    QAreaSeries* m_outageSeries = nullptr;
    QDateTimeAxis* m_timeAxis = nullptr;
    QValueAxis* m_msAxis = nullptr;
    bool m_dark = false; // the chart is drawn for a dark palette

    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_poll;
    QTimer m_settle; // gathers the burst of notices one write makes into one refresh
};
