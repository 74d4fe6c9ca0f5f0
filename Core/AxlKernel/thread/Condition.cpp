/*
 * Blocks threads on a semaphore queue and releases them in batches. Wait counts the caller in,
 * unlocks its mutex and sleeps; Signal moves blocked waiters into mWaitersToUnblock and posts one
 * queue unit for each. A signal that starts a batch keeps mBlockLock taken, and the last waiter of
 * the batch posts it, so new waiters are held back until the batch has drained. Waiters that leave
 * while no batch is running are tallied in mWaitersGone and subtracted later.
 */
#include "Core/AxlKernel/thread/Condition.h"

namespace Zo::Thread {
namespace {

constexpr int32_t kWaitersGoneLimit = 0x3FFFFFFF;

} // namespace

Condition::Condition(const ConditionParameters* parameters, bool useDefaults)
    : mBlockQueue(nullptr, false), mBlockLock(nullptr, false), mUnblockLock(nullptr, false)
{
    if (parameters) {
        Init(parameters);
    } else if (useDefaults) {
        const ConditionParameters defaults;
        Init(&defaults);
    }
}

bool Condition::Init(const ConditionParameters* parameters)
{
    if (!parameters)
        return false;
    // The members are private to this condition: its counters live in the object, so a
    // name could not share the condition anyway, and one name for both semaphores would
    // make them a single semaphore.
    const SemaphoreParameters queue(0, parameters->mIntraProcess, nullptr);
    const SemaphoreParameters lock(1, parameters->mIntraProcess, nullptr);
    const MutexParameters unblock(parameters->mIntraProcess, nullptr);
    const bool queueMade = mBlockQueue.Init(&queue);
    const bool lockMade = mBlockLock.Init(&lock);
    const bool unblockMade = mUnblockLock.Init(&unblock);
    return queueMade && lockMade && unblockMade;
}

int Condition::Wait(Mutex* mutex, ThreadTime deadline)
{
    if (!mutex)
        return kWaitFailed;
    // New waiters are counted under the block lock, so that a signal being handed out
    // does not reach threads that start waiting after it.
    mBlockLock.Wait(kThreadTimeInfinite);
    mWaitersBlocked.fetch_add(1);
    mBlockLock.Post(1);

    // The caller is counted before its mutex is released, so a signal sent as soon as the mutex is
    // free already sees this waiter.
    const int unlocked = mutex->Unlock();
    if (unlocked < 0) {
        mWaitersBlocked.fetch_sub(1);
        return unlocked;
    }

    const int result = mBlockQueue.Wait(deadline);

    mUnblockLock.Lock(kThreadTimeInfinite);
    // The value before the decrement decides: the waiter that reads 1 is the last of the batch and
    // reopens mBlockLock below.
    const int32_t signalsLeft = mWaitersToUnblock;
    if (signalsLeft != 0) {
        --mWaitersToUnblock;
    } else if (++mWaitersGone == kWaitersGoneLimit) {
        mBlockLock.Wait(kThreadTimeInfinite);
        mWaitersBlocked.fetch_sub(mWaitersGone);
        mBlockLock.Post(1);
        mWaitersGone = 0;
    }
    mUnblockLock.Unlock();
    if (signalsLeft == 1)
        mBlockLock.Post(1);

    if (mutex->Lock(kThreadTimeInfinite) < 0)
        return -1;
    return result < 0 ? result : 0;
}

bool Condition::Signal(bool broadcast)
{
    if (mUnblockLock.Lock(kThreadTimeInfinite) < 0)
        return false;
    int32_t toSignal = 0;
    // A batch is still draining and mBlockLock is already held for it, so new signals just enlarge
    // that batch.
    if (mWaitersToUnblock != 0) {
        if (mWaitersBlocked.load() == 0) {
            mUnblockLock.Unlock();
            return true;
        }
        if (broadcast) {
            toSignal = mWaitersBlocked.exchange(0);
            mWaitersToUnblock += toSignal;
        } else {
            toSignal = 1;
            ++mWaitersToUnblock;
            mWaitersBlocked.fetch_sub(1);
        }
    } else {
        if (mWaitersGone >= mWaitersBlocked.load()) {
            mUnblockLock.Unlock();
            return true;
        }
        if (mBlockLock.Wait(kThreadTimeInfinite) == kWaitFailed) {
            mUnblockLock.Unlock();
            return false;
        }
        // With 3 blocked and 1 gone, a broadcast posts 2 units; the waiters then read 2 and 1, and
        // the second posts mBlockLock.
        mWaitersBlocked.fetch_sub(mWaitersGone);
        mWaitersGone = 0;
        if (broadcast) {
            toSignal = mWaitersBlocked.exchange(0);
        } else {
            toSignal = 1;
            mWaitersBlocked.fetch_sub(1);
        }
        mWaitersToUnblock = toSignal;
    }
    mUnblockLock.Unlock();
    mBlockQueue.Post(toSignal);
    return true;
}

} // namespace Zo::Thread
