#pragma once

// The user-interface layer: the header checks of the layers below refuse a header that includes this.
#define TAVISENT_UI_HEADER

class QWidget;

// Draws the user's eye to the window once (the task bar's or the window manager's attention hint).
void FlashWindow(QWidget* window, bool invert);
