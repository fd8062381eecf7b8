/*
 * Turns mouse, key and focus events on four controls it does not own into requests, and carries
 * out the edits of a recipient list. The event filter emits clicked for a picture but changes no
 * entry; the list changes when the receiver calls Add or Remove. The list widget is the only
 * store, so Entries and the duplicate check read it afresh each time.
 */
#include "monitor/window/RecipientListEditor.h"

#include "monitor/window/FormControls.h"
#include "platform/core/TextRules.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

RecipientListEditor::RecipientListEditor(QLineEdit* box, QLabel* add, QLabel* remove, QListWidget* list,
                                         QObject* parent)
    : QObject(parent), m_box(box), m_add(add), m_remove(remove), m_list(list)
{
    for (QLabel* picture : {m_add, m_remove}) {
        picture->setFocusPolicy(Qt::TabFocus); // a click works them, without taking the focus
        picture->installEventFilter(this);
    }
    m_box->installEventFilter(this);
    m_list->installEventFilter(this);
}

RecipientListEditor::Added RecipientListEditor::Add()
{
    const QString text = m_box->text();
    if (text.isEmpty())
        return Added::Empty;
    // Outer spaces do not make a new entry; letter case does.
    const QString wanted = TextRules::TrimBlanks(text);
    for (const QString& entry : Entries())
        if (TextRules::TrimBlanks(entry) == wanted)
            return Added::Duplicate;
    m_list->addItem(text);
    // Only a successful add empties the box, so a refused duplicate stays there to be edited.
    m_box->clear();
    return Added::Yes;
}

void RecipientListEditor::Remove()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete m_list->takeItem(m_list->row(selected.first()));
    m_list->clearSelection();
    // Qt makes a neighbour current when the current row goes, so that is undone as well as the
    // selection.
    m_list->setCurrentItem(nullptr);
}

QStringList RecipientListEditor::Entries() const
{
    return ListEntries(m_list);
}

bool RecipientListEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_add)
        return pictureEvent(m_add, Picture::Add, event);
    if (watched == m_remove)
        return pictureEvent(m_remove, Picture::Remove, event);
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit clicked(Picture::Add);
            return true;
        }
    }
    // NoUpdate makes the first row current without selecting it, so taking the focus alone gives
    // Remove nothing to take.
    if (watched == m_list && event->type() == QEvent::FocusIn && m_list->count() > 0 &&
        !m_list->currentIndex().isValid())
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
    return false;
}

bool RecipientListEditor::pictureEvent(QLabel* picture, Picture which, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return true; // the picture keeps the press, so the release comes back to it
    case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<QMouseEvent*>(event);
        // Letting go outside the picture, or with another button, asks for nothing.
        if (m->button() == Qt::LeftButton && picture->rect().contains(m->position().toPoint()))
            emit clicked(which);
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        picture->setFrameStyle(event->type() == QEvent::FocusIn ? (QFrame::Box | QFrame::Plain)
                                                                : QFrame::NoFrame);
        return false;
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(event);
        // A held Space arrives as repeated presses; only the first counts, so one long press asks
        // once.
        if (k->key() == Qt::Key_Space && !k->isAutoRepeat()) {
            emit clicked(which);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
