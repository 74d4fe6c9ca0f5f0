/*
 * Keeps zero-terminated names under 16-bit indices in one relocatable block and finds them through
 * an open-addressed hash. Init or Validate establishes the layout that the other methods then rely
 * on without checking it again. A lookup hashes the name to a slot, the slot gives an index, the
 * index gives a string offset, and the text there is compared. Names are added but not removed, so
 * an index keeps its name. A process-wide table pointer serves the adder and finder objects at the
 * end.
 */
#include "platform/src/core/NameTable.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/ArenaContext.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstring>

namespace tz::core {

namespace {
// The arrays are placed back from the table's end, so they can be unaligned; memcpy reads them at
// any address. Size 61 with capacity 4 puts the index array at 61 - 16 = 45.
uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
} // namespace

const NameTable::Header* NameTable::GetHeader() const
{
    return reinterpret_cast<const Header*>(Base() + mBlockOffset);
}
NameTable::Header* NameTable::GetHeader() { return reinterpret_cast<Header*>(Base() + mBlockOffset); }

uint32_t NameTable::IndexOffset(uint16_t index) const { return Load32(Base() + GetHeader()->indexArray + 4u * index); }
void NameTable::SetIndexOffset(uint16_t index, uint32_t offset)
{
    std::memcpy(Base() + GetHeader()->indexArray + 4u * index, &offset, 4);
}
uint16_t NameTable::SlotAt(uint32_t slot) const { return Load16(Base() + GetHeader()->slotArray + 2u * slot); }
void NameTable::SetSlot(uint32_t slot, uint16_t index) { std::memcpy(Base() + GetHeader()->slotArray + 2u * slot, &index, 2); }

// Capacity 4 with 12 string bytes needs 28 + 24 + 12 = 64 bytes: strings fill 28 to 40, slots 40
// to 48, index offsets 48 to 64. Spare bytes in size become string room.
NameTable* NameTable::Init(void* memory, size_t size, uint16_t capacity)
{
    if (!memory || capacity == 0 || reinterpret_cast<uintptr_t>(memory) % 4 != 0 || size > UINT32_MAX ||
        size < SizeFor(capacity, 0))
        return nullptr;
    auto* t = static_cast<NameTable*>(memory);
    t->mBlockOffset = 4;
    Header* h = t->GetHeader();
    h->stringStart = h->stringEnd = 4 + kHeaderSize;
    h->indexArray = uint32_t(size - 4u * capacity);
    h->slotArray = uint32_t(size - 6u * capacity);
    h->capacity = capacity;
    h->freeCount = capacity;
    h->nextHint = 0;
    h->pad = 0;
    // One fill covers both adjacent arrays, because all bits set means an empty slot as well as an
    // unused offset.
    std::memset(t->Base() + h->slotArray, 0xFF, 6u * capacity);
    return t;
}

// Linear probing from the hash, wrapping at capacity. An empty slot proves the name absent, which
// holds only while no slot is ever emptied again. The modulo needs a capacity above 0, which Init
// and Validate enforce.
bool NameTable::Probe(const char* name, uint32_t* slot) const
{
    const Header* h = GetHeader();
    const uint32_t first = Zo::StdC::FNV1HashString8(name) % h->capacity;
    uint32_t s = first;
    do {
        const uint16_t index = SlotAt(s);
        if (index == kNoIndex) {
            *slot = s;
            return false;
        }
        if (const char* text = GetName(index); text && std::strcmp(text, name) == 0) {
            *slot = s;
            return true;
        }
        s = s + 1 == h->capacity ? 0 : s + 1;
    } while (s != first);
    *slot = h->capacity;
    return false;
}

bool NameTable::Find(const char* name, uint16_t* index) const
{
    if (!name)
        return false;
    uint32_t slot;
    if (!Probe(name, &slot))
        return false;
    if (index)
        *index = SlotAt(slot);
    return true;
}

bool NameTable::Add(const char* name, uint16_t index)
{
    if (!name)
        return false;
    Header* h = GetHeader();
    // An index is bound once: a used one is refused rather than renamed. Since index stays below a
    // 16-bit capacity, kNoIndex can't be stored as a real index.
    if (index >= h->capacity || h->freeCount == 0 || IndexOffset(index) != kUnusedOffset)
        return false;
    uint32_t slot;
    if (Probe(name, &slot) || slot >= h->capacity)
        return false;
    const size_t length = std::strlen(name) + 1;
    // The gap between the strings and the slot array is the free string room. The subtraction
    // can't wrap while stringEnd stays at or below slotArray.
    if (length > h->slotArray - h->stringEnd)
        return false; // no string room left
    SetSlot(slot, index);
    // String offsets count from stringStart, unlike the header's offsets, which count from the
    // object. This must run before stringEnd advances, as the old end is where the name goes.
    SetIndexOffset(index, h->stringEnd - h->stringStart);
    std::memcpy(Base() + h->stringEnd, name, length);
    h->stringEnd = uint32_t(h->stringEnd + length);
    --h->freeCount;
    return true;
}

uint16_t NameTable::FindOrAdd(const char* name)
{
    uint16_t index;
    if (!name)
        return kNoIndex;
    if (Find(name, &index))
        return index;
    Header* h = GetHeader();
    // Indices taken directly through Add do not move the hint, so the scan steps over them. With 0
    // and 1 taken that way and the hint at 0, the next name gets 2.
    for (uint32_t i = h->nextHint; i < h->capacity; ++i) {
        if (IndexOffset(uint16_t(i)) != kUnusedOffset)
            continue;
        // The name is known to be absent and the index free, so what can still fail here is string
        // room; the hint then stays where it was.
        if (!Add(name, uint16_t(i)))
            return kNoIndex;
        h->nextHint = uint16_t(i + 1);
        return uint16_t(i);
    }
    return kNoIndex;
}

// The result points into the table's own memory and lives only as long as that does. Out-of-range
// and unused indices, kNoIndex included, give null.
const char* NameTable::GetName(uint16_t index) const
{
    const Header* h = GetHeader();
    if (index >= h->capacity)
        return nullptr;
    const uint32_t offset = IndexOffset(index);
    if (offset == kUnusedOffset)
        return nullptr;
    return reinterpret_cast<const char*>(Base() + h->stringStart + offset);
}

bool NameTable::Validate(const void* object, size_t size)
{
    if (!object || size < SizeFor(1, 0) || size > UINT32_MAX || reinterpret_cast<uintptr_t>(object) % 4 != 0)
        return false;
    const auto* base = static_cast<const uint8_t*>(object);
    const uint32_t blockOffset = Load32(base);
    // The minimum size checked above keeps this subtraction from wrapping.
    if (blockOffset < 4 || blockOffset % 4 != 0 || blockOffset > size - kHeaderSize)
        return false;
    Header h;
    std::memcpy(&h, base + blockOffset, sizeof h);
    const uint64_t c = h.capacity;
    if (c == 0 || h.freeCount > c || h.nextHint > c)
        return false;
    if (h.stringStart < blockOffset + kHeaderSize || h.stringStart > h.stringEnd || h.stringEnd > h.slotArray)
        return false;
    // The sums are made in 64 bits so that large stored offsets can't wrap around and pass.
    if (uint64_t(h.slotArray) + 2 * c != h.indexArray || uint64_t(h.indexArray) + 4 * c > size)
        return false;
    const uint32_t stringBytes = h.stringEnd - h.stringStart;
    uint32_t used = 0;
    for (uint32_t i = 0; i < c; ++i) {
        const uint32_t offset = Load32(base + h.indexArray + 4 * i);
        if (offset == kUnusedOffset)
            continue;
        ++used;
        // The range test comes first, so the length given to memchr is at least 1 and the search
        // ends with the string area.
        if (offset >= stringBytes || !std::memchr(base + h.stringStart + offset, 0, stringBytes - offset))
            return false;
    }
    uint32_t slots = 0;
    for (uint32_t s = 0; s < c; ++s) {
        const uint16_t index = Load16(base + h.slotArray + 2 * s);
        if (index == kNoIndex)
            continue;
        ++slots;
        if (index >= c || Load32(base + h.indexArray + 4u * index) == kUnusedOffset)
            return false;
    }
    // Three counts must agree: with capacity 8 and freeCount 5, exactly 3 offsets are used and 3
    // slots filled.
    return used == c - h.freeCount && slots == used;
}

// Sizes the result for the sum of all sources, then adds name by name. Names shared by sources are
// stored once, leaving spare room: 3 and 2 names with one in common give capacity 5 and 4 used.
// Indices may differ from those in the sources. The caller owns the returned block.
NameTable* NameTable::Merge(NameTable* const* sources, size_t count, IAllocator* allocator, uint32_t* size)
{
    if (!allocator)
        return nullptr;
    uint32_t capacity = 0;
    size_t strings = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!sources[i])
            continue;
        capacity += sources[i]->UsedCount();
        strings += sources[i]->StringBytes();
    }
    // The sum is kept in 32 bits until here, so the narrowing to 16 bits below loses nothing.
    if (capacity == 0 || capacity > 0xFFFE)
        return nullptr;
    const size_t total = SizeFor(uint16_t(capacity), strings);
    if (total > UINT32_MAX)
        return nullptr;
    void* memory = allocator->AllocBlock(uint32_t(total), 4);
    NameTable* merged = Init(memory, total, uint16_t(capacity));
    if (!merged) {
        allocator->FreeBlock(memory);
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!sources[i])
            continue;
        for (uint32_t index = 0; index < sources[i]->Capacity(); ++index)
            if (const char* name = sources[i]->GetName(uint16_t(index)))
                merged->FindOrAdd(name);
    }
    if (size)
        *size = uint32_t(total);
    return merged;
}

