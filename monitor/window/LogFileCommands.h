#pragma once

class LabelMenu;
class Monitor;
class QWidget;

// What the label menu's log entries do: open a log with the desktop's program for it, delete it after
// asking, or create the event log empty. A log counts as present only when it is a plain file that is
// not hidden. Every refusal and failure is said in a box that names the file and the reason.
void ConnectLogCommands(LabelMenu& menu, Monitor& monitor, QWidget* window);
