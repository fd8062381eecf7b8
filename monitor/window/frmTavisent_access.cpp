#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/window/Accessibility.h"
#include "monitor/window/FocusRing.h"
#include "monitor/window/FormIndex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace FormIndex;

// The window as a screen reader and a keyboard meet it. Every control the keyboard reaches is named
// after its caption (the captions are labels of their own, beside their controls), and the pictures
// say they are buttons (LabelMenu gives its labels their roles, buildStatusBar the panels theirs).
// The check boxes and pictures show their focus in the captions' colour, and each caption's
// control has an Alt key where a letter of the caption is free. Nothing here changes how the window
// looks without the focus, nor any caption's text.
void frmTavisent::buildAccessibility()
{
    Controls& ui = *m_ui;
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
    if (QLineEdit* typed = ui.Combo1[CheckPerformance]->lineEdit())
        NameControl(typed, ui.Combo1[CheckPerformance]->accessibleName());
    NameControl(ui.List1[Computers], QStringLiteral("Computer list"));
    NameControl(ui.List1[Addresses], QStringLiteral("E-Mail address list"));

    // Start and Stop hold Alt+S and Alt+T in their captions, the hover menu Alt+F.
    GiveAltKeys(this, captioned, QStringLiteral("STF"));

    for (size_t i = 0; i < ui.Image2.size(); ++i) {
        const bool add = i == AddComputer || i == AddAddress;
        GiveLabelRole(ui.Image2[i], LabelRole::Button,
                      add ? QStringLiteral("Add to list") : QStringLiteral("Remove from list"));
        // The frame the picture draws round itself while it has the focus, in the captions' colour.
        QPalette p = ui.Image2[i]->palette();
        p.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
        ui.Image2[i]->setPalette(p);
    }
    for (QCheckBox* box : ui.Check1)
        ShowFocusRing(box);
}
