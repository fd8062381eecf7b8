#include "components/shdocvw/HelperProcess.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IWebBrowser.h"
#include "tests/monitor/probe/ProcessTree.h"
#include "tests/monitor/probe/RealProbe.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class BrowserHelper : public RealProbe
{
protected:
    std::unique_ptr<IWebBrowser> makeBrowser()
    {
        return CreateObjectAs<IWebBrowser>(QStringLiteral("SHDocVw.InternetExplorer"));
    }
};

// A holder program with one browser of the build's shdocvw.dll, navigating to `address`.
class Holder
{
public:
    explicit Holder(const QString& address)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TAVISENT_BIN_DIR "/probe_browser_holder"),
                        {QStringLiteral(TAVISENT_BIN_DIR "/shdocvw.dll"), address});
    }
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Waits for the holder to say `line`.
    bool said(const QByteArray& line, int limitMs)
    {
        return QTest::qWaitFor(
                   [&] {
                       m_said += m_process.readAllStandardOutput();
                       return m_said.split('\n').contains(line) || m_process.state() == QProcess::NotRunning;
                   },
                   limitMs) &&
               m_said.split('\n').contains(line);
    }
    pid_t pid() const { return pid_t(m_process.processId()); }
    void killHard()
    {
        ::kill(pid(), SIGKILL);
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    QByteArray m_said;
};

// Once this process is their subreaper, processes left without a parent come to it instead of the
// system's first process, so a test sees each of them, even one started after the test looked.
// True when all have ended within `limitMs`; their exit status is collected. The test is over only
// when the kernel says this process has no child left at all: a walk of /proc is no snapshot, and
// may miss a process whose parent ends while the walk reads them.
bool orphansGoneWithin(int limitMs)
{
    return QTest::qWaitFor(
        [] {
            for (;;) {
                const pid_t reaped = waitpid(-1, nullptr, WNOHANG);
                if (reaped > 0)
                    continue;
                return reaped < 0 && errno == ECHILD;
            }
        },
        limitMs);
}

} // namespace

namespace
{

struct PageUnderWay {
    const char* name;
    FixtureHttpServer::Reply reply;
};

void PrintTo(const PageUnderWay& p, std::ostream* os)
{
    *os << p.name;
}

class BrowserHelperRelease : public BrowserHelper, public ::testing::WithParamInterface<PageUnderWay>
{
};

} // namespace

TEST_P(BrowserHelperRelease, ReleasingTheBrowserEndsItsHelperAndEveryEngineProcess)
{
    server.Route("/page", GetParam().reply);
    auto browser = makeBrowser();
    bool started = false;
    browser->NavigateStarted = [&] { started = true; };
    browser->Navigate(server.Url("/page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started && server.Requests("/page") == 1; }, kLoadLimitMs));
    QTest::qWait(500); // the page is under way: held back by the server, or spinning in its script
    const QList<pid_t> helpers = ProcessTree::OwnHelpers();
    ASSERT_EQ(helpers.size(), 1);
    const QList<pid_t> tree = helpers + ProcessTree::Descendants(helpers[0]);
    ASSERT_GT(tree.size(), 1) << "the helper runs no engine process";
    browser.reset();
    // By itself, once its pipe closed: well before the grace after which it would be killed.
    EXPECT_TRUE(ProcessTree::AllGoneWithin(tree, HelperProcess::EndGraceMs / 2));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BrowserHelperRelease,
    ::testing::Values(
        PageUnderWay{"HeldBackByTheServer", {20000, 200, "text/html", "<html>late</html>", {}}},
        PageUnderWay{"SpinningInItsScript",
                     {0, 200, "text/html", "<html><body><script>for (;;) {}</script></body></html>", {}}}),
    [](const ::testing::TestParamInfo<PageUnderWay>& info) { return std::string(info.param.name); });

TEST_F(BrowserHelper, DroppedWhileItsHelperStartsItRaisesNothingAndItsHelperEnds)
{
    server.Route("/page", {0, 200, "text/html", "<html>page</html>", {}});
    auto events = std::make_shared<int>(0);
    auto browser = makeBrowser();
    browser->NavigateStarted = [events] { ++*events; };
    browser->DocumentComplete = [events](ComObject*, const QString&) { ++*events; };
    browser->Navigate(server.Url("/page"));
    // Started, but not yet an engine: the program file may not even be executed yet.
    const QList<pid_t> children = ProcessTree::Children(getpid());
    ASSERT_FALSE(children.isEmpty());
    browser.reset();
    EXPECT_TRUE(ProcessTree::AllGoneWithin(children, 10000));
    QTest::qWait(500);
    EXPECT_EQ(*events, 0);
}

TEST_F(BrowserHelper, AnOwnerKilledMidProbeLeavesNoHelperBehind)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    server.Route("/hold", {20000, 200, "text/html", "<html>late</html>", {}});
    Holder holder(server.Url("/hold"));
    ASSERT_TRUE(holder.said("started", kLoadLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.Requests("/hold") == 1; }, kLoadLimitMs));
    ASSERT_EQ(ProcessTree::Helpers(holder.pid()).size(), 1);
    holder.killHard();
    EXPECT_TRUE(orphansGoneWithin(5000)) << ProcessTree::Descendants(getpid()).size() << " processes stay";
}

