/*
 * Opens a real LoadTimesWindow on two log files in a temporary directory and checks what a user
 * would see: label texts, chart series and drawn pixels. A test usually writes the logs, sets
 * `nowMinute` and calls Open(), in that order, because the window reads both files and the clock
 * when it opens. Widgets and series are found by object name, so renaming one in the window breaks
 * the lookups here. Tests of later changes alter the files or the clock and then wait on the event
 * loop, or call Refresh() themselves.
 */
#include "tests/monitor/loadtimes/LogFixtures.h"

#include "monitor/loadtimes/LoadTimesWindow.h"

#include <QApplication>
#include <QAreaSeries>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QRandomGenerator>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace LogFixtures;

namespace
{

constexpr int kWaitMs = 5000; // well below the window's slow timer: a change must come by the watcher

// Members are destroyed in reverse order, so the window goes first, while the directory it watches
// and the `nowMinute` its clock reads still exist. Keep `window` declared last.
class LoadTimesWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // The window's present, in minutes on the scale of AtMinute(), the same one the log entries
    // use.
    qint64 nowMinute = 0;
    std::unique_ptr<LoadTimesWindow> window;

    QString events() const { return dir.filePath(QStringLiteral("Tavisent.log")); }
    QString probes() const { return dir.filePath(QStringLiteral("Tavisent_PageLoad.log")); }

    void Open()
    {
        // The clock is a function that reads `nowMinute` at every call, so a test moves time for
        // an open window by assigning that member.
        window =
            std::make_unique<LoadTimesWindow>(events(), probes(), [this] { return AtMinute(nowMinute); });
        window->show();
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void. Waiting for exposure matters for the tests that grab pixels.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QString Text(const char* label) const
    {
        auto* l = window->findChild<QLabel*>(QLatin1String(label));
        // A missing label yields a text no expectation matches, so the test fails with the label's
        // name instead of crashing on a null pointer.
        return l ? l->text() : QStringLiteral("<no label %1>").arg(QLatin1String(label));
    }
    bool WaitForText(const char* label, const QString& text) const
    {
        // qWaitFor runs the event loop while it polls. File watcher signals and timers arrive only
        // there, so a plain sleep would never see the change.
        return QTest::qWaitFor([&] { return Text(label) == text; }, kWaitMs);
    }
    // Returns the first series of that exact name, or null when there is none or when it is not of
    // type S. Callers that cannot rule this out must check before use.
    template <class S> S* Series(const char* name) const
    {
        auto* view = window->findChild<QChartView*>(QStringLiteral("chartView"));
        for (QAbstractSeries* s : view->chart()->series()) {
            if (s->objectName() == QLatin1String(name))
                return qobject_cast<S*>(s);
        }
        return nullptr;
    }
    void Choose(const char* entry)
    {
        auto* chooser = window->findChild<QComboBox*>(QStringLiteral("rangeChooser"));
        ASSERT_NE(chooser, nullptr);
        // An entry missing from the box gives -1 and stops here; the walk below would otherwise
        // aim for an index it cannot reach.
        const int index = chooser->findText(QLatin1String(entry));
        ASSERT_GE(index, 0) << entry;
        chooser->setFocus();
        // Walk the entries with the keyboard, as a user of the closed box does.
        while (chooser->currentIndex() != index)
            QTest::keyClick(chooser, chooser->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    // The chart's plot area as drawn: the pixels that show the data, without axes and legend.
    QImage PlotArea() const
    {
        auto* view = window->findChild<QChartView*>(QStringLiteral("chartView"));
        // The plot area is in chart coordinates. Mapping it to the view gives a polygon, whose
        // bounding rectangle can be cut from the grabbed image.
        const QRect area = view->mapFromScene(view->chart()->plotArea()).boundingRect();
        // Two pixels are trimmed on each side to keep the frame out of the colour counts. The
        // fixed RGB32 format is what allows countPixels() to read a scan line as an array of QRgb.
        return view->grab().toImage().copy(area.adjusted(2, 2, -2, -2)).convertToFormat(QImage::Format_RGB32);
    }
};

// Expects an image with 32 bits per pixel, as PlotArea() delivers; in another format the cast
// below would misread the rows.
int countPixels(const QImage& img, const std::function<bool(QRgb)>& match)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += match(line[x]) ? 1 : 0;
    }
    return n;
}

// The failed-load marks: strong red.
bool failureRed(QRgb c)
{
    // Green must be below 60 here and above 170 in outageShade(), so no pixel can count for both.
    return qRed(c) > 170 && qGreen(c) < 60 && qBlue(c) < 60;
}
// The outage shading: a pale red, green and blue alike.
bool outageShade(QRgb c)
{
    // A pixel of (250, 200, 200) matches. White fails because its green is not below 230, and a
    // neutral grey fails because red must exceed green by more than 20.
    return qRed(c) > 225 && qGreen(c) > 170 && qGreen(c) < 230 && std::abs(qGreen(c) - qBlue(c)) < 8 &&
           qRed(c) - qGreen(c) > 20;
}

} // namespace

