#include "monitor/window/frmTavisent.h"

#include "monitor/rules/AlertText.h"
#include "monitor/window/Accessibility.h"
#include "monitor/window/DesignFaceWhileBuilding.h"
#include "monitor/window/DesignFont.h"
#include "monitor/window/FormControls.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/FormLayout.h"
#include "monitor/window/Gradient.h"
#include "monitor/window/Icons.h"
#include "monitor/window/LabelMenu.h"
#include "monitor/window/LogFileCommands.h"
#include "monitor/window/RecipientLists.h"
#include "monitor/window/SettingsBinding.h"
#include "monitor/window/StatusPanels.h"
#include "monitor/window/TrayShell.h"
#include "monitor/window/WindowControls.h"
#include "monitor/window/WindowMenus.h"
#include "monitor/window/WindowReach.h"
#include "monitor/window/WindowSurface.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SingleInstance.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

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
    : QWidget(parent), m_ui(std::make_unique<WindowControls>()),
      m_surface(std::make_unique<WindowSurface>(*this, *m_ui, [this] { comeForward(); })),
      m_monitor(std::make_unique<Monitor>(*m_surface, this))
{
    ActAsWindow(this);
    // The controls are made in the window's own face (DesignFaceWhileBuilding.h).
    const DesignFaceWhileBuilding face(DesignFont());
    buildControls();
    m_binding = std::make_unique<SettingsBinding>(*m_ui, m_monitor->Settings());
    m_ui->status = new StatusPanels(this);
    m_ui->menus = new WindowMenus(this, *m_monitor);
    m_ui->lblMenu = new LabelMenu(this);
    // "  Display Links" lies under the computer list, where the dropped menu does not reach it.
    m_ui->lblMenu->Label(9)->stackUnder(m_ui->List1[Computers]);
    ConnectLogCommands(*m_ui->lblMenu, *m_monitor, this);
    BuildRecipientLists(*m_ui, this, m_monitor->Settings());
    connectMonitor();
    MakeReachable(*m_ui, this);
}

frmTavisent::~frmTavisent()
{
    // The About box and the monitor go while the controls they report to are still there; left to
    // the QWidget destructor, they would go after them. The boxes stop writing the model first.
    delete m_ui->about;
    m_binding.reset();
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

    // Under a native Wayland session "Window On Top" is greyed and says why, since the compositor would
    // not keep the window up whatever the program asked; the saved place is kept as it was loaded
    // (SaveSettings), since the window is never told where the compositor put it.
    m_ui->abilities = CurrentWindowAbilities();
    if (!m_ui->abilities.keepsOnTop) {
        m_ui->Check1[AppOnTop]->setEnabled(false);
        m_ui->Check1[AppOnTop]->setToolTip(OnTopUnavailableTip());
    }
}

