#include "frmTavisent.h"

#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    // The window may sit hidden in the tray; the program ends when the window is closed, not when
    // no window is visible.
    app.setQuitOnLastWindowClosed(false);

    frmTavisent form;
    if (!form.Form_Load())
        return 0;
    form.show();
    CloseOnTerminationSignals([&form] { form.close(); });
    QObject::connect(&form, &frmTavisent::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
