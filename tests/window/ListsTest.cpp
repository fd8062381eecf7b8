/*
 * Checks the key rules of the entry boxes and the two recipient lists that are filled and emptied
 * through four clickable images. The rules are tested first as plain functions and then through
 * real key events, where the text and the number of beeps must agree with them. The list tests put
 * text straight into a box, click an image, and compare the list's entries with the comma-joined
 * text rebuilt from them. The fixture collects beeps and message boxes over a whole test, so the
 * expected counts are running totals.
 */
#include "KeyRules.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace
{

// Image 0 adds to the computer list and 1 removes from it; images 2 and 3 do the same for the
// e-mail list. Text1[3] and Text1[7] are the boxes they take new entries from.
class Lists : public WindowTest
{
protected:
    static QStringList entries(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // setText goes past the key rules, so a test can add lower case names that typing would have
    // turned into capitals.
    void add(const QString& text)
    {
        form->Text1[3]->setText(text);
        form->Image2_Click(0);
    }
    // Counts since the start of the test, not since the last call. Text, style and title must all
    // match, so another message box would not be counted.
    int duplicates() const
    {
        int n = 0;
        for (const Box& b : boxes)
            if (b.prompt == "Duplicated record" && b.style == Vb::vbCritical && b.title == "Tavisent")
                ++n;
        return n;
    }
};

// One key press and what becomes of it. A result of 0 means the key is swallowed; comboText
// matters only to the "Combo1" rows, as TextKeyPress doesn't take the box's text.
struct KeyCase {
    const char* box; // "Text1(n)" or "Combo1(0)"
    int index;
    int typed;
    const char* comboText;
    int result;
};

} // namespace

TEST(KeyRules, EveryBoxByIndex)
{
    // Many rows sit at the edges of a range: '/' and ':' are the neighbours of '0' and '9', '{'
    // follows 'z' and '[' follows 'Z'. In the combo rows, '5' over " 1 " passes because outer
    // spaces don't count, while '5' over "10" would be a third digit.
    const KeyCase rows[] = {
        // check interval: digits and backspace only
        {"Text1", 1, '0', "", '0'},
        {"Text1", 1, '9', "", '9'},
        {"Text1", 1, 8, "", 8},
        {"Text1", 1, 'a', "", 0},
        {"Text1", 1, '-', "", 0},
        {"Text1", 1, 13, "", 0},
        {"Text1", 1, ' ', "", 0},
        {"Text1", 1, '/', "", 0},
        {"Text1", 1, ':', "", 0},
        // computer name: lower case up
        {"Text1", 3, 'a', "", 'A'},
        {"Text1", 3, 'z', "", 'Z'},
        {"Text1", 3, 'Q', "", 'Q'},
        {"Text1", 3, '1', "", '1'},
        {"Text1", 3, '{', "", '{'},
        {"Text1", 3, 0xE9, "", 0xE9},
        // mail server and address: upper case down
        {"Text1", 5, 'A', "", 'a'},
        {"Text1", 5, 'Z', "", 'z'},
        {"Text1", 5, '@', "", '@'},
        {"Text1", 5, '[', "", '['},
        {"Text1", 7, 'M', "", 'm'},
        {"Text1", 7, 'm', "", 'm'},
        // no rule
        {"Text1", 0, 'a', "", 'a'},
        {"Text1", 2, 'x', "", 'x'},
        {"Text1", 6, 'B', "", 'B'},
        // performance interval: at most two digits, judged on the whole text
        {"Combo1", 0, '5', "", '5'},
        {"Combo1", 0, '5', "1", '5'},
        {"Combo1", 0, '5', " 1 ", '5'},
        {"Combo1", 0, '5', "10", 0},
        {"Combo1", 0, 8, "10", 8},
        {"Combo1", 0, 'a', "", 0},
        {"Combo1", 0, 13, "1", 0},
    };
    for (const KeyCase& r : rows) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(std::string(r.box) + "(" + std::to_string(r.index) + ") key " + std::to_string(r.typed) +
                     " over '" + r.comboText + "'");
        const KeyRules::Outcome o = std::string(r.box) == "Combo1"
                                        ? KeyRules::ComboKeyPress(int16_t(r.index), r.typed, r.comboText)
                                        : KeyRules::TextKeyPress(int16_t(r.index), r.typed);
        EXPECT_EQ(o.keyAscii, r.result);
        EXPECT_EQ(o.beep, r.result == 0) << "a swallowed key beeps, a passed one does not";
    }
}

