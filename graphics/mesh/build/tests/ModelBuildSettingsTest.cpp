/*
 * Checks what the settings reader makes of missing, partial and oversized input. Property lists
 * are filled through a small scoped helper, read into a settings object and compared value by
 * value. The cases cover the defaults, the choice between description and App list, and the way
 * region arrays are spread and unpacked.
 */
#include "graphics/mesh/build/ModelBuildSettings.h"

#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

namespace {

// A list with one reference, released at the end of the scope.
struct List
{
    cPropertyList* mList = new cPropertyList;
    List() { mList->AddRef(); }
    ~List() { mList->Release(); }
    // A copy would share the pointer and release it a second time, so copying is ruled out.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    void Float(uint32_t id, float value) { mList->SetProperty(id, ZoVariant(value)); }
    void UInt(uint32_t id, uint32_t value) { mList->SetProperty(id, ZoVariant(value)); }
    void Ints(uint32_t id, const std::vector<int32_t>& values)
    {
        ZoVariant value;
        // Each element takes 4 bytes. A failed assertion returns from this helper only, so the
        // calling test would go on without the property.
        ASSERT_TRUE(value.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy,
                                 values.data(), 4, uint32_t(values.size())));
        mList->SetProperty(id, value);
    }
};

TEST(ModelBuildSettingsTest, WithoutADescriptionOnlyLevelZeroIsBuiltWithDefaultRegions)
{
    ModelBuildSettings s;
    s.mLevelPercent[2] = 7; // overwritten
    ReadModelBuildSettings(nullptr, nullptr, s);
    // The -1 at level 0 is a default different from 0, the value of an absent level, so level 0 is
    // built even with no lists at all. The 7 set above is gone because the reader resets the
    // settings first.
    EXPECT_EQ(s.mLevelPercent, (std::array<float, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(s.mLevelD3DX, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(s.mLevelFlags, (std::array<uint32_t, 4>{0, 0, 0, 0}));
    for (const ClusterRegion& r : s.mRegions) {
        // These are the defaults of ClusterRegion: with no arrays to read, the reader leaves them
        // as they are.
        EXPECT_EQ(r.scale, 1.0f);
        EXPECT_EQ(r.separateBones, 1);
        EXPECT_EQ(r.regionCode, 0);
        EXPECT_EQ(r.normalMask, 0);
    }
}

TEST(ModelBuildSettingsTest, LevelValuesComeFromTheDescriptionElseFromTheAppList)
{
    List app;
    // The App list speaks for level 1 only, so its values are easy to tell from those of the
    // descriptions below.
    app.Float(kLevelPercentProperty + 1, 30);
    app.Float(kLevelD3DXProperty + 1, 1);
    {
        List description;
        // A single float at level 2 makes the description the source for every level float. Level
        // 1 therefore stays 0 below instead of taking 30 from the App list.
        description.Float(kLevelPercentProperty + 2, 10);
        description.UInt(kLevelFlagsProperty + 2, 10);
        description.UInt(kLevelFlagsProperty + 4, 2); // a fifth level does not exist
        ModelBuildSettings s;
        ReadModelBuildSettings(description.mList, app.mList, s);
        EXPECT_EQ(s.mLevelPercent, (std::array<float, 4>{-1, 0, 10, 0}));
        EXPECT_EQ(s.mLevelD3DX, (std::array<float, 4>{0, 0, 0, 0}));
        EXPECT_EQ(s.mLevelFlags, (std::array<uint32_t, 4>{0, 0, 10, 0}));
    }
    {
        // No float of any level in the description: both floats from the App list; the
        // flags still from the description.
        List description;
        // Flags are not floats, so a description with nothing else still lets the App list supply
        // the level values.
        description.UInt(kLevelFlagsProperty + 3, 8);
        ModelBuildSettings s;
        ReadModelBuildSettings(description.mList, app.mList, s);
        EXPECT_EQ(s.mLevelPercent, (std::array<float, 4>{-1, 30, 0, 0}));
        EXPECT_EQ(s.mLevelD3DX, (std::array<float, 4>{0, 1, 0, 0}));
        EXPECT_EQ(s.mLevelFlags, (std::array<uint32_t, 4>{0, 0, 0, 8}));
    }
}

TEST(ModelBuildSettingsTest, RegionArraysCountSixEntriesAndShortOnesRepeatTheirFirst)
{
    List description;
    const float scales[2] = {2.0f, 3.0f};
    ASSERT_TRUE(cPropertyList::SetArrayFloat(description.mList, kRegionScalesProperty, 2, scales));
    // The low byte of 0x101 is 1, so the six codes read 1 to 6, which is r + 1 in the loop below;
    // 7 and 8 are ignored.
    description.Ints(kRegionCodesProperty, {0x101, 2, 3, 4, 5, 6, 7, 8}); // only the low byte, only six
    description.Ints(kRegionBonesNormalsProperty, {0x0D});                 // bones on, normal mask 5
    ModelBuildSettings s;
    ReadModelBuildSettings(description.mList, nullptr, s);
    // Region 1 has its own entry, 3. Regions 2 to 5 lie past the end of the two scales and take
    // the first, 2, not the last.
    const float expectedScales[6] = {2, 3, 2, 2, 2, 2};
    for (uint32_t r = 0; r < kModelRegionCount; ++r) {
        EXPECT_EQ(s.mRegions[r].scale, expectedScales[r]) << r;
        EXPECT_EQ(s.mRegions[r].regionCode, r + 1) << r;
        // The single value 0x0D serves all six regions: 13 >> 3 is 1 and 13 & 7 is 5.
        EXPECT_EQ(s.mRegions[r].separateBones, 1) << r;
        EXPECT_EQ(s.mRegions[r].normalMask, 5) << r;
    }
    // Bones are kept apart for any value of 8 and up, including one whose low byte is 0.
    description.Ints(kRegionBonesNormalsProperty, {0x800, 3});
    // The same settings object is read again, so the reset inside the reader also clears the
    // results of the first pass.
    ReadModelBuildSettings(description.mList, nullptr, s);
    EXPECT_EQ(s.mRegions[0].separateBones, 1);
    EXPECT_EQ(s.mRegions[0].normalMask, 0);
    // 3 >> 3 is 0, so bones are not separated here, while the mask keeps all of 3.
    EXPECT_EQ(s.mRegions[1].separateBones, 0);
    EXPECT_EQ(s.mRegions[1].normalMask, 3);
}

} // namespace
