#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/job/MonitorJob.h"
#include "monitor/probe/PageLoadProbe.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/Icons.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"
#include "platform/ui/WindowFlash.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

using namespace FormIndex;

namespace
{

QIcon pictureIcon(WindowPicture picture)
{
    switch (picture) {
    case WindowPicture::Alert:
        return Icons::Alert();
    case WindowPicture::AlternateAlert:
        return Icons::AlternateAlert();
    case WindowPicture::Normal:
        break;
    }
    return Icons::Normal();
}

} // namespace

// What the window shows of the Monitor's parts; the parts' wiring among themselves is the Monitor's.
void frmTavisent::buildParts()
{
    Controls& ui = *m_ui;
    // A text a part corrects goes into its box, which writes the model, so both show the same.
    connect(m_job, &MonitorJob::checkMinutesCorrected, ui.Text1[CheckMinutes], &QLineEdit::setText);
    connect(&m_monitor->Probe(), &PageLoadProbe::intervalCorrected, ui.Combo1[CheckPerformance],
            &QComboBox::setCurrentText);

    for (int i = 0; i < int(ui.Command1.size()); ++i)
        connect(ui.Command1[size_t(i)], &QPushButton::clicked, this,
                [this, i] { Command1_Click(int16_t(i)); });

    connect(m_job, &MonitorJob::stateChanged, this, &frmTavisent::showState);
    connect(m_job, &MonitorJob::runningChanged, this, &frmTavisent::showRunning);
    connect(m_job, &MonitorJob::settingsEnabled, this, &frmTavisent::setSettingsEnabled);
    connect(m_job, &MonitorJob::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_job, &MonitorJob::pictureChanged, this,
            [this](WindowPicture p) { setWindowIcon(pictureIcon(p)); });
    connect(m_job, &MonitorJob::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(m_job, &MonitorJob::settingsToSave, this, [this] { SaveSettings(ListTexts::Keep); });
    // The outage is over: the tray icon, while it stands for the window, takes the normal picture.
    connect(m_monitor.get(), &Monitor::alarmEnded, this, [this] {
        if (TrayIconShown)
            m_ui->trayIcon->setIcon(windowIcon());
    });
    connect(m_alerts, &AlertDispatcher::alarmSounding, m_ui->mnuSilence, &QAction::setEnabled);
    connect(m_monitor.get(), &Monitor::pageNoteChanged, this, &frmTavisent::showPageNote);
}

void frmTavisent::Command1_Click(int16_t Index)
{
    switch (Index) {
    case Start:
        m_monitor->start();
        break;
    case Stop:
        m_monitor->stop();
        break;
    case CheckInet:
        m_monitor->checkNow();
        break;
    default:
        break;
    }
}

void frmTavisent::showState(JobState state)
{
    SetStatusPanelText(2, StatusText(state));
}

void frmTavisent::showRunning(bool running)
{
    // Start and Stop follow whether a job runs, not the state shown: a job stopped while its alert
    // was going out ends in the alert state, and Start must stay there to begin again.
    m_ui->Command1[Start]->setEnabled(!running);
    m_ui->Command1[Stop]->setEnabled(running);
}

// The four settings arrays; the buttons, the images, chkMinimizeToTray and the menus are not touched.
void frmTavisent::setSettingsEnabled(bool enabled)
{
    for (QLineEdit* t : m_ui->Text1)
        t->setEnabled(enabled);
    for (QCheckBox* c : m_ui->Check1)
        c->setEnabled(settingEnabled(c, enabled));
    for (QListWidget* l : m_ui->List1)
        l->setEnabled(enabled);
    for (QComboBox* c : m_ui->Combo1)
        c->setEnabled(enabled);
}

void frmTavisent::Message(const QString& prompt, int style, const QString& title)
{
    ShowMessage(prompt, style, title);
}

int frmTavisent::ModalMessage(const QString& prompt, int style, const QString& title)
{
    return MsgBox(prompt, style, title);
}

// Shown as the mail's failure is, without waiting for OK: the alert goes on meanwhile.
void frmTavisent::ChannelFailure(const QString& prompt)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), prompt, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("channelFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void frmTavisent::Beep()
{
    SystemBeep();
}

void frmTavisent::KeepResponding()
{
    QCoreApplication::processEvents();
}

void frmTavisent::SetOnTop(bool onTop)
{
    if (onTop)
        SetWindowOnTop();
    else
        SetWindowNotOnTop();
}

void frmTavisent::BringForward()
{
    comeForward();
}

void frmTavisent::Flash()
{
    FlashWindow(this, true);
}

void frmTavisent::ShowPicture(WindowPicture picture)
{
    setWindowIcon(pictureIcon(picture));
    if (QLabel* image = m_ui->Image1.at(size_t(picture)); image->pixmap().isNull())
        image->setPixmap(windowIcon().pixmap(32, 32));
    // The tray icon's picture is swapped where it stands: taking it away and back at every tick
    // would lose the clicks that arrive in between.
    if (TrayIconShown)
        m_ui->trayIcon->setIcon(windowIcon());
}
