#pragma once
// LootPaletteItem: the parts palette's item for a loot part, a turning model that looks and
// sounds by what the part budget says of the loot item: usable items spin at full size, owned
// items that cannot be used stand still at 0.75 and blink. Hovering shows the loot tooltip
// (compared with the part worn in the highlighted slot) or, without one, the plain rollover.
// The budget, the tooltip view and the highlighted slots' items are seams the game's editor
// mode sets; without a budget an item counts as not usable on hover and keeps its plain look.
// Reference counted; main thread only.

#include "editor/mode/game/LootItemKey.h"
#include "editor/mode/game/LootItemTooltip.h"
#include "editor/ui/PaletteSwatchItem.h"

#include <cstdint>
#include <vector>

struct cPartRefusal;

class LootPaletteItem final : public cPaletteSwatchItem
{
public:
    static constexpr const char* kAllocationTag = "OV_Editor";
    static constexpr uint32_t kCastIds[4] = {0x08DB06A9u, 0x2F009DD0u, 0xEE3F516Eu, 0x31E56741u};
    // The budget's answer when there is no budget to ask.
    static constexpr int32_t kNoBudget = 7;
    static constexpr float kRolloverOffset = 0.05f;

    // The part budget's answer for a loot item (with its refusal, or null), and whether it takes
    // another part of the key.
    struct sBudget
    {
        int32_t (*mCheck)(const cLootItemKey& item, cPartRefusal* refusal) = nullptr;
        bool (*mCanAdd)(const Zo::ResourceKey& partKey) = nullptr;
    };
    // The items placed in the highlighted slot of the parts (false) or flair (true) slot panel.
    using SlotItemsSource = void (*)(bool flair, std::vector<uint64_t>& items);

    static void SetBudget(const sBudget& budget);
    // Asks the game's part budget (a reference held; null: no budget).
    static void SetPartBudget(class cGamePartBudget* budget);
    static void SetTooltipView(ILootTooltipView* view);
    static void SetSlotItemsSource(SlotItemsSource source);
    // The tints of usable and refused items.
    static void SetTints(uint32_t normal, uint32_t refused);

    LootPaletteItem() = default;

    void* Cast(uint32_t id) override;
    void Shutdown() override;
    void OnHoverBegin() override;
    void OnHoverEnd() override;
    bool IsOutsideDropArea() override;
    bool IsActive() override;
    void UpdateMaterial() override;

    // True when a loot tooltip was shown (one still shown is closed first).
    bool ShowLootTooltip(bool usable, const std::u16string& label);
    void HideLootTooltip();

    uint64_t GetTemplateId() const;
    uint64_t GetItemId() const;
    bool IsFlair() const;
    const std::string& GetTooltipName() const { return mTooltip.GetName(); }

protected:
    int32_t ItemState(struct cItemAvailabilityInfo* reason) override;

private:
    ~LootPaletteItem() override = default;
    cLootItemKey Key() const;
    int32_t Check(cPartRefusal* refusal) const;

    cLootItemTooltip mTooltip;
};

// The loot palette's items by entry type: a loot palette item for loot parts, a loot card for
// loot cards (each as a cPaletteSwatchItem*, no reference yet); null for other types. Fits the
// editor host's loot item maker.
void* MakeLootPaletteItem(uint32_t itemTypeId);
