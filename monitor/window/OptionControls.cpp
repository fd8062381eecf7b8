#include "monitor/window/OptionControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

namespace OptionControls
{

using enum OptionKind;

QWidget* Control(const QWidget* root, const char* name)
{
    QWidget* control = root->findChild<QWidget*>(QLatin1String(name));
    Q_ASSERT_X(control, "OptionControls", name);
    return control;
}

void Show(QWidget* control, OptionKind kind, const Shown& value)
{
    switch (kind) {
    case Flag:
        if (auto* box = qobject_cast<QCheckBox*>(control))
            box->setChecked(value.flag);
        return;
    case Number:
        if (auto* spin = qobject_cast<QSpinBox*>(control))
            spin->setValue(value.number);
        return;
    case Decimal:
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(control))
            spin->setValue(value.decimal);
        return;
    case Word:
        // The items carry the stored words; a word of another case is the same word.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemData(i).toString().compare(value.text, Qt::CaseInsensitive) == 0)
                    combo->setCurrentIndex(i);
        return;
    case Text:
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->setText(value.text);
        return;
    }
}

Shown Read(const QWidget* control, OptionKind kind)
{
    Shown v;
    switch (kind) {
    case Flag:
        if (const auto* box = qobject_cast<const QCheckBox*>(control))
            v.flag = box->isChecked();
        break;
    case Number:
        if (const auto* spin = qobject_cast<const QSpinBox*>(control))
            v.number = spin->value();
        break;
    case Decimal:
        if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(control))
            v.decimal = spin->value();
        break;
    case Word:
        if (const auto* combo = qobject_cast<const QComboBox*>(control))
            v.text = combo->currentData().toString();
        break;
    case Text:
        if (const auto* line = qobject_cast<const QLineEdit*>(control))
            v.text = line->text();
        break;
    }
    return v;
}

} // namespace OptionControls
