#pragma once

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <vector>

// The controls of a window that Tab reaches, as a screen reader walks them: shown, enabled, taking
// the focus by Tab. A combo box's typing box is its combo box's.
inline std::vector<QWidget*> FocusableWidgets(QWidget* window)
{
    std::vector<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !(w->focusPolicy() & Qt::TabFocus) || w->window() != window)
            continue;
        if (const auto* combo = qobject_cast<QComboBox*>(w->parentWidget());
            combo && static_cast<QWidget*>(combo->lineEdit()) == w)
            continue;
        found.push_back(w);
    }
    return found;
}
