#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>

// The attachment's base64 text, line by line. Before each group of four characters is appended,
// a line holding more than 64 characters is handed on, so full lines carry 68 characters (51 bytes
// of the file); the tail of one or two bytes joins the last line unchecked, which therefore holds
// 4 to 72 characters. Bytes are taken as they come, so a file is encoded in one pass.
class Base64LineEncoder
{
public:
    Base64LineEncoder() { m_line.reserve(kLineLimit + 8); }

    // Feeds the next bytes. `sink(line)` receives each full line without its line end and returns
    // false to stop; Feed then returns false too.
    template <class Sink> bool Feed(QByteArrayView bytes, Sink&& sink)
    {
        qsizetype i = 0;
        const qsizetype n = bytes.size();
        while (m_pendingCount > 0 && m_pendingCount < 3 && i < n)
            m_pending[m_pendingCount++] = uint8_t(bytes[i++]);
        if (m_pendingCount == 3) {
            m_pendingCount = 0;
            if (!appendGroup(m_pending[0], m_pending[1], m_pending[2], sink))
                return false;
        }
        for (; i + 3 <= n; i += 3)
            if (!appendGroup(uint8_t(bytes[i]), uint8_t(bytes[i + 1]), uint8_t(bytes[i + 2]), sink))
                return false;
        while (i < n)
            m_pending[m_pendingCount++] = uint8_t(bytes[i++]);
        return true;
    }

    // The last line with the tail for the one or two bytes left over; empty when nothing is left.
    QByteArray Finish();

private:
    static constexpr qsizetype kLineLimit = 64;
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    template <class Sink> bool appendGroup(uint8_t b0, uint8_t b1, uint8_t b2, Sink& sink)
    {
        if (m_line.size() > kLineLimit) {
            const bool goOn = sink(m_line);
            m_line.clear();
            if (!goOn)
                return false;
        }
        const char group[4] = {kAlphabet[b0 >> 2], kAlphabet[((b0 & 3) << 4) | (b1 >> 4)],
                               kAlphabet[((b1 & 15) << 2) | (b2 >> 6)], kAlphabet[b2 & 63]};
        m_line.append(group, 4);
        return true;
    }

    QByteArray m_line;
    uint8_t m_pending[3] = {};
    int m_pendingCount = 0;
};

// All lines of one block of bytes (no line ends), for callers that hold the bytes already.
QList<QByteArray> Base64Lines(QByteArrayView bytes);
