#pragma once

#include <QFont>

// The small face the windows' twip places were drawn for (8 points at 96 dots per inch, 11 pixels):
// with the desktop's larger default, captions would run into the boxes beside them.
QFont DesignFont();
