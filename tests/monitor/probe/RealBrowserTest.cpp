/*
 * Drives the real browser component, both through the probe and directly, against a loopback
 * server with chosen delays and answers. Most tests set up routes, run a probe and then compare
 * the logged time and address with what the server was told to do and how often it was asked.
 * Others watch the helper and renderer processes through /proc, to see that they end when the
 * browser is dropped, the program quits or the helper fails. The remaining ones cover registration
 * and which libraries get mapped into this process.
 */
#include "platform/core/CreateObject.h"
#include "platform/core/ProbeHttpCache.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/interfaces/IUrlCache.h"
#include "platform/interfaces/IWebBrowser.h"
#include "platform/interfaces/PlatformError.h"
#include "tests/monitor/probe/ProcessTree.h"
#include "tests/monitor/probe/RealProbe.h"
#include "tests/monitor/probe/ScriptedUrlCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RealBrowser : public RealProbe
{
};

// The one helper this process runs now; 0 when there is none or more than one.
pid_t onlyHelper()
{
    // Zero stands for "not exactly one", so a caller must check it before using the result as a
    // process id.
    const QList<pid_t> helpers = ProcessTree::OwnHelpers();
    return helpers.size() == 1 ? helpers[0] : 0;
}

} // namespace

TEST_F(RealBrowser, APageAndItsSlowImageAreLoggedAtNoLessThanTheirDelays)
{
    // The image is only known once the page has arrived, so the delays add up: 300 + 200 = 500 ms
    // at the least.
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
    // Characters 34 to 38 of an entry hold the load time; a failed load is logged there as zero.
    EXPECT_EQ(entry.mid(34, 5), "    0");
    EXPECT_TRUE(address(entry).startsWith(WebBrowserErrorPagePrefix)) << entry.constData();
    EXPECT_TRUE(address(entry).endsWith("#" + unreachable.toLatin1())) << entry.constData();
}

TEST_F(RealBrowser, EachProbeReachesTheServerBecauseTheCacheIsEmptied)
{
    // The reply may be reused for an hour, so a second request can only reach the server if the
    // stored copy was removed between the probes.
    server.Route("/cached",
                 {0, 200, "text/html", "<html>cached</html>", {{"Cache-Control", "max-age=3600"}}});
    probe(server.Url("/cached"));
    probe(server.Url("/cached"));
    EXPECT_EQ(server.Requests("/cached"), 2);
}

TEST_F(RealBrowser, WithoutCleaningTheSecondProbeComesFromTheCache)
{
    // The scripted cache is empty, so cleaning finds nothing to delete and the engine's own cache
    // stays as it is. It is passed by address and must outlive the probes below.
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
    // Checked before the delete, so that the extra request at the end can be put down to removing
    // an entry that was really there.
    ASSERT_TRUE(listed.contains(server.Url("/cached").toLatin1())) << listed.join(' ').constData();
    EXPECT_TRUE(cache.DeleteUrlCacheEntryA(server.Url("/cached").toLatin1().constData()));
    probe(server.Url("/cached"));
    EXPECT_EQ(server.Requests("/cached"), 2);
}

TEST_F(RealBrowser, TheObjectItselfCompletesOnceAndDroppingItEndsItsRenderer)
{
    // The frame loads a document of its own, which must not be reported as a second completion.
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
    // The id is copied out because diagnostics points into the browser object and dangles after
    // the reset below.
    const int64_t renderer = diagnostics->RenderProcessId();
    ASSERT_GT(renderer, 0);
    // Shows that the renderer was running; a process id that never existed would also count as
    // gone later.
    ASSERT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(renderer)));
    browser.reset();
    EXPECT_TRUE(ProcessTree::AllGoneWithin({pid_t(renderer)}, 10000))
        << "renderer " << renderer << " still runs";
}

TEST_F(RealBrowser, TextThatIsNoAddressIsRefused)
{
    auto browser = CreateObjectAs<IWebBrowser>(QStringLiteral("SHDocVw.InternetExplorer"));
    EXPECT_THROW(browser->Navigate(QString()), PlatformError);
}

TEST_F(RealBrowser, TheProgramEndingWhileAProbeWaitsEndsThePageAndItsRenderer)
{
    // The answer takes 20 seconds, so the page cannot complete before the program is told to quit.
    server.Route("/hold", {20000, 200, "text/html", "<html>late</html>", {}});
    startProbe(server.Url("/hold"));
    auto* diagnostics = dynamic_cast<IWebBrowserDiagnostics*>(part->Browser());
    ASSERT_NE(diagnostics, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return diagnostics->RenderProcessId() > 0; }, kLoadLimitMs));
    const int64_t renderer = diagnostics->RenderProcessId();
    // quit() has no effect without a running event loop, so it is queued first and fires 200 ms
    // into exec().
    QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    qApp->exec();
    EXPECT_TRUE(ProcessTree::AllGoneWithin({pid_t(renderer)}, 10000))
        << "renderer " << renderer << " still runs";
    // The browser object outlives the shutdown but is spent: it has no address and refuses to
    // navigate. The part is then dropped to show that destroying it in this state still works.
    EXPECT_EQ(part->Browser()->LocationURL(), QString());
    EXPECT_THROW(part->Browser()->Navigate(server.Url("/hold")), PlatformError);
    part.reset();
}

