#pragma once
// The field lookup of a type: an open-addressing table from a 32-bit name id to its field,
// insert-or-replace, at most one entry per slot (load factor at most 1/2 after growth by 2).

#include <cstdint>
#include <vector>

namespace OV {

struct FieldDescriptor;

class cFieldIdMap
{
public:
    // Enters field under id, replacing the field an equal id had.
    void Insert(uint32_t id, const FieldDescriptor* field);
    // The field entered under id, or null.
    const FieldDescriptor* Find(uint32_t id) const
    {
        if (mSlots.empty())
            return nullptr;
        const uint32_t mask = uint32_t(mSlots.size() - 1);
        for (uint32_t i = Mix(id) & mask;; i = (i + 1) & mask) {
            const Slot& s = mSlots[i];
            if (!s.mField)
                return nullptr;
            if (s.mId == id)
                return s.mField;
        }
    }
    void Clear();
    uint32_t Size() const { return mCount; }

private:
    struct Slot
    {
        uint32_t mId;
        const FieldDescriptor* mField; // null marks a free slot
    };
    static uint32_t Mix(uint32_t id) { return (id ^ (id >> 16)) * 0x45D9F3Bu; }
    void Grow();

    std::vector<Slot> mSlots;
    uint32_t mCount = 0;
};

} // namespace OV
