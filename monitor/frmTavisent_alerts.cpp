#include "frmTavisent.h"

void frmTavisent::SendAlert() {}

void frmTavisent::Timer2_Timer() {}
