// The model-kind tests, the run finder and the reading of a model key's group word. The kind
// ids are FNV-1 hashes of the three-letter codes, checked with Python (offset basis
// 0x811C9DC5, prime 0x01000193): "crt" 0x2B978C46, "cll" 0x3D97A8E4, "flr" 0x438F6347,
// "bld" 0x2399BE55, "vcl" 0x24682294, "ufo" 0x476A98C7, "bem" 0x1A99B06B.
#include "bake/BakeRequest.h"
#include "bake/EditorPageList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct sKindCase
{
    uint32_t mLetter;
    uint32_t mKind;
    bool mCreatureLike;
    bool mVehicleLike;
};

TEST(ModelKindTest, KindTestsOverEveryKindLetter)
{
    const sKindCase cases[] = {
        {'a', 0x3D97A8E4u, true, false}, {'b', 0x2B978C46u, true, false}, {'c', 0x2399BE55u, false, true},
        {'d', 0x24682294u, false, true}, {'e', 0x476A98C7u, false, true}, {'f', 0x438F6347u, true, false},
        {'I', 0x04F684A4u, false, false}, {'k', 0u, false, false},       {'z', 0u, false, false},
    };
    for (const sKindCase& c : cases)
    {
        SCOPED_TRACE(char(c.mLetter));
        EXPECT_EQ(Bake::TypeOfKindLetter(c.mLetter), c.mKind);
        // The inverse gives back every letter that has a type of its own.
        if (c.mKind != 0) {
            EXPECT_EQ(Bake::KindLetterOfType(c.mKind), c.mLetter);
        }
        EXPECT_EQ(IsCreatureLikeKind(c.mKind), c.mCreatureLike);
        EXPECT_EQ(IsVehicleLikeKind(c.mKind), c.mVehicleLike);
    }
    EXPECT_FALSE(IsCreatureLikeKind(0x1A99B06Bu));
    EXPECT_FALSE(IsVehicleLikeKind(0x1A99B06Bu));
    EXPECT_EQ(Bake::KindLetterOfType(0x1A99B06Bu), 0u);
}

TEST(ModelKindTest, SelectByTypeIdPassesOnlyTheTwoCountedIds)
{
    EXPECT_EQ(SelectByTypeId(77u, 0xEE3F516Eu), 77u);
    EXPECT_EQ(SelectByTypeId(77u, 0x031EC923u), 77u);
    EXPECT_EQ(SelectByTypeId(77u, 0x031EC924u), 0u);
    EXPECT_EQ(SelectByTypeId(77u, 0u), 0u);
}

TEST(ModelKindTest, FindRunCountsTheValuesOfRunN)
{
    const std::vector<int32_t> runs = {4, 7, -1, 9, -1};
    struct sCase
    {
        int32_t mN;
        bool mFound;
        int32_t mFirst;
        int32_t mCount;
    };
    const sCase cases[] = {{0, true, 4, 2}, {1, true, 9, 1}, {2, false, 0, 0}, {-1, false, 0, 0}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.mN);
        int32_t count = -5;
        const int32_t* start = nullptr;
        ASSERT_EQ(FindRun(runs, c.mN, &count, &start), c.mFound);
        if (!c.mFound)
            continue;
        EXPECT_EQ(*start, c.mFirst);
        EXPECT_EQ(count, c.mCount);
    }
    // A run that reaches the end without a separator, and missing out parameters.
    const std::vector<int32_t> open = {-1, 5, 6, 8};
    int32_t count = 0;
    const int32_t* start = nullptr;
    ASSERT_TRUE(FindRun(open, 1, &count, &start));
    EXPECT_EQ(*start, 5);
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(FindRun(open, 0, &count, &start));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(FindRun(runs, 0, nullptr, &start));
    EXPECT_FALSE(FindRun(runs, 0, &count, nullptr));
}

TEST(ModelKindTest, ValidBakeKeys)
{
    struct sCase
    {
        uint32_t mGroup;
        bool mValid;
    };
    const sCase cases[] = {
        {0x40627E00u, true},  // creature source
        {0x42626200u, true},  // creature level 2, baked
        {0x40637E00u, true},  // building source
        {0x426B6200u, false}, // a level outside creatures
        {0x406B6200u, true},  // kind 'k'
        {0x40677E00u, false}, // kind 'g'
        {0x40627100u, false}, // part-set variant
        {0x40627E01u, false}, // low byte set
        {0x3F627E00u, false}, // below 0x40000000
        {0x80627E00u, false}, // 0x80000000 and above
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.mGroup);
        EXPECT_EQ(Bake::IsValidBakeKey({1u, 0u, c.mGroup}), c.mValid);
    }
    EXPECT_EQ(Bake::ResolveModelType({1u, 0x1A99B06Bu, 0x40647E00u}), 0x24682294u);
    EXPECT_EQ(Bake::ResolveModelType({1u, 0xFFFFFFFFu, 0x40617E00u}), 0x3D97A8E4u);
    EXPECT_EQ(Bake::ResolveModelType({1u, 0x12345678u, 0x40617E00u}), 0x12345678u);
    EXPECT_EQ(Bake::WithVariant(0x40627E00u, 'b'), 0x40626200u);
}

} // namespace
