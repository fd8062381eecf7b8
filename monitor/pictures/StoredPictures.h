#pragma once

#include "monitor/pictures/PictureDrawing.h"

#include <QImage>

// The pictures the window shows when it first appears (the normal icon at its sizes, the lists'
// add and remove buttons) are drawn once more at build time, by the drawing code itself, into
// tables of pixels built into the program: at start they are wrapped, not painted, so the window
// maps without waiting on a painter. A picture or size not stored is drawn when asked for.

QImage IconImage(IconPicture picture, int side);
QImage ListImage(bool add, int side);
