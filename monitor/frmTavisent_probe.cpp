#include "frmTavisent.h"

void frmTavisent::buildProbe() {}

void frmTavisent::Timer4_Timer() {}
