#pragma once
// cJobManager: the program's job manager. One recursive mutex, the manager's own (a waiter
// spins, yields, then naps; letting go is a plain store), guards every job, link, wait node
// and thread record; job functions, result releases and attachment releases always run with
// the mutex released completely.
// Records are recycled, never freed, while the manager lives: once warmed up, creating,
// running and finishing jobs allocates nothing.
//
// Kept short under the mutex: the free job records have a small lock of their own (a new job
// is handed out without the mutex), only queued and running jobs sit in lists, and parked
// threads are woken once the mutex is let go, not while it is held.

#include "app/kernel/IJobManager.h"
#include "app/kernel/JobList.h"

#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

namespace Zo {
class ICoreAllocator;
namespace Thread {
class Semaphore;
}
}

struct WaitNode;
struct cJobLink;

class cJobManager : public IJobManager
{
public:
    // Records come from the allocator (the default one when none is given).
    explicit cJobManager(Zo::ICoreAllocator* allocator = nullptr);
    ~cJobManager() override;
    cJobManager(const cJobManager&) = delete;
    cJobManager& operator=(const cJobManager&) = delete;

    bool Init(uint32_t threadBits, void (*threadStartHook)(cJobThread* record)) override;
    void StopThreads() override;
    void Shutdown() override;
    bool CreateJob(cJob** job) override;
    cJobThread* CreateThread(uint32_t classMask, bool startThread, int32_t label) override;
    void DestroyThread(cJobThread* record) override;
    bool RunJobs(cJobThread* record, const uint64_t* deadline, bool noWait) override;
    int32_t Lock() override;
    int32_t Unlock() override;
    void BoostThreadPriorities(int32_t priority) override;
    void RestoreThreadPriorities() override;
    bool WouldCreateCycle(cJob* job, cJob* prerequisite) override;
    bool IsBusy(uint32_t classMask) override;

    // The OR of the class masks of the records that have a thread.
    uint32_t GetThreadClasses();
    cJobThread* GetSpareThread() const { return mSpareThread; }
    // Jobs whose last reference went while deletion was deferred or on another thread than
    // the main one (the thread that made or initialised the manager): their records go back
    // to the free list, their results and attachments are released, when the main thread
    // next runs jobs, or at shutdown.
    size_t GetDeferredReleaseCount();

private:
    friend class cJob;

    struct Held
    {
        int32_t mDepth;
        int32_t mCount;
    };
    Held LeaveLock();
    void EnterLock(const Held& held);
    // Holds the mutex for a scope; the wake-ups noted meanwhile are sent after the last unlock.
    class Locked;
    // The mutex, locked and unlocked once (false: the calling thread does not hold it).
    void LockMutex();
    bool UnlockMutex();
    // Lets go of the mutex the calling thread holds, whatever its count.
    void ReleaseMutex();
    bool HoldsMutex() const;
    [[gnu::noinline, gnu::cold]] void EnterGate();
    // Unlocks once; when that lets go of the mutex, sends the wake-ups noted under it.
    void UnlockAndWake();
    // Lets go of the mutex whatever its count (the calling thread holds it) and sends the
    // wake-ups noted under it.
    void ReleaseMutexAndWake();
    // The same with wake-ups noted: lets go of the mutex, then sends them.
    [[gnu::noinline, gnu::cold]] void UnlockAndSendWakes();
    // Notes a wake-up of a parked thread whose node has just been unlinked.
    void NoteWake(WaitNode* node);
    // Waits until no wake-up is being sent (before a wait node is freed).
    void WaitForWakes() const;
    // The small lock of mFreeJobs and mAllJobs.
    void LockFreeJobs();
    // LockFreeJobs when another thread holds that lock: spins, then yields.
    [[gnu::noinline, gnu::cold]] void WaitForFreeJobs();
    void UnlockFreeJobs() { mFreeJobsLock.store(false, std::memory_order_release); }
    cJob* PopFreeJob();
    // A record when the free list had none at hand or records were recycled since: the recycled
    // ones taken over, else a new one.
    [[gnu::noinline]] cJob* TakeRecord();
    // Releases an attachment a record kept from before (its owner never cleared it).
    [[gnu::noinline, gnu::cold]] static void ReleaseLeftover(cJob* job);
    // Moves the records recycled under the mutex to the free list.
    void AdoptRecycledJobs();

    // cJob operations (lock taken by these).
    void ReleaseJob(cJob* job);
    void ReleaseLastReference(cJob* job);
    void RunDeferredReleases();
    void SubmitJob(cJob* job);
    void AddJobDependency(cJob* job, cJob* prerequisite, bool soft);
    bool CancelJob(cJob* job, bool wait);
    void WaitJob(cJob* job);
    bool SetJobContinuation(cJob* job, JobFunction function, void* userData);
    void SetJobResult(cJob* job, Zo::COM::IRefCount* object);
    void SetJobResultWith(cJob* job, void* result, JobResultRelease release);

