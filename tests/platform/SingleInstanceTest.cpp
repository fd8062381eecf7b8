#include "Sandbox.h"
#include "SingleInstance.h"

#include <QFile>
#include <gtest/gtest.h>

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
    // A lock file as a killed instance leaves it: a process id that no longer runs.
    const QString lock = SingleInstance::LockFolder() + "/Tavisent.lock";
    Sandbox::WriteAll(lock, "999999\nTavisent\nsomehost\n");
    SingleInstance next("Tavisent");
    EXPECT_TRUE(next.TryAcquire());
}
