#pragma once

class QWidget;

// A small control (a check box with no caption of its own) shows that it holds the focus with a
// ring in the captions' colour around it, which stands out on the window's dark blue and red where
// the style's own focus mark does not. The ring is drawn only while the control has the focus; the
// control itself is not touched.
void ShowFocusRing(QWidget* control);
