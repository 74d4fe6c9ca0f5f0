/*
 * Builds a re-entrant lock from a mutex plus an owner key and a nesting count. The first enter
 * takes the mutex and records the owner; nested enters by that thread only raise the count. The
 * leave that matches the first enter releases the mutex. KeldLockInit must run before a lock is
 * used.
 */
#include "AxlNetwork/KeldSDK/KeldLock.h"

#include "Core/AxlKernel/thread/KernelObject.h"

namespace {

KeldLock gGlobalLock;
KeldLock gIdleLock;

KeldLock* Resolve(KeldLock* lock) { return lock ? lock : &gGlobalLock; }

void TakeOwnership(KeldLock* lock, uint64_t self)
{
    lock->mOwner.store(self, std::memory_order_relaxed);
    lock->mDepth = 1;
}

} // namespace

KeldLock* KeldGlobalLock() { return &gGlobalLock; }
KeldLock* KeldIdleLock() { return &gIdleLock; }

void KeldLockInit(KeldLock* lock, const char* /*name*/)
{
    lock = Resolve(lock);
    lock->mOwner.store(0, std::memory_order_relaxed);
    lock->mDepth = 0;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&lock->mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

// Nobody may hold or wait for the lock here, and it needs KeldLockInit before further use.
void KeldLockDestroy(KeldLock* lock)
{
    lock = Resolve(lock);
    lock->mOwner.store(0, std::memory_order_relaxed);
    lock->mDepth = 0;
    pthread_mutex_destroy(&lock->mMutex);
}

void KeldLockEnter(KeldLock* lock)
{
    lock = Resolve(lock);
    const uint64_t self = Zo::Thread::GetCurrentThreadKey();
    // A relaxed read is enough: only this thread stores its own key, so a stale value from another
    // thread can never match.
    if (lock->mOwner.load(std::memory_order_relaxed) == self) {
        ++lock->mDepth;
        return;
    }
    pthread_mutex_lock(&lock->mMutex);
    TakeOwnership(lock, self);
}

void KeldLockLeave(KeldLock* lock)
{
    lock = Resolve(lock);
    if (lock->mOwner.load(std::memory_order_relaxed) != Zo::Thread::GetCurrentThreadKey())
        return; // not held by this thread: nothing to release
    if (lock->mDepth < 2) {
        lock->mDepth = 0;
        // The owner is cleared while the mutex is still held; after the unlock, this store could
        // erase the next owner's key.
        lock->mOwner.store(0, std::memory_order_relaxed);
        pthread_mutex_unlock(&lock->mMutex);
        return;
    }
    --lock->mDepth;
}

int KeldLockTry(KeldLock* lock)
{
    lock = Resolve(lock);
    const uint64_t self = Zo::Thread::GetCurrentThreadKey();
    if (lock->mOwner.load(std::memory_order_relaxed) == self) {
        ++lock->mDepth;
        return 1;
    }
    if (pthread_mutex_trylock(&lock->mMutex) != 0)
        return 0;
    TakeOwnership(lock, self);
    return 1;
}
