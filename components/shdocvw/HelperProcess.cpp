#include "components/shdocvw/HelperProcess.h"

#include "components/shdocvw/HelperKeeper.h"
#include "components/shdocvw/HelperTree.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/interfaces/Diagnostics.h"
#include "platform/interfaces/OffThread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThreadPool>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

void programAnchor() {}

// Helpers that were released and are ending by themselves. A new helper starts once they are all
// gone; a released one that does not end within the grace is killed.
class Keeper
{
public:
    static Keeper& instance()
    {
        // Never destroyed: a helper still ending when the program exits ends by itself once the
        // program's end of its pipe closes, and must not be waited for then.
        static Keeper* keeper = new Keeper();
        return *keeper;
    }

    void adopt(QProcess* process, const QByteArray& mark)
    {
        process->disconnect();
        if (process->state() == QProcess::NotRunning) {
            endTree(mark);
            process->deleteLater();
            return;
        }
        m_ending.push_back(process);
        QObject::connect(process, &QProcess::finished, process,
                         [this, process, mark] { gone(process, mark); });
        QObject::connect(process, &QProcess::errorOccurred, process, [this, process, mark] {
            if (process->state() == QProcess::NotRunning)
                gone(process, mark);
        });
        // Nothing it says any more is read: it is thrown away as it comes, and a helper that keeps
        // talking while it should be ending is ended at once.
        auto said = std::make_shared<qint64>(0);
        QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, said] {
            *said += process->readAllStandardOutput().size();
            if (*said > BrowserProtocol::MaxLineBytes)
                process->terminate();
        });
        // The keeper ends the tree on SIGTERM; only a keeper that does not is killed, tree and all
        // left to the marks.
        QTimer::singleShot(HelperProcess::EndGraceMs, process, [process] { process->terminate(); });
        QTimer::singleShot(HelperProcess::EndGraceMs + KeeperGraceMs, process,
                           [process] { process->kill(); });
        process->closeWriteChannel();
    }

    // Calls `start` once no released helper is still ending, unless `context` is gone by then.
    void whenClear(QObject* context, std::function<void()> start)
    {
        if (m_ending.empty()) {
            start();
            return;
        }
        m_waiting.push_back({context, std::move(start)});
    }

private:
    static constexpr int KeeperGraceMs = 2000;

    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> start;
    };

    // Whatever the helper started and left behind (a process in a session of its own, an engine
    // process that outlived it) goes with it.
    // Reading every process's environment takes milliseconds: it is done on a worker.
    static void endTree(const QByteArray& mark)
    {
        if (!mark.isEmpty())
            QThreadPool::globalInstance()->start([mark] { HelperTree::KillMarked(mark); });
    }

    void gone(QProcess* process, const QByteArray& mark)
    {
        std::erase(m_ending, process);
        process->disconnect();
        process->deleteLater();
        endTree(mark);
        if (!m_ending.empty())
            return;
        std::vector<Waiting> waiting;
        waiting.swap(m_waiting);
        for (Waiting& w : waiting)
            if (w.context)
                w.start();
    }

    std::vector<QProcess*> m_ending;
    std::vector<Waiting> m_waiting;
};

} // namespace

