/*
 * Runs modClearCache::CleanCache on a scripted URL cache and checks what is left and, where a row
 * lists them, the exact cache calls. Each row's script fills a fresh cache with groups, entries,
 * unavailable functions or errors; the parameterized test then cleans once and compares the
 * results. Read together, the rows fix the order, groups before entries, and separate the failures
 * that end the whole cleaning from those that only cut one step short. A last test cleans one
 * cache twice.
 */
#include "monitor/rules/modClearCache.h"
#include "tests/monitor/probe/ScriptedUrlCache.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

// The prefix has 17 characters, so the address alone takes 17 + 2048 = 2065 bytes and cannot fit
// the 2048 that a lookup offers.
const QByteArray kLong = "http://a.example/" + QByteArray(2048, 'x'); // its record needs > 2048 bytes

// An empty entriesLeft or groupsLeft is still compared and means that nothing may remain; only an
// empty calls list switches its check off.
struct Case {
    const char* name;
    std::function<void(ScriptedUrlCache&)> script;
    QStringList entriesLeft;
    std::vector<int64_t> groupsLeft;
    QStringList calls; // empty: not checked
};

void threeEntries(ScriptedUrlCache& c)
{
    c.entries = {{"http://a.example/1"}, {"http://a.example/2"}, {"http://b.example/3"}};
}

const QStringList kAllThree = {"http://a.example/1", "http://a.example/2", "http://b.example/3"};

const Case kCases[] = {
    {"NoGroupsEveryEntryGoes",
     threeEntries,
     {},
     {},
     {"FindFirstUrlCacheGroup", "FindFirstUrlCacheEntryA (all)", "DeleteUrlCacheEntryA http://a.example/1",
      "FindNextUrlCacheEntryA", "DeleteUrlCacheEntryA http://a.example/2", "FindNextUrlCacheEntryA",
      "DeleteUrlCacheEntryA http://b.example/3", "FindNextUrlCacheEntryA", "FindCloseUrlCache"}},
    {"GroupsThenEntriesInThatOrder",
     [](ScriptedUrlCache& c) {
         // The expected calls show each group deleted before the next is looked up, and the group
         // search closed before the entry search opens.
         c.groups = {7, 9};
         c.entries = {{"http://a.example/1"}};
     },
     {},
     {},
     {"FindFirstUrlCacheGroup", "DeleteUrlCacheGroup 7 flags 2", "FindNextUrlCacheGroup",
      "DeleteUrlCacheGroup 9 flags 2", "FindNextUrlCacheGroup", "FindCloseUrlCache",
      "FindFirstUrlCacheEntryA (all)", "DeleteUrlCacheEntryA http://a.example/1", "FindNextUrlCacheEntryA",
      "FindCloseUrlCache"}},
    {"NoGroupFunctionsEntriesStillGo",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         // An unavailable first lookup only skips the groups, whereas a first lookup that fails
         // with an error, as in a later row, keeps the entries too.
         c.missing = {"FindFirstUrlCacheGroup", "FindNextUrlCacheGroup", "DeleteUrlCacheGroup"};
     },
     {},
     {},
     {}},
    {"FailedGroupDeleteEndsTheWholeCleaning",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         c.groups = {7, 9};
         // Group 7 fails first, so 9 is not tried and no entry is looked up, yet the open search
         // is still closed.
         c.undeletableGroups = {7};
     },
     kAllThree,
     {7, 9},
     {"FindFirstUrlCacheGroup", "DeleteUrlCacheGroup 7 flags 2", "FindCloseUrlCache"}},
    {"FailedFirstGroupLookupEndsTheWholeCleaning",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         // No search was opened here, so the expected calls hold no close.
         c.firstGroupError = 5;
     },
     kAllThree,
     {},
     {"FindFirstUrlCacheGroup"}},
    {"MissingGroupDeleteGoesOnThroughTheGroups",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         c.groups = {7, 9};
         // Both groups stay but the entries go: an unavailable delete is passed over, while a
         // delete that fails ends everything.
         c.missing = {"DeleteUrlCacheGroup"};
     },
     {},
     {7, 9},
     {}},
    {"MissingNextGroupLookupEndsTheGroupsNotTheCleaning",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         c.groups = {7, 9};
         // Group 7 is deleted before the next lookup is tried, which is why just 9 is left.
         c.missing = {"FindNextUrlCacheGroup"};
     },
     {},
     {9},
     {}},
    {"FailedNextGroupLookupEndsTheWholeCleaning",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         c.groups = {7, 9};
         // The same group survives as in the row above, but a lookup that fails with an error also
         // keeps the entries.
         c.nextGroupError = 6;
     },
     kAllThree,
     {9},
     {"FindFirstUrlCacheGroup", "DeleteUrlCacheGroup 7 flags 2", "FindNextUrlCacheGroup",
      "FindCloseUrlCache"}},
    {"EmptyCacheEndsWithoutADelete",
     [](ScriptedUrlCache&) {},
     {},
     {},
     {"FindFirstUrlCacheGroup", "FindFirstUrlCacheEntryA (all)"}},
    {"EntryInUseStaysAndTheRestGo",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         c.entries[1].inUse = true;
     },
     {"http://a.example/2"},
     {},
     {}},
    {"EntryOverTheBufferStopsTheCleaningThere",
     [](ScriptedUrlCache& c) {
         // The first entry is gone before the long one is met; the third would fit but is not
         // reached.
         c.entries = {{"http://a.example/1"}, {kLong}, {"http://b.example/3"}};
     },
     {QString::fromLatin1(kLong), "http://b.example/3"},
     {},
     {}},
    {"EntryOverTheBufferFirstLeavesEverything",
     [](ScriptedUrlCache& c) {
         c.entries = {{kLong}, {"http://b.example/3"}};
     },
     {QString::fromLatin1(kLong), "http://b.example/3"},
     {},
     {"FindFirstUrlCacheGroup", "FindFirstUrlCacheEntryA (all)"}},
    {"MissingEntryDeleteIsOnlyIgnored",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         c.missing = {"DeleteUrlCacheEntryA"};
     },
     kAllThree,
     {},
     {}},
    {"MissingFirstEntryLookupEndsQuietly",
     [](ScriptedUrlCache& c) {
         threeEntries(c);
         c.missing = {"FindFirstUrlCacheEntryA"};
     },
     kAllThree,
     {},
     {"FindFirstUrlCacheGroup", "FindFirstUrlCacheEntryA (all)"}},
};

