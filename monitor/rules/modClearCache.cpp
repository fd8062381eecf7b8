#include "monitor/rules/modClearCache.h"

#include "platform/core/ComponentCall.h"
#include "platform/interfaces/IUrlCache.h"

#include <array>
#include <cstdint>
#include <utility>

namespace modClearCache
{

namespace
{

// Runs one call of the library. False when the library does not export the function; any other
// error the call raises is ignored and its result stays as it was: the cleaning goes on regardless.
template <class Call> bool present(Call&& call)
{
    return ComponentCall(std::forward<Call>(call)).number() != UrlCache::ErrEntryPointNotFound;
}

// Phase 1. False when the whole cleaning must end here.
bool deleteGroups(IUrlCache& cache)
{
    int64_t groupId = 0;
    IUrlCache::Handle hGroup = 0;
    if (!present([&] { hGroup = cache.FindFirstUrlCacheGroup(0, 0, groupId); }))
        return true;
    if (hGroup == 0)
        return cache.GetLastError() == UrlCache::ERROR_FILE_NOT_FOUND;

    bool goOn = true;
    for (;;) {
        bool deleted = false;
        if (present([&] {
                deleted = cache.DeleteUrlCacheGroup(groupId, UrlCache::CACHEGROUP_FLAG_FLUSHURL_ONDELETE);
            }) &&
            !deleted) {
            goOn = false;
            break;
        }
        // Without the next-group lookup no later group can be reached: the groups are done.
        bool found = false;
        if (!present([&] { found = cache.FindNextUrlCacheGroup(hGroup, groupId); }))
            break;
        if (cache.GetLastError() == UrlCache::ERROR_FILE_NOT_FOUND)
            break;
        // A lookup that failed for another reason gave no new group; deleting the old one again
        // could only fail, or succeed for ever.
        if (!found) {
            goOn = false;
            break;
        }
    }
    present([&] { cache.FindCloseUrlCache(hGroup); });
    return goOn;
}

// Phase 2.
void deleteEntries(IUrlCache& cache)
{
    // A 32-bit size word followed by 1025 words; lookups are told they may use 2048 bytes of it.
    std::array<uint32_t, 1026> buffer{};
    uint32_t bufferSize = 2048;
    buffer[0] = UrlCache::EntryRecordFixedSize;
    IUrlCache::Handle hEntry = 0;
    present([&] { hEntry = cache.FindFirstUrlCacheEntryA(nullptr, buffer.data(), bufferSize); });
    if (hEntry == 0)
        return;
    for (;;) {
        present([&] { cache.DeleteUrlCacheEntryA(UrlCache::SourceUrl(buffer.data())); });
        bufferSize = 2048;
        bool found = false;
        present([&] { found = cache.FindNextUrlCacheEntryA(hEntry, buffer.data(), bufferSize); });
        if (!found)
            break;
    }
    present([&] { cache.FindCloseUrlCache(hEntry); });
}

} // namespace

void CleanCache(IUrlCache& cache)
{
    if (deleteGroups(cache))
        deleteEntries(cache);
}

void CleanCache()
{
    CleanCache(CurrentUrlCache());
}

} // namespace modClearCache
