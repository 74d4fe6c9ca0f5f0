#pragma once
// cJobThread: a thread record of the job manager. A record either owns a worker thread
// ("Job Thread %d") or stands for a thread that exists already (the main thread), which then
// runs jobs only when it asks to. A job runs only on a record whose class mask shares a bit
// with the job's. All fields are read and written under the manager's lock.

#include "app/kernel/JobList.h"

#include "Core/AxlKernel/thread/Semaphore.h"
#include "Core/AxlKernel/thread/Thread.h"

#include <climits>
#include <cstdint>

class cJob;
class cJobManager;

// Where a thread parks: a list node and a counting semaphore (count 0 at first). A node is
// always unlinked before its semaphore is released, so each release wakes one parked thread.
struct WaitNode
{
    WaitNode() : mSemaphore(0) {}
    JobListNode mNode;
    Zo::Thread::Semaphore mSemaphore;
};

class cJobThread
{
public:
    cJobThread() = default;

    uint32_t GetClassMask() const { return mClassMask; }
    Zo::Thread::ThreadHandle GetHandle() const { return mHandle; }
    const char* GetName() const { return mThread.GetName(); }
    int32_t GetThreadPriority() const { return mThread.GetPriority(); }
    bool SetThreadPriority(int32_t priority) { return mThread.SetPriority(priority); }

private:
    friend class cJobManager;
    JobListNode mNode; // membership of the manager's thread list
    WaitNode mWaitNode;
    Zo::Thread::Thread mThread;
    Zo::Thread::ThreadHandle mHandle = 0;
    cJobManager* mManager = nullptr;
    uint32_t mClassMask = 0;
    int32_t mCurrentPriority = INT32_MIN;
    cJob* mCurrentJob = nullptr;
    bool mStop = false;
};
