/*
 * Keeps two tables of callbacks and runs them from different places. KeldIdlePump walks the first
 * on its caller's thread, behind a gate and a time limit, holding the table guard throughout. A
 * background thread walks the second through KeldThreadIdleRun, where the idle lock covers the
 * whole pass but the table guard covers only the fetch of one entry. KeldSysStartup must come
 * before passes over the second table, since it sets up the locks and empties that table.
 */
#include "AxlNetwork/KeldSDK/KeldIdle.h"

#include "AxlNetwork/KeldSDK/KeldLock.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"

#include "Core/AxlKernel/thread/Thread.h"

#include <atomic>
#include <mutex>

namespace {

constexpr int kSlots = 32;
constexpr uint32_t kPumpPeriod = 5;
constexpr uint32_t kThreadIdlePeriod = 50;

struct tIdleSlot
{
    KeldIdleFunction mFunction;
    void* mData;
};

struct tThreadIdleSlot
{
    KeldThreadIdleFunction mFunction;
    void* mData;
};

std::recursive_mutex gIdleGuard; // the idle table may be changed by its own callbacks
tIdleSlot gIdle[kSlots];
bool gPumpStarted = false;
uint32_t gPumpLastRun = 0;
std::atomic<KeldIdleGate> gGate{nullptr};

// The thread-idle table is shared with the idle thread; a pass runs under the idle lock.
std::recursive_mutex gThreadIdleGuard;
tThreadIdleSlot gThreadIdle[kSlots];
int gThreadIdleCount = 0;

std::atomic<bool> gIdleThreadStarted{false};
std::atomic<int32_t> gIdleThreadRunning{-1};
Zo::Thread::Thread gIdleThread;

uint32_t IdleThreadMain(void*)
{
    gIdleThreadRunning.store(1);
    while (gIdleThreadStarted.load()) {
        KeldThreadIdleRun();
        Zo::Thread::ThreadSleep(kThreadIdlePeriod);
    }
    gIdleThreadRunning.store(0);
    return 0;
}

} // namespace

int KeldIdleAdd(KeldIdleFunction function, void* data)
{
    std::lock_guard<std::recursive_mutex> guard(gIdleGuard);
    int empty = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (gIdle[i].mFunction == function && gIdle[i].mData == data && function)
            return -1;
        if (!gIdle[i].mFunction && empty < 0)
            empty = i;
    }
    if (empty < 0)
        return -2;
    gIdle[empty] = {function, data};
    return 0;
}

int KeldIdleRemove(KeldIdleFunction function, void* data)
{
    std::lock_guard<std::recursive_mutex> guard(gIdleGuard);
    for (auto& slot : gIdle) {
        if (slot.mFunction && slot.mFunction == function && slot.mData == data) {
            slot = {};
            return 0;
        }
    }
    return -1;
}

void KeldIdleClear()
{
    std::lock_guard<std::recursive_mutex> guard(gIdleGuard);
    for (auto& slot : gIdle)
        slot = {};
    gPumpStarted = false;
}

void KeldIdleSetGate(KeldIdleGate gate) { gGate.store(gate); }

void KeldIdlePump()
{
    const KeldIdleGate gate = gGate.load();
    if (!gate || !gate())
        return;
    std::lock_guard<std::recursive_mutex> guard(gIdleGuard);
    const uint32_t now = KeldTick();
    if (!gPumpStarted) {
        gPumpStarted = true;
        // Backdating by one period lets the first pump after a start or a KeldIdleClear run at
        // once.
        gPumpLastRun = now - kPumpPeriod;
    }
    // The unsigned difference survives a wrap of the tick: from 0xFFFFFFFE to 3 it is 5, so the
    // pass is due.
    if (uint32_t(now - gPumpLastRun) < kPumpPeriod)
        return;
    gPumpLastRun = now;
    for (int i = 0; i < kSlots; ++i) {
        // Copied because a callback may clear its own slot while it runs. A callback added during
        // the pass runs in it only if it lands in a later slot.
        const tIdleSlot slot = gIdle[i];
        if (slot.mFunction)
            slot.mFunction(slot.mData, now);
    }
}

int KeldThreadIdleAdd(KeldThreadIdleFunction function, void* data)
{
    if (!function)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(gThreadIdleGuard);
    if (gThreadIdleCount >= kSlots)
        return -1;
    gThreadIdle[gThreadIdleCount++] = {function, data};
    return 0;
}

void KeldThreadIdleRemove(KeldThreadIdleFunction function, void* data)
{
    std::lock_guard<std::recursive_mutex> guard(gThreadIdleGuard);
    for (int i = 0; i < gThreadIdleCount; ++i) {
        if (gThreadIdle[i].mFunction == function && gThreadIdle[i].mData == data) {
            // Clearing without moving keeps the index of a running pass valid. An entry that pass
            // has already fetched may still be executing after this returns.
            gThreadIdle[i] = {};
            return;
        }
    }
}

void KeldThreadIdleReset()
{
    std::lock_guard<std::recursive_mutex> guard(gThreadIdleGuard);
    gThreadIdleCount = 0;
}

// Called after KeldThreadIdleRemove, this waits out a pass that may still be using the removed
// entry's data. From inside a thread-idle callback it returns at once, because the lock is
// re-entrant.
void KeldThreadIdleSync()
{
    KeldLockEnter(KeldIdleLock());
    KeldLockLeave(KeldIdleLock());
}

void KeldThreadIdleRun()
{
    if (!KeldLockTry(KeldIdleLock()))
        return;
    int i = 0;
    for (;;) {
        tThreadIdleSlot slot;
        {
            std::lock_guard<std::recursive_mutex> guard(gThreadIdleGuard);
            if (i >= gThreadIdleCount)
                break;
            slot = gThreadIdle[i];
            if (!slot.mFunction) {
                // A removed entry: the last one takes its place and is examined next.
                const int last = gThreadIdleCount - 1;
                // With A, a cleared entry and C, and i at 1, C moves to 1 and the count drops to
                // 2. If the cleared entry is itself the last, the count shrinks and the pass ends.
                gThreadIdle[i] = gThreadIdle[last];
                gThreadIdle[last] = {};
                gThreadIdleCount = last;
                continue;
            }
        }
        // Runs outside the table guard, so other threads can add or remove entries during a long
        // callback.
        slot.mFunction(slot.mData);
        ++i;
    }
    KeldLockLeave(KeldIdleLock());
}

void KeldSysStartup(int32_t threadPriority)
{
    KeldThreadIdleReset();
    gIdleThreadRunning.store(-1);
    KeldLockInit(KeldGlobalLock(), "global");
    KeldLockInit(KeldIdleLock(), "idle");
    // Set before the thread begins, because its loop ends as soon as it reads false.
    gIdleThreadStarted.store(true);
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "KeldIdle";
    parameters.mPriority = threadPriority;
    if (!gIdleThread.Begin(IdleThreadMain, nullptr, &parameters))
        gIdleThreadStarted.store(false);
}

void KeldSysShutdown()
{
    // The exchange lets only one caller wait, for up to a sleep plus the current pass. The locks
    // are destroyed afterwards because a pass uses the idle lock.
    if (gIdleThreadStarted.exchange(false))
        gIdleThread.WaitForEnd();
    KeldLockDestroy(KeldGlobalLock());
    KeldLockDestroy(KeldIdleLock());
    // A destroyed mutex must never be used again; the tables can still be run and the
    // network connection started again after a shut-down, so the locks are left fresh.
    KeldLockInit(KeldGlobalLock(), "global");
    KeldLockInit(KeldIdleLock(), "idle");
}
