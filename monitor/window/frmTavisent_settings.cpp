#include "frmTavisent.h"
#include "frmTavisentControls.h"

#include "AppPaths.h"
#include "Diagnostics.h"
#include "EventLog.h"
#include "FormControls.h"
#include "FormIndex.h"
#include "FormLayout.h"
#include "ListText.h"
#include "LogEvent.h"
#include "MsgBox.h"
#include "ResumeWatch.h"
#include "RunningInstance.h"
#include "ScreenPlacement.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "modGeneral.h"

#include <QApplication>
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
#include <optional>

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

void fillList(QListWidget* list, const QString& text)
{
    for (const QString& entry : ListText::Split(text))
        list->addItem(entry);
}

QString checkValue(const QCheckBox* box)
{
    return QString::number(box->isChecked() ? 1 : 0);
}

// A box is ticked only by a stored 1; anything else leaves it clear.
void restoreCheck(QCheckBox* box, const QString& stored)
{
    bool ok = false;
    const int v = stored.trimmed().toInt(&ok);
    box->setChecked(ok && v == 1);
}

} // namespace

using namespace FormIndex;

// One row per stored setting: where it lives in the store, which control shows it, and how. The
// same table loads the settings at start and saves them at Start and when the program closes.
struct frmTavisent::SettingRow {
    enum Kind {
        Text,        // a text box's text
        KeptIfEmpty, // a text box's text, not saved while empty (the stored one comes back)
        EditText,    // the editable combo box's text
        List,        // a list's entries joined by ","
        Check,       // a check box, stored as 1 or 0
    };
    const char* group;
    const char* key;
    Kind kind;
    QWidget* control;
    // What a missing key loads; empty: what the control shows already.
    std::optional<QString> loadDefault = std::nullopt;
};

std::vector<frmTavisent::SettingRow> frmTavisent::settingRows() const
{
    const Controls& ui = *m_ui;
    return {
        {"Settings", "WebSite", SettingRow::Text, ui.Text1[WebSite]},
        {"Settings", "CheckMinutes", SettingRow::Text, ui.Text1[CheckMinutes]},
        {"Settings", "FailMinutes", SettingRow::Text, ui.Text1[FailMinutes]},
        {"Settings", "MailServer", SettingRow::KeptIfEmpty, ui.Text1[MailServer], QString()},
        {"Settings", "MailSender", SettingRow::KeptIfEmpty, ui.Text1[MailSender],
         QString::fromLatin1(Defaults::MailSenderDefault)},
        {"Settings", "CheckPerformance", SettingRow::EditText, ui.Combo1[CheckPerformance]},
        {"Alert", "NetSend", SettingRow::List, ui.List1[Computers], QString()},
        {"Alert", "Email", SettingRow::List, ui.List1[Addresses], QString()},
        {"Settings", "DisplayMessage", SettingRow::Check, ui.Check1[DisplayMessage], QStringLiteral("0")},
        {"Settings", "NetSend", SettingRow::Check, ui.Check1[NetSend], QStringLiteral("0")},
        {"Settings", "SendEmail", SettingRow::Check, ui.Check1[SendEmail], QStringLiteral("0")},
        {"Settings", "PlaySound", SettingRow::Check, ui.Check1[PlaySound], QStringLiteral("0")},
        {"Settings", "AppOnTop", SettingRow::Check, ui.Check1[AppOnTop], QStringLiteral("0")},
        {"Settings", "MinimizeToTray", SettingRow::Check, ui.chkMinimizeToTray, QStringLiteral("0")},
    };
}

void frmTavisent::loadSettings()
{
    for (const SettingRow& row : settingRows()) {
        const QString group = QLatin1String(row.group), key = QLatin1String(row.key);
        switch (row.kind) {
        case SettingRow::Text:
        case SettingRow::KeptIfEmpty: {
            auto* box = static_cast<QLineEdit*>(row.control);
            box->setText(get(group, key, row.loadDefault.value_or(box->text())));
            break;
        }
        case SettingRow::EditText: {
            auto* combo = static_cast<QComboBox*>(row.control);
            combo->setEditText(get(group, key, row.loadDefault.value_or(combo->currentText())));
            break;
        }
        case SettingRow::List: {
            auto* list = static_cast<QListWidget*>(row.control);
            const QString joined = get(group, key, row.loadDefault.value_or(QString()));
            (list == m_ui->List1[Computers] ? NetSendList : EmailList) = joined;
            fillList(list, joined);
            break;
        }
        case SettingRow::Check:
            restoreCheck(static_cast<QCheckBox*>(row.control),
                         get(group, key, row.loadDefault.value_or(QString())));
            break;
        }
    }
}

