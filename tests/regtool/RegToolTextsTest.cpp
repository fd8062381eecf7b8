/*
 * Pins down the fixed texts and names the two tools work with: the library literals and their
 * order, the paths built from them, the entry names and the words of both boxes. These are plain
 * calls that need neither a sandbox nor a registry.
 */
#include "regtool/RegToolTexts.h"
#include "platform/ui/MsgBox.h"

#include <gtest/gtest.h>

TEST(RegToolTexts, LibrariesInTheirFixedOrder)
{
    const auto& literals = LibraryLiterals();
    // The order matters because a run stops at its first failure, leaving the libraries after it
    // untouched. Each literal carries its own leading slash, since the path is joined without
    // adding one.
    const std::array<QString, 4> expected = {"/scrrun.dll", "/mswinsck.ocx", "/msinet.ocx", "/shdocvw.dll"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(literals[i], expected[i]) << i;
}

TEST(RegToolTexts, PathIsTheFolderFollowedByTheLiteralUnchanged)
{
    struct Row {
        const char* folder;
        const char* literal;
        const char* path;
    };
    const Row rows[] = {
        {"/opt/tavisent", "/scrrun.dll", "/opt/tavisent/scrrun.dll"},
        {"/opt/tavisent", "/shdocvw.dll", "/opt/tavisent/shdocvw.dll"},
        // The root folder already ends in a separator: the path holds two and goes to the loader so.
        {"/", "/scrrun.dll", "//scrrun.dll"},
        {"/", "/mswinsck.ocx", "//mswinsck.ocx"},
        {"/", "/msinet.ocx", "//msinet.ocx"},
        {"/", "/shdocvw.dll", "//shdocvw.dll"},
        {"/home/a b/Tavisent 2", "/msinet.ocx", "/home/a b/Tavisent 2/msinet.ocx"},
    };
    // Plain joining is expected, with no clean-up of the result: "/" and "/scrrun.dll" give
    // "//scrrun.dll", and blanks in a folder name stay unquoted.
    for (const Row& r : rows)
        EXPECT_EQ(LibraryPath(r.folder, r.literal), QString(r.path)) << r.folder << " + " << r.literal;
}

TEST(RegToolTexts, EntryNamePerFlag)
{
    // The flag means unregister, so false selects the registering entry.
    EXPECT_STREQ(EntryName(false), "DllRegisterServer");
    EXPECT_STREQ(EntryName(true), "DllUnregisterServer");
}

TEST(RegToolTexts, SuccessBoxPerMode)
{
    EXPECT_EQ(SuccessPrompt(RegMode::Register), QString("The action is succeeded.\nPlease run Tavisent.exe"));
    EXPECT_EQ(SuccessPrompt(RegMode::Unregister),
              QString("The action is succeeded.\nAll libraries are unregistered."));
    // The line break must be a lone line feed, without a carriage return before it.
    EXPECT_FALSE(SuccessPrompt(RegMode::Register).contains(QChar(13)));
    EXPECT_EQ(SuccessTitle(RegMode::Register), QString("Registering DLLs"));
    EXPECT_EQ(SuccessTitle(RegMode::Unregister), QString("Unregistering DLLs"));
    EXPECT_EQ(SuccessStyle(), 64);
}

TEST(RegToolTexts, FailureBoxIsTheSameWordsInBothTools)
{
    // These functions take no mode, so the unregister tool also speaks of trying to register.
    EXPECT_EQ(FailurePrompt(), QString("Error occured while trying to register .dll files.\n"
                                       "Please be sure that all files unzipped to your application folder."));
    EXPECT_EQ(FailureTitle(), QString("File Error"));
    EXPECT_EQ(FailureStyle(), 16);
}

TEST(RegToolTexts, ToolNames)
{
    // The parameterized form tests use these names as instance suffixes too.
    EXPECT_EQ(ToolName(RegMode::Register), QString("Corvanel"));
    EXPECT_EQ(ToolName(RegMode::Unregister), QString("Drosmere"));
}
