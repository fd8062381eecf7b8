#pragma once

#include "platform/core/CommandLine.h"

// The program part TavisentWindow.so: the desktop face, with Qt Gui and Widgets, loaded by the
// program only when it shows its window, so the command-line modes (`--check`) never map them.
namespace WindowPart
{
constexpr const char* kPartFile = "TavisentWindow.so";
constexpr const char* kEntry = "TavisentRunWindow";
// The part's one entry: chooses the display, makes the application and the window, runs until the
// window closes, and gives the program's exit status.
using Entry = int (*)(int argc, char* argv[], const CommandLineRequest& request);
} // namespace WindowPart
