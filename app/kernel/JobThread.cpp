// The job manager's thread side: thread records, the scheduling loop, thread creation and
// removal, the priority boost, start-up and shutdown.

#include "app/kernel/JobThread.h"

#include "app/kernel/JobLink.h"
#include "app/kernel/JobManager.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>
#include <cstdio>

// Prepares the manager on the calling thread, which becomes the main thread that RunJobs compares
// against. The spare record is made only once. Each set bit of threadBits adds one worker: 0x5
// makes two, with labels 0 and 2. Every worker has the general class, so the bit doesn't limit
// which jobs it takes.
bool cJobManager::Init(uint32_t threadBits, void (*threadStartHook)(cJobThread* record))
{
    {
        Locked lock(*this);
        mThreadStartHook = threadStartHook;
        mLockDepth = 0;
        mMainThread = std::this_thread::get_id();
    }
    if (!mSpareThread)
    {
        mSpareThread = CreateThread(kJobClassGeneral, false, -1);
        if (mSpareThread)
        {
            Locked lock(*this);
            // CreateThread stored the calling thread's handle here. With 0 instead,
            // RecomputeThreadClasses leaves this record out, so mThreadClasses counts only
            // workers, and FindCurrentRecord doesn't return it.
            mSpareThread->mHandle = 0;
            RecomputeThreadClasses();
        }
    }
    for (int bit = 0; bit < 32; ++bit)
        if (threadBits & (1u << bit))
            CreateThread(kJobClassGeneral, true, bit);
    Locked lock(*this);
    RecomputeThreadClasses();
    return true;
}

uint32_t cJobManager::ThreadEntry(void* argument)
{
    cJobThread* record = static_cast<cJobThread*>(argument);
    cJobManager* manager = record->mManager;
    // The hook runs on the new thread, before its first job and before this thread has taken the
    // manager's lock.
    if (manager->mThreadStartHook)
        manager->mThreadStartHook(record);
    // With no deadline and waiting allowed, this returns only once DestroyThread has set mStop.
    manager->RunJobs(record, nullptr, false);
    return 0;
}

cJobThread* cJobManager::CreateThread(uint32_t classMask, bool startThread, int32_t label)
{
    cJobThread* record = Allocate<cJobThread>("OV_App/cJobManager/cJobThread");
    if (!record)
        return nullptr;
    record->mManager = this;
    record->mClassMask = classMask;
    Locked lock(*this);
    mThreads.PushBack(&record->mNode);
    if (startThread)
    {
        // The new record is already linked, so it counts itself. With just the spare record before
        // it, count is 2 and the name is "Job Thread 1". The number reflects the list's length at
        // this moment; it is not a lasting id.
        int32_t count = 0;
        for (JobListNode* node = mThreads.Front(); node; node = mThreads.Next(node))
            ++count;
        char name[64];
        if (classMask == kJobClassGeneral)
            std::snprintf(name, sizeof(name), "Job Thread %d", count - 1);
        else
            std::snprintf(name, sizeof(name), "Job Thread %d, p=%d", count - 1, label);
        // The thread waits for the lock before it reads its record; it has its name from
        // the start (naming it afterwards would race with the thread reading the name).
        Zo::Thread::ThreadParameters parameters;
        parameters.mName = name;
        record->mHandle = record->mThread.Begin(&cJobManager::ThreadEntry, record, &parameters);
        if (!record->mHandle)
        {
            // The node lives inside the record, so it must leave the list before the memory goes.
            // The record never had a handle, so mThreadClasses needs no update.
            record->mNode.Unlink();
            Free(record);
            return nullptr;
        }
    }
    else
        record->mHandle = Zo::Thread::GetCurrentThreadHandle();
    RecomputeThreadClasses();
    return record;
}

// Joins the class masks of the records that have a handle: 0x1 and 0x6 give 0x7. Call it under the
// lock after each change to the list or to a handle, because DestroyThread decides from the result
// which jobs to cancel.
void cJobManager::RecomputeThreadClasses()
{
    uint32_t classes = 0;
    for (JobListNode* node = mThreads.Front(); node; node = mThreads.Next(node))
        if (RecordOf(node)->mHandle)
            classes |= RecordOf(node)->mClassMask;
    mThreadClasses = classes;
}

uint32_t cJobManager::GetThreadClasses()
{
    Locked lock(*this);
    return mThreadClasses;
}

cJobThread* cJobManager::FindCurrentRecord()
{
    const Zo::Thread::ThreadHandle self = Zo::Thread::GetCurrentThreadHandle();
    if (!self)
        return nullptr;
    for (JobListNode* node = mThreads.Front(); node; node = mThreads.Next(node))
        if (RecordOf(node)->mHandle == self)
            return RecordOf(node);
    return nullptr;
}

