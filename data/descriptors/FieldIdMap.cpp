/*
 * Fills the field lookup table by linear probing, doubling it before it gets more than half full.
 */
#include "data/descriptors/FieldIdMap.h"

namespace OV {

void cFieldIdMap::Insert(uint32_t id, const FieldDescriptor* field)
{
    if (!field)
        return;
    // Keeping half the slots free guarantees that every probe loop ends. Sizes start at 8 and
    // double, so size - 1 works as a mask.
    if ((mCount + 1) * 2 > mSlots.size())
        Grow();
    const uint32_t mask = uint32_t(mSlots.size() - 1);
    for (uint32_t i = Mix(id) & mask;; i = (i + 1) & mask) {
        Slot& s = mSlots[i];
        if (!s.mField) {
            s = {id, field};
            ++mCount;
            return;
        }
        if (s.mId == id) {
            s.mField = field;
            return;
        }
    }
}

void cFieldIdMap::Grow()
{
    std::vector<Slot> old;
    old.swap(mSlots);
    mSlots.assign(old.empty() ? 8 : old.size() * 2, Slot{0, nullptr});
    mCount = 0;
    // Slots depend on the mask, so each field is inserted anew.
    for (const Slot& s : old)
        if (s.mField)
            Insert(s.mId, s.mField);
}

void cFieldIdMap::Clear()
{
    mSlots.clear();
    mCount = 0;
}

} // namespace OV
