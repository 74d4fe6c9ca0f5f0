/*
 * Copies the records, publishes the copy through table and value, and deletes itself when the last
 * reference is released.
 */
#include "graphics/world/BoneOffsetHolder.h"

cBoneOffsetHolder::cBoneOffsetHolder(const BoneOffsetRecord* records, uint32_t count)
    : mRecords(records, records + (records ? count : 0))
{
    table = mRecords.data();
    value = Count();
}

int32_t cBoneOffsetHolder::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}
