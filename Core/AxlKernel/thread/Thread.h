#pragma once
// Zo::Thread::Thread: starts and controls a worker thread. A thread is always created
// suspended, named, given its priority and ideal processor, and only then resumed. The
// record shared by the thread object and the running thread keeps the whole name (63
// bytes); the system sees its first 15 bytes.

#include "Core/AxlKernel/thread/ThreadHandle.h"
#include "Core/AxlKernel/thread/ThreadTime.h"

#include <atomic>
#include <cstdint>

namespace Zo::Thread {

class IRunnable
{
public:
    virtual ~IRunnable() = default;
    virtual uint32_t Run(void* context) = 0;
};

using ThreadFunction = uint32_t (*)(void* context);
// Called in place of the start function as wrapper(function, context).
using ThreadWrapper = uint32_t (*)(ThreadFunction function, void* context);
using RunnableWrapper = uint32_t (*)(IRunnable* runnable, void* context);

struct ThreadParameters
{
    void* mStackMemory = nullptr; // not used when starting
    uint32_t mStackSize = 0;      // 0 = system default
    int32_t mPriority = kThreadPriorityNormal;
    int32_t mProcessor = -1;      // -1 = choose automatically
    uint32_t mReserved = 0;
    const char* mName = "";
};

inline constexpr int32_t kThreadStatusNone = 0;
inline constexpr int32_t kThreadStatusRunning = 1;
inline constexpr int32_t kThreadStatusEnded = 2;
inline constexpr uint32_t kThreadNameSize = 64;

// Shared by a thread object (and its copies) and the running thread.
struct ThreadDynamicData
{
    std::atomic<ThreadHandle> mHandle{0};
    uint32_t mThreadId = 0;
    std::atomic<int32_t> mStatus{kThreadStatusNone};
    std::atomic<uint32_t> mReturnValue{0};
    ThreadFunction mFunction = nullptr;
    IRunnable* mRunnable = nullptr;
    void* mContext = nullptr;
    ThreadHandle mOwnHandle = 0; // the value the thread keeps as its own handle
    ThreadWrapper mWrapper = nullptr;
    RunnableWrapper mRunnableWrapper = nullptr;
    std::atomic<int32_t> mRefCount{0};
    char mName[kThreadNameSize] = {};
};

class Thread
{
public:
    Thread() = default;
    Thread(const Thread& other);
    Thread& operator=(const Thread& other);
    ~Thread();

    // Start a thread; the handle, or 0 on failure (the object then has no data).
    ThreadHandle Begin(ThreadFunction function, void* context = nullptr, const ThreadParameters* parameters = nullptr,
                       ThreadWrapper wrapper = nullptr);
    ThreadHandle Begin(IRunnable* runnable, void* context = nullptr, const ThreadParameters* parameters = nullptr,
                       RunnableWrapper wrapper = nullptr);

    // kThreadStatusNone (never started), kThreadStatusRunning at the deadline, or
    // kThreadStatusEnded with the return value stored.
    int32_t WaitForEnd(ThreadTime deadline = kThreadTimeInfinite, uint32_t* returnValue = nullptr);
    int32_t GetStatus(uint32_t* returnValue = nullptr) const;

    // The thread handle, or 0.
    ThreadHandle GetId() const;
    // The priority, or kThreadPriorityError without a thread.
    int32_t GetPriority() const;
    bool SetPriority(int32_t priority);
    // The recorded ideal processor (kThreadNoIdealProcessor for none), -1 without a thread.
    int32_t GetProcessor() const;
    void SetProcessor(int32_t processor);
    // Keeps at most 63 bytes; a thread that exists gets the name at once.
    void SetName(const char* name);
    const char* GetName() const;
    // Ends an alertable wait or sleep of the thread.
    void Wake();

    const ThreadDynamicData* GetDynamicData() const { return mData.load(std::memory_order_acquire); }

private:
    ThreadDynamicData* Prepare();
    ThreadHandle Launch(ThreadDynamicData* data, const ThreadParameters* parameters, bool runnable);

    std::atomic<ThreadDynamicData*> mData{nullptr};
};

// True when the record lies in the static pool rather than on the heap.
bool IsPooledThreadData(const ThreadDynamicData* data);

// The calling thread's real handle, the same value on every call from one thread; on a
// thread started by Thread::Begin, the handle of its thread object. 0 on failure.
ThreadHandle GetCurrentThreadHandle();
// Stores handle as the calling thread's own. With track, a handle is entered in the
// process's table (which closes it once its thread has ended), and storing 0 closes the
// handle stored before and removes it from the table.
void SetCurrentThreadHandle(ThreadHandle handle, bool track);
int32_t GetCurrentThreadPriority();
bool SetCurrentThreadPriority(int32_t priority);
// An alertable sleep on the clock in force.
void ThreadSleep(uint32_t milliseconds);

// Process-wide choice of processors for threads started without one: the round-robin
// counter, the default processor (-2: automatic) and the mask of processors to choose
// from.
std::atomic<int32_t>& GetThreadProcessorCounter();
int32_t GetDefaultThreadProcessor();
void SetDefaultThreadProcessor(int32_t processor);
uint64_t GetThreadAffinityMask();
void SetThreadAffinityMask(uint64_t mask);

} // namespace Zo::Thread
