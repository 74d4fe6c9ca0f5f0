/*
 * Maps numeric handles to shared thread objects and runs the threads behind them on pthreads.
 * Creation starts a detached pthread that publishes its ids and then blocks until it is resumed;
 * when its entry returns, it records the exit code and wakes the waiters. The other handle calls
 * look the object up, then work on it under its own lock. The registry's lock covers only the map
 * and is released before an object's lock is taken, so the two never nest. A thread started
 * elsewhere gets an object on first use.
 */
#include "Core/AxlKernel/thread/ThreadHandle.h"

#include <algorithm>
#include <cerrno>

#include "Core/AxlKernel/thread/WaitBudget.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Zo::Thread {
namespace {

// State shared between a thread and the holders of its handles; mLock guards the fields that
// change after creation. One condition variable serves start, resume, end and alert, so each
// waiter tests its own flag and notifiers use notify_all: notify_one could pick a waiter whose
// flag is still false.
struct cThreadObject
{
    std::mutex mLock;
    std::condition_variable mChanged;
    SystemThreadEntry mEntry = nullptr;
    void* mArgument = nullptr;
    pthread_t mThread{};
    pid_t mTid = 0;
    bool mStarted = false; // mThread and mTid are known
    bool mResumed = false;
    bool mEnded = false;
    bool mAlerted = false;
    uint32_t mExitCode = kThreadStillActive;
    int32_t mPriority = kThreadPriorityNormal;
    int32_t mIdealProcessor = kThreadNoIdealProcessor;
};

using tThreadObjectPtr = std::shared_ptr<cThreadObject>;

struct cHandleRegistry
{
    std::mutex mLock;
    std::unordered_map<ThreadHandle, tThreadObjectPtr> mHandles;
    ThreadHandle mNext = 0x100;
};

cHandleRegistry& Registry()
{
    // Never destroyed: handles may be closed by static and thread-local destructors.
    static cHandleRegistry* registry = new cHandleRegistry;
    return *registry;
}

// Steps the counter before using it, so the first handle is 0x104 and the next 0x108; 0 stays free
// to mean no handle.
ThreadHandle AddHandle(tThreadObjectPtr object)
{
    cHandleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mLock);
    registry.mNext += 4;
    registry.mHandles.emplace(registry.mNext, std::move(object));
    return registry.mNext;
}

// The shared pointer is copied under the registry's lock, so the object outlives a
// CloseThreadHandle that another thread makes right after the lookup.
tThreadObjectPtr FindHandle(ThreadHandle handle)
{
    if (handle == 0)
        return nullptr;
    cHandleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mLock);
    auto found = registry.mHandles.find(handle);
    return found == registry.mHandles.end() ? nullptr : found->second;
}

// The calling thread's object; a thread that the program did not start gets one on first
// use, which ends when the thread does.
struct cCurrentThread
{
    tThreadObjectPtr mObject;
    bool mForeign = false;

    // Foreign threads do not pass through the end of ThreadMain, so their waiters are released
    // here. Threads run by ThreadMain have mForeign false and record their own exit code.
    ~cCurrentThread()
    {
        if (mObject && mForeign) {
            std::lock_guard<std::mutex> guard(mObject->mLock);
            mObject->mEnded = true;
            mObject->mExitCode = 0;
            mObject->mChanged.notify_all();
        }
    }
};

thread_local cCurrentThread tCurrent;

cThreadObject& CurrentThreadObject()
{
    if (!tCurrent.mObject) {
        auto object = std::make_shared<cThreadObject>();
        object->mThread = pthread_self();
        object->mTid = gettid();
        // The thread is already running, so both flags start out true: naming it requires
        // mStarted, and applying a priority at once requires mResumed.
        object->mStarted = true;
        object->mResumed = true;
        tCurrent.mObject = std::move(object);
        tCurrent.mForeign = true;
    }
    return *tCurrent.mObject;
}

