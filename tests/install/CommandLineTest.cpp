#include "platform/core/CommandLine.h"

#include <gtest/gtest.h>

namespace
{

using Action = CommandLineRequest::Action;

// offerMinimized is the one input besides the arguments: the same --minimized gives Run with code
// 0 where it is offered and Fail with code 2 where it is not.
struct LineRow {
    const char* name;
    QStringList arguments; // after the program's name
    bool offerMinimized;
    Action action;
    int exitCode;
    bool minimized;
};

class CommandLineRows : public ::testing::TestWithParam<LineRow>
{
};

TEST_P(CommandLineRows, Parses)
{
    const LineRow& row = GetParam();
    const CommandLineRequest r =
        ParseCommandLine(QStringList{"Tavisent"} + row.arguments, "Watches a site.", row.offerMinimized);
    EXPECT_EQ(r.action, row.action) << r.text.toStdString();
    EXPECT_EQ(r.exitCode, row.exitCode);
    EXPECT_EQ(r.minimized, row.minimized);
    if (r.action == Action::Fail) {
        EXPECT_EQ(r.text.count('\n'), 1) << "one line: " << r.text.toStdString();
        EXPECT_FALSE(r.text.contains(QChar(0x1b))) << "no terminal control: " << r.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineRows,
    ::testing::Values(
        LineRow{"Nothing", {}, true, Action::Run, 0, false},
        LineRow{"Minimized", {"--minimized"}, true, Action::Run, 0, true},
        LineRow{"MinimizedWhereNotOffered", {"--minimized"}, false, Action::Fail, 2, false},
        LineRow{"Help", {"--help"}, true, Action::Print, 0, false},
        LineRow{"HelpAll", {"--help-all"}, true, Action::Print, 0, false},
        LineRow{"ShortVersion", {"-v"}, false, Action::Print, 0, false},
        LineRow{"Unknown", {"--bogus"}, true, Action::Fail, 2, false},
        LineRow{"UnknownWithALineBreak", {"--bo\ngus"}, true, Action::Fail, 2, false},
        LineRow{"UnknownWithATerminalControl", {"--\x1b[2Jbogus"}, true, Action::Fail, 2, false},
        LineRow{"QtPlatformWithOneDash", {"-platform", "xcb"}, true, Action::Run, 0, false},
        LineRow{"QtStyleAndMinimized", {"--style=Fusion", "--minimized"}, true, Action::Run, 0, true},
        LineRow{"APositionalArgumentIsIgnored", {"extra"}, true, Action::Run, 0, false}),
    [](const ::testing::TestParamInfo<LineRow>& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, ListsMinimizedOnlyWhereOffered)
{
    EXPECT_TRUE(ParseCommandLine({"Tavisent", "--help"}, "d", true).text.contains("--minimized"));
    EXPECT_FALSE(ParseCommandLine({"Corvanel", "--help"}, "d", false).text.contains("--minimized"));
    EXPECT_FALSE(ParseCommandLine({"Tavisent", "--help"}, "d", true).text.contains("platform"))
        << "Qt's own options stay out of the help";
}

} // namespace
