// The instance lock against another local user who got to its folder first: a start is turned away
// only by a live instance of this user, never by what someone else planted.

#include "platform/core/RuntimeFolder.h"
#include "platform/core/SingleInstance.h"
#include "tests/common/Sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr uid_t kSomeoneElse = 65534; // nobody

// The state of the folder XDG_RUNTIME_DIR names. Missing sets the variable to a path that does not
// exist, whereas Unset removes the variable.
enum class Runtime { Unset, Missing, OpenToOthers, SomeoneElses };
// The state of the per-user folder under TMPDIR. The Open ones get mode 0777, so that everyone may
// write there.
enum class Shared {
    Absent,
    SomeoneElsesOpen,
    DanglingLink,
    SomeoneElsesWithALock,
    OursOpen,
    OursWithAForeignLock
};

struct FolderCase {
    const char* name;
    Runtime runtime;
    Shared shared;
    const char* said; // a part of the line that says which folder was passed over, or "" for none
};

// Giving a folder to another uid takes root, so these cases are skipped for an ordinary user.
bool needsRoot(const FolderCase& c)
{
    return c.runtime == Runtime::SomeoneElses || c.shared == Shared::SomeoneElsesOpen ||
           c.shared == Shared::SomeoneElsesWithALock;
}

// An ASSERT in here leaves only this function, which is why callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void makeFolder(const QString& path, mode_t mode, uid_t owner)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    // mkdir fails if the path exists, so a leftover is never mistaken for the planted folder. The
    // wanted mode is set by chmod because mkdir's is cut by the umask: 0777 under umask 022 would
    // end as 0755.
    ASSERT_EQ(::mkdir(name.constData(), 0700), 0) << path.toStdString();
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
    if (owner != ::geteuid()) {
        ASSERT_EQ(::chown(name.constData(), owner, owner), 0);
    }
}

// A lock file as an older version wrote it, naming a process on another machine.
void foreignLock(const QString& folder)
{
    Sandbox::WriteAll(folder + "/Tavisent.lock", "4242\nTavisent\nsomewhere-else.example\n");
}

// Points TMPDIR into the sandbox for each case, so that the folders planted under it do not touch
// the machine's real temporary folder.
class LockFolderTaken : public testing::TestWithParam<FolderCase>
{
protected:
    void SetUp() override
    {
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(sb.Root() + "/tmp"));
        QDir().mkpath(sb.Root() + "/tmp");
    }
    void TearDown() override
    {
        // A null array means that TMPDIR was not set before, so it is removed rather than left
        // behind as an empty value.
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }
    // For uid 1000 this is tmp/Tavisent-1000 in the sandbox. It has to match the name the lock
    // code forms, or the planted folder would not be in its way.
    QString shared() const { return sb.Root() + "/tmp/Tavisent-" + QString::number(::geteuid()); }

    Sandbox sb;
    QByteArray m_oldTmp;
};

} // namespace

