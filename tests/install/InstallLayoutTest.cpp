#include "platform/core/AppPaths.h"
#include "tests/common/Sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

// Where the programs of a folder find their components and the machine file: a build folder keeps both
// beside the programs; an installed tree has them in <prefix>/libexec/tavisent and <prefix>/etc/tavisent,
// and /etc/tavisent for the /usr prefix.
struct LayoutRow {
    const char* name;
    const char* programFolder; // below a temporary root, except "/usr/bin"
    const char* componentsIn;  // where scrrun.dll is put, relative to the root; empty: nowhere
    const char* components;    // expected, @ is the root
    const char* machineFolder; // expected, @ is the root
};

class InstallLayout : public ::testing::TestWithParam<LayoutRow>
{
};

TEST_P(InstallLayout, FindsTheFolders)
{
    const LayoutRow& row = GetParam();
    Sandbox sb;
    const QString root = sb.Root();
    if (*row.componentsIn)
        Sandbox::WriteAll(root + row.componentsIn + "/scrrun.dll", "x");
    const QString program = root + row.programFolder;
    QDir().mkpath(program);
    EXPECT_EQ(ComponentFolderOf(program), QString(row.components).replace('@', root));
    EXPECT_EQ(MachineConfigFolderOf(program), QString(row.machineFolder).replace('@', root));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InstallLayout,
    ::testing::Values(LayoutRow{"BuildFolder", "/build/bin", "/build/bin", "@/build/bin", "@/build/bin"},
                      LayoutRow{"InstalledPrefix", "/prefix/bin", "/prefix/libexec/tavisent",
                                "@/prefix/libexec/tavisent", "@/prefix/etc/tavisent"},
                      LayoutRow{"InstalledUnderUsr", "/usr/bin", "/usr/libexec/tavisent",
                                "@/usr/libexec/tavisent", "@/usr/etc/tavisent"},
                      LayoutRow{"NoComponentsAnywhere", "/lonely/bin", "", "@/lonely/bin", "@/lonely/bin"}),
    [](const ::testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

TEST(InstallLayoutPrefix, TheSystemPrefixKeepsItsMachineFileInEtcAndAnyOtherInItsOwnEtc)
{
    EXPECT_EQ(MachineConfigFolderOfPrefix("/usr"), "/etc/tavisent");
    EXPECT_EQ(MachineConfigFolderOfPrefix("/usr/local"), "/usr/local/etc/tavisent");
    EXPECT_EQ(MachineConfigFolderOfPrefix("/home/ann/.local"), "/home/ann/.local/etc/tavisent");
}

} // namespace
