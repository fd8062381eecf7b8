#include "frmTavisent.h"

#include "DisplayChoice.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (const QString why = ChooseDisplayPlatform(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // A window that only repaints its clock once a second gains nothing from X's shared-memory
    // images, and on each flush Qt waits for the server to release the last one: three or four
    // extra wake-ups a second, all day, for a program that sits in the tray.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    // The window may sit hidden in the tray; the program ends when the window is closed, not when
    // no window is visible.
    app.setQuitOnLastWindowClosed(false);

    frmTavisent form;
    if (!form.Form_Load(frmTavisent::UnseenWork::AfterShown))
        return 0;
    form.show();
    CloseOnTerminationSignals([&form] { form.close(); });
    QObject::connect(&form, &frmTavisent::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