// An offset from the process's nice value. A lower nice value means a higher priority, hence the
// negative results; normal priority takes the default and gives 0.
int NiceValue(int32_t priority)
{
    switch (priority) {
    case kThreadPriorityIdle: return 19;
    case kThreadPriorityLowest: return 4;
    case kThreadPriorityBelowNormal: return 2;
    case kThreadPriorityAboveNormal: return -2;
    case kThreadPriorityHighest: return -4;
    case kThreadPriorityTimeCritical: return -10;
    default: return 0;
    }
}

bool IsAcceptedPriority(int32_t priority)
{
    switch (priority) {
    case kThreadPriorityIdle:
    case kThreadPriorityLowest:
    case kThreadPriorityBelowNormal:
    case kThreadPriorityNormal:
    case kThreadPriorityAboveNormal:
    case kThreadPriorityHighest:
    case kThreadPriorityTimeCritical:
        return true;
    default:
        return false;
    }
}

// The process's own nice value, which a thread's priority is taken relative to (as a thread
// priority is relative to its process's class): the main thread's when the process started.
int BaseNice()
{
    static const int base = [] {
        // getpriority can return -1 as a genuine nice value, so errno, cleared beforehand, tells a
        // failure from a result.
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, id_t(getpid()));
        return errno == 0 ? nice : 0;
    }();
    return base;
}

// Best effort: raising a priority needs a privilege most processes lack.
void ApplyNice(pid_t tid, int32_t priority)
{
    // On Linux a thread id passed with PRIO_PROCESS affects that thread alone. With a base of 5,
    // idle gives 5 + 19 = 24, which is clamped to 19.
    setpriority(PRIO_PROCESS, id_t(tid), std::clamp(BaseNice() + NiceValue(priority), -20, 19));
}

std::atomic<ThreadStartHook> gThreadStartHook{nullptr};

void* ThreadMain(void* argument)
{
    if (ThreadStartHook hook = gThreadStartHook.load())
        hook();
    // The new thread owns the heap-allocated pointer it was given. Moving it out leaves a
    // reference here that keeps the object alive even when its handles have been closed.
    tThreadObjectPtr object = std::move(*static_cast<tThreadObjectPtr*>(argument));
    delete static_cast<tThreadObjectPtr*>(argument);
    int32_t priority;
    {
        // The ids are published before the wait for resume, because CreateSuspendedThread blocks
        // until mStarted is set. The priority is read under the same lock, so one set during
        // suspension is picked up here.
        std::unique_lock<std::mutex> lock(object->mLock);
        object->mThread = pthread_self();
        object->mTid = gettid();
        object->mStarted = true;
        object->mChanged.notify_all();
        object->mChanged.wait(lock, [&] { return object->mResumed; });
        priority = object->mPriority;
    }
    tCurrent.mObject = object;
    tCurrent.mForeign = false;
    if (priority != kThreadPriorityNormal)
        ApplyNice(gettid(), priority);

    const uint32_t exitCode = object->mEntry(object->mArgument);

    {
        // Flag and code change together under the lock, so a waiter that sees mEnded also sees the
        // final exit code.
        std::lock_guard<std::mutex> guard(object->mLock);
        object->mEnded = true;
        object->mExitCode = exitCode;
        object->mChanged.notify_all();
    }
    tCurrent.mObject.reset();
    return nullptr;
}

} // namespace

void SetThreadStartHook(ThreadStartHook hook)
{
    gThreadStartHook.store(hook);
}

namespace {

size_t DefaultStackSize()
{
    static const size_t size = [] {
        pthread_attr_t attr;
        size_t s = 0;
        if (pthread_attr_init(&attr) == 0) {
            pthread_attr_getstacksize(&attr, &s);
            pthread_attr_destroy(&attr);
        }
        return s;
    }();
    return size;
}

} // namespace

