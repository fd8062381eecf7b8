#include "monitor/window/LogFileCommands.h"

#include "monitor/app/Monitor.h"
#include "monitor/window/LabelMenu.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A name beginning with a dot, or one the desktop reports hidden, is looked past as a hidden file would be.
bool normalFileExists(const QString& path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QFileInfo info(path);
    return !info.fileName().startsWith(QLatin1Char('.')) && !info.isHidden();
}

void openLog(const QString& path, QWidget* window)
{
    if (!normalFileExists(path)) {
        MsgBox(QStringLiteral("The file does not exist."), Vb::vbCritical, QStringLiteral("Missing File"));
        return;
    }
    DesktopOpener().Open(path, window, [path](const QString& reason) {
        MsgBox(QStringLiteral("The log file %1 could not be opened: %2").arg(path, reason), Vb::vbCritical,
               AppTitle());
    });
}

void deleteLog(const QString& path)
{
    if (!normalFileExists(path)) {
        MsgBox(QStringLiteral("The file does not exist."), Vb::vbCritical, QStringLiteral("Missing File"));
        return;
    }
    if (MsgBox(QStringLiteral("You are about to delete log file."), Vb::vbOKCancel | Vb::vbExclamation,
               QStringLiteral("Delete File")) != Vb::vbOK)
        return;
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        MsgBox(QStringLiteral("The log file %1 could not be deleted: %2").arg(path, why), Vb::vbCritical,
               AppTitle());
    }
}

void createLog(Monitor& monitor)
{
    const Result<EventLog::Creation> created = monitor.createEventLog();
    if (!created)
        MsgBox(QStringLiteral("The log file %1 could not be created: %2")
                   .arg(monitor.EventLogPath(), created.why()),
               Vb::vbCritical, AppTitle());
    else if (created.value() == EventLog::Creation::Existed)
        MsgBox(QStringLiteral("The log file already exists."), Vb::vbCritical, QStringLiteral("File Exists"));
}

} // namespace

void ConnectLogCommands(LabelMenu& menu, Monitor& monitor, QWidget* window)
{
    const auto path = [&monitor](LabelMenu::Log log) {
        return log == LabelMenu::Log::Events ? monitor.EventLogPath() : monitor.PageLoadLogPath();
    };
    QObject::connect(&menu, &LabelMenu::openLog, window,
                     [window, path](LabelMenu::Log log) { openLog(path(log), window); });
    QObject::connect(&menu, &LabelMenu::deleteLog, window,
                     [path](LabelMenu::Log log) { deleteLog(path(log)); });
    QObject::connect(&menu, &LabelMenu::createLog, window, [&monitor] { createLog(monitor); });
}
