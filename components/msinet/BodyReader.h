#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

// The body of one answer as the bytes come off the connection: its framing taken off (a length, chunks,
// or the connection's end) and its content coding undone (gzip, deflate), handed out as the page's own
// bytes. It keeps no more than what has not been taken yet, so a large page costs what waits between
// two reads, and it stops at a limit: what goes on beyond is the part of the page not judged.
class BodyReader
{
public:
    enum class Status {
        NeedMore, // the body goes on
        Done,     // the body has ended
        Cut,      // the limit was reached first; the rest is not read
        Broken,   // the framing or the coding cannot be read, or the body ended before its end
    };

    // `head` is the final answer's header section; `bodyless` an answer that has no body whatever its
    // fields say (to HEAD, 204, 304). `limit` counts the page's own bytes, after decoding.
    BodyReader(QByteArrayView head, bool bodyless, qint64 limit);
    ~BodyReader();
    BodyReader(const BodyReader&) = delete;
    BodyReader& operator=(const BodyReader&) = delete;

    // Feeds bytes as they come; the status after them.
    Status Feed(QByteArrayView bytes);
    // The connection has closed: a body framed by the close ends here, any other is cut short.
    Status Closed();
    Status State() const { return m_status; }
    // What went wrong, for a Broken body, as a check's reason says it: "the answer ended after 53 of
    // 5,053 bytes", "the page is encoded as br, which Tavisent cannot read".
    QString Why() const { return m_why; }

    // Takes up to `size` of the decoded bytes that wait; empty when none do.
    QByteArray Take(qint64 size);
    qint64 Waiting() const { return m_out.size() - m_outStart; }

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    void framed(QByteArrayView bytes);
    void chunked(QByteArrayView bytes);
    void decode(QByteArrayView bytes);
    void keep(QByteArrayView bytes);
    void fail(const QString& why);

    Status m_status = Status::NeedMore;
    QString m_why;
    QByteArray m_unreadable; // a content coding we cannot undo
    qint64 m_received = 0;   // the body's bytes as they came off the connection
    qint64 m_expected = -1;  // what its Content-Length announced
    Framing m_framing = Framing::None;
    qint64 m_left = 0; // of the length, or of the chunk
    ChunkStep m_step = ChunkStep::Size;
    QByteArray m_line; // a chunk-size or trailer line still coming
    qint64 m_limit = 0;
    qint64 m_decoded = 0;
    QByteArray m_out;
    qint64 m_outStart = 0;

    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
};
