// The settings file and the component registry are read from the user's folder, where anything may sit
// at their names: a FIFO (which blocks a plain reader for ever), a link to an endless device, or a file
// of gigabytes. None of them may stall or end the program.

#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/interfaces/IFileSystemObject.h"
#include "tests/common/Sandbox.h"
#include "tests/platform/SetAsideSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct HostileCase {
    const char* name;
    const char* linkTarget; // a link to this device, or
    bool fifo;              // a FIFO, or (neither) a sparse file above the size limit
};

void plant(const HostileCase& c, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    if (c.linkTarget)
        ASSERT_EQ(::symlink(c.linkTarget, name.constData()), 0);
    else if (c.fifo)
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    else {
        Sandbox::WriteAll(path, "[Settings]\nWebSite=http://x/\n");
        ASSERT_EQ(::truncate(name.constData(), 17 * 1024 * 1024), 0);
    }
}

// The file type at `path`, without following a link.
mode_t kindAt(const QString& path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Runs `body` and fails the whole run, rather than hanging it, when it does not come back in time.
template <typename Body> void withinSeconds(int seconds, Body body)
{
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "still blocked after %d s\n", seconds);
        std::fflush(stderr);
        std::_Exit(1);
    }
    done.get();
}

const HostileCase kCases[] = {
    {"Fifo", nullptr, true},
    {"LinkToDevZero", "/dev/zero", false},
    {"LinkToDevUrandom", "/dev/urandom", false},
    {"AboveTheSizeLimit", nullptr, false},
};

class HostileSettingsFile : public testing::TestWithParam<HostileCase>
{
};

class HostileComponentRegistry : public testing::TestWithParam<HostileCase>
{
};

} // namespace

TEST_P(HostileSettingsFile, IsSetAsideAndTheDefaultsAreUsed)
{
    const HostileCase& c = GetParam();
    Sandbox sb;
    plant(c, sb.SettingsFile());
    const mode_t planted = kindAt(sb.SettingsFile());
    testing::internal::CaptureStderr();
    withinSeconds(10, [&] { typeASiteIntoTheStore(sb); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saysSetAside(err, sb)) << err;
    EXPECT_EQ(kindAt(sb.SettingsFile() + ".bad"), planted);
    EXPECT_EQ(kindAt(sb.SettingsFile()), mode_t(S_IFREG));
    SettingsStore reread(sb.ConfigFolder());
    EXPECT_EQ(reread.GetSetting("Tavisent", "Settings", "WebSite"), "http://typed/");
}

TEST_P(HostileComponentRegistry, IsIgnoredWithOneLineAndTheProgramFolderServes)
{
    const HostileCase& c = GetParam();
    Sandbox sb;
    plant(c, ComponentRecords::RegistryFile());
    SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
    testing::internal::CaptureStderr();
    std::unique_ptr<IFileSystemObject> fs;
    withinSeconds(10, [&] {
        fs = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
        fs = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
    });
    const std::string err = testing::internal::GetCapturedStderr();
    SetComponentFolder({});
    EXPECT_NE(fs, nullptr);
    const std::string line = "the component registry " + ComponentRecords::RegistryFile().toStdString();
    const auto first = err.find(line);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(line, first + 1), std::string::npos) << "said twice: " << err;
}

TEST_P(HostileComponentRegistry, IsNotWrittenByARegistration)
{
    const HostileCase& c = GetParam();
    Sandbox sb;
    plant(c, ComponentRecords::RegistryFile());
    const mode_t planted = kindAt(ComponentRecords::RegistryFile());
    withinSeconds(10, [&] {
        EXPECT_NE(ComponentRecords::Write(QStringLiteral("Scripting.FileSystemObject"), "/x/scrrun.dll"), 0);
        EXPECT_NE(ComponentRecords::Remove(QStringLiteral("Scripting.FileSystemObject")), 0);
    });
    EXPECT_EQ(kindAt(ComponentRecords::RegistryFile()), planted);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileSettingsFile, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Kinds, HostileComponentRegistry, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
struct LockCase {
    const char* name;
    const char* linkTarget; // a link to this, else a FIFO
    const char* said;
};
class HostileSettingsLock : public testing::TestWithParam<LockCase>
{
};
} // namespace

// Anything but a regular file at the settings lock's name (QSettings's QLockFile would block on a
// FIFO there): the settings are kept in memory, the write fails with the reason, said once, and
// nothing waits.
TEST_P(HostileSettingsLock, KeepsTheSettingsInMemoryAndSaysWhyTheyAreNotWritten)
{
    const LockCase& c = GetParam();
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nWebSite=http://before/\n");
    const QString lock = sb.SettingsFile() + ".lock";
    const QByteArray name = QFile::encodeName(lock);
    if (c.linkTarget)
        ASSERT_EQ(::symlink(c.linkTarget, name.constData()), 0);
    else
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    testing::internal::CaptureStderr();
    Result<void> flushed;
    withinSeconds(10, [&] {
        SettingsStore store(sb.ConfigFolder());
        EXPECT_EQ(store.GetSetting("Tavisent", "Settings", "WebSite"), "http://before/");
        store.SaveSetting("Tavisent", "Settings", "WebSite", "http://typed/");
        EXPECT_EQ(store.GetSetting("Tavisent", "Settings", "WebSite"), "http://typed/");
        flushed = store.Flush();
        store.SaveSetting("Tavisent", "Settings", "WebSite", "http://again/");
        QCoreApplication::processEvents();
    });
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(flushed);
    const std::string why = "its lock " + lock.toStdString() + " is " + c.said;
    EXPECT_NE(flushed.why().toStdString().find(why), std::string::npos) << flushed.why().toStdString();
    const auto first = err.find(why);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(why, first + 1), std::string::npos) << "said twice: " << err;
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), "[Settings]\nWebSite=http://before/\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileSettingsLock,
                         testing::Values(LockCase{"Fifo", nullptr, "a FIFO"},
                                         LockCase{"LinkToAFileElsewhere", "/etc/hostname", "a link"}),
                         [](const auto& info) { return std::string(info.param.name); });
