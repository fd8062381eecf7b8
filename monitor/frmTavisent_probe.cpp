#include "frmTavisent.h"

#include "Clock.h"
#include "CreateObject.h"
#include "IFileSystemObject.h"
#include "IWebBrowser.h"
#include "PerformanceLog.h"
#include "ProbeSchedule.h"
#include "modClearCache.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

void frmTavisent::ReleaseBrowser::operator()(IWebBrowser* browser) const
{
    delete browser;
}

void frmTavisent::Timer4_Timer()
{
    probeTick();
    armProbeTick();
}

void frmTavisent::probeTick()
{
    // A failing step never stops the tick: LastPerformanceTime is already set, so the next probe
    // comes when it is due again.
    const ProbeSchedule::Interval interval = ProbeSchedule::ProbeInterval(Combo1[0]->currentText());
    if (interval.corrected)
        Combo1[0]->setCurrentText(QStringLiteral("30"));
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
    try {
        mIE.reset(CreateObjectAs<IWebBrowser>(QStringLiteral("SHDocVw.InternetExplorer")).release());
        mIE->NavigateStarted = [this] { PageLoadStart = CurrentClock().InstantMs(); };
        mIE->DocumentComplete = [this](ComObject* pDisp, const QString& URL) {
            mIE_DocumentComplete(pDisp, URL);
        };
        // A page that never completes (a script spinning in a loop, a server that never ends the
        // page) is ended before it can hold a core until the next probe.
        m_probeLimit->start();
        mIE->Navigate(Text1[0]->text());
    } catch (const PlatformError&) {
    }
}

void frmTavisent::probeTimedOut()
{
    // The browser ends with its object; nothing is logged, as for any probe that never completes.
    mIE.reset();
}

void frmTavisent::mIE_DocumentComplete(ComObject* pDisp, const QString&)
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

void frmTavisent::LoadFile()
{
    // Whatever goes wrong here, the caller still releases the browser and empties the cache.
    const QString location = mIE ? mIE->LocationURL() : QString();
    const QString loadTime = PerformanceLog::LoadTimeField(PageLoadResult, location);
    try {
        LogFileSystem = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
        if (!LogFileSystem->FileExists(PageLoadLogPath)) {
            LogFileSystem->CreateTextFile(PageLoadLogPath, true, false);
            LogFile = LogFileSystem->GetFile(PageLoadLogPath);
            LogStream = LogFile->OpenAsTextStream(IFile::ForAppending, IFile::TristateFalse);
            LogStream->Write(PerformanceLog::TitleLine());
            LogStream->Close();
            LogStream.reset();
            LogFile.reset();
            LogFileSystem.reset();
            LogFileSystem = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
        }
        LogFile = LogFileSystem->GetFile(PageLoadLogPath);
        LogStream = LogFile->OpenAsTextStream(IFile::ForAppending, IFile::TristateFalse);
        LogStream->Write(PerformanceLog::Entry(CurrentClock().Now(), loadTime, location));
        LogStream->Close();
    } catch (const PlatformError& e) {
        reportLogFailure(PageLoadLogPath, e.Description());
    }
    LogStream.reset();
    LogFile.reset();
    LogFileSystem.reset();
}
