#include "monitor/probe/PageLoadProbe.h"

#include "monitor/logs/PerformanceLog.h"
#include "monitor/rules/ProbeSchedule.h"
#include "monitor/rules/TickSchedule.h"
#include "monitor/rules/modClearCache.h"
#include "platform/core/Clock.h"
#include "platform/core/ComponentCall.h"
#include "platform/core/CreateObject.h"
#include "platform/core/DueTimer.h"
#include "platform/interfaces/Diagnostics.h"
#include "platform/interfaces/IWebBrowser.h"

#include <QTimer>

PageLoadProbe::PageLoadProbe(QString pageLoadLogPath, MonitorSettings& settings, QObject* parent,
                             int probeLimitMs)
    : QObject(parent), PageLoadLogPath(std::move(pageLoadLogPath)), m_settings(settings),
      LastPerformanceTime(ZeroDate())
{
    setObjectName(QStringLiteral("PageLoadProbe"));
    // Armed for the moment the next probe falls due rather than polling, on the wall clock: a clock
    // set forward or a resumed machine finds a due probe started at once.
    Timer4 = new DueTimer(QStringLiteral("Timer4"), this);
    connect(Timer4, &DueTimer::timeout, this, &PageLoadProbe::Timer4_Timer);
    m_probeLimit = new QTimer(this);
    m_probeLimit->setObjectName(QStringLiteral("probeLimit"));
    m_probeLimit->setSingleShot(true);
    m_probeLimit->setInterval(probeLimitMs);
    connect(m_probeLimit, &QTimer::timeout, this, &PageLoadProbe::probeTimedOut);
}

PageLoadProbe::~PageLoadProbe() = default;

void PageLoadProbe::SetTicking(bool on)
{
    if (!on) {
        Timer4->Stop();
        return;
    }
    if (Timer4->IsActive())
        return;
    // The first tick comes 500 ms after the switch, as it always has; each tick then arms the next.
    Timer4->Start(500);
}

bool PageLoadProbe::Ticking() const
{
    return Timer4->IsActive();
}

void PageLoadProbe::ForgetLastProbe()
{
    LastPerformanceTime = ZeroDate();
}

void PageLoadProbe::Timer4_Timer()
{
    probeTick();
    armProbeTick();
}

void PageLoadProbe::armProbeTick()
{
    if (!Timer4->IsActive())
        return;
    const ProbeSchedule::Interval interval = ProbeSchedule::ProbeInterval(m_settings.CheckPerformance);
    const int64_t seconds = ProbeSchedule::IntervalSeconds(interval.minutes);
    // An interval too long for the calendar never falls due; the timer only looks again later.
    const TickSchedule::Instant at = TickSchedule::ReadInstant();
    const int64_t ms = seconds < 0
                           ? TickSchedule::kLongestArmMs
                           : TickSchedule::MsUntilDue(LastPerformanceTime, seconds, at.now, at.msIntoSecond);
    Timer4->Start(ms);
}

void PageLoadProbe::probeTick()
{
    // A failing step never stops the tick: LastPerformanceTime is already set, so the next probe
    // comes when it is due again.
    const ProbeSchedule::Interval interval = ProbeSchedule::ProbeInterval(m_settings.CheckPerformance);
    if (interval.corrected) {
        m_settings.CheckPerformance = QStringLiteral("30");
        emit intervalCorrected(m_settings.CheckPerformance);
    }
    const QDateTime now = CurrentClock().Now();
    if (!ProbeSchedule::ProbeDue(LastPerformanceTime, now, interval.minutes))
        return;

    LastPerformanceTime = now;
    // Taken again when the browser has started and begun to navigate: the figure is the page's load
    // time, not the browser's start-up. A browser that never gets that far is timed from here.
    PageLoadStart = CurrentClock().InstantMs();
    // A browser still waiting is abandoned: its probe is never logged.
    mIE.reset();
    m_probeLimit->stop();
    // A probe that cannot be made has no figure; the next comes when it is due.
    if (const Result<void> started = startBrowser(); !started)
        Diagnostic(QStringLiteral("page-load probe of %1 not made: %2").arg(m_navigated, started.why()));
}

Result<void> PageLoadProbe::startBrowser()
{
    m_navigated = m_settings.WebSite;
    return ComponentCall([this] {
        mIE = CreateObjectAs<IWebBrowser>(QStringLiteral("SHDocVw.InternetExplorer"));
        mIE->NavigateStarted = [this] { PageLoadStart = CurrentClock().InstantMs(); };
        mIE->DocumentComplete = [this](ComObject* pDisp, const QString& URL) {
            mIE_DocumentComplete(pDisp, URL);
        };
        // A page that never completes (a script spinning in a loop, a server that never ends the
        // page) is ended before it can hold a core until the next probe.
        m_probeLimit->start();
        mIE->Navigate(m_navigated);
    });
}

void PageLoadProbe::probeTimedOut()
{
    // The browser ends with its object; nothing is logged, as for any probe that never completes.
    mIE.reset();
}

void PageLoadProbe::mIE_DocumentComplete(ComObject* pDisp, const QString&)
{
    // Frames complete before their page; only the browser object itself means the page is done.
    if (!mIE || pDisp != static_cast<ComObject*>(mIE.get()))
        return;
    m_probeLimit->stop();
    PageLoadEnd = CurrentClock().InstantMs();
    PageLoadResult = QString::number(PageLoadEnd - PageLoadStart);
    LoadFile();
    mIE.reset();
    modClearCache::CleanCache();
}

void PageLoadProbe::LoadFile()
{
    // Whatever goes wrong here, the caller still releases the browser and empties the cache.
    const QString location = mIE ? mIE->LocationURL() : QString();
    const QString loadTime = PerformanceLog::LoadTimeField(PageLoadResult, location);
    const Result<void> written = ComponentCall([&] {
        if (!m_log.Open().FileExists(PageLoadLogPath)) {
            m_log.LogFileSystem->CreateTextFile(PageLoadLogPath, true, false);
            m_log.Append(PageLoadLogPath, PerformanceLog::TitleLine());
            // The entry goes through a component of its own, as every write of the log does.
            m_log.Drop();
            m_log.Open();
        }
        m_log.Append(PageLoadLogPath,
                     PerformanceLog::Entry(CurrentClock().Now(), loadTime,
                                           PerformanceLog::LoggedAddress(location, m_navigated)));
    });
    if (!written)
        m_failures.Report(PageLoadLogPath, written.why());
    m_log.Drop();
}
