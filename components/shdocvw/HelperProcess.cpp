#include "HelperProcess.h"

#include "ComponentRecords.h"
#include "Diagnostics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <unistd.h>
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

    void adopt(QProcess* process)
    {
        process->disconnect();
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
            return;
        }
        m_ending.push_back(process);
        QObject::connect(process, &QProcess::finished, process, [this, process] { gone(process); });
        QObject::connect(process, &QProcess::errorOccurred, process, [this, process] {
            if (process->state() == QProcess::NotRunning)
                gone(process);
        });
        QTimer::singleShot(HelperProcess::EndGraceMs, process, [process] { process->kill(); });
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
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> start;
    };

    void gone(QProcess* process)
    {
        std::erase(m_ending, process);
        process->disconnect();
        process->deleteLater();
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

QString HelperProcess::ProgramPath(QStringList* looked)
{
    QStringList folders;
    const QString library = ComponentRecords::LibraryPathOf(reinterpret_cast<const void*>(&programAnchor));
    if (!library.isEmpty())
        folders << QFileInfo(library).absolutePath();
    if (QCoreApplication::instance() != nullptr && !folders.contains(QCoreApplication::applicationDirPath()))
        folders << QCoreApplication::applicationDirPath();
    for (const QString& folder : folders) {
        const QFileInfo program(folder + QLatin1Char('/') + QLatin1String(BrowserProtocol::ProgramName));
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    if (looked != nullptr)
        *looked = folders;
    return {};
}

HelperProcess::HelperProcess(const QString& program, Events events)
    : m_program(program), m_events(std::move(events))
{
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
        Keeper::instance().adopt(m_process);
}

void HelperProcess::start()
{
    m_process = new QProcess();
    m_process->setProgram(m_program);
    m_process->setArguments({QLatin1String(BrowserProtocol::OwnerOption),
                             QString::number(qint64(QCoreApplication::applicationPid()))});
    // The engine's complaints stay visible on the owner's terminal; the protocol has standard output.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(m_process, &QProcess::readyReadStandardOutput, &m_context, [this] { readLines(); });
    QObject::connect(
        m_process, &QProcess::finished, &m_context, [this](int code, QProcess::ExitStatus status) {
            // Whatever it said before it ended still counts; that may drop this object.
            const std::weak_ptr<int> alive = m_alive;
            readLines();
            if (alive.expired() || m_ended)
                return;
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
    m_process->start(QIODevice::ReadWrite);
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

void HelperProcess::end(const QByteArray& reason, const QString& description)
{
    if (m_ended)
        return;
    m_ended = true;
    m_silence.stop();
    if (m_process != nullptr) {
        // Whatever state it is in, it is of no use any more; it goes now.
        if (m_process->state() != QProcess::NotRunning)
            m_process->kill();
        Keeper::instance().adopt(m_process);
        m_process = nullptr;
    }
    Diagnostic(QStringLiteral("the page-load probe's browser: %1").arg(description));
    const auto handler = m_events.ended;
    if (handler)
        handler(reason, description);
}
