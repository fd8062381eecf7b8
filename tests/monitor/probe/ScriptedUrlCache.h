/*
 * Plays the URL cache from lists in memory, so that a test can set groups, entries and failures
 * and then read which calls were made and what was left. Each lookup or deletion first records
 * itself through call(), which may throw, and then leaves its outcome in m_lastError through ok()
 * or fail(). Enumerations walk a copy taken by the Find-first call, while deletions change the
 * public lists. A Find-next call therefore depends on the Find-first call before it.
 */
#pragma once

#include "platform/interfaces/IUrlCache.h"
#include "platform/interfaces/PlatformError.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstring>
#include <map>
#include <vector>

// A URL cache that does what the script says and writes down every call.
class ScriptedUrlCache final : public IUrlCache
{
public:
    struct Entry {
        // Compared byte for byte by DeleteUrlCacheEntryA.
        QByteArray url;
        // An entry in use is still listed, but deleting it fails with a sharing violation and
        // leaves it in place.
        bool inUse = false;
    };
    std::vector<int64_t> groups;
    // Groups named here are still enumerated; only their deletion fails.
    QSet<int64_t> undeletableGroups;
    uint32_t firstGroupError = UrlCache::ERROR_FILE_NOT_FOUND; // when there is no group
    uint32_t nextGroupError = 0;                               // 0: the next lookup works
    std::vector<Entry> entries;
    QSet<QString> missing; // functions the library does not export
    QStringList calls;
    std::vector<uint32_t> lookupSizes;  // the buffer size each entry lookup was given
    uint32_t firstLookupStructSize = 0; // the record's size word at the first entry lookup

    Handle FindFirstUrlCacheGroup(uint32_t, uint32_t, int64_t& id) override
    {
        call("FindFirstUrlCacheGroup");
        // The copy keeps positions steady while the caller deletes groups between lookups.
        m_groupSnapshot = groups;
        m_groupPos = 0;
        // The comma expression sets the last error and then gives the null handle.
        if (groups.empty())
            return fail(firstGroupError), 0;
        id = groups[0];
        return ok(), kGroupHandle;
    }
    bool FindNextUrlCacheGroup(Handle h, int64_t& id) override
    {
        call("FindNextUrlCacheGroup");
        if (h != kGroupHandle)
            return fail(UrlCache::ERROR_INVALID_HANDLE);
        if (nextGroupError != 0)
            return fail(nextGroupError);
        // The position moves before it is checked. With groups 5 and 9, the first lookup gave 5 at
        // position 0, this call gives 9 at position 1, and the next one reaches 2 and fails.
        if (++m_groupPos >= m_groupSnapshot.size())
            return fail(UrlCache::ERROR_FILE_NOT_FOUND);
        id = m_groupSnapshot[m_groupPos];
        return ok();
    }
    bool DeleteUrlCacheGroup(int64_t id, uint32_t flags) override
    {
        call(QStringLiteral("DeleteUrlCacheGroup %1 flags %2").arg(id).arg(flags));
        // The test for an undeletable group comes first and short-circuits, so such a group is not
        // erased. An id that is not in the list erases nothing and fails in the same way.
        if (undeletableGroups.contains(id) || std::erase(groups, id) == 0)
            return fail(5);
        return ok();
    }
    Handle FindFirstUrlCacheEntryA(const char* pattern, void* buffer, uint32_t& size) override
    {
        call(QStringLiteral("FindFirstUrlCacheEntryA %1").arg(pattern ? pattern : "(all)"));
        // The size word is read before fill() gets the buffer. The buffer must hold at least 4
        // bytes, whatever size says.
        std::memcpy(&firstLookupStructSize, buffer, 4);
        lookupSizes.push_back(size);
        // Entries deleted during the walk stay in this copy, so no later entry is skipped.
        m_snapshot = entries;
        m_entryPos = 0;
        if (!fill(buffer, size))
            return 0;
        return kEntryHandle;
    }
    bool FindNextUrlCacheEntryA(Handle h, void* buffer, uint32_t& size) override
    {
        call("FindNextUrlCacheEntryA");
        lookupSizes.push_back(size);
        if (h != kEntryHandle)
            return fail(UrlCache::ERROR_INVALID_HANDLE);
        return fill(buffer, size);
    }
    bool DeleteUrlCacheEntryA(const char* url) override
    {
        call(QStringLiteral("DeleteUrlCacheEntryA %1").arg(url));
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->url == url) {
                if (it->inUse)
                    return fail(UrlCache::ERROR_SHARING_VIOLATION);
                entries.erase(it);
                return ok();
            }
        }
        return fail(UrlCache::ERROR_FILE_NOT_FOUND);
    }
    bool FindCloseUrlCache(Handle) override
    {
        call("FindCloseUrlCache");
        return ok();
    }
    uint32_t GetLastError() const override { return m_lastError; }

    QStringList remainingUrls() const
    {
        QStringList out;
        for (const Entry& e : entries)
            out << QString::fromLatin1(e.url);
        return out;
    }

private:
    static constexpr Handle kGroupHandle = 0x6001;
    static constexpr Handle kEntryHandle = 0xe001;

    void call(const QString& what)
    {
        // The call is recorded before the check for a missing function, so a call that throws is
        // in the list too.
        calls << what;
        // The name is the first word: "DeleteUrlCacheGroup 5 flags 0" is looked up in missing as
        // "DeleteUrlCacheGroup".
        const QString name = what.section(QLatin1Char(' '), 0, 0);
        if (missing.contains(name))
            throw PlatformError(UrlCache::ErrEntryPointNotFound,
                                QStringLiteral("Can't find DLL entry point %1 in wininet.dll").arg(name));
    }
    bool fail(uint32_t error)
    {
        m_lastError = error;
        return false;
    }
    bool ok()
    {
        m_lastError = 0;
        return true;
    }
    bool fill(void* buffer, uint32_t& size)
    {
        if (m_entryPos >= m_snapshot.size())
            return fail(UrlCache::ERROR_NO_MORE_ITEMS);
        if (!UrlCache::FillEntryRecord(buffer, size, m_snapshot[m_entryPos].url))
            return fail(UrlCache::ERROR_INSUFFICIENT_BUFFER);
        // The position advances only after the record was filled, so a Find-next call repeated
        // with a larger buffer gets the same entry.
        ++m_entryPos;
        return ok();
    }
    uint32_t m_lastError = 0;
    std::vector<int64_t> m_groupSnapshot;
    size_t m_groupPos = 0;
    std::vector<Entry> m_snapshot;
    size_t m_entryPos = 0;
};
