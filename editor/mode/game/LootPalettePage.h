#pragma once
// LootPalettePage: a page of the loot palette: a list of palette item data, one per loot item.

#include "editor/mode/game/LootPartData.h"
#include "editor/ui/PalettePage.h"

#include <cstdint>

struct cLootItem;
class cLootPaletteItemData;

class LootPalettePage final : public cPalettePage
{
public:
    static constexpr uint32_t kCastPage = 0x091BE12Fu;
    static constexpr uint32_t kCastBase = 0x32C9B8C8u;

    explicit LootPalettePage(LootPartReader reader) : mReader(reader) {}

    void* Cast(uint32_t id) { return id == kCastPage || id == kCastBase ? this : nullptr; }
    uint32_t GetItemCount() const { return uint32_t(GetCells().size()); }
    cLootPaletteItemData* GetItem(uint32_t index) const;

    // Appends an item data for the loot item, set up from its part's data; false when the data
    // cannot be read.
    bool AddLootItem(const cLootItem& item);
    // The first item data that matches: by item id when it has one, else by template id.
    bool FindItem(const cLootItem& item, uint32_t& index) const;
    // Puts the item data at the index (one reference; the old one released).
    bool SetItemAt(cLootPaletteItemData* data, uint32_t index);
    bool RemoveItemAt(uint32_t index);

private:
    ~LootPalettePage() override = default;
    LootPartReader mReader;
};
