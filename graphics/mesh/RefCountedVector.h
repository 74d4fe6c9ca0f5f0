#pragma once
// RefCountedVector: a reference-counted object that owns a vector of plain elements and
// serves as the block of a RefCountedArray whose data was produced by conversion (packed
// normals, triangle lists, welded index arrays). It starts with a count of 0: assigning it
// to an array takes the first reference, and the array's holder releases it.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

struct RefCountedArray;

class RefCountedVector final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // count zeroed elements of elementSize bytes.
    RefCountedVector(uint32_t count, uint16_t elementSize);

    uint8_t* Data() { return mElements.data(); }
    uint32_t Count() const { return mCount; }
    uint16_t ElementSize() const { return mElementSize; }

    // Points array at the elements: count = element count, element size = stride = the
    // element's bytes, block = this object (one reference).
    void AssignTo(RefCountedArray& array);

private:
    ~RefCountedVector() override = default;

    uint32_t mCount;
    uint16_t mElementSize;
    std::vector<uint8_t> mElements;
};

// An array backed by a new vector of count zeroed elements of elementSize bytes.
RefCountedArray NewVectorArray(uint32_t count, uint16_t elementSize);
// An array of count 32-bit entries, all value.
RefCountedArray NewFilledArray(uint32_t count, uint32_t value);
