/*
 * Checks that the ownership table tells three states of a part id apart: never entered, listed
 * with no uses, and in use. AddUse enters an id and counts it, ResetTables zeroes its count and
 * availability but keeps it listed, and ClearTables forgets it.
 */
#include "app/kernel/PartOwnership.h"

#include <gtest/gtest.h>

namespace {

TEST(PartOwnershipTest, AddUseEntersAnIdAndCountsEachUse)
{
    PartOwnership ownership;
    EXPECT_FALSE(ownership.HasPart(0x1234'0000'0000'5678ull));
    EXPECT_EQ(ownership.GetPartCount(0x1234'0000'0000'5678ull), 0);
    EXPECT_TRUE(ownership.AddUse(0x1234'0000'0000'5678ull));
    EXPECT_TRUE(ownership.AddUse(0x1234'0000'0000'5678ull));
    EXPECT_TRUE(ownership.HasPart(0x1234'0000'0000'5678ull));
    EXPECT_EQ(ownership.GetPartCount(0x1234'0000'0000'5678ull), 2);
    // Two uses still give all ones, so the availability is a mask and not a copy of the count.
    EXPECT_EQ(ownership.GetAvailability(0x1234'0000'0000'5678ull), 0xFFFFFFFFu);
    // Ids that differ only in one half are different parts.
    EXPECT_FALSE(ownership.HasPart(0x5678ull));
    EXPECT_FALSE(ownership.HasPart(0x1234'0000'0000'0000ull));
}

TEST(PartOwnershipTest, ResetKeepsTheIdsListedWithNoUsesAndClearForgetsThem)
{
    PartOwnership ownership;
    ownership.AddUse(7);
    ownership.ResetTables();
    EXPECT_TRUE(ownership.HasPart(7));
    EXPECT_EQ(ownership.GetPartCount(7), 0);
    EXPECT_EQ(ownership.GetAvailability(7), 0u);
    ownership.AddUse(7);
    EXPECT_EQ(ownership.GetPartCount(7), 1);
    EXPECT_EQ(ownership.GetAvailability(7), 0xFFFFFFFFu);
    ownership.ClearTables();
    EXPECT_FALSE(ownership.HasPart(7));
    EXPECT_EQ(ownership.GetPartCount(7), 0);
}

} // namespace
