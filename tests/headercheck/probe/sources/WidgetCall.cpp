// A part's source that calls a widget through Qt's root folder: it compiles, and the part's link
// without Qt Gui or Widgets must fail.
#include <QtWidgets/QMessageBox>

void warnAboutIt()
{
    QMessageBox::warning(nullptr, QString(), QString());
}
