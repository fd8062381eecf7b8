/*
 * Checks which pairs of key and text OptionTextsToWrite returns for one group, given what was
 * chosen and what was stored before. Stored texts are handed over as a lookup that answers nullopt
 * for a missing key, which keeps an empty stored text distinct from none.
 */
#include "platform/core/OptionsToWrite.h"

#include <QMap>
#include <gtest/gtest.h>

namespace
{

using Texts = QList<QPair<QString, QString>>;

// A group of two keys that were always there (A, B) and one that came later (Later).
QList<OptionText> group(bool aChosen, bool laterChosen)
{
    // B is never chosen, so it is written only because something else in the group, or a stored
    // text, calls for it.
    return {{"A", "a", aChosen, false}, {"B", "b", false, false}, {"Later", "l", laterChosen, true}};
}

struct Case {
    const char* name;
    bool aChosen;
    bool laterChosen;
    QMap<QString, QString> stored;
    // Compared as a list, so the order of the group counts too.
    Texts written;
};

class OptionsToWrite : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(OptionsToWrite, WritesAGroupOnlyOnceItIsChosenOrStored)
{
    const Case& c = GetParam();
    const QMap<QString, QString> stored = c.stored;
    const StoredOptionText read = [stored](const QString& key) -> std::optional<QString> {
        if (!stored.contains(key))
            return std::nullopt;
        return stored.value(key);
    };
    EXPECT_EQ(OptionTextsToWrite(group(c.aChosen, c.laterChosen), read), c.written);
}

// With B stored as "old" and nothing chosen, the result is A=a and B=b: a stored text only decides
// that the group is written, not what is written.
INSTANTIATE_TEST_SUITE_P(
    Groups, OptionsToWrite,
    testing::Values(
        Case{"NothingChosenNothingStored", false, false, {}, {}},
        Case{"AKeyChosenWritesTheGroupButNotTheLaterKey", true, false, {}, {{"A", "a"}, {"B", "b"}}},
        Case{"TheLaterKeyChosenWritesItWithTheGroup",
             false,
             true,
             {},
             {{"A", "a"}, {"B", "b"}, {"Later", "l"}}},
        Case{"AStoredKeyKeepsTheGroupWritten", false, false, {{"B", "old"}}, {{"A", "a"}, {"B", "b"}}},
        Case{"AStoredLaterKeyIsWrittenBack",
             false,
             false,
             {{"Later", "old"}},
             {{"A", "a"}, {"B", "b"}, {"Later", "l"}}},
        Case{"AnEmptyStoredTextCountsAsStored", false, false, {{"A", ""}}, {{"A", "a"}, {"B", "b"}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
