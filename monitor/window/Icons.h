#pragma once

#include "monitor/job/JobState.h"

#include <QIcon>

// The program's own pictures, drawn in code so they scale and need no files.
namespace Icons
{
QIcon Normal();         // a blue monitor with a green beat line: all is well
QIcon Alert();          // the same, red, with a white cross
QIcon AlternateAlert(); // the alert's other phase: yellow with a dark cross, so the alarm visibly blinks
// The picture the job asks the window to take.
QIcon Of(WindowPicture picture);
} // namespace Icons
