#pragma once
// The job system's public types: cJob, the record a caller fills and submits, and
// IJobManager, the interface of the program's one job manager (cJobManager).
//
// A job is a function with one pointer of user data. Jobs form a dependency graph (a job runs
// only after the jobs it depends on have finished), carry a priority inherited along the graph,
// are routed to threads by a 32-bit class mask, and can be cancelled or waited for.

#include "app/kernel/JobList.h"

#include <atomic>
#include <cstdint>

namespace Zo::COM {
class IRefCount;
}

class cJob;
class cJobManager;
class cJobThread;

// Job states.
enum : int32_t
{
    kJobFree = 0,
    kJobCreated = 1,
    kJobWaiting = 2,
    kJobQueued = 3,
    kJobRunning = 4,
    kJobRunAgain = 5,
    kJobCancelRequested = 6,
    kJobDone = 7,
    kJobCancelled = 8,
};

// Class masks the application uses: 1 and 2 run on the main thread, 4 on the dedicated worker,
// bit 31 on the general job threads; all ones lets any thread run the job.
constexpr uint32_t kJobClassMain = 1;
constexpr uint32_t kJobClassMain2 = 2;
constexpr uint32_t kJobClassWorker = 4;
constexpr uint32_t kJobClassGeneral = 0x80000000u;
constexpr uint32_t kJobClassAny = 0xFFFFFFFFu;

using JobFunction = bool (*)(cJob* job, void* userData);
using JobResultRelease = void (*)(void* result);

// A reference to an attached object: assignment adds a reference to the new object and
// releases the old one.
class JobAttachment
{
public:
    JobAttachment() = default;
    JobAttachment(const JobAttachment&) = delete;
    JobAttachment& operator=(const JobAttachment&) = delete;
    JobAttachment& operator=(Zo::COM::IRefCount* object);
    Zo::COM::IRefCount* Get() const { return mObject; }
    // Hands the reference over to the caller and clears the slot.
    Zo::COM::IRefCount* Take()
    {
        Zo::COM::IRefCount* object = mObject;
        mObject = nullptr;
        return object;
    }

private:
    Zo::COM::IRefCount* mObject = nullptr;
};

// The fields are grouped by who touches them: the first cache line holds everything that
// queueing, running and ending a job write, the second what the caller sets more rarely
// (results, attachment, names, a wait's base priority, the caller's tag), which the running
// side only reads. A job made on one thread and run on another moves one line between the
// cores, and back when the record is made again.
class alignas(64) cJob
{
private:
    friend class cJobManager;
    JobListNode mStateNode; // membership of the list of its state

public:
    // Set by the caller before Submit.
    JobFunction mFunction = nullptr; // null counts as success
    void* mUserData = nullptr;
    int32_t mState = kJobCreated;
    uint32_t mClassMask = kJobClassAny;
    int32_t mPriority = 0;  // effective priority: the greatest of the base and the dependents'
    std::atomic<int32_t> mRefCount{0};
    JobRing mPrerequisites; // links to the jobs this job still waits for
    JobRing mDependents;    // links to the jobs that still wait for this job
    JobResultRelease mResultRelease = nullptr;
    JobAttachment mAttachment;       // kept alive while the record is in use
    void* mResult = nullptr;
    const char* mName = nullptr;     // for diagnostics only
    cJobManager* mManager = nullptr;
    bool mHasWaiters = false;
    int32_t mBasePriority = 0;
    int32_t mTag = -1;               // the caller's own

    int32_t AddRef();
    // At zero the record is recycled (a job never submitted ends as cancelled first).
    int32_t Release();
    int32_t GetState();
    // Only a created job is submitted: it is queued, or waits for its prerequisites.
    void Submit();
    void AddDependency(cJob* prerequisite);
    // A soft link lets this job go on when the prerequisite is cancelled.
    void AddSoftDependency(cJob* prerequisite);
    // True when the job is now cancelled; false when it is done or still running (with wait,
    // after the running job has ended).
    bool Cancel(bool wait);
    // Blocks until the job is done or cancelled; a job thread runs other jobs meanwhile.
    void Wait();
    // For a running job: runs once more, with the new function, after the current call returns.
    bool SetContinuation(JobFunction function, void* userData);
    // Stores the result (a reference added; null clears), releasing the previous one.
    void SetResult(Zo::COM::IRefCount* object);
    // Stores any result with the function that releases it (called once when the record is
    // recycled or the result replaced); the caller's reference passes to the job.
    void SetResultWith(void* result, JobResultRelease release);
    // The result object under the manager's lock (no reference added).
    void* GetResult();

};

// Objects run by RunObjectJob: Run is the operation after the destructor.
class IJobRunnable
{
public:
    virtual ~IJobRunnable() = default;
    virtual bool Run(cJob* job) = 0;
};

// A job function that forwards to the IJobRunnable given as user data.
bool RunObjectJob(cJob* job, void* object);

class IJobManager
{
public:
    virtual ~IJobManager() = default;
    // Creates a general job thread for every set bit of threadBits; hook runs on each new thread.
    virtual bool Init(uint32_t threadBits, void (*threadStartHook)(cJobThread* record)) = 0;
    virtual void StopThreads() = 0;
    virtual void Shutdown() = 0;
    // Writes null and returns false when no record can be had.
    virtual bool CreateJob(cJob** job) = 0;
    virtual cJobThread* CreateThread(uint32_t classMask, bool startThread, int32_t label) = 0;
    virtual void DestroyThread(cJobThread* record) = 0;
    // deadline: null, or the performance-counter value after which the loop returns once a
    // job has ended. True when at least one job ran.
    virtual bool RunJobs(cJobThread* record, const uint64_t* deadline, bool noWait) = 0;
    virtual int32_t Lock() = 0;
    virtual int32_t Unlock() = 0;
    virtual void BoostThreadPriorities(int32_t priority) = 0;
    virtual void RestoreThreadPriorities() = 0;
    virtual bool WouldCreateCycle(cJob* job, cJob* prerequisite) = 0;
    virtual bool IsBusy(uint32_t classMask) = 0;
};

IJobManager* GetJobManager();
// Installs the manager (or null); returns the one installed before.
IJobManager* SetJobManager(IJobManager* manager);
