/*
 * Exercises the editor that joins a text box, two picture labels and a list widget into one
 * recipient list. The fixture builds these on a shown and active window; tests then call Add and
 * Remove directly or send mouse and key events, and read the outcome from the entries, the box's
 * text and the clicked signal. The duplicate rules run as a table of cases on the same fixture.
 */
#include "monitor/window/RecipientListEditor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// One recipient list on a bare window of its own: its add, remove and duplicate rules, and the
// ways its pictures and box are worked.

namespace
{

class RecipientListEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window is parent to all the widgets and the editor and deletes them with itself, so
        // the other members are plain pointers.
        window = std::make_unique<QWidget>();
        box = new QLineEdit(window.get());
        add = new QLabel(QStringLiteral("+"), window.get());
        // The pictures get a fixed size and separate places so that a click at (5, 5) falls inside
        // each.
        add->setGeometry(0, 40, 32, 32);
        remove = new QLabel(QStringLiteral("-"), window.get());
        remove->setGeometry(40, 40, 32, 32);
        list = new QListWidget(window.get());
        list->setGeometry(0, 80, 200, 100);
        editor = new RecipientListEditor(box, add, remove, list, window.get());
        window->show();
        window->activateWindow();
        // Keyboard focus takes effect only in the active window, and several tests depend on it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 3000));
    }
    // Replaces whatever the box holds, then adds it; the result tells whether the entry was taken
    // and, if not, why.
    RecipientListEditor::Added type(const QString& text)
    {
        box->setText(text);
        return editor->Add();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
    QLabel* add = nullptr;
    QLabel* remove = nullptr;
    QListWidget* list = nullptr;
    RecipientListEditor* editor = nullptr;
};

using Added = RecipientListEditor::Added;
using Picture = RecipientListEditor::Picture;

TEST_F(RecipientListEditorTest, AddTakesTheBoxAsTypedAndEmptiesIt)
{
    EXPECT_EQ(type(" pc-one "), Added::Yes);
    // The outer blanks are kept in the stored entry; they are ignored only when looking for
    // duplicates.
    EXPECT_EQ(editor->Entries(), QStringList{" pc-one "});
    EXPECT_TRUE(box->text().isEmpty());
    // The successful Add emptied the box, so a second one finds nothing to add and the list stays
    // at one entry.
    EXPECT_EQ(editor->Add(), Added::Empty);
    EXPECT_EQ(list->count(), 1);
}

// One pair of entries: listed goes in first and must be accepted, then typed is tried and must
// give the result in added.
struct DuplicateCase {
    const char* name;
    const char* listed;
    const char* typed;
    Added added;
};

class Duplicates : public RecipientListEditorTest, public ::testing::WithParamInterface<DuplicateCase>
{
};

TEST_P(Duplicates, AreFoundPastOuterBlanksButNotPastLetterCase)
{
    const DuplicateCase& c = GetParam();
    ASSERT_EQ(type(QString::fromLatin1(c.listed)), Added::Yes);
    EXPECT_EQ(type(QString::fromLatin1(c.typed)), c.added);
    // A refused entry stays in the box, to be mended.
    EXPECT_EQ(box->text().isEmpty(), c.added == Added::Yes);
}

INSTANTIATE_TEST_SUITE_P(
    RecipientListEditor, Duplicates,
    ::testing::Values(DuplicateCase{"Same", "a@example.com", "a@example.com", Added::Duplicate},
                      DuplicateCase{"OuterBlanks", "a@example.com", "  a@example.com ", Added::Duplicate},
                      DuplicateCase{"ListedWithBlanks", " a@example.com", "a@example.com", Added::Duplicate},
                      DuplicateCase{"LetterCase", "a@example.com", "A@example.com", Added::Yes},
                      DuplicateCase{"Other", "a@example.com", "b@example.com", Added::Yes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecipientListEditorTest, RemoveTakesTheSelectedEntryAndASecondRemovesNothing)
{
    type("one");
    type("two");
    type("three");
    // Row 1 is "two", with a neighbour on either side, so a selection that slid to either of them
    // would show in the second Remove.
    list->setCurrentRow(1);
    editor->Remove();
    EXPECT_EQ(editor->Entries(), QStringList({"one", "three"}));
    editor->Remove();
    EXPECT_EQ(editor->Entries(), QStringList({"one", "three"}));
}

TEST_F(RecipientListEditorTest, ClicksSpaceAndEnterWorkThePictures)
{
    // Five inputs and a key press in the box give four signals: the right click gives none. The
    // box is empty throughout, so the signal tells that a picture was worked, not that an entry
    // was added.
    QSignalSpy clicked(editor, &RecipientListEditor::clicked);
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(remove, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(add, Qt::RightButton, {}, QPoint(5, 5));
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QList<Picture> worked;
    for (const QList<QVariant>& args : clicked)
        worked << args.at(0).value<Picture>();
    EXPECT_EQ(worked, QList<Picture>({Picture::Add, Picture::Remove, Picture::Remove, Picture::Add}));
}

TEST_F(RecipientListEditorTest, APictureShowsAFrameWhileItHasTheFocus)
{
    // The pictures take focus by Tab alone; a mouse click does not move it to them.
    EXPECT_EQ(add->focusPolicy(), Qt::TabFocus);
    add->setFocus(Qt::TabFocusReason);
    // frameStyle joins shape and shadow in one number, so both parts are expected together.
    EXPECT_EQ(add->frameStyle(), QFrame::Box | QFrame::Plain);
    box->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(add->frameStyle(), int(QFrame::NoFrame));
}

TEST_F(RecipientListEditorTest, TheListTakingTheFocusMarksItsFirstEntryWithoutChoosingIt)
{
    type("one");
    type("two");
    list->setFocus(Qt::TabFocusReason);
    // Qt keeps the current row apart from the selection: row 0 is current here while nothing is
    // selected.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

} // namespace
