#pragma once

#include <QObject>

class QWidget;

// A spin box or drop-down that the pointer merely passes while the wheel scrolls the dialog keeps its
// value: the wheel changes it only once it has the focus (a click or Tab gave it), and otherwise goes
// on to what holds it, so the dialog scrolls on.
class WheelOnlyWhenFocused : public QObject
{
public:
    // Guards every spin box and drop-down inside `root`, and gives each the focus a click brings.
    static void Guard(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