// What the window shows of the Monitor, and what its buttons, menus and tray icon ask of it.
void frmTavisent::connectMonitor()
{
    WindowControls& ui = *m_ui;
    Monitor* monitor = m_monitor.get();
    // A text a part corrects goes into its box, which writes the model, so both show the same.
    connect(monitor, &Monitor::checkMinutesCorrected, ui.Text1[CheckMinutes], &QLineEdit::setText);
    connect(monitor, &Monitor::intervalCorrected, ui.Combo1[CheckPerformance], &QComboBox::setCurrentText);
    connect(monitor, &Monitor::stateChanged, this,
            [this](JobState state) { m_ui->status->SetText(2, StatusText(state)); });
    connect(monitor, &Monitor::runningChanged, this, [this](bool running) {
        // Start and Stop follow whether a job runs, not the state shown: a job stopped while its alert
        // was going out ends in the alert state, and Start must stay there to begin again.
        m_ui->Command1[Start]->setEnabled(!running);
        m_ui->Command1[Stop]->setEnabled(running);
    });
    connect(monitor, &Monitor::settingsEnabled, this, &frmTavisent::setSettingsEnabled);
    connect(monitor, &Monitor::captionChanged, this, &QWidget::setWindowTitle);
    connect(monitor, &Monitor::pictureChanged, this,
            [this](WindowPicture p) { setWindowIcon(Icons::Of(p)); });
    connect(monitor, &Monitor::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(monitor, &Monitor::settingsToSave, this, [this] { SaveSettings(Monitor::ListTexts::Keep); });
    // The outage is over: the tray icon, while it stands for the window, takes the normal picture.
    connect(monitor, &Monitor::alarmEnded, this, [this] {
        if (TrayShell* tray = m_ui->menus->Tray(); tray->Shown())
            tray->SetPicture(windowIcon());
    });
    connect(monitor, &Monitor::pageNoteChanged, ui.status, &StatusPanels::ShowNote);

    for (int i = 0; i < int(ui.Command1.size()); ++i)
        connect(ui.Command1[size_t(i)], &QPushButton::clicked, this,
                [this, i] { Command1_Click(int16_t(i)); });
    for (int i = 0; i < int(ui.Check1.size()); ++i)
        connect(ui.Check1[size_t(i)], &QCheckBox::clicked, this, [this, i] { Check1_Click(int16_t(i)); });

    WindowMenus* menus = ui.menus;
    connect(menus, &WindowMenus::restoreRequested, this, &frmTavisent::mnuRestore_Click);
    connect(menus, &WindowMenus::exitRequested, this, &frmTavisent::mnuExit_Click);
    connect(menus, &WindowMenus::loadTimesRequested, this, &frmTavisent::showLoadTimes);
    connect(menus, &WindowMenus::optionsRequested, this, &frmTavisent::showAlertOptions);
    TrayShell* tray = menus->Tray();
    connect(tray, &TrayShell::toggleRequested, this, &frmTavisent::trayToggle);
    connect(tray, &TrayShell::restoreRequested, this, [this] {
        if (m_ui->menus->Tray()->Shown())
            mnuRestore_Click();
    });
    // Every tray report closes the label menu.
    connect(tray, &TrayShell::reported, this, [this] {
        if (!Unloading)
            HideMenu();
    });

    LabelMenu* labels = ui.lblMenu;
    connect(labels, &LabelMenu::exit, this, &QWidget::close);
    connect(labels, &LabelMenu::displayLinks, this, [this] {
        if (m_monitor->state() == JobState::Safe)
            MsgBox(QString(), Vb::vbOKOnly, AppTitle());
    });
    connect(labels, &LabelMenu::about, this, &frmTavisent::showAbout);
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

void frmTavisent::Check1_Click(int16_t Index)
{
    if (Index == AppOnTop)
        KeepOnTop(*this, m_monitor->Settings().AppOnTop != Qt::Unchecked, m_ui->abilities);
}

// The four settings arrays; the buttons, the images, chkMinimizeToTray and the menus are not touched.
void frmTavisent::setSettingsEnabled(bool enabled)
{
    for (QLineEdit* t : m_ui->Text1)
        t->setEnabled(enabled);
    for (QCheckBox* c : m_ui->Check1)
        c->setEnabled(enabled && (m_ui->abilities.keepsOnTop || c != m_ui->Check1[AppOnTop]));
    for (QListWidget* l : m_ui->List1)
        l->setEnabled(enabled);
    for (QComboBox* c : m_ui->Combo1)
        c->setEnabled(enabled);
}

void frmTavisent::SetTrayAvailability(std::function<bool()> available)
{
    m_ui->menus->Tray()->SetAvailability(std::move(available));
}

void frmTavisent::HideMenu()
{
    m_ui->lblMenu->Hide();
}

void frmTavisent::mnuRestore_Click()
{
    setWindowState(Qt::WindowNoState);
    show();
    m_ui->menus->Tray()->Hide();
}

void frmTavisent::comeForward()
{
    mnuRestore_Click();
    raise();
    activateWindow();
}

void frmTavisent::mnuExit_Click()
{
    close();
}

void frmTavisent::trayToggle()
{
    if (!m_ui->menus->Tray()->Shown())
        return;
    // The icon stands for a hidden window, so a click brings it back; were the window showing beside
    // its icon, the click would send it to the tray.
    if (isVisible() && !(windowState() & Qt::WindowMinimized))
        setWindowState(windowState() | Qt::WindowMinimized);
    else
        mnuRestore_Click();
}

void frmTavisent::Form_Resize()
{
    m_ui->chkMinimizeToTray->setChecked(true);
    if (m_monitor->Settings().MinimizeToTray == Qt::Unchecked || !(windowState() & Qt::WindowMinimized))
        return;
    // A hidden window without a tray icon could never be brought back: without a notification
    // area the window stays minimised on the task bar.
    TrayShell* tray = m_ui->menus->Tray();
    if (!tray->Available())
        return;
    hide();
    tray->Show(windowIcon());
}

void frmTavisent::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const uint32_t start = m_monitor->serverDown() ? RGBColour(255, 0, 0) : RGBColour(0, 0, 255);
    PaintGradient(p, width(), height(), start, RGBColour(0, 0, 0));

    // The two frames, their top lines starting right of the headings, and the yellow list markers.
    p.setPen(palette().color(QPalette::HighlightedText));
    const auto line = [&p](int x1, int y1, int x2, int y2) { p.drawLine(Px(x1), Px(y1), Px(x2), Px(y2)); };
    line(1680, 480, 5520, 480);
    line(5520, 480, 5520, 1710);
    line(5520, 1710, 120, 1710);
    line(120, 1710, 120, 480);
    line(1920, 2040, 5520, 2040);
    line(5520, 2040, 5520, 6060);
    line(5520, 6060, 120, 6060);
    line(120, 6060, 120, 2040);
    p.setPen(QColor(255, 255, 0));
    line(720, 2760, 720, 3850);
    line(720, 4200, 720, 5880);

    // The window is up: the rest of the load event follows.
    if (m_finishOnPaint) {
        m_finishOnPaint = false;
        QTimer::singleShot(0, this, &frmTavisent::finishLoad);
    }
}

void frmTavisent::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmTavisent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmTavisent::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // Every mouse move over the window's free surface closes the label menu.
    if (!Unloading)
        HideMenu();
}

void frmTavisent::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the free surface: a box or a list keeps its own menu, a caption is part of the surface.
    QWidget* under = childAt(event->pos());
    if (under != nullptr && !qobject_cast<QLabel*>(under)) {
        event->ignore();
        return;
    }
    m_ui->menus->PopupContext(event->globalPos(), WindowMenus::By::Mouse);
    event->accept();
}

void frmTavisent::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    Form_Unload();
    event->accept();
    emit Closed();
}