TEST_F(LoadTimesWindowTest, ShowsTheFiguresOfTheLogsAndDrawsThem)
{
    // Code 4 begins an outage and 5 ends it, here from minute 60 to 90. Of the 240 minutes
    // monitored 210 were up, which gives the 87.50 % below.
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}, {60, 4}, {90, 5}}));
    // A load time of 0 stands for a failed load and stays out of the median and percentile. The
    // eight others sort to 100, 200, 300, 400, 500, 600, 900, 1000: the median is the lower of the
    // two middle values, and the 95th percentile lands on the last.
    Write(probes(), PageLoadLog({{10, 100},
                                 {20, 200},
                                 {30, 300},
                                 {40, 400},
                                 {50, 500},
                                 {60, 600},
                                 {70, 0},
                                 {80, 0},
                                 {90, 900},
                                 {100, 1000}}));
    nowMinute = 240;
    Open();
    EXPECT_EQ(window->windowTitle(), "Load Times");
    EXPECT_TRUE(window->isWindow());

    const QString png = dir.filePath(QStringLiteral("load-times.png"));
    ASSERT_TRUE(window->grab().save(png));
    const QImage saved(png);
    ASSERT_FALSE(saved.isNull());
    // A grab is made in device pixels, so on a scaled display the picture is larger than the
    // window's logical size.
    EXPECT_EQ(saved.size(), window->size() * window->devicePixelRatio());

    EXPECT_EQ(Text("availabilityLabel"), "Availability: 87.50 %");
    EXPECT_EQ(Text("outagesLabel"), "Outages: 1");
    EXPECT_EQ(Text("longestOutageLabel"), "Longest outage: 30 min 00 s");
    EXPECT_EQ(Text("medianLabel"), "Median load time: 400 ms");
    EXPECT_EQ(Text("percentile95Label"), "95th percentile: 1,000 ms");
    EXPECT_EQ(Text("failedLoadsLabel"), "Failed loads: 2 of 10");
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("fileStatusLabel"))->isVisible());

    auto* loads = Series<QLineSeries>("loadSeries");
    auto* failures = Series<QScatterSeries>("failureSeries");
    auto* outages = Series<QAreaSeries>("outageSeries");
    ASSERT_TRUE(loads && failures && outages);
    // The two failed loads are missing from the line and appear in the scatter series instead, so
    // 8 and 2 add up to the 10 probes.
    EXPECT_EQ(loads->count(), 8);
    EXPECT_EQ(failures->count(), 2);
    ASSERT_EQ(outages->upperSeries()->count(), 4); // one band: up, across, down
    EXPECT_EQ(outages->upperSeries()->at(0).x(), double(AtMinute(60).toMSecsSinceEpoch()));
    EXPECT_EQ(outages->upperSeries()->at(3).x(), double(AtMinute(90).toMSecsSinceEpoch()));

    const QImage plot = PlotArea();
    EXPECT_GT(countPixels(plot, failureRed), 20) << "failed loads are marked";
    // 30 minutes of the 24 hours shown: about a 48th of the plot's width, all its height.
    EXPECT_GT(countPixels(plot, outageShade), plot.width() * plot.height() / 48 / 2)
        << "the outage is shaded";
}

