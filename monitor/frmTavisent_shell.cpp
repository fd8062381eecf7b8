/*
 * Paints the form's background and frames, and answers its menu, tray and window events. Showing
 * or removing the tray icon here only sets TrayIconShown, and closing the form clears it through
 * Form_QueryUnload. The event overrides pass straight on to QWidget, and several handlers are
 * empty.
 */
#include "frmTavisent.h"

#include "FormLayout.h"
#include "Gradient.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

void frmTavisent::buildShell() {}

void frmTavisent::ShowIcon() { TrayIconShown = true; }

void frmTavisent::RemoveIcon() { TrayIconShown = false; }

void frmTavisent::Check1_Click(int16_t) {}

void frmTavisent::mnuRestore_Click() {}

// Closing runs closeEvent, which calls Form_QueryUnload and then Form_Unload, so the settings are
// saved on this path too.
void frmTavisent::mnuExit_Click() { close(); }

void frmTavisent::TrayMouseMove(int) {}

void frmTavisent::Form_Resize() {}

void frmTavisent::Form_QueryUnload() { RemoveIcon(); }

void frmTavisent::SetWindowOnTop() {}

void frmTavisent::SetWindowNotOnTop() {}

void frmTavisent::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Read at each paint, so a change of ServerDown shows only after a repaint.
    const uint32_t start = ServerDown ? RGBColour(255, 0, 0) : RGBColour(0, 0, 255);
    // The bands go first, since they would cover lines already drawn.
    for (const GradientBand& band : GradientBands(width(), height(), start, RGBColour(0, 0, 0)))
        p.fillRect(band.rect, band.colour);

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
}

void frmTavisent::changeEvent(QEvent* event) { QWidget::changeEvent(event); }

void frmTavisent::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }

bool frmTavisent::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }
