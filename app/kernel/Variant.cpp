#include "app/kernel/Variant.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTag = "OV_App/cVariant";

std::atomic<Zo::ICoreAllocator*> gSlots[cVariant::kSlotCount];

// The slot's allocator; an empty slot takes the default allocator.
Zo::ICoreAllocator* SlotAllocatorFilled(uint32_t slot)
{
    Zo::ICoreAllocator* allocator = gSlots[slot].load();
    if (!allocator) {
        Zo::ICoreAllocator* fallback = Zo::GetDefaultCoreAllocator();
        if (gSlots[slot].compare_exchange_strong(allocator, fallback))
            allocator = fallback;
    }
    return allocator;
}

} // namespace

Zo::ICoreAllocator* cVariant::GetSlotAllocator(uint32_t slot)
{
    return slot < kSlotCount ? gSlots[slot].load() : nullptr;
}

void cVariant::SetSlotAllocator(uint32_t slot, Zo::ICoreAllocator* allocator)
{
    if (slot < kSlotCount)
        gSlots[slot].store(allocator);
}

cVariant::cVariant(uint16_t type, uint32_t sizeOrWidth, const void* data) : mType(type)
{
    const uint32_t bytes = (type & kTypeString) ? DataSize(sizeOrWidth, data) : sizeOrWidth;
    if (bytes > kInlineBytes) {
        mState = kStateHeld | kStateReferenced;
        mRef.mData = const_cast<void*>(data);
        mRef.mSize = sizeOrWidth;
    } else {
        if (data && bytes)
            std::memcpy(mInline, data, bytes);
        mInlineSize = uint8_t(sizeOrWidth);
    }
}

cVariant::cVariant(ArrayTag, uint16_t type, const void* data, uint32_t count, uint16_t elementSize,
                   uint16_t sourceStride)
    : mType(uint16_t(type | kTypeArray)), mState(kStateReferenced)
{
    mRef.mData = const_cast<void*>(data);
    mRef.mSize = count;
    mRef.mElementSize = elementSize;
    mRef.mSourceStride = sourceStride;
}

cVariant cVariant::ReferenceArray(uint16_t type, const void* data, uint32_t count, uint16_t elementSize,
                                  uint16_t sourceStride)
{
    return cVariant(ArrayTag{}, type, data, count, elementSize, sourceStride);
}

cVariant& cVariant::operator=(const cVariant& other)
{
    if (&other != this)
        AssignCopy(other);
    return *this;
}

uint32_t cVariant::DataSize(uint32_t width, const void* text)
{
    if (!text)
        return 0;
    switch (width) {
    case 1:
        return uint32_t(std::char_traits<char>::length(static_cast<const char*>(text))) + 1;
    case 2:
        return 2 * (uint32_t(std::char_traits<char16_t>::length(static_cast<const char16_t*>(text))) + 1);
    case 4:
        return 4 * (uint32_t(std::char_traits<char32_t>::length(static_cast<const char32_t*>(text))) + 1);
    default:
        return 0;
    }
}

const void* cVariant::GetData() const
{
    return IsHeld() ? mRef.mData : mInline;
}

void cVariant::MakeOwned()
{
    if (!(mState & kStateReferenced))
        return;
    Zo::ICoreAllocator* allocator = SlotAllocatorFilled(mState & kStateSlotMask);
    const auto* source = static_cast<const unsigned char*>(mRef.mData);
    void* block = nullptr;

    if (!(mType & kTypeArray)) {
        if (mState & kStateHeld) {
            const uint32_t bytes = (mType & kTypeString) ? DataSize(mRef.mSize, source) : mRef.mSize;
            block = allocator->Alloc(bytes ? bytes : 1, kTag, 0);
            if (!block)
                return;
            if (source && bytes)
                std::memcpy(block, source, bytes);
        }
    } else if (mType & kTypeString) {
        // A table of string pointers, then every string.
        const uint32_t count = mRef.mSize;
        size_t bytes = sizeof(void*) * size_t(count);
        for (uint32_t i = 0; i < count; ++i) {
            const void* text;
            std::memcpy(&text, source + size_t(i) * mRef.mSourceStride, sizeof(text));
            bytes += DataSize(mRef.mElementSize, text);
        }
        block = allocator->Alloc(bytes ? bytes : 1, kTag, 0);
        if (!block)
            return;
        auto* table = static_cast<unsigned char*>(block);
        unsigned char* strings = table + sizeof(void*) * size_t(count);
        for (uint32_t i = 0; i < count; ++i) {
            const void* text;
            std::memcpy(&text, source + size_t(i) * mRef.mSourceStride, sizeof(text));
            const uint32_t size = DataSize(mRef.mElementSize, text);
            void* copy = size ? strings : nullptr;
            if (size)
                std::memcpy(strings, text, size);
            std::memcpy(table + sizeof(void*) * i, &copy, sizeof(copy));
            strings += size;
        }
        mRef.mSourceStride = uint16_t(sizeof(void*));
    } else {
        const uint32_t count = mRef.mSize;
        const size_t element = mRef.mElementSize;
        const size_t bytes = element * count;
        block = allocator->Alloc(bytes ? bytes : 1, kTag, 0);
        if (!block)
            return;
        if (source && bytes) {
            if (mRef.mSourceStride != element) {
                for (uint32_t i = 0; i < count; ++i)
                    std::memcpy(static_cast<unsigned char*>(block) + i * element,
                                source + size_t(i) * mRef.mSourceStride, element);
            } else {
                std::memcpy(block, source, bytes);
            }
        }
        mRef.mSourceStride = uint16_t(element);
    }

    mState = uint8_t(mState & ~kStateReferenced);
    if (block) {
        mRef.mData = block;
        mState |= kStateHeld;
    }
}

void cVariant::FreeData()
{
    if ((mState & kStateReferenced) || !GetSlotAllocator(mState & kStateSlotMask))
        return;
    if (!(mState & kStateHeld) && !(mType & kTypeArray))
        return;
    if (mRef.mData)
        GetSlotAllocator(mState & kStateSlotMask)->Free(mRef.mData);
    mRef.mData = nullptr;
    mState = uint8_t(mState & ~kStateHeld);
}

void cVariant::AssignRef(const cVariant& other)
{
    FreeData();
    const uint8_t slot = mState & kStateSlotMask;
    std::memcpy(mInline, other.mInline, sizeof(mInline));
    mType = other.mType;
    mInlineSize = other.mInlineSize;
    mState = uint8_t((other.mState & ~kStateSlotMask & ~kStateHeld) | slot);
    if ((other.mType & kTypeArray) || (other.mState & kStateHeld))
        mState |= uint8_t(kStateReferenced | (other.mState & kStateHeld));
}

void cVariant::AssignCopy(const cVariant& other)
{
    AssignRef(other);
    MakeOwned();
}
