/*
 * Hands out numbered placement records from a growing vector and reuses freed ones through links
 * stored in the records, while counting those in use.
 */
#include "graphics/mesh/cut/PlacementPool.h"

namespace OV {

int32_t PlacementPool::Add(const TransformPair& pair)
{
    int32_t number;
    // The last record freed is reused first: after removing 3 and then 5, the head is 5 and links
    // to 3, so Add returns 5, then 3.
    if (mFreeHead > 0 && size_t(mFreeHead) < mRecords.size() && mRecords[size_t(mFreeHead)].mLink != PlacementRecord::kInUse) {
        number = mFreeHead;
        mFreeHead = mRecords[size_t(number)].mLink;
    } else {
        number = int32_t(mRecords.size());
        mRecords.emplace_back();
    }
    PlacementRecord& record = mRecords[size_t(number)];
    record.mLink = PlacementRecord::kInUse;
    record.mPair.mInherit = pair.mInherit;
    record.mPair.mLocal.Copy(pair.mLocal);
    record.mPair.mWorld.Copy(pair.mWorld);
    ++mLive;
    return number;
}

bool PlacementPool::Remove(int32_t record)
{
    if (record < 0 || size_t(record) >= mRecords.size() || mRecords[size_t(record)].mLink != PlacementRecord::kInUse)
        return false;
    // Record 0 cannot head the free list: it stays free but unlisted.
    mRecords[size_t(record)].mLink = record > 0 ? mFreeHead : 0;
    if (record > 0)
        mFreeHead = record;
    --mLive;
    return true;
}

int32_t PlacementSet::Release()
{
    // The count starts at 0, so the first holder must call AddRef too.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

} // namespace OV
