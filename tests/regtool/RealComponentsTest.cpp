#include "platform/core/AppPaths.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/ui/MsgBox.h"
#include "regtool/Form1.h"
#include "regtool/RunTool.h"
#include "tests/common/Sandbox.h"
#include "tests/regtool/RegToolFixture.h"

#include <QDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace
{

const char* const kProgIds[] = {"Scripting.FileSystemObject", "MSWinsockLib.Winsock", "InetCtlsObjects.Inet",
                                "SHDocVw.InternetExplorer"};
const char* const kFiles[] = {"scrrun.dll", "mswinsck.ocx", "msinet.ocx", "shdocvw.dll"};

struct Shown {
    QString prompt;
    int style;
    QString title;
};

std::vector<Shown> runTool(RegMode mode)
{
    std::vector<Shown> shown;
    SetMsgBoxResponder([&shown](const QString& prompt, int style, const QString& title) {
        shown.push_back({prompt, style, title});
        return int(Vb::vbOK);
    });
    {
        Form1 form(mode);
        form.Form_Load();
    }
    SetMsgBoxResponder({});
    return shown;
}

} // namespace

// The tools over the build's own program folder, with the components the monitor really loads.
class RegToolRealComponents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(bin);
        // Only the registry can lead CreateObject to the libraries: the fallback folder is empty.
        QDir().mkpath(sb.Root() + "/empty");
        SetComponentFolder(sb.Root() + "/empty");
    }
    void TearDown() override { SetComponentFolder({}); }

    Sandbox sb;
    const QString bin = QStringLiteral(TAVISENT_BIN_DIR);
};

TEST_F(RegToolRealComponents, CorvanelRecordsAllFourAndDrosmereRemovesThem)
{
    std::vector<Shown> shown = runTool(RegMode::Register);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QString("The action is succeeded.\nPlease run Tavisent.exe"));
    EXPECT_EQ(shown[0].style, 64);
    EXPECT_EQ(shown[0].title, QString("Registering DLLs"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ComponentRecords::RegisteredPath(kProgIds[i]), bin + "/" + kFiles[i]) << kProgIds[i];

    shown = runTool(RegMode::Unregister);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QString("The action is succeeded.\nAll libraries are unregistered."));
    EXPECT_EQ(shown[0].style, 64);
    EXPECT_EQ(shown[0].title, QString("Unregistering DLLs"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ComponentRecords::RegisteredPath(kProgIds[i]), QString()) << kProgIds[i];
}

TEST_F(RegToolRealComponents, MonitorCreatesItsObjectsFromWhatCorvanelRecorded)
{
    runTool(RegMode::Register);
    for (const char* progId : kProgIds) {
        SCOPED_TRACE(progId);
        std::unique_ptr<ComObject> object;
        EXPECT_NO_THROW(object = CreateObject(progId));
        EXPECT_NE(object, nullptr);
    }

    runTool(RegMode::Unregister);
    for (const char* progId : kProgIds) {
        SCOPED_TRACE(progId);
        try {
            CreateObject(progId);
            ADD_FAILURE() << "still created after unregistering";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.Number(), 429);
        }
    }
}

// A registry that cannot be written makes the component's entry fail, and the tool, which does not
// look at what an entry returns, still counts it as done.
TEST_F(RegToolRealComponents, UnwritableRegistryStillCountsAsRegistered)
{
    Sandbox::WriteAll(sb.ConfigFolder(), "a file where the registry's folder belongs\n");
    Form1 form(RegMode::Register);
    EXPECT_TRUE(form.RegServer(QStringLiteral(TAVISENT_BIN_DIR "/scrrun.dll")));
    EXPECT_EQ(ComponentRecords::RegisteredPath(kProgIds[0]), QString());
}

// The whole tool over the built components ends the ordinary way: loading and releasing them (the
// browser library brings its engine along) leaves nothing that breaks the program's end.
TEST_F(RegToolRealComponents, ToolOverTheBuiltComponentsEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunRegisterToolInChild(), ::testing::ExitedWithCode(100), "box: Registering DLLs");
}
