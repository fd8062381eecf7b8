#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/rules/AlertText.h"

#include "monitor/alerts/OutageReminders.h"
#include "monitor/eventlog/EventLog.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/outbound/HeartbeatSender.h"
#include "monitor/outbound/WebhookChannel.h"
#include "monitor/probe/PageLoadProbe.h"
#include "monitor/rules/DateFormats.h"
#include "monitor/rules/TickSchedule.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "monitor/window/Accessibility.h"
#include "monitor/window/ClockPanel.h"
#include "monitor/window/DesignFaceWhileBuilding.h"
#include "monitor/window/DesignFont.h"
#include "monitor/window/FormControls.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/FormLayout.h"
#include "monitor/window/Icons.h"
#include "platform/core/Clock.h"
#include "platform/core/DueTimer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

#include "platform/core/SingleInstance.h"

namespace
{

QLineEdit* textBox(QWidget* parent, const QString& tip, const QRect& r)
{
    auto* t = new QLineEdit(parent);
    t->setToolTip(tip);
    t->setGeometry(r);
    return t;
}

QCheckBox* checkBox(QWidget* parent, const QString& tip, int left, int top)
{
    auto* c = new QCheckBox(parent);
    c->setToolTip(tip);
    c->setGeometry(TwipRect(left, top, 180, 195));
    return c;
}

// Every member of a control array is found by its array's name and index: "Text1_5".
template <class Array> void nameArray(Array& controls, const char* array)
{
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(i));
}

} // namespace

using namespace FormIndex;

frmTavisent::frmTavisent(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Controls>()),
      m_monitor(std::make_unique<Monitor>(static_cast<MonitorSurface&>(*this), this)),
      m_job(&m_monitor->Job()), m_alerts(&m_monitor->Alerts()), m_pause(&m_monitor->Pause()),
      m_settings(m_monitor->Settings()), m_options(m_monitor->Options())
{
    ActAsWindow(this);
    // The controls are made in the window's own face (DesignFaceWhileBuilding.h).
    const DesignFaceWhileBuilding face(DesignFont());
    buildControls();
    bindSettings();
    buildStatusBar();
    buildShell();
    buildMenu();
    buildLists();
    buildParts();
    buildPause();
    buildKeys();
    buildAccessibility();
    fitToDesktop();
}

frmTavisent::~frmTavisent()
{
    // The About box and the monitor go while the controls they report to are still there; left to
    // the QWidget destructor, they would go after them. The boxes stop writing the model first.
    delete m_ui->about;
    m_settingsBinding.reset();
    m_monitor.reset();
}

