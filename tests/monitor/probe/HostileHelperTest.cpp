// The page-load probe against browser helpers that do what ours never would: flood their output,
// start processes that leave the helper's tree, grow without bound, send addresses full of control
// characters. Each one ends as a failed load or is logged tamely, and leaves nothing running.

#include "components/shdocvw/HelperProcess.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IWebBrowser.h"
#include "tests/monitor/probe/ProcessTree.h"
#include "tests/monitor/probe/RealProbe.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace
{

struct HostileScript {
    const char* name;
    // What the helper does once it was asked to navigate and said it started; "$addr" is the address.
    QByteArray afterStart;
    const char* reason; // the failed load's reason, or "" when the load completes
};

void PrintTo(const HostileScript& h, std::ostream* os)
{
    *os << h.name;
}

// The probe with a copy of the library whose helper is a script of the test's.
class HostileHelper : public RealProbe, public ::testing::WithParamInterface<HostileScript>
{
protected:
    void TearDown() override
    {
        RemoveComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"));
        RealProbe::TearDown();
    }

    void useHelper(const QByteArray& afterStart)
    {
        const QString folder = sb.Root() + QStringLiteral("/hostile");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVISENT_BIN_DIR "/shdocvw.dll"), folder + "/shdocvw.dll"));
        Sandbox::WriteAll(folder + "/TavisentBrowser", "#!/bin/sh\necho hello 1\nread word addr\n"
                                                       "echo \"started $addr\"\n" +
                                                           afterStart + "\n");
        ASSERT_TRUE(QFile::setPermissions(folder + "/TavisentBrowser",
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        library = std::make_unique<QLibrary>(folder + "/shdocvw.dll");
        auto factory = reinterpret_cast<TavisentFactoryFn>(library->resolve(TAVISENT_FACTORY_SYMBOL));
        ASSERT_NE(factory, nullptr) << qPrintable(library->errorString());
        InstallComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"), [factory] {
            return std::unique_ptr<ComObject>(factory("SHDocVw.InternetExplorer"));
        });
    }
    QString grandchildFile() const { return sb.Root() + QStringLiteral("/grandchild"); }

    std::unique_ptr<QLibrary> library;
};

} // namespace