TEST_F(Lists, TypedCharactersFollowEachBoxsRule)
{
    form->show();
    form->Text1[3]->clear();
    QTest::keyClicks(form->Text1[3], "pc1");
    EXPECT_EQ(form->Text1[3]->text(), "PC1");

    form->Text1[5]->clear();
    QTest::keyClicks(form->Text1[5], "Mail.Example.COM");
    EXPECT_EQ(form->Text1[5]->text(), "mail.example.com");
    form->Text1[7]->clear();
    QTest::keyClicks(form->Text1[7], "Ops@Example.org");
    EXPECT_EQ(form->Text1[7]->text(), "ops@example.org");
    // Changing a letter's case is not a refusal, so none of the typing above beeped.
    EXPECT_EQ(beeps, 0);

    form->Text1[1]->clear();
    QTest::keyClicks(form->Text1[1], "a-");
    QTest::keyClick(form->Text1[1], Qt::Key_Return);
    // One beep each for 'a', '-' and Return: the number box swallows Return as well.
    EXPECT_EQ(beeps, 3);
    QTest::keyClicks(form->Text1[1], "4");
    EXPECT_EQ(form->Text1[1]->text(), "4");
    // Backspace is a character of its own (8) that the digit rule lets through.
    QTest::keyClick(form->Text1[1], Qt::Key_Backspace);
    EXPECT_EQ(form->Text1[1]->text(), "");
    EXPECT_EQ(beeps, 3);
}

TEST_F(Lists, DeleteAsX11SendsItEditsTheNumberBoxesWithoutABeep)
{
    form->show();
    for (QLineEdit* box : {form->Text1[1], form->Combo1[0]->lineEdit()}) {
        box->setText("12");
        box->setCursorPosition(0);
        // X11 delivers Delete with the character 127.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
        // With the cursor at the start of "12", Delete takes the '1' and leaves "2". Character 127
        // is neither a digit nor backspace, so the rule has to let this key through separately.
        QApplication::sendEvent(box, &del);
        EXPECT_EQ(box->text(), "2");
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(Lists, CharactersBeyondOneByteAreRefusedByTheNumberBoxesWithTheBeep)
{
    form->show();
    // An Arabic-Indic three, a Euro sign and a character beyond the 16-bit range (two halves).
    const QStringList wide = {QString(QChar(0x0663)), QString(QChar(0x20AC)),
                              QString::fromUcs4(U"\U0001F600", 1)};
    // The two boxes that take only digits are held to the same expectations; the combo's line edit
    // is addressed directly.
    for (QLineEdit* box : {form->Text1[1], form->Combo1[0]->lineEdit()}) {
        box->setText("1");
        box->end(false);
        for (const QString& ch : wide) {
            // Each character goes in as one event, so the two halves of the last one arrive
            // together.
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
            QApplication::sendEvent(box, &typed);
        }
        EXPECT_EQ(box->text(), "1");
    }
    // Three characters in two boxes give six beeps, so the character made of two halves beeps
    // once, not twice.
    EXPECT_EQ(beeps, 6);
    // The case rules leave such a character as it was typed.
    form->Text1[3]->clear();
    QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)));
    QApplication::sendEvent(form->Text1[3], &euro);
    EXPECT_EQ(form->Text1[3]->text(), QString(QChar(0x20AC)));
    // Still the six from before: leaving a character as it is makes no sound.
    EXPECT_EQ(beeps, 6);
}

