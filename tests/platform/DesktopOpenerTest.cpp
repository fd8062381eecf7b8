/*
 * Runs the desktop opener against shell scripts planted as xdg-open in a sandbox folder and checks
 * what comes back through the failure callback. A test that starts a script builds the Sandbox
 * first, then an OpenerEnvironment, and only then changes PATH, so the change is undone when the
 * environment object goes. The callback counts its calls and keeps the last reason in an Outcome.
 * Reports are expected on the event loop, so the tests look for a count of zero straight after
 * Open and then let QTest::qWaitFor run the loop until something arrives.
 */
#include "platform/ui/DesktopOpener.h"
#include "tests/common/Sandbox.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace
{

// The variables xdg-open reads to pick a desktop and a browser, and PATH; put back afterwards.
class OpenerEnvironment
{
public:
    OpenerEnvironment()
    {
        // An unset variable is saved as nullopt and an empty one as an empty array, so the
        // destructor can unset the first and put back the second.
        for (const char* name : kNames)
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                       : std::nullopt);
        // No desktop: xdg-open falls to its generic method, and without a display, to browsers that
        // this machine does not have.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "BROWSER", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            qunsetenv(name);
    }
    ~OpenerEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // Puts `folder` first on PATH, or makes it the whole PATH.
    static void SearchFirst(const QString& folder, bool only = false)
    {
        // The colon is added only together with the old PATH: /s/bin before /usr/bin gives
        // /s/bin:/usr/bin, and with `only` just /s/bin. A colon left at the end would count as an
        // empty entry, which means the current folder.
        const QByteArray rest = only ? QByteArray() : ':' + qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(folder) + rest);
    }

private:
    // Must hold each variable the constructor clears, and PATH for SearchFirst; a name missing
    // here would stay changed for the tests that run afterwards.
    static constexpr const char* kNames[] = {
        "PATH",    "DISPLAY",         "WAYLAND_DISPLAY",  "XDG_CURRENT_DESKTOP",
        "BROWSER", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"};
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// An opener program of the test's own, named xdg-open, in `folder`.
void writeOpener(const QString& folder, const QByteArray& body)
{
    const QString path = folder + QStringLiteral("/xdg-open");
    Sandbox::WriteAll(path, "#!/bin/sh\n" + body);
    // Without the execute bit the script could not be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// `calls` tells no report, one report and repeated reports apart; `reason` is the text of the
// latest one.
struct Outcome {
    int calls = 0;
    QString reason;
};

// Opens `path` with the desktop's opener, listening for a failure.
void open(const QString& path, Outcome& outcome, QObject* context = nullptr)
{
    // The callback holds a reference to `outcome` after this function has returned, so the
    // caller's Outcome must outlive any report still to come. The DesktopOpener is a temporary
    // that is gone at the end of the statement, and the later report must not need it.
    DesktopOpener().Open(path, context, [&outcome](const QString& reason) {
        ++outcome.calls;
        outcome.reason = reason;
    });
}

} // namespace

// Each way the desktop can fail to open the file reaches the caller with a reason that says why.
struct FailureCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* opener; // the body of a fake xdg-open; nullptr: the real one; "": none at all
    const char* reasonStart;
    // Looked for anywhere in the reason, after FILE is replaced by the opened path; "" matches
    // every reason.
    const char* reasonDetail;
};

class DesktopOpenerFails : public testing::TestWithParam<FailureCase>
{
};

TEST_P(DesktopOpenerFails, ReachesTheCallerWithItsReason)
{
    const FailureCase& c = GetParam();
    Sandbox sb;
    OpenerEnvironment env;
    const QString bin = sb.Root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    if (c.opener == nullptr && !QFile::exists(QStringLiteral("/usr/bin/xdg-open")))
        GTEST_SKIP() << "xdg-utils is not installed";
    // A null opener leaves PATH alone. An empty one leaves `bin` empty and makes it the whole
    // PATH, so a search finds no xdg-open. A script body is written to `bin`, which then comes
    // before the rest of PATH.
    if (c.opener != nullptr && *c.opener != '\0')
        writeOpener(bin, c.opener);
    if (c.opener != nullptr)
        OpenerEnvironment::SearchFirst(bin, *c.opener == '\0');
    const QString file = sb.ProgramFolder() + QStringLiteral("/Tavisent.log");
    Sandbox::WriteAll(file, "entry\r\n");

    Outcome outcome;
    open(file, outcome);
    EXPECT_EQ(outcome.calls, 0) << "the failure must come on the event loop, not inside Open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 10000)) << "no failure was reported";
    // Runs the loop a little longer, so that a second report of the same failure would be counted.
    QTest::qWait(50);
    EXPECT_EQ(outcome.calls, 1);
    const QString want = QString::fromLatin1(c.reasonDetail).replace(QStringLiteral("FILE"), file);
    EXPECT_TRUE(outcome.reason.startsWith(QLatin1String(c.reasonStart))) << outcome.reason.toStdString();
    EXPECT_TRUE(outcome.reason.contains(want)) << outcome.reason.toStdString();
}

