/*
 * Decides whether an animation block can be read and upgraded in place, without changing a byte of
 * it. The reader runs the relocation check first, then the layout check for the stored version,
 * and after the upgrade the layout check again with the sizes of version 27. The layout check
 * works from the outside in, proving each table inside the limit before following the offsets it
 * holds. On the way it collects the byte ranges in use and at the end compares them for overlap.
 * Both checks stop at the first broken rule.
 */
#include "animation/runtime/clips/AnimLayoutCheck.h"

#include "animation/runtime/clips/AnimFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Does no bounds check of its own, so callers must have proved the offset inside the block.
uint32_t Word(const uint8_t* block, uint64_t offset)
{
    uint32_t value;
    std::memcpy(&value, block + offset, sizeof(value));
    return value;
}

// An array of count records of size bytes at offset lies aligned inside limit.
bool ArrayInside(uint64_t offset, uint64_t count, uint64_t size, uint64_t limit)
{
    // The offset is compared with the limit before the subtraction, which would otherwise wrap.
    // With limit 100, two 4-byte records fit at offset 92 but not at 96, where only 4 bytes
    // remain.
    return offset % 4 == 0 && offset <= limit && count * size <= limit - offset;
}

} // namespace

bool CheckAnimationRelocations(const uint8_t* block, uint32_t blockSize)
{
    // The header is read before any size is tested, so the caller must already know that the block
    // is large enough to hold one.
    const AnimHeader& header = *reinterpret_cast<const AnimHeader*>(block);
    if (!ArrayInside(header.relocTableOffset, header.relocCount, 4, blockSize))
        return false;
    for (uint32_t i = 0; i < header.relocCount; ++i)
    {
        const uint32_t slot = Word(block, uint64_t(header.relocTableOffset) + 4u * i);
        if (!ArrayInside(slot, 1, 4, blockSize))
            return false;
        const int32_t value = int32_t(Word(block, slot));
        // A value equal to blockSize is accepted: it points just past the last byte, where an
        // empty array may lie.
        if (value < 0 || uint32_t(value) > blockSize)
            return false;
    }
    return true;
}

bool CheckAnimationLayout(const uint8_t* block, uint64_t limit, uint32_t version)
{
    const uint64_t headerSize = version >= 14 ? kAnimHeaderSize : kAnimOldHeaderSize;
    const uint64_t eventSize = version >= 10 ? sizeof(AnimEvent) : kAnimOldEventSize;
    if (limit < headerSize)
        return false;
    const AnimHeader& header = *reinterpret_cast<const AnimHeader*>(block);
    // frameCount later gives the loop period used in sampling, where a NaN or infinity would
    // spread into the blended values.
    if (!std::isfinite(header.frameDuration) || !std::isfinite(header.frameCount))
        return false;
    if (!ArrayInside(header.events, header.eventCount, eventSize, limit))
        return false;
    if (!ArrayInside(header.channelTable, header.channelCount, 4, limit))
        return false;
    // The regions the upgrade and the runtime write through may not overlap: a write into one
    // would change another's counts or offsets.
    std::vector<std::pair<uint64_t, uint64_t>> regions;
    // Empty arrays add no range, so their offset may coincide with another array's without
    // counting as an overlap.
    auto region = [&regions](uint64_t at, uint64_t size) {
        if (size)
            regions.emplace_back(at, at + size);
    };
    region(0, headerSize);
    region(header.channelTable, 4ull * header.channelCount);
    region(header.events, eventSize * header.eventCount);
    // A table that does not fit the limit just adds no range here; judging it is left to
    // CheckAnimationRelocations.
    if (header.relocTableOffset <= limit && 4ull * header.relocCount <= limit - header.relocTableOffset)
        region(header.relocTableOffset, 4ull * header.relocCount);
    for (uint32_t c = 0; c < header.channelCount; ++c)
    {
        const uint32_t channelOffset = Word(block, uint64_t(header.channelTable) + 4u * c);
        if (!ArrayInside(channelOffset, 1, sizeof(AnimChannel), limit))
            return false;
        const AnimChannel& channel = *reinterpret_cast<const AnimChannel*>(block + channelOffset);
        if (!ArrayInside(channel.components, channel.componentCount, sizeof(AnimComponent), limit))
            return false;
        const auto* components = reinterpret_cast<const AnimComponent*>(block + channel.components);
        // The stride is the size of one whole key, so all components of a channel must agree on
        // it.
        const uint32_t stride = channel.componentCount ? components[0].stride : 0;
        for (uint32_t i = 0; i < channel.componentCount; ++i)
        {
            const AnimComponent& component = components[i];
            // The type is tested first because it indexes the size table further on. A 12-byte
            // value at offset 8, for example, needs a stride of at least 20.
            if (component.Type() > kComponentParam || component.stride != stride || stride % 4 != 0 ||
                component.valueOffset % 4 != 0 ||
                uint64_t(component.valueOffset) + kAnimComponentSizes[component.Type()] > stride)
                return false;
        }
        // Keys without components have no stride: a count that nothing bounds is refused.
        if (channel.componentCount == 0 ? channel.keyCount != 0
                                        : !ArrayInside(channel.keys, channel.keyCount, stride, limit))
            return false;
        // Two channel table entries naming the same record add the same range twice, which fails
        // the overlap test below.
        region(channelOffset, sizeof(AnimChannel));
        region(channel.components, uint64_t(sizeof(AnimComponent)) * channel.componentCount);
        region(channel.keys, uint64_t(stride) * channel.keyCount);
        for (uint32_t i = 0; i < channel.componentCount; ++i)
        {
            if (components[i].Type() != kComponentInfo)
                continue;
            for (uint32_t k = 0; k < channel.keyCount; ++k)
            {
                AnimInfoValue info;
                std::memcpy(&info, block + channel.keys + uint64_t(stride) * k + components[i].valueOffset,
                            sizeof(info));
                // The sum is taken in 64 bits so that it cannot wrap. With 5 events in the header,
                // firstEvent 3 with eventCount 2 passes and with 3 fails.
                if (uint64_t(info.firstEvent) + info.eventCount > header.eventCount)
                    return false;
            }
        }
    }
    // Once the ranges are sorted by start, comparing neighbours is enough to find any overlap.
    // Ranges that only touch, such as 0 to 64 and 64 to 80, pass.
    std::sort(regions.begin(), regions.end());
    for (size_t i = 1; i < regions.size(); ++i)
        if (regions[i].first < regions[i - 1].second)
            return false;
    if (version >= kAnimVersion)
    {
        const auto* events = reinterpret_cast<const AnimEvent*>(block + header.events);
        for (uint32_t e = 0; e < header.eventCount; ++e)
        {
            if (events[e].StringKind() != kEventStringInBlock)
                continue;
            const uint32_t at = events[e].string;
            // The start is tested first so that the length given to memchr cannot wrap; the
            // terminating zero must come before the limit.
            if (at >= limit || !std::memchr(block + at, 0, size_t(limit - at)))
                return false;
        }
    }
    return true;
}
