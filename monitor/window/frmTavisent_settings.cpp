#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/eventlog/EventLog.h"
#include "monitor/logs/LogEvent.h"
#include "monitor/rules/ListText.h"
#include "monitor/rules/ScreenPlacement.h"
#include "monitor/rules/modGeneral.h"
#include "monitor/window/FormControls.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/FormLayout.h"
#include "monitor/window/RunningInstance.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/SingleInstance.h"
#include "platform/interfaces/Diagnostics.h"
#include "platform/resume/ResumeWatch.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <limits>
#include <tuple>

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

// Whole numbers without a decimal point, as the window edge is written.
QString edgeText(int twips)
{
    return QString::number(twips);
}

} // namespace

using namespace FormIndex;

void frmTavisent::bindSettings()
{
    // One row per control: it writes its field as it changes and is filled from it at load.
    Controls& ui = *m_ui;
    MonitorSettings& model = m_settings;
    m_settingsBinding = std::make_unique<QObject>();
    QObject* const context = m_settingsBinding.get();
    m_showSettings.clear();
    const std::pair<QLineEdit*, QString MonitorSettings::*> texts[] = {
        {ui.Text1[WebSite], &MonitorSettings::WebSite},
        {ui.Text1[CheckMinutes], &MonitorSettings::CheckMinutes},
        {ui.Text1[FailMinutes], &MonitorSettings::FailMinutes},
        {ui.Text1[MailServer], &MonitorSettings::MailServer},
        {ui.Text1[MailSender], &MonitorSettings::MailSender},
    };
    // The bindings are captured by name (init-captures): capturing a structured binding itself is
    // newer than the analysis's compiler.
    for (const auto& [box, field] : texts) {
        model.*field = box->text();
        connect(box, &QLineEdit::textChanged, context,
                [&model, field = field](const QString& text) { model.*field = text; });
        m_showSettings.push_back(
            [box = box, field = field](const MonitorSettings& s) { box->setText(s.*field); });
    }
    QComboBox* combo = ui.Combo1[CheckPerformance];
    model.CheckPerformance = combo->currentText();
    const auto comboText = [&model, combo] { model.CheckPerformance = combo->currentText(); };
    connect(combo, &QComboBox::currentTextChanged, context, comboText);
    connect(combo, &QComboBox::editTextChanged, context, comboText);
    m_showSettings.push_back([combo](const MonitorSettings& s) { combo->setEditText(s.CheckPerformance); });
    // The lists' stored entries are added to any shown already.
    const std::tuple<QListWidget*, QStringList MonitorSettings::*, QString MonitorSettings::*> lists[] = {
        {ui.List1[Computers], &MonitorSettings::Computers, &MonitorSettings::NetSendList},
        {ui.List1[Addresses], &MonitorSettings::Addresses, &MonitorSettings::EmailList},
    };
    for (const auto& [list, field, joined] : lists) {
        const auto entries = [&model, field = field, list = list] { model.*field = ListEntries(list); };
        entries();
        QAbstractItemModel* items = list->model();
        connect(items, &QAbstractItemModel::rowsInserted, context, entries);
        connect(items, &QAbstractItemModel::rowsRemoved, context, entries);
        connect(items, &QAbstractItemModel::rowsMoved, context, entries);
        connect(items, &QAbstractItemModel::dataChanged, context, entries);
        connect(items, &QAbstractItemModel::modelReset, context, entries);
        m_showSettings.push_back([list = list, joined = joined](const MonitorSettings& s) {
            list->addItems(ListText::Split(s.*joined));
        });
    }
    const std::pair<QCheckBox*, Qt::CheckState MonitorSettings::*> checks[] = {
        {ui.Check1[DisplayMessage], &MonitorSettings::DisplayMessage},
        {ui.Check1[NetSend], &MonitorSettings::NetSend},
        {ui.Check1[SendEmail], &MonitorSettings::SendEmail},
        {ui.Check1[PlaySound], &MonitorSettings::PlaySound},
        {ui.Check1[AppOnTop], &MonitorSettings::AppOnTop},
        {ui.chkMinimizeToTray, &MonitorSettings::MinimizeToTray},
    };
    for (const auto& [box, field] : checks) {
        model.*field = box->checkState();
        connect(box, &QCheckBox::stateChanged, context,
                [&model, field = field, box = box] { model.*field = box->checkState(); });
        m_showSettings.push_back(
            [box = box, field = field](const MonitorSettings& s) { box->setCheckState(s.*field); });
    }
}

