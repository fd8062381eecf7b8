#pragma once

#include "tests/common/Sandbox.h"

#include <QByteArray>
#include <QString>
#include <cstring>

// One entry of the probe engine's HTTP cache as the engine writes it: the "_0" file holds a header
// (magic, version, key length, key hash, padding) and the key, then the body; "_1" and "_s" hold the
// other streams.
inline void WriteEngineCacheEntry(const QString& folder, const QString& hash, const QByteArray& key,
                                  bool withStreams = true)
{
    QByteArray bytes(24, '\0');
    const quint64 magic = 0xfcfb6d1ba7725c30ULL;
    const quint32 version = 5, length = quint32(key.size());
    std::memcpy(bytes.data(), &magic, 8);
    std::memcpy(bytes.data() + 8, &version, 4);
    std::memcpy(bytes.data() + 12, &length, 4);
    Sandbox::WriteAll(folder + "/" + hash + "_0", bytes + key + "<html>body</html>");
    if (withStreams) {
        Sandbox::WriteAll(folder + "/" + hash + "_1", "stream");
        Sandbox::WriteAll(folder + "/" + hash + "_s", "sparse");
    }
}
