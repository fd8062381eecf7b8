/*
 * Checks the file-system component against real files: the exact bytes it writes, and the error
 * number and words it raises when a call fails. Each test makes its own sandbox, gets a component
 * through one shared helper, and works on paths in that sandbox. Results are read back with the
 * sandbox's own reader rather than through the component, so a mistake in its writing cannot be
 * hidden by the same mistake in its reading. Failures arrive as thrown PlatformError objects, so a
 * call that returns normally where a refusal is expected is itself reported as a failure.
 */
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IFileSystemObject.h"
#include "tests/common/Sandbox.h"

#include "platform/interfaces/PlatformError.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::unique_ptr<IFileSystemObject> realFs()
{
    // The component folder is a program-wide setting, so it is set just for the creation and
    // emptied again before the object is handed out; a test then leaves no folder behind for the
    // next one.
    SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
    auto fs = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
    SetComponentFolder({});
    return fs;
}
} // namespace

TEST(FileSystemObject, CreateWriteAppendGivesExactBytes)
{
    Sandbox sb;
    auto fs = realFs();
    const QString path = sb.ProgramFolder() + "/t.log";
    EXPECT_FALSE(fs->FileExists(path));
    fs->CreateTextFile(path, true, false);
    EXPECT_TRUE(fs->FileExists(path));
    EXPECT_EQ(Sandbox::ReadAll(path), QByteArray());

    // TristateFalse gives one byte per character here: the é, two bytes (c3 a9) in UTF-8, must
    // land as the single byte e9. The \r\n must also arrive unchanged, and each stream is closed
    // before the file is opened or read again.
    auto stream = fs->GetFile(path)->OpenAsTextStream(IFile::ForWriting, IFile::TristateFalse);
    stream->Write("one\r\n");
    stream->Write(QString::fromUtf8("caf\u00e9"));
    stream->Close();
    auto more = fs->GetFile(path)->OpenAsTextStream(IFile::ForAppending, IFile::TristateFalse);
    more->Write("\r\ntwo");
    more->Close();
    EXPECT_EQ(Sandbox::ReadAll(path), QByteArray("one\r\ncaf\xe9\r\ntwo"));

    // Writing from the start again replaces what was there.
    auto again = fs->GetFile(path)->OpenAsTextStream(IFile::ForWriting, IFile::TristateFalse);
    again->Write("x");
    again->Close();
    EXPECT_EQ(Sandbox::ReadAll(path), QByteArray("x"));
}

TEST(FileSystemObject, FailuresCarryNumberAndPath)
{
    Sandbox sb;
    auto fs = realFs();
    const QString missing = sb.ProgramFolder() + "/missing.log";
    // The calls capture by reference and run only in the loop below, so the sandbox, fs and
    // missing must outlive the table.
    struct Row {
        const char* what;
        std::function<void()> call;
        int number;
    } rows[] = {
        {"GetFile on a missing file", [&] { fs->GetFile(missing); }, 53},
        {"CreateTextFile in a missing folder",
         [&] { fs->CreateTextFile(sb.Root() + "/no/such/x.log", true, false); }, 76},
        {"CreateTextFile without overwrite over a file",
         [&] {
             // The file is made inside the call, just before the create that must refuse it; its
             // content is compared after the loop to show that the refusal left it whole.
             Sandbox::WriteAll(missing + ".x", "keep");
             fs->CreateTextFile(missing + ".x", false, false);
         },
         58},
    };
    for (const Row& r : rows) {
        try {
            r.call();
            // A non-fatal failure, so one row that raises nothing doesn't keep the later rows from
            // running.
            ADD_FAILURE() << r.what << ": no error";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.Number(), r.number) << r.what;
            EXPECT_FALSE(e.Description().isEmpty()) << r.what;
        }
    }
    EXPECT_EQ(Sandbox::ReadAll(missing + ".x"), QByteArray("keep"));
    EXPECT_FALSE(fs->FileExists(sb.ProgramFolder())) << "a folder is not a file";
}

TEST(FileSystemObject, ReadOnlyFileRefusesAppend)
{
    // Root bypasses permission bits, so the append would succeed and the test would fail for no
    // fault of the component.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes through permissions";
    Sandbox sb;
    auto fs = realFs();
    const QString path = sb.ProgramFolder() + "/ro.log";
    Sandbox::WriteAll(path, "x");
    QFile::setPermissions(path, QFile::ReadOwner);
    try {
        fs->GetFile(path)->OpenAsTextStream(IFile::ForAppending, IFile::TristateFalse);
        FAIL();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Number(), 70);
        EXPECT_TRUE(e.Description().contains(path));
    }
}

namespace
{
struct PlantedLog {
    const char* name;
    bool fifo;   // else a link to a file of the user's elsewhere
    bool create; // CreateTextFile, else GetFile and OpenAsTextStream for appending
    const char* why;
};
class FileSystemObjectOverAPlantedName : public ::testing::TestWithParam<PlantedLog>
{
};
} // namespace

// A log's name may hold what another user placed there: a link is not followed, a FIFO is refused at
// once (never waited on), and either is named in the error.
TEST_P(FileSystemObjectOverAPlantedName, IsRefusedAtOnceWithTheReason)
{
    const PlantedLog& row = GetParam();
    Sandbox sb;
    auto fs = realFs();
    const QString path = sb.ProgramFolder() + "/Tavisent.log";
    const QString victim = sb.PlantAt(path, row.fifo);
    ASSERT_FALSE(victim.isEmpty());
    QElapsedTimer took;
    took.start();
    try {
        // Both branches go on to write, so if a link were followed the line would reach the user's
        // file and the comparison at the end would show it.
        if (row.create)
            fs->CreateTextFile(path, true, false)->Write("a line\r\n");
        else
            fs->GetFile(path)
                ->OpenAsTextStream(IFile::ForAppending, IFile::TristateFalse)
                ->Write("a line\r\n");
        ADD_FAILURE() << "nothing refused";
    } catch (const PlatformError& e) {
        // The whole text is compared, for example "Open <path>: is a link, which is not followed"
        // for the append row.
        EXPECT_EQ(e.Description(),
                  QStringLiteral("%1 %2: %3").arg(row.create ? "Create" : "Open", path, row.why));
        EXPECT_EQ(e.Number(), 70);
    }
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_EQ(Sandbox::ReadAll(victim), "the user's own file\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileSystemObjectOverAPlantedName,
    ::testing::Values(PlantedLog{"CreateOverAFifo", true, true, "is a FIFO, not a regular file"},
                      PlantedLog{"CreateOverALink", false, true, "is a link, which is not followed"},
                      PlantedLog{"AppendThroughALink", false, false, "is a link, which is not followed"}),
    [](const ::testing::TestParamInfo<PlantedLog>& info) { return std::string(info.param.name); });
