#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/job/MonitorJob.h"
#include "monitor/window/FormIndex.h"

#include "monitor/window/FormLayout.h"
#include "monitor/window/Gradient.h"
#include "monitor/window/TrayShell.h"

#include <QCheckBox>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace FormIndex;

void frmTavisent::buildShell()
{
    // The status bar keeps the desktop's own face colour over the painted background.
    m_ui->SB1->setAutoFillBackground(true);

    m_ui->tray = new TrayShell(this);
    m_ui->mnuFile = m_ui->tray->Menu();
    m_ui->trayIcon = m_ui->tray->Icon();
    m_ui->mnuRestore = m_ui->mnuFile->addAction(QStringLiteral("Restore"));
    connect(m_ui->mnuRestore, &QAction::triggered, this, &frmTavisent::mnuRestore_Click);
    buildDialogMenus();
    m_ui->mnuExit = m_ui->mnuFile->addAction(QStringLiteral("Exit"));
    connect(m_ui->mnuExit, &QAction::triggered, this, &frmTavisent::mnuExit_Click);
    m_ui->trayIcon->setToolTip(QStringLiteral("Tavisent: right click for menu"));

    connect(m_ui->tray, &TrayShell::toggleRequested, this, &frmTavisent::trayToggle);
    connect(m_ui->tray, &TrayShell::restoreRequested, this, [this] {
        if (TrayIconShown)
            mnuRestore_Click();
    });
    // Every tray report closes the label menu.
    connect(m_ui->tray, &TrayShell::reported, this, [this] {
        if (!Unloading)
            HideMenu();
    });

    for (int i = 0; i < int(m_ui->Check1.size()); ++i)
        connect(m_ui->Check1[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(int16_t(i)); });
}

void frmTavisent::SetTrayAvailability(std::function<bool()> available)
{
    m_trayAvailable = std::move(available);
}

bool frmTavisent::trayAvailable() const
{
    return m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void frmTavisent::ShowIcon()
{
    // Without a notification area there is no icon to show; the window then stays on the task bar.
    if (!trayAvailable())
        return;
    m_ui->tray->Show(windowIcon());
    TrayIconShown = true;
}

void frmTavisent::RemoveIcon()
{
    m_ui->tray->Hide();
    TrayIconShown = false;
}

void frmTavisent::Check1_Click(int16_t Index)
{
    if (Index != 4)
        return;
    if (m_settings.AppOnTop != Qt::Unchecked)
        SetWindowOnTop();
    else
        SetWindowNotOnTop();
}

void frmTavisent::mnuRestore_Click()
{
    setWindowState(Qt::WindowNoState);
    show();
    RemoveIcon();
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
    if (!TrayIconShown)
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
    if (m_settings.MinimizeToTray == Qt::Unchecked || !(windowState() & Qt::WindowMinimized))
        return;
    // A hidden window without a tray icon could never be brought back: without a notification
    // area the window stays minimised on the task bar.
    if (!trayAvailable())
        return;
    hide();
    ShowIcon();
}

void frmTavisent::Form_QueryUnload()
{
    RemoveIcon();
}

namespace
{
// Into or out of the topmost band, keeping place, size and visibility.
void setOnTop(QWidget* w, bool on)
{
    if (bool(w->windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const bool wasVisible = w->isVisible();
    const QPoint at = w->pos();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    w->move(at);
    if (wasVisible)
        w->show();
}
} // namespace

void frmTavisent::SetWindowOnTop()
{
    // Where the desktop stacks windows itself, changing the flag would only take the window down
    // and map it again.
    if (m_abilities.keepsOnTop)
        setOnTop(this, true);
}

void frmTavisent::SetWindowNotOnTop()
{
    if (m_abilities.keepsOnTop)
        setOnTop(this, false);
}

void frmTavisent::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const uint32_t start = m_job->ServerDown() ? RGBColour(255, 0, 0) : RGBColour(0, 0, 255);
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
