/*
 * Runs the register and unregister tools over a sandboxed folder of small test libraries and
 * checks three traces of each run: the boxes shown, the records in the component registry and the
 * notes the libraries write. The parameterized tests put both modes through the same folders, with
 * helpers that turn a mode into the expected record or note. The RegToolTest cases cover the
 * direct calls, the time limit and how the whole process ends, the last by running the tool in a
 * child process.
 */
#include "regtool/Form1.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/ui/MsgBox.h"
#include "regtool/RunTool.h"
#include "tests/regtool/RegToolFixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace
{

// Gives the first word of the note a test library writes when its entry is called; the library
// path follows it.
const char* entryNote(RegMode mode)
{
    return mode == RegMode::Register ? "register" : "unregister";
}

// Each tool over the same kinds of folder: what it does to the registry and which box it shows.
class Form1Test : public RegToolTest, public ::testing::WithParamInterface<RegMode>
{
protected:
    RegMode mode() const { return GetParam(); }

    // Before Drosmere runs, the libraries are recorded as registered; before Corvanel, nothing is.
    void PrepareRegistry()
    {
        if (mode() != RegMode::Unregister)
            return;
        // Records are keyed by bare file name, the same key RecordOf reads. A failing ASSERT
        // leaves only this helper, not the test that called it.
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(ComponentRecords::Write(QFileInfo(PathOf(i)).fileName(), PathOf(i)), 0);
    }
    // The state the tool leaves behind for a library it handled.
    QString HandledRecord(int index) const { return mode() == RegMode::Register ? PathOf(index) : QString(); }
    // For the unregister tool this is the path PrepareRegistry wrote, so a test must call that
    // first or the comparison fails.
    QString UntouchedRecord(int index) const
    {
        return mode() == RegMode::Register ? QString() : PathOf(index);
    }

    void Run()
    {
        Form1 form(mode());
        form.Form_Load();
        EXPECT_FALSE(form.isVisible());
    }

    void ExpectOnlyTheFailureBox()
    {
        // Guards the boxes[0] reads below, which would run past the end of an empty vector.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt,
                  QString("Error occured while trying to register .dll files.\n"
                          "Please be sure that all files unzipped to your application folder."));
        EXPECT_EQ(boxes[0].style, 16);
        EXPECT_EQ(boxes[0].title, QString("File Error"));
    }
};

// The suffix replaces the default index, so instances end in Corvanel or Drosmere. GoogleTest
// accepts only letters, digits and underscores there, which any new tool name has to respect.
INSTANTIATE_TEST_SUITE_P(BothTools, Form1Test, ::testing::Values(RegMode::Register, RegMode::Unregister),
                         [](const auto& info) { return ToolName(info.param).toStdString(); });

} // namespace

TEST_P(Form1Test, AllFourHandledInOrderThenOneInformationBox)
{
    for (int i = 0; i < 4; ++i)
        Place(i, Fixture::Registers);
    PrepareRegistry();
    Run();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, mode() == RegMode::Register
                                   ? QString("The action is succeeded.\nPlease run Tavisent.exe")
                                   : QString("The action is succeeded.\nAll libraries are unregistered."));
    EXPECT_EQ(boxes[0].style, 64);
    EXPECT_EQ(boxes[0].title,
              mode() == RegMode::Register ? QString("Registering DLLs") : QString("Unregistering DLLs"));
    QStringList entries;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(RecordOf(i), HandledRecord(i)) << i;
        entries << QString("%1 %2").arg(entryNote(mode()), PathOf(i));
    }
    // The libraries also note being loaded; the filter leaves just the entry calls. Comparing
    // whole lists then catches a wrong order, a repeated call and a skipped library alike.
    QStringList ran = Notes().filter(QRegularExpression("^(register|unregister) "));
    EXPECT_EQ(ran, entries);
}

TEST_P(Form1Test, FirstLibraryMissingTouchesNoOther)
{
    // Starts at 1 to leave the first library's place empty.
    for (int i = 1; i < 4; ++i)
        Place(i, Fixture::Registers);
    PrepareRegistry();
    Run();

    ExpectOnlyTheFailureBox();
    // Empty notes rule out even a "loaded" line, so the run stopped before it opened the second
    // library.
    EXPECT_TRUE(Notes().isEmpty()) << Notes().join("\n").toStdString();
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(RecordOf(i), UntouchedRecord(i)) << i;
}

