#pragma once

#include "regtool/RegToolTexts.h"

#include <QIcon>
#include <QImage>

// The two tools' program icons, drawn here: a component block with a green "plus" badge for
// Corvanel, the same block greyed with a red "minus" badge for Drosmere.
QImage DrawProgramIcon(RegMode mode, int size);
QIcon ProgramIcon(RegMode mode);
