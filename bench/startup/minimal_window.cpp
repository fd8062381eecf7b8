// The yardstick for the monitor's start-up and idle figures: a plain Qt Widgets window of the
// monitor's size showing a given number of text labels, and nothing else.
// Usage: minimal_window [labels] [--tick]
// With --tick the last label shows the time of day, changed just after each second turns, as the
// monitor's clock panel is: the least a window with a ticking clock costs.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    int labels = 0;
    bool tick = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--tick"))
            tick = true;
        else
            labels = std::atoi(argv[i]);
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    // The monitor's client area: 5610 x 6960 twips.
    window.setFixedSize(374, 464);
    QLabel* last = nullptr;
    for (int i = 0; i < labels; ++i) {
        // Captions of about the monitor's length, in two columns.
        last = new QLabel(QStringLiteral("Caption number %1").arg(i + 1), &window);
        last->adjustSize();
        last->move(16 + (i % 2) * 180, 16 + (i / 2) * 32);
    }
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    clock.setSingleShot(true);
    if (tick && last) {
        last->resize(160, last->height());
        QObject::connect(&clock, &QTimer::timeout, last, [&clock, last] {
            const QDateTime now = QDateTime::currentDateTime();
            last->setText(now.toString(QStringLiteral("h:mm:ss AP")));
            clock.start(1000 - now.time().msec() + 5);
        });
        clock.start(0);
    }
    window.show();
    return app.exec();
}
