// The creature size values from part boxes. Every expected value comes from
// size_properties.py beside this test (the rules worked in float32 through Python's struct).
#include "bake/blockdata/CreatureSizeProperties.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using BlockData::sBox;

// Zero and negative counts are real inputs in the cases below, so "none given" needs a value that
// no case uses.
constexpr int32_t kNoCount = INT32_MIN;

// One row of input boxes with the values expected from them. mBoxes and mCounted run in parallel,
// one entry for each part, so both must have the same length.
struct sSizeCase
{
    const char* mpName;
    std::vector<sBox> mBoxes;
    std::vector<bool> mCounted; // the part's list says it counts for slices (else false)
    std::vector<float> mFractions;
    bool mHasFractions;
    int32_t mSliceCount; // kNoCount: none given
    sBox mOverall;
    // The length of the vector made of the largest absolute coordinate on each axis: the box (-3,
    // -1, 0)..(-1, 1, 2) gives sqrt(3^2 + 1^2 + 2^2) = 3.7416575.
    float mRadius;
    float mTop;
    float mSlice;
    // In the rows with fractions this is the reach at the last fraction, counting every part; in
    // the rows without fractions it equals the radius.
    float mOverallReach;
};

class CreatureSizePropertiesTest : public ::testing::Test
{
protected:
    // Builds one property list per box and a creature list holding only the inputs the case gives,
    // runs the computation and reads the results back from that same creature list. It returns
    // void because the ASSERT macros need that.
    void Run(const sSizeCase& c)
    {
        KernelTest::FakePropertyManager properties;
        std::vector<Zo::ResourceKey> keys;
        for (size_t i = 0; i < c.mBoxes.size(); ++i)
        {
            // The key at index i belongs to the box at index i; through it the computation can
            // find the list that says whether that part counts for slices.
            const Zo::ResourceKey key{0x100u + uint32_t(i), kPropertyListTypeId, 0x40626000u};
            keys.push_back(key);
            auto* part = new cPropertyList;
            part->AddRef();
            part->SetResourceKey(key);
            part->SetProperty(BlockData::kPartCountsForSlices, ZoVariant(bool(c.mCounted[i])));
            properties.Add(part);
            // Drops the test's own reference; the list lives on through the one the property
            // manager holds.
            part->Release();
        }
        auto* creature = new cPropertyList;
        creature->AddRef();
        // The property is left out altogether when the case has no fractions, which is what
        // selects the fallback to the radius.
        if (c.mHasFractions)
            cPropertyList::SetArrayFloat(creature, BlockData::kSizeFractions, uint32_t(c.mFractions.size()),
                                         c.mFractions.data());
        if (c.mSliceCount != kNoCount)
            creature->SetProperty(BlockData::kSizeSliceCount, ZoVariant(int32_t(c.mSliceCount)));
        BlockData::ComputeCreatureSizeProperties(keys.data(), c.mBoxes.data(), int32_t(c.mBoxes.size()), creature,
                                                 &properties);
        float box[6] = {};
        ASSERT_TRUE(cPropertyList::GetBBox(creature, BlockData::kSizeBox, box));
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(box[axis], c.mOverall.mMin[axis]);
            EXPECT_FLOAT_EQ(box[3 + axis], c.mOverall.mMax[axis]);
        }
        float value = -1.0f;
        ASSERT_TRUE(cPropertyList::GetFloat(creature, BlockData::kSizeRadius, value));
        EXPECT_FLOAT_EQ(value, c.mRadius);
        ASSERT_TRUE(cPropertyList::GetFloat(creature, BlockData::kSizeTop, value));
        EXPECT_FLOAT_EQ(value, c.mTop);
        ASSERT_TRUE(cPropertyList::GetFloat(creature, BlockData::kSizeSliceReach, value));
        // A NaN would fail the comparison below as well; this check names the cause, an average
        // taken over no reaches.
        EXPECT_FALSE(std::isnan(value));
        EXPECT_FLOAT_EQ(value, c.mSlice);
        ASSERT_TRUE(cPropertyList::GetFloat(creature, BlockData::kSizeOverallReach, value));
        EXPECT_FLOAT_EQ(value, c.mOverallReach);
        creature->Release();
    }
};

