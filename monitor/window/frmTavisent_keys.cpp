#include "frmTavisent.h"
#include "frmTavisentControls.h"

#include "FormIndex.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>

#include <algorithm>

using namespace FormIndex;

// The window from the keyboard, the mouse's ways left as they are: the label menu opens with Alt+F or
// F10 and is worked with the arrow keys, Enter and Esc; the extras' menu opens with the Menu key or
// Shift+F10; the add and remove pictures sit in the tab order and answer Space; Enter in a list's box
// adds what it holds; a list shows that it has the focus.

namespace
{

bool isSeparator(size_t index)
{
    return index == 3 || index == 6;
}

void showFocus(QLabel* picture, bool focused)
{
    picture->setFrameStyle(focused ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
}

} // namespace

void frmTavisent::buildKeys()
{
    const auto shortcut = [this](const QKeySequence& keys, const char* name, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setObjectName(QLatin1String(name));
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_F), "keyLabelMenu", &frmTavisent::toggleLabelMenuByKeys);
    shortcut(QKeySequence(Qt::Key_F10), "keyLabelMenuF10", &frmTavisent::toggleLabelMenuByKeys);
    shortcut(QKeySequence(Qt::Key_Menu), "keyExtrasMenu", &frmTavisent::showExtrasMenuByKeys);
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), "keyExtrasMenuShiftF10",
             &frmTavisent::showExtrasMenuByKeys);

    // Entries top to bottom as the menu drops down, separators passed over; "  Display Links", under
    // the computer list, comes last.
    for (size_t i = 1; i < m_ui->lblMenu.size(); ++i)
        if (!isSeparator(i))
            m_menuKeyOrder.push_back(int16_t(i));
    std::stable_sort(m_menuKeyOrder.begin(), m_menuKeyOrder.end(), [this](int16_t a, int16_t b) {
        return m_ui->lblMenu[size_t(a)]->y() < m_ui->lblMenu[size_t(b)]->y();
    });

    // Each picture right after its box, before its list.
    for (QLabel* picture : m_ui->Image2)
        picture->setFocusPolicy(Qt::TabFocus); // a click works them as before, without taking the focus
    setTabOrder(m_ui->Text1[ComputerName], m_ui->Image2[AddComputer]);
    setTabOrder(m_ui->Image2[AddComputer], m_ui->Image2[RemoveComputer]);
    setTabOrder(m_ui->Image2[RemoveComputer], m_ui->List1[Computers]);
    setTabOrder(m_ui->Text1[EmailAddress], m_ui->Image2[AddAddress]);
    setTabOrder(m_ui->Image2[AddAddress], m_ui->Image2[RemoveAddress]);
    setTabOrder(m_ui->Image2[RemoveAddress], m_ui->List1[Addresses]);

    for (QListWidget* list : m_ui->List1) {
        list->setStyleSheet(QStringLiteral("QListWidget:focus { border: 2px solid palette(highlight); }"));
        list->installEventFilter(this);
    }
}

bool frmTavisent::labelMenuByKeys() const
{
    // The mouse may have closed it meanwhile.
    return m_menuByKeys && m_ui->lblMenu[1]->isVisibleTo(this);
}

void frmTavisent::toggleLabelMenuByKeys()
{
    if (labelMenuByKeys()) {
        closeLabelMenuByKeys();
        return;
    }
    m_menuFocusBefore = focusWidget();
    m_menuByKeys = true;
    lblMenu_MouseMove(0);
    m_menuKeyAt = 0;
    lblMenu_MouseMove(m_menuKeyOrder.front());
    // The title holds the keyboard while the menu is open, so the arrows do not reach a box.
    m_ui->lblMenu[0]->setFocus(Qt::ShortcutFocusReason);
}

void frmTavisent::closeLabelMenuByKeys()
{
    m_menuByKeys = false;
    HideMenu();
    if (m_menuFocusBefore && m_ui->lblMenu[0]->hasFocus())
        m_menuFocusBefore->setFocus(Qt::ShortcutFocusReason);
}

int16_t frmTavisent::labelMenuKeyEntry() const
{
    return labelMenuByKeys() ? m_menuKeyOrder.at(size_t(m_menuKeyAt)) : int16_t(-1);
}

void frmTavisent::showExtrasMenuByKeys()
{
    QWidget* at = focusWidget();
    const QPoint where =
        at && at != this ? at->mapToGlobal(QPoint(0, at->height())) : mapToGlobal(rect().center());
    m_ui->mnuContext->popup(where);
    // The first entry is chosen at once, so Enter takes it as the arrows move on from it.
    if (!m_ui->mnuContext->actions().isEmpty())
        m_ui->mnuContext->setActiveAction(m_ui->mnuContext->actions().first());
}

bool frmTavisent::keysEvent(QObject* watched, QEvent* event)
{
    // The mouse closed a menu the keys opened: the keyboard goes back where it was.
    if (watched == m_ui->lblMenu[0] && m_menuByKeys && !labelMenuByKeys() &&
        event->type() == QEvent::KeyPress) {
        closeLabelMenuByKeys();
        return true;
    }
    if (watched == m_ui->lblMenu[0] && labelMenuByKeys()) {
        if (event->type() == QEvent::FocusOut) {
            // Tabbing or clicking away closes it; a box a command shows leaves it to the command.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::MouseFocusReason)
                closeLabelMenuByKeys();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const int count = int(m_menuKeyOrder.size());
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Down:
            m_menuKeyAt = (m_menuKeyAt + 1) % count;
            break;
        case Qt::Key_Up:
            m_menuKeyAt = (m_menuKeyAt + count - 1) % count;
            break;
        case Qt::Key_Home:
            m_menuKeyAt = 0;
            break;
        case Qt::Key_End:
            m_menuKeyAt = count - 1;
            break;
        case Qt::Key_Escape:
            closeLabelMenuByKeys();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            const int16_t entry = labelMenuKeyEntry();
            m_menuByKeys = false;
            lblMenu_Click(entry);
            // The command ends as a click's does; the keyboard goes back where it was.
            if (m_menuFocusBefore && isVisible() && !m_ui->lblMenu[1]->isVisibleTo(this))
                m_menuFocusBefore->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        default:
            return true; // nothing else reaches a box behind the menu
        }
        lblMenu_MouseMove(labelMenuKeyEntry());
        return true;
    }

    for (size_t i = 0; i < m_ui->Image2.size(); ++i) {
        if (watched != m_ui->Image2[i])
            continue;
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            showFocus(m_ui->Image2[i], event->type() == QEvent::FocusIn);
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
                   !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            Image2_Click(int16_t(i));
            return true;
        }
        return false;
    }

    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_ui->Text1[ComputerName]) {
                Image2_Click(AddComputer);
                return true;
            }
            if (watched == m_ui->Text1[EmailAddress]) {
                Image2_Click(AddAddress);
                return true;
            }
        }
    }

    // A list taking the focus marks an entry as current, without choosing it, so the focus shows.
    if (event->type() == QEvent::FocusIn) {
        for (QListWidget* list : m_ui->List1) {
            if (watched == list && list->count() > 0 && !list->currentIndex().isValid())
                list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                        QItemSelectionModel::NoUpdate);
        }
    }
    return false;
}