TEST_F(LoadTimesWindowTest, NothingRedInTheChartWithoutOutagesOrFailures)
{
    // The counterpart of the pixel checks above: with no outage and no failure both counts must be
    // zero, which shows that axes, grid and load line contribute nothing to them.
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}}));
    Write(probes(), PageLoadLog({{10, 100}, {20, 300}, {30, 200}}));
    nowMinute = 240;
    Open();
    EXPECT_EQ(Text("availabilityLabel"), "Availability: 100 %");
    const QImage plot = PlotArea();
    EXPECT_EQ(countPixels(plot, failureRed), 0);
    EXPECT_EQ(countPixels(plot, outageShade), 0);
}

TEST_F(LoadTimesWindowTest, TheRangeChooserPicksTheFigures)
{
    const qint64 day = 1440;
    // Each outage lies in a different band of age and has its own length, so every range gives its
    // own count. Up to day 40, the last 7 days hold 3 + 1 minutes of 10080, or 99.96 %, and the
    // last 30 hold 24 of 43200, or 99.94 %.
    Write(events(), EventLog({Header(0),
                              {0, 1},
                              {0, 2},
                              {day + 60, 4},
                              {day + 70, 5}, // 10 min, only in everything
                              {15 * day, 4},
                              {15 * day + 20, 5}, // 20 min, in 30 days
                              {36 * day, 4},
                              {36 * day + 3, 5}, // 3 min, in 7 days
                              {39 * day + 720, 4},
                              {39 * day + 721, 5}})); // 1 min, in 24 hours
    Write(probes(), PageLoadLog({{39 * day + 600, 250}, {30 * day, 900}, {2 * day, 50}}));
    nowMinute = 40 * day;
    Open();
    // The first row already differs from the range the window opens on, and the last returns to
    // that range, so each row is a real change of selection.
    const struct {
        const char* entry;
        const char* availability;
        const char* outages;
        const char* longest;
        const char* failed;
    } rows[] = {
        {"Last 7 days", "Availability: 99.96 %", "Outages: 2", "Longest outage: 3 min 00 s",
         "Failed loads: 0 of 1"},
        {"Everything", "Availability: 99.94 %", "Outages: 4", "Longest outage: 20 min 00 s",
         "Failed loads: 0 of 3"},
        {"Last 30 days", "Availability: 99.94 %", "Outages: 3", "Longest outage: 20 min 00 s",
         "Failed loads: 0 of 2"},
        {"Last 24 hours", "Availability: 99.93 %", "Outages: 1", "Longest outage: 1 min 00 s",
         "Failed loads: 0 of 1"},
    };
    EXPECT_EQ(Text("outagesLabel"), "Outages: 1") << "the window opens on the last 24 hours";
    for (const auto& r : rows) {
        Choose(r.entry);
        EXPECT_EQ(Text("availabilityLabel"), r.availability) << r.entry;
        EXPECT_EQ(Text("outagesLabel"), r.outages) << r.entry;
        EXPECT_EQ(Text("longestOutageLabel"), r.longest) << r.entry;
        EXPECT_EQ(Text("failedLoadsLabel"), r.failed) << r.entry;
    }
}

TEST_F(LoadTimesWindowTest, ANightWithoutMonitoringLeavesAGapInTheLine)
{
    // Code 3 stops monitoring at minute 600 and code 2 resumes it at 1080. Probes run from 5 to
    // 595 and from 1085 to 1395, with none in the pause.
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}, {600, 3}, {1080, 2}}));
    std::vector<Probe> list;
    for (qint64 m = 5; m < 1400; m += 5) {
        if (m < 600 || m > 1080)
            list.push_back({m, 300 + int(m % 50)});
    }
    Write(probes(), PageLoadLog(list));
    nowMinute = 1400;
    Open();
    auto* view = window->findChild<QChartView*>(QStringLiteral("chartView"));
    std::vector<QLineSeries*> stretches;
    for (QAbstractSeries* s : view->chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(s);
        // The stretches are separate series whose names share a beginning, hence the prefix match.
        // Empty series are passed over, since one may exist without drawing anything.
        if (line && s->objectName().startsWith(QLatin1String("loadSeries")) && line->count() > 0)
            stretches.push_back(line);
    }
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_LE(stretches[0]->at(stretches[0]->count() - 1).x(), double(AtMinute(600).toMSecsSinceEpoch()));
    EXPECT_GE(stretches[1]->at(0).x(), double(AtMinute(1080).toMSecsSinceEpoch()));
    int shown = 0;
    // Each further stretch is a series and so has a legend marker of its own. Those must be
    // hidden, or "Load time" would be listed twice.
    for (QLegendMarker* marker : view->chart()->legend()->markers())
        shown += marker->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 3) << "Outage, Load time and Failed load, each once";
}