TEST_F(BrowserHelper, AnOwnerKilledWhileItsHelperStartsLeavesNoHelperBehind)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    server.Route("/page", {0, 200, "text/html", "<html>page</html>", {}});
    Holder holder(server.Url("/page"));
    ASSERT_TRUE(holder.said("made", kLoadLimitMs));
    holder.killHard();
    EXPECT_TRUE(orphansGoneWithin(5000)) << ProcessTree::Descendants(getpid()).size() << " processes stay";
}

namespace
{

struct WrongHelper {
    const char* name;
    QByteArray script;  // what the program beside the library does
    const char* reason; // in the error page's address
};

void PrintTo(const WrongHelper& w, std::ostream* os)
{
    *os << w.name;
}

class BrowserWrongHelper : public BrowserHelper, public ::testing::WithParamInterface<WrongHelper>
{
};

} // namespace

// A copy of the library whose folder holds another program under the helper's name.
TEST_P(BrowserWrongHelper, TheNavigationEndsAsAFailedLoad)
{
    const QString folder = sb.Root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVISENT_BIN_DIR "/shdocvw.dll"), folder + "/shdocvw.dll"));
    Sandbox::WriteAll(folder + "/TavisentBrowser", "#!/bin/sh\n" + GetParam().script + "\n");
    ASSERT_TRUE(QFile::setPermissions(folder + "/TavisentBrowser",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QLibrary library(folder + "/shdocvw.dll");
    auto factory = reinterpret_cast<TavisentFactoryFn>(library.resolve(TAVISENT_FACTORY_SYMBOL));
    ASSERT_NE(factory, nullptr) << qPrintable(library.errorString());
    std::unique_ptr<ComObject> object(factory("SHDocVw.InternetExplorer"));
    auto* browser = dynamic_cast<IWebBrowser*>(object.get());
    ASSERT_NE(browser, nullptr);
    QStringList events;
    QString completedAt;
    browser->NavigateStarted = [&] { events << QStringLiteral("started"); };
    browser->DocumentComplete = [&](ComObject* pDisp, const QString& url) {
        events << QStringLiteral("complete");
        completedAt = url;
        EXPECT_EQ(pDisp, object.get());
    };
    browser->Navigate(server.Url("/page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completedAt.isEmpty(); }, 10000));
    EXPECT_EQ(events, QStringList({QStringLiteral("started"), QStringLiteral("complete")}));
    EXPECT_EQ(completedAt,
              WebBrowserErrorPagePrefix +
                  QStringLiteral("helpererror.htm?reason=%1#").arg(QLatin1String(GetParam().reason)) +
                  server.Url("/page"));
    EXPECT_EQ(browser->LocationURL(), completedAt);
    EXPECT_EQ(server.Requests("/page"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, BrowserWrongHelper,
    ::testing::Values(WrongHelper{"OfAnotherVersion", "echo hello 0; exec sleep 30", "mismatch"},
                      WrongHelper{"SpeakingAnotherLanguage", "echo Hi; exec sleep 30", "mismatch"},
                      WrongHelper{"EndingAtOnce", "exit 3", "ended"}),
    [](const ::testing::TestParamInfo<WrongHelper>& info) { return std::string(info.param.name); });
