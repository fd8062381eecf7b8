#pragma once

#include "platform/ui/MsgBox.h"
