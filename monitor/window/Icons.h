#pragma once

#include <QIcon>

class QPainter;

// The program's own pictures, drawn in code so they scale and need no files.
namespace Icons
{
QIcon Normal();         // a blue monitor with a green beat line: all is well
QIcon Alert();          // the same, red, with a white cross
QIcon AlternateAlert(); // the alert's other phase: yellow with a dark cross, so the alarm visibly blinks

// The normal picture on any painter (an image of any size, a vector file), `size` units square: the
// desktop's icons of the program are drawn from it.
void PaintNormal(QPainter& p, qreal size);
} // namespace Icons
