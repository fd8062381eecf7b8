#include "platform/ui/DesktopOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <memory>

namespace
{

// The opener of the freedesktop.org desktops, found on PATH.
const QString kOpener = QStringLiteral("xdg-open");
// Only the end of what it wrote is read: an application it ran in the foreground may write much more.
constexpr qint64 kErrorTail = 4096;

// Whom to tell of a failure: the caller's handler, held back once the caller's context is gone. The
// guard is taken when the request is made, while the context surely lives.
struct Listener {
    QPointer<QObject> context;
    bool hasContext = false;
    IDesktopOpener::Failed failed;

    // Runs the handler on the event loop, after Open has returned.
    void Report(const QString& reason) const
    {
        if (!failed)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [listener = *this, reason] {
                if (!listener.hasContext || listener.context)
                    listener.failed(reason);
            },
            Qt::QueuedConnection);
    }
};

QByteArray tailOf(QFile& file)
{
    const qint64 size = file.size();
    if (!file.seek(size > kErrorTail ? size - kErrorTail : 0))
        return {};
    return file.read(kErrorTail);
}

class XdgOpener final : public IDesktopOpener
{
public:
    using IDesktopOpener::Open;

    void Open(const QString& path, QObject* context, Failed failed) override
    {
        // The opener may run the application in the foreground and end only when it does; the
        // application inherits the opener's outputs. Standard error therefore goes to a file, not a
        // pipe: a pipe would break under the application once this program ends. The file's name is
        // removed as soon as the opener has it, so nothing is left behind.
        auto errors = std::make_shared<QTemporaryFile>();
        const bool haveErrorFile = errors->open();
        // Not parented and never destroyed while it runs: destroying a QProcess kills its process,
        // and the application the user asked for must outlive this program if need be.
        const Listener listener{context, context != nullptr, std::move(failed)};
        auto* process = new QProcess;
        process->setProgram(kOpener);
        process->setArguments({path});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(haveErrorFile ? errors->fileName() : QProcess::nullDevice());
        QObject::connect(process, &QProcess::errorOccurred, [process, listener](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart)
                return;
            listener.Report(QStringLiteral("the desktop's opener %1 cannot be started (%2)")
                                .arg(kOpener, process->errorString()));
            process->deleteLater();
        });
        QObject::connect(process, &QProcess::finished,
                         [process, errors, listener](int exitCode, QProcess::ExitStatus status) {
                             if (status == QProcess::CrashExit)
                                 listener.Report(
                                     QStringLiteral("the desktop's opener %1 crashed").arg(kOpener));
                             else if (exitCode != 0)
                                 listener.Report(DesktopOpenerFailure(exitCode, tailOf(*errors)));
                             process->deleteLater();
                         });
        process->start();
        if (haveErrorFile)
            QFile::remove(errors->fileName());
    }
};

IDesktopOpener*& installed()
{
    static IDesktopOpener* o = nullptr;
    return o;
}

} // namespace

QString DesktopOpenerFailure(int exitCode, const QByteArray& errorOutput)
{
    // xdg-open's own exit codes.
    QString what;
    switch (exitCode) {
    case 1:
        what = QStringLiteral("the desktop's opener refused the request");
        break;
    case 2:
        what = QStringLiteral("the file does not exist or cannot be read");
        break;
    case 3:
        what = QStringLiteral("the desktop has no application for this kind of file");
        break;
    case 4:
        what = QStringLiteral("the application for this kind of file failed");
        break;
    default:
        what = QStringLiteral("the desktop's opener ended with status %1").arg(exitCode);
        break;
    }
    const QList<QByteArray> lines = errorOutput.trimmed().split('\n');
    const QString last = QString::fromLocal8Bit(lines.isEmpty() ? QByteArray() : lines.last().trimmed());
    return last.isEmpty() ? what : what + QStringLiteral(": ") + last;
}

IDesktopOpener& DesktopOpener()
{
    static XdgOpener desktop;
    return installed() ? *installed() : desktop;
}

void SetDesktopOpener(IDesktopOpener* opener)
{
    installed() = opener;
}
