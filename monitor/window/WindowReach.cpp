/*
 * Makes the window's controls usable from the keyboard and known to screen readers. Typed
 * characters pass through the key rules before the boxes take them, shortcuts open the two menus,
 * and Tab is led through the add and remove pictures. Captions then give their controls names and
 * Alt keys. All of it works on controls that were built earlier, and the wiring hangs on the
 * window, so nothing here has to be kept by the caller.
 */
#include "monitor/window/WindowReach.h"

#include "monitor/window/Accessibility.h"
#include "monitor/window/FocusBorder.h"
#include "monitor/window/FocusRing.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/KeyRuleFilter.h"
#include "monitor/window/KeyRules.h"
#include "monitor/window/LabelMenu.h"
#include "monitor/window/WindowControls.h"
#include "monitor/window/WindowMenus.h"
#include "platform/ui/SystemBeep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>

using namespace FormIndex;

namespace
{

// KeyAscii is the typed character, which the handler may replace; 0 swallows it.
void Text1_KeyPress(int16_t Index, int& KeyAscii)
{
    // The rule's answer replaces the caller's character even when nothing changed, so the
    // reference always carries the final result back to the filter.
    const KeyRules::Outcome o = KeyRules::TextKeyPress(Index, KeyAscii);
    KeyAscii = o.keyAscii;
    if (o.beep)
        SystemBeep();
}

void Combo1_KeyPress(const QComboBox* combo, int16_t Index, int& KeyAscii)
{
    // Unlike the text boxes' rule, this one also depends on the text the combo box shows at that
    // moment.
    const KeyRules::Outcome o = KeyRules::ComboKeyPress(Index, KeyAscii, combo->currentText());
    KeyAscii = o.keyAscii;
    if (o.beep)
        SystemBeep();
}

void watchTypedKeys(const WindowControls& ui, QWidget* window)
{
    auto* rules = new KeyRuleFilter(window);
    for (int i : {1, 3, 5, 7})
        rules->Watch(ui.Text1[size_t(i)], [i](int& KeyAscii) { Text1_KeyPress(int16_t(i), KeyAscii); });
    QComboBox* interval = ui.Combo1[CheckPerformance];
    // Holds the pointer, not the text, so the rule sees the current entry at each key.
    const auto combo = [interval](int& KeyAscii) { Combo1_KeyPress(interval, CheckPerformance, KeyAscii); };
    rules->Watch(interval, combo);
    // An editable combo box has a line edit inside it, which gets the same handler; one that is
    // not editable returns null here.
    if (interval->lineEdit())
        rules->Watch(interval->lineEdit(), combo);
}

void giveKeys(const WindowControls& ui, QWidget* window)
{
    const auto shortcut = [window](const QKeySequence& keys, const char* name, auto slot) {
        auto* s = new QShortcut(keys, window);
        s->setObjectName(QLatin1String(name));
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, window, slot);
    };
    LabelMenu* labels = ui.lblMenu;
    // Captures the pointer alone, since the lambda outlives this call and its reference to the
    // controls. The menu must therefore exist by now, and one put in its place later would not be
    // followed.
    const auto toggleLabelMenu = [labels] { labels->ToggleByKeys(); };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_F), "keyLabelMenu", toggleLabelMenu);
    shortcut(QKeySequence(Qt::Key_F10), "keyLabelMenuF10", toggleLabelMenu);
    WindowMenus* menus = ui.menus;
    const auto contextByKeys = [window, menus] {
        // The menu opens at the lower left corner of the focused control: for a box 24 pixels
        // high, its local point (0, 24). With no focused control there is no such corner, and the
        // middle of the window serves.
        QWidget* at = window->focusWidget();
        const QPoint where = at && at != window ? at->mapToGlobal(QPoint(0, at->height()))
                                                : window->mapToGlobal(window->rect().center());
        menus->PopupContext(where, WindowMenus::By::Keys);
    };
    shortcut(QKeySequence(Qt::Key_Menu), "keyExtrasMenu", contextByKeys);
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), "keyExtrasMenuShiftF10", contextByKeys);

    // Each picture right after its box, before its list.
    QWidget::setTabOrder(ui.Text1[ComputerName], ui.Image2[AddComputer]);
    // Each call moves its second widget to just behind its first, so a chain is set from front to
    // end. Set backwards, moving a picture later would leave its list behind.
    QWidget::setTabOrder(ui.Image2[AddComputer], ui.Image2[RemoveComputer]);
    QWidget::setTabOrder(ui.Image2[RemoveComputer], ui.List1[Computers]);
    QWidget::setTabOrder(ui.Text1[EmailAddress], ui.Image2[AddAddress]);
    QWidget::setTabOrder(ui.Image2[AddAddress], ui.Image2[RemoveAddress]);
    QWidget::setTabOrder(ui.Image2[RemoveAddress], ui.List1[Addresses]);

    for (QListWidget* list : ui.List1)
        ShowFocusBorder(list);
}

