#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QWidget;

// What a screen reader (through AT-SPI) is told about the window's controls, beside how they look:
// none of this changes a pixel or a caption.

// The kinds of label the window uses as something else; a screen reader hears the role.
enum class LabelRole { Button, MenuButton, MenuItem, Separator, StatusPanel };

// A top-level window made of a plain widget, which Qt would describe as a mere filler: a reader hears
// it as a window. Given before the window's title is set. A window built where this library is not
// linked (a part loaded later) sets the property kWindowRoleProperty itself.
inline constexpr const char* kWindowRoleProperty = "tavisentWindowRole";
void ActAsWindow(QWidget* window);

// Names a control after its caption, and makes the caption its buddy, so the reader follows the
// "labelled by" relation too. The caption's text is the name, its outer blanks trimmed.
void LabelControl(QWidget* control, QLabel* caption);
// A control with no caption of its own gets a short name.
void NameControl(QWidget* control, const QString& name);

// A label the window works as a button, a menu or a menu's entry. Each offers the reader's "press"
// action, which the label receives as the mouse's: a click (a menu's title, the pointer passing over).
void GiveLabelRole(QLabel* label, LabelRole role, const QString& name = {});

// A status bar panel: its name is what it holds, said as "What: text" ("State: Running in alert
// mode"), read when the reader asks; each change of the text is told as a change of the name.
// Given before the panel's first text, as every role here: Qt describes a label to the reader the
// moment its text is set. Panel 1 to 4 of the window's status bar by index (0 to 3): "User", "State",
// "Date", "Time".
void NamePanelForScreenReaders(QLabel* panel, int index);

// A menu entry the keyboard marked (or left): the reader hears it as the focus moving there.
void MarkMenuEntry(QLabel* entry, bool marked);

// The letters that reach each caption's control with Alt, in the order given: the first letter of a
// caption that no earlier caption and no letter in `taken` holds; a blank QChar where none is left.
std::vector<QChar> FreeAltLetters(const QStringList& captions, const QString& taken);

// Gives each control its caption's free Alt letter (FreeAltLetters, in the order given): the key
// puts the focus on the control, as a caption's key always did (a check box is then switched with
// Space). Nothing is drawn for it, so the captions look as they always have: the style underlines a
// caption's mnemonic at all times, so the captions hold none.
struct CaptionedControl {
    QWidget* control;
    QLabel* caption;
};
void GiveAltKeys(QWidget* window, const std::vector<CaptionedControl>& controls, const QString& taken);