    // The records around list nodes (null for null): a job's state node, a link's node in its
    // dependent's prerequisites or in its prerequisite's dependents, a wait node, a thread
    // record's node in the thread list.
    static cJob* JobOf(const JobListNode* stateNode);
    static cJobLink* LinkInPrerequisites(const JobListNode* node);
    static cJobLink* LinkInDependents(const JobListNode* node);
    static WaitNode* WaitNodeOf(const JobListNode* node);
    static cJobThread* RecordOf(const JobListNode* node);

    // Internal, lock held.
    void MoveJob(cJob* job, JobList& list);
    // Done and cancelled jobs are in no list.
    static void Settle(cJob* job, int32_t state);
    // Fetches what queueing, running and ending a job touch.
    static void PrefetchJobRun(const cJob* job);
    void Enqueue(cJob* job);
    // hint: the job queued last in that queue (checked before use; may be stale).
    void InsertByPriority(JobList& queue, cJob*& hint, cJob* job);
    JobList* QueueOf(const cJob* job);
    cJob* PickClassJob(uint32_t classMask, int32_t minimumPriority) const;
    cJob* PickJob(const cJobThread* record) const;
    void RunOne(cJobThread* record, cJob* job);
    void CancelLocked(cJob* job);
    // Cancels a job whatever its state: a running one is marked cancel requested.
    void CancelAnyState(cJob* job);
    void ReleaseDependents(cJob* job, bool keepSoft);
    void DropReference(cJob* job);
    void Recycle(cJob* job);
    // Recycle for a record with a result or an attachment to release (the mutex let go meanwhile).
    [[gnu::noinline]] void RecycleAndRelease(cJob* job);
    // Puts a record, done with, among the recycled ones.
    void Shelve(cJob* job);
    void WakeWaiters();
    void WakeOne(JobList& list);
    int32_t ComputePriority(const cJob* job) const;
    void Raise(cJob* job, int32_t priority);
    void Lower(cJob* job, int32_t priority);
    void Requeue(cJob* job);
    cJobLink* TakeLink();
    // TakeLink with no free link left: a new one (kept in mAllLinks).
    [[gnu::noinline, gnu::cold]] cJobLink* AllocateLink();
    void RecycleLink(cJobLink* link);
    void RecomputeThreadClasses();
    cJobThread* FindCurrentRecord();
    void FreeRecord(cJobThread* record);
    static uint32_t ThreadEntry(void* record);

    void* AllocateBlock(size_t size, size_t alignment, const char* tag);
    void FreeBlock(void* block, size_t size);
    template <class T>
    T* Allocate(const char* tag)
    {
        void* memory = AllocateBlock(sizeof(T), alignof(T), tag);
        return memory ? new (memory) T : nullptr;
    }
    template <class T>
    void Free(T* object)
    {
        if (!object)
            return;
        object->~T();
        FreeBlock(object, sizeof(T));
    }

    Zo::ICoreAllocator* mAllocator;
    // The recursive mutex (see LockMutex): its state, the holder's thread key, its count.
    std::atomic<int32_t> mGate{0};
    std::atomic<uint64_t> mHolder{0};
    int32_t mHolderCount = 0;
    int32_t mLockDepth = 0;
    JobList mIdleThreads;
    JobList mWaiters;
    // Thread records parked in WaitJob: their nodes may be among the waiters.
    int32_t mRecordsWaiting = 0;
    JobList mAnyQueue;
    JobList mRunningJobs;
    JobList mClassQueues[32];
    cJob* mAnyQueueHint = nullptr;
    cJob* mClassQueueHints[32] = {};
    uint32_t mHintedClasses = 0; // the bits whose hint is set
    uint32_t mThreadClasses = 0;
    JobList mThreads;
    int32_t mBoostDepth = 0;
    std::vector<int32_t> mSavedPriorities;
    std::vector<cJobThread*> mBoostedThreads;
    cJobThread* mSpareThread = nullptr;
    std::vector<cJobLink*> mFreeLinks; // last in, first out; room for every link made
    std::vector<cJobLink*> mAllLinks;
    JobList mFreeWaitNodes;
    void (*mThreadStartHook)(cJobThread* record) = nullptr;
    std::thread::id mMainThread = std::this_thread::get_id();
    std::vector<cJob*> mDeferredReleases;
    // Semaphores of parked threads to release once the mutex is let go.
    static constexpr int kNotedWakes = 16;
    Zo::Thread::Semaphore* mNotedWakes[kNotedWakes] = {};
    int32_t mNotedWakeCount = 0;
    std::atomic<int32_t> mWakesInFlight{0};
    // Records recycled under the mutex since CreateJob last took them over (room for every
    // record), and whether there are any (read without the mutex).
    std::vector<cJob*> mRecycledJobs;
    std::atomic<bool> mHasRecycledJobs{false};
    // Under mFreeJobsLock: the free records (last in, first out; room for every record) and
    // every record made.
    alignas(64) std::atomic<bool> mFreeJobsLock{false};
    std::vector<cJob*> mFreeJobs;
    std::vector<cJob*> mAllJobs;
};

class cJobManager::Locked
{
public:
    explicit Locked(cJobManager& manager) : mManager(manager) { mManager.LockMutex(); }
    ~Locked() { mManager.UnlockAndWake(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    cJobManager& mManager;
};