ThreadHandle CreateSuspendedThread(SystemThreadEntry entry, void* argument, uint32_t stackSize, uint32_t* threadId)
{
    if (!entry)
        return 0;
    auto object = std::make_shared<cThreadObject>();
    object->mEntry = entry;
    object->mArgument = argument;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return 0;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Smaller requests keep the default size. Larger ones are rounded up to whole pages: with
    // 4096-byte pages, 9000000 becomes 2198 pages, or 9003008 bytes.
    if (stackSize > DefaultStackSize()) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        pthread_attr_setstacksize(&attr, (size_t(stackSize) + page - 1) / page * page);
    }
    // The thread needs a reference of its own, passed through the void pointer. ThreadMain deletes
    // the holder; only when pthread_create fails is it still ours to delete.
    auto* holder = new tThreadObjectPtr(object);
    pthread_t thread;
    const int created = pthread_create(&thread, &attr, &ThreadMain, holder);
    pthread_attr_destroy(&attr);
    if (created != 0) {
        delete holder;
        return 0;
    }
    {
        std::unique_lock<std::mutex> lock(object->mLock);
        // Waiting for the start makes mTid available to report and lets the caller name the thread
        // while it is still suspended.
        object->mChanged.wait(lock, [&] { return object->mStarted; });
        if (threadId)
            *threadId = uint32_t(object->mTid);
    }
    return AddHandle(std::move(object));
}

bool ResumeSuspendedThread(ThreadHandle handle)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(object->mLock);
    object->mResumed = true;
    object->mChanged.notify_all();
    return true;
}

ThreadHandle DuplicateThreadHandle(ThreadHandle handle)
{
    tThreadObjectPtr object = FindHandle(handle);
    return object ? AddHandle(std::move(object)) : 0;
}

ThreadHandle DuplicateCurrentThreadHandle()
{
    // Called for its side effect: it fills tCurrent.mObject on a foreign thread. The handle needs
    // that shared pointer, not the plain reference returned here.
    CurrentThreadObject();
    return AddHandle(tCurrent.mObject);
}

// Removes this one handle. The thread runs on and duplicates stay valid, since each holds its own
// reference to the object.
bool CloseThreadHandle(ThreadHandle handle)
{
    tThreadObjectPtr object;
    {
        cHandleRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.mLock);
        auto found = registry.mHandles.find(handle);
        if (found == registry.mHandles.end())
            return false;
        object = std::move(found->second);
        registry.mHandles.erase(found);
    }
    return true; // the object goes outside the registry's lock
}

bool GetThreadExitCode(ThreadHandle handle, uint32_t* exitCode)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(object->mLock);
    // An entry that itself returns 259 looks still active here; HasThreadEnded tells the two
    // apart.
    if (exitCode)
        *exitCode = object->mEnded ? object->mExitCode : kThreadStillActive;
    return true;
}

bool HasThreadEnded(ThreadHandle handle)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return true;
    std::lock_guard<std::mutex> guard(object->mLock);
    return object->mEnded;
}

int WaitForThread(ThreadHandle handle, ThreadTime deadline)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return kWaitFailed;
    std::unique_lock<std::mutex> lock(object->mLock);
    if (deadline == kThreadTimeInfinite) {
        object->mChanged.wait(lock, [&] { return object->mEnded; });
        return 0;
    }
    const cWaitBudget budget(deadline);
    // The end is tested before the deadline, so a finished thread gives 0 even when the deadline
    // has passed, and kThreadTimeNoWait makes this a plain poll. Blocking goes in slices because
    // the tick clock may be a virtual one that does not notify mChanged.
    while (!object->mEnded) {
        if (budget.IsExpired())
            return kWaitTimeout;
        object->mChanged.wait_until(lock, budget.NextSliceEnd());
    }
    return 0;
}

bool SetThreadHandlePriority(ThreadHandle handle, int32_t priority)
{
    if (!IsAcceptedPriority(priority))
        return false;
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return false;
    // Held across ApplyNice: the thread must take this lock to set mEnded before it exits, so mTid
    // cannot have passed to another thread meanwhile.
    std::lock_guard<std::mutex> guard(object->mLock);
    object->mPriority = priority;
    // A thread not yet resumed applies it when it starts running.
    if (object->mResumed && !object->mEnded)
        ApplyNice(object->mTid, priority);
    return true;
}

int32_t GetThreadHandlePriority(ThreadHandle handle)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return kThreadPriorityError;
    std::lock_guard<std::mutex> guard(object->mLock);
    return object->mPriority;
}

