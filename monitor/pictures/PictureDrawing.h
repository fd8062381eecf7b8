#pragma once

#include <QImage>

class QPainter;

// The window's pictures, drawn in code on an image. The same drawing makes them at run time and, at
// build time, the stored copies of the pictures the window shows when it first appears
// (StoredPictures.h).

enum class IconPicture {
    Normal,         // a blue monitor with a green beat line: all is well
    Alert,          // the same, red, with a white cross
    AlternateAlert, // the alert's other phase: yellow with a dark cross, so the alarm visibly blinks
};

// The sizes a window icon is drawn at; a size asked for between them takes the next larger one.
inline constexpr int kIconSides[] = {16, 24, 32, 48, 64};

// An icon picture `side` pixels square.
QImage DrawIconPicture(IconPicture picture, int side);

// The normal picture on any painter (an image of any size, a vector file), `size` units square.
void PaintNormalIcon(QPainter& p, qreal size);

// A round green button with a plus (add) or a red one with a minus (remove), `side` pixels square.
QImage DrawListPicture(bool add, int side);
