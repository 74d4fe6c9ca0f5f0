#pragma once
// LootPaletteCategory: a category of the loot palette. It grows a page whenever its last page
// holds its items-per-page count, and sorts its items across its pages by the loot order.

#include "editor/mode/game/LootPartData.h"
#include "editor/ui/PaletteCategory.h"

#include <cstdint>

struct cLootItem;
class LootInventory;
class LootPalettePage;
class cLootPaletteItemData;

// Whether item data a comes before b in the loot order of the mode (0 by template, 1 by item):
// new items first, then the mode's keys, higher first; ties by the objects' addresses.
bool LootItemBefore(const LootInventory& inventory, int32_t mode, const cLootPaletteItemData* a,
                    const cLootPaletteItemData* b);

class LootPaletteCategory final : public cPaletteCategory
{
public:
    explicit LootPaletteCategory(LootPartReader reader) : mReader(reader) {}

    // False when a new page was needed and could not load its layout.
    bool AddItem(const cLootItem& item);
    bool ContainsItem(const cLootItem& item) const;
    // Removes the item from the first page that holds it; whether it was found.
    bool RemoveItem(const cLootItem& item);
    // Sorts the items of all pages by the loot order (nothing for a fixed order); each page
    // keeps its number of items.
    void Sort(const LootInventory& inventory, int32_t mode);
    LootPalettePage* GetLootPage(uint32_t index) const;

    uint32_t mItemsPerPage = 0;
    Zo::ResourceKey mPageLayoutKey;

private:
    ~LootPaletteCategory() override = default;
    LootPartReader mReader;
};
