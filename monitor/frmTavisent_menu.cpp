/*
 * Defines the label menu's set-up, click, mouse-move and hide methods with empty bodies, so
 * calling them changes no state.
 */
#include "frmTavisent.h"

void frmTavisent::buildMenu() {}

void frmTavisent::lblMenu_Click(int16_t) {}

void frmTavisent::lblMenu_MouseMove(int16_t) {}

void frmTavisent::HideMenu() {}
