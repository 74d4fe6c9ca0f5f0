/*
 * Flattens the resource's streams into one byte block and rebuilds them from it. Serialise writes
 * a header, then each descriptor directly followed by its data; Parse consumes the same order from
 * the front of a shrinking span. Parse builds into a local list and replaces the member only at
 * the end, so a refused form changes nothing.
 */
#include "bake/stages/animations/PartAnimationsResource.h"

#include <bit>
#include <cstring>

namespace BakeStagesPath {

namespace {

void Append(std::vector<uint8_t>& out, const void* data, size_t size)
{
    if (size == 0)
        return;
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

// The caller must have checked that enough bytes remain. Copying avoids an unaligned access: after
// one stream with 18 data bytes, the next descriptor starts at offset 8 + 24 + 18 = 50.
template <typename T> T Take(std::span<const uint8_t>& bytes)
{
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    bytes = bytes.subspan(sizeof(T));
    return value;
}

} // namespace

std::vector<uint8_t> cPartAnimationsResource::Serialise() const
{
    static_assert(std::endian::native == std::endian::little, "the stored form is written as it lies in memory");
    std::vector<uint8_t> out;
    const PartAnimationsHeader header{kPartAnimationsVersion, uint32_t(mStreams.size())};
    Append(out, &header, sizeof header);
    for (const RefSlot32& slot : mStreams)
    {
        const RefCountedArray& data = slot.mData;
        // A stream without a data block is written with count 0 whatever its own count says, so
        // the descriptor never promises bytes that do not follow.
        const uint32_t count = data.mData ? data.mCount : 0;
        const PartAnimationsStream stream{uint32_t(slot.mUsage), slot.mUsageIndex, slot.mType,
                                          slot.mDomain,          count,           data.mItemSize};
        Append(out, &stream, sizeof stream);
        for (uint32_t i = 0; i < count; ++i)
            Append(out, data.At(i), data.mItemSize);
    }
    return out;
}

bool cPartAnimationsResource::Parse(std::span<const uint8_t> bytes, std::string& error)
{
    if (bytes.size() < sizeof(PartAnimationsHeader))
    {
        error = "shorter than its header";
        return false;
    }
    const auto header = Take<PartAnimationsHeader>(bytes);
    if (header.mVersion != kPartAnimationsVersion)
    {
        error = "unknown version " + std::to_string(header.mVersion);
        return false;
    }
    // Bounds the count before the list is allocated: 100 remaining bytes hold at most 4
    // descriptors of 24 bytes, so a count of 5 is refused.
    if (header.mStreamCount > bytes.size() / sizeof(PartAnimationsStream))
    {
        error = "more streams than the bytes hold";
        return false;
    }
    std::vector<RefSlot32> streams(header.mStreamCount);
    for (RefSlot32& slot : streams)
    {
        // Still needed after the check above, which ignores stream data: with 48 bytes and two
        // streams, 10 data bytes in the first leave only 14 for the second descriptor.
        if (bytes.size() < sizeof(PartAnimationsStream))
        {
            error = "a stream descriptor is cut short";
            return false;
        }
        const auto stream = Take<PartAnimationsStream>(bytes);
        // The upper limit also keeps the 16-bit casts below lossless.
        if (stream.mElementSize > kPartAnimationsMaxElementSize || (stream.mCount != 0 && stream.mElementSize == 0))
        {
            error = "a stream's element size " + std::to_string(stream.mElementSize) + " is out of range";
            return false;
        }
        // Multiplied in 64 bits, because 0x80000000 elements of 2 bytes would wrap to 0 in 32 bits
        // and pass the size check.
        const uint64_t size = uint64_t(stream.mCount) * stream.mElementSize;
        if (size > bytes.size())
        {
            error = "a stream's data is cut short";
            return false;
        }
        slot.mUsage = int32_t(stream.mUsage);
        slot.mUsageIndex = stream.mUsageIndex;
        slot.mType = stream.mType;
        slot.mDomain = stream.mDomain;
        // Set even without data, so a held-back stream keeps its element size through a save and
        // load.
        slot.mData.mItemSize = uint16_t(stream.mElementSize);
        if (stream.mCount != 0)
        {
            if (!slot.mData.Allocate(stream.mCount, uint16_t(stream.mElementSize)))
            {
                error = "out of memory";
                return false;
            }
            std::memcpy(slot.mData.mData, bytes.data(), size_t(size));
            bytes = bytes.subspan(size_t(size));
        }
    }
    if (!bytes.empty())
    {
        error = std::to_string(bytes.size()) + " bytes left over after the last stream";
        return false;
    }
    mStreams = std::move(streams);
    return true;
}

} // namespace BakeStagesPath
