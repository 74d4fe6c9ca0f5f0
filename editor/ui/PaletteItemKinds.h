#pragma once
// The palette items a page makes by its entries' kind codes: group items (in the page's group,
// -1 for none), swatch-detail items and model items. Null for any other kind; a new item has no
// reference yet.

#include <cstdint>

class cPaletteItemWinProc;

cPaletteItemWinProc* CreatePaletteItemOfKind(uint32_t kind, uint32_t pageGroup);
