#pragma once
// cVariant: the compact value with which the web views and the game UI pass the arguments
// and results of script calls. Up to 12 bytes lie inline; anything longer is held by
// pointer, either referencing the caller's memory (the value does not own it) or in a block
// of the value's own from one of 16 process-wide allocator slots (an empty slot takes the
// default allocator the first time a value needs it).
//
// Type: the low bits a value type code (1 bool, 2 char8, 3 char16, 14 double, ...), plus
// kTypeString (a zero-terminated string, its size following from its terminator) and
// kTypeArray. For a pointer value the size is its byte size (for a string its character
// width); for an array its element count.

#include <cstddef>
#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

class cVariant
{
public:
    static constexpr uint16_t kTypeString = 0x4000;
    static constexpr uint16_t kTypeArray = 0x8000;
    static constexpr uint8_t kStateSlotMask = 0x0F; // allocator slot
    static constexpr uint8_t kStateHeld = 0x10;     // data held by pointer
    static constexpr uint8_t kStateReferenced = 0x20; // data in memory the value does not own
    static constexpr uint32_t kInlineBytes = 12;
    static constexpr uint32_t kSlotCount = 16;

    cVariant() = default;
    // A value of type from data: size is its byte size, or for a string its character width
    // (1, 2 or 4). More than 12 bytes are referenced, fewer are copied inline.
    cVariant(uint16_t type, uint32_t sizeOrWidth, const void* data);
    // A referenced array of count elements of elementSize bytes, sourceStride bytes apart (an
    // array of strings: count string pointers, elementSize the character width).
    static cVariant ReferenceArray(uint16_t type, const void* data, uint32_t count, uint16_t elementSize,
                                   uint16_t sourceStride);
    ~cVariant() { FreeData(); }
    cVariant(const cVariant& other) { AssignCopy(other); }
    cVariant& operator=(const cVariant& other);

    // Bytes of a zero-terminated string with its terminator: width 1, 2 or 4; any other: 0.
    static uint32_t DataSize(uint32_t width, const void* text);

    // Copies referenced data into a block of the value's own.
    void MakeOwned();
    // Frees a block of the value's own.
    void FreeData();
    // Refers to other's data without owning it (keeps its own allocator slot).
    void AssignRef(const cVariant& other);
    // AssignRef, then MakeOwned.
    void AssignCopy(const cVariant& other);

    // The inline bytes, or the data pointer.
    const void* GetData() const;
    uint32_t GetSize() const { return IsHeld() ? mRef.mSize : mInlineSize; }
    uint16_t GetElementSize() const { return IsHeld() ? mRef.mElementSize : 0; }
    uint16_t GetSourceStride() const { return IsHeld() ? mRef.mSourceStride : 0; }
    uint16_t GetType() const { return mType; }
    uint8_t GetState() const { return mState; }
    void SetAllocatorSlot(uint32_t slot) { mState = uint8_t((mState & ~kStateSlotMask) | (slot & kStateSlotMask)); }

    // The process-wide allocator slots.
    static Zo::ICoreAllocator* GetSlotAllocator(uint32_t slot);
    static void SetSlotAllocator(uint32_t slot, Zo::ICoreAllocator* allocator);

private:
    struct ArrayTag
    {
    };
    cVariant(ArrayTag, uint16_t type, const void* data, uint32_t count, uint16_t elementSize, uint16_t sourceStride);
    bool IsHeld() const { return (mState & kStateHeld) != 0 || (mType & kTypeArray) != 0; }

    struct Reference
    {
        void* mData;
        uint32_t mSize;
        uint16_t mElementSize;
        uint16_t mSourceStride;
    };
    union
    {
        Reference mRef{nullptr, 0, 0, 0};
        unsigned char mInline[sizeof(Reference)];
    };
    uint16_t mType = 0;
    uint8_t mState = 0;
    uint8_t mInlineSize = 0;

    static_assert(sizeof(Reference) >= kInlineBytes);
};
