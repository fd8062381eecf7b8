/*
 * Checks how a list is split from and joined into comma-separated text, mainly where entries are
 * empty.
 */
#include "monitor/rules/ListText.h"

#include <gtest/gtest.h>

TEST(ListText, SplitGivesEveryPartBetweenCommas)
{
    const struct {
        const char* stored;
        QStringList entries;
    } rows[] = {
        {"A,B,C", {"A", "B", "C"}}, {"A", {"A"}},      {"", {}},
        {"A,,B", {"A", "", "B"}},   {"A,", {"A", ""}}, {",A", {"", "A"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ListText::Split(r.stored), r.entries) << r.stored;
}

// An empty last entry does not survive storing: "A" and "" are joined to "A". An empty first one
// does, since ",A" splits back into "" and "A".
TEST(ListText, JoinDropsOneLeadingAndOneTrailingComma)
{
    const struct {
        QStringList entries;
        const char* stored;
    } rows[] = {
        {{"A", "B"}, "A,B"}, {{"A"}, "A"}, {{}, ""}, {{"A", ""}, "A"}, {{"", "A"}, ",A"}, {{""}, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ListText::Join(r.entries), r.stored) << r.entries.join('|').toStdString();
}