TEST_P(LockFolderTaken, DoesNotTurnTheStartAwayAndTheLockStillHolds)
{
    const FolderCase& c = GetParam();
    if (needsRoot(c) && ::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to arrange";
    const QString runtime = sb.Root() + "/run-user";
    switch (c.runtime) {
    case Runtime::Unset:
        qunsetenv("XDG_RUNTIME_DIR");
        break;
    case Runtime::Missing:
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        break;
    case Runtime::OpenToOthers:
        ASSERT_NO_FATAL_FAILURE(makeFolder(runtime, 0777, ::geteuid()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        break;
    case Runtime::SomeoneElses:
        ASSERT_NO_FATAL_FAILURE(makeFolder(runtime, 0700, kSomeoneElse));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        break;
    }
    switch (c.shared) {
    case Shared::Absent:
        break;
    case Shared::SomeoneElsesOpen:
        ASSERT_NO_FATAL_FAILURE(makeFolder(shared(), 0777, kSomeoneElse));
        break;
    case Shared::DanglingLink:
        // The target does not exist, so a check that follows links would take the path for free,
        // although mkdir would fail on it.
        ASSERT_EQ(::symlink("/nonexistent/Tavisent", QFile::encodeName(shared()).constData()), 0);
        break;
    case Shared::SomeoneElsesWithALock:
        // Made as our own folder first, then given the lock file, narrowed to 0755 and handed over
        // last. The result belongs to the other user while the lock file in it is still ours.
        ASSERT_NO_FATAL_FAILURE(makeFolder(shared(), 0777, ::geteuid()));
        foreignLock(shared());
        ASSERT_EQ(::chmod(QFile::encodeName(shared()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(shared()).constData(), kSomeoneElse, kSomeoneElse), 0);
        break;
    case Shared::OursOpen:
        ASSERT_NO_FATAL_FAILURE(makeFolder(shared(), 0777, ::geteuid()));
        break;
    case Shared::OursWithAForeignLock:
        ASSERT_NO_FATAL_FAILURE(makeFolder(shared(), 0700, ::geteuid()));
        foreignLock(shared());
        break;
    }

    // Capturing spans both TryAcquire and LockFolder, so a message from either ends up in `err`.
    testing::internal::CaptureStderr();
    SingleInstance first("Tavisent");
    const bool taken = first.TryAcquire();
    const QString folder = SingleInstance::LockFolder();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(taken) << "a start was turned away by what another user left: " << err;
    ASSERT_FALSE(folder.isEmpty()) << err;
    // An empty why() is a pass: wherever the lock went, that folder must be private to this user.
    EXPECT_EQ(RuntimeFolder::CheckPrivate(folder, false).why(), QString()) << folder.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "/Tavisent.lock"));
    // `first` is still alive and holds the lock, so a second object must be refused even within
    // the same process.
    SingleInstance second("Tavisent");
    EXPECT_FALSE(second.TryAcquire()) << "the lock no longer keeps a second instance out";
    if (*c.said) {
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    } else {
        // Cases without an expected text demand complete silence, not just the absence of one
        // message.
        EXPECT_EQ(err, "");
    }
    if (c.runtime == Runtime::SomeoneElses || c.shared == Shared::SomeoneElsesOpen) {
        EXPECT_NE(err.find("belongs to uid 65534"), std::string::npos) << err;
    }
}

// In ARuntimeFolderOfAnotherUser both the runtime folder and the shared one belong to someone
// else, so a private folder has to be found in a third place. The two Ours cases expect a start
// without any message, even with an open mode or a lock naming another host.
const FolderCase kFolderCases[] = {
    {"NoRuntimeFolderAndNothingInTheWay", Runtime::Unset, Shared::Absent, ""},
    {"NoRuntimeFolderAndAnotherUsersOpenFolder", Runtime::Unset, Shared::SomeoneElsesOpen,
     "the instance lock is not kept in the folder"},
    {"NoRuntimeFolderAndADanglingLink", Runtime::Unset, Shared::DanglingLink, "is a link"},
    {"NoRuntimeFolderAndAnotherUsersFolderWithALock", Runtime::Unset, Shared::SomeoneElsesWithALock,
     "belongs to uid 65534"},
    {"NoRuntimeFolderAndOurOwnOpenFolder", Runtime::Unset, Shared::OursOpen, ""},
    {"NoRuntimeFolderAndALockNamingAnotherHost", Runtime::Unset, Shared::OursWithAForeignLock, ""},
    {"ARuntimeFolderOpenToOthers", Runtime::OpenToOthers, Shared::Absent, "(XDG_RUNTIME_DIR)"},
    {"ARuntimeFolderOfAnotherUser", Runtime::SomeoneElses, Shared::SomeoneElsesOpen, "(XDG_RUNTIME_DIR)"},
    {"AMissingRuntimeFolderIsMade", Runtime::Missing, Shared::Absent, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, LockFolderTaken, testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeFolder, AMissingFolderIsMadeClosedToOthers)
{
    Sandbox sb;
    const QString path = sb.Root() + "/new-runtime";
    EXPECT_EQ(RuntimeFolder::Prepare(path, true, false).why(), QString());
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask 07777 takes in the set-uid, set-gid and sticky bits as well, so the mode must be
    // exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}
