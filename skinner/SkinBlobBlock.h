#pragma once
// Four blobs of the skin field in structure-of-arrays form: eight rows of four 32-bit lanes,
// lane k of every row belonging to blob k of the block. The packed evaluators load the rows
// as they lie, so the layout is fixed. Lanes that hold no blob are all zero (their R squared
// of 0 makes them contribute nothing).

#include <cstdint>
#include <cstring>

namespace Skinner {

enum : int
{
    kBlobRowCentreX = 0,
    kBlobRowCentreY = 1,
    kBlobRowCentreZ = 2,
    kBlobRowRadiusSq = 3,
    kBlobRowInvRadiusSq = 4,
    kBlobRowStrength = 5,
    kBlobRowStrengthOverRadiusSq = 6,
    kBlobRowTag = 7, // a 32-bit integer, not a float
    kBlobRows = 8,
    kBlobLanes = 4,
};

struct alignas(16) SkinBlobBlock
{
    float mRow[kBlobRows][kBlobLanes];

    uint32_t Tag(int lane) const
    {
        uint32_t tag;
        std::memcpy(&tag, &mRow[kBlobRowTag][lane], sizeof(tag));
        return tag;
    }
    void SetTag(int lane, uint32_t tag) { std::memcpy(&mRow[kBlobRowTag][lane], &tag, sizeof(tag)); }
};
static_assert(sizeof(SkinBlobBlock) == 128 && alignof(SkinBlobBlock) == 16,
              "the packed evaluators read eight rows of four lanes");

// Copies the eight words of lane 'from' of src into lane 'to' of dst, bit for bit.
inline void CopyBlobLane(SkinBlobBlock& dst, int to, const SkinBlobBlock& src, int from)
{
    for (int row = 0; row < kBlobRows; ++row)
        std::memcpy(&dst.mRow[row][to], &src.mRow[row][from], sizeof(float));
}

} // namespace Skinner
