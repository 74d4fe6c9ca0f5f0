#pragma once
// Sizing policy of the hash containers: bucket counts are primes from one fixed table of 256
// primes, and a table grows when its element count would pass the threshold that its maximum
// load factor gives.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace zostl {

inline constexpr size_t kPrimeCount = 256;
// The 256 bucket-count primes in ascending order, 2 to 4294967291.
extern const uint32_t kPrimeList[kPrimeCount];

class RehashPolicy
{
public:
    RehashPolicy() = default;
    explicit RehashPolicy(float maxLoadFactor, float growthFactor = 2.0f)
        : mfMaxLoadFactor(maxLoadFactor), mfGrowthFactor(growthFactor)
    {
    }

    // The largest prime of the table not above n. Values below 2 give 2, the smallest prime.
    static uint32_t GetBucketCountOnly(uint32_t n);

    // The smallest prime not below n (the last prime for larger n); sets the next resize to
    // ceiling(prime x maximum load factor).
    uint32_t GetNextBucketCount(uint32_t n);

    // The smallest prime not below elementCount / maximum load factor (truncated); sets the
    // next resize as GetNextBucketCount does.
    uint32_t GetBucketCount(uint32_t elementCount);

    // Whether inserting numberToInsert elements into a table of bucketCount buckets holding
    // elementCount elements needs a rehash, and the new bucket count when it does (0 otherwise).
    // A bucket count of 1 (the shared empty bucket array) counts as no buckets.
    std::pair<bool, uint32_t> GetRehashRequired(uint32_t bucketCount, uint32_t elementCount,
                                                uint32_t numberToInsert);

    float mfMaxLoadFactor = 1.0f;
    float mfGrowthFactor = 2.0f;
    uint32_t mnNextResize = 0; // element count at which the table must grow

private:
    void SetNextResizeFor(uint32_t bucketCount);
};

} // namespace zostl
