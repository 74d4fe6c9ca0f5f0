/*
 * Turns an untrimmed image into a view whose readers can follow slots without repeating the table
 * checks. FixupRelocatableBuffer does the checking once and leaves a sorted, duplicate-free list
 * of slot offsets, which IsListed searches by halves. Slot classifies one slot, and Array and Text
 * build on it, adding their own bounds checks when it is a target. The view keeps a bare pointer
 * into the image, so the image must outlive it and keep its contents.
 */
#include "Core/AxlKernel/memory/RelocatableBuffer.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>

namespace Zo {

using IO::LoadLittle32;

uint32_t cRelocatableView::Word(uint32_t offset) const
{
    return Holds(offset, 4) ? LoadLittle32(mData + offset) : 0;
}

float cRelocatableView::Float(uint32_t offset) const
{
    const uint32_t bits = Word(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool cRelocatableView::IsListed(uint32_t slotOffset) const
{
    return std::binary_search(mListed.begin(), mListed.end(), slotOffset);
}

cRelocatableView::eSlot cRelocatableView::Slot(uint32_t slotOffset, uint32_t& target) const
{
    target = 0;
    if (!Holds(slotOffset, 4))
        return eSlot::kBroken;
    const uint32_t value = LoadLittle32(mData + slotOffset);
    if (IsListed(slotOffset)) {
        target = value; // checked against the data size when the image was validated
        return eSlot::kTarget;
    }
    return value == 0 ? eSlot::kNull : eSlot::kBroken;
}

cRelocatableView::eSlot cRelocatableView::Array(uint32_t slotOffset, uint64_t count, uint32_t size,
                                                uint32_t& target) const
{
    const eSlot slot = Slot(slotOffset, target);
    if (slot != eSlot::kTarget)
        return slot;
    // Bounding count to 32 bits first keeps the product of two 32-bit values within 64 bits.
    if (count > UINT32_MAX || !Holds(target, count * size))
        return eSlot::kBroken;
    return slot;
}

cRelocatableView::eSlot cRelocatableView::Text(uint32_t slotOffset, std::string_view& text) const
{
    text = {};
    uint32_t target = 0;
    const eSlot slot = Slot(slotOffset, target);
    if (slot != eSlot::kTarget)
        return slot;
    // A target may equal mSize; the search then covers zero bytes, finds no terminator and the
    // slot is broken.
    const void* end = std::memchr(mData + target, 0, mSize - target);
    if (!end)
        return eSlot::kBroken;
    text = std::string_view(reinterpret_cast<const char*>(mData + target),
                            size_t(static_cast<const uint8_t*>(end) - (mData + target)));
    return slot;
}

const uint8_t* FixupRelocatableBuffer(const void* image, size_t imageSize, cRelocatableView& view)
{
    view = cRelocatableView();
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (!bytes || imageSize < cRelocatableView::kHeaderSize)
        return nullptr;
    const uint32_t dataOffset = LoadLittle32(bytes + 12);
    const uint32_t dataSize = LoadLittle32(bytes + 16);
    const uint32_t count = LoadLittle32(bytes + 28);
    // Added in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass.
    if (uint64_t(dataOffset) + dataSize > imageSize)
        return nullptr;
    // The header check above keeps this subtraction from wrapping. It also bounds count by the
    // image's real size before memory is reserved for it.
    if (uint64_t(count) * 4 > imageSize - cRelocatableView::kHeaderSize)
        return nullptr;
    const uint8_t* data = bytes + dataOffset;
    std::vector<uint32_t> listed;
    listed.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t slot = LoadLittle32(bytes + cRelocatableView::kHeaderSize + 4 * size_t(i));
        // Unsigned: a data area of fewer than 4 bytes holds no slot at all.
        if (dataSize < 4 || slot > dataSize - 4)
            return nullptr;
        // A value equal to dataSize is accepted: it names the end of the data, where an array of
        // zero records still fits.
        if (LoadLittle32(data + slot) > dataSize)
            return nullptr;
        listed.push_back(slot);
    }
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    view.mData = data;
    view.mSize = dataSize;
    view.mListed = std::move(listed);
    return data;
}

} // namespace Zo
