/*
 * Runs the form's probe with the real browser component against a local HTTP server whose routes
 * set the delay, status, body and headers of their answers. The fixture's probe() types an
 * address, ticks the form and waits until it drops its browser, then hands back the last log
 * entry, which loadTime() and address() take apart by column. Other tests use the browser object
 * directly to check its completions, its refusals and the end of its renderer process. The
 * server's request counts show what was fetched and what came from the cache.
 */
#include "Clock.h"
#include "ComponentRecords.h"
#include "CreateObject.h"
#include "FixtureHttpServer.h"
#include "IUrlCache.h"
#include "IWebBrowser.h"
#include "MsgBox.h"
#include "ProbeHttpCache.h"
#include "Sandbox.h"
#include "ScriptedUrlCache.h"
#include "frmTavisent.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

// An upper bound only: the waits return as soon as their condition holds.
constexpr int kLoadLimitMs = 30000;

// True once the process is gone, false when it still runs after `limitMs`.
bool waitForExit(int64_t pid, int limitMs)
{
    // A pidfd becomes readable when its process ends, which also works for a process that is not a
    // direct child, where waitpid would fail.
    const int fd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    // ESRCH means the process was gone before the wait began, which counts as success. Any other
    // failure is reported as still running.
    if (fd < 0)
        return errno == ESRCH;
    // Whichever comes first decides: the notifier ends the loop with 0, the time limit with 1.
    // Events of this thread are still served meanwhile.
    QEventLoop loop;
    QSocketNotifier exited(fd, QSocketNotifier::Read);
    QObject::connect(&exited, &QSocketNotifier::activated, &loop, [&loop] { loop.exit(0); });
    QTimer::singleShot(limitMs, &loop, [&loop] { loop.exit(1); });
    const bool gone = loop.exec() == 0;
    ::close(fd);
    return gone;
}

class RealBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        SetMsgBoxResponder([](const QString&, int, const QString&) { return int(Vb::vbOK); });
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
    }
    void TearDown() override
    {
        // The form, and with it any browser it holds, goes before the cache and the component
        // folder are put back.
        form.reset();
        SetUrlCache(nullptr);
        SetComponentFolder({});
    }

    // Runs one probe of `address` to its completion; the log's last entry.
    QByteArray probe(const QString& address)
    {
        form->Text1[0]->setText(address);
        // Makes the probe due at once, however recently the last one ran.
        form->LastPerformanceTime = ZeroDate();
        form->Timer4_Timer();
        EXPECT_TRUE(form->mIE) << "no browser was made";
        // The form lets go of mIE when a probe completes, so an empty mIE is the sign that the
        // entry can be read. After a timeout the line returned may belong to an earlier probe.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !form->mIE; }, kLoadLimitMs)) << "no completion";
        const QByteArray log = Sandbox::ReadAll(form->PageLoadLogPath);
        return log.mid(log.lastIndexOf("\r\n") + 2);
    }
    // Five places from column 34, so "  812" gives 812. The fixed columns hold for times below
    // 100000 ms, which the wait limit of 30000 ms ensures.
    static int loadTime(const QByteArray& entry) { return entry.mid(34, 5).trimmed().toInt(); }
    static QByteArray address(const QByteArray& entry) { return entry.mid(50); }

    Sandbox sb;
    FixtureHttpServer server;
    std::unique_ptr<frmTavisent> form;
};

} // namespace

TEST_F(RealBrowser, APageAndItsSlowImageAreLoggedAtNoLessThanTheirDelays)
{
    // The image is only asked for once the page has arrived, so the delays add up: 300 + 200 = 500
    // ms at least.
    server.Route("/slow", {300, 200, "text/html", "<html><body><img src=\"/slow.png\"></body></html>", {}});
    server.Route("/slow.png", {200, 200, "image/png", QByteArray(64, '\0'), {}});
    const QByteArray entry = probe(server.Url("/slow"));
    EXPECT_GE(loadTime(entry), 500) << entry.constData();
    EXPECT_LT(loadTime(entry), 10000) << entry.constData();
    EXPECT_EQ(address(entry), server.Url("/slow").toLatin1());
    EXPECT_EQ(server.Requests("/slow.png"), 1);
}

TEST_F(RealBrowser, ARedirectLogsTheFinalAddress)
{
    server.Route("/moved", {0, 302, "text/html", "", {{"Location", "/final"}}});
    server.Route("/final", {0, 200, "text/html", "<html>final</html>", {}});
    const QByteArray entry = probe(server.Url("/moved"));
    EXPECT_EQ(address(entry), server.Url("/final").toLatin1());
    EXPECT_GT(loadTime(entry), 0);
}

