#include "monitor/window/LabelMenu.h"

#include "monitor/window/Accessibility.h"
#include "monitor/window/FormLayout.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace
{

const QColor kLightBlue(128, 128, 255);
const QColor kNavy(0, 0, 128);

struct MenuEntry {
    int index;
    const char* caption;
    int left, top, width, height;
};

// Top to bottom as the menu drops down; the indexes are the array's, not the order on screen.
const MenuEntry kEntries[] = {
    {0, "File", 120, 0, 735, 255},
    {1, "  Open Log", 430, 240, 1095, 210},
    {2, "  Delete Log", 430, 450, 1095, 210},
    {5, "  Create Log", 430, 660, 1095, 210},
    {6, "------------------------", 430, 870, 1095, 120},
    {7, "  Performance", 430, 990, 1095, 210},
    {8, "  Delete P/Log", 430, 1200, 1095, 210},
    {3, "------------------------", 435, 1410, 1095, 120},
    {10, "  About", 435, 1530, 1095, 210},
    {4, "  Exit", 435, 1740, 1095, 210},
    {9, "  Display Links", 4080, 3360, 1095, 210},
};

bool isSeparator(int index)
{
    return index == 3 || index == 6;
}

void setBackground(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
}

} // namespace

LabelMenu::LabelMenu(QWidget* window) : QObject(window), m_window(window)
{
    const QColor text = window->palette().color(QPalette::HighlightedText);
    for (const MenuEntry& e : kEntries) {
        auto* l = new QLabel(window);
        // What a screen reader hears it as goes first: the text set after is told as this role's.
        GiveLabelRole(l, e.index == 0           ? LabelRole::MenuButton
                         : isSeparator(e.index) ? LabelRole::Separator
                                                : LabelRole::MenuItem);
        l->setText(QString::fromLatin1(e.caption));
        l->setObjectName(QStringLiteral("lblMenu_%1").arg(e.index));
        l->setGeometry(TwipRect(e.left, e.top, e.width, e.height));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, text);
        l->setPalette(p);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        if (e.index == 0) {
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
            l->setAlignment(Qt::AlignCenter);
            l->setAutoFillBackground(false);
        } else {
            l->setAutoFillBackground(true);
            setBackground(l, kLightBlue);
            l->setAlignment(isSeparator(e.index) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
            l->hide();
        }
        m_labels[size_t(e.index)] = l;
    }
    for (QLabel* l : m_labels)
        l->raise();

    // Entries top to bottom as the menu drops down, separators passed over; "  Display Links", under
    // the computer list, comes last.
    for (size_t i = 1; i < m_labels.size(); ++i)
        if (!isSeparator(int(i)))
            m_keyOrder.push_back(int16_t(i));
    std::stable_sort(m_keyOrder.begin(), m_keyOrder.end(), [this](int16_t a, int16_t b) {
        return m_labels[size_t(a)]->y() < m_labels[size_t(b)]->y();
    });
}

QLabel* LabelMenu::Label(int16_t Index) const
{
    return m_labels.at(size_t(Index));
}

bool LabelMenu::IsOpen() const
{
    return m_labels[1]->isVisibleTo(m_window);
}

void LabelMenu::lblMenu_MouseMove(int16_t Index)
{
    if (Index == 0) {
        for (size_t i = 1; i < m_labels.size(); ++i)
            m_labels[i]->show();
        return;
    }
    for (size_t i = 1; i < m_labels.size(); ++i) {
        setBackground(m_labels[i], kLightBlue);
        MarkMenuEntry(m_labels[i], false);
    }
    if (!isSeparator(Index)) {
        setBackground(m_labels.at(size_t(Index)), kNavy);
        // The keys hold the title, so a screen reader hears the entry they marked as the focus.
        if (m_byKeys)
            MarkMenuEntry(m_labels.at(size_t(Index)), true);
    }
}

void LabelMenu::Hide()
{
    for (size_t i = 1; i < m_labels.size(); ++i) {
        m_labels[i]->hide();
        MarkMenuEntry(m_labels[i], false);
    }
}

void LabelMenu::lblMenu_Click(int16_t Index)
{
    // The log commands close the menu after they are done; Exit, About and Display Links leave it.
    switch (Index) {
    case 1:
        emit openLog(Log::Events);
        Hide();
        break;
    case 2:
        emit deleteLog(Log::Events);
        Hide();
        break;
    case 4:
        emit exit();
        break;
    case 5:
        emit createLog();
        Hide();
        break;
    case 7:
        emit openLog(Log::PageLoads);
        Hide();
        break;
    case 8:
        emit deleteLog(Log::PageLoads);
        Hide();
        break;
    case 9:
        emit displayLinks();
        break;
    case 10:
        emit about();
        break;
    default:
        break;
    }
}

bool LabelMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_labels[0] && keysEvent(event))
        return true;
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (watched == m_labels[i])
            return mouseEvent(int16_t(i), event);
    return false;
}

bool LabelMenu::mouseEvent(int16_t index, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        lblMenu_MouseMove(index);
        return true; // the window beneath must not take it as a move over its free surface
    }
    if (event->type() == QEvent::MouseButtonPress)
        return true; // the label keeps the press, so the release comes back to it
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton && Label(index)->rect().contains(m->position().toPoint()))
            lblMenu_Click(index);
        return true;
    }
    return false;
}

bool LabelMenu::byKeys() const
{
    // The mouse may have closed it meanwhile.
    return m_byKeys && IsOpen();
}

void LabelMenu::ToggleByKeys()
{
    if (byKeys()) {
        closeByKeys();
        return;
    }
    m_focusBefore = m_window->focusWidget();
    m_byKeys = true;
    lblMenu_MouseMove(0);
    m_keyAt = 0;
    lblMenu_MouseMove(m_keyOrder.front());
    // The title holds the keyboard while the menu is open, so the arrows do not reach a box.
    m_labels[0]->setFocus(Qt::ShortcutFocusReason);
}

void LabelMenu::closeByKeys()
{
    m_byKeys = false;
    Hide();
    if (m_focusBefore && m_labels[0]->hasFocus())
        m_focusBefore->setFocus(Qt::ShortcutFocusReason);
}

int16_t LabelMenu::KeyEntry() const
{
    return byKeys() ? m_keyOrder.at(size_t(m_keyAt)) : int16_t(-1);
}

bool LabelMenu::keysEvent(QEvent* event)
{
    // The mouse closed a menu the keys opened: the keyboard goes back where it was.
    if (m_byKeys && !byKeys() && event->type() == QEvent::KeyPress) {
        closeByKeys();
        return true;
    }
    if (!byKeys())
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Tabbing or clicking away closes it; a box a command shows leaves it to the command.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason)
            closeByKeys();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int count = int(m_keyOrder.size());
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
        m_keyAt = (m_keyAt + 1) % count;
        break;
    case Qt::Key_Up:
        m_keyAt = (m_keyAt + count - 1) % count;
        break;
    case Qt::Key_Home:
        m_keyAt = 0;
        break;
    case Qt::Key_End:
        m_keyAt = count - 1;
        break;
    case Qt::Key_Escape:
        closeByKeys();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const int16_t entry = KeyEntry();
        m_byKeys = false;
        lblMenu_Click(entry);
        // The command ends as a click's does; the keyboard goes back where it was.
        if (m_focusBefore && m_window->isVisible() && !IsOpen())
            m_focusBefore->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    default:
        return true; // nothing else reaches a box behind the menu
    }
    lblMenu_MouseMove(KeyEntry());
    return true;
}
