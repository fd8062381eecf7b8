#include "monitor/window/WindowPart.h"

#include "monitor/window/frmTavisent.h"
#include "platform/core/TerminationSignals.h"
#include "platform/ui/DisplayChoice.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int TavisentRunWindow(int argc, char* argv[],
                                                                        const CommandLineRequest& request)
{
    if (const std::optional<int> end = EndBeforeDisplay(request))
        return *end;
    // A window that only repaints its clock once a second gains nothing from X's shared-memory
    // images, and on each flush Qt waits for the server to release the last one: three or four
    // extra wake-ups a second, all day, for a program that sits in the tray.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    app.setApplicationVersion(ProgramVersion());
    // The desktop matches the window to its entry (and its icon) by this name.
    app.setDesktopFileName(QStringLiteral("org.tavisent.tavisent"));
    // The window may sit hidden in the tray; the program ends when the window is closed, not when
    // no window is visible.
    app.setQuitOnLastWindowClosed(false);

    frmTavisent form;
    if (!form.Form_Load(frmTavisent::UnseenWork::AfterShown))
        return 0;
    form.ShowAtStart(request.minimized);
    CloseOnTerminationSignals([&form] { form.close(); });
    QObject::connect(&form, &frmTavisent::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