TEST_F(CreatureSizePropertiesTest, SizeValuesOfFixtureBoxes)
{
    // Three boxes stacked along z, one unit high each, whose largest distances from zero in x are
    // 0.8, 0.2 and 0.5.
    const sBox wavy[] = {{{-0.8f, 0, 0}, {0.1f, 0.1f, 1}}, {{-0.2f, 0, 1}, {0.1f, 0.1f, 2}}, {{0, 0, 2}, {0.5f, 0.1f, 3}}};
    // Over the overall height of 3 these fractions fall at z 0.5, 1.5 and 2.5, the middle of each
    // wavy box, so each slice meets exactly one of them.
    const std::vector<float> thirds = {1.0f / 6.0f, 0.5f, 5.0f / 6.0f};
    // The slice value averages the smallest reaches, as many as the slice count says: with 0.8,
    // 0.2 and 0.5 a count of 2 gives (0.2 + 0.5) / 2 = 0.35, and counts of 0 and -7 are raised to
    // one reach, 0.2. In the third case the slices lie at z 0.5 and 1.5; no part counts, so the
    // slice value is 0.3, while the overall reach is 1 because only the first box is as high as
    // 1.5.
    const sSizeCase cases[] = {
        {"all parts in negative x: ex is -min x",
         {{{-3, -1, 0}, {-1, 1, 2}}}, {true}, {}, false, kNoCount,
         {{-3, -1, 0}, {-1, 1, 2}}, 3.7416574954986572f, 2.0f, 3.7416574954986572f, 3.7416574954986572f},
        {"no fractions and radius 0: 0.3 and r",
         {{{0, 0, 0}, {0, 0, 0}}}, {true}, {}, false, kNoCount,
         {{0, 0, 0}, {0, 0, 0}}, 0.0f, 0.0f, 0.3f, 0.0f},
        {"fractions whose slices meet no counted part: 0.3, the overall reach stays",
         {{{-1, -1, 0}, {1, 1, 2}}, {{-2, -2, 0}, {2, 2, 1}}}, {false, false}, {0.25f, 0.75f}, true, kNoCount,
         {{-2, -2, 0}, {2, 2, 2}}, 3.464101552963257f, 2.0f, 0.3f, 1.0f},
        {"n = 2 over kept reaches 0.8, 0.2, 0.5: 0.35",
         {wavy[0], wavy[1], wavy[2]}, {true, true, true}, thirds, true, 2,
         {{-0.8f, 0, 0}, {0.5f, 0.1f, 3}}, 3.106444835662842f, 3.0f, 0.3499999940395355f, 0.5f},
        {"a part not counted for slices still counts for the box, radius, top and overall reach",
         {{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}}, {{-4, -1, 0}, {1, 1, 5}}}, {true, false}, {0.1f}, true, kNoCount,
         {{-4, -1, 0}, {1, 1, 5}}, 6.480740547180176f, 5.0f, 0.5f, 4.0f},
        {"a slice count of 0 averages one reach instead of none (no NaN)",
         {wavy[0], wavy[1], wavy[2]}, {true, true, true}, thirds, true, 0,
         {{-0.8f, 0, 0}, {0.5f, 0.1f, 3}}, 3.106444835662842f, 3.0f, 0.20000000298023224f, 0.5f},
        {"a negative slice count too",
         {wavy[0], wavy[1], wavy[2]}, {true, true, true}, thirds, true, -7,
         {{-0.8f, 0, 0}, {0.5f, 0.1f, 3}}, 3.106444835662842f, 3.0f, 0.20000000298023224f, 0.5f},
    };
    // A failed ASSERT leaves only Run, so the remaining cases are still checked, and the trace
    // puts the case's name into each failure message.
    for (const sSizeCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        Run(c);
    }
}

