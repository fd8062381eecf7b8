#pragma once

#include "platform/ui/UiLayer.h"

class QWidget;

// Draws the user's eye to the window once (the task bar's or the window manager's attention hint).
void FlashWindow(QWidget* window, bool invert);
