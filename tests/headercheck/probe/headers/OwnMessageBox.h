#pragma once

#include "MsgBox.h"