TEST(BrowserComponent, RegistersAndUnregistersItsOwnPath)
{
    Sandbox sb;
    const QString file = QStringLiteral(TAVISENT_BIN_DIR "/shdocvw.dll");
    QLibrary lib(file);
    ASSERT_TRUE(lib.load()) << qPrintable(lib.errorString());
    auto reg = reinterpret_cast<DllEntryFn>(lib.resolve("DllRegisterServer"));
    auto unreg = reinterpret_cast<DllEntryFn>(lib.resolve("DllUnregisterServer"));
    // resolve() returns null for a symbol it does not find, so both are checked before they are
    // called.
    ASSERT_TRUE(reg && unreg);
    EXPECT_EQ(reg(), 0);
    EXPECT_EQ(ComponentRecords::RegisteredPath("SHDocVw.InternetExplorer"),
              QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(unreg(), 0);
    // QString compares null and empty as equal, so either one counts as unregistered here.
    EXPECT_EQ(ComponentRecords::RegisteredPath("SHDocVw.InternetExplorer"), QString());
}

TEST_F(RealBrowser, ABrowserStillWaitingIsReplacedAndNeverLogged)
{
    server.Route("/hold", {20000, 200, "text/html", "<html>late</html>", {}});
    server.Route("/quick", {0, 200, "text/html", "<html>quick</html>", {}});
    startProbe(server.Url("/hold"));
    // Waits until the server has the first request, so that the second probe replaces a load that
    // is really under way.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.Requests("/hold") == 1; }, kLoadLimitMs));
    const QByteArray entry = probe(server.Url("/quick"));
    EXPECT_EQ(address(entry), server.Url("/quick").toLatin1());
    // Each entry ends in one line break, so a count of 1 means the replaced probe wrote nothing.
    EXPECT_EQ(Sandbox::ReadAll(part->LogPath()).count("\r\n"), 1);
}

TEST_F(RealBrowser, AnHttpErrorAnsweredWithThePagesOwnDocumentIsLoggedAsMeasured)
{
    // The status alone does not make a load fail: with a body, the server's own document is shown
    // and its time and address are logged. An error answer with an empty body is handled
    // differently, as the next test shows.
    for (const auto& [path, status] :
         {std::pair{QStringLiteral("/broken"), 500}, std::pair{QStringLiteral("/missing"), 404}}) {
        SCOPED_TRACE(status);
        server.Route(path,
                     {200,
                      status,
                      "text/html",
                      "<html><body><h1>" + QByteArray::number(status) + " from the server</h1></body></html>",
                      {}});
        // Both statuses write to the same log, so growth is compared and not the total.
        const int linesBefore = int(Sandbox::ReadAll(part->LogPath()).count("\r\n"));
        const QByteArray entry = probe(server.Url(path));
        EXPECT_EQ(Sandbox::ReadAll(part->LogPath()).count("\r\n"), linesBefore + 1);
        EXPECT_EQ(address(entry), server.Url(path).toLatin1());
        EXPECT_GE(loadTime(entry), 200) << entry.constData();
        EXPECT_EQ(server.Requests(path), 1);
    }
}

TEST_F(RealBrowser, AnHttpErrorWithoutABodyLogsZeroAndTheErrorPage)
{
    server.Route("/empty", {0, 500, "text/html", "", {}});
    const QByteArray entry = probe(server.Url("/empty"));
    EXPECT_EQ(entry.mid(34, 5), "    0");
    // With no document to show, the error page takes its place; its address holds the status and,
    // after the '#', the page that was asked for.
    EXPECT_EQ(address(entry),
              (WebBrowserErrorPagePrefix + QStringLiteral("httperror.htm?status=500#") + server.Url("/empty"))
                  .toLatin1())
        << entry.constData();
}

TEST_F(RealBrowser, NavigateStartedComesOnceBeforeThePageIsAskedForAndBeforeItCompletes)
{
    server.Route("/page", {300, 200, "text/html", "<html>page</html>", {}});
    auto browser = CreateObjectAs<IWebBrowser>(QStringLiteral("SHDocVw.InternetExplorer"));
    QStringList events;
    QElapsedTimer clock;
    clock.start();
    // Minus one marks an event that has not come, because zero is a possible clock reading.
    qint64 startedAt = -1;
    qint64 completedAt = -1;
    int requestsAtStart = -1;
    browser->NavigateStarted = [&] {
        events << QStringLiteral("started");
        startedAt = clock.elapsed();
        // Read inside the handler: a count of zero at that moment shows that the event precedes
        // the page's request.
        requestsAtStart = server.Requests("/page");
    };
    browser->DocumentComplete = [&](ComObject*, const QString&) {
        events << QStringLiteral("complete");
        completedAt = clock.elapsed();
    };
    // Asked for at once, while the helper is still starting.
    browser->Navigate(server.Url("/page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completedAt >= 0; }, kLoadLimitMs));
    QTest::qWait(300); // a second event would arrive in this time
    EXPECT_EQ(events, QStringList({QStringLiteral("started"), QStringLiteral("complete")}));
    EXPECT_EQ(requestsAtStart, 0);
    // The page's own delay lies inside what a probe measures from this event on.
    EXPECT_GE(completedAt - startedAt, 300);
}

namespace
{

struct HelperFault {
    const char* name;
    int signal;
    const char* reason; // in the error page's address
};

void PrintTo(const HelperFault& f, std::ostream* os)
{
    *os << f.name;
}

class RealBrowserHelperFault : public RealProbe, public ::testing::WithParamInterface<HelperFault>
{
};

} // namespace

// A helper that dies, or stops answering for the silence limit, ends the probe under way as a
// failed load; the load itself would have taken a minute.
TEST_P(RealBrowserHelperFault, TheProbeUnderWayLogsTheFailedLoadAndTheHelperIsGone)
{
    // The page is held for 60 seconds while the wait below allows 30, so a completion in that time
    // can only come from the fault.
    server.Route("/hold", {60000, 200, "text/html", "<html>late</html>", {}});
    startProbe(server.Url("/hold"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.Requests("/hold") == 1; }, kLoadLimitMs));
    const pid_t helper = onlyHelper();
    // Must come before the signal, since kill() with process id 0 would signal this test's whole
    // process group.
    ASSERT_GT(helper, 0);
    // SIGSEGV ends the helper, so its exit can be noticed; SIGSTOP leaves it alive but silent, so
    // only its silence gives it away.
    ASSERT_EQ(::kill(helper, GetParam().signal), 0);
    ASSERT_TRUE(waitForCompletion(30000)) << "the probe did not end with its helper";
    const QByteArray entry = lastEntry();
    EXPECT_EQ(loadTimeField(entry), "    0");
    EXPECT_EQ(address(entry),
              (WebBrowserErrorPagePrefix +
               QStringLiteral("helpererror.htm?reason=%1#").arg(QLatin1String(GetParam().reason)) +
               server.Url("/hold"))
                  .toLatin1());
    // A stopped process does not count as gone, so in the SIGSTOP case this holds only once the
    // helper has really been ended.
    EXPECT_TRUE(ProcessTree::AllGoneWithin({helper}, 10000)) << "the helper still runs";
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, RealBrowserHelperFault,
                         ::testing::Values(HelperFault{"Crashes", SIGSEGV, "crashed"},
                                           HelperFault{"StopsAnswering", SIGSTOP, "unresponsive"}),
                         [](const ::testing::TestParamInfo<HelperFault>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RealBrowser, TenProbesLeaveNeitherTheEngineNorGlInTheProbingProcess)
{
    server.Route("/page", {0, 200, "text/html", "<html><body><img src=\"/page.png\"></body></html>", {}});
    server.Route("/page.png", {0, 200, "image/png", QByteArray(64, '\0'), {}});
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const QByteArray entry = probe(server.Url("/page"));
        // Each probe must have loaded its page, or the check for mapped libraries would say
        // nothing about real use.
        ASSERT_EQ(address(entry), server.Url("/page").toLatin1());
    }
    EXPECT_EQ(ProcessTree::MappedLibraries(getpid(), ProcessTree::EngineAndGlLibraries()),
              QList<QByteArray>());
    // Between probes no engine process is left.
    EXPECT_TRUE(ProcessTree::AllGoneWithin(ProcessTree::OwnHelpers(), 10000));
}

// Registers without creating a browser, so whatever is mapped here came with loading the library
// itself.
TEST(BrowserComponent, RegisteringItMapsNeitherTheEngineNorGl)
{
    Sandbox sb;
    QLibrary lib(QStringLiteral(TAVISENT_BIN_DIR "/shdocvw.dll"));
    ASSERT_TRUE(lib.load()) << qPrintable(lib.errorString());
    auto reg = reinterpret_cast<DllEntryFn>(lib.resolve("DllRegisterServer"));
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg(), 0);
    EXPECT_EQ(ProcessTree::MappedLibraries(getpid(), ProcessTree::EngineAndGlLibraries()),
              QList<QByteArray>());
    // This one is mapped (earlier tests of the run may have left copies of their own loaded).
    const QByteArray loaded = QFileInfo(lib.fileName()).canonicalFilePath().toLocal8Bit();
    // Counterpart to the check above: the same lookup does find a library that is loaded, so the
    // empty result there means something.
    EXPECT_TRUE(ProcessTree::MappedLibraries(getpid(), {"shdocvw.dll"}).contains(loaded))
        << loaded.constData();
}