namespace
{

// The program `name` beside this library, else in the application's folder.
QString programBeside(QLatin1String name, QStringList* looked)
{
    QStringList folders;
    const QString library = ComponentRecords::LibraryPathOf(reinterpret_cast<const void*>(&programAnchor));
    if (!library.isEmpty())
        folders << QFileInfo(library).absolutePath();
    if (QCoreApplication::instance() != nullptr && !folders.contains(QCoreApplication::applicationDirPath()))
        folders << QCoreApplication::applicationDirPath();
    for (const QString& folder : folders) {
        const QFileInfo program(folder + QLatin1Char('/') + name);
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    if (looked != nullptr)
        *looked = folders;
    return {};
}

} // namespace

QString HelperProcess::ProgramPath(QStringList* looked)
{
    return programBeside(QLatin1String(BrowserProtocol::ProgramName), looked);
}

HelperProcess::HelperProcess(const QString& program, Events events, qint64 memoryLimitBytes)
    : m_program(program), m_events(std::move(events)), m_memoryLimit(memoryLimitBytes)
{
    static int helpers = 0;
    m_mark =
        QByteArray::number(qint64(QCoreApplication::applicationPid())) + '.' + QByteArray::number(++helpers);
    m_memoryCheck.setInterval(MemoryCheckMs);
    QObject::connect(&m_memoryCheck, &QTimer::timeout, &m_context, [this] { checkMemory(); });
    m_silence.setSingleShot(true);
    QObject::connect(&m_silence, &QTimer::timeout, &m_context, [this] {
        end("unresponsive",
            QStringLiteral("%1 stopped answering for %2 s and was ended")
                .arg(m_program)
                .arg(m_greeted ? BrowserProtocol::SilenceLimitMs / 1000 : StartLimitMs / 1000));
    });
    Keeper::instance().whenClear(&m_context, [this] { start(); });
}

HelperProcess::~HelperProcess()
{
    if (m_process != nullptr)
        Keeper::instance().adopt(m_process, m_mark);
}

void HelperProcess::start()
{
    m_process = new QProcess();
    const QString owner = QString::number(qint64(QCoreApplication::applicationPid()));
    const QStringList helperArguments{QLatin1String(BrowserProtocol::OwnerOption), owner};
    QStringList looked;
    const QString keeper = programBeside(QLatin1String(HelperKeeper::ProgramName), &looked);
    m_kept = !keeper.isEmpty();
    if (m_kept) {
        m_process->setProgram(keeper);
        m_process->setArguments(QStringList{owner, m_program} + helperArguments);
    } else {
        static bool said = false;
        if (!std::exchange(said, true))
            Diagnostic(
                QStringLiteral("the page-load probe's browser runs without %1, which is in none of %2: "
                               "what its pages start may outlive it")
                    .arg(QLatin1String(HelperKeeper::ProgramName), looked.join(QStringLiteral(", "))));
        m_process->setProgram(m_program);
        m_process->setArguments(helperArguments);
    }
    // The engine's complaints stay visible on the owner's terminal; the protocol has standard output.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(HelperTree::MarkVariable), QString::fromLatin1(m_mark));
    m_process->setProcessEnvironment(environment);
    QObject::connect(m_process, &QProcess::readyReadStandardOutput, &m_context, [this] { readLines(); });
    QObject::connect(
        m_process, &QProcess::finished, &m_context, [this](int code, QProcess::ExitStatus status) {
            // Whatever it said before it ended still counts; that may drop this object.
            const std::weak_ptr<int> alive = m_alive;
            readLines();
            if (alive.expired() || m_ended)
                return;
            if (m_kept && !m_greeted && status == QProcess::NormalExit && code == HelperKeeper::CannotStart) {
                end("notstarted",
                    QStringLiteral("%1 could not be started (the reason is above)").arg(m_program));
                return;
            }
            end(status == QProcess::CrashExit ? "crashed" : "ended",
                status == QProcess::CrashExit
                    ? QStringLiteral("%1 crashed").arg(m_program)
                    : QStringLiteral("%1 ended by itself with status %2").arg(m_program).arg(code));
        });
    QObject::connect(m_process, &QProcess::errorOccurred, &m_context, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end("notstarted",
                QStringLiteral("%1 could not be started: %2").arg(m_program, m_process->errorString()));
    });
    m_silence.start(StartLimitMs);
    m_lineWindow.start();
    m_process->start(QIODevice::ReadWrite);
    m_memoryCheck.start();
    if (!m_outbox.isEmpty() && m_process->state() != QProcess::NotRunning) {
        m_process->write(m_outbox);
        m_outbox.clear();
    }
}

void HelperProcess::Send(QByteArrayView word, QByteArrayView argument)
{
    if (m_ended)
        return;
    const QByteArray line = BrowserProtocol::Line(word, argument);
    if (m_process == nullptr)
        m_outbox += line;
    else
        m_process->write(line);
}

