/*
 * Hands out items from one block carved into a free list, and goes to the memory group when that
 * list is empty.
 */
#include "Core/VardaSDK/include/VardaSDK/ObjectPool.h"

namespace Varda {

bool ObjectPool::carve(size_t count, size_t size)
{
    if (mStart)
        return true;
    if (size < sizeof(FreeItem))
        size = sizeof(FreeItem);
    // Rounds up so each item can hold an aligned FreeItem link: with 8-byte alignment, 20 becomes
    // 24.
    size = (size + alignof(FreeItem) - 1) & ~(alignof(FreeItem) - 1);
    if (count == 0 || size > SIZE_MAX / count)
        return false;
    mStart = static_cast<unsigned char*>(GroupAlloc(mGroup, count * size));
    if (!mStart)
        return false;
    mEnd = mStart + count * size;
    // Pushing from the last item down leaves the first one at the head, so a fresh pool is handed
    // out in address order.
    for (size_t i = count; i-- > 0;) {
        auto* item = reinterpret_cast<FreeItem*>(mStart + i * size);
        item->mNext = mFree;
        mFree = item;
    }
    return true;
}

// The size counts only for the fallback, so it must not exceed the item size given to carve().
void* ObjectPool::take(size_t size)
{
    if (FreeItem* item = mFree) {
        mFree = item->mNext;
        return item;
    }
    return GroupAlloc(mGroup, size);
}

void ObjectPool::giveBack(void* item)
{
    if (!item)
        return;
    if (owns(item)) {
        auto* free = static_cast<FreeItem*>(item);
        free->mNext = mFree;
        mFree = free;
    } else
        GroupFree(mGroup, item);
}

void ObjectPool::release()
{
    GroupFree(mGroup, mStart);
    mStart = mEnd = nullptr;
    mFree = nullptr;
}

} // namespace Varda