void frmTavisent::loadSettings()
{
    // The boxes write back into the model as they are filled, so they are filled from a copy.
    const MonitorSettings loaded = LoadMonitorSettings(m_settings);
    m_settings = loaded;
    for (const auto& show : m_showSettings)
        show(loaded);
}

void frmTavisent::SaveSettings(ListTexts lists)
{
    // An edge at or past the screen's edge is not saved; the stored value stays. So it does where the
    // window is never told its place (Wayland).
    const QPoint at = pos();
    if (at.x() > 0 && m_abilities.knowsItsPlace)
        save(QStringLiteral("Window"), QStringLiteral("X"), edgeText(at.x() * TwipsPerPixel));
    if (at.y() > 0 && m_abilities.knowsItsPlace)
        save(QStringLiteral("Window"), QStringLiteral("Y"), edgeText(at.y() * TwipsPerPixel));

    // The lists are saved as they show. Closing makes their joined texts the program's own, as it
    // always has; a save while the job runs leaves the texts the next alert reads as they are.
    if (lists == ListTexts::Rebuild)
        m_settings.RebuildListTexts();
    SaveMonitorSettings(m_settings);

    if (const Result<void> flushed = Settings().Flush(); !flushed)
        Diagnostic(QStringLiteral("settings not saved: %1").arg(flushed.why()));
}

bool frmTavisent::Form_Load(UnseenWork unseen)
{
    // 1. The logs lie beside the program, or installed in the user's state folder (the parts were given
    // their paths).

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

    // 3. Position: a window the platform placed at or past the screen's edge goes to the edge. The
    // saved place is kept on the screen that holds it; only a place no screen holds any longer (a
    // monitor unplugged) is brought onto the primary screen.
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

    // 4. The probe intervals offered.
    QComboBox* interval = m_ui->Combo1[CheckPerformance];
    interval->clear();
    interval->addItems(
        {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40")});
    interval->setCurrentIndex(0);

    // 5. to 7. Texts, lists and check boxes; and the alert options, whose defaults change nothing.
    loadSettings();
    m_options = LoadAlertOptions();
    applyAlertOptions();

    // 8.
    QCoreApplication::processEvents();

    // 9. The window's own icon is the normal icon.
    m_ui->Image1[NormalPicture]->setPixmap(windowIcon().pixmap(32, 32));

    // 10.
    if (m_settings.AppOnTop != Qt::Unchecked)
        SetWindowOnTop();
    else
        SetWindowNotOnTop();

    // 11. (the start entry: finishLoad)

    // 12.
    SetStatusPanelText(1, modGeneral::GetCurrentUserName());

    if (unseen == UnseenWork::AtOnce) {
        finishLoad();
    } else {
        m_finishOnPaint = true;
        // A window kept hidden (started into the tray) is never drawn.
        QTimer::singleShot(500, this, &frmTavisent::finishLoad);
    }
    return true;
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
    m_monitor->Log().WriteLogFile(kProgramStarts);
    // A resumed machine wakes the timers at once; the system bus is asked once the window shows.
    QTimer::singleShot(0, this, [] { WatchForResume(); });
    // The autostart entry follows its option; nothing of it shows, so it waits for the window too.
    applyStartAtLogin(false);
}

void frmTavisent::Form_Unload()
{
    if (Unloading)
        return;
    Unloading = true;
    // A window closed before its load event had finished still logs its start before its end.
    if (!m_loadFinished) {
        m_loadFinished = true;
        m_monitor->Log().WriteLogFile(kProgramStarts);
    }

    SaveSettings(ListTexts::Rebuild);
    // An outage whose channels are still answering is logged before the close, as before any entry.
    m_monitor->writeClosingEntry();
    m_ui->instance.reset();
}

void frmTavisent::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    Form_Unload();
    event->accept();
    emit Closed();
}