void HelperProcess::readLines()
{
    if (m_process == nullptr || m_ended)
        return;
    m_inbox += m_process->readAllStandardOutput();
    if (m_inbox.isEmpty())
        return;
    m_silence.start(BrowserProtocol::SilenceLimitMs);
    // The limits are tested on what came before any of it is acted on.
    qsizetype lines = 0;
    qsizetype longest = 0;
    for (qsizetype from = 0;;) {
        const qsizetype next = m_inbox.indexOf('\n', from);
        longest = qMax(longest, (next < 0 ? m_inbox.size() : next + 1) - from);
        if (next < 0)
            break;
        ++lines;
        from = next + 1;
    }
    if (!withinLimits(lines, longest))
        return;
    const std::weak_ptr<int> alive = m_alive;
    qsizetype lineEnd;
    while (!m_ended && (lineEnd = m_inbox.indexOf('\n')) >= 0) {
        const BrowserProtocol::Message message =
            BrowserProtocol::Parse(QByteArrayView(m_inbox).first(lineEnd + 1));
        m_inbox.remove(0, lineEnd + 1);
        if (!m_greeted) {
            if (message.word != BrowserProtocol::Hello ||
                message.argument != QByteArray::number(BrowserProtocol::Version)) {
                end("mismatch",
                    QStringLiteral("%1 is not the helper this shdocvw.dll works with (it said \"%2\")")
                        .arg(m_program, QString::fromLatin1(message.word + ' ' + message.argument)));
                return;
            }
            m_greeted = true;
            continue;
        }
        if (message.word == BrowserProtocol::Alive)
            continue;
        const auto handler = m_events.message;
        if (handler)
            handler(message);
        if (alive.expired())
            return;
    }
}

bool HelperProcess::withinLimits(qsizetype lines, qsizetype longestLine)
{
    if (m_lineWindow.elapsed() >= 1000) {
        m_lineWindow.restart();
        m_linesInWindow = 0;
    }
    m_linesInWindow += lines;
    if (longestLine > BrowserProtocol::MaxLineBytes) {
        m_inbox.clear();
        end("flood", QStringLiteral("%1 sent a line longer than %2 KiB and was ended")
                         .arg(m_program)
                         .arg(BrowserProtocol::MaxLineBytes / 1024));
        return false;
    }
    if (m_linesInWindow > BrowserProtocol::MaxLinesPerSecond) {
        m_inbox.clear();
        end("flood", QStringLiteral("%1 sent more than %2 lines in a second and was ended")
                         .arg(m_program)
                         .arg(BrowserProtocol::MaxLinesPerSecond));
        return false;
    }
    return true;
}

void HelperProcess::checkMemory()
{
    if (m_process == nullptr || m_ended || m_process->state() != QProcess::Running || m_memoryReading)
        return;
    // Reading the tree's memory from /proc takes milliseconds: it is done on a worker.
    const pid_t pid = pid_t(m_process->processId());
    m_memoryReading = OffThread::Run<qint64>(
        &m_context, [pid] { return HelperTree::MemoryBytes(pid); },
        [this](const qint64& used) {
            m_memoryReading.reset();
            memoryRead(used);
        });
}

void HelperProcess::memoryRead(qint64 used)
{
    if (m_ended || used <= m_memoryLimit)
        return;
    end("memory",
        QStringLiteral("%1 and its processes took %2 MiB, more than the %3 MiB allowed, and were ended")
            .arg(m_program)
            .arg(used >> 20)
            .arg(m_memoryLimit >> 20));
}

void HelperProcess::end(const QByteArray& reason, const QString& description)
{
    if (m_ended)
        return;
    m_ended = true;
    m_silence.stop();
    m_memoryCheck.stop();
    m_memoryReading.reset();
    if (m_process != nullptr) {
        // Whatever state it is in, it is of no use any more; it goes now (its keeper kills it and
        // everything below it at once).
        if (m_process->state() != QProcess::NotRunning)
            m_process->terminate();
        Keeper::instance().adopt(m_process, m_mark);
        m_process = nullptr;
    }
    Diagnostic(QStringLiteral("the page-load probe's browser: %1").arg(description));
    const auto handler = m_events.ended;
    if (handler)
        handler(reason, description);
}
