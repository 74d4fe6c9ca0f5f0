#pragma once
// A device of the virtual file system: a driver and the queue of requests that its I/O
// worker serves in priority order.

#include "platform/src/core/Thread.h"

#include "Core/AxlKernel/thread/Condition.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <cstdint>

namespace tz::core {

class FileDriver;
struct FileRequest;

class FileDevice
{
public:
    FileDevice(FileDriver* driver, bool noOwnWorker);
    ~FileDevice();
    FileDevice(const FileDevice&) = delete;
    FileDevice& operator=(const FileDevice&) = delete;

    // Queues request (starting the device when it is not running). False when the
    // device has no driver left.
    bool Submit(FileRequest* request);
    bool Start();
    void Shutdown();
    // Takes request out of the queue; false when it is not queued (taken or finished).
    bool Unqueue(FileRequest* request);

    FileDriver* Driver() const { return mDriver; }
    bool IsRunning() const { return mRunning.load(); }
    // True from the moment a shutdown asks the worker to stop.
    bool IsStopping() const { return mStopRequest.load(); }
    bool HasOwnWorker() const { return !mNoOwnWorker; }
    uint32_t QueuedCount();
    Zo::Thread::Mutex& CompletionMutex() { return mCompletionMutex; }
    Zo::Thread::Condition& CompletionCondition() { return mCompletionCondition; }

    FileDevice* next = nullptr;

private:
    static uint32_t WorkerMain(void* context);
    void Work();
    void Insert(FileRequest* request);
    FileRequest* TakeNext();

    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStopRequest{false};
    bool mNoOwnWorker;
    FileRequest* mHead = nullptr;
    FileRequest* mTail = nullptr;
    uint32_t mCount = 0;
    Zo::Thread::Mutex mQueueMutex;
    Zo::Thread::Condition mWorkCondition;
    Thread mWorker;
    Zo::Thread::Mutex mCompletionMutex;
    Zo::Thread::Condition mCompletionCondition;
    FileDriver* mDriver;
    uint64_t mLastKey = 0;
};

} // namespace tz::core
