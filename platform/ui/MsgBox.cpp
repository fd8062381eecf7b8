/*
 * Turns a Visual Basic style number into a Qt message box, either modal with an answer or left
 * open without one. Both functions consult the same installed responder first, so under a test no
 * QMessageBox is created and the responder receives the title already defaulted.
 */
#include "platform/ui/MsgBox.h"

#include "platform/core/AppPaths.h"

#include <QMessageBox>

namespace
{
MsgBoxResponder& responder()
{
    // Held in a function so it exists before its first use, whatever the order of static
    // initialisation.
    static MsgBoxResponder r;
    return r;
}

QMessageBox::Icon iconOf(int style)
{
    // Icon and buttons share one number: 36 gives 32 here, the question icon, and 4 under the
    // button mask 0x7, Yes and No.
    switch (style & 0x70) {
    case Vb::vbCritical:
        return QMessageBox::Critical;
    case Vb::vbQuestion:
        return QMessageBox::Question;
    case Vb::vbExclamation:
        return QMessageBox::Warning;
    case Vb::vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int MsgBox(const QString& prompt, int style, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? AppTitle() : title;
    if (responder())
        return responder()(prompt, style, shownTitle);

    QMessageBox box(iconOf(style), shownTitle, prompt);
    switch (style & 0x7) {
    case Vb::vbOKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Vb::vbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Vb::vbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Vb::vbCancel;
    case QMessageBox::Yes:
        return Vb::vbYes;
    case QMessageBox::No:
        return Vb::vbNo;
    default:
        return Vb::vbOK;
    }
}

void ShowMessage(const QString& prompt, int style, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? AppTitle() : title;
    if (responder()) {
        responder()(prompt, style, shownTitle);
        return;
    }
    auto* box = new QMessageBox(iconOf(style), shownTitle, prompt, QMessageBox::Ok);
    // Nobody keeps the pointer, so the box must free itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void SetMsgBoxResponder(MsgBoxResponder r)
{
    responder() = std::move(r);
}
