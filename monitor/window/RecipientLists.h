#pragma once

struct MonitorSettings;
struct WindowControls;
class QWidget;

// The computer and address lists, each with its box and its add and remove pictures: a picture worked
// adds the box's text to its list (a duplicate is refused with a box) or removes the chosen entry, and
// the next alert reads the lists as they are then.
void BuildRecipientLists(WindowControls& ui, QWidget* window, MonitorSettings& settings);
