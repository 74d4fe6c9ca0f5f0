/*
 * Turns a kind code into a newly allocated item; only group items use pageGroup, and callers must
 * be ready for null when the kind is unknown.
 */
#include "editor/ui/PaletteItemKinds.h"

#include "editor/ui/PaletteGroupItem.h"
#include "editor/ui/PaletteModelItem.h"
#include "editor/ui/PaletteSwatchDetailItem.h"

cPaletteItemWinProc* CreatePaletteItemOfKind(uint32_t kind, uint32_t pageGroup)
{
    switch (kind)
    {
    case cPaletteGroupItem::kKind:
        return new cPaletteGroupItem(pageGroup);
    case cPaletteSwatchDetailItem::kKind:
        return new cPaletteSwatchDetailItem;
    case cPaletteModelItem::kKind:
        return new cPaletteModelItem;
    default:
        return nullptr;
    }
}
