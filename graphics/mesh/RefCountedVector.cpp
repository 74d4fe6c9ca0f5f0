/*
 * Builds zeroed or constant-filled element arrays whose storage belongs to a counted object, which
 * AssignTo hands to a RefCountedArray as its block.
 */
#include "graphics/mesh/RefCountedVector.h"

#include "app/kernel/render/RefCountedArray.h"

#include <algorithm>
#include <cstring>

RefCountedVector::RefCountedVector(uint32_t count, uint16_t elementSize) : mCount(count), mElementSize(elementSize)
{
    // Elements of 0 bytes still get a place to point at.
    mElements.reserve(std::max<size_t>(size_t(count) * elementSize, 1));
    // Resizing stays within the room reserved above, so the buffer is not moved and data() has an
    // address even for no bytes.
    mElements.resize(size_t(count) * elementSize, 0);
}

void RefCountedVector::AssignTo(RefCountedArray& array)
{
    array.Assign(this, mElements.data(), mCount, mElementSize);
}

RefCountedArray NewVectorArray(uint32_t count, uint16_t elementSize)
{
    RefCountedArray array;
    (new RefCountedVector(count, elementSize))->AssignTo(array);
    return array;
}

RefCountedArray NewFilledArray(uint32_t count, uint32_t value)
{
    RefCountedArray array = NewVectorArray(count, 4);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(array.At(i), &value, 4);
    return array;
}
