#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstring>

// The URL cache of the probe's browser, in the shape of the Internet library's cache functions:
// each call gives a result and sets the last error (0 when it succeeds); entries come as records in
// a caller's buffer. A function the library does not export throws PlatformError 453 without doing
// anything.
class IUrlCache
{
public:
    using Handle = uintptr_t; // 0: no handle

    virtual ~IUrlCache() = default;

    virtual Handle FindFirstUrlCacheGroup(uint32_t dwFlags, uint32_t dwFilter, int64_t& lpGroupId) = 0;
    virtual bool FindNextUrlCacheGroup(Handle hFind, int64_t& lpGroupId) = 0;
    virtual bool DeleteUrlCacheGroup(int64_t GroupId, uint32_t dwFlags) = 0;

    // lpszUrlSearchPattern nullptr: every content entry. The record goes into the buffer when it fits
    // in *lpcbCacheEntryInfo bytes; otherwise the call fails with ERROR_INSUFFICIENT_BUFFER, sets the
    // size it needs and stays on that entry.
    virtual Handle FindFirstUrlCacheEntryA(const char* lpszUrlSearchPattern, void* lpFirstCacheEntryInfo,
                                           uint32_t& lpcbCacheEntryInfo) = 0;
    virtual bool FindNextUrlCacheEntryA(Handle hEnumHandle, void* lpNextCacheEntryInfo,
                                        uint32_t& lpcbCacheEntryInfo) = 0;
    virtual bool DeleteUrlCacheEntryA(const char* lpszUrlName) = 0;

    virtual bool FindCloseUrlCache(Handle hEnumHandle) = 0;

    virtual uint32_t GetLastError() const = 0;
};

namespace UrlCache
{

constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
constexpr uint32_t ERROR_NO_MORE_ITEMS = 259;
constexpr int32_t ErrEntryPointNotFound = 453; // PlatformError number of a missing function

constexpr uint32_t CACHEGROUP_FLAG_FLUSHURL_ONDELETE = 2;

// The entry record. Word 0 is the record's size (the fixed part, 80 bytes); word 1 says where the
// entry's source address lies. A 32-bit system keeps a pointer there; a 64-bit pointer does not fit
// in the word, so it holds the address's offset from the start of the record, and SourceUrl()
// turns it into the pointer the delete takes. The other fixed words stay 0. The address follows the
// fixed part, NUL-terminated.
constexpr uint32_t EntryRecordFixedSize = 80;

inline uint32_t EntryRecordSize(const QByteArray& sourceUrl)
{
    return EntryRecordFixedSize + uint32_t(sourceUrl.size()) + 1;
}

// Fills the record when it fits; false (and `size` set to what it needs) when it does not.
inline bool FillEntryRecord(void* buffer, uint32_t& size, const QByteArray& sourceUrl)
{
    const uint32_t needed = EntryRecordSize(sourceUrl);
    if (needed > size) {
        size = needed;
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::memset(bytes, 0, EntryRecordFixedSize);
    const uint32_t words[2] = {EntryRecordFixedSize, EntryRecordFixedSize};
    std::memcpy(bytes, words, sizeof words);
    std::memcpy(bytes + EntryRecordFixedSize, sourceUrl.constData(), size_t(sourceUrl.size()));
    bytes[needed - 1] = 0;
    size = needed;
    return true;
}

inline const char* SourceUrl(const void* record)
{
    uint32_t offset = 0;
    std::memcpy(&offset, static_cast<const unsigned char*>(record) + 4, sizeof offset);
    return static_cast<const char*>(record) + offset;
}

} // namespace UrlCache

// The cache CleanCache works on: the probe browser's HTTP cache unless a test installed another.
IUrlCache& CurrentUrlCache();
// nullptr puts the real one back. Not owned.
void SetUrlCache(IUrlCache* cache);
