#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/window/FormIndex.h"
#include "monitor/window/WaylandSession.h"

#include <QCheckBox>

using namespace FormIndex;

// Under a native Wayland session "Window On Top" is greyed and says why, since the compositor would
// not keep the window up whatever the program asked; the saved place is kept as it was loaded
// (SaveSettings), since the window is never told where the compositor put it.
void frmTavisent::fitToDesktop()
{
    m_abilities = CurrentWindowAbilities();
    if (!m_abilities.keepsOnTop) {
        m_ui->Check1[AppOnTop]->setEnabled(false);
        m_ui->Check1[AppOnTop]->setToolTip(OnTopUnavailableTip());
    }
}

bool frmTavisent::settingEnabled(const QWidget* control, bool enabled) const
{
    return enabled && (m_abilities.keepsOnTop || control != m_ui->Check1[AppOnTop]);
}
