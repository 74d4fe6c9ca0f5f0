// The editor's loot tooltips, drawn by the container movie from the loot tooltip objects.

#include "ui/flash/manager/GameUI.h"

#include "editor/mode/IInventoryManager.h"
#include "ui/flash/manager/texts/LootTooltips.h"

// The value of the drawn tooltip is kept in mEditorTooltip, and ShowEditorComparisonLootTooltip
// later uses it as the parent of its own tooltip.
bool cGameUI::ShowEditorLootTooltip(const cInventoryEntry& item, const cLootRecord& loot, const cLootRecord* compare,
                                    const float anchor[2], const std::string& name, const std::u16string* label,
                                    uint32_t colour, bool cost, float (&next)[2])
{
    (void)next;
    if (!mFlashUI)
        return false;
    mEditorTooltip.Clear();
    // The struct only borrows: it points at the caller's item, name, label and anchor, so it must
    // not outlive this call.
    cLootTooltipShow show;
    show.mEntry = &item;
    show.mIdentifier = name.c_str();
    show.mCompared = compare;
    show.mStatusText = label;
    show.mStatusCode = colour;
    show.mPosition = anchor;
    show.mResult = &mEditorTooltip;
    // The leading :: is needed, since inside the member the plain name would find this method and
    // not the free function.
    return ::ShowEditorLootTooltip(*mFlashUI, mAbilityTokenTranslator, loot, show, cost);
}

bool cGameUI::ShowEditorComparisonLootTooltip(const cInventoryEntry& item, const cLootRecord& compare,
                                              const std::string& name, float (&next)[2], const std::u16string& label,
                                              uint32_t colour)
{
    (void)next;
    if (!mFlashUI)
        return false;
    // Call ShowEditorLootTooltip first if the comparison is to hang on a tooltip; while
    // mEditorTooltip is undefined, a null parent is passed.
    const FlashValue* parent = mEditorTooltip.IsUndefined() ? nullptr : &mEditorTooltip;
    return ::ShowEditorComparisonLootTooltip(*mFlashUI, mAbilityTokenTranslator, compare, &item, name.c_str(), &label,
                                             colour, parent);
}

void cGameUI::CloseLootTooltip(const std::string& name)
{
    if (mFlashUI)
        HideToolTip(*mFlashUI, name.c_str());
}
