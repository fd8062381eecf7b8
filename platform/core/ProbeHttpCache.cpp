/*
 * Offers a browser's on-disk cache through find, next, close and delete calls in the WinINet
 * style. A search or a delete of an unknown address goes through readEntries(), which scans the
 * folders, cuts an address out of each key and rebuilds m_filesOf. Each search then walks its own
 * snapshot in m_enumerations, so deleting entries during a search does not disturb it. These calls
 * leave their outcome in m_lastError. A handle that was returned stays in use until
 * FindCloseUrlCache.
 */
#include "platform/core/ProbeHttpCache.h"

#include "platform/interfaces/ProbeCacheFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace
{

constexpr quint64 kEntryMagic = 0xfcfb6d1ba7725c30ULL;
constexpr qint64 kHeaderSize = 24; // magic, version, key length, key hash, padding
// 1,048,576 bytes. A larger length is taken as damage before readKey tries to read that much.
constexpr quint32 kLongestKey = 1 << 20;

// The key of one "_0" file, or empty when the file is not an entry the engine wrote.
QByteArray readKey(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = f.read(kHeaderSize);
    if (header.size() != kHeaderSize)
        return {};
    quint64 magic = 0;
    quint32 keyLength = 0;
    std::memcpy(&magic, header.constData(), sizeof magic);
    // The length sits after the eight-byte magic and the four-byte version, hence offset 12.
    std::memcpy(&keyLength, header.constData() + 12, sizeof keyLength);
    if (magic != kEntryMagic || keyLength == 0 || keyLength > kLongestKey)
        return {};
    const QByteArray key = f.read(keyLength);
    // A file cut off inside its key counts as no entry, since a partial key would give a wrong
    // address.
    return key.size() == qsizetype(keyLength) ? key : QByteArray();
}

} // namespace

ProbeHttpCache::ProbeHttpCache(QStringList folders) : m_folders(std::move(folders)) {}

// The default is worked out on each call, not stored. Neither folder is searched recursively, so
// Cache_Data is not read twice.
QStringList ProbeHttpCache::folders() const
{
    if (!m_folders.isEmpty())
        return m_folders;
    const QString base = ProbeCacheFolder::ProfileCache();
    return {base + QStringLiteral("/Cache/Cache_Data"), base + QStringLiteral("/Cache")};
}

QByteArray ProbeHttpCache::SourceUrlOfKey(const QByteArray& key)
{
    // Keys are "<prefix>/<prefix>/[_dk_<site> <site> ]<address>"; the address never holds a blank.
    QByteArray last = key.mid(key.lastIndexOf(' ') + 1);
    static const QRegularExpression prefix(QStringLiteral("^(?:\\d+/)*(?:_[a-z]+_)?"));
    const auto m = prefix.match(QString::fromLatin1(last));
    last = last.mid(m.capturedLength());
    return last.isEmpty() ? key : last;
}

std::vector<ProbeHttpCache::Entry> ProbeHttpCache::Entries() const
{
    std::vector<Entry> out;
    // Only "_0" names pass, so an entry with further streams is still listed once.
    static const QRegularExpression entryName(QStringLiteral("^[0-9a-f]{16}_0$"));
    for (const QString& folder : folders()) {
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : names) {
            if (!entryName.match(name).hasMatch())
                continue;
            const QByteArray key = readKey(dir.filePath(name));
            if (!key.isEmpty())
                out.push_back({dir.filePath(name), SourceUrlOfKey(key)});
        }
    }
    return out;
}

std::vector<ProbeHttpCache::Entry> ProbeHttpCache::readEntries()
{
    std::vector<Entry> entries = Entries();
    // Rebuilt from nothing, so files that have gone are forgotten. Several files may carry the
    // same address, hence a list for each.
    m_filesOf.clear();
    for (const Entry& e : entries)
        m_filesOf[e.sourceUrl].push_back(e.firstFile);
    return entries;
}

IUrlCache::Handle ProbeHttpCache::FindFirstUrlCacheGroup(uint32_t, uint32_t, int64_t&)
{
    m_lastError = UrlCache::ERROR_FILE_NOT_FOUND;
    return 0;
}

bool ProbeHttpCache::FindNextUrlCacheGroup(Handle, int64_t&)
{
    m_lastError = UrlCache::ERROR_FILE_NOT_FOUND;
    return false;
}

