#include "frmTavisent.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    app.setQuitOnLastWindowClosed(false);

    frmTavisent form;
    if (!form.Form_Load())
        return 0;
    form.show();
    QObject::connect(&form, &QObject::destroyed, &app, &QApplication::quit);
    const int rc = app.exec();
    return rc;
}
