#pragma once

#include "monitor/logs/LogFailures.h"
#include "monitor/logs/LogFileObjects.h"
#include "monitor/settings/MonitorSettings.h"
#include "platform/core/Result.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ComObject;
class IWebBrowser;
class DueTimer;
class QTimer;

// The page-load probe: while a job runs, loads the watched page in an invisible browser at its own
// interval, writes the load time to Tavisent_PageLoad.log and empties the browser's cache.
class PageLoadProbe : public QObject
{
    Q_OBJECT

public:
    // How long a probe may take before its browser is ended unlogged.
    static constexpr int kProbeLimitMs = 120'000;

    // The probe reads the address as typed and the interval from `settings`, and corrects the interval
    // there.
    PageLoadProbe(QString pageLoadLogPath, MonitorSettings& settings, QObject* parent = nullptr,
                  int probeLimitMs = kProbeLimitMs);
    ~PageLoadProbe() override;

    // The probe tick: starts a probe when one is due, then arms itself for the next one. Runs on
    // its own while ticking; the job also runs it once at Start.
    void Timer4_Timer();
    // The browser's completion event; only the browser's own top-level document ends the probe.
    void mIE_DocumentComplete(ComObject* pDisp, const QString& URL);
    // Writes one entry to the performance log.
    void LoadFile();

    // The job switches the tick on and off; switching on a tick that runs keeps its rhythm.
    void SetTicking(bool on);
    bool Ticking() const;
    // After Stop and an unresolved name: the next start probes at once.
    void ForgetLastProbe();

    const QString& LogPath() const { return PageLoadLogPath; }
    QDateTime LastProbeTime() const { return LastPerformanceTime; }
    int64_t StartInstant() const { return PageLoadStart; }
    // Whether a browser is loading the page now.
    bool Waiting() const { return mIE != nullptr; }
    // The browser loading the page now, or none.
    IWebBrowser* Browser() const { return mIE.get(); }

signals:
    // The interval was no number of minutes and is now this one.
    void intervalCorrected(const QString& text);

private:
    void probeTick();
    // Starts a browser on the address; fails when it cannot be had or refuses the address.
    Result<void> startBrowser();
    void probeTimedOut();
    void armProbeTick();

    QString PageLoadLogPath;
    MonitorSettings& m_settings;
    DueTimer* Timer4 = nullptr;
    QTimer* m_probeLimit = nullptr;
    QDateTime LastPerformanceTime;
    int64_t PageLoadStart = 0;
    int64_t PageLoadEnd = 0;
    QString PageLoadResult;
    QString m_navigated; // the address the browser was asked to load
    std::unique_ptr<IWebBrowser> mIE;
    LogFileObjects m_log; // LogFileSystem, LogFile and LogStream while a write runs
    LogFailures m_failures;
};
