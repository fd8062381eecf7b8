/*
 * Checks how the user's flags, the fixed ones and --no-sandbox are joined: extra blanks collapse,
 * and a --no-sandbox already typed is not repeated.
 */
#include "ChromiumFlags.h"

#include <gtest/gtest.h>

TEST(ChromiumFlags, SandboxIsDroppedOnlyForRootAndTheUsersFlagsStay)
{
    EXPECT_EQ(ChromiumFlags("", false), "--disable-background-networking --disable-component-update");
    EXPECT_EQ(ChromiumFlags("", true),
              "--disable-background-networking --disable-component-update --no-sandbox");
    EXPECT_EQ(ChromiumFlags("  --lang=de   --no-sandbox ", true),
              "--lang=de --no-sandbox --disable-background-networking --disable-component-update");
}