// Runs jobs on this record until it is stopped, the deadline has passed or, with noWait, nothing
// can be picked. The deadline is looked at only after a job has finished, so it neither cuts a job
// short nor ends a wait. With noWait the result tells whether any job ran.
bool cJobManager::RunJobs(cJobThread* record, const uint64_t* deadline, bool noWait)
{
    Locked lock(*this);
    if (std::this_thread::get_id() == mMainThread)
        RunDeferredReleases();
    bool ran = false;
    while (!record->mStop)
    {
        cJob* job = PickJob(record);
        if (job)
        {
            // Kept so that a job which itself leads to more jobs on this record gets its own
            // priority back afterwards.
            const int32_t saved = record->mCurrentPriority;
            record->mCurrentPriority = job->mPriority;
            RunOne(record, job);
            record->mCurrentPriority = saved;
            ran = true;
            if (deadline && Zo::Time::GetPerformanceCounter() > *deadline)
                return true;
            continue;
        }
        if (noWait)
            return ran;
        // Parked at once, not after a spin: a thread that spun for the next job took each
        // job as it was queued, so it and the thread feeding it took turns at the mutex for
        // every job; parked, it finds a run of jobs queued when it wakes (the wake-up is sent
        // after the feeder lets go of the mutex, and only to a parked thread).
        mIdleThreads.PushBack(&record->mWaitNode.mNode);
        // The node is linked while the lock is still held, so whoever queues a job next can see
        // this thread. A post that arrives before Wait is kept in the semaphore's count, so the
        // wake-up isn't lost.
        const Held held = LeaveLock();
        record->mWaitNode.mSemaphore.Wait();
        EnterLock(held);
    }
    return ran;
}

// Lets the thread finish the work of its classes, stops and joins it, cancels jobs that no
// remaining thread can run, then frees the record. It must not be called on the record's own
// thread, which would wait for itself. A record without a running thread, such as the spare one,
// goes straight to the unlinking.
void cJobManager::DestroyThread(cJobThread* record)
{
    if (!record)
        return;
    Locked lock(*this);
    if (record->mThread.GetId() && record->mThread.GetStatus() == Zo::Thread::kThreadStatusRunning)
    {
        for (;;)
        {
            // Looked up afresh on each pass, since other threads may start, finish or queue jobs
            // during WaitJob.
            cJob* job = record->mCurrentJob;
            if (!job)
                job = PickClassJob(record->mClassMask, INT32_MIN);
            if (!job)
                break;
            WaitJob(job);
        }
        // Set before the wake-up: a thread that woke and found it still false could park again,
        // and WaitForEnd would not return. A thread that isn't parked sees it at its next loop
        // test.
        record->mStop = true;
        if (record->mWaitNode.mNode.IsLinked())
        {
            record->mWaitNode.mNode.Unlink();
            record->mWaitNode.mSemaphore.Post(1);
        }
        // The ending thread needs the lock to get out of RunJobs, so joining it with the lock held
        // would deadlock.
        const Held held = LeaveLock();
        record->mThread.WaitForEnd();
        EnterLock(held);
    }
    record->mNode.Unlink();
    RecomputeThreadClasses();

    // Cancel what nobody can run any more; the references keep the records alive meanwhile.
    // Waiting jobs sit in no list: every record is looked at (the free list's lock keeps the
    // states of records being handed out meanwhile whole).
    std::vector<cJob*> orphans;
    LockFreeJobs();
    // With classes 0x1 left, a waiting job with mask 0x6 is lost, while one with 0x3 can still
    // run.
    for (cJob* job : mAllJobs)
        if (job->mState == kJobWaiting && (job->mClassMask & mThreadClasses) == 0)
            orphans.push_back(job);
    UnlockFreeJobs();
    if (mThreadClasses == 0)
        for (JobListNode* node = mAnyQueue.Front(); node; node = mAnyQueue.Next(node))
            orphans.push_back(JobOf(node));
    for (int bit = 0; bit < 32; ++bit)
        if (!(mThreadClasses & (1u << bit)))
            for (JobListNode* node = mClassQueues[bit].Front(); node; node = mClassQueues[bit].Next(node))
                orphans.push_back(JobOf(node));
    // The jobs are gathered first and all referenced before the first cancel, because cancelling
    // changes the queues walked above and can affect other jobs in the vector.
    for (cJob* job : orphans)
        job->AddRef();
    for (cJob* job : orphans)
    {
        // Cancelling an earlier job may already have moved this one on, so its state is tested
        // again.
        if (job->mState == kJobWaiting || job->mState == kJobQueued)
            CancelLocked(job);
        DropReference(job);
    }
    FreeRecord(record);
}

