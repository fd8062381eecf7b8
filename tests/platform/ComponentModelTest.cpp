/*
 * Checks where CreateObject finds a component, through an installed factory, a registered path or
 * the program's folder, and what it does when a library is refused or absent. The tests place
 * copies of the built library in a Sandbox and read the process's memory map to learn which copy
 * was loaded. The component folder outlasts a single call, so tests that set it clear it again.
 * Other tests call the library's own register and unregister entries and look at the record they
 * leave.
 */
#include "platform/core/CreateObject.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/interfaces/IFileSystemObject.h"
#include "tests/common/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

// Exists to be recognised by its type; its answers do not matter to the test that uses it.
class FakeFs : public IFileSystemObject
{
public:
    bool FileExists(const QString&) override { return true; }
    std::unique_ptr<ITextStream> CreateTextFile(const QString&, bool, bool) override { return nullptr; }
    std::unique_ptr<IFile> GetFile(const QString&) override { return nullptr; }
};

const QString kFso = QStringLiteral("Scripting.FileSystemObject");
QString builtLibrary()
{
    return QStringLiteral(TAVISENT_BIN_DIR "/scrrun.dll");
}

// These bits make mode 0755. The execute bits matter for folders too, since a folder cannot be
// entered without them.
constexpr QFile::Permissions kOwnerOnlyWrites = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther;
// Adds the write bits of group and others, which makes 0777.
constexpr QFile::Permissions kEveryoneWrites = kOwnerOnlyWrites | QFile::WriteGroup | QFile::WriteOther;

// A copy of the built scrrun.dll at `path`, in a folder of its own with the given rights.
QString copyOfTheLibrary(const QString& path, QFile::Permissions folderRights = kOwnerOnlyWrites)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so a file already at this path makes the copy fail.
    EXPECT_TRUE(QFile::copy(builtLibrary(), path)) << path.toStdString();
    // Set outright, so that the rights of the built file and the umask have no say in the tests.
    EXPECT_TRUE(QFile::setPermissions(path, kOwnerOnlyWrites));
    EXPECT_TRUE(QFile::setPermissions(folder, folderRights));
    // The canonical path has its links resolved, which is the form mapped() needs, because the
    // kernel's map lists files by their resolved paths.
    return QFileInfo(path).canonicalFilePath();
}

// Whether the loader has the file mapped into this process: which copy a CreateObject really took.
bool mapped(const QString& canonicalPath)
{
    const QByteArray maps = Sandbox::ReadAll(QStringLiteral("/proc/self/maps"));
    // The blank before and the line end after tie the match to the whole path: /a/scrrun.dll is
    // not found in a line that names /b/a/scrrun.dll.
    return maps.contains(' ' + QFile::encodeName(canonicalPath) + '\n');
}

} // namespace

TEST(CreateObject, InstalledFactoryWinsOverEveryLibrary)
{
    Sandbox sb;
    InstallComponentFactory(kFso, [] { return std::make_unique<FakeFs>(); });
    auto fs = CreateObjectAs<IFileSystemObject>(kFso);
    // Removed before the check, so that the fake is not handed to later tests.
    RemoveComponentFactory(kFso);
    // The cast gives null for an object made by a real library, so this tells the two sources
    // apart.
    EXPECT_NE(dynamic_cast<FakeFs*>(fs.get()), nullptr);
}

TEST(CreateObject, FallsBackToTheProgramFolder)
{
    Sandbox sb;
    SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
    auto fs = CreateObjectAs<IFileSystemObject>(kFso);
    SetComponentFolder({});
    ASSERT_NE(fs, nullptr);
    EXPECT_TRUE(fs->FileExists(builtLibrary()));
}

TEST(CreateObject, RegisteredPathIsTakenFirst)
{
    Sandbox sb;
    // The only copy lies outside the program's folder; the registry record is what finds it.
    const QString elsewhere = copyOfTheLibrary(sb.Root() + "/elsewhere/scrrun.dll");
    // This folder holds no copy, so a record that was passed over could not be hidden by the
    // fallback.
    SetComponentFolder(sb.Root() + "/empty");
    ASSERT_EQ(ComponentRecords::Write(kFso, elsewhere), 0);
    testing::internal::CaptureStderr();
    auto fs = CreateObjectAs<IFileSystemObject>(kFso);
    const std::string said = testing::internal::GetCapturedStderr();
    SetComponentFolder({});
    EXPECT_NE(fs, nullptr);
    EXPECT_TRUE(mapped(elsewhere));
    // Taking a registered library that passes the checks must print nothing.
    EXPECT_EQ(said, "");
}

