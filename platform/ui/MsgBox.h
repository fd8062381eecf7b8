#pragma once

#include "platform/core/MessageStyle.h"
#include "platform/ui/UiLayer.h"

#include <QString>
#include <functional>

// Shows a modal box and returns the button pressed. An empty title means the program's title.
int MsgBox(const QString& prompt, int style = Vb::vbOKOnly, const QString& title = {});

// Shows the same box without waiting for OK: the caller goes on at once and the box stays until the
// person closes it. A responder installed by a test sees it as it sees the modal box.
void ShowMessage(const QString& prompt, int style = Vb::vbOKOnly, const QString& title = {});

// A test installs a responder in place of the person; it sees every box and answers it.
using MsgBoxResponder = std::function<int(const QString& prompt, int style, const QString& title)>;
void SetMsgBoxResponder(MsgBoxResponder responder);