TEST_P(HostileHelper, EndsAsAFailedLoadOrIsLoggedTamelyAndLeavesNothingRunning)
{
    const HostileScript& h = GetParam();
    QByteArray script = h.afterStart;
    script.replace("GRANDCHILD", QFile::encodeName(grandchildFile()));
    ASSERT_NO_FATAL_FAILURE(useHelper(script));
    const QString page = server.Url("/page");
    const QByteArray entry = probe(page);
    if (*h.reason) {
        EXPECT_EQ(loadTimeField(entry), "    0");
        EXPECT_EQ(address(entry),
                  (WebBrowserErrorPagePrefix +
                   QStringLiteral("helpererror.htm?reason=%1#").arg(QLatin1String(h.reason)) + page)
                      .toLatin1());
    } else {
        EXPECT_EQ(address(entry), page.toLatin1());
    }
    for (const char c : entry)
        EXPECT_TRUE(uchar(c) >= 0x20 && uchar(c) != 0x7f)
            << "a control character in the log: " << int(uchar(c));
    if (QFile::exists(grandchildFile())) {
        const pid_t grandchild = pid_t(Sandbox::ReadAll(grandchildFile()).trimmed().toLong());
        ASSERT_GT(grandchild, 0);
        EXPECT_TRUE(ProcessTree::AllGoneWithin({grandchild}, HelperProcess::EndGraceMs + 5000))
            << "the helper's grandchild " << grandchild << " still runs";
        ::kill(grandchild, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HostileHelper,
    ::testing::Values(
        HostileScript{"FloodsWithoutLineEnds", "exec tr '\\000' a < /dev/zero", "flood"},
        HostileScript{"FloodsAliveLines", "exec yes alive", "flood"},
        HostileScript{
            "CompletesWithControlCharacters",
            "printf 'complete \\r\\033[2J\\007%s\\r\\n' \"$(head -c 60000 /dev/zero | tr '\\000' A)\"\n"
            "read rest",
            ""},
        HostileScript{"LeavesAGrandchildInANewSession",
                      "(setsid sleep 300 </dev/null >/dev/null 2>&1 & echo $! > GRANDCHILD)\n"
                      "echo \"complete $addr\"\nread rest",
                      ""},
        // Forks twice, starts a session of its own and clears its environment, so that neither its
        // parent nor a mark ties it to the helper any more.
        HostileScript{"LeavesAGrandchildWithoutItsEnvironmentInANewSession",
                      "(env -i /usr/bin/python3 -c 'import os, time\nos.setsid()\n"
                      "open(\"GRANDCHILD.tmp\", \"w\").write(str(os.getpid()))\n"
                      "os.rename(\"GRANDCHILD.tmp\", \"GRANDCHILD\")\ntime.sleep(300)' "
                      "</dev/null >/dev/null 2>&1 &)\n"
                      "while [ ! -e GRANDCHILD ]; do sleep 0.05; done\n"
                      "echo \"complete $addr\"\nread rest",
                      ""}),
    [](const ::testing::TestParamInfo<HostileScript>& info) { return std::string(info.param.name); });

namespace
{
long residentKiB()
{
    for (const QByteArray& line : Sandbox::ReadAll(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

// A helper that floods its output once it was released: nothing of it is kept, and it is ended at
// once rather than at the end of its grace.
TEST_F(HostileHelper, AFloodAfterReleaseIsNotBufferedAndEndsTheHelper)
{
    ASSERT_NO_FATAL_FAILURE(useHelper("echo \"complete $addr\"\nread rest\nexec yes alive"));
    const long before = residentKiB();
    const QByteArray entry = probe(server.Url("/page"));
    EXPECT_EQ(address(entry), server.Url("/page").toLatin1());
    EXPECT_TRUE(ProcessTree::AllGoneWithin(ProcessTree::Children(getpid()), HelperProcess::EndGraceMs / 2))
        << "the flooding helper was left to its grace";
    EXPECT_LT(residentKiB() - before, 64 * 1024) << "the flood was kept in memory";
}

// A helper whose processes together grow past the limit is ended while it loads, as a failed load.
TEST(HelperMemory, AHelperPastItsMemoryLimitIsEnded)
{
    Sandbox sb;
    const QString program = sb.Root() + QStringLiteral("/growing");
    Sandbox::WriteAll(program, "#!/bin/sh\necho hello 1\n"
                               "exec python3 -c 'import time\nb = bytearray(200 << 20)\n"
                               "for i in range(0, len(b), 4096): b[i] = 1\ntime.sleep(60)'\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QByteArray reason;
    auto helper = std::make_unique<HelperProcess>(
        program, HelperProcess::Events{{}, [&](const QByteArray& r, const QString&) { reason = r; }},
        64 << 20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reason.isEmpty(); }, 15000)) << "the helper was not ended";
    EXPECT_EQ(reason, "memory");
    helper.reset();
    EXPECT_TRUE(ProcessTree::AllGoneWithin(ProcessTree::Children(getpid()), 5000));
}

// A page that opens windows in a loop opens none: script gets no window back, and no window's page
// is ever requested.
TEST_F(RealProbe, APageOpeningWindowsInALoopOpensNone)
{
    server.Route("/storm", {0,
                            200,
                            "text/html",
                            "<html><body><script>let opened = 0;"
                            "for (let i = 0; i < 200; ++i) if (window.open('/popup?' + i)) ++opened;"
                            "new Image().src = opened ? '/opened-some' : '/opened-none';"
                            "setInterval(() => window.open('/popup'), 1);</script>storm</body></html>",
                            {}});
    server.Route("/popup", {0, 200, "text/html", "<html>popup</html>", {}});
    server.Route("/opened-some", {0, 200, "image/png", QByteArray(8, '\0'), {}});
    server.Route("/opened-none", {0, 200, "image/png", QByteArray(8, '\0'), {}});
    const QByteArray entry = probe(server.Url("/storm"));
    EXPECT_EQ(address(entry), server.Url("/storm").toLatin1());
    QTest::qWait(300);
    EXPECT_EQ(server.Requests("/popup"), 0);
    EXPECT_EQ(server.Requests("/opened-some"), 0) << "script was handed the windows it opened";
    EXPECT_EQ(server.Requests("/opened-none"), 1);
}
