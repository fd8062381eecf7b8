#include "frmTavisent.h"
#include "frmTavisentControls.h"

#include "FormIndex.h"

#include "FormControls.h"
#include "TextRules.h"

#include "FormLayout.h"
#include "KeyRules.h"
#include "ListText.h"
#include "MsgBox.h"
#include "RecipientListEditor.h"
#include "SystemBeep.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

using namespace FormIndex;

namespace
{

// A round green button with a plus (add) or a red one with a minus (remove), 32 pixels square.
QPixmap listPicture(bool add)
{
    const int size = Px(480);
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor face = add ? QColor(46, 160, 67) : QColor(200, 45, 45);
    QRadialGradient shine(QPointF(size * 0.35, size * 0.3), size * 0.7);
    shine.setColorAt(0, face.lighter(150));
    shine.setColorAt(1, face.darker(120));
    p.setPen(QPen(face.darker(180), 1.5));
    p.setBrush(shine);
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    p.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap));
    const qreal c = size / 2.0, arm = size * 0.24;
    p.drawLine(QPointF(c - arm, c), QPointF(c + arm, c));
    if (add)
        p.drawLine(QPointF(c, c - arm), QPointF(c, c + arm));
    return pm;
}

} // namespace

void frmTavisent::buildLists()
{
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
        m_ui->Image2[i]->setPixmap(listPicture(images[i].add));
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
    for (size_t i = 0; i < m_ui->recipients.size(); ++i) {
        const auto& l = lists[i];
        auto* editor = new RecipientListEditor(m_ui->Text1[l.box], m_ui->Image2[l.add],
                                               m_ui->Image2[l.remove], m_ui->List1[i], this);
        m_ui->recipients[i] = editor;
        connect(editor, &RecipientListEditor::clicked, this, [this, l](RecipientListEditor::Picture picture) {
            Image2_Click(int16_t(picture == RecipientListEditor::Picture::Add ? l.add : l.remove));
        });
    }

    for (int i : {1, 3, 5, 7})
        m_ui->Text1[size_t(i)]->installEventFilter(this);
    m_ui->Combo1[CheckPerformance]->installEventFilter(this);
    if (m_ui->Combo1[CheckPerformance]->lineEdit())
        m_ui->Combo1[CheckPerformance]->lineEdit()->installEventFilter(this);
}

void frmTavisent::Image2_Click(int16_t Index)
{
    RecipientListEditor* list = m_ui->recipients.at(Index < AddAddress ? Computers : Addresses);
    if (Index == AddComputer || Index == AddAddress) {
        if (list->Add() == RecipientListEditor::Added::Duplicate)
            MsgBox(QStringLiteral("Duplicated record"), Vb::vbCritical, QStringLiteral("Tavisent"));
    } else if (Index == RemoveComputer || Index == RemoveAddress) {
        list->Remove();
    }
    // Whatever the click did, the next alert reads the lists as they are now.
    NetSendList = ListText::Join(m_ui->recipients[Computers]->Entries());
    EmailList = ListText::Join(m_ui->recipients[Addresses]->Entries());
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
    const KeyRules::Outcome o =
        KeyRules::ComboKeyPress(Index, KeyAscii, m_ui->Combo1.at(size_t(Index))->currentText());
    KeyAscii = o.keyAscii;
    if (o.beep)
        SystemBeep();
}

bool frmTavisent::listsEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_rewritingKey)
        return false;

    int textIndex = -1;
    for (int i : {1, 3, 5, 7})
        if (watched == m_ui->Text1[size_t(i)])
            textIndex = i;
    const bool combo =
        watched == m_ui->Combo1[CheckPerformance] ||
        (m_ui->Combo1[CheckPerformance]->lineEdit() && watched == m_ui->Combo1[CheckPerformance]->lineEdit());
    if (textIndex < 0 && !combo)
        return false;

    auto* key = static_cast<QKeyEvent*>(event);
    // Only typed characters go through the rules: not keys without a character (arrows, Delete), not
    // focus moves, not shortcuts such as Ctrl+V (pasted text is not changed).
    // Delete arrives with the character 127 on X11; it is an editing key, not a typed character.
    // A character beyond the 16-bit range arrives as two halves; it is one typed character.
    const QList<uint> typedText = key->text().toUcs4();
    if (typedText.size() != 1 || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        key->key() == Qt::Key_Delete || typedText.at(0) == 127)
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        return false;
    // Characters beyond the single-byte range meet the same rules: the digit-only boxes refuse
    // them with the beep, the case rules leave them as typed.
    const int typed = int(typedText.at(0));

    int keyAscii = typed;
    if (combo)
        Combo1_KeyPress(0, keyAscii);
    else
        Text1_KeyPress(int16_t(textIndex), keyAscii);
    if (keyAscii == typed)
        return false;
    if (keyAscii != 0) {
        // The box receives the replaced character as if it had been typed.
        QKeyEvent replaced(QEvent::KeyPress, key->key(), mods, QString(QChar(keyAscii)), key->isAutoRepeat());
        m_rewritingKey = true;
        QCoreApplication::sendEvent(watched, &replaced);
        m_rewritingKey = false;
    }
    return true;
}
