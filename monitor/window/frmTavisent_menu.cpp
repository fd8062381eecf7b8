#include "frmTavisent.h"
#include "frmTavisentControls.h"

#include "EventLog.h"
#include "FormIndex.h"
#include "MonitorJob.h"

#include "AppPaths.h"
#include "CreateObject.h"
#include "DesktopOpener.h"
#include "FormLayout.h"
#include "MsgBox.h"
#include "frmAbout.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace FormIndex;

namespace
{

const QColor kLightBlue(128, 128, 255);
const QColor kNavy(0, 0, 128);

struct MenuEntry {
    int index;
    const char* caption;
    int left, top, width, height;
};

// Top to bottom as the menu drops down; the indexes are the array's, not the order on screen.
const MenuEntry kEntries[] = {
    {0, "File", 120, 0, 735, 255},
    {1, "  Open Log", 430, 240, 1095, 210},
    {2, "  Delete Log", 430, 450, 1095, 210},
    {5, "  Create Log", 430, 660, 1095, 210},
    {6, "------------------------", 430, 870, 1095, 120},
    {7, "  Performance", 430, 990, 1095, 210},
    {8, "  Delete P/Log", 430, 1200, 1095, 210},
    {3, "------------------------", 435, 1410, 1095, 120},
    {10, "  About", 435, 1530, 1095, 210},
    {4, "  Exit", 435, 1740, 1095, 210},
    {9, "  Display Links", 4080, 3360, 1095, 210},
};

bool isSeparator(int index)
{
    return index == 3 || index == 6;
}

void setBackground(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
}

// A log counts as present only when it is a plain file that is not hidden: a name beginning with a
// dot, or one the desktop reports hidden, is looked past as a hidden file would be.
bool normalFileExists(const QString& path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QFileInfo info(path);
    return !info.fileName().startsWith(QLatin1Char('.')) && !info.isHidden();
}

} // namespace

void frmTavisent::buildMenu()
{
    const QColor text = palette().color(QPalette::HighlightedText);
    for (const MenuEntry& e : kEntries) {
        auto* l = new QLabel(QString::fromLatin1(e.caption), this);
        l->setObjectName(QStringLiteral("lblMenu_%1").arg(e.index));
        l->setGeometry(TwipRect(e.left, e.top, e.width, e.height));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, text);
        l->setPalette(p);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        if (e.index == 0) {
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
            l->setAlignment(Qt::AlignCenter);
            l->setAutoFillBackground(false);
        } else {
            l->setAutoFillBackground(true);
            setBackground(l, kLightBlue);
            l->setAlignment(isSeparator(e.index) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
            l->hide();
        }
        m_ui->lblMenu[size_t(e.index)] = l;
    }
    for (QLabel* l : m_ui->lblMenu)
        l->raise();
    // "  Display Links" lies under the computer list, where the dropped menu does not reach it.
    m_ui->lblMenu[9]->stackUnder(m_ui->List1[Computers]);
}

bool frmTavisent::menuEvent(QObject* watched, QEvent* event)
{
    for (size_t i = 0; i < m_ui->lblMenu.size(); ++i) {
        if (watched != m_ui->lblMenu[i])
            continue;
        if (event->type() == QEvent::MouseMove) {
            lblMenu_MouseMove(int16_t(i));
            return true; // the window beneath must not take it as a move over its free surface
        }
        if (event->type() == QEvent::MouseButtonPress)
            return true; // the label keeps the press, so the release comes back to it
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() == Qt::LeftButton && m_ui->lblMenu[i]->rect().contains(m->position().toPoint()))
                lblMenu_Click(int16_t(i));
            return true;
        }
        return false;
    }
    return false;
}

void frmTavisent::lblMenu_MouseMove(int16_t Index)
{
    if (Index == 0) {
        for (size_t i = 1; i < m_ui->lblMenu.size(); ++i)
            m_ui->lblMenu[i]->show();
        return;
    }
    for (size_t i = 1; i < m_ui->lblMenu.size(); ++i)
        setBackground(m_ui->lblMenu[i], kLightBlue);
    if (!isSeparator(Index))
        setBackground(m_ui->lblMenu.at(size_t(Index)), kNavy);
}

void frmTavisent::HideMenu()
{
    for (size_t i = 1; i < m_ui->lblMenu.size(); ++i)
        m_ui->lblMenu[i]->hide();
}

void frmTavisent::lblMenu_Click(int16_t Index)
{
    switch (Index) {
    case 1:
        openLog(EventLogPath);
        HideMenu();
        break;
    case 2:
        deleteLog(EventLogPath);
        HideMenu();
        break;
    case 4:
        close();
        break;
    case 5:
        createLog();
        HideMenu();
        break;
    case 7:
        openLog(PageLoadLogPath);
        HideMenu();
        break;
    case 8:
        deleteLog(PageLoadLogPath);
        HideMenu();
        break;
    case 9:
        if (m_job->State() == JobState::Safe)
            MsgBox(QString(), Vb::vbOKOnly, AppTitle());
        break;
    case 10: {
        hide();
        auto* about = new frmAbout(this);
        m_ui->about = about;
        connect(about, &QObject::destroyed, this, [this, about] {
            if (m_ui->about == about)
                m_ui->about = nullptr;
        });
        about->show();
        break;
    }
    default:
        break;
    }
}

void frmTavisent::openLog(const QString& path)
{
    if (!normalFileExists(path)) {
        MsgBox(QStringLiteral("The file does not exist."), Vb::vbCritical, QStringLiteral("Missing File"));
        return;
    }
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
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        MsgBox(QStringLiteral("The log file %1 could not be deleted: %2").arg(path, why), Vb::vbCritical,
               AppTitle());
    }
}

void frmTavisent::createLog()
{
    try {
        if (!m_eventLog->CreateFromMenu())
            MsgBox(QStringLiteral("The log file already exists."), Vb::vbCritical,
                   QStringLiteral("File Exists"));
    } catch (const PlatformError& e) {
        MsgBox(QStringLiteral("The log file %1 could not be created: %2").arg(EventLogPath, e.Description()),
               Vb::vbCritical, AppTitle());
    }
}