// GoogleTest finds this overload by argument lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CleanCacheCases : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(CleanCacheCases, LeavesWhatTheRulesLeave)
{
    const Case& c = GetParam();
    ScriptedUrlCache cache;
    c.script(cache);
    modClearCache::CleanCache(cache);
    EXPECT_EQ(cache.remainingUrls(), c.entriesLeft);
    EXPECT_EQ(cache.groups, c.groupsLeft);
    if (!c.calls.isEmpty()) {
        EXPECT_EQ(cache.calls, c.calls);
    }
    // Every entry lookup may use 2048 bytes; the record's size word starts as the fixed part's.
    for (uint32_t size : cache.lookupSizes)
        EXPECT_EQ(size, 2048u);
    // Rows that end at the groups make no entry lookup, so there is no struct size to compare.
    if (!cache.lookupSizes.empty()) {
        EXPECT_EQ(cache.firstLookupStructSize, 80u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CleanCacheCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CleanCache, AnEntryOverTheBufferBlocksEveryLaterCleaningToo)
{
    ScriptedUrlCache cache;
    cache.entries = {{"http://a.example/1"}, {kLong}, {"http://b.example/3"}};
    modClearCache::CleanCache(cache);
    // The first cleaning removed entry 1, so the long entry now comes first and the second
    // cleaning stops before any delete; the new entry stays with the rest.
    cache.entries.push_back({"http://c.example/4"});
    modClearCache::CleanCache(cache);
    EXPECT_EQ(cache.remainingUrls(),
              (QStringList{QString::fromLatin1(kLong), "http://b.example/3", "http://c.example/4"}));
}