TEST_F(LoadTimesWindowTest, FollowsWhatTheMonitorAppends)
{
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}, {60, 4}, {90, 5}}));
    Write(probes(), PageLoadLog({{10, 100}, {20, 200}}));
    nowMinute = 240;
    Open();
    ASSERT_EQ(Text("outagesLabel"), "Outages: 1");

    // The clock moves before the files do, so the refresh set off by the change finds the new
    // entries in the past and not ahead of its present.
    nowMinute = 260;
    Append(events(), EventEntry(4, AtMinute(245)));
    Append(probes(), ProbeEntry(AtMinute(250), 0) + ProbeEntry(AtMinute(255), 0));
    // Both logs are waited for, as their changes may arrive separately. The labels after that
    // follow from the same figures and can be read directly: the new outage has lasted 15 minutes,
    // so the one of 30 stays the longest.
    EXPECT_TRUE(WaitForText("outagesLabel", "Outages: 2"));
    EXPECT_TRUE(WaitForText("failedLoadsLabel", "Failed loads: 2 of 4"));
    EXPECT_EQ(Text("longestOutageLabel"), "Longest outage: 30 min 00 s");
    EXPECT_EQ(Text("availabilityLabel"), "Availability: 82.69 %"); // 45 of 260 minutes down
}

TEST_F(LoadTimesWindowTest, AnOutageUnderWayGrowsWithTheClock)
{
    // The outage has no end entry, so it lasts until the present: 60 minutes at 160 and 120 at
    // 220. By then 100 of 220 minutes were up, or 45.45 %.
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}, {100, 4}}));
    nowMinute = 160;
    Open();
    ASSERT_EQ(Text("longestOutageLabel"), "Longest outage: 1 h 00 min, still down");
    nowMinute = 220; // nothing written meanwhile: the window's own timer finds the clock moved
    // Called directly, so the test does not have to sit through the window's timer.
    window->Refresh();
    EXPECT_EQ(Text("longestOutageLabel"), "Longest outage: 2 h 00 min, still down");
    EXPECT_EQ(Text("availabilityLabel"), "Availability: 45.45 %");
}

TEST_F(LoadTimesWindowTest, ALogDeletedAndCreatedAgainWhileOpen)
{
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}}));
    Write(probes(), PageLoadLog({{10, 100}, {20, 200}, {30, 300}}));
    nowMinute = 240;
    Open();
    ASSERT_EQ(Text("medianLabel"), "Median load time: 200 ms");

    // Deletion has to reach the window as a change too: the figures empty and the status line
    // names the path. The waits that follow show that the window still notices a file created anew
    // under the same name.
    ASSERT_TRUE(QFile::remove(probes()));
    EXPECT_TRUE(WaitForText("medianLabel", "Median load time: no loads"));
    auto* status = window->findChild<QLabel*>(QStringLiteral("fileStatusLabel"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("The performance log %1 does not exist.").arg(probes()));

    // The next probe creates the log again with its title line.
    Write(probes(), PageLoadLog({{235, 700}}));
    EXPECT_TRUE(WaitForText("medianLabel", "Median load time: 700 ms"));
    EXPECT_FALSE(status->isVisible());

    // A new event log from the menu's "Create Log" while the job runs: the job goes on from there.
    Replace(events(),
            HeaderBlock(AtMinute(238), EventLogText::TitleVariant::Menu) + EventEntry(4, AtMinute(239)));
    // The new log holds no start entry, only its header and an outage from minute 239. Counted up
    // to 240, that is the one minute expected below.
    EXPECT_TRUE(WaitForText("outagesLabel", "Outages: 1"));
    EXPECT_EQ(Text("longestOutageLabel"), "Longest outage: 1 min 00 s, still down");
}

