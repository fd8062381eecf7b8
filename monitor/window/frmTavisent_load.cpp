#include "monitor/window/frmTavisent.h"

#include "monitor/logs/LogEvent.h"
#include "monitor/rules/ScreenPlacement.h"
#include "monitor/rules/modGeneral.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/FormLayout.h"
#include "monitor/window/RunningInstance.h"
#include "monitor/window/SettingsBinding.h"
#include "monitor/window/StatusPanels.h"
#include "monitor/window/TrayShell.h"
#include "monitor/window/WindowControls.h"
#include "monitor/window/WindowMenus.h"
#include "monitor/window/WindowSurface.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/SingleInstance.h"
#include "platform/interfaces/Diagnostics.h"
#include "platform/resume/ResumeWatch.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace
{

QString get(const QString& section, const QString& key, const QString& def)
{
    return Settings().GetSetting(ExeName(), section, key, def);
}

void save(const QString& section, const QString& key, const QString& value)
{
    Settings().SaveSetting(ExeName(), section, key, value);
}

// A stored number the program itself wrote, or `fallback` when the text is not one.
double storedNumber(const QString& text, double fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

} // namespace

using namespace FormIndex;

bool frmTavisent::Form_Load(UnseenWork unseen)
{
    // 1. The logs lie beside the program, or installed in the user's state folder (the Monitor gave
    // the parts their paths).

    // 2. One instance per user.
    m_ui->instance = std::make_unique<SingleInstance>(ExeName());
    m_ui->running = new RunningInstance(ExeName(), this);
    if (!m_ui->instance->TryAcquire()) {
        m_ui->instance.reset();
        Unloading = true; // a refused instance saves and logs nothing on its way out
        // The user wanted the window: the running one comes forward first, from the tray if need be,
        // so it does not wait behind the box's OK.
        m_ui->running->CallForward();
        MsgBox(ExeName() + QStringLiteral(" is already running."), Vb::vbOKOnly, AppTitle());
        return false;
    }
    // Without a place for the logs the job still runs; the user learns once why no history is kept.
    if (!m_monitor->LogFolderProblem().isEmpty())
        MsgBox(QStringLiteral("Tavisent cannot keep its logs: %1. Monitoring works, but no history is kept.")
                   .arg(m_monitor->LogFolderProblem()),
               Vb::vbOKOnly | Vb::vbExclamation, AppTitle());
    m_loadFinished = false;

    // 3.
    placeWindow();

    // 4. The probe intervals offered.
    QComboBox* interval = m_ui->Combo1[CheckPerformance];
    interval->clear();
    interval->addItems(
        {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40")});
    interval->setCurrentIndex(0);

    // 5. to 7. Texts, lists and check boxes over what the boxes show; and the alert options, whose
    // defaults change nothing.
    m_monitor->LoadSettings();
    m_binding->Fill(MonitorSettings(m_monitor->Settings()));
    m_monitor->applyOptions();

    // 8.
    QCoreApplication::processEvents();

    // 9. The window's own icon is the normal icon.
    m_ui->Image1[NormalPicture]->setPixmap(windowIcon().pixmap(32, 32));

    // 10.
    m_surface->SetOnTop(m_monitor->Settings().AppOnTop != Qt::Unchecked);

    // 11. (the start entry: finishLoad)

    // 12.
    m_ui->status->SetText(1, modGeneral::GetCurrentUserName());

    if (unseen == UnseenWork::AtOnce) {
        finishLoad();
    } else {
        m_finishOnPaint = true;
        // A window kept hidden (started into the tray) is never drawn.
        QTimer::singleShot(500, this, &frmTavisent::finishLoad);
    }
    return true;
}

// A window the platform placed at or past the screen's edge goes to the edge. The saved place is kept
// on the screen that holds it; only a place no screen holds any longer (a monitor unplugged) is
// brought onto the primary screen.
void frmTavisent::placeWindow()
{
    std::vector<ScreenPlacement::Screen> screens;
    size_t primary = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s == QGuiApplication::primaryScreen())
            primary = screens.size();
        screens.push_back({s->geometry(), s->availableGeometry()});
    }
    const QPointF saved(
        storedNumber(get(QStringLiteral("Window"), QStringLiteral("X"), QStringLiteral("0")), 0) /
            TwipsPerPixel,
        storedNumber(get(QStringLiteral("Window"), QStringLiteral("Y"), QStringLiteral("0")), 0) /
            TwipsPerPixel);
    const QPoint onScreen = ScreenPlacement::Place(saved, frameGeometry().size(), screens, primary);
    const QPoint placed = pos();
    const int x = placed.x() > 0 ? onScreen.x() : 0;
    const int y = placed.y() > 0 ? onScreen.y() : 0;
    move(x, y);
}

void frmTavisent::finishLoad()
{
    if (m_loadFinished)
        return;
    m_loadFinished = true;
    m_finishOnPaint = false;
    // 2. (cont.) A later start may now bring this window forward.
    if (const Result<void> listening = m_ui->running->Listen(); !listening)
        Diagnostic(
            QStringLiteral("a second start cannot bring this window forward: %1").arg(listening.why()));
    connect(m_ui->running, &RunningInstance::forwardRequested, this, &frmTavisent::comeForward);
    // 11.
    m_monitor->writeStartEntry();
    // A resumed machine wakes the timers at once; the system bus is asked once the window shows.
    QTimer::singleShot(0, this, [] { WatchForResume(); });
    // The autostart entry follows its option; nothing of it shows, so it waits for the window too.
    applyStartAtLogin(false);
}

// The window's place, then the settings model. An edge at or past the screen's edge is not saved; the
// stored value stays. So it does where the window is never told its place (Wayland).
void frmTavisent::SaveSettings(Monitor::ListTexts lists)
{
    const QPoint at = pos();
    if (at.x() > 0 && m_ui->abilities.knowsItsPlace)
        save(QStringLiteral("Window"), QStringLiteral("X"), QString::number(at.x() * TwipsPerPixel));
    if (at.y() > 0 && m_ui->abilities.knowsItsPlace)
        save(QStringLiteral("Window"), QStringLiteral("Y"), QString::number(at.y() * TwipsPerPixel));
    // The lists are saved as they show. Closing makes their joined texts the program's own, as it
    // always has; a save while the job runs leaves the texts the next alert reads as they are.
    m_monitor->saveSettings(lists);
}

void frmTavisent::Form_QueryUnload()
{
    m_ui->menus->Tray()->Hide();
}

void frmTavisent::Form_Unload()
{
    if (Unloading)
        return;
    Unloading = true;
    // A window closed before its load event had finished still logs its start before its end.
    if (!m_loadFinished) {
        m_loadFinished = true;
        m_monitor->writeStartEntry();
    }
    SaveSettings(Monitor::ListTexts::Rebuild);
    // An outage whose channels are still answering is logged before the close, as before any entry.
    m_monitor->writeClosingEntry();
    m_ui->instance.reset();
}

// On the screen, or straight in the tray (asked for with --minimized, as the login start does); and
// monitoring resumed by itself when that is asked for.
void frmTavisent::ShowAtStart(bool minimized)
{
    const bool resume = m_monitor->Options().ResumeAtStart;
    // A resumed job goes where a minimised window would: to the tray when that is ticked.
    if (resume && m_monitor->Settings().MinimizeToTray != Qt::Unchecked)
        minimized = true;
    if (!minimized)
        show();
    else if (!m_ui->menus->Tray()->Show(windowIcon()))
        // Without a notification area a hidden window could never be brought back: it waits minimised
        // on the task bar instead.
        showMinimized();
    if (resume)
        QTimer::singleShot(0, this, [this] {
            // The log's start entry comes before the job's: a resumed start does not wait for the
            // window's first drawing to write it.
            finishLoad();
            QPushButton* start = m_ui->Command1[Start];
            if (start->isEnabled())
                start->click();
        });
}

void frmTavisent::applyStartAtLogin(bool userChose)
{
    const Result<void> applied = m_monitor->applyStartAtLogin();
    if (applied)
        return;
    if (userChose)
        MsgBox(QStringLiteral("The start at login could not be changed: %1").arg(applied.why()),
               Vb::vbOKOnly | Vb::vbExclamation, AppTitle());
    else
        Diagnostic(QStringLiteral("start at login: %1").arg(applied.why()));
}