TEST_F(CreatureSizePropertiesTest, NothingWithoutBoxesOrList)
{
    auto* creature = new cPropertyList;
    creature->AddRef();
    // With a count of 0 the null keys and boxes must not be read, and the list must stay without
    // size values.
    BlockData::ComputeCreatureSizeProperties(nullptr, nullptr, 0, creature, nullptr);
    EXPECT_FALSE(creature->HasProperty(BlockData::kSizeRadius));
    const sBox box{{0, 0, 0}, {1, 1, 1}};
    // Nothing can be read back without a list; the call passes by returning.
    BlockData::ComputeCreatureSizeProperties(nullptr, &box, 1, nullptr, nullptr);
    creature->Release();
}

// The rig's records placed by their position, scale and rotation: a unit box scaled by 2 at
// (0, 0, 3), and an empty box (the default from -0.1 to 0.1) scaled by 2 and turned a quarter
// about z at (1, 0, 0). By hand: the boxes (-2, -2, 1)-(2, 2, 5) and (0.8, -0.2, -0.2)-(1.2,
// 0.2, 0.2); overall (-2, -2, -0.2)-(2, 2, 5), radius sqrt(2^2 + 2^2 + 5^2), top 5; without
// fractions the slice reach is the radius.
TEST(CreatureSizeFromRig, EachRecordsBoxIsPlacedByItsTransform)
{
    auto* rig = new Skinner::cSkinPartData;
    rig->AddRef();
    Skinner::SkinPartRecord unit{};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(identity, identity + 9, unit.mRotation);
    for (int axis = 0; axis < 3; ++axis)
    {
        unit.mBoxMin[axis] = -1.0f;
        unit.mBoxMax[axis] = 1.0f;
    }
    unit.mScale = 2.0f;
    unit.mPosition[2] = 3.0f;
    // The copy takes over the scale of 2 and the y and z extents of the unit box, so only what
    // differs is set below, including the height of 3 that has to go back to 0.
    Skinner::SkinPartRecord empty = unit;
    // A minimum above the maximum on x alone makes the box empty, although y and z still run from
    // -1 to 1. If those bounds were used, the box would reach 2 from its centre instead of 0.2.
    empty.mBoxMin[0] = 1.0f;
    empty.mBoxMax[0] = -1.0f;
    const float quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    std::copy(quarter, quarter + 9, empty.mRotation);
    empty.mPosition[0] = 1.0f;
    empty.mPosition[2] = 0.0f;
    rig->mRecords = {unit, empty};
    auto* creature = new cPropertyList;
    creature->AddRef();
    BlockData::ComputeSizePropertiesFromRig(*rig, creature, nullptr);
    float box[6] = {};
    ASSERT_TRUE(cPropertyList::GetBBox(creature, BlockData::kSizeBox, box));
    // Only the lower z of -0.2 comes from the second record; the other five bounds are those of
    // the scaled unit box.
    const float expected[6] = {-2, -2, -0.2f, 2, 2, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(box[i], expected[i]) << i;
    float value = 0.0f;
    ASSERT_TRUE(cPropertyList::GetFloat(creature, BlockData::kSizeRadius, value));
    EXPECT_FLOAT_EQ(value, std::sqrt(33.0f));
    ASSERT_TRUE(cPropertyList::GetFloat(creature, BlockData::kSizeTop, value));
    EXPECT_FLOAT_EQ(value, 5.0f);
    ASSERT_TRUE(cPropertyList::GetFloat(creature, BlockData::kSizeSliceReach, value));
    EXPECT_FLOAT_EQ(value, std::sqrt(33.0f));
    creature->Release();
    rig->Release();
}

} // namespace
