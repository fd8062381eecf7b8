#pragma once

#include "platform/ui/UiLayer.h"

#include <functional>

// The desktop's default warning sound, as for a key a box refuses.
void SystemBeep();

// A test hears the beeps through a hook instead of the speaker; an empty hook puts the sound back.
void SetSystemBeepHook(std::function<void()> hook);
