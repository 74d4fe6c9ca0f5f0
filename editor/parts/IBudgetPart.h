#pragma once
// What the editor budget reads of a built part to decide whether one more copy of it fits:
// whether it is counted once (flag bit 7), its price, its two counted quantities, its kind
// value (2: the part takes nothing of the per-kind counter) and its fractional measure.

#include <cstdint>

class IBudgetPart
{
public:
    virtual bool IsCountedOnce() const = 0;
    virtual int32_t GetPrice() const = 0;
    virtual int32_t GetBudgetQuantity1() const = 0;
    virtual int32_t GetBudgetQuantity2() const = 0;
    virtual int32_t GetBudgetKind() const = 0;
    virtual float GetBudgetMeasure() const = 0;

protected:
    ~IBudgetPart() = default;
};