bool ApplyThreadPriority(ThreadHandle handle, int32_t priority)
{
    if (SetThreadHandlePriority(handle, priority))
        return true;
    // The attempt fails for a bad handle as well as for a refused priority; only the latter goes
    // on to the fallback.
    if (!FindHandle(handle))
        return false;
    int32_t value = priority;
    // Asking for 5 tries up to 14 without success and leaves value at 15, so time critical is set.
    // Asking for -10 stops at -2, lowest. Outside the range the loop is skipped: 20 ends as time
    // critical, -20 as idle.
    if (priority > kThreadPriorityIdle && priority < kThreadPriorityTimeCritical) {
        for (; value < kThreadPriorityTimeCritical; ++value) {
            if (SetThreadHandlePriority(handle, value))
                return true;
        }
    }
    SetThreadHandlePriority(handle, value >= kThreadPriorityTimeCritical ? kThreadPriorityTimeCritical : kThreadPriorityIdle);
    return true;
}

bool SetThreadHandleIdealProcessor(ThreadHandle handle, int32_t processor)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(object->mLock);
    object->mIdealProcessor = processor;
    return true;
}

// A bad handle gives -1, while a thread with nothing recorded gives kThreadNoIdealProcessor.
int32_t GetThreadHandleIdealProcessor(ThreadHandle handle)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return -1;
    std::lock_guard<std::mutex> guard(object->mLock);
    return object->mIdealProcessor;
}

uint32_t GetProcessorCount()
{
    static const uint32_t count = [] {
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? uint32_t(n) : 1u;
    }();
    return count;
}

// With 8 processors, 10 folds to 2, 7 stays 7 and -1 gives kThreadNoIdealProcessor.
int32_t FoldIdealProcessor(int32_t processor)
{
    if (processor < 0)
        return kThreadNoIdealProcessor;
    const int32_t count = int32_t(GetProcessorCount());
    return processor >= count ? processor % count : processor;
}

void MakeSystemThreadName(const char* name, char (&out)[kSystemThreadNameLength + 1])
{
    size_t length = name ? std::strlen(name) : 0;
    // name[length] is the first byte left out; if it is a continuation byte, the cut falls inside
    // a character. With 14 ASCII bytes and a two-byte character, name[15] is a continuation byte,
    // so length drops to 14 and the whole character goes.
    if (length > kSystemThreadNameLength) {
        length = kSystemThreadNameLength;
        // Do not split a UTF-8 sequence: step back over continuation bytes.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length)
        std::memcpy(out, name, length);
    out[length] = 0;
}

bool SetThreadHandleName(ThreadHandle handle, const char* name)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return false;
    char systemName[kSystemThreadNameLength + 1];
    MakeSystemThreadName(name, systemName);
    // The thread is detached, so its pthread_t is valid only until it exits. Holding the lock with
    // mEnded false keeps it from getting that far during the call.
    std::lock_guard<std::mutex> guard(object->mLock);
    if (object->mEnded || !object->mStarted)
        return false;
    pthread_setname_np(object->mThread, systemName);
    return true;
}

// The flag stays set until AlertableSleep takes it, so a wake sent before the sleep is not lost;
// several wakes before one sleep count as one.
bool WakeThread(ThreadHandle handle)
{
    tThreadObjectPtr object = FindHandle(handle);
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(object->mLock);
    object->mAlerted = true;
    object->mChanged.notify_all();
    return true;
}

bool AlertableSleep(uint32_t milliseconds)
{
    cThreadObject& self = CurrentThreadObject();
    std::unique_lock<std::mutex> lock(self.mLock);
    if (!self.mAlerted) {
        if (milliseconds == 0) {
            // WakeThread needs this lock, so it is released while the thread yields.
            lock.unlock();
            sched_yield();
            lock.lock();
        } else if (&Zo::Time::Clock() != &Zo::Time::SystemClock()) {
            // Virtual time: the clock in force sleeps.
            lock.unlock();
            Zo::Time::Sleep(milliseconds);
            lock.lock();
        } else {
            // The predicate keeps other notifications on mChanged, such as a resume, from ending
            // the sleep early.
            self.mChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return self.mAlerted; });
        }
    }
    const bool woken = self.mAlerted;
    // Taking the wake clears it, so it ends one sleep only.
    self.mAlerted = false;
    return woken;
}

} // namespace Zo::Thread
