/*
 * Starts threads and keeps track of their handles. Begin fills a reference-counted record, Launch
 * creates the thread suspended, publishes the record in mData and resumes it, and ThreadBody runs
 * the caller's code and stores the result in the same record. WaitForEnd and GetStatus read that
 * result and close the thread's handle. Separately, a per-thread slot remembers the calling
 * thread's own handle, backed by a process-wide table for handles that must be closed after their
 * thread has ended.
 */
#include "Core/AxlKernel/thread/Thread.h"

#include "Core/AxlKernel/thread/WaitBudget.h"
#include "Core/AxlKernel/thread/tThreadDataPool.h"

#include <array>
#include <cstring>
#include <mutex>

namespace Zo::Thread {
namespace {

constexpr size_t kPoolSize = 128;
constexpr size_t kHandleTableSize = 128;
// Automatic choices that wrap stay in 0 to 31.
constexpr int32_t kProcessorWrap = 32;

tThreadDataPool<kPoolSize> gPool;

// The number handed out last; it is raised before use, so the first automatic choice is 1.
std::atomic<int32_t> gProcessorCounter{0};
// Launch tests for 0 or more, so any negative value means automatic.
std::atomic<int32_t> gDefaultProcessor{-2};
std::atomic<uint64_t> gAffinityMask{~uint64_t(0)};

ThreadDynamicData* AllocateData() { return gPool.Allocate(); }
void AddRef(ThreadDynamicData* data) { gPool.AddRef(data); }
void Release(ThreadDynamicData* data) { gPool.Release(data); }

// Runs on the new thread and owns one reference to the record, so the record outlives a Thread
// object destroyed early. The release comes last because nothing may touch the record after it.
uint32_t ThreadBody(void* argument)
{
    ThreadDynamicData* data = static_cast<ThreadDynamicData*>(argument);
    // Stored untracked: this handle is closed through mHandle by WaitForEnd or GetStatus, so
    // neither the table nor the slot may close it as well.
    SetCurrentThreadHandle(data->mOwnHandle, false);
    data->mStatus.store(kThreadStatusRunning);
    if (data->mName[0] && (!data->mRunnable || data->mOwnHandle))
        SetThreadHandleName(data->mOwnHandle, data->mName);

    uint32_t result;
    if (data->mRunnable)
        result = data->mRunnableWrapper ? data->mRunnableWrapper(data->mRunnable, data->mContext)
                                        : data->mRunnable->Run(data->mContext);
    else
        result = data->mWrapper ? data->mWrapper(data->mFunction, data->mContext) : data->mFunction(data->mContext);

    // Stored before the ended status, so whoever sees that status also finds the result.
    data->mReturnValue.store(result);
    SetCurrentThreadHandle(0, false);
    data->mStatus.store(kThreadStatusEnded);
    Release(data);
    return result;
}

// Handles of threads the program did not start, closed once their threads have ended.
struct cHandleTable
{
    std::mutex mLock;
    std::array<ThreadHandle, kHandleTableSize> mEntries{};
};

cHandleTable& HandleTable()
{
    // Left allocated so that threads still running while the process exits can use the table.
    static cHandleTable* table = new cHandleTable; // never destroyed
    return *table;
}

void SweepHandleTable()
{
    cHandleTable& table = HandleTable();
    std::lock_guard<std::mutex> guard(table.mLock);
    for (ThreadHandle& entry : table.mEntries) {
        if (entry && HasThreadEnded(entry)) {
            CloseThreadHandle(entry);
            entry = 0;
        }
    }
}

// False when all entries are taken; the handle then stays with the caller, which marks it as owned
// by its slot.
bool TrackHandle(ThreadHandle handle)
{
    cHandleTable& table = HandleTable();
    std::lock_guard<std::mutex> guard(table.mLock);
    for (ThreadHandle& entry : table.mEntries) {
        if (entry == 0) {
            entry = handle;
            return true;
        }
    }
    return false;
}

// Only forgets the handle; closing it is left to the caller.
void UntrackHandle(ThreadHandle handle)
{
    cHandleTable& table = HandleTable();
    std::lock_guard<std::mutex> guard(table.mLock);
    for (ThreadHandle& entry : table.mEntries) {
        if (entry == handle)
            entry = 0;
    }
}

// The calling thread's own handle. A handle that the full table could not take belongs
// to the slot, which closes it when the thread ends.
struct cHandleSlot
{
    ThreadHandle mHandle = 0;
    bool mOwned = false;

