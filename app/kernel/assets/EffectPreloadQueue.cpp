/*
 * Moves queued effect ids, oldest first, into the preload set, at most kPerFrame for each Step;
 * ids stay queued while the set cannot be created.
 */
#include "app/kernel/assets/EffectPreloadQueue.h"

void cEffectPreloadQueue::Step()
{
    if (mQueue.empty())
        return;
    if (!mSet.IsCreated() && !mSet.Create())
        return;
    for (uint32_t n = 0; n < kPerFrame && !mQueue.empty(); ++n)
    {
        const uint64_t id = mQueue.front();
        mQueue.pop_front();
        mSet.AddEffect(uint32_t(id), uint32_t(id >> 32));
    }
}

void cEffectPreloadQueue::Clear()
{
    mQueue.clear();
    mSet.Clear();
}

bool cEffectPreloadQueue::IsComplete()
{
    return mQueue.empty() && mSet.IsComplete();
}
