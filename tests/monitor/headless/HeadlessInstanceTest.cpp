// One monitor per user: a headless start beside a running monitor (another headless face, the window,
// or any process holding the instance lock) is turned away. It says so once on standard error, ends
// with the code the user unit does not restart on, and leaves the log and the settings as they were;
// the running one goes on, and once it has ended a start takes the lock again.
#include "platform/core/SingleInstance.h"
#include "tests/common/Receiver.h"
#include "tests/monitor/headless/HeadlessRun.h"

#include <QRegularExpression>

#include <memory>
#include <ostream>

namespace
{

constexpr const char* kStarts = "-Tavisent starts";
constexpr const char* kCloses = "-Application closed       OK";

// The exit codes the user unit does not restart on.
QList<int> codesNotRestarted()
{
    QList<int> codes;
    const QByteArray unit = Sandbox::ReadAll(QStringLiteral(TAVISENT_SOURCE_DIR "/dist/tavisent.service"));
    for (const QByteArray& line : unit.split('\n'))
        if (line.startsWith("RestartPreventExitStatus="))
            for (const QByteArray& code : line.mid(line.indexOf('=') + 1).simplified().split(' '))
                codes.append(code.toInt());
    return codes;
}

enum class Holder { HeadlessFace, Window, LockOnly };

struct Row {
    const char* name;
    Holder holder;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class HeadlessInstance : public HeadlessRun<::testing::TestWithParam<Row>>
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        ASSERT_TRUE(site.Listen());
        // The site answers; the next check is ten minutes away, so nothing more is written meanwhile.
        Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nWebSite=http://127.0.0.1:" +
                                                 QByteArray::number(site.Port()) + "/\nCheckMinutes=10\n");
    }

    // The first monitor, started and settled: its start entry written and, for the headless face,
    // which monitors at once, its first check made. The window waits for its Start button.
    QProcess* startFirst(Holder holder)
    {
        QProcessEnvironment env;
        QStringList arguments{QStringLiteral("--headless")};
        if (holder == Holder::Window) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            arguments.clear();
        }
        QProcess* first = startProgram(arguments, env);
        if (!first || !WaitFor([&] { return eventLog().count(kStarts) == 1; }, 15000))
            return nullptr;
        if (holder == Holder::HeadlessFace && !site.WaitForRequests(1, 15000))
            return nullptr;
        QTest::qWait(300);
        return first;
    }

    Receiver site;
};

TEST_P(HeadlessInstance, ASecondStartIsTurnedAwayAndTheFirstGoesOn)
{
    const Holder holder = GetParam().holder;
    std::unique_ptr<SingleInstance> lock;
    QProcess* first = nullptr;
    if (holder == Holder::LockOnly) {
        // The test's own process holds the lock the program takes, in the same runtime folder.
        lock = std::make_unique<SingleInstance>(QStringLiteral("Tavisent"));
        ASSERT_TRUE(lock->TryAcquire());
    } else {
        first = startFirst(holder);
        ASSERT_TRUE(first) << eventLog().toStdString();
    }
    const QByteArray logBefore = eventLog();
    const QByteArray settingsBefore = Sandbox::ReadAll(sb.SettingsFile());
    const int checksBefore = int(site.Requests().size());

    QProcess* second = startProgram({QStringLiteral("--headless")});
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_TRUE(codesNotRestarted().contains(second->exitCode()))
        << "exit " << second->exitCode() << "; the unit would start it again";
    // Said once, with what to do, and nothing else.
    const QString said = QString::fromLocal8Bit(second->readAllStandardError());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Tavisent is already running\\. [^\\n]*"
                                          "close the running one first[^\\n]*\\n$"))
            .match(said)
            .hasMatch())
        << said.toStdString();
    EXPECT_TRUE(second->readAllStandardOutput().isEmpty());
    // It wrote and checked nothing.
    QTest::qWait(300);
    EXPECT_EQ(eventLog(), logBefore);
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), settingsBefore);
    EXPECT_EQ(int(site.Requests().size()), checksBefore);

    // The first goes on, and closes as it always does.
    if (first) {
        EXPECT_EQ(first->state(), QProcess::Running);
        ASSERT_TRUE(closes(*first, 5000)) << first->readAllStandardError().toStdString();
        EXPECT_TRUE(eventLog().trimmed().endsWith(kCloses)) << eventLog().toStdString();
    }
    lock.reset();

    // The lock went with it: the next start runs.
    const int starts = int(eventLog().count(kStarts));
    QProcess* next = startProgram({QStringLiteral("--headless")});
    ASSERT_TRUE(next);
    EXPECT_TRUE(WaitFor([&] { return eventLog().count(kStarts) == starts + 1; }, 15000))
        << next->readAllStandardError().toStdString();
    EXPECT_TRUE(closes(*next, 5000));
}

INSTANTIATE_TEST_SUITE_P(Holders, HeadlessInstance,
                         ::testing::Values(Row{"AnotherHeadlessFace", Holder::HeadlessFace},
                                           Row{"TheWindow", Holder::Window},
                                           Row{"AProcessHoldingTheLock", Holder::LockOnly}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