// LabelMenu gives its labels their roles, StatusPanels the panels theirs.
void nameForScreenReaders(const WindowControls& ui, QWidget* window)
{
    // Captions are paired by hand because the indexes follow no pattern: Check1[AppOnTop] goes
    // with Label1[19]. The same pairs serve the names and the Alt keys below.
    const std::vector<CaptionedControl> captioned = {
        {ui.Text1[WebSite], ui.Label1[0]},           {ui.Text1[CheckMinutes], ui.Label1[1]},
        {ui.Combo1[CheckPerformance], ui.Label1[3]}, {ui.Check1[PlaySound], ui.Label1[5]},
        {ui.Check1[AppOnTop], ui.Label1[19]},        {ui.Check1[NetSend], ui.Label1[6]},
        {ui.Text1[ComputerName], ui.Label1[7]},      {ui.Check1[SendEmail], ui.Label1[8]},
        {ui.Text1[MailServer], ui.Label1[9]},        {ui.Text1[EmailAddress], ui.Label1[10]},
        {ui.Text1[MailSender], ui.Label1[11]},
    };
    for (const CaptionedControl& c : captioned)
        LabelControl(c.control, c.caption);
    // Comes after the loop, as it copies the name the combo box has by then.
    if (QLineEdit* typed = ui.Combo1[CheckPerformance]->lineEdit())
        NameControl(typed, ui.Combo1[CheckPerformance]->accessibleName());
    NameControl(ui.List1[Computers], QStringLiteral("Computer list"));
    NameControl(ui.List1[Addresses], QStringLiteral("E-Mail address list"));

    // Start and Stop hold Alt+S and Alt+T in their captions, the hover menu Alt+F.
    GiveAltKeys(window, captioned, QStringLiteral("STF"));

    for (size_t i = 0; i < ui.Image2.size(); ++i) {
        // Whatever is not one of the two add pictures is treated as a remove picture.
        const bool add = i == AddComputer || i == AddAddress;
        GiveLabelRole(ui.Image2[i], LabelRole::Button,
                      add ? QStringLiteral("Add to list") : QStringLiteral("Remove from list"));
        // The frame the picture draws round itself while it has the focus, in the captions' colour.
        QPalette p = ui.Image2[i]->palette();
        // Changes one colour in a copy of the picture's palette, so its other colours stay.
        p.setColor(QPalette::WindowText, window->palette().color(QPalette::HighlightedText));
        ui.Image2[i]->setPalette(p);
    }
    for (QCheckBox* box : ui.Check1)
        ShowFocusRing(box);
}

} // namespace

// Call once, when the controls, the label menu and the menus are all in place. A second call would
// register the same keys again, and Qt reports a key held by two enabled shortcuts as ambiguous
// instead of activating either.
void MakeReachable(WindowControls& ui, QWidget* window)
{
    watchTypedKeys(ui, window);
    giveKeys(ui, window);
    nameForScreenReaders(ui, window);
}
