/*
 * Includes the message box header and defines one zero global integer.
 */
#include "platform/ui/MsgBox.h"

int partAnchor = 0;
