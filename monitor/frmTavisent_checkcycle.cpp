#include "frmTavisent.h"

#include "Clock.h"
#include "DateFormats.h"

void frmTavisent::buildCheckCycle() {}

void frmTavisent::Command1_Click(int16_t) {}

void frmTavisent::DisableControls() {}

void frmTavisent::EnableControls() {}

void frmTavisent::Timer1_Timer() {}

void frmTavisent::Timer3_Timer() { SetStatusPanelText(4, FormatTime12(CurrentClock().Now())); }
