#pragma once

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <vector>

// The controls of a window that Tab reaches, as a screen reader walks them: shown, enabled, taking
// the focus by Tab. The typing box of a combo box or a spin box is its owner's.
inline std::vector<QWidget*> FocusableWidgets(QWidget* window)
{
    std::vector<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !(w->focusPolicy() & Qt::TabFocus) || w->window() != window)
            continue;
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(w->parentWidget()) ||
                                            qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
            continue;
        found.push_back(w);
    }
    return found;
}
