/*
 * Ends the encoding that Feed begins, and wraps both for callers that hold all the bytes. Finish
 * pads what Feed left pending and hands out the line still held, so it comes after the last Feed.
 */
#include "mail/Base64Lines.h"

QByteArray Base64LineEncoder::Finish()
{
    // The tail depends on the leftover bytes alone; a missing byte counts as 0.
    const uint8_t b0 = m_pending[0];
    const uint8_t b1 = m_pendingCount == 2 ? m_pending[1] : 0;
    // The byte 4D alone gives "TQ==", the bytes 4D 61 give "TWE=".
    if (m_pendingCount == 2) {
        m_line += kAlphabet[b0 >> 2];
        m_line += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        m_line += kAlphabet[(b1 & 15) << 2];
        m_line += '=';
    } else if (m_pendingCount == 1) {
        m_line += kAlphabet[b0 >> 2];
        m_line += kAlphabet[(b0 & 3) << 4];
        m_line += "==";
    }
    m_pendingCount = 0;
    QByteArray last;
    last.swap(m_line);
    return last;
}

QList<QByteArray> Base64Lines(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    Base64LineEncoder encoder;
    encoder.Feed(bytes, [&](const QByteArray& line) {
        lines.append(line);
        return true;
    });
    QByteArray last = encoder.Finish();
    // Empty input gives an empty list, not one empty line.
    if (!last.isEmpty())
        lines.append(last);
    return lines;
}
