/*
 * Translates between attribute slots, names and replicated field indexes using two constant tables
 * that come from one list. One table is ordered by field index; the other inverts it at compile
 * time, so only a lookup by name has to search.
 */
#include "data/descriptors/level/AttributeVocabulary.h"

#include <cstring>

namespace OV {

namespace {

struct cNamedAttribute
{
    uint32_t mSlot;
    const char* mName;
};

constexpr cNamedAttribute kNamedAttributes[] = {
#define QM_ATTRIBUTE_ENTRY(slot, name) {slot, #name},
    QM_ATTRIBUTE_LIST(QM_ATTRIBUTE_ENTRY)
#undef QM_ATTRIBUTE_ENTRY
};
static_assert(sizeof kNamedAttributes / sizeof kNamedAttributes[0] == kNamedAttributeCount);

// Field index of every slot, -1 for the unnamed ones.
struct cFieldOfSlot
{
    int32_t mField[kAttributeCount];
    constexpr cFieldOfSlot() : mField{}
    {
        for (int32_t& f : mField)
            f = -1;
        // Runs after the fill with -1, so slots without a name keep that value. Slot 75 receives
        // 74 and slot 77 receives 75.
        for (uint32_t i = 0; i < kNamedAttributeCount; ++i)
            mField[kNamedAttributes[i].mSlot] = static_cast<int32_t>(i);
    }
};
constexpr cFieldOfSlot kFieldOfSlot;

} // namespace

const char* AttributeName(uint32_t slot)
{
    const int32_t field = AttributeFieldIndex(slot);
    return field < 0 ? nullptr : kNamedAttributes[field].mName;
}

int32_t FindAttribute(const char* name)
{
    if (!name)
        return -1;
    for (const cNamedAttribute& a : kNamedAttributes)
        if (std::strcmp(a.mName, name) == 0)
            return static_cast<int32_t>(a.mSlot);
    return -1;
}

int32_t AttributeFieldIndex(uint32_t slot)
{
    return slot < kAttributeCount ? kFieldOfSlot.mField[slot] : -1;
}

// Indexes 109 and 110, the weapon bounds, give -1 because they have no slot.
int32_t AttributeOfField(uint32_t fieldIndex)
{
    return fieldIndex < kNamedAttributeCount ? static_cast<int32_t>(kNamedAttributes[fieldIndex].mSlot) : -1;
}

} // namespace OV