TEST_F(RealBrowser, AnUnreachableAddressLogsZeroAndTheErrorPage)
{
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/").arg(FixtureHttpServer::ClosedPort());
    const QByteArray entry = probe(unreachable);
    // The field is compared as text because toInt() would also give 0 for something that is not a
    // number.
    EXPECT_EQ(entry.mid(34, 5), "    0");
    EXPECT_TRUE(address(entry).startsWith(WebBrowserErrorPagePrefix)) << entry.constData();
    EXPECT_TRUE(address(entry).endsWith("#" + unreachable.toLatin1())) << entry.constData();
}

TEST_F(RealBrowser, EachProbeReachesTheServerBecauseTheCacheIsEmptied)
{
    // The server allows reuse for an hour, so a second request can only come from an emptied
    // cache.
    server.Route("/cached",
                 {0, 200, "text/html", "<html>cached</html>", {{"Cache-Control", "max-age=3600"}}});
    probe(server.Url("/cached"));
    probe(server.Url("/cached"));
    EXPECT_EQ(server.Requests("/cached"), 2);
}

TEST_F(RealBrowser, WithoutCleaningTheSecondProbeComesFromTheCache)
{
    // The form's cleaning now goes to an empty scripted cache, so the engine's own entries stay
    // and the second probe sends no request.
    ScriptedUrlCache nothingToClean;
    SetUrlCache(&nothingToClean);
    server.Route("/cached",
                 {0, 200, "text/html", "<html>cached</html>", {{"Cache-Control", "max-age=3600"}}});
    probe(server.Url("/cached"));
    probe(server.Url("/cached"));
    EXPECT_EQ(server.Requests("/cached"), 1);

    // The cache layer lists the engine's real entry, and deleting it sends the next probe out.
    ProbeHttpCache cache;
    QByteArrayList listed;
    for (const auto& e : cache.Entries())
        listed << e.sourceUrl;
    ASSERT_TRUE(listed.contains(server.Url("/cached").toLatin1())) << listed.join(' ').constData();
    // After this deletion the third probe is the second to reach the server.
    EXPECT_TRUE(cache.DeleteUrlCacheEntryA(server.Url("/cached").toLatin1().constData()));
    probe(server.Url("/cached"));
    EXPECT_EQ(server.Requests("/cached"), 2);
}

TEST_F(RealBrowser, TheObjectItselfCompletesOnceAndDroppingItEndsItsRenderer)
{
    // The page and its frame are two documents, yet one completion is expected, and it must name
    // the browser object itself.
    server.Route("/page", {0, 200, "text/html", "<html><iframe src=\"/frame\"></iframe></html>", {}});
    server.Route("/frame", {0, 200, "text/html", "<html>frame</html>", {}});
    auto browser = CreateObjectAs<IWebBrowser>(QStringLiteral("SHDocVw.InternetExplorer"));
    EXPECT_FALSE(browser->Visible());
    std::vector<ComObject*> completions;
    browser->DocumentComplete = [&](ComObject* pDisp, const QString&) { completions.push_back(pDisp); };
    // Without a scheme, as a person types it into an address bar.
    browser->Navigate(QStringLiteral("127.0.0.1:%1/page").arg(server.Port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.empty(); }, kLoadLimitMs));
    QTest::qWait(300); // a second completion would arrive in this time
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0], static_cast<ComObject*>(browser.get()));
    EXPECT_EQ(browser->LocationURL(), server.Url("/page"));

    auto* diagnostics = dynamic_cast<IWebBrowserDiagnostics*>(browser.get());
    ASSERT_NE(diagnostics, nullptr);
    // Read while the browser lives, since the object is gone after the reset below.
    const int64_t renderer = diagnostics->RenderProcessId();
    ASSERT_GT(renderer, 0);
    // Shows that the process really ran; waitForExit would also report success for an id that
    // never existed.
    ASSERT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(renderer)));
    browser.reset();
    EXPECT_TRUE(waitForExit(renderer, 10000)) << "renderer " << renderer << " still runs";
}

TEST_F(RealBrowser, TextThatIsNoAddressIsRefused)
{
    auto browser = CreateObjectAs<IWebBrowser>(QStringLiteral("SHDocVw.InternetExplorer"));
    EXPECT_THROW(browser->Navigate(QString()), PlatformError);
}

