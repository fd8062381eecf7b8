#include "platform/core/ComponentCall.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IFileSystemObject.h"
#include "tests/common/Sandbox.h"

#include <gtest/gtest.h>
#include <stdexcept>

// A part takes what the real file-system component raises as a value: its Err number and its words.
class ComponentCallOnRealFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        fs = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
        SetComponentFolder({});
    }
    Sandbox sb;
    std::unique_ptr<IFileSystemObject> fs;
};

TEST_F(ComponentCallOnRealFiles, ARaisedErrorBecomesItsNumberAndWords)
{
    const QString missing = sb.ProgramFolder() + "/missing.log";
    const Result<std::unique_ptr<IFile>> file = ComponentCall([&] { return fs->GetFile(missing); });
    ASSERT_FALSE(file);
    EXPECT_EQ(file.number(), 53); // File not found
    EXPECT_TRUE(file.why().contains(missing)) << file.why().toStdString();
}

TEST_F(ComponentCallOnRealFiles, WhatTheCallGivesComesThrough)
{
    const QString path = sb.ProgramFolder() + "/t.log";
    const Result<void> created = ComponentCall([&] { fs->CreateTextFile(path, true, false); });
    ASSERT_TRUE(created) << created.why().toStdString();
    EXPECT_TRUE(created.why().isEmpty());
    const Result<std::unique_ptr<IFile>> file = ComponentCall([&] { return fs->GetFile(path); });
    ASSERT_TRUE(file) << file.why().toStdString();
    EXPECT_NE(file.value(), nullptr);
}

// Only a component's raised error is taken: anything else is no component's word and goes on up to
// whoever can say what it means.
TEST(ComponentCall, AnExceptionThatIsNoComponentsErrorGoesOn)
{
    EXPECT_THROW((void)ComponentCall([] { throw std::runtime_error("below the component"); }),
                 std::runtime_error);
}
