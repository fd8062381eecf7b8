#pragma once

class QListWidget;

// A list shows that it has the focus with a border in the highlight colour. The style sheet that
// draws it is set when the list first takes the focus: a style sheet set at start is parsed and
// polished before the window can map, and until the list has the focus it looks the same without it.
void ShowFocusBorder(QListWidget* list);
