/*
 * Checks that a lock name has one holder at a time and is free again once that holder is destroyed
 * or its process has ended.
 */
#include "platform/core/SingleInstance.h"
#include "tests/common/Sandbox.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    Sandbox sb;
    auto first = std::make_unique<SingleInstance>("Tavisent");
    ASSERT_TRUE(first->TryAcquire());
    SingleInstance second("Tavisent");
    EXPECT_FALSE(second.TryAcquire());
    first.reset();
    EXPECT_TRUE(second.TryAcquire());
}

TEST(SingleInstance, LockOfAKilledProcessIsTakenOver)
{
    Sandbox sb;
    // A child takes the lock and dies without letting go, as a killed instance would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance held("Tavisent");
        // _exit runs no destructors, so held does not release the lock itself; the exit code tells
        // the parent whether it was taken.
        _exit(held.TryAcquire() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(SingleInstance::LockFolder() + "/Tavisent.lock"));
    SingleInstance next("Tavisent");
    EXPECT_TRUE(next.TryAcquire());
}