TEST_P(Form1Test, ThirdNotSelfRegisteringKeepsTheFirstTwoDone)
{
    Place(0, Fixture::Registers);
    Place(1, Fixture::Registers);
    // This library loads but has no entry to call, so the run stops at index 2: its "loaded" note
    // exists, while index 3 is never opened. Nothing done for 0 and 1 is rolled back.
    Place(2, Fixture::NoEntry);
    Place(3, Fixture::Registers);
    PrepareRegistry();
    Run();

    ExpectOnlyTheFailureBox();
    EXPECT_EQ(RecordOf(0), HandledRecord(0));
    EXPECT_EQ(RecordOf(1), HandledRecord(1));
    EXPECT_EQ(RecordOf(2), UntouchedRecord(2));
    EXPECT_EQ(RecordOf(3), UntouchedRecord(3));
    EXPECT_TRUE(WasLoaded(2));
    EXPECT_FALSE(WasLoaded(3));
}

TEST_P(Form1Test, EntriesReturningAnErrorCodeCountAsSuccess)
{
    for (int i = 0; i < 4; ++i)
        Place(i, Fixture::Fails);
    // The registry is not prepared, since this test looks only at the box and the notes.
    Run();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, 64);
    EXPECT_EQ(boxes[0].title, SuccessTitle(mode()));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Notes().contains(QString("%1 %2").arg(entryNote(mode()), PathOf(i)))) << i;
}

TEST_P(Form1Test, FileThatIsNoLibraryFails)
{
    // The file exists but the loader cannot open it, which must lead to the same box as a missing
    // file.
    Sandbox::WriteAll(PathOf(0), "MZ this is not a shared object\n");
    for (int i = 1; i < 4; ++i)
        Place(i, Fixture::Registers);
    Run();

    ExpectOnlyTheFailureBox();
    EXPECT_TRUE(Notes().isEmpty());
}

TEST_F(RegToolTest, RegServerAndUnRegServerCallTheirOwnEntry)
{
    Place(0, Fixture::Registers);
    Form1 form(RegMode::Unregister); // both operations exist in both tools
    EXPECT_TRUE(form.RegServer(PathOf(0)));
    EXPECT_EQ(RecordOf(0), PathOf(0));
    EXPECT_TRUE(form.UnRegServer(PathOf(0)));
    EXPECT_EQ(RecordOf(0), QString());
    // One note per call, in call order, shows that neither operation ran the other's entry as
    // well.
    EXPECT_EQ(Notes().filter(QRegularExpression("^(register|unregister) ")),
              QStringList({"register " + PathOf(0), "unregister " + PathOf(0)}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RegToolTest, SlowEntryEndsTheRunWithTheFailureBoxAfterTheLimit)
{
    Place(0, Fixture::Registers);
    Place(1, Fixture::Slow);
    Place(2, Fixture::Registers);
    Place(3, Fixture::Registers);
    {
        Form1 form(RegMode::Register);
        form.Form_Load();
    }

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QString("File Error"));
    EXPECT_EQ(boxes[0].style, 16);
    // The time is counted from SetUp, so it also holds the copying of the libraries. The lower
    // bound shows that the box did not come before the limit; the extra 5000 ms leaves room for
    // slow machines.
    EXPECT_GE(boxes[0].elapsedMs, kEntryTimeLimitMs);
    EXPECT_LT(boxes[0].elapsedMs, kEntryTimeLimitMs + 5000);
    EXPECT_EQ(RecordOf(0), PathOf(0));
    // The slow library writes this note before it starts to wait, so the note is there although
    // the entry did not finish in time.
    EXPECT_TRUE(Notes().contains("register " + PathOf(1)));
    EXPECT_FALSE(WasLoaded(2));
    EXPECT_FALSE(WasLoaded(3));
}

TEST_F(RegToolTest, ToolEndsRightAfterTheBoxWhileAnEntryStillRuns)
{
    // In this style GoogleTest starts the test program afresh for the child and runs this test
    // again up to EXPECT_EXIT, instead of carrying on in a bare fork. The child therefore has its
    // own sandbox and its own placed libraries.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Place(0, Fixture::Slow);
    QElapsedTimer timer;
    // Exit code 0 means that the tool ended the process itself, because a normal return would give
    // the tool's result plus 100.
    timer.start();
    // In the child the entry sleeps for a minute after the box; the tool must not wait for it, and
    // ending must not run into it.
    EXPECT_EXIT(RunRegisterToolInChild(), ::testing::ExitedWithCode(0), "box: File Error");
    EXPECT_LT(timer.elapsed(), 40000);
}

TEST_F(RegToolTest, ToolEndsTheOrdinaryWayWhenNoEntryWasLeftRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int i = 0; i < 4; ++i)
        Place(i, Fixture::Registers);
    // 100 is a tool result of 0 plus the 100 added by the child helper, so RunTool did return to
    // its caller.
    EXPECT_EXIT(RunRegisterToolInChild(), ::testing::ExitedWithCode(100), "box: Registering DLLs");
}
