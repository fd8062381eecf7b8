// The second yardstick for the start-up figure: the monitor's window built plainly. The same kinds
// and numbers of controls as the monitor's window holds when it first maps (line edits, an
// editable combo box, two list boxes, check boxes, buttons, captions, pictures, the label menu's
// labels, a status bar with four panels, a tray icon with its menus), placed at fixed positions in
// a plain QWidget in Qt's default font, and nothing else: no settings, logs, lock or job.
// Usage: plain_window
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QWidget>

namespace
{

QPixmap picture(const QColor& colour)
{
    QPixmap p(32, 32);
    p.fill(colour);
    return p;
}

QLabel* caption(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->adjustSize();
    l->move(x, y);
    return l;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain window"));
    // The monitor's client area: 5610 x 6960 twips.
    window.setFixedSize(374, 464);
    window.setWindowIcon(QIcon(picture(Qt::darkGreen)));

    // One row every 22 pixels: captions on the left, the boxes on the right.
    const auto row = [](int r) { return 24 + r * 22; };

    // Captions: two section titles, thirteen beside the boxes, four beside the pictures.
    caption(&window, QStringLiteral("First section"), 64, 2);
    caption(&window, QStringLiteral("Second section"), 8, row(3));
    for (int r : {0, 1, 2, 6, 9, 10, 13})
        caption(&window, QStringLiteral("Field caption %1").arg(r + 1), 24, row(r) + 2);
    caption(&window, QStringLiteral("unit"), 300, row(1) + 2);
    caption(&window, QStringLiteral("unit"), 300, row(2) + 2);
    for (int i = 0; i < 4; ++i)
        caption(&window, QStringLiteral("Check caption %1").arg(i + 1), 28 + (i % 2) * 190,
                row(4 + i / 2) + 2);
    for (int i = 0; i < 4; ++i)
        caption(&window, QStringLiteral("Picture %1").arg(i + 1), 24, row(i < 2 ? 7 + i : 9 + i) + 2);

    // Eight line edits, two of them hidden; four with a text.
    const int editRows[] = {0, 1, 6, 9, 10, 13, 0, 0};
    for (int i = 0; i < 8; ++i) {
        auto* edit = new QLineEdit(&window);
        edit->setGeometry(150, row(editRows[i]), i == 1 ? 41 : 207, 19);
        edit->setToolTip(QStringLiteral("Line edit %1").arg(i + 1));
        if (i % 2 == 0)
            edit->setText(QStringLiteral("text %1").arg(i + 1));
        if (i >= 6)
            edit->hide();
    }

    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->setGeometry(150, row(2), 41, 21);

    for (int i = 0; i < 2; ++i) {
        auto* list = new QListWidget(&window);
        list->setGeometry(150, row(i ? 11 : 7), 207, 43);
    }

    // Six check boxes, two of them hidden; one with its own text.
    for (int i = 0; i < 6; ++i) {
        auto* check =
            i == 5 ? new QCheckBox(QStringLiteral("Check box with a text"), &window) : new QCheckBox(&window);
        check->setGeometry(12 + (i % 2) * 190, row(4 + (i / 2) % 2) + 3, 12, 13);
        check->setToolTip(QStringLiteral("Check box %1").arg(i + 1));
        if (i >= 4)
            check->hide();
    }

    // Three buttons: one disabled, one hidden.
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &window);
        button->setGeometry(8 + i * 72, 416, 57, 22);
        if (i == 1)
            button->setEnabled(false);
        if (i == 2)
            button->hide();
    }

    // Seven pictures: four shown beside the lists, three hidden (one of those with its picture).
    for (int i = 0; i < 7; ++i) {
        auto* image = new QLabel(&window);
        if (i < 4) {
            image->setPixmap(picture(i % 2 ? Qt::red : Qt::blue));
            image->setGeometry(112, row(i < 2 ? 7 + i : 9 + i) - 6, 32, 32);
        } else {
            if (i == 4)
                image->setPixmap(picture(Qt::darkGreen));
            image->hide();
        }
    }

    // A menu of eleven labels: the first shown, the others hidden until it drops down.
    for (int i = 0; i < 11; ++i) {
        auto* entry = new QLabel(QStringLiteral("Menu entry %1").arg(i + 1), &window);
        entry->setGeometry(i ? 28 : 8, i * 14, i ? 73 : 49, 14);
        if (i)
            entry->hide();
    }

    // A status bar of four panels: a caption, the state, the date and the time.
    auto* status = new QStatusBar(&window);
    status->setSizeGripEnabled(false);
    status->setGeometry(0, window.height() - 20, window.width(), 20);
    const QDateTime now = QDateTime::currentDateTime();
    const QString panels[] = {QStringLiteral("Panel"), QStringLiteral("Idle"),
                              now.toString(QStringLiteral("M/d/yyyy")),
                              now.toString(QStringLiteral("h:mm:ss AP"))};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(panels[i], status);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status->addWidget(panel, i == 1 ? 1 : 0);
    }

    // The tray icon with its menu, made but not shown while the window is (as the monitor's); and
    // the window's own menu sharing the menu's entries.
    QMenu trayMenu;
    trayMenu.addAction(QStringLiteral("Restore"));
    QMenu pause(QStringLiteral("Pause"));
    for (int i = 0; i < 4; ++i)
        pause.addAction(QStringLiteral("Pause %1").arg(i + 1));
    pause.addSeparator();
    pause.addAction(QStringLiteral("Resume"))->setEnabled(false);
    QList<QAction*> shared;
    for (int i = 0; i < 3; ++i)
        shared << new QAction(QStringLiteral("Entry %1").arg(i + 1), &window);
    trayMenu.addActions(shared);
    trayMenu.insertMenu(shared[1], &pause);
    trayMenu.addAction(QStringLiteral("Exit"));
    QMenu windowMenu;
    windowMenu.addActions(shared);
    windowMenu.insertMenu(shared[1], &pause);
    QSystemTrayIcon tray;
    tray.setContextMenu(&trayMenu);
    tray.setToolTip(QStringLiteral("Plain window"));

    window.show();
    return app.exec();
}
