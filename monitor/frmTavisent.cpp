/*
 * Builds the main window's controls in code and connects its buttons and timers to their handlers.
 * Controls sit at fixed positions given in twips, without layouts, and are kept in arrays whose
 * index identifies the control; the indices follow neither the order on screen nor the order of
 * creation. The clock and date timers start here, while the others are only prepared. The status
 * panels are reached from outside by a number that starts at 1.
 */
#include "frmTavisent.h"

#include "Clock.h"
#include "DateFormats.h"
#include "FormControls.h"
#include "FormLayout.h"
#include "Icons.h"
#include "TickSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

#include "IFileSystemObject.h"
#include "SingleInstance.h"

namespace
{

// The parent owns the box and deletes it, so the pointers kept in the form's arrays need no
// delete.
QLineEdit* textBox(QWidget* parent, const QString& tip, const QRect& r)
{
    auto* t = new QLineEdit(parent);
    t->setToolTip(tip);
    t->setGeometry(r);
    return t;
}

// Only the bare square, 180 by 195 twips; its wording is a separate label placed beside it by the
// caller.
QCheckBox* checkBox(QWidget* parent, const QString& tip, int left, int top)
{
    auto* c = new QCheckBox(parent);
    c->setToolTip(tip);
    c->setGeometry(TwipRect(left, top, 180, 195));
    return c;
}

} // namespace

frmTavisent::frmTavisent(QWidget* parent) : QWidget(parent)
{
    // Comes first because it creates the widgets and timers; the other steps run with them in
    // place.
    buildControls();
    buildShell();
    buildMenu();
    buildLists();
    buildCheckCycle();
}

frmTavisent::~frmTavisent() = default;

