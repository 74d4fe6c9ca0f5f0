#pragma once
// The loot tooltips of the running program: the game UI draws them (its Flash container),
// from the inventory entry of the item and the loot records of the templates. Without a game
// UI nothing is shown.

#include "editor/mode/game/LootItemTooltip.h"

class IGameUI;

class cGameUILootTooltipView final : public ILootTooltipView
{
public:
    // The given game UI, or the neighbour table's current one when null.
    explicit cGameUILootTooltipView(IGameUI* ui = nullptr) : mpUI(ui) {}

    void ShowEditorLootTooltip(const cLootItem& item, const cLootTemplate& record, const cLootTemplate* compare,
                               const float anchor[2], const std::string& name, const std::u16string* label,
                               uint32_t colour, bool compareFlag, float (&next)[2]) override;
    void ShowEditorComparisonLootTooltip(const cLootItem& item, const cLootTemplate& compare, const std::string& name,
                                         float (&next)[2], const std::u16string& label, uint32_t colour) override;
    void CloseLootTooltip(const std::string& name) override;

private:
    IGameUI* UI() const;

    IGameUI* mpUI;
};

// The palette items and the slot windows show their loot tooltips through the game UI.
void InstallLootTooltipView();
