/*
 * Checks how RehashPolicy picks prime bucket counts and when it asks a hash table to grow.
 * GetNextBucketCount and GetBucketCount return a prime from kPrimeList and also store a threshold
 * in mnNextResize: the bucket count times the maximum load factor, rounded up. GetRehashRequired
 * takes the buckets, the elements and the number to add, and works against that threshold, so
 * tests either set it first with GetNextBucketCount or start from its initial 0.
 */
#include "Core/AxlKernel/memory/RehashPolicy.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using zostl::kPrimeCount;
using zostl::kPrimeList;
using zostl::RehashPolicy;

bool IsPrime(uint32_t n)
{
    if (n < 2)
        return false;
    if (n % 2 == 0)
        return n == 2;
    // 64 bits keep d * d from wrapping near the top of the range: 65537 squared is 4295098369,
    // which in 32 bits would become 131073 and keep the loop going.
    for (uint64_t d = 3; d * d <= n; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

TEST(RehashPolicy, PrimeTableIsAscendingPrimesFrom2To4294967291)
{
    EXPECT_EQ(kPrimeList[0], 2u);
    EXPECT_EQ(kPrimeList[kPrimeCount - 1], 4294967291u); // the largest 32-bit prime
    for (size_t i = 0; i < kPrimeCount; ++i)
    {
        EXPECT_TRUE(IsPrime(kPrimeList[i])) << kPrimeList[i];
        if (i > 0)
        {
            EXPECT_LT(kPrimeList[i - 1], kPrimeList[i]);
        }
    }
}

TEST(RehashPolicy, NextBucketCountIsSmallestPrimeNotBelow)
{
    struct Case
    {
        uint32_t n;
        float maxLoad;
        uint32_t prime;
        uint32_t nextResize;
    };
    const Case cases[] = {
        {0, 1.0f, 2, 2},
        {8, 1.0f, 11, 11},
        {11, 1.0f, 11, 11},
        {12, 1.0f, 13, 13},
        {8, 0.75f, 11, 9}, // ceiling(8.25)
        {4294967291u, 1.0f, 4294967291u, 4294967291u},
        {4294967295u, 1.0f, 4294967291u, 4294967291u}, // beyond the table: the last prime
        {97, 10000.0f, 97, 970000},
        {4294967291u, 10000.0f, 4294967291u, 0xFFFFFFFFu}, // threshold held in range
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        RehashPolicy policy(c.maxLoad);
        // This call has to come before the next check, since it is what sets mnNextResize.
        EXPECT_EQ(policy.GetNextBucketCount(c.n), c.prime);
        EXPECT_EQ(policy.mnNextResize, c.nextResize);
    }
}

TEST(RehashPolicy, BucketCountOnlyIsLargestPrimeNotAbove)
{
    const uint32_t cases[][2] = {
        {2, 2}, {10, 7}, {11, 11}, {12, 11}, {100, 97}, {0xFFFFFFFFu, 4294967291u},
        {1, 2}, {0, 2}, // below the smallest prime: the smallest prime
    };
    for (const auto& c : cases)
        EXPECT_EQ(RehashPolicy::GetBucketCountOnly(c[0]), c[1]) << c[0];
}

TEST(RehashPolicy, BucketCountDividesByMaximumLoadFactor)
{
    RehashPolicy half(0.5f);
    EXPECT_EQ(half.GetBucketCount(10), 23u); // 20 buckets needed
    EXPECT_EQ(half.mnNextResize, 12u);       // ceiling(11.5)
    RehashPolicy unit;
    EXPECT_EQ(unit.GetBucketCount(100), 103u); // 101 is not in the table
    EXPECT_EQ(unit.mnNextResize, 103u);
}

TEST(RehashPolicy, GrowsByGrowthFactorPastTheThreshold)
{
    RehashPolicy policy(1.0f, 2.0f);
    ASSERT_EQ(policy.GetNextBucketCount(11), 11u);

    // The 11th element still fits; the 12th asks for the prime not below 2 x 11.
    EXPECT_EQ(policy.GetRehashRequired(11, 10, 1), std::make_pair(false, 0u));
    EXPECT_EQ(policy.GetRehashRequired(11, 11, 1), std::make_pair(true, 23u));
    EXPECT_EQ(policy.mnNextResize, 23u);

    // A bulk insert beyond the grown size asks for what it needs.
    RehashPolicy bulk(1.0f, 2.0f);
    bulk.GetNextBucketCount(11);
    // 11 + 100 = 111 elements exceed the doubled size of 22, so the prime is sought from 111
    // upwards.
    EXPECT_EQ(bulk.GetRehashRequired(11, 11, 100), std::make_pair(true, 113u));
}

TEST(RehashPolicy, SingleBucketTableCountsAsEmpty)
{
    RehashPolicy policy; // next resize starts at 0
    EXPECT_EQ(policy.GetRehashRequired(1, 0, 1), std::make_pair(true, 2u));
    RehashPolicy five;
    EXPECT_EQ(five.GetRehashRequired(1, 0, 5), std::make_pair(true, 5u));
    EXPECT_EQ(five.mnNextResize, 5u);
}

TEST(RehashPolicy, RoomyTableOnlyRaisesThreshold)
{
    RehashPolicy policy;
    // 11 elements exceed the initial threshold of 0, but 53 buckets at load factor 1 hold them, so
    // no rehash is asked for and just the threshold moves.
    EXPECT_EQ(policy.GetRehashRequired(53, 10, 1), std::make_pair(false, 0u));
    EXPECT_EQ(policy.mnNextResize, 53u);
}

TEST(RehashPolicy, HugeLoadFactorNeverGrows)
{
    RehashPolicy policy(10000.0f);
    EXPECT_EQ(policy.GetRehashRequired(1, 0, 1), std::make_pair(true, 2u));
    EXPECT_EQ(policy.mnNextResize, 20000u);
    // 19999 + 1 reaches the threshold of 2 * 10000 without passing it, so the table still fits.
    EXPECT_EQ(policy.GetRehashRequired(2, 19999, 1), std::make_pair(false, 0u));
}

TEST(RehashPolicy, InsertCountDoesNotWrapBelowThreshold)
{
    RehashPolicy policy;
    policy.GetNextBucketCount(11);
    // In 32 bits 10 + 0xFFFFFFFF would wrap to 9, below the threshold of 11, and no growth would
    // be reported. The count is held at the last prime instead.
    const auto r = policy.GetRehashRequired(11, 10, 0xFFFFFFFFu);
    EXPECT_TRUE(r.first);
    EXPECT_EQ(r.second, 4294967291u);
}

} // namespace