TEST_F(Lists, ThePerformanceBoxRefusesAThirdDigitEvenOverASelection)
{
    form->show();
    ASSERT_EQ(form->Combo1[0]->currentText(), "10");
    // The typed 5 would replace the selected "10" and leave one digit, yet it is refused: the rule
    // looks at the text as it stands, not at what the key would make of it.
    form->Combo1[0]->lineEdit()->selectAll();
    QTest::keyClicks(form->Combo1[0], "5");
    EXPECT_EQ(form->Combo1[0]->currentText(), "10");
    EXPECT_EQ(beeps, 1);
    // With one digit present there is room for a second, so 5 after "1" gives "15".
    form->Combo1[0]->setEditText("1");
    form->Combo1[0]->lineEdit()->end(false);
    QTest::keyClicks(form->Combo1[0], "5");
    EXPECT_EQ(form->Combo1[0]->currentText(), "15");
    QTest::keyClicks(form->Combo1[0], "x");
    EXPECT_EQ(form->Combo1[0]->currentText(), "15");
    EXPECT_EQ(beeps, 2);
    // Keys that reach the combo's own line edit follow the same rule, once.
    QTest::keyClicks(form->Combo1[0]->lineEdit(), "7");
    EXPECT_EQ(form->Combo1[0]->currentText(), "15");
    // Exactly one more beep shows that the rule isn't applied twice, by the combo and again by its
    // line edit.
    EXPECT_EQ(beeps, 3);
    form->Combo1[0]->setEditText("");
    QTest::keyClicks(form->Combo1[0]->lineEdit(), "3");
    EXPECT_EQ(form->Combo1[0]->currentText(), "3");
    EXPECT_EQ(beeps, 3);
}

TEST_F(Lists, ShortcutsAndPastedTextAreNotChanged)
{
    form->show();
    form->Text1[3]->clear();
    // insert sends no key event, so the upper-case rule never sees the text.
    form->Text1[3]->insert("pc1"); // as a paste puts it in
    EXPECT_EQ(form->Text1[3]->text(), "pc1");
    form->Text1[1]->setText("12");
    QTest::keyClick(form->Text1[1], Qt::Key_A, Qt::ControlModifier); // select all, not a typed 'a'
    // The plain letter would have been swallowed with a beep in this box; with Ctrl held it has to
    // reach the shortcut.
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(form->Text1[1]->selectedText(), "12");
}

TEST_F(Lists, AddingRefusesATrimmedExactDuplicate)
{
    add("PC1");
    EXPECT_EQ(entries(form->List1[0]), QStringList{"PC1"});
    EXPECT_EQ(form->Text1[3]->text(), "") << "the entry box is emptied";
    // Refused as a duplicate, so the box keeps its text; only an accepted entry empties it.
    add("PC1");
    EXPECT_EQ(duplicates(), 1);
    EXPECT_EQ(form->Text1[3]->text(), "PC1") << "the entry box keeps a refused text";
    add("pc1");
    EXPECT_EQ(entries(form->List1[0]), QStringList({"PC1", "pc1"})) << "the comparison minds letter case";
    add("PC2");
    // Trimmed, this equals the "PC2" just added and is refused. " PC3 " below has no equal, so it
    // goes in with its spaces untouched.
    add(" PC2 ");
    EXPECT_EQ(duplicates(), 2) << "outer spaces are not compared";
    add(" PC3 ");
    EXPECT_EQ(entries(form->List1[0]), QStringList({"PC1", "pc1", "PC2", " PC3 "}))
        << "stored with its spaces";
    add("   ");
    EXPECT_EQ(entries(form->List1[0]).last(), "   ") << "spaces alone are not an empty box";
    // One space and the three stored before both trim to nothing, so they count as equal and this
    // is the third duplicate.
    add(" ");
    EXPECT_EQ(duplicates(), 3) << "a blank entry is already there";
    // The joined text carries the entries exactly as stored, spaces included, with single commas
    // between them.
    EXPECT_EQ(form->NetSendList, "PC1,pc1,PC2, PC3 ,   ");
}