// A registered library that someone else could have written is not loaded: one line says which and
// why, and the copy in the program's folder serves instead.
struct UntrustedCase {
    const char* name;
    QFile::Permissions folderRights;
    QFile::Permissions fileRights;
    bool otherOwner;  // the file belongs to another user (needs root to arrange)
    bool throughLink; // the record names a link in a safe folder that leads into the planted folder
    // Words that the printed line must contain; "planted" in them is the name of the folder the
    // test makes.
    const char* reason;
};

class UntrustedRegisteredLibrary : public testing::TestWithParam<UntrustedCase>
{
};

TEST_P(UntrustedRegisteredLibrary, IsRefusedAndTheProgramFolderCopyIsUsed)
{
    const UntrustedCase& c = GetParam();
    Sandbox sb;
    // The two copies have the same content but different paths, and that is what lets mapped()
    // tell which one was loaded.
    const QString programCopy = copyOfTheLibrary(sb.ProgramFolder() + "/scrrun.dll");
    const QString planted = copyOfTheLibrary(sb.Root() + "/planted/scrrun.dll");
    ASSERT_TRUE(QFile::setPermissions(planted, c.fileRights));
    // Giving a file away needs root, so elsewhere this row is skipped, before the component folder
    // has been set.
    if (c.otherOwner && ::chown(QFile::encodeName(planted).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can give the file to another user";
    QString registered = planted;
    // The record names a link in a folder with ordinary rights, yet the expected reason names the
    // planted folder. The check therefore has to follow the link, while the message still shows
    // the path as registered.
    if (c.throughLink) {
        registered = sb.Root() + "/safe/scrrun.dll";
        QDir().mkpath(sb.Root() + "/safe");
        ASSERT_TRUE(QFile::link(planted, registered));
    }
    // Rights last: a folder without its owner's write right would refuse the copy.
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(planted).absolutePath(), c.folderRights));
    SetComponentFolder(sb.ProgramFolder());
    ASSERT_EQ(ComponentRecords::Write(kFso, registered), 0);

    testing::internal::CaptureStderr();
    auto fs = CreateObjectAs<IFileSystemObject>(kFso);
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    SetComponentFolder({});
    // Put back ahead of the assertions, since a failing ASSERT would leave the function at once.
    QFile::setPermissions(QFileInfo(planted).absolutePath(), kOwnerOnlyWrites);

    ASSERT_NE(fs, nullptr);
    EXPECT_TRUE(fs->FileExists(programCopy));
    EXPECT_TRUE(mapped(programCopy));
    // Shows that the refused file is not loaded in the process, which the returned object alone
    // would not prove.
    EXPECT_FALSE(mapped(planted));
    // One line end means exactly one line was printed.
    EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
    EXPECT_TRUE(said.startsWith("Tavisent: ")) << said.toStdString();
    EXPECT_TRUE(said.contains(registered)) << said.toStdString();
    EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
}

// Each row departs from ordinary rights or ownership in one respect. WorldWritableFolder sets the
// group's write bit as well, but the expected reason speaks of others, so that finding is the one
// reported.
INSTANTIATE_TEST_SUITE_P(
    CreateObject, UntrustedRegisteredLibrary,
    testing::Values(UntrustedCase{"WorldWritableFolder", kEveryoneWrites, kOwnerOnlyWrites, false, false,
                                  "planted is writable by others"},
                    UntrustedCase{"GroupWritableFolder", kOwnerOnlyWrites | QFile::WriteGroup,
                                  kOwnerOnlyWrites, false, false, "planted is writable by its group"},
                    UntrustedCase{"WorldWritableFile", kOwnerOnlyWrites, kOwnerOnlyWrites | QFile::WriteOther,
                                  false, false, "the file is writable by others"},
                    UntrustedCase{"FileOfAnotherUser", kOwnerOnlyWrites, kOwnerOnlyWrites, true, false,
                                  "owned by uid 65534"},
                    UntrustedCase{"LinkIntoAWorldWritableFolder", kEveryoneWrites, kOwnerOnlyWrites, false,
                                  true, "planted is writable by others"}),
    [](const testing::TestParamInfo<UntrustedCase>& info) { return std::string(info.param.name); });

TEST(CreateObject, MissingComponentNamesItAndCorvanel)
{
    Sandbox sb;
    SetComponentFolder(sb.Root() + "/empty");
    try {
        CreateObject(QStringLiteral("MSWinsockLib.Winsock"));
        FAIL() << "expected an error";
    } catch (const PlatformError& e) {
        // The error carries number 429, and its text has to name both the component asked for and
        // the library file that would supply it.
        EXPECT_EQ(e.Number(), 429);
        EXPECT_TRUE(e.Description().contains("MSWinsockLib.Winsock")) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains("mswinsck.ocx"));
        EXPECT_TRUE(e.Description().contains("Corvanel"));
    }
    SetComponentFolder({});
}

