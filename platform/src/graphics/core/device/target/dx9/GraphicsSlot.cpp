/*
 * Keeps one process-wide table that turns pointers into 32-bit slot numbers and back. AcquireSlot
 * and ReleaseSlot count the holders of a slot, AssignSlot pairs the two for a record's field, and
 * SlotPointer looks the pointer up again.
 */
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"

#include <unordered_map>
#include <vector>

namespace tz::graphics {

namespace {

struct Entry
{
    const void* pointer = nullptr;
    uint32_t holders = 0;
};

struct Table
{
    std::vector<Entry> entries; // slot n is entries[n - 1]
    std::vector<uint32_t> free;
    std::unordered_map<const void*, uint32_t> byPointer;
};

Table& T()
{
    static Table t;
    return t;
}

} // namespace

uint32_t AcquireSlot(const void* p)
{
    if (!p)
        return 0;
    Table& t = T();
    if (auto it = t.byPointer.find(p); it != t.byPointer.end()) {
        ++t.entries[it->second - 1].holders;
        return it->second;
    }
    uint32_t slot;
    if (!t.free.empty()) {
        slot = t.free.back();
        t.free.pop_back();
    } else {
        t.entries.emplace_back();
        // The size after growing is the new number, so the first slot is 1 and 0 stays free to
        // mean null.
        slot = uint32_t(t.entries.size());
    }
    t.entries[slot - 1] = {p, 1};
    t.byPointer[p] = slot;
    return slot;
}

void ReleaseSlot(uint32_t slot)
{
    Table& t = T();
    // A slot with no holders is ignored, which keeps its number from entering the free list twice.
    if (slot == 0 || slot > t.entries.size() || t.entries[slot - 1].holders == 0)
        return;
    Entry& e = t.entries[slot - 1];
    if (--e.holders == 0) {
        t.byPointer.erase(e.pointer);
        e.pointer = nullptr;
        t.free.push_back(slot);
    }
}

void* SlotPointer(uint32_t slot)
{
    Table& t = T();
    if (slot == 0 || slot > t.entries.size())
        return nullptr;
    return const_cast<void*>(t.entries[slot - 1].pointer);
}

void AssignSlot(uint32_t& field, const void* p)
{
    // Acquiring comes first: when the field already holds p as its sole holder, the count goes 1,
    // 2, 1. The other order would free the slot in between.
    const uint32_t next = AcquireSlot(p);
    ReleaseSlot(field);
    field = next;
}

uint32_t SlotsInUse() { return uint32_t(T().byPointer.size()); }

} // namespace tz::graphics
