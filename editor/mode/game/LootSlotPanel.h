#pragma once
// LootSlotPanel: the bookkeeping behind one group of equipment slot windows of the editor
// screen: the slot windows of each category (weapon, grasper, foot, eye, offense, defense,
// utility, flair), the loot items of the edited model that sit in each slot, and the slot the
// player highlighted, and the procedures bound to the slot windows. The editor keeps a parts
// panel and a flair panel, syncs them with the model after every change and redraws their
// windows. Also: the loot items two model states differ by.

#include "editor/mode/game/LootPartData.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class IUIWindow;
class LootInventory;
class cLootSlotButtonHandler;
class cLootSlotTooltipHandler;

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

    // The panel window's button child; each slot window's parts.
    static constexpr uint32_t kButtonWindow = 0x0A39D35Cu;
    static constexpr uint32_t kIconWindow = 0x08F9546Cu;
    static constexpr uint32_t kCountWindow = 0x08FFC5E6u;
    static constexpr uint32_t kLockedWindow = 0x099261CDu;
    static constexpr uint32_t kEmptyWindow = 0x0A39DC08u;
    static constexpr uint32_t kHighlightWindow = 0x0A39E045u;

    // A panel with the slots the layout's property list names (only the first flairCount
    // flair windows); one without slots when the list is missing. Null without a window.
    // The panel window's button child gets the button procedure, each slot window (a child of
    // the panel window) a tooltip procedure for its slot and flag 2.
    static LootSlotPanel* Create(const Zo::ResourceKey& slotLayoutKey, IUIWindow* panelWindow, uint32_t flairCount,
                                 LootPartReader reader = nullptr);
    // Lets the procedures go and frees the panel; null does nothing.
    static void Destroy(LootSlotPanel* panel);

    LootSlotPanel(const LootSlotPanel&) = delete;
    LootSlotPanel& operator=(const LootSlotPanel&) = delete;

    // Puts the model's loot items into the slots: items still in the model keep their slots,
    // items gone leave them, new items take the first empty slot of their category (or a
    // stacking one of their kind).
    void Sync(const std::vector<cLootPartRecord>& records, const LootInventory* inventory);
    // Redraws the slot windows found under the screen window: an empty slot shows its empty
    // marker (and its lock when locked), a filled one its items' icon and count; the
    // highlighted one its highlight. Null does nothing. The panel keeps the screen window
    // (which must outlive the panel or the next Bind) to show later highlights in.
    void Bind(IUIWindow* screenWindow) const;
    // Both show the new highlight at once in the screen window of the last Bind.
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
    const std::vector<cLootSlotTooltipHandler*>& GetTooltipHandlers() const { return mTooltipHandlers; }
    const std::vector<cLootSlotButtonHandler*>& GetButtonHandlers() const { return mButtonHandlers; }

private:
    explicit LootSlotPanel(LootPartReader reader);
    ~LootSlotPanel();
    cLootSlot* FindSlot(uint32_t categoryId, const cLootPartData& part, uint32_t assetId);
    void BindHandlers(IUIWindow* panelWindow);
    void ShowHighlights() const;

    LootPartReader mReader;
    // The lists are filled once, in Create, and never grow afterwards: the tooltip procedures
    // keep pointers to their entries (map nodes keep their place on rehashing).
    std::unordered_map<uint32_t, std::vector<cLootSlot>> mSlots;
    std::vector<cLootSlotTooltipHandler*> mTooltipHandlers; // one reference each
    std::vector<cLootSlotButtonHandler*> mButtonHandlers;   // one reference each
    mutable IUIWindow* mpShownIn = nullptr;                 // the screen window of the last Bind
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
