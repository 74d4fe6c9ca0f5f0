// Placement of the collection room's interface slots: base plus the slot's list element.

#include "data/descriptors/SpaceshipPlacement.h"
#include "data/descriptors/tables/SpaceshipTuning.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV {
namespace {

// Copies a list into the global arena and returns its offset. The array is taken by reference, so
// sizeof covers all its elements, and the caller frees the block.
template <class T, size_t N>
uint32_t InArena(const T (&values)[N])
{
    const uint32_t offset = cRecordArena::Global().Allocate(sizeof values);
    std::memcpy(cRecordArena::Global().Resolve(offset), values, sizeof values);
    return offset;
}

TEST(SpaceshipPlacement, SlotsBeyondAShortListUseTheBaseAlone)
{
    // Value-initialised, so the groups that are not filled in stay at zero; the SmallPlacard check
    // at the end relies on that.
    SpaceshipTuning tuning{};
    tuning.mLarge_placard_offset_base = {1, 2, 3};
    tuning.mLarge_placard_rotation_base = {0, 90, 0};
    tuning.mLarge_placard_scale_base = 1.0f;
    const cOVVector3 offsets[2] = {{10, 0, 0}, {20, 0, 0}};
    const float scales[1] = {0.5f};
    tuning.mLarge_placard_offset.SetOffset(InArena(offsets));
    tuning.mLarge_placard_offsetCount = 2;
    tuning.mLarge_placard_scale.SetOffset(InArena(scales));
    tuning.mLarge_placard_scaleCount = 1;

    struct Case
    {
        // Slot 0 adds both lists: 1 + 10 = 11 and 1 + 0.5 = 1.5. Slot 1 still has an offset, 1 +
        // 20 = 21, but no scale. Slots 2 and 99 lie past both lists and keep the base.
        uint32_t slot;
        float x, scale;
    } cases[] = {{0, 11, 1.5f}, {1, 21, 1.0f}, {2, 1, 1.0f}, {99, 1, 1.0f}};
    for (const Case& c : cases) {
        const SpaceshipPlacement p = GetSpaceshipPlacement(tuning, eSpaceshipPlacementGroup::LargePlacard, c.slot);
        EXPECT_EQ(p.mOffset.x, c.x) << c.slot;
        EXPECT_EQ(p.mOffset.y, 2.0f);
        EXPECT_EQ(p.mOffset.z, 3.0f);
        EXPECT_EQ(p.mRotation.y, 90.0f);
        EXPECT_EQ(p.mScale, c.scale) << c.slot;
    }
    // Another group's lists do not leak in.
    const SpaceshipPlacement other = GetSpaceshipPlacement(tuning, eSpaceshipPlacementGroup::SmallPlacard, 0);
    EXPECT_EQ(other.mOffset.x, 0.0f);
    EXPECT_EQ(other.mScale, 0.0f);
    // The lists live in the process-wide arena, which outlives the tuning, so they are given back
    // by hand.
    cRecordArena::Global().Free(tuning.mLarge_placard_offset.Offset());
    cRecordArena::Global().Free(tuning.mLarge_placard_scale.Offset());
}

} // namespace
} // namespace OV
