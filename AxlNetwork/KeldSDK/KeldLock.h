#pragma once
// KeldLock: the network library's re-entrant lock. The owner may enter again; each enter
// needs its leave. A null lock means the process-wide global lock (set up by
// KeldSysStartup). A second process-wide lock, the idle lock, serialises passes over the
// thread-idle table.

#include <pthread.h>

#include <atomic>
#include <cstdint>

struct KeldLock
{
    std::atomic<uint64_t> mOwner; // thread key of the owner, 0 when free
    int32_t mDepth;               // nesting count, changed by the owner only
    pthread_mutex_t mMutex;       // recursive
};

// Clears owner and depth and sets up the mutex; the name is not used.
void KeldLockInit(KeldLock* lock, const char* name);
void KeldLockDestroy(KeldLock* lock);
void KeldLockEnter(KeldLock* lock);
void KeldLockLeave(KeldLock* lock);
// 1 when taken (also by the owner again), 0 when another thread holds the lock.
int KeldLockTry(KeldLock* lock);

// The global lock and the idle lock.
KeldLock* KeldGlobalLock();
KeldLock* KeldIdleLock();