void frmTavisent::buildControls()
{
    setObjectName(QStringLiteral("frmTavisent"));
    // The captions were placed for the design's small face: it is the window's before any is made,
    // so each is sized once, in the face it shows.
    setFont(DesignFont());
    setWindowTitle(AlertText::IdleCaption());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(MainWidthTwips), Px(MainHeightTwips));
    setMouseTracking(true);
    setWindowIcon(Icons::Normal());
    // Where the desktop puts a new window: a little in from the top-left of the available area.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().topLeft() + QPoint(32, 32));

    // " General Setting"
    MakeCaption(this, QStringLiteral(" General Setting"), 120, 360, true);
    m_ui->Text1[WebSite] = textBox(this, QStringLiteral("Web page address"), TwipRect(2280, 600, 3100, 285));
    m_ui->Text1[WebSite]->setText(QString::fromLatin1(Defaults::WebSite));
    m_ui->Label1[0] = MakeCaption(this, QStringLiteral("Web Address (URL)"), 240, 645);

    m_ui->Text1[CheckMinutes] = textBox(this, QStringLiteral("Specify the number of minutes between checks"),
                                        TwipRect(2280, 960, 615, 285));
    m_ui->Text1[CheckMinutes]->setText(QStringLiteral("1"));
    m_ui->Text1[CheckMinutes]->setAlignment(Qt::AlignHCenter);
    m_ui->Text1[CheckMinutes]->setMaxLength(2);
    m_ui->Label1[1] = MakeCaption(this, QStringLiteral("Check WebServer every"), 240, 997);
    m_ui->Label1[2] = MakeCaption(this, QStringLiteral("minute(s)"), 3120, 990);

    m_ui->Text1[FailMinutes] =
        textBox(this, QStringLiteral("Specify the number of minutes between checks on server failure"),
                TwipRect(4800, 960, 585, 285));
    m_ui->Text1[FailMinutes]->setText(QStringLiteral("1"));
    m_ui->Text1[FailMinutes]->setAlignment(Qt::AlignHCenter);
    m_ui->Text1[FailMinutes]->hide();

    m_ui->Combo1[CheckPerformance] = new QComboBox(this);
    MakeEditable(m_ui->Combo1[CheckPerformance]);
    m_ui->Combo1[CheckPerformance]->setGeometry(TwipRect(2280, 1320, 615, 315));
    m_ui->Label1[3] = MakeCaption(this, QStringLiteral("Check Performance every"), 240, 1350);
    m_ui->Label1[4] = MakeCaption(this, QStringLiteral("minute(s)"), 3120, 1350);

    // " Notification Setting"
    MakeCaption(this, QStringLiteral(" Notification Setting"), 120, 1920, true);
    m_ui->Check1[PlaySound] =
        checkBox(this, QStringLiteral("On failure play sound on local computer"), 240, 2280);
    m_ui->Label1[5] = MakeCaption(this, QStringLiteral("Sound Alert"), 555, 2280);
    m_ui->Check1[AppOnTop] =
        checkBox(this, QStringLiteral("Display application window always on top"), 3840, 2280);
    m_ui->Label1[19] = MakeCaption(this, QStringLiteral("Window On Top"), 4215, 2280);
    m_ui->Check1[NetSend] = checkBox(
        this, QStringLiteral("On failure send message over the network to other computer(s)"), 240, 2520);
    m_ui->Label1[6] = MakeCaption(this, QStringLiteral("Send alert message over the network"), 555, 2520);

    m_ui->Text1[ComputerName] =
        textBox(this, QStringLiteral("Enter computer name for sending message on failure"),
                TwipRect(2280, 2760, 3100, 285));
    m_ui->Label1[7] = MakeCaption(this, QStringLiteral("Computer Name"), 960, 2805);
    m_ui->List1[Computers] = new QListWidget(this);
    m_ui->List1[Computers]->setGeometry(TwipRect(2280, 3120, 3105, 645));

    m_ui->Check1[SendEmail] =
        checkBox(this, QStringLiteral("On failure send e-mail notification"), 240, 3960);
    m_ui->Label1[8] = MakeCaption(this, QStringLiteral("Send Email Alert"), 555, 3960);
    m_ui->Text1[MailServer] = textBox(this, QStringLiteral("SMTP"), TwipRect(2280, 4200, 3100, 285));
    m_ui->Text1[MailServer]->setText(QString::fromLatin1(Defaults::MailServerPlaceholder));
    m_ui->Label1[9] = MakeCaption(this, QStringLiteral("Mail Server"), 960, 4230);
    m_ui->Text1[EmailAddress] = textBox(
        this, QStringLiteral("Enter E-Mail address of the person You want to sent alert notification"),
        TwipRect(2280, 4560, 3100, 285));
    m_ui->Label1[10] = MakeCaption(this, QStringLiteral("E-Mail Addresses"), 960, 4575);
    m_ui->List1[Addresses] = new QListWidget(this);
    m_ui->List1[Addresses]->setGeometry(TwipRect(2280, 4920, 3105, 645));
    m_ui->Text1[MailSender] =
        textBox(this, QStringLiteral("Enter the sender's e-mail "), TwipRect(2280, 5640, 3100, 285));
    m_ui->Text1[MailSender]->setText(QString::fromLatin1(Defaults::SenderPlaceholder));
    m_ui->Label1[11] = MakeCaption(this, QStringLiteral("Sender"), 960, 5685);

    // Text1(4) has no place of its own on the form; it exists so the array is whole.
    m_ui->Text1[Unused] = new QLineEdit(this);
    m_ui->Text1[Unused]->hide();

    m_ui->Check1[DisplayMessage] =
        checkBox(this, QStringLiteral("On failure display message on local computer"), 4320, 6240);
    m_ui->Check1[DisplayMessage]->hide();
    m_ui->chkMinimizeToTray = new QCheckBox(QStringLiteral("Minimize to System Tray"), this);
    m_ui->chkMinimizeToTray->setToolTip(QStringLiteral("Minimize as icon in bottom right tray, not taskbar"));
    m_ui->chkMinimizeToTray->setGeometry(TwipRect(840, 6240, 495, 255));
    m_ui->chkMinimizeToTray->setChecked(true);
    m_ui->chkMinimizeToTray->hide();

    // The buttons' row.
    const struct {
        const char* caption;
        const char* tip;
        int left;
    } buttons[] = {
        {"&Start", "Start Job", 120}, {"S&top", "Stop Job", 1080}, {"CheckInet", "Stop Job", 2280}};
    for (int i = 0; i < 3; ++i) {
        m_ui->Command1[i] = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        m_ui->Command1[i]->setToolTip(QString::fromLatin1(buttons[i].tip));
        m_ui->Command1[i]->setGeometry(TwipRect(buttons[i].left, 6240, 855, 325));
        m_ui->Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
    }
    m_ui->Command1[Stop]->setEnabled(false);
    m_ui->Command1[CheckInet]->hide();

    // The three window icons live in hidden images. The normal one is given its picture by the load
    // event (Form_Load), the alert pictures the first time they are shown (ShowPicture).
    for (int i = 0; i < 3; ++i) {
        m_ui->Image1[i] = new QLabel(this);
        m_ui->Image1[i]->hide();
    }

    nameArray(m_ui->Text1, "Text1");
    nameArray(m_ui->Check1, "Check1");
    nameArray(m_ui->List1, "List1");
    nameArray(m_ui->Combo1, "Combo1");
    nameArray(m_ui->Image1, "Image1");
    m_ui->chkMinimizeToTray->setObjectName(QStringLiteral("chkMinimizeToTray"));
}

