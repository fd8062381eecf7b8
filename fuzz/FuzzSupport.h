#pragma once

// What the fuzz targets share: the input cut into the pieces a peer's bytes arrive in, a Qt
// application for the parts that need one, a private folder for the parsers that read files, and a
// check that ends the run (a finding) when a parser breaks one of its own promises.

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz
{

// The fuzzer's bytes, read from the front: a few to steer the target, the rest as the peer's.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_bytes(reinterpret_cast<const char*>(data), qsizetype(size)) {}

    uint8_t Byte()
    {
        if (m_bytes.isEmpty())
            return 0;
        const auto b = uint8_t(m_bytes.front());
        m_bytes = m_bytes.sliced(1);
        return b;
    }
    // Up to the first `separator` (taken off), or everything when there is none.
    QByteArrayView Until(char separator)
    {
        const qsizetype at = m_bytes.indexOf(separator);
        if (at < 0) {
            const QByteArrayView all = m_bytes;
            m_bytes = {};
            return all;
        }
        const QByteArrayView part = m_bytes.first(at);
        m_bytes = m_bytes.sliced(at + 1);
        return part;
    }
    QByteArrayView Rest() const { return m_bytes; }

private:
    QByteArrayView m_bytes;
};

// `bytes` cut into arrivals of 1 to 64 bytes, their sizes following `seed`, so a parser sees its
// input split at every kind of place, a line end or a multi-byte character in two.
inline QList<QByteArrayView> Arrivals(QByteArrayView bytes, uint8_t seed)
{
    QList<QByteArrayView> pieces;
    uint32_t state = seed * 2654435761u + 1;
    while (!bytes.isEmpty()) {
        state = state * 1103515245u + 12345u;
        const qsizetype size = qMin(bytes.size(), qsizetype(1 + (state >> 16) % 64));
        pieces.append(bytes.first(size));
        bytes = bytes.sliced(size);
    }
    return pieces;
}

inline QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// A folder of the run's own, removed when the run ends.
inline QString Folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

inline void Write(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
}

// The text with each run of replacement characters taken as one. Qt's UTF-8 decoder marks a broken
// sequence with one replacement character per byte when it sees the sequence whole, and with fewer
// when the sequence was split between two pieces: the same fault in the page, shown either way.
inline QString OneMarkPerFault(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QChar::ReplacementCharacter || !out.endsWith(QChar::ReplacementCharacter))
            out += c;
    return out;
}

// UTF-7 (which no browser reads any more) keeps its shift state inside iconv across a byte it cannot
// decode, so its text there may depend on how the bytes were split: it is decoded, not compared.
inline bool SplitMayMatter(const QString& charset)
{
    return charset.startsWith(QLatin1String("utf-7")) || charset.startsWith(QLatin1String("utf7"));
}

// A broken promise of the parser under test: a finding like a crash.
[[noreturn]] inline void Broken(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

inline void Expect(bool holds, const char* what)
{
    if (!holds)
        Broken(what);
}

} // namespace Fuzz
