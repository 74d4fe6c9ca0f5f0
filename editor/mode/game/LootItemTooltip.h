#pragma once
// The loot tooltip of a loot palette item: shown beside the item and, for comparison, a second
// time for the part the creature already wears in the highlighted slot; and the small pieces of
// the item's look: its scale, spin and material by the part budget's answer, the turn angle's
// wrap and the packed tooltip colours. The tooltips themselves are the game UI's to draw.

#include "editor/mode/game/LootItemKey.h"

#include <cstdint>
#include <string>
#include <vector>

class LootInventory;
struct cLootItem;
struct cLootTemplate;

// The label of the part the creature already wears.
inline constexpr uint32_t kLootTooltipWornLabel = 0x09AF54A3;
inline constexpr uint32_t kLootTooltipLabelTable = 0x068BDBB3;

// 0xAARRGGBB of a colour triple: each channel at least 0, times 255, at most 255, rounded;
// alpha 255.
uint32_t PackLootTooltipColour(float r, float g, float b);
// a modulo 2 pi (keeping its sign), then brought within [-pi, pi].
float WrapLootItemAngle(float angle);
// "EditorLootTooltip" and the next palette count (1, 2, ...) or slot count (10002, 10004, ...).
std::string NextPaletteTooltipName();
std::string NextSlotTooltipName();

// What the game UI shows of loot tooltips.
class ILootTooltipView
{
public:
    virtual void ShowEditorLootTooltip(const cLootItem& item, const cLootTemplate& record,
                                       const cLootTemplate* compare, const float anchor[2], const std::string& name,
                                       const std::u16string* label, uint32_t colour, bool compareFlag,
                                       float (&next)[2]) = 0;
    virtual void ShowEditorComparisonLootTooltip(const cLootItem& item, const cLootTemplate& compare,
                                                 const std::string& name, float (&next)[2],
                                                 const std::u16string& label, uint32_t colour) = 0;
    virtual void CloseLootTooltip(const std::string& name) = 0;

protected:
    ~ILootTooltipView() = default;
};

class cLootItemTooltip
{
public:
    // Shows the item's tooltip (closing one still shown): usable false labels it with the
    // refusal text; the part worn in the highlighted slot (parts slot for an owned item, flair
    // slot for a flair item) is compared, or labelled as worn when it is this item. The window
    // area is (left, top, right, bottom) on screen. False when the records are missing.
    bool Show(ILootTooltipView& view, const LootInventory* inventory, const cLootItemKey& item, bool usable,
              const std::u16string& refusalText, const std::vector<uint64_t>& partsSlotItems,
              const std::vector<uint64_t>& flairSlotItems, const float windowArea[4]);
    void Hide(ILootTooltipView& view);
    const std::string& GetName() const { return mName; }

private:
    std::string mName;
};

// The look of a palette item on rollover, by the part budget's answer for it (7 without the
// budget): usable (answer 1) items spin at full scale; others stay still at 0.75.
struct cLootItemLook
{
    bool mUsable = false;
    bool mSpinning = false;
    bool mHovered = false;
    float mDisplayScale = 1.0f;
};
cLootItemLook LootItemRolloverLook(int32_t budgetAnswer);
// The item's material by the part budget's answer: null leaves the material as it is (answer
// 4); refused items blink.
const char* LootItemMaterial(int32_t budgetAnswer);