bool ProbeHttpCache::DeleteUrlCacheGroup(int64_t, uint32_t)
{
    m_lastError = UrlCache::ERROR_FILE_NOT_FOUND;
    return false;
}

// The handle must exist, because at() throws otherwise. The position moves only on success: after
// ERROR_INSUFFICIENT_BUFFER, size holds the length needed and a repeated next call gets the same
// entry.
bool ProbeHttpCache::fill(Handle h, void* buffer, uint32_t& size)
{
    auto& [entries, position] = m_enumerations.at(h);
    if (position >= entries.size()) {
        m_lastError = UrlCache::ERROR_NO_MORE_ITEMS;
        return false;
    }
    if (buffer == nullptr || !UrlCache::FillEntryRecord(buffer, size, entries[position].sourceUrl)) {
        size = UrlCache::EntryRecordSize(entries[position].sourceUrl);
        m_lastError = UrlCache::ERROR_INSUFFICIENT_BUFFER;
        return false;
    }
    ++position;
    m_lastError = 0;
    return true;
}

IUrlCache::Handle ProbeHttpCache::FindFirstUrlCacheEntryA(const char* pattern, void* buffer, uint32_t& size)
{
    std::vector<Entry> entries = readEntries();
    if (pattern != nullptr) {
        // The pattern is a plain, case-sensitive prefix without wildcards; null keeps every entry.
        // m_filesOf was filled before this filter, so addresses left out here can still be
        // deleted.
        const QByteArray p(pattern);
        std::erase_if(entries, [&p](const Entry& e) { return !e.sourceUrl.startsWith(p); });
    }
    const Handle h = m_nextHandle++;
    m_enumerations[h] = {std::move(entries), 0};
    // A failed first call drops its handle, even if only the buffer was too small; the repeated
    // call scans the disk again.
    if (!fill(h, buffer, size)) {
        const uint32_t error = m_lastError;
        m_enumerations.erase(h);
        m_lastError = error;
        return 0;
    }
    return h;
}

bool ProbeHttpCache::FindNextUrlCacheEntryA(Handle h, void* buffer, uint32_t& size)
{
    if (!m_enumerations.contains(h)) {
        m_lastError = UrlCache::ERROR_INVALID_HANDLE;
        return false;
    }
    return fill(h, buffer, size);
}

bool ProbeHttpCache::DeleteUrlCacheEntryA(const char* url)
{
    if (url == nullptr) {
        m_lastError = UrlCache::ERROR_FILE_NOT_FOUND;
        return false;
    }
    const QByteArray wanted(url);
    auto known = m_filesOf.find(wanted);
    if (known == m_filesOf.end()) {
        // Written since the last reading, or never there.
        readEntries();
        known = m_filesOf.find(wanted);
    }
    bool removed = false;
    bool failed = false;
    if (known != m_filesOf.end()) {
        for (const QString& firstFile : known->second) {
            // The entry's streams share the "_0" file's name up to its last character.
            const QString stem = firstFile.left(firstFile.size() - 1);
            // These go before the "_0" file: if the work stops halfway, a later scan still finds
            // the entry. Their results are ignored, as an entry may lack either stream.
            for (const char* tail : {"1", "s"})
                QFile::remove(stem + QLatin1String(tail));
            if (QFile::remove(firstFile))
                removed = true;
            else if (QFile::exists(firstFile))
                failed = true;
        }
        // Forgotten even after a failure, so the next attempt reads the disk again.
        m_filesOf.erase(known);
    }
    // One failure outweighs any success: of two files, one removed and one stuck gives
    // ERROR_SHARING_VIOLATION. Files that had already vanished give ERROR_FILE_NOT_FOUND.
    m_lastError = removed && !failed
                      ? 0
                      : (failed ? UrlCache::ERROR_SHARING_VIOLATION : UrlCache::ERROR_FILE_NOT_FOUND);
    return removed && !failed;
}

bool ProbeHttpCache::FindCloseUrlCache(Handle h)
{
    if (m_enumerations.erase(h) == 0) {
        m_lastError = UrlCache::ERROR_INVALID_HANDLE;
        return false;
    }
    m_lastError = 0;
    return true;
}
