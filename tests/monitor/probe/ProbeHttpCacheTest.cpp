/*
 * Checks the cache layer that presents the browser engine's cache files through calls in the style
 * of WinINet. Each test lays out a temporary folder, gives it to a ProbeHttpCache and looks at the
 * result through Entries, through the find handles or on the disk itself. Failures are told by a
 * false or zero return, with the reason read from GetLastError straight afterwards.
 */
#include "platform/core/ProbeHttpCache.h"
#include "tests/common/EngineCacheEntry.h"
#include "tests/common/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace
{

QByteArrayList urls(const ProbeHttpCache& cache)
{
    QByteArrayList out;
    for (const auto& e : cache.Entries())
        out << e.sourceUrl;
    return out;
}

} // namespace

TEST(ProbeHttpCache, AddressOfAnEngineKey)
{
    // The address is what follows the last blank, or, in a key without blanks, what follows the
    // two numbers and their slashes. A key that is already a plain address comes back unchanged.
    const std::pair<QByteArray, QByteArray> rows[] = {
        {"1/0/http://127.0.0.1:8080/a.png", "http://127.0.0.1:8080/a.png"},
        {"1/0/_dk_http://a.example http://a.example http://a.example/x?y=1", "http://a.example/x?y=1"},
        {"http://a.example/", "http://a.example/"},
        {"12/1/https://a.example/p", "https://a.example/p"},
    };
    for (const auto& [key, url] : rows)
        EXPECT_EQ(ProbeHttpCache::SourceUrlOfKey(key), url) << key.constData();
}

TEST(ProbeHttpCache, ListsTheEnginesEntriesAndDeletingOneRemovesItsFiles)
{
    QTemporaryDir dir;
    WriteEngineCacheEntry(dir.path(), "00000000000000aa", "1/0/http://a.example/1");
    WriteEngineCacheEntry(dir.path(), "00000000000000bb", "1/0/http://a.example/2");
    // The folder holds more than entries: a file with another name and an entry file too short to
    // read are both passed over, without ending the listing.
    Sandbox::WriteAll(dir.path() + "/index", "not an entry");
    Sandbox::WriteAll(dir.path() + "/00000000000000cc_0", "too short");
    ProbeHttpCache cache({dir.path()});
    EXPECT_EQ(urls(cache), (QByteArrayList{"http://a.example/1", "http://a.example/2"}));

    EXPECT_TRUE(cache.DeleteUrlCacheEntryA("http://a.example/1"));
    EXPECT_EQ(urls(cache), QByteArrayList{"http://a.example/2"});
    for (const char* tail : {"_0", "_1", "_s"})
        EXPECT_FALSE(QFile::exists(dir.path() + "/00000000000000aa" + tail)) << tail;
    // The neighbour's files must survive, so deletion goes by the one entry's file name and does
    // not sweep the folder.
    EXPECT_TRUE(QFile::exists(dir.path() + "/00000000000000bb_1"));

    EXPECT_FALSE(cache.DeleteUrlCacheEntryA("http://a.example/1"));
    EXPECT_EQ(cache.GetLastError(), UrlCache::ERROR_FILE_NOT_FOUND);
}

TEST(ProbeHttpCache, EnumeratesRecordsAndStopsAtOneThatDoesNotFit)
{
    QTemporaryDir dir;
    // 17 + 2000 characters make an address of 2017, which together with the fixed part of its
    // record no longer fits in 2048 bytes.
    const QByteArray longUrl = "http://a.example/" + QByteArray(2000, 'x');
    WriteEngineCacheEntry(dir.path(), "00000000000000aa", "1/0/http://a.example/1", false);
    WriteEngineCacheEntry(dir.path(), "00000000000000bb", "1/0/" + longUrl, false);
    ProbeHttpCache cache({dir.path()});

    // Words of 32 bits keep the record's fields aligned; 1026 of them are 4104 bytes, more than
    // the size first offered.
    std::array<uint32_t, 1026> buffer{};
    uint32_t size = 2048;
    const IUrlCache::Handle h = cache.FindFirstUrlCacheEntryA(nullptr, buffer.data(), size);
    ASSERT_NE(h, 0u);
    EXPECT_STREQ(UrlCache::SourceUrl(buffer.data()), "http://a.example/1");
    EXPECT_EQ(buffer[0], 80u);

    // The size goes in as the room offered and comes back from a refused call as the room needed,
    // so it is set anew before the next call.
    size = 2048;
    EXPECT_FALSE(cache.FindNextUrlCacheEntryA(h, buffer.data(), size));
    EXPECT_EQ(cache.GetLastError(), UrlCache::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, UrlCache::EntryRecordSize(longUrl));
    // The refused call did not move the enumeration on, otherwise the long entry would be lost
    // here.
    size = sizeof buffer; // with room enough the same entry comes
    ASSERT_TRUE(cache.FindNextUrlCacheEntryA(h, buffer.data(), size));
    EXPECT_EQ(QByteArray(UrlCache::SourceUrl(buffer.data())), longUrl);
    size = 2048;
    EXPECT_FALSE(cache.FindNextUrlCacheEntryA(h, buffer.data(), size));
    EXPECT_EQ(cache.GetLastError(), UrlCache::ERROR_NO_MORE_ITEMS);
    // Running out of entries does not close the handle; that takes this call, after which the
    // handle is refused.
    EXPECT_TRUE(cache.FindCloseUrlCache(h));
    EXPECT_FALSE(cache.FindNextUrlCacheEntryA(h, buffer.data(), size));
    EXPECT_EQ(cache.GetLastError(), UrlCache::ERROR_INVALID_HANDLE);
}

TEST(ProbeHttpCache, HasNoGroupsAndAnEmptyCacheHasNoFirstEntry)
{
    QTemporaryDir dir;
    // A folder that does not exist is treated as an empty cache: the entry search reports no more
    // items, while the group search reports not found.
    ProbeHttpCache cache({dir.path() + "/missing"});
    int64_t id = 0;
    EXPECT_EQ(cache.FindFirstUrlCacheGroup(0, 0, id), 0u);
    EXPECT_EQ(cache.GetLastError(), UrlCache::ERROR_FILE_NOT_FOUND);
    std::array<uint32_t, 1026> buffer{};
    uint32_t size = 2048;
    EXPECT_EQ(cache.FindFirstUrlCacheEntryA(nullptr, buffer.data(), size), 0u);
    EXPECT_EQ(cache.GetLastError(), UrlCache::ERROR_NO_MORE_ITEMS);
}
