#pragma once

// Included by every header of the user-interface layer. The layers below refuse it: their header
// checks meet TAVISENT_UI_HEADER, their own sources are compiled with TAVISENT_BELOW_UI.
#define TAVISENT_UI_HEADER
#ifdef TAVISENT_BELOW_UI
#error "this source is below the user interface and may not include its headers"
#endif
