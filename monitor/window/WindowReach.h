#pragma once

struct WindowControls;
class QWidget;

// The window as a keyboard and a screen reader meet it, the mouse's ways left as they are.
// - The label menu opens with Alt+F or F10 (LabelMenu walks it); the window's own menu with the Menu
//   key or Shift+F10.
// - The add and remove pictures sit in the tab order after their box (RecipientListEditor answers
//   their keys); a list shows that it has the focus, and so do the check boxes and pictures, in the
//   captions' colour.
// - Every control the keyboard reaches is named after its caption (the captions are labels of their
//   own, beside their controls), the pictures say they are buttons, and each caption's control has an
//   Alt key where a letter of the caption is free.
// - The boxes and the drop-down take only the keys their values allow, with a beep for the others.
// Nothing here changes how the window looks without the focus, nor any caption's text.
void MakeReachable(WindowControls& ui, QWidget* window);