TEST_F(RealBrowser, TheProgramEndingWhileAProbeWaitsEndsThePageAndItsRenderer)
{
    // Held back for 20 s, so the page is still loading when the event loop ends.
    server.Route("/hold", {20000, 200, "text/html", "<html>late</html>", {}});
    form->Text1[0]->setText(server.Url("/hold"));
    form->LastPerformanceTime = ZeroDate();
    form->Timer4_Timer();
    auto* diagnostics = dynamic_cast<IWebBrowserDiagnostics*>(form->mIE.get());
    ASSERT_NE(diagnostics, nullptr);
    // The renderer has no id right after Navigate; a value above 0 says it has started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return diagnostics->RenderProcessId() > 0; }, kLoadLimitMs));
    const int64_t renderer = diagnostics->RenderProcessId();
    QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    qApp->exec();
    // The form still holds its browser here, so it is the end of the event loop that must stop the
    // renderer. The object left behind has an empty address and refuses to navigate.
    EXPECT_TRUE(waitForExit(renderer, 10000)) << "renderer " << renderer << " still runs";
    EXPECT_EQ(form->mIE->LocationURL(), QString());
    EXPECT_THROW(form->mIE->Navigate(server.Url("/hold")), PlatformError);
    form.reset();
}

TEST(BrowserComponent, RegistersAndUnregistersItsOwnPath)
{
    Sandbox sb;
    const QString file = QStringLiteral(TAVISENT_BIN_DIR "/shdocvw.dll");
    // Loaded directly rather than through CreateObjectAs, so the two entry points are called by
    // hand and 0 means success.
    QLibrary lib(file);
    ASSERT_TRUE(lib.load()) << qPrintable(lib.errorString());
    auto reg = reinterpret_cast<DllEntryFn>(lib.resolve("DllRegisterServer"));
    auto unreg = reinterpret_cast<DllEntryFn>(lib.resolve("DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    EXPECT_EQ(reg(), 0);
    EXPECT_EQ(ComponentRecords::RegisteredPath("SHDocVw.InternetExplorer"),
              QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(unreg(), 0);
    EXPECT_EQ(ComponentRecords::RegisteredPath("SHDocVw.InternetExplorer"), QString());
}

TEST_F(RealBrowser, ABrowserStillWaitingIsReplacedAndNeverLogged)
{
    server.Route("/hold", {20000, 200, "text/html", "<html>late</html>", {}});
    server.Route("/quick", {0, 200, "text/html", "<html>quick</html>", {}});
    form->Text1[0]->setText(server.Url("/hold"));
    form->LastPerformanceTime = ZeroDate();
    form->Timer4_Timer();
    // Waits until the first request is at the server, so a load really is under way when probe()
    // replaces it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.Requests("/hold") == 1; }, kLoadLimitMs));
    const QByteArray entry = probe(server.Url("/quick"));
    EXPECT_EQ(address(entry), server.Url("/quick").toLatin1());
    // One line break means one entry: the replaced browser left none.
    EXPECT_EQ(Sandbox::ReadAll(form->PageLoadLogPath).count("\r\n"), 1);
}

TEST_F(RealBrowser, AnHttpErrorAnsweredWithThePagesOwnDocumentIsLoggedAsMeasured)
{
    for (const auto& [path, status] :
         {std::pair{QStringLiteral("/broken"), 500}, std::pair{QStringLiteral("/missing"), 404}}) {
        SCOPED_TRACE(status);
        server.Route(path,
                     {200,
                      status,
                      "text/html",
                      "<html><body><h1>" + QByteArray::number(status) + " from the server</h1></body></html>",
                      {}});
        // Both cases write to the same log, so the new entry is counted from here.
        const int linesBefore = int(Sandbox::ReadAll(form->PageLoadLogPath).count("\r\n"));
        const QByteArray entry = probe(server.Url(path));
        EXPECT_EQ(Sandbox::ReadAll(form->PageLoadLogPath).count("\r\n"), linesBefore + 1);
        EXPECT_EQ(address(entry), server.Url(path).toLatin1());
        // The 200 ms delay must appear in the entry: an error status with a body is measured like
        // any page, not logged as 0.
        EXPECT_GE(loadTime(entry), 200) << entry.constData();
        EXPECT_EQ(server.Requests(path), 1);
    }
}

TEST_F(RealBrowser, AnHttpErrorWithoutABodyLogsZeroAndTheErrorPage)
{
    // With no body there is no document to show, so the engine's error page takes over; its
    // address carries the status and, after the #, the address asked for.
    server.Route("/empty", {0, 500, "text/html", "", {}});
    const QByteArray entry = probe(server.Url("/empty"));
    EXPECT_EQ(entry.mid(34, 5), "    0");
    EXPECT_EQ(address(entry),
              (WebBrowserErrorPagePrefix + QStringLiteral("httperror.htm?status=500#") + server.Url("/empty"))
                  .toLatin1())
        << entry.constData();
}
