/*
 * Defines the window's list set-up and picture-click handler with empty bodies, so calling either
 * changes no state.
 */
#include "frmTavisent.h"

void frmTavisent::buildLists() {}

void frmTavisent::Image2_Click(int16_t) {}
