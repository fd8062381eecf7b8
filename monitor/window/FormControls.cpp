#include "monitor/window/FormControls.h"

#include "monitor/window/FormLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

namespace
{
// A section title in the captions' own face, emboldened by drawing it twice a pixel apart: the
// window needs no second face, whose font file would be found, opened and read before it shows.
class BoldCaption final : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return QLabel::sizeHint() + QSize(1, 0); }
    QSize minimumSizeHint() const override { return QLabel::minimumSizeHint() + QSize(1, 0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QRect r = contentsRect().adjusted(0, 0, -1, 0);
        p.drawText(r, int(alignment()), text());
        p.drawText(r.translated(1, 0), int(alignment()), text());
    }
};
} // namespace

QLabel* MakeCaption(QWidget* parent, const QString& text, int left, int top, bool bold)
{
    QLabel* l = bold ? new BoldCaption(text, parent) : new QLabel(text, parent);
    // The painted background shows through.
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
    l->setPalette(p);
    l->adjustSize();
    l->move(Px(left), Px(top));
    return l;
}

void MakeEditable(QComboBox* combo)
{
    auto* edit = new QLineEdit(combo);
    edit->setPalette(combo->palette());
    combo->setLineEdit(edit);
}

QStringList ListEntries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
