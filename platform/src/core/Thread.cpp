/*
 * Starts threads and keeps their bookkeeping in pooled records shared between a Thread object and
 * the thread it started. Begin fills a record, creates the thread suspended, finishes the record
 * and only then resumes it; Body runs the function, stores the result and gives up the thread's
 * reference. Separately, a thread-local slot remembers the calling thread's handle, and a locked
 * table holds tracked handles so that they can be closed once their threads have ended.
 */
#include "platform/src/core/Thread.h"

#include "Core/AxlKernel/thread/tThreadDataPool.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace tz::core {

using namespace Zo::Thread;

namespace {

// TzWare's own pool of thread records, apart from the core library's.
tThreadDataPool<kThreadPoolSize> gPool;

ThreadDynamicData* AllocateRecord() { return gPool.Allocate(); }
void Release(ThreadDynamicData* data) { gPool.Release(data); }

// Entry point of each thread Begin creates. It relies on the record being complete before the
// resume, since it reads the handle, name, function and context from it.
uint32_t Body(void* argument)
{
    auto* data = static_cast<ThreadDynamicData*>(argument);
    tz::core::SetCurrentThreadHandle(data->mOwnHandle, false);
    data->mStatus.store(kThreadStatusRunning);
    if (data->mName[0])
        SetThreadHandleName(data->mOwnHandle, data->mName);
    // The result is kept in a local because the record may be reused as soon as this thread's
    // reference is released, while the return still needs the value.
    const uint32_t result =
        data->mWrapper ? data->mWrapper(data->mFunction, data->mContext) : data->mFunction(data->mContext);
    data->mReturnValue.store(result);
    tz::core::SetCurrentThreadHandle(0, false);
    data->mStatus.store(kThreadStatusEnded);
    Release(data);
    return result;
}

struct HandleTable
{
    // Guards entries. A zero entry is free; a non-zero one is a handle the table must close when
    // it drops it.
    std::mutex lock;
    std::array<ThreadHandle, kThreadHandleTableSize> entries{};
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable; // outlives every thread
    return *table;
}

bool Ended(ThreadHandle handle)
{
    uint32_t code = 0;
    // A handle whose exit code cannot be read counts as ended, so its entry can be reclaimed.
    return !GetThreadExitCode(handle, &code) || code != kThreadStillActive;
}

struct Slot
{
    ThreadHandle handle = 0;
    bool owned = false; // a handle the table could not take belongs to the slot
    void Drop()
    {
        if (owned && handle)
            CloseThreadHandle(handle);
        handle = 0;
        owned = false;
    }
    ~Slot() { Drop(); }
};
thread_local Slot tSlot;

} // namespace

bool IsPooledThreadRecord(const ThreadDynamicData* data) { return gPool.Owns(data); }

bool TrackThreadHandle(ThreadHandle handle)
{
    HandleTable& t = Table();
    std::lock_guard guard(t.lock);
    for (ThreadHandle& e : t.entries)
        if (e == 0) {
            e = handle;
            return true;
        }
    // Reached only when no entry is free, so each entry here holds a real handle. Ended threads
    // therefore stay in the table until space is needed or a sweep runs.
    for (ThreadHandle& e : t.entries)
        if (Ended(e)) {
            CloseThreadHandle(e);
            e = handle;
            return true;
        }
    CloseThreadHandle(handle);
    return false;
}

size_t TrackedThreadHandleCount()
{
    HandleTable& t = Table();
    std::lock_guard guard(t.lock);
    size_t n = 0;
    for (ThreadHandle e : t.entries)
        n += e != 0;
    return n;
}

void SweepThreadHandles(bool closeAll)
{
    HandleTable& t = Table();
    std::lock_guard guard(t.lock);
    for (ThreadHandle& e : t.entries)
        if (e && (closeAll || Ended(e))) {
            CloseThreadHandle(e);
            e = 0;
        }
}

void SetCurrentThreadHandle(ThreadHandle handle, bool track)
{
    if (handle) {
        // Setting the same handle again must not drop it, because Drop could close the very handle
        // about to be stored.
        if (handle != tSlot.handle)
            tSlot.Drop();
        tSlot.handle = handle;
        if (track) {
            tSlot.owned = false;
            if (!TrackThreadHandle(handle))
                tSlot.handle = 0; // closed: the full table kept its live threads
        }
        return;
    }
    if (track && tSlot.handle) {
        HandleTable& t = Table();
        std::lock_guard guard(t.lock);
        // The entry is cleared before the handle is closed, both under the lock, so that a sweep
        // cannot close the same handle a second time.
        for (ThreadHandle& e : t.entries)
            if (e == tSlot.handle)
                e = 0;
        CloseThreadHandle(tSlot.handle);
        tSlot.handle = 0;
        tSlot.owned = false;
        return;
    }
    // Without track, a null handle just empties the slot; Drop closes the old handle only if the
    // slot owns it.
    tSlot.Drop();
}

ThreadHandle GetCurrentThreadHandle() { return tSlot.handle; }

