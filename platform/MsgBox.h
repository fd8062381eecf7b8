#pragma once

#include <QString>
#include <functional>

// Buttons, icons and answers of the modal message box, with the values the program's texts use.
namespace Vb
{
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };
} // namespace Vb

// Shows a modal box and returns the button pressed. An empty title means the program's title.
int MsgBox(const QString& prompt, int style = Vb::vbOKOnly, const QString& title = {});

// Shows the same box without waiting for OK: the caller goes on at once and the box stays until the
// person closes it. A responder installed by a test sees it as it sees the modal box.
void ShowMessage(const QString& prompt, int style = Vb::vbOKOnly, const QString& title = {});

// A test installs a responder in place of the person; it sees every box and answers it.
using MsgBoxResponder = std::function<int(const QString& prompt, int style, const QString& title)>;
void SetMsgBoxResponder(MsgBoxResponder responder);
