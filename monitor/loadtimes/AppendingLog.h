#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace LoadTimes
{

// What a log's lines are handed to.
class LineSink
{
public:
    virtual ~LineSink() = default;
    // The file is gone, shrank or was replaced: every line handed over before no longer stands.
    virtual void Restart() = 0;
    // One line that has a line end after it, without the line end (LF, with or without CR).
    virtual void Line(const char* begin, const char* end) = 0;
    // The last line, which has no line end yet (both logs end that way), or an empty one. It is
    // handed over again, perhaps longer, at the next read, and replaces this one.
    virtual void Tail(const char* begin, const char* end) = 0;
    // About this many bytes are about to be read: room for the lines may be made at once.
    virtual void Expect(qint64 bytes) { Q_UNUSED(bytes); }
};

// A text file that another program appends to and a person may delete or recreate at any moment.
// Each read hands over only what was appended since the last one; when the file was replaced (a
// new file under the name), shrank or was rewritten in place, it starts again from the beginning.
class AppendingLog
{
public:
    explicit AppendingLog(const QString& path);

    // Where a read from scratch (the first, or after the file was replaced) begins: the start of a
    // line, given the open file and its size. Without one, at the top. It may also read the lines
    // up to where it points itself and hand them over in its own way.
    using StartFinder = std::function<qint64(int fd, qint64 size)>;
    void SetStartFinder(StartFinder finder) { m_startFinder = std::move(finder); }
    // Reads from scratch at the next read, from where the start finder says then.
    void ReadAgain() { m_again = true; }

    // Reads what is new. Returns true when the sink was handed anything (a restart included).
    bool Read(LineSink& sink);

    const QString& Path() const { return m_path; }
    bool Exists() const { return m_exists; }
    // Why the file cannot be read ("Permission denied"), or empty.
    const QString& Error() const { return m_error; }

    // A line longer than this is nobody's log entry: it is passed over without being kept.
    static constexpr qsizetype kMaxLine = 1 << 20;

private:
    bool ReadFrom(int fd, qint64 size, LineSink& sink);
    void Forget(LineSink& sink);

    QString m_path;
    QByteArray m_encodedPath;
    bool m_exists = false;
    QString m_error;
    bool m_known = false; // a file has been read and the fields below describe it
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = 0; // the size read up to
    qint64 m_mtimeNs = 0;
    qint64 m_committed = 0; // where the line after the last line end starts
    QByteArray m_head;      // the file's first bytes, to notice a rewrite in place
    StartFinder m_startFinder;
    bool m_again = false;
};

} // namespace LoadTimes
