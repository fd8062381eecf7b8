/*
 * Gives labels that act as buttons, menus or status panels a role, name, state and press action
 * for screen readers. Roles, subjects and marks are kept as properties on the widgets; a factory
 * registered with Qt reads the role and makes a matching interface, which looks up the rest when
 * asked. A press from a reader becomes mouse events posted to the label, so it takes the same path
 * as the mouse. Apart from that, captioned controls get Alt shortcuts with letters that do not
 * clash.
 */
#include "monitor/window/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>

#include <memory>

namespace
{

// The role and the panel's subject ride on the label itself, so the interface Qt makes for it
// (whenever a reader first asks) finds them.
const char* const kRoleProperty = "tavisentLabelRole";
const char* const kPanelProperty = "tavisentPanelSubject";
const char* const kMarkedProperty = "tavisentMarked";

// A status panel has no case of its own and leaves the switch as static text.
QAccessible::Role qtRole(LabelRole role)
{
    switch (role) {
    case LabelRole::Button:
        return QAccessible::Button;
    case LabelRole::MenuButton:
        return QAccessible::ButtonMenu;
    case LabelRole::MenuItem:
        return QAccessible::MenuItem;
    case LabelRole::Separator:
        return QAccessible::Separator;
    case LabelRole::StatusPanel:
        break;
    }
    return QAccessible::StaticText;
}

// Works a label the way the mouse does: the hover menu drops down on the pointer passing over its
// title, and an entry or a picture answers a click.
void pressLabel(QLabel* label, LabelRole role)
{
    // The middle of the label, so the position is inside it: a label of 100 by 20 gives (50, 10).
    const QPointF at = QRectF(label->rect()).center();
    const QPointF global = label->mapToGlobal(at);
    if (role == LabelRole::MenuButton) {
        // postEvent takes ownership of the event, so it must be on the heap, and delivers it after
        // this function has returned.
        QCoreApplication::postEvent(label, new QMouseEvent(QEvent::MouseMove, at, global, Qt::NoButton,
                                                           Qt::NoButton, Qt::NoModifier));
        return;
    }
    QCoreApplication::postEvent(label, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
    // Posted after the press and delivered in that order. The left button is the one that changed,
    // but none is held any more, hence NoButton for the buttons still down.
    QCoreApplication::postEvent(label, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
}

// The accessible interface of a label with a role. What it does not answer itself goes to
// QAccessibleWidget.
class RoleLabel final : public QAccessibleWidget
{
public:
    RoleLabel(QLabel* label, LabelRole role) : QAccessibleWidget(label, qtRole(role)), m_role(role) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (m_role == LabelRole::Separator)
            return {}; // heard as a separator, not as its dashes
        // The subject goes before the text, so a panel "State" showing "Running" is read as
        // "State: Running".
        if (m_role == LabelRole::StatusPanel)
            return widget()->property(kPanelProperty).toString() + QStringLiteral(": ") + label()->text();
        // A given name wins over the text shown, which matters for a label that shows a picture
        // and has no text.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        return label()->text().trimmed();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The mark set by MarkMenuEntry is reported as focus and selection, whether or not the
        // label has the keyboard focus. The two flags must match those announced there.
        if (widget()->property(kMarkedProperty).toBool()) {
            s.focused = true;
            s.selected = true;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        // The press action goes first, ahead of those the base class offers.
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && pressable() && widget()->isEnabled())
            pressLabel(label(), m_role);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the constructor takes a QLabel.
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    bool pressable() const
    {
        return m_role == LabelRole::Button || m_role == LabelRole::MenuButton ||
               m_role == LabelRole::MenuItem;
    }

    LabelRole m_role;
};

// Returning null tells Qt that this factory has no interface for the object, so Qt goes on to its
// others. Labels are settled in the first branch and do not reach the window test.
QAccessibleInterface* roleFactory(const QString&, QObject* object)
{
    if (auto* label = qobject_cast<QLabel*>(object)) {
        const QVariant role = label->property(kRoleProperty);
        // An unset property is an invalid QVariant, which keeps a label without a role apart from
        // one whose role is stored as 0.
        return role.isValid() ? new RoleLabel(label, LabelRole(role.toInt())) : nullptr;
    }
    if (auto* window = qobject_cast<QWidget*>(object);
        window && window->property(kWindowRoleProperty).toBool())
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

void installRoles()
{
    // The initialiser of a function's static runs once, so the factory is registered a single time
    // however many widgets get a role.
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setRole(QLabel* label, LabelRole role)
{
    // Qt keeps an interface once it has made it, so the role should be set before a reader first
    // asks about the label.
    installRoles();
    label->setProperty(kRoleProperty, int(role));
}

} // namespace

void ActAsWindow(QWidget* window)
{
    installRoles();
    window->setProperty(kWindowRoleProperty, true);
}

void LabelControl(QWidget* control, QLabel* caption)
{
    // The name is taken from the caption as it reads now; a later change of the caption does not
    // reach it.
    control->setAccessibleName(caption->text().trimmed());
    caption->setBuddy(control);
}

void NameControl(QWidget* control, const QString& name)
{
    control->setAccessibleName(name);
}

void GiveLabelRole(QLabel* label, LabelRole role, const QString& name)
{
    setRole(label, role);
    // An empty name leaves the label's accessible name alone, and RoleLabel falls back to the text
    // when there is none.
    if (!name.isEmpty())
        label->setAccessibleName(name);
}

void NamePanelForScreenReaders(QLabel* panel, int index)
{
    // The index picks the subject, so it must be from 0 to 3: 1 gives "State".
    static const char* const subjects[] = {"User", "State", "Date", "Time"};
    panel->setProperty(kPanelProperty, QString::fromLatin1(subjects[index]));
    setRole(panel, LabelRole::StatusPanel);
}

void MarkMenuEntry(QLabel* entry, bool marked)
{
    // An unset mark reads as false. Returning when nothing changes keeps a reader from hearing the
    // same entry again.
    if (entry->property(kMarkedProperty).toBool() == marked)
        return;
    // Set before the events go out, because a reader answering them asks state(), which reads this
    // property.
    entry->setProperty(kMarkedProperty, marked);
    // These flags say which states changed, not their new values, so both are true when a mark is
    // removed as well.
    QAccessible::State changed;
    changed.focused = true;
    changed.selected = true;
    QAccessibleStateChangeEvent state(entry, changed);
    QAccessible::updateAccessibility(&state);
    // An entry losing its mark sends no focus event; the entry that gains one does.
    if (marked) {
        QAccessibleEvent focus(entry, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// Each caption in turn takes its first letter from A to Z that is still free, so earlier captions
// have first choice. With "S" taken, "Server" gets E, "Sender" gets N and "User" gets U. A caption
// with no free letter gets a null QChar, which keeps the result in step with the captions.
std::vector<QChar> FreeAltLetters(const QStringList& captions, const QString& taken)
{
    QString used = taken.toUpper();
    std::vector<QChar> letters;
    for (const QString& caption : captions) {
        QChar chosen;
        for (const QChar c : caption) {
            const QChar upper = c.toUpper();
            // Digits, blanks and letters outside A to Z are passed over.
            if (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z') && !used.contains(upper)) {
                chosen = upper;
                used += upper;
                break;
            }
        }
        letters.push_back(chosen);
    }
    return letters;
}

void GiveAltKeys(QWidget* window, const std::vector<CaptionedControl>& controls, const QString& taken)
{
    QStringList captions;
    for (const CaptionedControl& c : controls)
        captions << c.caption->text();
    const std::vector<QChar> letters = FreeAltLetters(captions, taken);
    for (size_t i = 0; i < controls.size(); ++i) {
        // No letter was free for this caption, so its control gets no shortcut.
        if (letters[i].isNull())
            continue;
        // The window is the shortcut's parent and deletes it.
        auto* key = new QShortcut(QKeySequence(QStringLiteral("Alt+") + letters[i]), window);
        key->setObjectName(QStringLiteral("altKey_") + controls[i].control->objectName());
        key->setContext(Qt::WindowShortcut);
        // As a caption's key always did: the focus goes to the control; a check box is switched
        // with Space from there.
        QPointer<QWidget> control = controls[i].control;
        // The QPointer turns null if the control is deleted before the window, so the key then
        // does nothing; the same goes for a control that is disabled or hidden.
        QObject::connect(key, &QShortcut::activated, window, [control] {
            if (control && control->isEnabled() && control->isVisible())
                control->setFocus(Qt::ShortcutFocusReason);
        });
    }
}
