#pragma once
// What the game's part budget asks of the game's editor mode that owns it: the category test
// of a loot item against the mode's slot panel of the item's kind. Reference-counted.

#include <cstdint>

class ILootBudgetOwner
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Whether the slot panel of the kind (the flair panel, or the parts panel) refuses another
    // item of the template's category.
    virtual bool RefusesCategory(bool flairPanel, uint64_t templateId) = 0;

protected:
    ~ILootBudgetOwner() = default;
};