// The picture in the README: a week of probes every five minutes with a day's rhythm, three outages
// and a night when monitoring was stopped. Run on purpose:
//   TAVISENT_SCREENSHOT_DIR=docs build/bin/loadtimes_widget_tests --gtest_filter='*Screenshot*'
TEST_F(LoadTimesWindowTest, Screenshot)
{
    // Without the variable the test is skipped, so an ordinary run writes no picture.
    const QString out = qEnvironmentVariable("TAVISENT_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set TAVISENT_SCREENSHOT_DIR to write the picture";
    const qint64 day = 1440;
    const qint64 end = 7 * day + 600;
    struct Down {
        qint64 from, to;
    };
    const Down downs[] = {
        {day + 190, day + 214}, {3 * day + 880, 3 * day + 887}, {5 * day + 1300, 5 * day + 1362}};
    const qint64 stopAt = 4 * day + 1320, startAt = 5 * day + 420;
    std::vector<Event> script = {Header(0), {0, 1}, {0, 2}};
    for (const Down& d : downs) {
        // Puts the pause in just ahead of the first outage that follows it, which keeps the script
        // in time order. Only the third outage begins after `stopAt`, so the pair is inserted
        // once.
        if (d.from > stopAt && script.back().code != 2)
            script.insert(script.end(), {{stopAt, 3}, {startAt, 2}});
        script.insert(script.end(), {{d.from, 4}, {d.to, 5}});
    }
    Write(events(), EventLog(script));
    // A fixed seed gives the same probes, and so the same curve, on every run.
    QRandomGenerator rng(42);
    std::vector<Probe> probeList;
    for (qint64 m = 5; m < end; m += 5) {
        if (m > stopAt && m < startAt)
            continue;
        // The end is exclusive: a probe in the very minute an outage ends counts as up.
        const bool down = std::any_of(std::begin(downs), std::end(downs),
                                      [m](const Down& d) { return m >= d.from && m < d.to; });
        const double hour = double((m + 8 * 60) % day) / 60.0; // the base is 8 o'clock
        // Half a sine wave from 7 to 21 o'clock with its peak at 14; the negative part outside
        // those hours is cut to 0. At 14 o'clock a load takes 320 + 260 ms plus up to 89 at
        // random, at night 320 plus the same.
        const double busy = std::max(0.0, std::sin((hour - 7.0) / 14.0 * 3.14159));
        int ms = int(320 + 260 * busy + rng.bounded(90));
        // About two probes in a hundred become spikes of 600 to 1999 ms more.
        if (rng.bounded(100) < 2)
            ms += 600 + rng.bounded(1400);
        probeList.push_back({m, down ? 0 : ms});
    }
    Write(probes(), PageLoadLog(probeList));
    nowMinute = end;
    Open();
    window->resize(1000, 600);
    Choose("Last 7 days");
    // Gives the chart time to lay itself out for the new size and range before the picture is
    // taken.
    QTest::qWait(200);
    QDir().mkpath(out);
    ASSERT_TRUE(window->grab().save(out + QStringLiteral("/load-times.png")));
}

namespace
{
// The load line: a strong blue (the light palette's).
bool loadBlue(QRgb c)
{
    // For example (30, 100, 220) matches. White and light greys fail on red, black fails on blue,
    // and the failure red fails on both.
    return qBlue(c) > 130 && qRed(c) < 90 && qBlue(c) - qGreen(c) > 50;
}
} // namespace

TEST_F(LoadTimesWindowTest, ALoneProbeBetweenPausesIsDrawnAsAPoint)
{
    // Monitoring for an hour, stopped; one probe in a short job at noon; monitoring again later.
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}, {60, 3}, {300, 2}, {310, 3}, {600, 2}}));
    std::vector<Probe> list;
    for (qint64 m = 5; m < 60; m += 5)
        list.push_back({m, 300});
    list.push_back({305, 800});
    for (qint64 m = 605; m < 700; m += 5)
        list.push_back({m, 300});
    Write(probes(), PageLoadLog(list));
    nowMinute = 700;
    Open();
    std::vector<QLineSeries*> stretches;
    for (QAbstractSeries* s :
         window->findChild<QChartView*>(QStringLiteral("chartView"))->chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(s);
        if (line && s->objectName().startsWith(QLatin1String("loadSeries")) && line->count() > 0)
            stretches.push_back(line);
    }
    // The pauses on either side keep the lone probe from being joined to its neighbours. A line of
    // one point draws nothing, so that stretch must show its points, while the long ones must not.
    ASSERT_EQ(stretches.size(), 3u);
    ASSERT_EQ(stretches[1]->count(), 1);
    EXPECT_EQ(stretches[1]->at(0), QPointF(double(AtMinute(305).toMSecsSinceEpoch()), 800));
    EXPECT_TRUE(stretches[1]->pointsVisible());
    EXPECT_FALSE(stretches[0]->pointsVisible()) << "a line of many probes is a line";
}

