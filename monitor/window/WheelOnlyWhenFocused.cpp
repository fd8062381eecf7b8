#include "monitor/window/WheelOnlyWhenFocused.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

void WheelOnlyWhenFocused::Guard(QWidget* root)
{
    auto* guard = new WheelOnlyWhenFocused(root);
    const auto watch = [guard](QWidget* w) {
        // The wheel alone no longer gives the focus, so the first turn over it cannot change it.
        w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(guard);
    };
    for (QAbstractSpinBox* box : root->findChildren<QAbstractSpinBox*>())
        watch(box);
    for (QComboBox* box : root->findChildren<QComboBox*>())
        watch(box);
}

bool WheelOnlyWhenFocused::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->hasFocus())
        return false;
    // Left unaccepted, the application hands the wheel to the parents: the scroll area scrolls.
    event->ignore();
    return true;
}
