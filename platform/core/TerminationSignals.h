#pragma once

#include <functional>

// A logout or `kill` sends SIGTERM (or SIGHUP, SIGINT): the program then closes as if its window were
// closed, so the settings are saved and the closing entry is logged. The handler runs on the event
// loop, not inside the signal.
void CloseOnTerminationSignals(std::function<void()> close);
