#pragma once
// LootPaletteModel: a palette model of the player's loot items: categories that grow pages on
// demand, pages with one item per loot item, sorted by the loot order. The game's editor mode
// keeps one for the parts palette and one for the flair palette.

#include "editor/mode/game/LootPartData.h"
#include "editor/ui/Palette.h"

#include <cstdint>

struct cLootItem;
class LootInventory;
class LootPaletteCategory;
class LootPalettePage;

class LootPaletteModel final : public cPalette
{
public:
    static constexpr uint32_t kCastModel = 0x093F7A1Cu;
    static constexpr uint32_t kCastBase = 0x12DCA0EAu;

    // Parts' data comes from the reader (the loot part records when null).
    explicit LootPaletteModel(LootPartReader reader = nullptr);

    void* Cast(uint32_t id) { return id == kCastModel || id == kCastBase ? this : nullptr; }

    // Keeps the value and the inventory, reads the definition's settings and keeps the second
    // key's list (when there is one), then loads every category list of the definition's group
    // 0x406B6B00 | low byte of its instance. False when the definition has no property list.
    bool Load(const Zo::ResourceKey& definition, LootInventory* inventory, const Zo::ResourceKey* secondKey,
              int32_t value);
    // Loads the category definitions (key array 0x09E965FC) of a list: each category is found
    // or made, its parent found or made at first mention; only categories without a parent are
    // top-level. A definition with a page layout key gets a page loaded from it.
    bool LoadCategories(const Zo::ResourceKey& listKey);
    class cPropertyList* GetSecondList() const { return mpSecondList; }
    // Replaces the second property list (one reference taken; null: none).
    void SetSecondList(class cPropertyList* list);

    uint32_t mPageLayoutGroup = 0;
    uint32_t mLayoutInstance = 0x08511B8Au;
    int32_t mValue = -1;

    // The player's inventory (one reference kept; null lets it go).
    void SetInventory(LootInventory* inventory);
    LootInventory* GetInventory() const { return mpInventory; }

    // Factories of this model's categories and pages (one reference each).
    LootPaletteCategory* NewCategory();
    LootPalettePage* NewPage();

    LootPaletteCategory* GetLootCategory(uint32_t index) const;
    // The category of the item: the flair category for a flair item, else the one its part's
    // data names; null without an asset or such a category.
    LootPaletteCategory* FindCategoryForItem(const cLootItem& item) const;
    // Adds the item to its category, sorting it in mode 0 afterwards when asked.
    bool AddItem(const cLootItem& item, bool sort);
    bool ContainsItem(const cLootItem& item) const;
    // Sorts the category at the index, or every category for -1 (needs the inventory).
    void SortCategory(int32_t index, int32_t mode);
    // The first category whose first page holds a new item becomes the current one; without
    // one, the first category whose first page holds items; with none, it stays.
    void SelectCategoryWithNewItem();

private:
    ~LootPaletteModel() override;
    LootPartReader mReader;
    LootPaletteCategory* MakeCategory(const Zo::ResourceKey& key);

    LootInventory* mpInventory = nullptr;
    class cPropertyList* mpSecondList = nullptr;
};
