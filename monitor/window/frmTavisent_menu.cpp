/*
 * Answers the label menu: its signals open, delete or create a log, close the window, or bring up
 * a box or the about form. The menu names a log only by its kind, and the path is asked of the
 * monitor when the entry is chosen. Opening and deleting first put that path through the same file
 * test, and failures of the log entries end in a message box.
 */
#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/eventlog/EventLog.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/window/FormIndex.h"

#include "monitor/window/FormLayout.h"
#include "monitor/window/LabelMenu.h"
#include "monitor/window/frmAbout.h"
#include "platform/core/AppPaths.h"
#include "platform/core/CreateObject.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace FormIndex;

namespace
{

// A log counts as present only when it is a plain file that is not hidden: a name beginning with a
// dot, or one the desktop reports hidden, is looked past as a hidden file would be.
bool normalFileExists(const QString& path)
{
    struct stat st {
    };
    // stat follows symbolic links, so a link to a plain file passes, while a folder, a device or a
    // dangling link does not.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QFileInfo info(path);
    return !info.fileName().startsWith(QLatin1Char('.')) && !info.isHidden();
}

} // namespace

void frmTavisent::buildMenu()
{
    m_ui->lblMenu = new LabelMenu(this);
    // "  Display Links" lies under the computer list, where the dropped menu does not reach it.
    m_ui->lblMenu->Label(9)->stackUnder(m_ui->List1[Computers]);

    // Captured by value in the two connections below, so it outlives this call.
    const auto path = [this](LabelMenu::Log log) {
        return log == LabelMenu::Log::Events ? m_monitor->EventLogPath() : m_monitor->PageLoadLogPath();
    };
    connect(m_ui->lblMenu, &LabelMenu::openLog, this,
            [this, path](LabelMenu::Log log) { openLog(path(log)); });
    connect(m_ui->lblMenu, &LabelMenu::deleteLog, this,
            [this, path](LabelMenu::Log log) { deleteLog(path(log)); });
    connect(m_ui->lblMenu, &LabelMenu::createLog, this, &frmTavisent::createLog);
    // Goes through QWidget::close, so leaving by the menu raises the same close event as the title
    // bar's button.
    connect(m_ui->lblMenu, &LabelMenu::exit, this, &QWidget::close);
    connect(m_ui->lblMenu, &LabelMenu::displayLinks, this, &frmTavisent::displayLinks);
    connect(m_ui->lblMenu, &LabelMenu::about, this, &frmTavisent::showAbout);
}

void frmTavisent::HideMenu()
{
    m_ui->lblMenu->Hide();
}

void frmTavisent::displayLinks()
{
    if (m_job->State() == JobState::Safe)
        MsgBox(QString(), Vb::vbOKOnly, AppTitle());
}

void frmTavisent::showAbout()
{
    hide();
    auto* about = new frmAbout(this);
    m_ui->about = about;
    // Clears the pointer only while it still names this form: if a second form has taken its
    // place, the end of the first leaves the newer pointer alone.
    connect(about, &QObject::destroyed, this, [this, about] {
        if (m_ui->about == about)
            m_ui->about = nullptr;
    });
    about->show();
}

void frmTavisent::openLog(const QString& path)
{
    if (!normalFileExists(path)) {
        MsgBox(QStringLiteral("The file does not exist."), Vb::vbCritical, QStringLiteral("Missing File"));
        return;
    }
    // The lambda keeps its own copy of the path, so the message does not depend on the caller's
    // string still existing.
    DesktopOpener().Open(path, this, [path](const QString& reason) {
        MsgBox(QStringLiteral("The log file %1 could not be opened: %2").arg(path, reason), Vb::vbCritical,
               AppTitle());
    });
}

void frmTavisent::deleteLog(const QString& path)
{
    if (!normalFileExists(path)) {
        MsgBox(QStringLiteral("The file does not exist."), Vb::vbCritical, QStringLiteral("Missing File"));
        return;
    }
    if (MsgBox(QStringLiteral("You are about to delete log file."), Vb::vbOKCancel | Vb::vbExclamation,
               QStringLiteral("Delete File")) != Vb::vbOK)
        return;
    // The file may have gone while the question stood open; unlink then fails and the box gives
    // the system's reason. errno is read straight after the call, before another call can change
    // it.
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        MsgBox(QStringLiteral("The log file %1 could not be deleted: %2").arg(path, why), Vb::vbCritical,
               AppTitle());
    }
}

void frmTavisent::createLog()
{
    // Three outcomes: a failure gives the reason, a log already there is reported as such, and a
    // newly created one passes without a box.
    const Result<EventLog::Creation> created = m_monitor->Log().CreateFromMenu();
    if (!created)
        MsgBox(QStringLiteral("The log file %1 could not be created: %2")
                   .arg(m_monitor->EventLogPath(), created.why()),
               Vb::vbCritical, AppTitle());
    else if (created.value() == EventLog::Creation::Existed)
        MsgBox(QStringLiteral("The log file already exists."), Vb::vbCritical, QStringLiteral("File Exists"));
}
