#include "monitor/window/RunningInstance.h"

#include "monitor/window/KnockWord.h"
#include "platform/core/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A plain local socket rather than Qt's network module: the listener is the program's only use of
// a socket, and the module's libraries cost every start their loading time.

namespace
{
bool addressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One later start knocking: read until it has said its word, then closed.
class Knock : public QObject
{
public:
    Knock(int fd, RunningInstance* owner, int& count, std::function<void()> forward)
        : QObject(owner), m_fd(fd), m_count(count), m_forward(std::move(forward))
    {
        ++m_count;
        m_readable = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(m_readable, &QSocketNotifier::activated, this, &Knock::read);
        // A knock that never says anything is dropped, so it cannot hold its place.
        QTimer::singleShot(RunningInstance::kKnockMs, this, [this] { end(); });
    }
    ~Knock() override
    {
        delete m_readable;
        ::close(m_fd);
        --m_count;
    }

private:
    void read()
    {
        char bytes[KnockWord::kLength];
        const ssize_t n = ::recv(m_fd, bytes, KnockWord::kLength - size_t(m_said.size()), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n > 0)
            m_said.append(bytes, qsizetype(n));
        // A few bytes at most; a peer that sends more, or something else, is not read further.
        const KnockWord::Heard heard = KnockWord::Judge(m_said, n > 0);
        if (heard == KnockWord::Heard::More)
            return;
        if (heard == KnockWord::Heard::Forward)
            m_forward();
        end();
    }
    void end()
    {
        m_readable->setEnabled(false);
        deleteLater();
    }

    int m_fd;
    int& m_count;
    std::function<void()> m_forward;
    QSocketNotifier* m_readable = nullptr;
    QByteArray m_said;
};
} // namespace

RunningInstance::RunningInstance(const QString& name, QObject* parent)
    : QObject(parent), m_path(socketPath(SingleInstance::LockFolder(), name))
{
}

RunningInstance::~RunningInstance()
{
    if (m_listener < 0)
        return;
    delete m_listening;
    ::close(m_listener);
    ::unlink(QFile::encodeName(m_path).constData());
}

QString RunningInstance::socketPath(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name + QStringLiteral(".forward");
}

Result<void> RunningInstance::Listen()
{
    const auto fail = [this](const QString& why) {
        return Failure{QStringLiteral("%1: %2").arg(m_path, why)};
    };
    // Without a folder of the user's own there is nowhere safe to listen.
    if (m_path.isEmpty())
        return fail(QStringLiteral("no runtime folder of this user's own"));
    sockaddr_un address{};
    if (!addressOf(m_path, address))
        return fail(QStringLiteral("the path is too long for a socket"));
    // The socket is made in a folder of its own that only this user can enter and is closed to
    // others before it is moved into place: no one else can knock, even where the runtime folder is
    // a shared fallback.
    QByteArray staging =
        QFile::encodeName(QFileInfo(m_path).absolutePath() + QStringLiteral("/.forward-XXXXXX"));
    if (!::mkdtemp(staging.data()))
        return fail(lastError());
    const QByteArray staged = staging + "/s";
    sockaddr_un stagedAddress{};
    addressOf(QFile::decodeName(staged), stagedAddress);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool ok = fd >= 0 &&
              ::bind(fd, reinterpret_cast<const sockaddr*>(&stagedAddress), sizeof stagedAddress) == 0 &&
              ::chmod(staged.constData(), 0600) == 0 && ::listen(fd, 16) == 0;
    // Whoever holds the instance lock owns the socket: one left by a killed instance goes.
    ok = ok && ::rename(staged.constData(), QFile::encodeName(m_path).constData()) == 0;
    const QString why = lastError();
    ::unlink(staged.constData());
    ::rmdir(staging.constData());
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        return fail(why);
    }
    m_listener = fd;
    m_listening = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &RunningInstance::onConnection);
    return {};
}

void RunningInstance::onConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (m_knocks >= kMostKnocks) {
            ::close(fd);
            continue;
        }
        new Knock(fd, this, m_knocks, [guard = QPointer<RunningInstance>(this)] {
            if (guard)
                emit guard->forwardRequested();
        });
    }
}

bool RunningInstance::CallForward(int timeoutMs) const
{
    sockaddr_un address{};
    if (m_path.isEmpty() || !addressOf(m_path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    pollfd wait{fd, POLLOUT, 0};
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (connected == 0 || (errno == EAGAIN && ::poll(&wait, 1, timeoutMs) == 1)) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error == 0 && ::poll(&wait, 1, timeoutMs) == 1)
            sent = ::send(fd, KnockWord::kForward, KnockWord::kLength, MSG_NOSIGNAL) ==
                   ssize_t(KnockWord::kLength);
    }
    ::close(fd);
    return sent;
}
