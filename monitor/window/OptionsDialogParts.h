#pragma once

#include <QLabel>
#include <QLatin1String>
#include <QLayout>

// The pieces the Alert Options dialog's groups are made of, shared by the files that build them.
namespace OptionsDialogParts
{

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QLabel* statusLabel(const char* name)
{
    QLabel* label = named(new QLabel, name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setVisible(false);
    return label;
}

// A line that appears after the dialog is shown makes room for itself, wrapped lines included.
inline void showStatus(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
    QWidget* dialog = label->window();
    if (QLayout* layout = dialog->layout()) {
        layout->activate();
        const int needed = layout->totalHeightForWidth(dialog->width());
        if (needed > dialog->height())
            dialog->resize(dialog->width(), needed);
    }
}

} // namespace OptionsDialogParts