void frmTavisent::SaveSettings(ListTexts lists)
{
    // An edge at or past the screen's edge is not saved; the stored value stays.
    const QPoint at = pos();
    if (at.x() > 0)
        save(QStringLiteral("Window"), QStringLiteral("X"), edgeText(at.x() * TwipsPerPixel));
    if (at.y() > 0)
        save(QStringLiteral("Window"), QStringLiteral("Y"), edgeText(at.y() * TwipsPerPixel));

    // The joined texts as the lists hold them. Closing makes them the program's own, as it always
    // has; a save while the job runs leaves the texts the next alert reads as they are.
    const QString computers = ListText::Join(ListEntries(m_ui->List1[Computers]));
    const QString addresses = ListText::Join(ListEntries(m_ui->List1[Addresses]));
    if (lists == ListTexts::Rebuild) {
        NetSendList = computers;
        EmailList = addresses;
    }
    for (const SettingRow& row : settingRows()) {
        const QString group = QLatin1String(row.group), key = QLatin1String(row.key);
        switch (row.kind) {
        case SettingRow::Text:
            save(group, key, static_cast<QLineEdit*>(row.control)->text());
            break;
        case SettingRow::KeptIfEmpty:
            // Empty boxes are not saved, so the stored server and sender come back next time.
            if (const QString text = static_cast<QLineEdit*>(row.control)->text(); !text.isEmpty())
                save(group, key, text);
            break;
        case SettingRow::EditText:
            save(group, key, static_cast<QComboBox*>(row.control)->currentText());
            break;
        case SettingRow::List:
            save(group, key, row.control == m_ui->List1[Computers] ? computers : addresses);
            break;
        case SettingRow::Check:
            save(group, key, checkValue(static_cast<QCheckBox*>(row.control)));
            break;
        }
    }

    QString why;
    if (!Settings().Flush(&why))
        Diagnostic(QStringLiteral("settings not saved: %1").arg(why));
}

bool frmTavisent::Form_Load()
{
    return Form_Load(UnseenWork::AtOnce);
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
        MsgBox(ExeName() + QStringLiteral(" is already running."), Vb::vbOKOnly, AppTitle());
        // The user wanted the window: the running one comes forward, from the tray if need be.
        m_ui->running->CallForward();
        return false;
    }
    // Without a place for the logs the job still runs; the user learns once why no history is kept.
    if (!LogFolderProblem.isEmpty())
        MsgBox(QStringLiteral("Tavisent cannot keep its logs: %1. Monitoring works, but no history is kept.")
                   .arg(LogFolderProblem),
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
    if (m_ui->Check1[AppOnTop]->isChecked())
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
    m_ui->running->Listen();
    connect(m_ui->running, &RunningInstance::forwardRequested, this, &frmTavisent::comeForward);
    // 11.
    m_eventLog->WriteLogFile(kProgramStarts);
    // A resumed machine wakes the timers at once; the system bus is asked once the window shows.
    QTimer::singleShot(0, this, [] { WatchForResume(); });
}

void frmTavisent::Form_Unload()
{
    if (Unloading)
        return;
    Unloading = true;
    // A window closed before its load event had finished still logs its start before its end.
    if (!m_loadFinished) {
        m_loadFinished = true;
        m_eventLog->WriteLogFile(kProgramStarts);
    }

    SaveSettings(ListTexts::Rebuild);
    m_eventLog->WriteLogFile(kProgramCloses);
    m_ui->instance.reset();
}

void frmTavisent::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    Form_Unload();
    event->accept();
    emit Closed();
}
