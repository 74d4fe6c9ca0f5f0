#include "audio/game/layer/HandleRing.h"

#include <gtest/gtest.h>

using namespace Audio;

TEST(HandleRing, PopsInPushOrderAndWrapsAround)
{
    HandleRing ring(2001);
    EXPECT_EQ(ring.Pop(), 0u);
    ring.Fill();
    for (int round = 0; round < 3; ++round) // walks the positions past the end of the storage
        for (uint32_t i = 0; i < 700; ++i)
        {
            const uint32_t id = ring.Pop();
            ASSERT_NE(id, 0u);
            ASSERT_TRUE(ring.Push(id));
        }
    // 2100 pops and pushes moved every id back in order: 2100 mod 1000 ids were rotated.
    EXPECT_EQ(ring.Pop(), 2101u);
    EXPECT_EQ(ring.Count(), 999u);
}

TEST(HandleRing, RefusesIdsOutsideItsRangeOrAlreadyQueued)
{
    HandleRing ring(1);
    ring.Fill();
    EXPECT_FALSE(ring.Push(5));
    EXPECT_FALSE(ring.Push(0));
    EXPECT_FALSE(ring.Push(1001));
    EXPECT_EQ(ring.Count(), 1000u);
    EXPECT_EQ(ring.Pop(), 1u);
    EXPECT_FALSE(ring.Contains(1));
    EXPECT_TRUE(ring.Push(1));
    EXPECT_FALSE(ring.Push(1));
    EXPECT_EQ(ring.Count(), 1000u);
}
