#include "components/msinet/BodyReader.h"

#include "components/msinet/HttpHead.h"

#include <QList>
#include <QLocale>

#include <zlib.h>

namespace
{

// What one inflate step writes at most: a small page's bytes in one go, a large one's in pieces.
constexpr qsizetype kInflateStep = 64 * 1024;
// A chunk-size or trailer line longer than this is not HTTP.
constexpr qsizetype kLineLimit = 8 * 1024;

bool listHas(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "5,053": a count as the reason gives it.
QString count(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// Whether two bytes begin a zlib stream (deflate's own header); a server that says deflate often sends
// the raw stream without one, which browsers read too.
bool zlibHeader(unsigned char cmf, unsigned char flg)
{
    return (cmf & 0x0f) == Z_DEFLATED && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

} // namespace

struct BodyReader::Inflater {
    z_stream stream{};
    bool deflate = false; // "deflate": zlib or raw, told by the first two bytes
    bool started = false; // inflateInit2 has run
    QByteArray first;     // deflate's first byte, while the second is still to come
    bool ended = false;
    void start(int windowBits)
    {
        inflateInit2(&stream, windowBits);
        started = true;
    }
    ~Inflater()
    {
        if (started)
            inflateEnd(&stream);
    }
};

BodyReader::BodyReader(QByteArrayView head, bool bodyless, qint64 limit) : m_limit(limit)
{
    const QByteArray coding = HttpHead::Field(head, "Content-Encoding").toLower();
    for (const QByteArray& item : coding.split(',')) {
        const QByteArray token = item.trimmed();
        if (token.isEmpty() || token == "identity")
            continue;
        if (token != "gzip" && token != "x-gzip" && token != "deflate") {
            m_unreadable = token;
            break;
        }
        // One coding is undone; a page coded twice over is not read as if it were coded once.
        if (m_inflater) {
            m_unreadable = coding.trimmed();
            break;
        }
        m_inflater = std::make_unique<Inflater>();
        m_inflater->deflate = token == "deflate";
        if (!m_inflater->deflate)
            m_inflater->start(32 + MAX_WBITS); // gzip, or zlib under its name
    }

    bool hasLength = false;
    const QByteArray length = HttpHead::Field(head, "Content-Length", &hasLength);
    bool lengthRead = false;
    const qint64 contentLength = length.toLongLong(&lengthRead);
    if (bodyless)
        m_framing = Framing::None;
    else if (listHas(HttpHead::Field(head, "Transfer-Encoding"), "chunked"))
        m_framing = Framing::Chunked;
    else if (hasLength && lengthRead && contentLength >= 0) {
        m_framing = Framing::Length;
        m_left = contentLength;
    } else
        m_framing = Framing::UntilClose;
    m_expected = m_framing == Framing::Length ? m_left : -1;
    if (m_framing == Framing::None || (m_framing == Framing::Length && m_left == 0))
        m_status = Status::Done;
    else if (!m_unreadable.isEmpty())
        fail(QStringLiteral("the page is encoded as %1, which Tavisent cannot read")
                 .arg(QString::fromLatin1(m_unreadable)));
}

// Defined here because unique_ptr needs the complete Inflater to delete it.
BodyReader::~BodyReader() = default;

BodyReader::Status BodyReader::Feed(QByteArrayView bytes)
{
    if (m_status != Status::NeedMore || bytes.isEmpty())
        return m_status;
    m_received += bytes.size();
    if (m_framing == Framing::Chunked)
        chunked(bytes);
    else
        framed(bytes);
    return m_status;
}

BodyReader::Status BodyReader::Closed()
{
    if (m_status != Status::NeedMore)
        return m_status;
    if (m_framing == Framing::UntilClose && !(m_inflater && m_inflater->started && !m_inflater->ended))
        m_status = Status::Done;
    else if (m_framing == Framing::Length)
        fail(QStringLiteral("the answer ended after %1 of %2 bytes")
                 .arg(count(m_received), count(m_expected)));
    else if (m_framing == Framing::Chunked)
        fail(QStringLiteral("the answer ended after %1 bytes, before its last chunk").arg(count(m_received)));
    else
        fail(QStringLiteral("the answer ended after %1 bytes, in the middle of its compressed page")
                 .arg(count(m_received)));
    return m_status;
}

void BodyReader::framed(QByteArrayView bytes)
{
    if (m_framing == Framing::Length) {
        const qsizetype n = qsizetype(qMin<qint64>(m_left, bytes.size()));
        m_left -= n;
        // Decoding comes before the Done check: keep drops bytes once the status is not NeedMore,
        // and a Cut or Broken set by decode must not be overwritten.
        decode(bytes.first(n));
        if (m_status == Status::NeedMore && m_left == 0)
            m_status = Status::Done;
        return;
    }
    decode(bytes);
}

void BodyReader::chunked(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (m_status == Status::NeedMore && at < bytes.size()) {
        if (m_step == ChunkStep::Data) {
            const qsizetype n = qsizetype(qMin<qint64>(m_left, bytes.size() - at));
            decode(bytes.sliced(at, n));
            at += n;
            m_left -= n;
            if (m_left == 0)
                m_step = ChunkStep::DataEnd;
            continue;
        }
        // A line: the chunk's size, the line end after its data, or a trailer line.
        const qsizetype end = bytes.indexOf('\n', at);
        m_line += bytes.sliced(at, (end < 0 ? bytes.size() : end) - at);
        if (m_line.size() > kLineLimit) {
            fail(QStringLiteral("the answer's chunks cannot be read: a chunk line goes on beyond 8 KiB"));
            return;
        }
        if (end < 0)
            return;
        at = end + 1;
        const QByteArray line = m_line.trimmed();
        m_line.clear();
        switch (m_step) {
        case ChunkStep::Size: {
            const qsizetype semicolon = line.indexOf(';');
            bool ok = false;
            const qint64 size = (semicolon < 0 ? line : line.left(semicolon)).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(QStringLiteral("the answer's chunks cannot be read: a chunk size is not a hexadecimal "
                                    "number"));
                return;
            }
            m_left = size;
            m_step = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
            break;
        }
        case ChunkStep::DataEnd:
            if (!line.isEmpty()) {
                fail(QStringLiteral("the answer's chunks cannot be read: a chunk is longer than its size"));
                return;
            }
            m_step = ChunkStep::Size;
            break;
        case ChunkStep::Trailer:
            if (line.isEmpty())
                m_status = Status::Done;
            break;
        case ChunkStep::Data:
            break;
        }
    }
}

void BodyReader::decode(QByteArrayView bytes)
{
    if (!m_inflater) {
        keep(bytes);
        return;
    }
    if (m_inflater->ended || bytes.isEmpty())
        return;
    QByteArray joined;
    if (!m_inflater->started) {
        // deflate: its first two bytes tell a zlib stream from a raw one.
        if (m_inflater->first.isEmpty() && bytes.size() < 2) {
            m_inflater->first = bytes.toByteArray();
            return;
        }
        joined = m_inflater->first + bytes.toByteArray();
        m_inflater->first.clear();
        bytes = joined;
        const bool zlib = zlibHeader(uchar(bytes[0]), uchar(bytes[1]));
        m_inflater->start(zlib ? MAX_WBITS : -MAX_WBITS);
    }
    z_stream& z = m_inflater->stream;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    char out[kInflateStep];
    while (m_status == Status::NeedMore) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = uInt(sizeof out);
        const int r = inflate(&z, Z_NO_FLUSH);
        keep(QByteArrayView(out, qsizetype(sizeof out - z.avail_out)));
        // The limit reached first ends the reading: what follows, sound or not, is not judged.
        if (m_status != Status::NeedMore)
            return;
        if (r == Z_STREAM_END) {
            // What may follow the compressed data is not the page's.
            m_inflater->ended = true;
            return;
        }
        if (r != Z_OK && r != Z_BUF_ERROR) {
            fail(m_inflater->deflate ? QStringLiteral("the page's deflate coding cannot be read")
                                     : QStringLiteral("the page's gzip coding cannot be read"));
            return;
        }
        if (z.avail_in == 0 && z.avail_out != 0)
            return;
        if (r == Z_BUF_ERROR && z.avail_in == 0)
            return;
    }
}

void BodyReader::keep(QByteArrayView bytes)
{
    if (m_status != Status::NeedMore || bytes.isEmpty())
        return;
    // m_decoded counts everything ever stored, not what still waits, so Take frees no room under
    // the limit.
    const qint64 room = m_limit - m_decoded;
    const qsizetype n = qsizetype(qMin<qint64>(room, bytes.size()));
    m_out.append(bytes.first(n));
    m_decoded += n;
    // With a limit of 100, exactly 100 bytes leave a length or chunked body at NeedMore, so its
    // framing can still report Done. A body that runs until the close has no such end to wait for
    // and is Cut at once.
    if (n < bytes.size() || (m_decoded >= m_limit && m_framing == Framing::UntilClose))
        m_status = Status::Cut;
}

void BodyReader::fail(const QString& why)
{
    m_status = Status::Broken;
    m_why = why;
}

QByteArray BodyReader::Take(qint64 size)
{
    const qint64 n = qMin<qint64>(size, Waiting());
    if (n <= 0)
        return {};
    QByteArray piece = m_out.mid(m_outStart, n);
    m_outStart += n;
    // What was taken goes once it is most of what is kept, so a long page is not copied again and again.
    if (m_outStart == m_out.size()) {
        m_out.clear();
        m_outStart = 0;
    } else if (m_outStart > 256 * 1024 && m_outStart * 2 > m_out.size()) {
        // Fewer bytes are moved here than were taken: with 300 KiB taken of 500, only 200 move.
        m_out.remove(0, m_outStart);
        m_outStart = 0;
    }
    return piece;
}
