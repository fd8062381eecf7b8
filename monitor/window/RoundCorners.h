#pragma once

#include <QRegion>

class QWidget;

// A rounded rectangle from (0, 0) to (width, height) whose corner ellipse is `corner` pixels wide
// and high.
QRegion RoundedRegion(int width, int height, int corner);

// Clips a window to a rounded rectangle of its outer size.
void RoundWindowCorners(QWidget* form, int corner);
