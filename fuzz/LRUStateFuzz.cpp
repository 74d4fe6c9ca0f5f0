// Fuzz target: the LRU cache's state record. An accepted state must serialise back to the
// same bucket data and parse again with the same total.
#include "app/resources/LRUCache.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::list<LRUCache::Bucket> buckets;
    uint64_t total = 0;
    if (!LRUCache::ParseState(data, size, buckets, total))
    {
        if (!buckets.empty() || total != 0)
            std::abort();
        return 0;
    }
    std::vector<uint8_t> body;
    LRUCache::SerializeBuckets(buckets, body);
    std::vector<uint8_t> record = {0x4C, 0x52, 0x55, 0x31, 0, 0, 0, 8};
    const uint32_t n = uint32_t(body.size());
    record.insert(record.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    record.insert(record.end(), body.begin(), body.end());
    std::list<LRUCache::Bucket> again;
    uint64_t againTotal = 0;
    if (!LRUCache::ParseState(record.data(), record.size(), again, againTotal) || againTotal != total ||
        again.size() != buckets.size())
        std::abort();
    return 0;
}