TEST(ComponentSelfRegistration, RegisterRecordsOwnPathAndUnregisterRemovesIt)
{
    Sandbox sb;
    QLibrary lib(builtLibrary());
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto reg = reinterpret_cast<DllEntryFn>(lib.resolve("DllRegisterServer"));
    auto unreg = reinterpret_cast<DllEntryFn>(lib.resolve("DllUnregisterServer"));
    // resolve() gives null for an entry the library does not export, so both are checked before
    // they are called.
    ASSERT_TRUE(reg && unreg);
    EXPECT_EQ(reg(), 0);
    // The library records its own absolute path, without being told where it lies.
    EXPECT_EQ(ComponentRecords::RegisteredPath(kFso), QFileInfo(builtLibrary()).absoluteFilePath());
    EXPECT_EQ(unreg(), 0);
    // An empty path means that no record is left.
    EXPECT_EQ(ComponentRecords::RegisteredPath(kFso), QString());
}

TEST(ComponentSelfRegistration, UnwritableRegistryReportsFailure)
{
    Sandbox sb;
    // A file where the folder should be makes the registry impossible to write.
    Sandbox::WriteAll(sb.Root() + "/blocked", "x");
    // Has to be set before reg() runs, as that call is the one that tries to write below this
    // path.
    qputenv("XDG_CONFIG_HOME", (sb.Root() + "/blocked").toLocal8Bit());
    QLibrary lib(builtLibrary());
    ASSERT_TRUE(lib.load());
    auto reg = reinterpret_cast<DllEntryFn>(lib.resolve("DllRegisterServer"));
    // Asks only for a result other than zero and does not fix which one.
    EXPECT_NE(reg(), 0);
}

// A library built against other component interfaces is refused by name before any of its objects is
// made (the look-alikes end the process if their factory is reached).
struct StaleCase {
    const char* name;
    const char* folder; // below STALE_COMPONENTS_DIR
    // Part of the error text that tells a differing version from a missing one.
    const char* reason;
};

class StaleComponent : public testing::TestWithParam<StaleCase>
{
};

TEST_P(StaleComponent, InTheProgramFolderIsRefusedWithAnErrorNamingIt)
{
    const StaleCase& c = GetParam();
    Sandbox sb;
    const QString folder = QStringLiteral(STALE_COMPONENTS_DIR "/") + c.folder;
    SetComponentFolder(folder);
    try {
        CreateObject(kFso);
        // The folder is cleared on both ways out, because FAIL() returns from the function at
        // once.
        SetComponentFolder({});
        FAIL() << "a stale library was taken";
    } catch (const PlatformError& e) {
        SetComponentFolder({});
        EXPECT_EQ(e.Number(), 429);
        // The text must hold the full path of the refused file, not just the component's name.
        EXPECT_TRUE(e.Description().contains(folder + "/scrrun.dll")) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(c.reason)) << e.Description().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    CreateObject, StaleComponent,
    testing::Values(StaleCase{"NewerInterfaces", "newer", "was built for component interface version"},
                    StaleCase{"NoVersionStated", "unversioned", "states no component interface version"}),
    [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

TEST(StaleComponent, ARegisteredOneGivesWayToTheProgramFoldersCopyAndOneLineSaysWhy)
{
    Sandbox sb;
    const QString stale = copyOfTheLibrary(sb.Root() + "/old/scrrun.dll");
    // copyOfTheLibrary() has made the folder with its rights and given back the canonical path.
    // The file itself is then exchanged, and must be removed first because QFile::copy will not
    // overwrite it.
    ASSERT_TRUE(QFile::remove(stale));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STALE_COMPONENTS_DIR "/newer/scrrun.dll"), stale));
    const QString programCopy = copyOfTheLibrary(sb.ProgramFolder() + "/scrrun.dll");
    SetComponentFolder(sb.ProgramFolder());
    ASSERT_EQ(ComponentRecords::Write(kFso, stale), 0);

    testing::internal::CaptureStderr();
    auto fs = CreateObjectAs<IFileSystemObject>(kFso);
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    SetComponentFolder({});

    ASSERT_NE(fs, nullptr);
    // Both files can supply the component by name, so the map is what shows that the program
    // folder's copy served.
    EXPECT_TRUE(mapped(programCopy));
    EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
    // Path and reason are matched as one piece, so the line must name the registered file right
    // before saying what is wrong with it.
    EXPECT_TRUE(said.contains(stale + " was built for component interface version")) << said.toStdString();
}