    // Closes the handle only if the slot owns it. Clearing both fields makes a second call
    // harmless, such as the one from the destructor at thread exit.
    void Drop()
    {
        if (mOwned && mHandle)
            CloseThreadHandle(mHandle);
        mHandle = 0;
        mOwned = false;
    }
    ~cHandleSlot() { Drop(); }
};

thread_local cHandleSlot tSlot;

// Without wrap the counter simply climbs, and SetProcessor folds the number later. With wrap the
// result is a processor from 0 to 31 whose bit is set in the affinity mask: with mask 5 and the
// counter at 0, 1 is skipped and 2 is returned.
int32_t NextAutomaticProcessor(bool wrap)
{
    if (!wrap)
        return gProcessorCounter.fetch_add(1) + 1;
    uint64_t mask = gAffinityMask.load(std::memory_order_relaxed);
    // With no usable bit among the low 32, the loop below would never end, so such a mask counts
    // as all processors.
    if ((mask & 0xFFFFFFFFu) == 0)
        mask = ~uint64_t(0);
    for (;;) {
        int32_t value = gProcessorCounter.fetch_add(1) + 1;
        if (value >= kProcessorWrap) {
            int32_t expected = value;
            // From 31 the counter goes to 32 and is put back to 0. If another thread has moved it
            // meanwhile the exchange fails and the counter stays as it is, but this call still
            // tries processor 0.
            gProcessorCounter.compare_exchange_strong(expected, 0);
            value = 0;
        }
        if ((mask >> value) & 1)
            return value;
    }
}

} // namespace

bool IsPooledThreadData(const ThreadDynamicData* data)
{
    return gPool.Owns(data);
}

// The copy shares the record, not a new thread: both objects then control the same one.
Thread::Thread(const Thread& other)
{
    ThreadDynamicData* data = other.mData.load(std::memory_order_acquire);
    if (data)
        AddRef(data);
    mData.store(data, std::memory_order_release);
}

Thread& Thread::operator=(const Thread& other)
{
    if (this != &other) {
        ThreadDynamicData* data = other.mData.load(std::memory_order_acquire);
        // The new reference is taken before the old one is dropped, since both objects may already
        // share one record.
        if (data)
            AddRef(data);
        Release(mData.exchange(data));
    }
    return *this;
}

Thread::~Thread()
{
    Release(mData.exchange(nullptr));
}

// Lets go of any earlier thread, which runs on with its own reference, and returns a record with
// each field reset and two references. mData stays null until Launch succeeds, so a failed start
// leaves the object without data.
ThreadDynamicData* Thread::Prepare()
{
    Release(mData.exchange(nullptr));
    ThreadDynamicData* data = AllocateData();
    data->mHandle.store(0);
    data->mThreadId = 0;
    data->mStatus.store(kThreadStatusNone);
    data->mReturnValue.store(0);
    data->mFunction = nullptr;
    data->mRunnable = nullptr;
    data->mContext = nullptr;
    data->mOwnHandle = 0;
    data->mWrapper = nullptr;
    data->mRunnableWrapper = nullptr;
    std::memset(data->mName, 0, sizeof(data->mName));
    data->mRefCount.store(0);
    AddRef(data); // the object's
    AddRef(data); // the thread's
    return data;
}

ThreadHandle Thread::Begin(ThreadFunction function, void* context, const ThreadParameters* parameters, ThreadWrapper wrapper)
{
    // Refused before Prepare, so a null function leaves the thread already held by this object
    // untouched.
    if (!function)
        return 0;
    ThreadDynamicData* data = Prepare();
    data->mFunction = function;
    data->mContext = context;
    data->mWrapper = wrapper;
    return Launch(data, parameters, false);
}

ThreadHandle Thread::Begin(IRunnable* runnable, void* context, const ThreadParameters* parameters, RunnableWrapper wrapper)
{
    if (!runnable)
        return 0;
    ThreadDynamicData* data = Prepare();
    data->mRunnable = runnable;
    data->mContext = context;
    data->mRunnableWrapper = wrapper;
    return Launch(data, parameters, true);
}

// The steps depend on their order: SetName, SetPriority and SetProcessor find the thread through
// mData, so it must be published first, and all of them must be done before the thread resumes.
ThreadHandle Thread::Launch(ThreadDynamicData* data, const ThreadParameters* parameters, bool runnable)
{
    uint32_t threadId = 0;
    const ThreadHandle handle = CreateSuspendedThread(&ThreadBody, data, parameters ? parameters->mStackSize : 0, &threadId);
    if (!handle) {
        // No thread exists to drop its own reference, so both are released here.
        Release(data);
        Release(data);
        return 0;
    }
    // Stored before mData, because a WaitForEnd already polling on another thread looks for the
    // record first and then its handle.
    data->mHandle.store(handle);
    data->mThreadId = threadId;
    mData.store(data, std::memory_order_release);

    if (parameters)
        SetName(parameters->mName);
    // ThreadBody reads this without a lock, which works because the thread is still suspended.
    data->mOwnHandle = handle;
    if (parameters && parameters->mPriority != kThreadPriorityNormal)
        SetPriority(parameters->mPriority);

    int32_t processor;
    if (parameters && parameters->mProcessor >= 0) {
        processor = parameters->mProcessor;
        int32_t expected = processor;
        // Moves the counter only if it stands at the requested processor: a request for 3 turns 3
        // into 4 and leaves any other value alone.
        gProcessorCounter.compare_exchange_strong(expected, processor + 1);
    } else if (const int32_t fallback = gDefaultProcessor.load(); fallback >= 0) {
        processor = fallback;
    } else {
        // Function threads wrap and obey the affinity mask; runnables take the plain counter.
        processor = NextAutomaticProcessor(!runnable);
    }
    SetProcessor(processor);
    ResumeSuspendedThread(handle);
    return handle;
}

// On an object with no thread yet, first polls about once a millisecond for another thread to call
// Begin, then waits for the end against the same deadline. In that case returnValue is not
// written.
int32_t Thread::WaitForEnd(ThreadTime deadline, uint32_t* returnValue)
{
    ThreadDynamicData* data = mData.load(std::memory_order_acquire);
    bool storeReturnValue = true;
    if (!data) {
        // Wait for another thread to start this one.
        const cWaitBudget budget(deadline);
        for (;;) {
            data = mData.load(std::memory_order_acquire);
            if (data && data->mHandle.load())
                break;
            if (budget.IsExpired())
                return kThreadStatusNone;
            ThreadSleep(1);
        }
        storeReturnValue = false;
    }
    // A zero handle means an earlier call has already seen the end and closed it, so only the
    // result is left to read.
    if (const ThreadHandle handle = data->mHandle.load()) {
        if (WaitForThread(handle, deadline) == kWaitTimeout)
            return kThreadStatusRunning;
        // The exchange gives the handle to one caller only, so it is closed once even when several
        // threads or copies wait together.
        if (const ThreadHandle mine = data->mHandle.exchange(0))
            CloseThreadHandle(mine);
        data->mStatus.store(kThreadStatusEnded);
    }
    if (storeReturnValue && returnValue)
        *returnValue = data->mReturnValue.load();
    return kThreadStatusEnded;
}

// Never blocks. Though const, it closes the handle on first finding the thread ended, just as
// WaitForEnd does.
int32_t Thread::GetStatus(uint32_t* returnValue) const
{
    ThreadDynamicData* data = mData.load(std::memory_order_acquire);
    if (!data)
        return kThreadStatusNone;
    if (const ThreadHandle handle = data->mHandle.load()) {
        if (!HasThreadEnded(handle))
            return kThreadStatusRunning;
        if (const ThreadHandle mine = data->mHandle.exchange(0))
            CloseThreadHandle(mine);
    }
    data->mStatus.store(kThreadStatusEnded);
    if (returnValue)
        *returnValue = data->mReturnValue.load();
    return kThreadStatusEnded;
}

// Becomes 0 once WaitForEnd or GetStatus has closed the handle; from then on the priority,
// processor and wake calls have no thread to act on.
ThreadHandle Thread::GetId() const
{
    const ThreadDynamicData* data = mData.load(std::memory_order_acquire);
    return data ? data->mHandle.load() : 0;
}

int32_t Thread::GetPriority() const
{
    const ThreadHandle handle = GetId();
    return handle ? GetThreadHandlePriority(handle) : kThreadPriorityError;
}

bool Thread::SetPriority(int32_t priority)
{
    const ThreadHandle handle = GetId();
    return handle && ApplyThreadPriority(handle, priority);
}

int32_t Thread::GetProcessor() const
{
    const ThreadHandle handle = GetId();
    return handle ? GetThreadHandleIdealProcessor(handle) : -1;
}

void Thread::SetProcessor(int32_t processor)
{
    if (const ThreadHandle handle = GetId())
        SetThreadHandleIdealProcessor(handle, FoldIdealProcessor(processor));
}

void Thread::SetName(const char* name)
{
    ThreadDynamicData* data = mData.load(std::memory_order_acquire);
    if (!data)
        return;
    // A null name is stored as an empty one. The record is updated even when the handle is already
    // closed.
    std::strncpy(data->mName, name ? name : "", sizeof(data->mName) - 1);
    data->mName[sizeof(data->mName) - 1] = 0;
    if (const ThreadHandle handle = data->mHandle.load())
        SetThreadHandleName(handle, data->mName);
}

// Points into the shared record, so the text lasts only as long as something holds a reference to
// it.
const char* Thread::GetName() const
{
    const ThreadDynamicData* data = mData.load(std::memory_order_acquire);
    return data ? data->mName : "";
}

void Thread::Wake()
{
    if (const ThreadHandle handle = GetId())
        WakeThread(handle);
}

ThreadHandle GetCurrentThreadHandle()
{
    if (tSlot.mHandle)
        return tSlot.mHandle;
    const ThreadHandle handle = DuplicateCurrentThreadHandle();
    if (!handle)
        return 0;
    // Frees the entries of ended threads first, to make room for this handle.
    SweepHandleTable();
    // A tracked handle is not owned by the slot, otherwise it would be closed both at thread exit
    // and by a later sweep.
    tSlot.mOwned = !TrackHandle(handle);
    tSlot.mHandle = handle;
    return handle;
}

void SetCurrentThreadHandle(ThreadHandle handle, bool track)
{
    if (handle) {
        bool owned = false;
        // Storing the same handle again must not close it, so it keeps its ownership; a different
        // one drops the old handle first.
        if (handle == tSlot.mHandle)
            owned = tSlot.mOwned;
        else
            tSlot.Drop();
        if (track)
            owned = !TrackHandle(handle);
        tSlot.mHandle = handle;
        tSlot.mOwned = owned;
        return;
    }
    if (track && tSlot.mHandle) {
        // Removed from the table before it is closed, so that a sweep on another thread cannot
        // meet a closed handle.
        UntrackHandle(tSlot.mHandle);
        CloseThreadHandle(tSlot.mHandle);
        tSlot.mHandle = 0;
        tSlot.mOwned = false;
        return;
    }
    // Untracked, a handle in the table stays open there until a sweep finds its thread ended.
    tSlot.Drop();
}

int32_t GetCurrentThreadPriority()
{
    return GetThreadHandlePriority(GetCurrentThreadHandle());
}

bool SetCurrentThreadPriority(int32_t priority)
{
    return ApplyThreadPriority(GetCurrentThreadHandle(), priority);
}

void ThreadSleep(uint32_t milliseconds)
{
    AlertableSleep(milliseconds);
}

// Returns the counter itself, so a caller can also set where the round-robin goes on.
std::atomic<int32_t>& GetThreadProcessorCounter()
{
    return gProcessorCounter;
}

int32_t GetDefaultThreadProcessor()
{
    return gDefaultProcessor.load();
}

void SetDefaultThreadProcessor(int32_t processor)
{
    gDefaultProcessor.store(processor);
}

uint64_t GetThreadAffinityMask()
{
    return gAffinityMask.load();
}

// Read only when a function thread gets an automatic processor; threads already started keep
// theirs.
void SetThreadAffinityMask(uint64_t mask)
{
    gAffinityMask.store(mask);
}

} // namespace Zo::Thread
