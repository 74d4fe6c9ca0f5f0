#pragma once
// cCopiedBlock: a reference-counted block of bytes written once, as a copy, when it is made:
// unlike a block RefCountedArray::Allocate makes, it is not cleared first. The mesh builder's
// arrays of its finished lists go into such blocks.

#include "app/kernel/render/RefCountedArray.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <memory>

class cCopiedBlock final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // An array of count elements of itemSize bytes holding a copy of those at data, in a new
    // block. Without memory, or when the bytes do not fit in 32 bits: an empty array of that
    // item size.
    static RefCountedArray Copy(const void* data, uint32_t count, uint16_t itemSize);

private:
    explicit cCopiedBlock(std::unique_ptr<uint8_t[]> bytes) : mBytes(std::move(bytes)) {}
    ~cCopiedBlock() override = default;

    std::unique_ptr<uint8_t[]> mBytes;
};
