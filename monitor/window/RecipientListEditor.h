#pragma once

#include <QObject>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

// A list of recipients as the window edits it: a box to type an entry in, an add and a remove
// picture, and the list. The pictures answer a click, or Space when they have the focus (they sit in
// the tab order and show a frame while they have it); Enter in the box adds. A list taking the focus
// marks its first entry as current, so the focus shows. The window places and paints the controls
// and carries out what a picture asks for through Add and Remove.
class RecipientListEditor : public QObject
{
    Q_OBJECT

public:
    enum class Picture { Add, Remove };
    enum class Added { Yes, Empty, Duplicate };

    RecipientListEditor(QLineEdit* box, QLabel* add, QLabel* remove, QListWidget* list, QObject* parent);

    // The box's text as a new entry, the box emptied. Nothing is added for an empty box, nor for an
    // entry the list holds already (outer blanks aside; letter case counts).
    Added Add();
    // Takes the selected entry away; nothing is selected after it, so a second remove removes nothing.
    void Remove();
    QStringList Entries() const;

signals:
    // A picture was worked (Enter in the box works the add picture).
    void clicked(RecipientListEditor::Picture picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pictureEvent(QLabel* picture, Picture which, QEvent* event);

    QLineEdit* m_box;
    QLabel* m_add;
    QLabel* m_remove;
    QListWidget* m_list;
};
