/*
 * Exercises FreeSpaceMap, which tracks holes below an end of data, by comparing exact offsets,
 * sizes and return values. Reset sets the end, Free and Reserve shape the holes, and Allocate
 * answers with an offset. Several tests start from the same map of two holes, built afresh so that
 * no case sees another's changes.
 */
#include "app/resources/package/FreeSpaceMap.h"

#include <gtest/gtest.h>

namespace {

using Holes = std::map<int64_t, uint64_t>;

FreeSpaceMap TwoHoles()
{
    // Data up to 1000 with holes (96, 100) and (400, 50).
    FreeSpaceMap map;
    map.Reset(1000);
    map.Free(96, 100);
    map.Free(400, 50);
    return map;
}

} // namespace

TEST(FreeSpaceMapTest, AllocateTakesTheBestFittingHole)
{
    FreeSpaceMap exact = TwoHoles();
    EXPECT_EQ(exact.Allocate(50), 400);
    EXPECT_EQ(exact.Holes(), (Holes{{96, 100}}));

    FreeSpaceMap smaller = TwoHoles();
    // Both holes could take 40 bytes; the one of 50 leaves less over, and its tail (440, 10) stays
    // free.
    EXPECT_EQ(smaller.Allocate(40), 400);
    EXPECT_EQ(smaller.Holes(), (Holes{{96, 100}, {440, 10}}));

    FreeSpaceMap none = TwoHoles();
    EXPECT_EQ(none.Allocate(120), 1000);
    EXPECT_EQ(none.EndOfData(), 1120);
    EXPECT_EQ(none.HoleCount(), 2u);
}

TEST(FreeSpaceMapTest, EqualHolesGiveTheLowestOffset)
{
    FreeSpaceMap map;
    map.Reset(1000);
    map.Free(600, 30);
    map.Free(200, 30);
    EXPECT_EQ(map.Allocate(20), 200);
}

TEST(FreeSpaceMapTest, FreeingTheLastBlockLowersTheEndOverAHoleBeforeIt)
{
    FreeSpaceMap map;
    map.Reset(1000);
    map.Free(700, 100); // hole (700, 100)
    map.Free(800, 200); // the last block, right behind the hole
    EXPECT_EQ(map.EndOfData(), 700);
    EXPECT_EQ(map.HoleCount(), 0u);
}

TEST(FreeSpaceMapTest, FreeingBetweenTwoHolesLeavesOneHole)
{
    FreeSpaceMap map = TwoHoles();
    // The freed block starts where the first hole ends (96 + 100) and stops where the second
    // begins, so 100 + 204 + 50 = 354.
    map.Free(196, 204);
    EXPECT_EQ(map.Holes(), (Holes{{96, 354}}));
    EXPECT_EQ(map.FreeBytes(), 354u);
}

TEST(FreeSpaceMapTest, ReserveSplitsAHoleAndRefusesUsedSpace)
{
    FreeSpaceMap map = TwoHoles();
    EXPECT_TRUE(map.Reserve(100, 50));
    EXPECT_EQ(map.Holes(), (Holes{{96, 4}, {150, 46}, {400, 50}}));
    EXPECT_FALSE(map.Reserve(190, 20)); // runs into used space at 196
    EXPECT_FALSE(map.Reserve(990, 20)); // starts inside the data, ends beyond it
    EXPECT_TRUE(map.Reserve(5, 0));
}

TEST(FreeSpaceMapTest, ReserveBeyondTheEndLeavesTheGapFree)
{
    FreeSpaceMap map;
    map.Reset(0);
    EXPECT_TRUE(map.Reserve(0, 96));
    EXPECT_TRUE(map.Reserve(300, 100));
    EXPECT_EQ(map.EndOfData(), 400);
    EXPECT_EQ(map.Holes(), (Holes{{96, 204}}));
    EXPECT_TRUE(map.Reserve(96, 204));
    EXPECT_EQ(map.HoleCount(), 0u);
}

TEST(FreeSpaceMapTest, MergeFromFreesEveryHoleOfTheOther)
{
    FreeSpaceMap map = TwoHoles();
    FreeSpaceMap deferred;
    // With the end at INT64_MAX neither freed block is the last one, so both stay holes. Merged,
    // (900, 100) touches the end at 1000 and lowers it.
    deferred.Reset(INT64_MAX);
    deferred.Free(196, 10);
    deferred.Free(900, 100);
    map.MergeFrom(deferred);
    EXPECT_EQ(map.Holes(), (Holes{{96, 110}, {400, 50}}));
    EXPECT_EQ(map.EndOfData(), 900);
    EXPECT_EQ(deferred.HoleCount(), 0u);
}
