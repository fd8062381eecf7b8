/*
 * Builds the add and remove pictures of the two recipient lists, ties each list to its box and
 * pictures through a RecipientListEditor, and puts typed characters through the keystroke rules. A
 * picture worked in an editor comes back as a signal, is turned into a picture index and lands in
 * Image2_Click, which changes the list and then has the settings rebuild their list texts. Typed
 * characters go from the KeyRuleFilter to a KeyPress handler, which asks KeyRules and writes the
 * answer back. The boxes, lists and combo must exist before buildLists runs, since it hands their
 * pointers on.
 */
#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/window/FormIndex.h"

#include "monitor/window/FormControls.h"

#include "monitor/pictures/StoredPictures.h"
#include "monitor/window/FormLayout.h"
#include "monitor/window/KeyRuleFilter.h"
#include "monitor/window/KeyRules.h"
#include "monitor/window/RecipientListEditor.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>

using namespace FormIndex;

void frmTavisent::buildLists()
{
    // Row i describes Image2[i], so the rows keep the order of the picture indexes, and the table
    // needs a row for each element of Image2.
    const struct {
        bool add;
        const char* tip;
        int top;
        const char* caption;
        int captionTop;
    } images[] = {
        {true, "Add computer name to the list", 3090, "Add to List", 3225},
        {false, "Remove computer name from the list", 3480, "Remove", 3600},
        {true, "Add e-mail to the list", 4875, "Add to List", 4995},
        {false, "Remove e-mail from the list", 5280, "Remove", 5385},
    };
    for (size_t i = 0; i < m_ui->Image2.size(); ++i) {
        m_ui->Image2[i] = new QLabel(this);
        m_ui->Image2[i]->setObjectName(QStringLiteral("Image2_%1").arg(i));
        m_ui->Image2[i]->setPixmap(QPixmap::fromImage(ListImage(images[i].add, Px(480))));
        m_ui->Image2[i]->setToolTip(QString::fromLatin1(images[i].tip));
        m_ui->Image2[i]->setGeometry(TwipRect(1800, images[i].top, 480, 480));
        m_ui->Image2[i]->setCursor(Qt::PointingHandCursor);
        m_ui->Image2Captions[i] =
            MakeCaption(this, QString::fromLatin1(images[i].caption), 960, images[i].captionTop);
    }

    // Each list with its box and its two pictures; a picture worked is a click on Image2 by its index.
    const struct {
        Text1Index box;
        Image2Index add, remove;
    } lists[] = {{ComputerName, AddComputer, RemoveComputer}, {EmailAddress, AddAddress, RemoveAddress}};
    // The same i picks the List1 entry and the recipients entry, which is what lets Image2_Click
    // find an editor by Computers or Addresses.
    for (size_t i = 0; i < m_ui->recipients.size(); ++i) {
        const auto& l = lists[i];
        auto* editor = new RecipientListEditor(m_ui->Text1[l.box], m_ui->Image2[l.add],
                                               m_ui->Image2[l.remove], m_ui->List1[i], this);
        m_ui->recipients[i] = editor;
        // l is captured by value because the signal arrives after this local table is gone.
        connect(editor, &RecipientListEditor::clicked, this, [this, l](RecipientListEditor::Picture picture) {
            Image2_Click(int16_t(picture == RecipientListEditor::Picture::Add ? l.add : l.remove));
        });
    }

    auto* rules = new KeyRuleFilter(this);
    for (int i : {1, 3, 5, 7})
        rules->Watch(m_ui->Text1[size_t(i)],
                     [this, i](int& KeyAscii) { Text1_KeyPress(int16_t(i), KeyAscii); });
    const auto combo = [this](int& KeyAscii) { Combo1_KeyPress(CheckPerformance, KeyAscii); };
    rules->Watch(m_ui->Combo1[CheckPerformance], combo);
    // lineEdit() is null for a combo that cannot be edited; where there is one, it gets the same
    // handler as the combo itself.
    if (m_ui->Combo1[CheckPerformance]->lineEdit())
        rules->Watch(m_ui->Combo1[CheckPerformance]->lineEdit(), combo);
}

void frmTavisent::Image2_Click(int16_t Index)
{
    // Picture indexes below AddAddress belong to the computers and the others to the addresses, so
    // RemoveAddress works on the second editor.
    RecipientListEditor* list = m_ui->recipients.at(Index < AddAddress ? Computers : Addresses);
    if (Index == AddComputer || Index == AddAddress) {
        if (list->Add() == RecipientListEditor::Added::Duplicate)
            MsgBox(QStringLiteral("Duplicated record"), Vb::vbCritical, QStringLiteral("Tavisent"));
    } else if (Index == RemoveComputer || Index == RemoveAddress) {
        list->Remove();
    }
    // Whatever the click did, the next alert reads the lists as they are now.
    m_settings.RebuildListTexts();
}

void frmTavisent::Text1_KeyPress(int16_t Index, int& KeyAscii)
{
    const KeyRules::Outcome o = KeyRules::TextKeyPress(Index, KeyAscii);
    KeyAscii = o.keyAscii;
    if (o.beep)
        SystemBeep();
}

void frmTavisent::Combo1_KeyPress(int16_t Index, int& KeyAscii)
{
    // The combo's rule also weighs the text it holds at this moment. Combo1 has one element, so
    // at() throws for an index other than 0.
    const KeyRules::Outcome o =
        KeyRules::ComboKeyPress(Index, KeyAscii, m_ui->Combo1.at(size_t(Index))->currentText());
    KeyAscii = o.keyAscii;
    if (o.beep)
        SystemBeep();
}
