#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/window/FocusBorder.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/LabelMenu.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>

using namespace FormIndex;

// The window from the keyboard, the mouse's ways left as they are: the label menu opens with Alt+F or
// F10 (LabelMenu walks it); the extras' menu opens with the Menu key or Shift+F10; the add and remove
// pictures sit in the tab order after their box (RecipientListEditor answers their keys); a list
// shows that it has the focus.

void frmTavisent::buildKeys()
{
    const auto shortcut = [this](const QKeySequence& keys, const char* name, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setObjectName(QLatin1String(name));
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    const auto toggleLabelMenu = [this] { m_ui->lblMenu->ToggleByKeys(); };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_F), "keyLabelMenu", toggleLabelMenu);
    shortcut(QKeySequence(Qt::Key_F10), "keyLabelMenuF10", toggleLabelMenu);
    shortcut(QKeySequence(Qt::Key_Menu), "keyExtrasMenu", &frmTavisent::showContextMenuByKeys);
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), "keyExtrasMenuShiftF10",
             &frmTavisent::showContextMenuByKeys);

    // Each picture right after its box, before its list.
    setTabOrder(m_ui->Text1[ComputerName], m_ui->Image2[AddComputer]);
    setTabOrder(m_ui->Image2[AddComputer], m_ui->Image2[RemoveComputer]);
    setTabOrder(m_ui->Image2[RemoveComputer], m_ui->List1[Computers]);
    setTabOrder(m_ui->Text1[EmailAddress], m_ui->Image2[AddAddress]);
    setTabOrder(m_ui->Image2[AddAddress], m_ui->Image2[RemoveAddress]);
    setTabOrder(m_ui->Image2[RemoveAddress], m_ui->List1[Addresses]);

    for (QListWidget* list : m_ui->List1)
        ShowFocusBorder(list);
}

void frmTavisent::showContextMenuByKeys()
{
    QWidget* at = focusWidget();
    const QPoint where =
        at && at != this ? at->mapToGlobal(QPoint(0, at->height())) : mapToGlobal(rect().center());
    m_ui->mnuContext->popup(where);
    // The first entry is chosen at once, so Enter takes it as the arrows move on from it.
    if (!m_ui->mnuContext->actions().isEmpty())
        m_ui->mnuContext->setActiveAction(m_ui->mnuContext->actions().first());
}
