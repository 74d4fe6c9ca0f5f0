#pragma once
// The name table (arena object type 0x10010): zero-terminated names under 16-bit indices.
// It is a stored form: the object word holds the offset of the table's block from the
// object, and the block's header holds the string area and the two arrays as offsets
// from the object too, so a table is position-independent and travels inside an arena
// image unchanged. The block's end holds the index array (capacity u32 offsets, 0xFFFFFFFF
// unused); the slot array (capacity u16 indices, 0xFFFF empty) lies just before it; the
// strings grow upward from the header.

#include <cstddef>
#include <cstdint>

namespace tz::core {

class IAllocator;
class INameAdder;
struct ArenaContext;

class NameTable
{
public:
    static constexpr uint32_t kTypeId = 0x10010;
    static constexpr uint16_t kNoIndex = 0xFFFF;
    static constexpr uint32_t kUnusedOffset = 0xFFFFFFFFu;
    static constexpr uint32_t kHeaderSize = 24;

    struct Header
    {
        uint32_t stringStart; // offsets from the object
        uint32_t stringEnd;
        uint32_t indexArray;
        uint32_t slotArray;
        uint16_t capacity;
        uint16_t freeCount;
        uint16_t nextHint;
        uint16_t pad;
    };
    static_assert(sizeof(Header) == kHeaderSize);

    // Builds a table in memory of size bytes: the object word, then a block of size - 4
    // bytes. Null when capacity is 0, the memory is misaligned or too small.
    static NameTable* Init(void* memory, size_t size, uint16_t capacity);
    // Bytes a table needs for capacity names of stringBytes bytes (terminators included).
    static size_t SizeFor(uint16_t capacity, size_t stringBytes) { return 4 + kHeaderSize + 6 * size_t(capacity) + stringBytes; }

    bool Find(const char* name, uint16_t* index) const;
    // Stores name under index; false when the name is present, the index is out of range
    // or taken, or the table has no slot or string room left.
    bool Add(const char* name, uint16_t index);
    // The index of name, added under the first free index at or after the hint when
    // absent; kNoIndex when the table is full.
    uint16_t FindOrAdd(const char* name);
    const char* GetName(uint16_t index) const;

    uint16_t Capacity() const { return GetHeader()->capacity; }
    uint16_t FreeCount() const { return GetHeader()->freeCount; }
    uint16_t UsedCount() const { return uint16_t(GetHeader()->capacity - GetHeader()->freeCount); }
    uint32_t StringBytes() const { return GetHeader()->stringEnd - GetHeader()->stringStart; }

    // Checks a table found in size bytes of untrusted memory: every offset and array in
    // range, every used name terminated inside the string area. Then the table is safe.
    static bool Validate(const void* object, size_t size);

    // One table holding every used name of the sources (in source and index order),
    // allocated through allocator; its total size in *size.
    static NameTable* Merge(NameTable* const* sources, size_t count, IAllocator* allocator, uint32_t* size);

    // Adds the name with index in table to adder's table and returns its new index.
    static uint16_t Remap(const NameTable* table, INameAdder* adder, uint16_t index);

    // The arena type's callbacks: the table is position-independent, so making it
    // position-independent or live changes nothing; a loaded one is validated.
    static ArenaContext* Unfix(void* object, ArenaContext* context);
    static void Refix(void* object, uint32_t baseOffset, ArenaContext* context);
    static int Fixup(void* object, ArenaContext* context);

private:
    const Header* GetHeader() const;
    Header* GetHeader();
    const uint8_t* Base() const { return reinterpret_cast<const uint8_t*>(this); }
    uint8_t* Base() { return reinterpret_cast<uint8_t*>(this); }
    uint32_t IndexOffset(uint16_t index) const;
    void SetIndexOffset(uint16_t index, uint32_t offset);
    uint16_t SlotAt(uint32_t slot) const;
    void SetSlot(uint32_t slot, uint16_t index);
    // Probes for name: true with the slot of its index when found; else the first empty
    // slot (or capacity when none).
    bool Probe(const char* name, uint32_t* slot) const;

    uint32_t mBlockOffset; // the block, from this object
};

// Name services: the adder enters a name and returns its index; the finder finds a
// name's index and the name of an index. The process-wide ones work on one table pointer
// that nothing in this program installs: without a table they answer kNoIndex / null.
class INameAdder
{
public:
    virtual ~INameAdder() = default;
    virtual uint16_t AddName(const char* name) = 0;
};
class INameFinder
{
public:
    virtual ~INameFinder() = default;
    virtual uint16_t FindName(const char* name) = 0;
    virtual const char* GetName(uint16_t index) = 0;
};

void SetProcessNameTable(NameTable* table);
NameTable* GetProcessNameTable();
INameAdder* GetProcessNameAdder();
INameFinder* GetProcessNameFinder();

// Adds the name with index in table to adder's table and returns its new index.
uint16_t RemapName(const NameTable* table, INameAdder* adder, uint16_t index);

} // namespace tz::core
