#pragma once
// cGamePaletteBudget: the editor budget the game's editor mode hands its palettes. In front of
// the editor budget's item check it asks the game's part budget whether the player may use the
// item's part at all: a part the inventory lists with no copies left is locked, with the part
// budget's refusal as the reason. Every counter operation is the editor budget's.

#include "editor/ui/EditorBudget.h"

class cGamePartBudget;

class cGamePaletteBudget : public cEditorBudget
{
public:
    // Holds a reference on the part budget (null: no ownership test).
    explicit cGamePaletteBudget(cGamePartBudget* parts);

    // kItemLocked when the part budget's ownership rule refuses the item's part (the reason
    // takes the refusal's texts and its message id as image); otherwise the editor budget's answer.
    int32_t CheckItem(const Zo::ResourceKey& itemKey, cItemAvailabilityInfo* reason) override;

protected:
    ~cGamePaletteBudget() override;

private:
    cGamePartBudget* mpParts = nullptr;
};
