#include "platform/core/ProbeHttpCache.h"
#include "tests/common/EngineCacheEntry.h"

#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace
{

QString hashOf(int i)
{
    return QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0'));
}

QByteArray urlOf(int i)
{
    return "http://a.example/" + QByteArray::number(i);
}

// Walks the whole cache as the cache cleaner does: each address listed is deleted before the next is
// asked for. Returns the addresses in the order they came.
QByteArrayList listAndDeleteEach(IUrlCache& cache, std::vector<bool>* deleted = nullptr)
{
    QByteArrayList seen;
    std::array<uint32_t, 1026> buffer{};
    uint32_t size = sizeof buffer;
    IUrlCache::Handle h = cache.FindFirstUrlCacheEntryA(nullptr, buffer.data(), size);
    bool more = h != 0;
    while (more) {
        seen << QByteArray(UrlCache::SourceUrl(buffer.data()));
        const bool ok = cache.DeleteUrlCacheEntryA(UrlCache::SourceUrl(buffer.data()));
        if (deleted != nullptr)
            deleted->push_back(ok);
        size = sizeof buffer;
        more = cache.FindNextUrlCacheEntryA(h, buffer.data(), size);
    }
    if (h != 0)
        cache.FindCloseUrlCache(h);
    return seen;
}

QStringList entryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*_0"), QStringLiteral("*_1"), QStringLiteral("*_s")},
                                  QDir::Files);
}

} // namespace

TEST(ProbeHttpCacheDelete, EveryListedEntryOfBothFoldersIsDeletedWithItsStreams)
{
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/Cache/Cache_Data");
    const QString plain = dir.path() + QStringLiteral("/Cache");
    QDir().mkpath(data);
    for (int i = 1; i <= 300; ++i)
        WriteEngineCacheEntry(i % 2 == 0 ? data : plain, hashOf(i), "1/0/" + urlOf(i));
    ProbeHttpCache cache({data, plain});

    std::vector<bool> deleted;
    const QByteArrayList seen = listAndDeleteEach(cache, &deleted);
    EXPECT_EQ(seen.size(), 300);
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), true), 300);
    EXPECT_EQ(entryFiles(data), QStringList());
    EXPECT_EQ(entryFiles(plain), QStringList());
    EXPECT_TRUE(cache.Entries().empty());
}

// The files an enumeration found are what a delete removes: the entries are not read again, so an
// entry file the engine is rewriting at that moment still goes.
TEST(ProbeHttpCacheDelete, AListedEntryIsDeletedByItsFilesEvenWhileItsHeaderIsRewritten)
{
    QTemporaryDir dir;
    WriteEngineCacheEntry(dir.path(), hashOf(1), "1/0/" + urlOf(1));
    ProbeHttpCache cache({dir.path()});
    std::array<uint32_t, 1026> buffer{};
    uint32_t size = sizeof buffer;
    const IUrlCache::Handle h = cache.FindFirstUrlCacheEntryA(nullptr, buffer.data(), size);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(QByteArray(UrlCache::SourceUrl(buffer.data())), urlOf(1));

    Sandbox::WriteAll(dir.path() + "/" + hashOf(1) + "_0", "half-written");
    EXPECT_TRUE(cache.DeleteUrlCacheEntryA(urlOf(1).constData()));
    EXPECT_EQ(entryFiles(dir.path()), QStringList());
    EXPECT_TRUE(cache.FindCloseUrlCache(h));
}

TEST(ProbeHttpCacheDelete, AnEntryWrittenAfterTheListingIsFoundAndDeletedToo)
{
    QTemporaryDir dir;
    WriteEngineCacheEntry(dir.path(), hashOf(1), "1/0/" + urlOf(1));
    ProbeHttpCache cache({dir.path()});
    EXPECT_EQ(listAndDeleteEach(cache), QByteArrayList{urlOf(1)});

    WriteEngineCacheEntry(dir.path(), hashOf(2), "1/0/" + urlOf(2));
    EXPECT_TRUE(cache.DeleteUrlCacheEntryA(urlOf(2).constData()));
    EXPECT_EQ(entryFiles(dir.path()), QStringList());
    // Gone is gone: a second delete of the same address finds nothing.
    EXPECT_FALSE(cache.DeleteUrlCacheEntryA(urlOf(2).constData()));
    EXPECT_EQ(cache.GetLastError(), UrlCache::ERROR_FILE_NOT_FOUND);
}
