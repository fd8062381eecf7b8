#include "MsgBox.h"

int partAnchor = 0;