void frmTavisent::buildControls()
{
    setObjectName(QStringLiteral("frmTavisent"));
    setWindowTitle(QStringLiteral(" Tavisent"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The controls have absolute positions and would not follow a resize, so the size is fixed and
    // the flags above name no maximize button. The status bar further down also relies on this
    // size being set.
    setFixedSize(Px(MainWidthTwips), Px(MainHeightTwips));
    // Without tracking, the window would get mouse moves only while a button is held down.
    setMouseTracking(true);
    setWindowIcon(Icons::Normal());
    // Where the desktop puts a new window: a little in from the top-left of the available area.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().topLeft() + QPoint(32, 32));

    // " General Setting"
    MakeCaption(this, QStringLiteral(" General Setting"), 120, 360, true);
    Text1[0] = textBox(this, QStringLiteral("Web page address"), TwipRect(2280, 600, 3100, 285));
    Text1[0]->setText(QString::fromLatin1(Defaults::WebSite));
    Label1[0] = MakeCaption(this, QStringLiteral("Web Address (URL)"), 240, 645);

    Text1[1] = textBox(this, QStringLiteral("Specify the number of minutes between checks"),
                       TwipRect(2280, 960, 615, 285));
    Text1[1]->setText(QStringLiteral("1"));
    Text1[1]->setAlignment(Qt::AlignHCenter);
    // Two characters at most, so the largest interval that can be typed is 99 minutes.
    Text1[1]->setMaxLength(2);
    Label1[1] = MakeCaption(this, QStringLiteral("Check WebServer every"), 240, 997);
    Label1[2] = MakeCaption(this, QStringLiteral("minute(s)"), 3120, 990);

    // Starts out hidden but already holds a value, so reading it before it is ever shown gives
    // "1".
    Text1[2] = textBox(this, QStringLiteral("Specify the number of minutes between checks on server failure"),
                       TwipRect(4800, 960, 585, 285));
    Text1[2]->setText(QStringLiteral("1"));
    Text1[2]->setAlignment(Qt::AlignHCenter);
    Text1[2]->hide();

    // Editable, so a number can be typed as well as picked; no choices have been added at this
    // point.
    Combo1[0] = new QComboBox(this);
    Combo1[0]->setEditable(true);
    Combo1[0]->setGeometry(TwipRect(2280, 1320, 615, 315));
    Label1[3] = MakeCaption(this, QStringLiteral("Check Performance every"), 240, 1350);
    Label1[4] = MakeCaption(this, QStringLiteral("minute(s)"), 3120, 1350);

    // " Notification Setting"
    MakeCaption(this, QStringLiteral(" Notification Setting"), 120, 1920, true);
    // The index, not the place on screen, tells what a box is for: Check1[3] is the sound alert
    // although it comes first in this group. Renumbering one would change what code using that
    // index reads.
    Check1[3] = checkBox(this, QStringLiteral("On failure play sound on local computer"), 240, 2280);
    Label1[5] = MakeCaption(this, QStringLiteral("Sound Alert"), 555, 2280);
    Check1[4] = checkBox(this, QStringLiteral("Display application window always on top"), 3840, 2280);
    Label1[19] = MakeCaption(this, QStringLiteral("Window On Top"), 4215, 2280);
    Check1[1] = checkBox(
        this, QStringLiteral("On failure send message over the network to other computer(s)"), 240, 2520);
    Label1[6] = MakeCaption(this, QStringLiteral("Send alert message over the network"), 555, 2520);

    Text1[3] = textBox(this, QStringLiteral("Enter computer name for sending message on failure"),
                       TwipRect(2280, 2760, 3100, 285));
    Label1[7] = MakeCaption(this, QStringLiteral("Computer Name"), 960, 2805);
    List1[0] = new QListWidget(this);
    List1[0]->setGeometry(TwipRect(2280, 3120, 3105, 645));

    Check1[2] = checkBox(this, QStringLiteral("On failure send e-mail notification"), 240, 3960);
    Label1[8] = MakeCaption(this, QStringLiteral("Send Email Alert"), 555, 3960);
    Text1[5] = textBox(this, QStringLiteral("SMTP"), TwipRect(2280, 4200, 3100, 285));
    Text1[5]->setText(QString::fromLatin1(Defaults::MailServerPlaceholder));
    Label1[9] = MakeCaption(this, QStringLiteral("Mail Server"), 960, 4230);
    Text1[7] = textBox(
        this, QStringLiteral("Enter E-Mail address of the person You want to sent alert notification"),
        TwipRect(2280, 4560, 3100, 285));
    Label1[10] = MakeCaption(this, QStringLiteral("E-Mail Addresses"), 960, 4575);
    List1[1] = new QListWidget(this);
    List1[1]->setGeometry(TwipRect(2280, 4920, 3105, 645));
    Text1[6] = textBox(this, QStringLiteral("Enter the sender's e-mail "), TwipRect(2280, 5640, 3100, 285));
    Text1[6]->setText(QString::fromLatin1(Defaults::SenderPlaceholder));
    Label1[11] = MakeCaption(this, QStringLiteral("Sender"), 960, 5685);

    // Text1(4) has no place of its own on the form; it exists so the array is whole.
    Text1[4] = new QLineEdit(this);
    Text1[4]->hide();

    // Hidden but still created, so Check1[0] can be read like the others; it begins unchecked.
    Check1[0] = checkBox(this, QStringLiteral("On failure display message on local computer"), 4320, 6240);
    Check1[0]->hide();
    chkMinimizeToTray = new QCheckBox(QStringLiteral("Minimize to System Tray"), this);
    chkMinimizeToTray->setToolTip(QStringLiteral("Minimize as icon in bottom right tray, not taskbar"));
    chkMinimizeToTray->setGeometry(TwipRect(840, 6240, 495, 255));
    // Checked and then hidden: the window offers no way to change it here, so it stays on until
    // code sets it otherwise.
    chkMinimizeToTray->setChecked(true);
    chkMinimizeToTray->hide();

    // The buttons' row.
    const struct {
        const char* caption;
        const char* tip;
        int left;
    } buttons[] = {
        {"&Start", "Start Job", 120}, {"S&top", "Stop Job", 1080}, {"CheckInet", "Stop Job", 2280}};
    // The position in the table is also the number given to Command1_Click: 0 for Start, 1 for
    // Stop, 2 for CheckInet. `i` is captured by value, since the loop is long over when a button
    // is clicked.
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        Command1[i]->setToolTip(QString::fromLatin1(buttons[i].tip));
        Command1[i]->setGeometry(TwipRect(buttons[i].left, 6240, 855, 325));
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(int16_t(i)); });
    }
    // No job runs yet, so there is nothing to stop; this agrees with the "Not activated" panel
    // below.
    Command1[1]->setEnabled(false);
    Command1[2]->hide();

    // The three window icons live in hidden images.
    const QIcon icons[] = {Icons::Normal(), Icons::Alert(), Icons::AlternateAlert()};
    // Each label keeps a 32 by 32 pixmap of its icon, in the order normal, alert, alternate alert.
    for (int i = 0; i < 3; ++i) {
        Image1[i] = new QLabel(this);
        Image1[i]->setPixmap(icons[i].pixmap(32, 32));
        Image1[i]->hide();
    }

    // No layout places the bar, so it is set by hand across the window's full width in the bottom
    // 300 twips.
    SB1 = new QStatusBar(this);
    SB1->setSizeGripEnabled(false);
    SB1->setGeometry(0, height() - Px(300), width(), Px(300));
    for (int i = 0; i < 4; ++i) {
        SB1Panels[i] = new QLabel(SB1);
        SB1Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The second panel alone gets a stretch factor, so the status text takes whatever width
        // the others leave.
        SB1->addWidget(SB1Panels[i], i == 1 ? 1 : 0);
    }
    SB1Panels[0]->setMinimumWidth(Px(1000));
    SB1Panels[2]->setMinimumWidth(Px(1100));
    SB1Panels[3]->setMinimumWidth(Px(1200));
    SB1Panels[1]->setText(QStringLiteral("Not activated"));

    // The check, clock and probe ticks are armed for the moment they are next needed rather than
    // polling: a window waiting in the tray all day should not wake twenty times a second. Precise
    // timers, because a coarse one may land a twentieth of its interval late.
    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(50);
    // Keeps Qt's default coarse timer type, unlike Timer1, Timer3 and Timer4.
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);
    Timer3 = new QTimer(this);
    Timer3->setTimerType(Qt::PreciseTimer);
    // The first wait runs only to the next whole second, so that the clock's ticks fall in step
    // with the wall clock instead of with the moment the window was built.
    Timer3->setInterval(TickSchedule::MsUntilNextSecond(TickSchedule::MsIntoSecond()));
    Timer4 = new QTimer(this);
    Timer4->setTimerType(Qt::PreciseTimer);
    Timer4->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmTavisent::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmTavisent::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &frmTavisent::Timer3_Timer);
    connect(Timer4, &QTimer::timeout, this, &frmTavisent::Timer4_Timer);
    // Single-shot, so it reports a timeout at most once for each start; it is not started here.
    m_probeLimit = new QTimer(this);
    m_probeLimit->setSingleShot(true);
    m_probeLimit->setInterval(kProbeLimitMs);
    connect(m_probeLimit, &QTimer::timeout, this, &frmTavisent::probeTimedOut);
    // The handler is also called once directly, so its work does not wait for the first tick. Both
    // come after the panels and all the form's timers have been made.
    Timer3->start();
    Timer3_Timer();

    // Panel 3 is a date panel: the status bar keeps it current by itself, past midnight too. It
    // wakes at midnight, or within the hour after a change of the wall clock.
    auto* datePanel = new QTimer(SB1);
    // Each run of showDate arms it again with a newly worked out wait, so a repeating interval
    // would be of no use.
    datePanel->setSingleShot(true);
    const auto showDate = [this, datePanel] {
        const QDateTime now = CurrentClock().Now();
        SB1Panels[2]->setText(FormatDateMDY(now));
        const int64_t untilMidnight = TickSchedule::MsUntilNextDay(now, TickSchedule::MsIntoSecond());
        // Waits for midnight but never longer than an hour (3,600,000 ms), so a changed wall clock
        // is noticed. At 22:30 the 90 minutes left are cut to 60; at 23:30 the remaining 30 are
        // waited in full. The lower bound keeps a negative wait from reaching the timer.
        datePanel->start(int(std::clamp<int64_t>(untilMidnight, 0, 3'600'000)));
    };
    connect(datePanel, &QTimer::timeout, SB1, showDate);
    // Fills the panel and starts the chain; without this first call the timer would never be
    // armed.
    showDate();
}

QString frmTavisent::StatusPanelText(int panel) const
{
    // Panels are numbered from 1 while the array starts at 0: panel 3, the date, is SB1Panels[2].
    return SB1Panels.at(size_t(panel - 1))->text();
}

void frmTavisent::SetStatusPanelText(int panel, const QString& text)
{
    // Numbered the same way. Text put in panel 3 lasts only until the date timer next fires, an
    // hour at the most.
    SB1Panels.at(size_t(panel - 1))->setText(text);
}
