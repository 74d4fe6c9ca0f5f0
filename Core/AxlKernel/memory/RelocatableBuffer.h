#pragma once
// A relocatable image: a header, a table of relocation entries and a data area whose
// pointer slots hold data-area offsets. Header words (little-endian u32): 12 data offset
// (from the start of the image), 16 data size, 24 relocated flag, 28 entry count N, 32 the
// N entries, each the data-area offset of one 32-bit slot.
//
// The image is never patched with addresses: FixupRelocatableBuffer validates it and keeps
// the set of listed slots, and readers go through the view, which turns a slot into its
// target's data-area offset. A listed slot holding 0 names the start of the data area; an
// unlisted slot holding 0 is null; an unlisted slot holding anything else is broken.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace Zo {

class cRelocatableView
{
public:
    static constexpr uint32_t kHeaderSize = 32;

    enum class eSlot
    {
        kNull,   // an unlisted slot holding 0
        kTarget, // a listed slot: target holds its value
        kBroken  // outside the data area, or unlisted and not 0
    };

    const uint8_t* Data() const { return mData; }
    uint32_t Size() const { return mSize; }
    bool IsValid() const { return mData != nullptr; }

    // Whether bytes [offset, offset + size) lie inside the data area.
    bool Holds(uint32_t offset, uint64_t size) const { return mData && offset <= mSize && size <= mSize - offset; }
    // The u32 / f32 at a data-area offset (0 outside the data area: check with Holds first).
    uint32_t Word(uint32_t offset) const;
    float Float(uint32_t offset) const;
    bool IsListed(uint32_t slotOffset) const;
    // The slot at slotOffset, as above.
    eSlot Slot(uint32_t slotOffset, uint32_t& target) const;
    // The target of a slot for count records of size bytes: kNull for a null slot; kBroken
    // when the slot is broken or the records do not all lie inside the data area.
    eSlot Array(uint32_t slotOffset, uint64_t count, uint32_t size, uint32_t& target) const;
    // A zero-terminated text named by a slot; kBroken when it does not end inside the data area.
    eSlot Text(uint32_t slotOffset, std::string_view& text) const;

private:
    friend const uint8_t* FixupRelocatableBuffer(const void* image, size_t imageSize, cRelocatableView& view);

    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    std::vector<uint32_t> mListed; // sorted slot offsets
};

// Validates the image of imageSize bytes (its data area and relocation table inside it, every
// entry's slot offset at most data size - 4 and its stored value at most data size, all
// unsigned) and fills view. Returns the data-area start, or null (view emptied) when the image
// is refused. The image is not changed.
const uint8_t* FixupRelocatableBuffer(const void* image, size_t imageSize, cRelocatableView& view);

} // namespace Zo
