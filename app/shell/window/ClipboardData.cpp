#include "app/shell/window/ClipboardData.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstring>
#include <new>

namespace {

constexpr const char* kAllocationTag = "ZoApp/ClipboardData";

size_t BlockBytes(uint32_t size)
{
    return sizeof(ClipboardData) + size;
}

} // namespace

ClipboardData* ClipboardData::Create(uint32_t format, const void* bytes, uint32_t size)
{
    void* memory = Zo::IO::GetDefaultAllocator()->Alloc(BlockBytes(size), kAllocationTag, 0, alignof(ClipboardData));
    if (!memory)
        return nullptr;
    auto* data = new (memory) ClipboardData(format, size);
    if (size > 0) {
        uint8_t* inline_ = reinterpret_cast<uint8_t*>(data) + sizeof(ClipboardData);
        if (bytes)
            std::memcpy(inline_, bytes, size);
        else
            std::memset(inline_, 0, size);
    }
    return data;
}

ClipboardData* ClipboardData::CreateTextData(const char16_t* text, int32_t length)
{
    if (!text || length < -1)
        return nullptr;
    // Measure before sizing the block: a block sized for "-1" characters would be overrun by
    // the copy of the measured text.
    size_t characters = 0;
    if (length == -1) {
        while (text[characters] != 0)
            ++characters;
    } else {
        characters = size_t(length);
    }
    if (characters >= (UINT32_MAX - sizeof(ClipboardData)) / 2)
        return nullptr;
    const uint32_t size = uint32_t((characters + 1) * sizeof(char16_t));
    ClipboardData* data = Create(kFormatText, nullptr, size);
    if (!data)
        return nullptr;
    auto* target = reinterpret_cast<uint8_t*>(data) + sizeof(ClipboardData);
    std::memcpy(target, text, characters * sizeof(char16_t)); // the terminator is zeroed
    return data;
}

int32_t ClipboardData::AddRef()
{
    return ++mRefCount;
}

int32_t ClipboardData::Release()
{
    if (mRefCount < 2) {
        this->~ClipboardData();
        Zo::IO::GetDefaultAllocator()->Free(this, 0);
        return 0;
    }
    return --mRefCount;
}

const void* ClipboardData::GetData() const
{
    return reinterpret_cast<const uint8_t*>(this) + sizeof(ClipboardData);
}