// TheApplicationFails prints two lines and exits with 4: the reason must hold a colon followed by
// the second line. UnknownStatusNoWords prints nothing, so the status 9 itself has to appear in
// the text. OpenerCrashes ends by a signal and must be told apart from an exit status.
INSTANTIATE_TEST_SUITE_P(
    Desktop, DesktopOpenerFails,
    testing::Values(
        // The real xdg-open of a machine without a desktop: no method for a text file.
        FailureCase{"NoApplicationForTheFile", nullptr,
                    "the desktop has no application for this kind of file",
                    "xdg-open: no method available for opening 'FILE'"},
        FailureCase{"NoOpenerInstalled", "", "the desktop's opener xdg-open cannot be started", ""},
        FailureCase{"TheApplicationFails",
                    "echo 'starting' >&2\necho 'gio: No application is registered' >&2\nexit 4\n",
                    "the application for this kind of file failed", ": gio: No application is registered"},
        FailureCase{"UnknownStatusNoWords", "exit 9\n", "the desktop's opener ended with status 9", ""},
        FailureCase{"OpenerCrashes", "kill -SEGV $$\n", "the desktop's opener xdg-open crashed", ""}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(DesktopOpener, HandsThePathOverAsOneArgumentAndASuccessIsSilent)
{
    Sandbox sb;
    OpenerEnvironment env;
    const QString bin = sb.Root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // Tells what it got, one argument a line, and succeeds.
    writeOpener(bin, "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\nexit 0\n");
    OpenerEnvironment::SearchFirst(bin);
    // A shell that parsed this name would trip over the quote, split at the spaces, end the
    // command at the semicolon, run touch or expand the star. Passed as one argument, it comes
    // back as a single line.
    const QString file = sb.ProgramFolder() + QStringLiteral("/it's a log; $(touch x) *.txt");
    Sandbox::WriteAll(file, "entry\r\n");

    Outcome outcome;
    open(file, outcome);
    const QString args = bin + QStringLiteral("/xdg-open.args");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(args); }, 10000));
    // The file exists from the first argument on, while the script may still be running; the wait
    // gives further arguments and a wrong failure report time to show up.
    QTest::qWait(300);
    EXPECT_EQ(Sandbox::ReadAll(args), QFile::encodeName(file) + '\n');
    EXPECT_EQ(outcome.calls, 0) << outcome.reason.toStdString();
}

TEST(DesktopOpener, ReturnsWhileTheOpenerStillRunsAndReportsWhenItFails)
{
    Sandbox sb;
    OpenerEnvironment env;
    const QString bin = sb.Root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // Runs until the test lets it go (at most 20 s), then fails.
    writeOpener(bin, "i=0\nwhile [ ! -e \"$0.go\" ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n"
                     "echo 'xdg-open: gave up' >&2\nexit 3\n");
    OpenerEnvironment::SearchFirst(bin);

    Outcome outcome;
    open(sb.ProgramFolder() + QStringLiteral("/Tavisent.log"), outcome);
    // The script is still polling for its .go file here, so a count of zero shows that nothing is
    // reported before it ends.
    QTest::qWait(200);
    EXPECT_EQ(outcome.calls, 0);
    // The empty file ends the script's loop at its next check; it then prints its line and exits
    // with 3.
    Sandbox::WriteAll(bin + QStringLiteral("/xdg-open.go"), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 10000));
    EXPECT_EQ(outcome.reason,
              QStringLiteral("the desktop has no application for this kind of file: xdg-open: gave up"));
}

TEST(DesktopOpener, AFailureAfterTheCallersContextIsGoneIsNotReported)
{
    Sandbox sb;
    OpenerEnvironment env;
    const QString bin = sb.Root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    writeOpener(bin, "touch \"$0.ran\"\nexit 3\n");
    OpenerEnvironment::SearchFirst(bin);

    Outcome outcome;
    auto context = std::make_unique<QObject>();
    open(sb.ProgramFolder() + QStringLiteral("/Tavisent.log"), outcome, context.get());
    // The context is destroyed before this test runs the event loop, so a report of exit status 3
    // finds its receiver gone.
    context.reset();
    // Proves that the script did run; otherwise a count of zero would also fit an opener that was
    // never started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(bin + QStringLiteral("/xdg-open.ran")); }, 10000));
    QTest::qWait(500);
    EXPECT_EQ(outcome.calls, 0);
}

TEST(DesktopOpener, TheRecordingOpenerFailsAsToldOnTheEventLoop)
{
    RecordingDesktopOpener recording;
    recording.FailWith = QStringLiteral("no application");
    SetDesktopOpener(&recording);
    Outcome outcome;
    open(QStringLiteral("/x/Tavisent.log"), outcome);
    // Taken out before the loop runs, so the pending report must arrive without the recording
    // opener being installed. It also comes before the ASSERT below, whose early return would
    // otherwise leave a pointer to a destroyed local.
    SetDesktopOpener(nullptr);
    EXPECT_EQ(recording.Opened, QStringList{QStringLiteral("/x/Tavisent.log")});
    EXPECT_EQ(outcome.calls, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 5000));
    EXPECT_EQ(outcome.reason, QStringLiteral("no application"));
}