// Gives up the object's reference only. A thread still running holds its own until Body finishes,
// so destroying the object does not wait for it.
Thread::~Thread() { Release(mData); }

ThreadHandle Thread::Begin(ThreadFunction function, void* context, const ThreadParameters* parameters,
                           ThreadWrapper wrapper)
{
    if (!function)
        return 0;
    // An object used again lets go of its earlier record; an earlier thread that still runs is no
    // longer reachable through this object.
    Release(mData);
    mData = nullptr;
    ThreadDynamicData* data = AllocateRecord();
    data->mHandle.store(0);
    data->mThreadId = 0;
    data->mStatus.store(kThreadStatusNone);
    data->mReturnValue.store(0);
    data->mFunction = function;
    data->mRunnable = nullptr;
    data->mContext = context;
    data->mOwnHandle = 0;
    data->mWrapper = wrapper;
    data->mRunnableWrapper = nullptr;
    std::memset(data->mName, 0, sizeof data->mName);
    // Both references must exist before the thread can run, otherwise a quickly ending thread
    // could free the record while Begin still uses it.
    data->mRefCount.store(2); // the object's and the thread's

    uint32_t threadId = 0;
    // Suspended, because the handle, the name, the priority and the processor are set after
    // creation and Body reads some of them at once.
    const ThreadHandle handle = CreateSuspendedThread(&Body, data, parameters ? parameters->mStackSize : 0, &threadId);
    if (!handle) {
        // No thread exists to give up the second reference, so the count is cut to the object's
        // own before the release.
        data->mRefCount.store(1);
        Release(data);
        return 0;
    }
    data->mHandle.store(handle);
    data->mThreadId = threadId;
    data->mOwnHandle = handle;
    // Must come before the setters below: SetName, SetPriority and SetProcessor all find the
    // thread through mData.
    mData = data;
    if (parameters) {
        SetName(parameters->mName);
        if (parameters->mPriority != kThreadPriorityNormal)
            SetPriority(parameters->mPriority);
    }
    std::atomic<int32_t>& counter = GetThreadProcessorCounter();
    int32_t processor;
    if (parameters && parameters->mProcessor >= 0) {
        processor = parameters->mProcessor;
        // A failed exchange overwrites expected, hence the copy. The shared counter moves on only
        // if it stood at the requested processor: asking for 2 turns a counter of 2 into 3 but
        // leaves a counter of 5 alone.
        int32_t expected = processor;
        counter.compare_exchange_strong(expected, processor + 1);
    } else if (GetDefaultThreadProcessor() >= 0) {
        processor = GetDefaultThreadProcessor();
    } else {
        // With the counter at 2, this thread gets 3 and the counter becomes 3. SetProcessor folds
        // large values into the real range.
        processor = counter.fetch_add(1) + 1; // no wrap, no mask
    }
    SetProcessor(processor);
    ResumeSuspendedThread(handle);
    return handle;
}

int32_t Thread::WaitForEnd(ThreadTime deadline, uint32_t* returnValue)
{
    if (!mData)
        return kThreadStatusNone;
    // returnValue is written only after the wait, when Body has already stored the result; on a
    // timeout it is left untouched.
    if (const ThreadHandle handle = mData->mHandle.load()) {
        if (WaitForThread(handle, deadline) == kWaitTimeout)
            return kThreadStatusRunning;
    }
    if (returnValue)
        *returnValue = mData->mReturnValue.load();
    return kThreadStatusEnded;
}

int32_t Thread::GetStatus() const
{
    if (!mData)
        return kThreadStatusNone;
    const ThreadHandle handle = mData->mHandle.load();
    // The system's view of the handle decides, not mStatus, so a record without a handle also
    // reports ended.
    return handle && !HasThreadEnded(handle) ? kThreadStatusRunning : kThreadStatusEnded;
}

ThreadHandle Thread::GetId() const { return mData ? mData->mHandle.load() : 0; }

bool Thread::SetPriority(int32_t priority)
{
    const ThreadHandle handle = GetId();
    return handle && ApplyThreadPriority(handle, priority);
}

int32_t Thread::GetPriority() const
{
    const ThreadHandle handle = GetId();
    return handle ? GetThreadHandlePriority(handle) : kThreadPriorityError;
}

void Thread::SetProcessor(int32_t processor)
{
    if (const ThreadHandle handle = GetId())
        SetThreadHandleIdealProcessor(handle, FoldIdealProcessor(processor));
}

int32_t Thread::GetProcessor() const
{
    const ThreadHandle handle = GetId();
    return handle ? GetThreadHandleIdealProcessor(handle) : -1;
}

void Thread::SetName(const char* name)
{
    if (!mData)
        return;
    // The name is copied into the record, so the caller's string need not outlive the call. A null
    // name becomes empty, and a long one is cut to leave room for the terminator.
    std::strncpy(mData->mName, name ? name : "", sizeof mData->mName - 1);
    mData->mName[sizeof mData->mName - 1] = 0;
    if (const ThreadHandle handle = mData->mHandle.load())
        SetThreadHandleName(handle, mData->mName);
}

} // namespace tz::core