void frmTavisent::buildStatusBar()
{
    m_ui->SB1 = new QStatusBar(this);
    m_ui->SB1->setObjectName(QStringLiteral("SB1"));
    m_ui->SB1->setSizeGripEnabled(false);
    m_ui->SB1->setGeometry(0, height() - Px(300), width(), Px(300));
    for (int i = 0; i < 4; ++i) {
        // The clock's panel draws its characters from layouts made once (ClockPanel.h).
        m_ui->SB1Panels[i] = i == 3 ? new ClockPanel(m_ui->SB1) : new QLabel(m_ui->SB1);
        m_ui->SB1Panels[i]->setObjectName(QStringLiteral("SB1_Panel%1").arg(i + 1));
        NamePanelForScreenReaders(m_ui->SB1Panels[i], i);
        m_ui->SB1Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_ui->SB1->addWidget(m_ui->SB1Panels[i], i == 1 ? 1 : 0);
    }
    m_ui->SB1Panels[0]->setMinimumWidth(Px(1000));
    m_ui->SB1Panels[2]->setMinimumWidth(Px(1100));
    // The clock's panel keeps one width, so the time changing each second repaints that panel
    // alone instead of laying the whole status bar out again.
    QLabel* clock = m_ui->SB1Panels[3];
    clock->setFixedWidth(
        std::max(Px(1200), clock->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 PM")) +
                               2 * clock->frameWidth() + 2 * clock->margin() + 4));
    m_ui->SB1Panels[1]->setText(StatusText(JobState::Idle));

    // The clock is armed for the moment the next second turns rather than polling, on the wall
    // clock, so a clock set or a resumed machine shows the new time at once. It runs only while the
    // window can be seen (see frmTavisent_clock.cpp); until then the panel shows the time once.
    m_ui->Timer3 = new DueTimer(QStringLiteral("Timer3"), this);
    connect(m_ui->Timer3, &DueTimer::timeout, this, &frmTavisent::Timer3_Timer);
    Timer3_Timer();

    // Panel 3 is a date panel: the status bar keeps it current by itself, past midnight too. It
    // wakes at midnight and at once when the wall clock is set; the clock's tick notices a change of
    // time zone that moves the date.
    m_ui->datePanel = new DueTimer(QStringLiteral("datePanel"), m_ui->SB1);
    connect(m_ui->datePanel, &DueTimer::timeout, this, &frmTavisent::showDate);
    showDate();
}

void frmTavisent::Timer3_Timer()
{
    const QDateTime now = CurrentClock().Now();
    SetStatusPanelText(4, FormatTime12(now));
    // A new time zone moves the local date without setting the clock: the date follows at once.
    if (m_ui->SB1Panels[2]->text() != FormatDateMDY(now))
        showDate();
    // Once a second, just after the second turns, so the panel never shows a stale second.
    if (m_ui->Timer3->IsActive())
        m_ui->Timer3->Start(TickSchedule::MsUntilNextSecond(TickSchedule::MsIntoSecond()));
}

void frmTavisent::SetStatusPanelText(int panel, const QString& text)
{
    m_ui->SB1Panels.at(size_t(panel - 1))->setText(text);
}