ArenaContext* NameTable::Unfix(void*, ArenaContext* context) { return context; }
void NameTable::Refix(void*, uint32_t, ArenaContext*) {}
int NameTable::Fixup(void* object, ArenaContext* context)
{
    return context && Validate(object, context->currentSize) ? 1 : 0;
}

namespace {
// Not owned: replacing it frees nothing, and the installed table must outlive its use here.
NameTable* sProcessTable = nullptr;

class ProcessNameAdder final : public INameAdder
{
public:
    uint16_t AddName(const char* name) override { return sProcessTable ? sProcessTable->FindOrAdd(name) : NameTable::kNoIndex; }
};
class ProcessNameFinder final : public INameFinder
{
public:
    uint16_t FindName(const char* name) override
    {
        // Find leaves the index untouched on a miss, so this preset is the answer then.
        uint16_t index = NameTable::kNoIndex;
        if (sProcessTable)
            sProcessTable->Find(name, &index);
        return index;
    }
    const char* GetName(uint16_t index) override { return sProcessTable ? sProcessTable->GetName(index) : nullptr; }
};
} // namespace

void SetProcessNameTable(NameTable* table) { sProcessTable = table; }
NameTable* GetProcessNameTable() { return sProcessTable; }
// The object reads the table pointer on each call, so it may be fetched before a table is
// installed.
INameAdder* GetProcessNameAdder()
{
    static ProcessNameAdder sAdder;
    return &sAdder;
}
INameFinder* GetProcessNameFinder()
{
    static ProcessNameFinder sFinder;
    return &sFinder;
}

// An unused or out-of-range index has no name and maps to kNoIndex without calling the adder.
uint16_t RemapName(const NameTable* table, INameAdder* adder, uint16_t index)
{
    if (!table || !adder)
        return NameTable::kNoIndex;
    const char* name = table->GetName(index);
    return name ? adder->AddName(name) : NameTable::kNoIndex;
}

} // namespace tz::core

namespace tz::core {
uint16_t NameTable::Remap(const NameTable* table, INameAdder* adder, uint16_t index)
{
    return RemapName(table, adder, index);
}
} // namespace tz::core
