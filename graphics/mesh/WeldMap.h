#pragma once
// tWeldMap: the chained hash map of the welds (key -> 32-bit value) on the core hash
// containers' prime bucket growth: it starts from one empty bucket, with a maximum load
// factor of 1.0 and a growth factor of 2.0. THash and TEqual are function objects.

#include "Core/AxlKernel/memory/RehashPolicy.h"

#include <cstdint>
#include <utility>
#include <vector>

template <class TKey, class THash, class TEqual>
class tWeldMap
{
public:
    tWeldMap(THash hash, TEqual equal) : mHash(std::move(hash)), mEqual(std::move(equal)) {}

    // The value stored under key, or null after inserting key -> value.
    const uint32_t* FindOrInsert(const TKey& key, uint32_t value)
    {
        const uint32_t hash = mHash(key);
        for (uint32_t at = mBuckets[hash % mBuckets.size()]; at != kEnd; at = mNodes[at].mNext)
            if (mEqual(mNodes[at].mKey, key))
                return &mNodes[at].mValue;
        const std::pair<bool, uint32_t> grow =
            mPolicy.GetRehashRequired(uint32_t(mBuckets.size()), uint32_t(mNodes.size()), 1);
        if (grow.first)
            Rehash(grow.second);
        uint32_t& head = mBuckets[hash % mBuckets.size()];
        mNodes.push_back({key, value, head, hash});
        head = uint32_t(mNodes.size() - 1);
        return nullptr;
    }

    // Room for count nodes; the buckets still grow by the policy.
    void ReserveNodes(size_t count) { mNodes.reserve(count); }

    size_t Size() const { return mNodes.size(); }
    size_t BucketCount() const { return mBuckets.size(); }

private:
    static constexpr uint32_t kEnd = 0xFFFFFFFFu;

    struct Node
    {
        TKey mKey;
        uint32_t mValue;
        uint32_t mNext;
        uint32_t mHash;
    };

    void Rehash(uint32_t buckets)
    {
        mBuckets.assign(buckets, kEnd);
        for (uint32_t i = 0; i < mNodes.size(); ++i) {
            uint32_t& head = mBuckets[mNodes[i].mHash % buckets];
            mNodes[i].mNext = head;
            head = i;
        }
    }

    THash mHash;
    TEqual mEqual;
    zostl::RehashPolicy mPolicy{1.0f, 2.0f};
    std::vector<uint32_t> mBuckets = std::vector<uint32_t>(1, kEnd);
    std::vector<Node> mNodes;
};
