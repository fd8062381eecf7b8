/*
 * Follows a growing text file by byte offsets. Read opens the file anew each time, compares
 * device, inode, size, time and first bytes with what the last read noted, and decides between
 * nothing to do, going on from m_committed, and starting over through Forget. ReadFrom then hands
 * finished lines to the sink and the unfinished rest as its tail. It moves m_committed only past
 * line ends, so an unfinished line is read whole again next time.
 */
#include "monitor/loadtimes/AppendingLog.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace LoadTimes
{

namespace
{

constexpr qsizetype kChunk = 1 << 20;
constexpr qsizetype kHeadBytes = 256;

// The first bytes of the file, or an empty array when they cannot be read.
QByteArray readHead(int fd, qint64 size)
{
    QByteArray head(int(std::min<qint64>(size, kHeadBytes)), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(head.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    head.truncate(got);
    return head;
}

const char* lineEnd(const char* begin, const char* end)
{
    return (end != begin && end[-1] == '\r') ? end - 1 : end;
}

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

AppendingLog::AppendingLog(const QString& path) : m_path(path), m_encodedPath(QFile::encodeName(path)) {}

void AppendingLog::Forget(LineSink& sink)
{
    sink.Restart();
    m_known = false;
    m_committed = 0;
    m_size = 0;
    m_head.clear();
}

bool AppendingLog::Read(LineSink& sink)
{
    // Non-blocking, so that a pipe put in the log's place cannot hang the window.
    Fd fd(::open(m_encodedPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st = {};
    int error = 0;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        error = errno;
    if (error != 0 || !S_ISREG(st.st_mode)) {
        // A missing file or folder is no error and leaves the text empty; an open that failed for
        // another reason, or something other than a regular file, counts as existing with an
        // error.
        m_exists = error != ENOENT && error != ENOTDIR;
        m_error = !m_exists    ? QString()
                  : error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                               : QStringLiteral("not a regular file");
        if (!m_known)
            return false;
        Forget(sink); // a log that is gone or unreadable shows nothing, not what it once held
        return true;
    }
    m_exists = true;
    m_error.clear();
    const qint64 mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // A size below m_committed means that finished lines are gone. A loss within the unfinished
    // last line alone needs no restart, since that line is read again anyway.
    bool restart = !m_known || m_again || quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode ||
                   st.st_size < m_committed;
    if (!restart && st.st_size == m_size && mtimeNs == m_mtimeNs)
        return false;
    // Compares just as many bytes as were noted, so a file that has grown from 100 to 300 bytes is
    // still matched on its first 100.
    if (!restart && !m_head.isEmpty() && readHead(fd.get(), m_head.size()) != m_head)
        restart = true;
    bool handed = false;
    if (restart && m_known) {
        Forget(sink);
        handed = true;
    }
    if (restart) {
        m_again = false;
        // The clamp keeps the start finder's answer inside the file. A start above zero counts as
        // handed over, because the finder may have given out the lines before it itself.
        if (m_startFinder)
            m_committed = std::clamp<qint64>(m_startFinder(fd.get(), st.st_size), 0, st.st_size);
        if (m_committed > 0)
            handed = true;
    }
    m_known = true;
    m_device = quint64(st.st_dev);
    m_inode = quint64(st.st_ino);
    m_mtimeNs = mtimeNs;
    return ReadFrom(fd.get(), st.st_size, sink) || handed;
}

bool AppendingLog::ReadFrom(int fd, qint64 size, LineSink& sink)
{
    // The line under way is kept in `carry` across chunks; the rest is handed over from the chunk.
    sink.Expect(size - m_committed);
    std::vector<char> chunk(size_t(std::clamp<qint64>(size - m_committed, 1, kChunk)));
    QByteArray carry;
    bool overlong = false;
    qint64 pos = m_committed;
    qint64 committed = m_committed;
    for (;;) {
        const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), pos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const char* p = chunk.data();
        const char* const end = p + n;
        pos += n;
        while (p != end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = nl ? nl : end;
            if (!overlong) {
                if (carry.isEmpty() && nl)
                    sink.Line(p, lineEnd(p, stop));
                else
                    carry.append(p, stop - p);
                // Past the limit the line's bytes are dropped and the rest is skipped up to its
                // line end, so carry never holds more than kMaxLine plus one chunk.
                if (carry.size() > kMaxLine) {
                    carry.clear();
                    overlong = true;
                }
            }
            if (!nl)
                break;
            if (!carry.isEmpty()) {
                sink.Line(carry.constData(), lineEnd(carry.constData(), carry.constData() + carry.size()));
                carry.clear();
            }
            overlong = false;
            // With 100 bytes read in all and the line end 11 bytes before the chunk's end, its
            // offset is 89 and the next line starts at 90.
            committed = (pos - (end - nl)) + 1;
            p = nl + 1;
        }
    }
    // An overlong last line is passed over; it is read again once it has its line end.
    if (overlong)
        carry.clear();
    sink.Tail(carry.constData(), lineEnd(carry.constData(), carry.constData() + carry.size()));
    // Must be taken before m_committed moves on. Rereading an unfinished line counts as handed
    // over too.
    const bool handed = pos != m_committed;
    m_committed = committed;
    m_size = pos;
    if (m_head.size() < kHeadBytes && pos > m_head.size())
        m_head = readHead(fd, pos);
    return handed;
}

} // namespace LoadTimes