void cJobManager::FreeRecord(cJobThread* record)
{
    // Wake-ups are sent after the sender has let go of the mutex, so one may still be heading for
    // this record's semaphore. This has to come before Free.
    WaitForWakes();
    for (size_t i = 0; i < mBoostedThreads.size();)
    {
        // The two vectors run in parallel, so both lose the same index, and i stays put because
        // the next entry moves into it. An entry left behind would make RestoreThreadPriorities
        // touch a freed record.
        if (mBoostedThreads[i] == record)
        {
            mBoostedThreads.erase(mBoostedThreads.begin() + i);
            mSavedPriorities.erase(mSavedPriorities.begin() + i);
        }
        else
            ++i;
    }
    if (record == mSpareThread)
        mSpareThread = nullptr;
    Free(record);
}

void cJobManager::StopThreads()
{
    Locked lock(*this);
    for (;;)
    {
        cJobThread* victim = nullptr;
        // The search starts from the front each time: DestroyThread frees the record and gives up
        // the lock while joining, so a remembered node could be gone.
        for (JobListNode* node = mThreads.Front(); node; node = mThreads.Next(node))
            if (RecordOf(node) != mSpareThread)
            {
                victim = RecordOf(node);
                break;
            }
        if (!victim)
            break;
        DestroyThread(victim);
    }
    // With the workers gone, the calling thread runs what the spare record can still pick, until a
    // pass runs nothing.
    if (mSpareThread)
        while (RunJobs(mSpareThread, nullptr, true))
        {
        }
}

void cJobManager::Shutdown()
{
    Locked lock(*this);
    StopThreads();
    RunDeferredReleases();
    if (mSpareThread)
        DestroyThread(mSpareThread);
    WaitForWakes();
    std::vector<cJob*> jobs;
    LockFreeJobs();
    jobs.swap(mAllJobs);
    mFreeJobs.clear();
    UnlockFreeJobs();
    mRecycledJobs.clear();
    mHasRecycledJobs.store(false, std::memory_order_relaxed);
    for (cJob* job : jobs)
    {
        // Every job's lists are emptied before any job is freed, since the links in them connect
        // jobs to one another.
        while (JobListNode* node = job->mPrerequisites.Front())
            job->mPrerequisites.Remove(node);
        while (JobListNode* node = job->mDependents.Front())
            job->mDependents.Remove(node);
        job->mStateNode.Unlink();
    }
    for (cJob* job : jobs)
    {
        if (Zo::COM::IRefCount* attachment = job->mAttachment.Take())
        {
            // Release may run a destructor that calls back into the manager or takes other locks,
            // so it runs without this one.
            const Held held = LeaveLock();
            attachment->Release();
            EnterLock(held);
        }
        Free(job);
    }
    // Every link: the jobs' lists no longer hold any.
    for (cJobLink* link : mAllLinks)
        Free(link);
    mAllLinks.clear();
    mFreeLinks.clear();
    while (JobListNode* node = mFreeWaitNodes.Front())
    {
        node->Unlink();
        Free(WaitNodeOf(node));
    }
    mAnyQueueHint = nullptr;
    std::fill(std::begin(mClassQueueHints), std::end(mClassQueueHints), nullptr);
    mHintedClasses = 0;
}

// Raises the threads that are below priority and remembers their old values. A nested, higher
// boost records a thread again: 0 raised to 1 and then to 2 saves 0 and 1.
void cJobManager::BoostThreadPriorities(int32_t priority)
{
    Locked lock(*this);
    ++mBoostDepth;
    for (JobListNode* node = mThreads.Front(); node; node = mThreads.Next(node))
    {
        cJobThread* record = RecordOf(node);
        const int32_t current = record->mThread.GetPriority();
        if (current == Zo::Thread::kThreadPriorityError || current >= priority)
            continue;
        record->mThread.SetPriority(priority);
        mSavedPriorities.push_back(current);
        mBoostedThreads.push_back(record);
    }
}

void cJobManager::RestoreThreadPriorities()
{
    Locked lock(*this);
    if (mBoostDepth <= 0)
        return;
    // Only the outermost call restores anything; inner ones just lower the depth.
    if (--mBoostDepth > 0)
        return;
    while (!mBoostedThreads.empty())
    {
        // Last in, first out: a thread saved as 0 and then 1 is set to 1 first and ends at 0. The
        // other order would leave it boosted.
        mBoostedThreads.back()->mThread.SetPriority(mSavedPriorities.back());
        mBoostedThreads.pop_back();
        mSavedPriorities.pop_back();
    }
}
