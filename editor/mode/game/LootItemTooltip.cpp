/*
 * Shows and closes the tooltips of a loot palette item and answers how the item looks. Show closes
 * its previous tooltip, finds the item's template and the worn item to compare, settles the label,
 * then draws one or two tooltips under a fresh name. Hide uses that stored name to close both. The
 * name counters are shared by the whole program, while each tooltip object keeps only its own
 * current name.
 */
#include "editor/mode/game/LootItemTooltip.h"

#include "editor/mode/game/LootInventory.h"

#include "app/kernel/LocalizedAssetString.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

int32_t gPaletteTooltips = 0;
int32_t gSlotTooltips = 10000;

std::string TooltipName(int32_t count)
{
    return "EditorLootTooltip" + std::to_string(count);
}

uint32_t Channel(float value)
{
    // Clamped before rounding, so a channel cannot spill into its neighbour when packed: 0.5 gives
    // 127.5 and rounds to 128, 2.0 gives 255.
    const float scaled = std::min(std::max(value, 0.0f) * 255.0f, 255.0f);
    return uint32_t(std::lround(scaled));
}

std::u16string WornLabel()
{
    cLocalizedAssetString text;
    text.Set(kLootTooltipLabelTable, kLootTooltipWornLabel);
    // Text that could not be had gives an empty label, since a string must not be built from null.
    return text.GetText() ? std::u16string(text.GetText()) : std::u16string();
}

} // namespace

uint32_t PackLootTooltipColour(float r, float g, float b)
{
    return 0xFF000000u | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

float WrapLootItemAngle(float angle)
{
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    constexpr float kPi = std::numbers::pi_v<float>;
    // The remainder is below 2 pi in size, so a single turn added or taken is enough: 1.5 pi
    // becomes -0.5 pi.
    float a = std::fmod(angle, kTwoPi);
    if (a > kPi)
        a -= kTwoPi;
    else if (a < -kPi)
        a += kTwoPi;
    return a;
}

std::string NextPaletteTooltipName()
{
    return TooltipName(++gPaletteTooltips);
}

std::string NextSlotTooltipName()
{
    gSlotTooltips += 2;
    return TooltipName(gSlotTooltips);
}

bool cLootItemTooltip::Show(ILootTooltipView& view, const LootInventory* inventory, const cLootItemKey& key,
                            bool usable, const std::u16string& refusalText, const std::vector<uint64_t>& partsSlotItems,
                            const std::vector<uint64_t>& flairSlotItems, const float windowArea[4])
{
    // Comes before every check, so a false return leaves no earlier tooltip on screen.
    Hide(view);
    if (!inventory)
        return false;
    uint64_t templateId = 0;
    const cLootItem* compared = nullptr;
    if (key.mItemId != 0)
    {
        const cLootItem* item = inventory->FindItem(key.mItemId);
        if (!item)
            return false;
        templateId = item->mTemplateId;
        // Only the first item of the parts slot is compared; an owned flair item gets no
        // comparison here.
        if (!item->mFlair && !partsSlotItems.empty())
            compared = inventory->FindItem(partsSlotItems.front());
    }
    else
    {
        const cLootTemplate* own = inventory->FindTemplate(key.mTemplateId);
        if (!own)
            return false;
        templateId = own->mTemplateId;
        for (uint64_t id : flairSlotItems)
            if (inventory->FindItemTemplate(id) == own)
            {
                compared = inventory->FindItem(id);
                break;
            }
    }
    if (templateId == 0)
        return false;
    std::vector<cLootItem*> items;
    const_cast<LootInventory*>(inventory)->CollectItems(templateId, key.mFlair ? 1 : 0, items);
    const cLootTemplate* record = inventory->FindTemplate(templateId);
    if (!record || items.empty())
        return false;

    const cLootTemplate* compare = compared ? inventory->FindTemplate(compared->mTemplateId) : nullptr;
    bool compareFlag = true;
    std::u16string label;
    bool hasLabel = false;
    // Flair matches by template, so any worn copy counts as this one; other parts must be the very
    // same item.
    const bool same = compared && (key.mFlair ? compared->mTemplateId == templateId : compared->mItemId == key.mItemId);
    // Tested before usability, so a worn item that is refused still gets the worn label.
    if (compare && same)
    {
        label = WornLabel();
        hasLabel = true;
        compareFlag = false;
    }
    else if (!usable)
    {
        label = refusalText;
        hasLabel = true;
    }
    if (key.mFlair)
        compareFlag = false;
    // Another item of the same template would show the same record twice, so the second tooltip is
    // dropped.
    if (compare == record)
        compare = nullptr;

    mName = NextPaletteTooltipName();
    const float width = windowArea[2] - windowArea[0];
    // Starts 0.3 of the window's width past its right edge: left 100 and right 200 give 230.
    const float anchor[2] = {windowArea[0] + 1.3f * width, windowArea[1]};
    float next[2] = {0.0f, 0.0f};
    view.ShowEditorLootTooltip(*items.front(), *record, compare, anchor, mName, hasLabel ? &label : nullptr,
                               PackLootTooltipColour(1.0f, 0.0f, 0.0f), compareFlag, next);
    if (compare)
        view.ShowEditorComparisonLootTooltip(*items.back(), *compare, mName + "alt", next, WornLabel(),
                                             PackLootTooltipColour(1.0f, 1.0f, 0.0f));
    return true;
}

void cLootItemTooltip::Hide(ILootTooltipView& view)
{
    if (mName.empty())
        return;
    view.CloseLootTooltip(mName);
    // Closed even when no comparison was shown, so the view must accept a name it is not showing.
    view.CloseLootTooltip(mName + "alt");
    mName.clear();
}

cLootItemLook LootItemRolloverLook(int32_t budgetAnswer)
{
    cLootItemLook look;
    look.mUsable = budgetAnswer == 1;
    look.mSpinning = look.mUsable;
    look.mDisplayScale = look.mUsable ? 1.0f : 0.75f;
    look.mHovered = look.mUsable;
    return look;
}

const char* LootItemMaterial(int32_t budgetAnswer)
{
    if (budgetAnswer == 1)
        return "ui_material_default";
    // Answer 4 keeps its material, though LootItemRolloverLook still shows it small and still.
    if (budgetAnswer == 4)
        return nullptr;
    return "ui_material_blink -color (1.0,0.5,0.5) -frequency .00000001 -intensity 2.0 -func 1 -func_inv 1";
}