TEST_F(LoadTimesWindowTest, TheOnlyProbeOfTheRangeIsSeen)
{
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}}));
    Write(probes(), PageLoadLog({{120, 700}}));
    nowMinute = 240;
    Open();
    // Checked in pixels, because a series with one point can hold the right data and still leave
    // the plot blank.
    EXPECT_GT(countPixels(PlotArea(), loadBlue), 4) << "one probe is drawn, not lost";
}

TEST_F(LoadTimesWindowTest, EscClosesIt)
{
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}}));
    Write(probes(), PageLoadLog({{10, 100}, {20, 300}}));
    nowMinute = 240;
    Open();
    // The key closes the window but does not destroy it: the fixture still owns it, which is why
    // its visibility can be read afterwards.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(LoadTimesWindowTest, FollowsTheDesktopsDarkPalette)
{
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}, {60, 4}, {90, 5}}));
    Write(probes(), PageLoadLog({{10, 100}, {20, 300}, {70, 0}, {100, 200}}));
    nowMinute = 240;
    // The palette belongs to the whole application, so the light one is kept and put back further
    // down; otherwise the tests after this one would draw dark. The checks in between are EXPECTs,
    // which do not return early, so the restore is reached even if one fails.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(35, 38, 41));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(27, 30, 32));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    Open();
    // Mean lightness from 0 for black to 255 for white. The max() avoids a division by zero for an
    // empty image.
    const auto lightness = [](const QImage& img) {
        qint64 sum = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                sum += QColor(img.pixel(x, y)).lightness();
        return sum / std::max(1, img.width() * img.height());
    };
    const qint64 inDark = lightness(PlotArea());
    EXPECT_LT(inDark, 100) << "the chart is dark on a dark desktop";
    EXPECT_GT(countPixels(PlotArea(), failureRed), 8) << "the failed load still stands out";

    // The dark palette was set before the window opened; this change comes while it is open, so
    // both ways of picking up the colours are covered.
    QApplication::setPalette(light);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lightness(PlotArea()) > 150; }, kWaitMs))
        << "and light again when the desktop is";
}

TEST_F(LoadTimesWindowTest, SinceThisJobStartedAndTheSpanOfTheAvailability)
{
    // A first job with a 10-minute outage, stopped; this job from minute 200 with a 5-minute one.
    Write(events(),
          EventLog({Header(0), {0, 1}, {0, 2}, {50, 4}, {60, 5}, {100, 3}, {200, 2}, {300, 4}, {305, 5}}));
    std::vector<Probe> list;
    // Loads take 100 ms in the first job and 500 in the second, so the median shows which job's
    // probes were counted.
    for (qint64 m = 10; m < 400; m += 10)
        list.push_back({m, m >= 200 ? 500 : 100});
    Write(probes(), PageLoadLog(list));
    nowMinute = 400;
    Open();
    const auto moment = [](qint64 minute) {
        return AtMinute(minute).toString(QStringLiteral("MM/dd/yyyy hh:mm AP"));
    };
    // The span begins where the range does, 24 hours before minute 400, although the log starts
    // later. Time monitored is counted apart from it: 100 minutes of the first job and 200 of this
    // one make 5 hours.
    EXPECT_EQ(Text("availabilitySpanLabel"),
              "over " + moment(400 - 1440) + " to " + moment(400) + ", 5 h 00 min monitored");
    // Only minutes 200 to 400 count now: 5 of 200 minutes down give 97.50 %, and the probes from
    // 200 to 390 number 20.
    Choose("Since this job started");
    EXPECT_EQ(Text("outagesLabel"), "Outages: 1");
    EXPECT_EQ(Text("longestOutageLabel"), "Longest outage: 5 min 00 s");
    EXPECT_EQ(Text("medianLabel"), "Median load time: 500 ms");
    EXPECT_EQ(Text("failedLoadsLabel"), "Failed loads: 0 of 20");
    EXPECT_EQ(Text("availabilityLabel"), "Availability: 97.50 %");
    EXPECT_EQ(Text("availabilitySpanLabel"),
              "over " + moment(200) + " to " + moment(400) + ", 3 h 20 min monitored");

    // The next job starts the range again.
    Append(events(), EventEntry(3, AtMinute(401)) + EventEntry(2, AtMinute(402)));
    Append(probes(), ProbeEntry(AtMinute(403), 900));
    // Set before WaitForText() runs the event loop, so that the refresh it waits for sees the new
    // present.
    nowMinute = 404;
    EXPECT_TRUE(WaitForText("failedLoadsLabel", "Failed loads: 0 of 1"));
    EXPECT_EQ(Text("outagesLabel"), "Outages: 0");
}

