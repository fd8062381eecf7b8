#include "ComponentRecords.h"
#include "CreateObject.h"
#include "IFileSystemObject.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <gtest/gtest.h>

namespace
{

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

} // namespace

TEST(CreateObject, InstalledFactoryWinsOverEveryLibrary)
{
    Sandbox sb;
    InstallComponentFactory(kFso, [] { return std::make_unique<FakeFs>(); });
    auto fs = CreateObjectAs<IFileSystemObject>(kFso);
    RemoveComponentFactory(kFso);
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
    const QString elsewhere = sb.Root() + "/elsewhere/scrrun.dll";
    QDir().mkpath(sb.Root() + "/elsewhere");
    ASSERT_TRUE(QFile::copy(builtLibrary(), elsewhere));
    SetComponentFolder(sb.Root() + "/empty");
    ASSERT_EQ(ComponentRecords::Write(kFso, elsewhere), 0);
    auto fs = CreateObjectAs<IFileSystemObject>(kFso);
    SetComponentFolder({});
    EXPECT_NE(fs, nullptr);
}

TEST(CreateObject, MissingComponentNamesItAndCorvanel)
{
    Sandbox sb;
    SetComponentFolder(sb.Root() + "/empty");
    try {
        CreateObject(QStringLiteral("MSWinsockLib.Winsock"));
        FAIL() << "expected an error";
    } catch (const PlatformError& e) {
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
    ASSERT_TRUE(reg && unreg);
    EXPECT_EQ(reg(), 0);
    EXPECT_EQ(ComponentRecords::RegisteredPath(kFso), QFileInfo(builtLibrary()).absoluteFilePath());
    EXPECT_EQ(unreg(), 0);
    EXPECT_EQ(ComponentRecords::RegisteredPath(kFso), QString());
}

TEST(ComponentSelfRegistration, UnwritableRegistryReportsFailure)
{
    Sandbox sb;
    // A file where the folder should be makes the registry impossible to write.
    Sandbox::WriteAll(sb.Root() + "/blocked", "x");
    qputenv("XDG_CONFIG_HOME", (sb.Root() + "/blocked").toLocal8Bit());
    QLibrary lib(builtLibrary());
    ASSERT_TRUE(lib.load());
    auto reg = reinterpret_cast<DllEntryFn>(lib.resolve("DllRegisterServer"));
    EXPECT_NE(reg(), 0);
}
