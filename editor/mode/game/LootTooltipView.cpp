/*
 * Translates the editor's tooltip requests into calls on the game UI. Each request fetches the UI
 * anew, converts the item and templates into an inventory entry and loot records, and forwards the
 * remaining arguments as they came. One shared view serves both the palette items and the slot
 * windows.
 */
#include "editor/mode/game/LootTooltipView.h"

#include "app/kernel/NeighbourServices.h"
#include "editor/mode/game/LootInventoryEntries.h"
#include "editor/mode/game/LootPaletteItem.h"
#include "editor/mode/game/LootRecords.h"
#include "editor/mode/game/LootSlotHandlers.h"
#include "ui/flash/IGameUI.h"

IGameUI* cGameUILootTooltipView::UI() const
{
    // The table is read on each call, so a game UI set or replaced later is used without
    // installing the view again.
    return mpUI ? mpUI : gNeighbourServices.mGameUI;
}

void cGameUILootTooltipView::ShowEditorLootTooltip(const cLootItem& item, const cLootTemplate& record,
                                                   const cLootTemplate* compare, const float anchor[2],
                                                   const std::string& name, const std::u16string* label,
                                                   uint32_t colour, bool compareFlag, float (&next)[2])
{
    IGameUI* ui = UI();
    // The caller's next position stays as it was when there is no UI.
    if (!ui)
        return;
    const cInventoryEntry entry = MakeLootInventoryEntry(item, &record);
    const cLootRecord loot = MakeLootRecord(record, item.mFlair);
    if (compare)
    {
        // The compared template comes without an item, so the shown item's flair flag is used. The
        // record is local to this block, which is why the call is made inside it.
        const cLootRecord compared = MakeLootRecord(*compare, item.mFlair);
        ui->ShowEditorLootTooltip(entry, loot, &compared, anchor, name, label, colour, compareFlag, next);
    }
    else
        ui->ShowEditorLootTooltip(entry, loot, nullptr, anchor, name, label, colour, compareFlag, next);
}

void cGameUILootTooltipView::ShowEditorComparisonLootTooltip(const cLootItem& item, const cLootTemplate& compare,
                                                             const std::string& name, float (&next)[2],
                                                             const std::u16string& label, uint32_t colour)
{
    if (IGameUI* ui = UI())
        ui->ShowEditorComparisonLootTooltip(MakeLootInventoryEntry(item, &compare), MakeLootRecord(compare, item.mFlair),
                                            name, next, label, colour);
}

void cGameUILootTooltipView::CloseLootTooltip(const std::string& name)
{
    if (IGameUI* ui = UI())
        ui->CloseLootTooltip(name);
}

void InstallLootTooltipView()
{
    // Static because its address is handed out below and must stay valid after this function
    // returns.
    static cGameUILootTooltipView sView;
    LootPaletteItem::SetTooltipView(&sView);
    cLootSlotTooltipHandler::SetTooltipView(&sView);
}
