#pragma once
// LootSlotPanel: the bookkeeping behind one group of equipment slot windows of the editor
// screen: the slot windows of each category (weapon, grasper, foot, eye, offense, defense,
// utility, flair), the loot items of the edited model that sit in each slot, and the slot the
// player highlighted. The editor keeps a parts panel and a flair panel and syncs them with the
// model after every change. Also: the loot items two model states differ by.

#include "editor/mode/game/LootPartData.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class LootInventory;

// What the slots read of a model's part record: its loot id (0 for no loot part), the index
// of its mirrored twin (-1 none) and its first two words.
struct cLootPartRecord
{
    uint64_t mLootId = 0;
    int32_t mTwinIndex = -1;
    uint32_t mWords[2] = {};
};

struct cLootSlot
{
    uint32_t mWindowId = 0;
    uint32_t mCategoryId = 0;
    uint32_t mIndex = 0;
    bool mStacking = false; // flair slots hold any number of identical items
    bool mLocked = false;
    bool mHighlighted = false;
    bool mStale = false;
    std::vector<uint64_t> mItems;
    uint32_t mTemplateAssetId = 0;
    Zo::ResourceKey mKind; // items of one kind stack
    Zo::ResourceKey mIconKey;
    int32_t mCount = 0;
};

class LootSlotPanel
{
public:
    // The categories in slot order, with the property that lists their slot windows.
    struct Category
    {
        uint32_t mId;
        const char* mName;
        uint32_t mWindowsProperty;
    };
    static const Category kCategories[8];

    // A panel with the slots the layout's property list names (only the first flairCount
    // flair windows); one without slots when the list is missing. Null without a window.
    static LootSlotPanel* Create(const Zo::ResourceKey& slotLayoutKey, const void* panelWindow, uint32_t flairCount,
                                 LootPartReader reader = nullptr);
    static void Destroy(LootSlotPanel* panel);

    // Puts the model's loot items into the slots: items still in the model keep their slots,
    // items gone leave them, new items take the first empty slot of their category (or a
    // stacking one of their kind).
    void Sync(const std::vector<cLootPartRecord>& records, const LootInventory* inventory);
    void HighlightSlot(uint32_t windowId);
    void HighlightCategory(uint32_t categoryId);
    cLootSlot* FindHighlighted();
    // The highlighted slot's items (the last highlighted one in table order); unchanged when none.
    void GetHighlightedItems(std::vector<uint64_t>& out) const;
    // Appends the items of every slot of the highlighted slot's category (category 0 when
    // none is highlighted).
    void CollectCategoryItems(std::vector<uint64_t>& out);
    // Empties every slot (only the stale ones when asked).
    void ResetSlots(bool staleOnly);
    // Whether the panel refuses another item of the template's category: never.
    bool RefusesCategory(uint64_t templateId) const;

    // Empties one slot: its items, template asset, kind, icon and count.
    static void ClearSlot(cLootSlot& slot);

    // The slots of a category, in window order (an empty list for one without slots).
    const std::vector<cLootSlot>& GetSlots(uint32_t categoryId);

private:
    explicit LootSlotPanel(LootPartReader reader);
    cLootSlot* FindSlot(uint32_t categoryId, const cLootPartData& part, uint32_t assetId);

    LootPartReader mReader;
    std::unordered_map<uint32_t, std::vector<cLootSlot>> mSlots;
};

// For each loot id: its part count in B less its count in A (twins counted once), with the
// first two words of a part carrying it (A's when A has one). Positive: added from A to B.
struct cLootDifference
{
    int32_t mCount = 0;
    uint32_t mWords[2] = {};
};
void ComputeLootDifference(const std::vector<cLootPartRecord>& a, const std::vector<cLootPartRecord>& b,
                           std::map<uint64_t, cLootDifference>& out);