// However short the range, no two labels of the time axis read the same.
TEST_F(LoadTimesWindowTest, TheTimeAxisNeverRepeatsALabel)
{
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}}));
    Write(probes(), PageLoadLog({{0, 250}, {1, 300}, {2, 280}, {3, 260}}));
    nowMinute = 3;
    Open();
    for (const char* entry : {"Since this job started", "Everything", "Last 24 hours"}) {
        Choose(entry);
        auto* view = window->findChild<QChartView*>(QStringLiteral("chartView"));
        // Takes the first horizontal axis that is a date-time axis; others are passed over.
        QDateTimeAxis* axis = nullptr;
        for (QAbstractAxis* a : view->chart()->axes(Qt::Horizontal))
            axis = axis ? axis : qobject_cast<QDateTimeAxis*>(a);
        ASSERT_NE(axis, nullptr);
        const qint64 from = axis->min().toMSecsSinceEpoch();
        const qint64 to = axis->max().toMSecsSinceEpoch();
        QStringList labels;
        // Recomputes the labels from evenly spaced ticks, the first at the minimum and the last at
        // the maximum. Five ticks over 3 minutes would stand 45 seconds apart, so a format without
        // seconds would show some minute twice.
        for (int i = 0; i < axis->tickCount(); ++i)
            labels << QDateTime::fromMSecsSinceEpoch(from + (to - from) * i / (axis->tickCount() - 1))
                          .toString(axis->format());
        QStringList unique = labels;
        unique.removeDuplicates();
        EXPECT_EQ(unique.size(), labels.size()) << entry << ": " << labels.join(" | ").toStdString();
    }
}

// Closed, the window keeps nothing of the logs; opened again, it reads them as they stand then.
TEST_F(LoadTimesWindowTest, OpenedAgainAfterClosingShowsTheLogsAsTheyStandThen)
{
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}, {10, 4}, {12, 5}}));
    Write(probes(), PageLoadLog({{1, 250}, {5, 300}}));
    nowMinute = 20;
    Open();
    EXPECT_EQ(Text("outagesLabel"), "Outages: 1");
    EXPECT_EQ(Text("failedLoadsLabel"), "Failed loads: 0 of 2");
    // Closing only hides the window object, so the series can still be looked up, but it must
    // already be empty.
    window->close();
    EXPECT_TRUE(Series<QLineSeries>("loadSeries")->points().isEmpty()) << "nothing drawn is kept";

    // Both logs change while the window is closed. After show() the labels are read without a
    // wait, so the new figures must be in place by the time the window is exposed.
    Write(events(), EventLog({Header(0), {0, 1}, {0, 2}, {10, 4}, {12, 5}, {14, 4}, {16, 5}}));
    Write(probes(), PageLoadLog({{1, 250}, {5, 300}, {15, 0}}));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(Text("outagesLabel"), "Outages: 2");
    EXPECT_FALSE(Series<QLineSeries>("loadSeries")->points().isEmpty());
}
