#include "FormControls.h"

#include "FormLayout.h"

#include <QLabel>
#include <QListWidget>

QLabel* MakeCaption(QWidget* parent, const QString& text, int left, int top, bool bold)
{
    auto* l = new QLabel(text, parent);
    // The painted background shows through.
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
    l->setPalette(p);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->adjustSize();
    l->move(Px(left), Px(top));
    return l;
}

QStringList ListEntries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