TEST_F(Lists, AnEmptyBoxAddsNothingButTheJoinedTextsAreRebuiltAfterEveryClick)
{
    // These entries go straight into the lists, so the joined texts don't know of them until the
    // click below.
    form->List1[0]->addItem("A");
    form->List1[0]->addItem("B,");
    form->List1[1]->addItem("x@example.org");
    form->Text1[3]->clear();
    form->Image2_Click(0);
    EXPECT_EQ(entries(form->List1[0]), QStringList({"A", "B,"}));
    // Only the joined text loses the comma; the entry in the list is still "B,".
    EXPECT_EQ(form->NetSendList, "A,B") << "an entry ending in a comma loses it";
    // A click on the computer list's image rebuilds the e-mail text too.
    EXPECT_EQ(form->EmailList, "x@example.org");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Lists, RemovingTakesTheSelectedEntryOnly)
{
    for (const char* e : {"A", "B", "C"})
        form->List1[1]->addItem(e);
    // A removal without a selection must do nothing, not fall back to the first or last entry.
    form->Image2_Click(3);
    EXPECT_EQ(entries(form->List1[1]), QStringList({"A", "B", "C"})) << "nothing selected, nothing removed";
    form->List1[1]->setCurrentRow(1);
    form->Image2_Click(3);
    EXPECT_EQ(entries(form->List1[1]), QStringList({"A", "C"}));
    EXPECT_EQ(form->EmailList, "A,C");
    // If the selection moved on to a neighbour after a removal, this second click would delete an
    // entry nobody chose.
    form->Image2_Click(3);
    EXPECT_EQ(entries(form->List1[1]), QStringList({"A", "C"})) << "nothing stays selected after a removal";
    // The row has to be selected anew before each removal for the same reason; two rounds empty
    // the list.
    form->List1[1]->setCurrentRow(0);
    form->Image2_Click(3);
    form->List1[1]->setCurrentRow(0);
    form->Image2_Click(3);
    EXPECT_EQ(form->EmailList, "") << "an empty list gives an empty text";
    EXPECT_TRUE(boxes.empty()) << "no confirmation is asked";
}

TEST_F(Lists, TheImagesStayUsableWhileAJobRunsAndTakeMouseClicks)
{
    form->show();
    form->List1[0]->addItem("OLD");
    form->List1[0]->setCurrentRow(0);
    form->Text1[3]->setText("NEW");
    // The entry box and the list are disabled, while the images stay enabled and still read from
    // and write to both.
    for (QWidget* w : {static_cast<QWidget*>(form->Text1[3]), static_cast<QWidget*>(form->List1[0])})
        w->setEnabled(false);
    // A real mouse click, unlike the direct Image2_Click calls elsewhere, so it also proves that
    // the image is wired to its handler.
    QTest::mouseClick(form->Image2[0], Qt::LeftButton);
    EXPECT_EQ(entries(form->List1[0]), QStringList({"OLD", "NEW"}));
    // The row is set again because the removal depends on a current entry; row 0 is "OLD", so
    // "NEW" remains.
    form->List1[0]->setCurrentRow(0);
    QTest::mouseClick(form->Image2[1], Qt::LeftButton);
    EXPECT_EQ(entries(form->List1[0]), QStringList{"NEW"});
    EXPECT_EQ(form->NetSendList, "NEW");

    form->Text1[7]->setText("a@example.org");
    QTest::mouseClick(form->Image2[2], Qt::LeftButton);
    EXPECT_EQ(form->EmailList, "a@example.org");
}

TEST_F(Lists, ImagesHaveTheirTipsPlacesAndPictures)
{
    const char* tips[] = {"Add computer name to the list", "Remove computer name from the list",
                          "Add e-mail to the list", "Remove e-mail from the list"};
    const int tops[] = {3090, 3480, 4875, 5280};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(form->Image2[i]->toolTip(), tips[i]);
        // The formula divides by 15 and rounds to the nearest pixel in whole numbers: 3090 gives
        // (6180 + 15) / 30 = 206, and 4875 gives 325.
        EXPECT_EQ(form->Image2[i]->geometry(), QRect(120, (tops[i] * 2 + 15) / 30, 32, 32));
        EXPECT_FALSE(form->Image2[i]->pixmap().isNull());
    }
    QStringList captions;
    // The caption labels are found by their text, since two captions each occur twice; their
    // positions tell them apart.
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->text() == "Add to List" || l->text() == "Remove")
            captions << QStringLiteral("%1@%2,%3").arg(l->text()).arg(l->x()).arg(l->y());
    // Sorting makes the comparison independent of the order in which the labels were created. It
    // compares as text, which puts both "Add to List" entries first.
    captions.sort();
    EXPECT_EQ(captions,
              QStringList({"Add to List@64,215", "Add to List@64,333", "Remove@64,240", "Remove@64,359"}));
}
