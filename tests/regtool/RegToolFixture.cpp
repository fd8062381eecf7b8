/*
 * Gives each test a fresh sandbox, points the test libraries at a notes file inside it through an
 * environment variable, and answers every message box with OK while recording it. Tests place
 * libraries by index, run a tool, then read back the notes and the registry records. The variable
 * is process-wide, so TearDown puts the earlier value back.
 */
#include "tests/regtool/RegToolFixture.h"

#include "platform/interfaces/ComponentRecords.h"
#include "platform/ui/MsgBox.h"
#include "regtool/RunTool.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

QString FixtureFile(Fixture kind)
{
    switch (kind) {
    case Fixture::Registers:
        return QStringLiteral(REGTOOL_FIXTURE_REGISTERS);
    case Fixture::NoEntry:
        return QStringLiteral(REGTOOL_FIXTURE_NOENTRY);
    case Fixture::Fails:
        return QStringLiteral(REGTOOL_FIXTURE_FAILS);
    case Fixture::Slow:
        return QStringLiteral(REGTOOL_FIXTURE_SLOW);
    }
    return {};
}

void RegToolTest::SetUp()
{
    // Comes first because the log path below lies inside the sandbox.
    m_sandbox = std::make_unique<Sandbox>();
    m_oldLog = qgetenv("TAVISENT_FIXTURE_LOG");
    qputenv("TAVISENT_FIXTURE_LOG", (m_sandbox->Root() + QStringLiteral("/notes.log")).toLocal8Bit());
    sinceStart.start();
    SetMsgBoxResponder([this](const QString& prompt, int style, const QString& title) {
        boxes.push_back({prompt, style, title, sinceStart.elapsed()});
        return int(Vb::vbOK);
    });
}

void RegToolTest::TearDown()
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull brings back exactly the earlier state.
    if (m_oldLog.isNull())
        qunsetenv("TAVISENT_FIXTURE_LOG");
    else
        qputenv("TAVISENT_FIXTURE_LOG", m_oldLog);
    m_sandbox.reset();
}

void RegToolTest::Place(int index, Fixture kind)
{
    // QFile::copy does not overwrite, so placing a second library at an index already filled fails
    // the assertion.
    ASSERT_TRUE(QFile::copy(FixtureFile(kind), PathOf(index))) << PathOf(index).toStdString();
}

QString RegToolTest::PathOf(int index) const
{
    return LibraryPath(Folder(), LibraryLiterals().at(index));
}

QStringList RegToolTest::Notes() const
{
    const QByteArray all = Sandbox::ReadAll(m_sandbox->Root() + QStringLiteral("/notes.log"));
    return QString::fromLocal8Bit(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool RegToolTest::WasLoaded(int index) const
{
    // Compares whole lines, so a path that is merely the beginning of another does not match.
    return Notes().contains(QStringLiteral("loaded ") + PathOf(index));
}

QString RegToolTest::RecordOf(int index) const
{
    return ComponentRecords::RegisteredPath(QFileInfo(PathOf(index)).fileName());
}

void RunRegisterToolInChild()
{
    // Replaces the recording responder from SetUp: the parent cannot see the child's vector, but
    // EXPECT_EXIT matches its pattern against the child's standard error.
    SetMsgBoxResponder([](const QString&, int, const QString& title) {
        std::fprintf(stderr, "box: %s\n", qPrintable(title));
        return int(Vb::vbOK);
    });
    std::exit(RunTool(RegMode::Register) + 100);
}
