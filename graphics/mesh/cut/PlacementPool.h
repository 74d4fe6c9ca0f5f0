#pragma once
// Placements at which the pieces of a cut model are drawn: one pool per piece list, each a
// vector of records recycled through a free list. Record numbers stay valid while in use.

#include "graphics/mesh/cut/TransformPair.h"

#include <cstdint>
#include <vector>

namespace OV {

struct PlacementRecord
{
    static constexpr int32_t kInUse = -2;
    // kInUse, or the next free record (0: the end of the free list).
    int32_t mLink = kInUse;
    TransformPair mPair;
};

class PlacementPool
{
public:
    // A free record when the free list has one (its head moves on to the record's link),
    // else a new one at the end; the record takes the pair and counts as live. A head of 0
    // is an empty free list, so record 0 is never taken from it.
    int32_t Add(const TransformPair& pair);
    // Frees a record in use onto the free list; false for any other number.
    bool Remove(int32_t record);

    int32_t FreeHead() const { return mFreeHead; }
    int32_t LiveCount() const { return mLive; }
    const std::vector<PlacementRecord>& Records() const { return mRecords; }
    std::vector<PlacementRecord>& Records() { return mRecords; }

private:
    int32_t mFreeHead = 0;
    std::vector<PlacementRecord> mRecords;
    int32_t mLive = 0;
};

// The pools of a cut model, pool i for piece list i; owned by the effect that places them.
class PlacementSet
{
public:
    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    std::vector<PlacementPool> mPools;

private:
    int32_t mRefCount = 0;
};

} // namespace OV
