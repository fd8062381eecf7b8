#pragma once

#include "platform/interfaces/IUrlCache.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// The probe browser's HTTP cache as an IUrlCache. The engine keeps one file set per entry, named by
// the key's hash ("<16 hex>_0", "_1", "_s"); the "_0" file starts with a header and the entry's key,
// whose last part is the address. An enumeration reads those keys once, and remembers which files
// hold each address; deleting an address removes those files (the engine then finds nothing there and
// goes to the network) without reading any entry again. An address the last reading did not see is
// looked for once more on disk. The engine has no cache groups.
class ProbeHttpCache final : public IUrlCache
{
public:
    // The folders that may hold the cache's entry files; default: below the probe profile's cache.
    explicit ProbeHttpCache(QStringList folders = {});

    Handle FindFirstUrlCacheGroup(uint32_t dwFlags, uint32_t dwFilter, int64_t& lpGroupId) override;
    bool FindNextUrlCacheGroup(Handle hFind, int64_t& lpGroupId) override;
    bool DeleteUrlCacheGroup(int64_t GroupId, uint32_t dwFlags) override;
    Handle FindFirstUrlCacheEntryA(const char* lpszUrlSearchPattern, void* lpFirstCacheEntryInfo,
                                   uint32_t& lpcbCacheEntryInfo) override;
    bool FindNextUrlCacheEntryA(Handle hEnumHandle, void* lpNextCacheEntryInfo,
                                uint32_t& lpcbCacheEntryInfo) override;
    bool DeleteUrlCacheEntryA(const char* lpszUrlName) override;
    bool FindCloseUrlCache(Handle hEnumHandle) override;
    uint32_t GetLastError() const override { return m_lastError; }

    struct Entry {
        QString firstFile; // the "_0" file
        QByteArray sourceUrl;
    };
    // The entries on disk now, in file-name order.
    std::vector<Entry> Entries() const;
    // The address inside an engine cache key ("1/0/_dk_https://a.example https://a.example
    // https://a.example/x" gives "https://a.example/x").
    static QByteArray SourceUrlOfKey(const QByteArray& key);

private:
    QStringList folders() const;
    bool fill(Handle h, void* buffer, uint32_t& size);
    // Reads the entries on disk and remembers each address's files.
    std::vector<Entry> readEntries();

    QStringList m_folders;
    std::map<Handle, std::pair<std::vector<Entry>, size_t>> m_enumerations;
    std::map<QByteArray, std::vector<QString>> m_filesOf; // address -> its "_0" files, as last read
    Handle m_nextHandle = 1;
    uint32_t m_lastError = 0;
};
