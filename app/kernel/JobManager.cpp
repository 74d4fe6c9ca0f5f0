#include "app/kernel/JobManager.h"

#include "app/kernel/AtomicPair.h"

#include "app/kernel/JobLink.h"
#include "app/kernel/JobThread.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/thread/KernelObject.h"
#include "Core/AxlKernel/thread/SpinPause.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <atomic>
#include <new>
#include <thread>
#include <unordered_set>

namespace {

std::atomic<IJobManager*> gJobManager{nullptr};

void ReleaseRefCountObject(void* object)
{
    static_cast<Zo::COM::IRefCount*>(object)->Release();
}

int HighestBit(uint32_t mask)
{
    return 31 - __builtin_clz(mask);
}

// Asks for the cache line that holds address ahead of use, for writing. Only the address is
// needed, not a load: a record is fetched from the address of a node inside it. The line is
// asked for to be owned (prefetchw, a no-op where unknown), not shared: a record the other
// thread wrote last is then written without a second round trip between the cores. What is
// fetched so always lies within one line: a link, a job's first line, a list node inside a link
// or a job (at a multiple of its size from the record's start), a stack slot.
inline void PrefetchLine(const void* address)
{
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}

static_assert(sizeof(JobListNode) == 16 && alignof(cJobLink) == 64, "a node never straddles two lines");

void Prefetch(const cJobLink* link)
{
    if (link)
        PrefetchLine(link);
}

// Stores value unless the field holds it already (a read leaves a shared line where it is).
template <class T>
void ResetField(T& field, T value)
{
    if (field != value)
        field = value;
}

template <class T>
[[gnu::noinline, gnu::cold]] void PushGrowing(std::vector<T*>& stack, T* record)
{
    stack.push_back(record);
}

// Appends to a stack that has room reserved for every record, and asks for the slots some
// places on to be owned: the thread that takes records from the stack read them last, often
// on another core, and the next locked instruction would otherwise wait for each such line as
// the stack reaches it. (The room checked first keeps the growing path out of the callers.)
template <class T>
void PushReserved(std::vector<T*>& stack, T* record)
{
    if (stack.size() == stack.capacity())
    {
        PushGrowing(stack, record); // only if the room were not reserved
        return;
    }
    stack.push_back(record);
    constexpr size_t kSlotsAhead = 16;
    if (stack.size() + kSlotsAhead >= stack.capacity())
        return;
    // Once per line: when the slot that far on is the first of its line.
    const uintptr_t slot = reinterpret_cast<uintptr_t>(stack.data() + stack.size() + kSlotsAhead);
    if ((slot & 63) < sizeof(T*))
        PrefetchLine(reinterpret_cast<const void*>(slot));
}

// How far back in its prerequisite's dependents the link a link hints at lies.
constexpr int kFetchHint = 8;

static_assert(alignof(cJob) >= 2, "a link keeps its soft flag in bit 0 of a job's address");

// How far down a stack of free records the one fetched ahead lies. A free record was written
// last by the job thread that ended it, often on a core far from the caller's: it takes some
// jobs' time to come over, and a fetch that arrives late stalls the next locked instruction.
// Not further: while jobs run as they are made, recycled records keep landing on the stack's
// top, and a record far down waits long for its turn (8 and 16 cost such callers a sixth).
constexpr size_t kFetchAhead = 5;
// The same for free links (a job takes two, or more).
constexpr size_t kLinkFetchAhead = 8;

} // namespace

IJobManager* GetJobManager()
{
    return gJobManager.load(std::memory_order_acquire);
}

IJobManager* SetJobManager(IJobManager* manager)
{
    return gJobManager.exchange(manager, std::memory_order_acq_rel);
}

bool RunObjectJob(cJob* job, void* object)
{
    return static_cast<IJobRunnable*>(object)->Run(job);
}

JobAttachment& JobAttachment::operator=(Zo::COM::IRefCount* object)
{
    if (object)
        object->AddRef();
    Zo::COM::IRefCount* old = mObject;
    mObject = object;
    if (old)
        old->Release();
    return *this;
}

// ---- cJob ----

int32_t cJob::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t cJob::Release()
{
    const int32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        mManager->ReleaseLastReference(this);
    return count;
}

int32_t cJob::GetState()
{
    cJobManager::Locked lock(*mManager);
    return mState;
}

void cJob::Submit()
{
    mManager->SubmitJob(this);
}

void cJob::AddDependency(cJob* prerequisite)
{
    mManager->AddJobDependency(this, prerequisite, false);
}

void cJob::AddSoftDependency(cJob* prerequisite)
{
    mManager->AddJobDependency(this, prerequisite, true);
}

bool cJob::Cancel(bool wait)
{
    return mManager->CancelJob(this, wait);
}

void cJob::Wait()
{
    mManager->WaitJob(this);
}

bool cJob::SetContinuation(JobFunction function, void* userData)
{
    return mManager->SetJobContinuation(this, function, userData);
}

void cJob::SetResult(Zo::COM::IRefCount* object)
{
    mManager->SetJobResult(this, object);
}

void cJob::SetResultWith(void* result, JobResultRelease release)
{
    mManager->SetJobResultWith(this, result, release);
}

void* cJob::GetResult()
{
    cJobManager::Locked lock(*mManager);
    return mResult;
}

// ---- manager ----

cJobManager::cJobManager(Zo::ICoreAllocator* allocator)
    : mAllocator(allocator ? allocator : Zo::GetDefaultCoreAllocator())
{
}

cJobManager::~cJobManager()
{
    Shutdown();
}

void* cJobManager::AllocateBlock(size_t size, size_t alignment, const char* tag)
{
    return mAllocator->Alloc(size, tag, 0, alignment);
}

void cJobManager::FreeBlock(void* block, size_t size)
{
    mAllocator->Free(block, size);
}

cJobManager::Held cJobManager::LeaveLock()
{
    const Held held{mLockDepth, mHolderCount};
    mLockDepth = 0;
    // Taken again by its holder, the mutex only counts: all the counts are let go at once.
    if (HoldsMutex())
        ReleaseMutexAndWake();
    return held;
}

namespace {

// A thread waiting for the manager's mutex pauses (some tens of nanoseconds each) this many
// times, then yields its core this many times, then sleeps kLockNap at a time.
constexpr int kLockSpins = 400;
constexpr int kLockYields = 200;
constexpr auto kLockNap = std::chrono::microseconds(50);

} // namespace

// The manager's recursive mutex. The core lock sleeps after a short spin, and every unlock
// must then wake a sleeper through the system: with several job threads taking it for every
// job, that became a convoy. Here nobody sleeps on the mutex itself (mGate: 0 open, 1 held):
// a waiter spins, then yields, then naps, so that letting go of it is a plain store, with
// no locked instruction and nobody to wake. It is held for bookkeeping only (job functions,
// releases and waits run with it let go), so a waiter seldom gets past the spin; taken again
// by its holder, it only counts.
bool cJobManager::HoldsMutex() const
{
    return mHolder.load(std::memory_order_relaxed) == Zo::Thread::GetCurrentThreadKey();
}

void cJobManager::LockMutex()
{
    const uint64_t self = Zo::Thread::GetCurrentThreadKey();
    if (mHolder.load(std::memory_order_relaxed) == self)
    {
        ++mHolderCount;
        return;
    }
    int32_t state = 0;
    if (!mGate.compare_exchange_strong(state, 1, std::memory_order_acquire, std::memory_order_relaxed))
        EnterGate();
    mHolder.store(self, std::memory_order_relaxed);
    mHolderCount = 1;
}

void cJobManager::EnterGate()
{
    for (int i = 0; i < kLockSpins; ++i)
    {
        Zo::Thread::SpinPause();
        int32_t state = 0;
        if (mGate.load(std::memory_order_relaxed) == 0 &&
            mGate.compare_exchange_strong(state, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    for (int i = 0;; ++i)
    {
        if (i < kLockYields)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(kLockNap);
        int32_t state = 0;
        if (mGate.load(std::memory_order_relaxed) == 0 &&
            mGate.compare_exchange_strong(state, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
}

bool cJobManager::UnlockMutex()
{
    if (!HoldsMutex())
        return false;
    if (--mHolderCount > 0)
        return true;
    ReleaseMutex();
    return true;
}

void cJobManager::ReleaseMutex()
{
    mHolderCount = 0;
    mHolder.store(0, std::memory_order_relaxed);
    mGate.store(0, std::memory_order_release);
}

void cJobManager::NoteWake(WaitNode* node)
{
    if (mNotedWakeCount < kNotedWakes)
        mNotedWakes[mNotedWakeCount++] = &node->mSemaphore;
    else
        node->mSemaphore.Post(1);
}

void cJobManager::UnlockAndWake()
{
    if (!HoldsMutex())
        return;
    if (mHolderCount != 1)
    {
        --mHolderCount;
        return;
    }
    ReleaseMutexAndWake();
}

void cJobManager::ReleaseMutexAndWake()
{
    if (mNotedWakeCount != 0)
        UnlockAndSendWakes();
    else
        ReleaseMutex();
}

void cJobManager::UnlockAndSendWakes()
{
    // A woken thread wants the mutex first thing: it is let go before the wake-ups. The
    // nodes are unlinked already, so no one else releases these semaphores; the count in
    // flight keeps the records that hold them alive meanwhile.
    Zo::Thread::Semaphore* wakes[kNotedWakes];
    const int32_t count = mNotedWakeCount;
    std::copy(mNotedWakes, mNotedWakes + count, wakes);
    mNotedWakeCount = 0;
    mWakesInFlight.fetch_add(1, std::memory_order_relaxed);
    ReleaseMutex();
    for (int32_t i = 0; i < count; ++i)
        wakes[i]->Post(1);
    mWakesInFlight.fetch_sub(1, std::memory_order_release);
}

void cJobManager::WaitForWakes() const
{
    while (mWakesInFlight.load(std::memory_order_acquire) != 0)
        Zo::Thread::SpinPause();
}

void cJobManager::LockFreeJobs()
{
    if (!mFreeJobsLock.exchange(true, std::memory_order_acquire))
        return;
    WaitForFreeJobs();
}

void cJobManager::WaitForFreeJobs()
{
    int spins = 0;
    while (mFreeJobsLock.exchange(true, std::memory_order_acquire))
        while (mFreeJobsLock.load(std::memory_order_relaxed))
        {
            if (++spins < 1000)
                Zo::Thread::SpinPause();
            else
                std::this_thread::yield();
        }
}

void cJobManager::EnterLock(const Held& held)
{
    if (held.mCount > 0)
    {
        // Taken once; the other counts are added at once.
        LockMutex();
        mHolderCount += held.mCount - 1;
    }
    mLockDepth = held.mDepth;
}

int32_t cJobManager::Lock()
{
    LockMutex();
    return ++mLockDepth;
}

int32_t cJobManager::Unlock()
{
    --mLockDepth;
    if (!HoldsMutex())
        return -1;
    const int32_t count = mHolderCount - 1;
    UnlockAndWake();
    return count;
}

cJob* cJobManager::PopFreeJob()
{
    LockFreeJobs();
    cJob* job = nullptr;
    if (!mFreeJobs.empty())
    {
        job = mFreeJobs.back();
        mFreeJobs.pop_back();
        // Under this lock, so that a look over every record (see DestroyThread) reads the
        // state of a record being handed out in one piece.
        job->mState = kJobCreated;
        // Jobs are made in runs: a record some places down is fetched while this one is
        // filled in, so that it has come by the time it is handed out. Its first line is
        // asked for to be written; the second only to be read, as CreateJob leaves it alone
        // when it holds the values already.
        if (mFreeJobs.size() >= kFetchAhead)
            PrefetchJobRun(mFreeJobs[mFreeJobs.size() - kFetchAhead]);
    }
    UnlockFreeJobs();
    return job;
}

void cJobManager::AdoptRecycledJobs()
{
    Locked lock(*this);
    if (mRecycledJobs.empty())
        return;
    // Appended in the order they were recycled: the last one is handed out first.
    LockFreeJobs();
    mFreeJobs.insert(mFreeJobs.end(), mRecycledJobs.begin(), mRecycledJobs.end());
    UnlockFreeJobs();
    mRecycledJobs.clear();
    mHasRecycledJobs.store(false, std::memory_order_relaxed);
}

cJob* cJobManager::TakeRecord()
{
    if (mHasRecycledJobs.load(std::memory_order_relaxed))
    {
        AdoptRecycledJobs();
        if (cJob* job = PopFreeJob())
            return job;
    }
    Locked lock(*this);
    AdoptRecycledJobs();
    if (cJob* job = PopFreeJob())
        return job;
    cJob* job = Allocate<cJob>("OV_App/cJobManager/cJob");
    if (!job)
        return nullptr;
    LockFreeJobs();
    mAllJobs.push_back(job);
    // Room for every record: giving one back never allocates.
    mFreeJobs.reserve(mAllJobs.capacity());
    UnlockFreeJobs();
    mRecycledJobs.reserve(mAllJobs.capacity());
    return job;
}

void cJobManager::ReleaseLeftover(cJob* job)
{
    job->mAttachment.Take()->Release();
}

bool cJobManager::CreateJob(cJob** out)
{
    // A record taken from the free list is the caller's alone: it is set up without the mutex.
    // Records recycled since the last call are taken over first (TakeRecord).
    cJob* job = mHasRecycledJobs.load(std::memory_order_relaxed) ? nullptr : PopFreeJob();
    if (!job)
    {
        job = TakeRecord();
        if (!job)
        {
            *out = nullptr;
            return false;
        }
    }
    // A free record has no references left: the creator's is its first.
    job->mRefCount.store(1, std::memory_order_relaxed);
    job->mFunction = nullptr;
    job->mUserData = nullptr;
    job->mClassMask = kJobClassAny;
    job->mPriority = 0;
    // The second line is written only where a value differs: the job thread last read it, and
    // a line both sides only read stays with both instead of moving back and forth.
    if (job->mAttachment.Get())
        ReleaseLeftover(job);
    ResetField(job->mName, static_cast<const char*>(nullptr));
    ResetField(job->mBasePriority, 0);
    ResetField(job->mTag, -1);
    ResetField(job->mResult, static_cast<void*>(nullptr));
    ResetField(job->mResultRelease, static_cast<JobResultRelease>(nullptr));
    ResetField(job->mManager, this);
    ResetField(job->mHasWaiters, false);
    *out = job;
    return true;
}

void cJobManager::MoveJob(cJob* job, JobList& list)
{
    list.PushBack(&job->mStateNode);
}

namespace {

template <class T>
T* RecordAt(const JobListNode* node, size_t offset)
{
    return node ? reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(node) - offset) : nullptr;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void cJobManager::PrefetchJobRun(const cJob* job)
{
    if (!job)
        return;
    // The first line to be written; the second is only read on the running side.
    static_assert(offsetof(cJob, mDependents) + sizeof(JobRing) == 64 && offsetof(cJob, mResultRelease) == 64 &&
                      sizeof(cJob) == 128,
                  "a job's lines hold its fields grouped by use");
    PrefetchLine(job);
    __builtin_prefetch(reinterpret_cast<const char*>(job) + 64);
}

cJob* cJobManager::JobOf(const JobListNode* stateNode)
{
    return RecordAt<cJob>(stateNode, offsetof(cJob, mStateNode));
}

cJobLink* cJobManager::LinkInPrerequisites(const JobListNode* node)
{
    return RecordAt<cJobLink>(node, offsetof(cJobLink, mInDependent));
}

cJobLink* cJobManager::LinkInDependents(const JobListNode* node)
{
    return RecordAt<cJobLink>(node, offsetof(cJobLink, mInPrerequisite));
}

WaitNode* cJobManager::WaitNodeOf(const JobListNode* node)
{
    return RecordAt<WaitNode>(node, offsetof(WaitNode, mNode));
}

cJobThread* cJobManager::RecordOf(const JobListNode* node)
{
    return RecordAt<cJobThread>(node, offsetof(cJobThread, mNode));
}
#pragma GCC diagnostic pop

void cJobManager::Settle(cJob* job, int32_t state)
{
    job->mState = state;
    job->mStateNode.Unlink();
}

void cJobManager::SubmitJob(cJob* job)
{
    Locked lock(*this);
    if (job->mState != kJobCreated)
        return;
    // The scheduler's reference. The caller holds one: when it is the only one, nobody else
    // may change the count meanwhile.
    if (job->mRefCount.load(std::memory_order_relaxed) == 1)
        job->mRefCount.store(2, std::memory_order_relaxed);
    else
        job->AddRef();
    job->mState = kJobWaiting;
    // A waiting job sits in no list: the job that ends its wait finds it through the link.
    if (job->mPrerequisites.IsEmpty())
        Enqueue(job); // straight to its queue
}

void cJobManager::WakeOne(JobList& list)
{
    JobListNode* node = list.Front();
    if (!node)
        return;
    node->Unlink();
    NoteWake(WaitNodeOf(node));
}

void cJobManager::WakeWaiters()
{
    while (JobListNode* node = mWaiters.Front())
    {
        node->Unlink();
        NoteWake(WaitNodeOf(node));
    }
}

void cJobManager::Enqueue(cJob* job)
{
    if ((job->mClassMask & mThreadClasses) == 0)
    {
        CancelLocked(job);
        return;
    }
    if (job->mClassMask == kJobClassAny)
    {
        InsertByPriority(mAnyQueue, mAnyQueueHint, job);
        WakeOne(mIdleThreads);
        WakeOne(mWaiters);
        return;
    }
    const int bit = HighestBit(job->mClassMask);
    InsertByPriority(mClassQueues[bit], mClassQueueHints[bit], job);
    mHintedClasses |= 1u << bit;
    // One parked thread that serves the class is woken for each job queued (waking them all
    // for every job sent all but one back to sleep at once). A parked job thread's node is in
    // the idle threads or, while it waits for a job, the waiters (where most nodes are other
    // threads'; the records among them are counted).
    if (mIdleThreads.IsEmpty() && mRecordsWaiting == 0)
        return;
    for (JobListNode* node = mThreads.Front(); node; node = mThreads.Next(node))
    {
        cJobThread* record = RecordOf(node);
        if (record->mHandle && (record->mClassMask & job->mClassMask) && record->mWaitNode.mNode.IsLinked())
        {
            record->mWaitNode.mNode.Unlink();
            NoteWake(&record->mWaitNode);
            return;
        }
    }
}

JobList* cJobManager::QueueOf(const cJob* job)
{
    if (job->mClassMask == kJobClassAny)
        return &mAnyQueue;
    return job->mClassMask ? &mClassQueues[HighestBit(job->mClassMask)] : nullptr;
}

void cJobManager::InsertByPriority(JobList& queue, cJob*& hint, cJob* job)
{
    job->mStateNode.Unlink();
    job->mState = kJobQueued;
    // The place is after the last job of at least the same priority. The job queued last
    // here is often just that (jobs raised one after another, or a run of equal ones); with the
    // same class mask it is in the same queue.
    if (hint && hint != job && hint->mState == kJobQueued && hint->mStateNode.IsLinked() &&
        hint->mClassMask == job->mClassMask && hint->mPriority >= job->mPriority)
    {
        JobListNode* next = queue.Next(&hint->mStateNode);
        if (!next || JobOf(next)->mPriority < job->mPriority)
        {
            queue.InsertAfter(&hint->mStateNode, &job->mStateNode);
            hint = job;
            return;
        }
    }
    hint = job;
    for (JobListNode* node = queue.Back(); node; node = queue.Prev(node))
    {
        if (JobOf(node)->mPriority >= job->mPriority)
        {
            queue.InsertAfter(node, &job->mStateNode);
            return;
        }
    }
    queue.PushFront(&job->mStateNode);
}

cJob* cJobManager::PickClassJob(uint32_t classMask, int32_t minimumPriority) const
{
    if ((classMask & (classMask - 1)) == 0)
    {
        // One class (a general job thread's): its queue's head.
        cJob* head = classMask ? JobOf(mClassQueues[HighestBit(classMask)].Front()) : nullptr;
        return head && head->mPriority >= minimumPriority ? head : nullptr;
    }
    cJob* best = nullptr;
    int32_t bestPriority = minimumPriority;
    for (uint32_t bits = classMask; bits;)
    {
        const int bit = HighestBit(bits);
        bits &= ~(1u << bit);
        cJob* head = JobOf(mClassQueues[bit].Front());
        if (head && head->mPriority >= bestPriority)
        {
            best = head;
            bestPriority = head->mPriority;
        }
    }
    return best;
}

cJob* cJobManager::PickJob(const cJobThread* record) const
{
    cJob* head = JobOf(mAnyQueue.Front());
    if (!head)
        return PickClassJob(record->mClassMask, INT32_MIN);
    cJob* classJob = PickClassJob(record->mClassMask, head->mPriority);
    return classJob ? classJob : head;
}

void cJobManager::RunOne(cJobThread* record, cJob* job)
{
    // What the end of this job and the next picks touch is fetched while the job runs: the
    // link to its first dependent (its address is on the job's own line; the last one's is on
    // that link, and with one dependent they are the same), and the two jobs queued after it
    // with the next one's link (that job was asked for one job ago, so reading it costs little).
    Prefetch(LinkInDependents(job->mDependents.Front()));
    // The job was picked at the front of its queue; the list head ends the walk. A pipeline
    // three jobs deep, each step reading only what an earlier one asked for: the third job
    // queued after this one is asked for; the second one's link to its first dependent; and
    // the next one's link (asked for one job ago) is read for the places its end unlinks it
    // from (its neighbours in its dependent's prerequisites, made in another order than the
    // jobs run).
    const JobList* queue = QueueOf(job);
    if (queue && queue->Front() == &job->mStateNode)
    {
        if (const JobListNode* next = queue->Next(&job->mStateNode))
        {
            if (const JobListNode* second = queue->Next(next))
            {
                if (const JobListNode* third = queue->Next(second))
                    PrefetchJobRun(JobOf(third));
                Prefetch(LinkInDependents(JobOf(second)->mDependents.Front()));
            }
            if (const JobListNode* node = JobOf(next)->mDependents.Back())
            {
                const cJobLink* link = LinkInDependents(node);
                PrefetchLine(link->mInDependent.mPrev);
                PrefetchLine(link->mInDependent.mNext);
            }
        }
    }
    MoveJob(job, mRunningJobs);
    if (job->mFunction)
    {
        job->mState = kJobRunning;
        cJob* previous = record->mCurrentJob;
        record->mCurrentJob = job;
        const JobFunction function = job->mFunction;
        void* userData = job->mUserData;
        const Held held = LeaveLock();
        const bool ok = function(job, userData);
        EnterLock(held);
        record->mCurrentJob = previous;
        if (!ok)
        {
            CancelLocked(job);
            return;
        }
    }
    if (job->mState == kJobCancelled || job->mState == kJobCancelRequested)
    {
        CancelLocked(job);
        return;
    }
    if (!job->mPrerequisites.IsEmpty())
    {
        Settle(job, kJobWaiting);
        return;
    }
    if (job->mState == kJobRunAgain)
    {
        Enqueue(job);
        return;
    }
    Settle(job, kJobDone);
    // Many dependents: the links and their jobs were written on another thread, and each link
    // is found only from the one before. Each link's hint asks for the link kFetchHint places
    // on and for that link's job, both read from this link: several fetches are in flight at
    // once, not one after another. The links before the first hinted one (the first handled
    // hints the ninth) have the next link's job asked for instead.
    size_t round = 0;
    while (cJobLink* link = LinkInDependents(job->mDependents.Back()))
    {
        cJob* dependent = link->mDependent;
        Prefetch(link->GetFetchHint());
        PrefetchJobRun(link->GetHintedJob());
        if (round++ < kFetchHint - 1)
            if (const JobListNode* next = job->mDependents.Prev(&link->mInPrerequisite))
                PrefetchJobRun(LinkInDependents(next)->mDependent);
        RecycleLink(link);
        if (dependent->mPrerequisites.IsEmpty() && dependent->mState == kJobWaiting)
        {
            // Its link to its first dependent, made on the caller's core, comes over while the
            // jobs queued before it run: ending it then finds the link here. (Asked for before
            // it is queued, which may cancel it and let go of the record.)
            Prefetch(LinkInDependents(dependent->mDependents.Front()));
            Enqueue(dependent);
        }
    }
    if (job->mHasWaiters)
    {
        job->mHasWaiters = false;
        WakeWaiters();
    }
    DropReference(job);
}

void cJobManager::RecycleLink(cJobLink* link)
{
    link->mDependent->mPrerequisites.Remove(&link->mInDependent);
    link->mPrerequisite->mDependents.Remove(&link->mInPrerequisite);
    link->mPrerequisite = nullptr;
    link->mDependent = nullptr;
    // Last in, first out: the link taken next is the one still in this core's cache.
    PushReserved(mFreeLinks, link);
}

cJobLink* cJobManager::TakeLink()
{
    if (mFreeLinks.empty())
        return AllocateLink();
    cJobLink* link = mFreeLinks.back();
    mFreeLinks.pop_back();
    if (mFreeLinks.size() >= kLinkFetchAhead)
        PrefetchLine(mFreeLinks[mFreeLinks.size() - kLinkFetchAhead]);
    return link;
}

cJobLink* cJobManager::AllocateLink()
{
    cJobLink* link = Allocate<cJobLink>("OV_App/cJobManager/cJobLink");
    if (link)
    {
        mAllLinks.push_back(link);
        mFreeLinks.reserve(mAllLinks.capacity());
    }
    return link;
}

void cJobManager::ReleaseDependents(cJob* job, bool keepSoft)
{
    for (;;)
    {
        cJobLink* link = nullptr;
        for (JobListNode* node = job->mDependents.Back(); node; node = job->mDependents.Prev(node))
        {
            if (!keepSoft || !LinkInDependents(node)->IsSoft())
            {
                link = LinkInDependents(node);
                break;
            }
        }
        if (!link)
            return;
        cJob* dependent = link->mDependent;
        const bool soft = link->IsSoft();
        RecycleLink(link);
        if (!soft)
            CancelAnyState(dependent);
        else if (dependent->mPrerequisites.IsEmpty() && dependent->mState == kJobWaiting)
            Enqueue(dependent);
    }
}

void cJobManager::CancelAnyState(cJob* job)
{
    switch (job->mState)
    {
    case kJobRunning:
    case kJobRunAgain:
        // Its function is executing: it ends as cancelled when the call returns.
        ReleaseDependents(job, true);
        job->mState = kJobCancelRequested;
        break;
    case kJobCancelRequested:
    case kJobCancelled:
    case kJobFree:
        break;
    default:
        CancelLocked(job);
        break;
    }
}

void cJobManager::CancelLocked(cJob* job)
{
    const int32_t previous = job->mState;
    while (cJobLink* link = LinkInPrerequisites(job->mPrerequisites.Back()))
    {
        cJob* prerequisite = link->mPrerequisite;
        RecycleLink(link);
        if (prerequisite->mPriority == job->mPriority)
        {
            const int32_t priority = ComputePriority(prerequisite);
            if (priority < prerequisite->mPriority)
                Lower(prerequisite, priority);
        }
    }
    ReleaseDependents(job, false);
    Settle(job, kJobCancelled);
    if (job->mHasWaiters)
    {
        job->mHasWaiters = false;
        WakeWaiters();
    }
    if (previous >= kJobWaiting && previous <= kJobCancelRequested)
        DropReference(job);
}

void cJobManager::DropReference(cJob* job)
{
    // The scheduler's reference alone is left: nobody else may change the count any more.
    if (job->mRefCount.load(std::memory_order_acquire) == 1)
    {
        job->mRefCount.store(0, std::memory_order_relaxed);
        Recycle(job);
        return;
    }
    if (job->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Recycle(job);
}

void cJobManager::ReleaseJob(cJob* job)
{
    Locked lock(*this);
    Recycle(job);
}

void cJobManager::ReleaseLastReference(cJob* job)
{
    if (!IsDeferredDeletionOn() && std::this_thread::get_id() == mMainThread)
    {
        ReleaseJob(job);
        return;
    }
    Locked lock(*this);
    mDeferredReleases.push_back(job);
}

void cJobManager::RunDeferredReleases()
{
    Locked lock(*this);
    while (!mDeferredReleases.empty())
    {
        std::vector<cJob*> jobs;
        jobs.swap(mDeferredReleases);
        for (cJob* job : jobs)
            Recycle(job);
    }
}

size_t cJobManager::GetDeferredReleaseCount()
{
    Locked lock(*this);
    return mDeferredReleases.size();
}

void cJobManager::Recycle(cJob* job)
{
    // A done job has no links and nobody waiting for it any more: it goes straight to the
    // free list.
    if (job->mState != kJobCancelled && job->mState != kJobDone)
        CancelLocked(job);
    if (job->mResultRelease || job->mAttachment.Get())
        RecycleAndRelease(job);
    else
        Shelve(job);
}

void cJobManager::RecycleAndRelease(cJob* job)
{
    // Only what is set is read and cleared (CreateJob clears the rest).
    const JobResultRelease release = job->mResultRelease;
    void* result = nullptr;
    if (release)
    {
        result = job->mResult;
        job->mResult = nullptr;
        job->mResultRelease = nullptr;
    }
    Zo::COM::IRefCount* attachment = job->mAttachment.Get() ? job->mAttachment.Take() : nullptr;
    Shelve(job);
    const Held held = LeaveLock();
    if (release && result)
        release(result);
    if (attachment)
        attachment->Release();
    EnterLock(held);
}

void cJobManager::Shelve(cJob* job)
{
    job->mState = kJobFree;
    job->mStateNode.Unlink();
    // A queue's insertion hint never names a free record, which CreateJob fills without the
    // mutex.
    if (mAnyQueueHint == job)
        mAnyQueueHint = nullptr;
    for (uint32_t bits = mHintedClasses; bits; bits &= bits - 1)
    {
        const int bit = __builtin_ctz(bits);
        if (mClassQueueHints[bit] == job)
        {
            mClassQueueHints[bit] = nullptr;
            mHintedClasses &= ~(1u << bit);
        }
    }
    // Last in, first out, as the links. The mutex is held: the record joins those recycled
    // since CreateJob last took them over, which it does in one pass of the free list's lock.
    if (mRecycledJobs.empty())
        mHasRecycledJobs.store(true, std::memory_order_relaxed);
    PushReserved(mRecycledJobs, job);
}

bool cJobManager::CancelJob(cJob* job, bool wait)
{
    Locked lock(*this);
    switch (job->mState)
    {
    case kJobCreated:
    case kJobWaiting:
    case kJobQueued:
        CancelLocked(job);
        return true;
    case kJobCancelled:
        return true;
    case kJobRunning:
    case kJobRunAgain:
        ReleaseDependents(job, true);
        job->mState = kJobCancelRequested;
        if (wait)
            WaitJob(job);
        return false;
    case kJobCancelRequested:
        if (wait)
            WaitJob(job);
        return false;
    default:
        return false;
    }
}

void cJobManager::AddJobDependency(cJob* job, cJob* prerequisite, bool soft)
{
    if (!prerequisite)
        return;
    Locked lock(*this);
    const int32_t state = job->mState;
    if (state != kJobCreated && state != kJobWaiting && state != kJobRunning && state != kJobRunAgain)
        return;
    if (prerequisite->mState == kJobCancelled)
    {
        if (!soft)
            CancelAnyState(job);
        return;
    }
    if (prerequisite->mState != kJobDone && prerequisite->mState != kJobFree)
    {
        cJobLink* link = TakeLink();
        if (!link)
        {
            CancelAnyState(job);
            return;
        }
        link->mPrerequisite = prerequisite;
        link->mDependent = job;
        job->mPrerequisites.PushBack(&link->mInDependent);
        prerequisite->mDependents.PushBack(&link->mInPrerequisite);
        // The link kFetchHint places back in the dependents (those are handled last to first):
        // the one after the hint of the link before, while that is still in the list, else
        // found by walking back.
        const JobListNode* tail = prerequisite->mDependents.Prev(&link->mInPrerequisite);
        const JobListNode* back = nullptr;
        if (tail && LinkInDependents(tail)->GetFetchHint())
        {
            const cJobLink* hinted = LinkInDependents(tail)->GetFetchHint();
            if (hinted->mPrerequisite == prerequisite)
                back = hinted->mInPrerequisite.mNext;
        }
        if (!back)
        {
            back = &link->mInPrerequisite;
            for (int i = 0; back && i < kFetchHint; ++i)
                back = prerequisite->mDependents.Prev(back);
        }
        link->SetHint(LinkInDependents(back), soft);
        if (prerequisite->mPriority < job->mPriority)
            Raise(prerequisite, job->mPriority);
    }
    if (job->mState == kJobRunning)
        job->mState = kJobRunAgain;
}

bool cJobManager::SetJobContinuation(cJob* job, JobFunction function, void* userData)
{
    Locked lock(*this);
    if (job->mState == kJobRunning || job->mState == kJobRunAgain)
    {
        job->mFunction = function;
        job->mUserData = userData;
        job->mState = kJobRunAgain;
    }
    return true;
}

void cJobManager::SetJobResult(cJob* job, Zo::COM::IRefCount* object)
{
    if (object)
        object->AddRef();
    SetJobResultWith(job, object, object ? &ReleaseRefCountObject : nullptr);
}

void cJobManager::SetJobResultWith(cJob* job, void* result, JobResultRelease release)
{
    JobResultRelease oldRelease;
    void* oldResult;
    {
        Locked lock(*this);
        oldRelease = job->mResultRelease;
        oldResult = job->mResult;
        job->mResult = result;
        job->mResultRelease = result ? release : nullptr;
    }
    if (oldRelease && oldResult)
        oldRelease(oldResult);
}

int32_t cJobManager::ComputePriority(const cJob* job) const
{
    int32_t priority = job->mBasePriority;
    for (JobListNode* node = job->mDependents.Front(); node; node = job->mDependents.Next(node))
        priority = std::max(priority, LinkInDependents(node)->mDependent->mPriority);
    return priority;
}

void cJobManager::Requeue(cJob* job)
{
    if (job->mState != kJobQueued)
        return;
    job->mState = kJobWaiting;
    Enqueue(job); // takes it out of its queue and puts it back in its new place
}

void cJobManager::Raise(cJob* job, int32_t priority)
{
    job->mPriority = priority;
    Requeue(job);
    for (JobListNode* node = job->mPrerequisites.Front(); node; node = job->mPrerequisites.Next(node))
    {
        // A wait raises long lists of jobs, found one link after another: while this link's
        // job is raised, a pipeline fetches the next job's own first prerequisite link (that
        // job was asked for a round ago), the job of the link after it, and the link after
        // that one.
        if (const JobListNode* next = job->mPrerequisites.Next(node))
        {
            if (const JobListNode* first = LinkInPrerequisites(next)->mPrerequisite->mPrerequisites.Front())
                PrefetchLine(first);
            if (const JobListNode* second = job->mPrerequisites.Next(next))
            {
                PrefetchLine(LinkInPrerequisites(second)->mPrerequisite);
                PrefetchLine(second->mNext);
            }
        }
        cJob* prerequisite = LinkInPrerequisites(node)->mPrerequisite;
        if (prerequisite->mPriority < priority)
            Raise(prerequisite, priority);
    }
}

void cJobManager::Lower(cJob* job, int32_t priority)
{
    const int32_t old = job->mPriority;
    job->mPriority = priority;
    Requeue(job);
    for (JobListNode* node = job->mPrerequisites.Front(); node; node = job->mPrerequisites.Next(node))
    {
        cJob* prerequisite = LinkInPrerequisites(node)->mPrerequisite;
        if (prerequisite->mPriority == old)
        {
            const int32_t recomputed = ComputePriority(prerequisite);
            if (recomputed < prerequisite->mPriority)
                Lower(prerequisite, recomputed);
        }
    }
}

namespace {

// A job a wait is over for: never queued, done or cancelled.
bool Settled(int32_t state)
{
    return state == kJobFree || state == kJobCreated || state == kJobDone || state == kJobCancelled;
}

} // namespace

void cJobManager::WaitJob(cJob* job)
{
    Locked lock(*this);
    if (Settled(job->mState))
        return;
    BoostThreadPriorities(Zo::Thread::GetCurrentThreadPriority());
    cJobThread* record = FindCurrentRecord();
    WaitNode* node = record ? &record->mWaitNode : nullptr;
    if (!node)
    {
        if (JobListNode* free = mFreeWaitNodes.Front())
        {
            free->Unlink();
            node = WaitNodeOf(free);
        }
        else
            node = Allocate<WaitNode>("OV_App/cJobManager/WaitNode");
    }
    int32_t base = std::max(0, job->mPriority);
    if (record && record->mCurrentJob)
        base = std::max(base, record->mCurrentJob->mPriority);
    job->mBasePriority = 0x10000 + base;
    const int32_t priority = ComputePriority(job);
    if (priority > job->mPriority)
        Raise(job, priority);
    else if (priority < job->mPriority)
        Lower(job, priority);

    while (!Settled(job->mState))
    {
        job->mHasWaiters = true;
        if (record && RunJobs(record, nullptr, true))
            continue;
        // RunJobs may have let go of the lock (deferred releases that wait themselves), and
        // a job that ended meanwhile woke nobody: look again before parking.
        if (Settled(job->mState))
            break;
        if (!node)
        {
            // No wait node could be had: let the others run and look again.
            const Held held = LeaveLock();
            Zo::Thread::ThreadSleep(1);
            EnterLock(held);
            continue;
        }
        mWaiters.PushBack(&node->mNode);
        if (record)
            ++mRecordsWaiting;
        const Held held = LeaveLock();
        node->mSemaphore.Wait();
        EnterLock(held);
        node->mNode.Unlink();
        if (record)
            --mRecordsWaiting;
    }
    if (!record && node)
        mFreeWaitNodes.PushBack(&node->mNode);
    RestoreThreadPriorities();
}

bool cJobManager::IsBusy(uint32_t classMask)
{
    Locked lock(*this);
    if (classMask == kJobClassAny && !mRunningJobs.IsEmpty())
        return true;
    for (int bit = 0; bit < 32; ++bit)
        if ((classMask & (1u << bit)) && !mClassQueues[bit].IsEmpty())
            return true;
    for (JobListNode* node = mRunningJobs.Front(); node; node = mRunningJobs.Next(node))
        if (JobOf(node)->mClassMask & classMask)
            return true;
    return false;
}

bool cJobManager::WouldCreateCycle(cJob* job, cJob* prerequisite)
{
    Locked lock(*this);
    std::vector<cJob*> stackA{job};
    std::vector<cJob*> stackB{prerequisite};
    std::unordered_set<cJob*> visitedA{job};
    std::unordered_set<cJob*> visitedB{prerequisite};
    while (!stackA.empty() && !stackB.empty())
    {
        cJob* b = stackB.back();
        stackB.pop_back();
        if (visitedA.count(b))
            return true;
        for (JobListNode* node = b->mPrerequisites.Front(); node; node = b->mPrerequisites.Next(node))
        {
            cJob* next = LinkInPrerequisites(node)->mPrerequisite;
            if (visitedB.insert(next).second)
                stackB.push_back(next);
        }
        cJob* a = stackA.back();
        stackA.pop_back();
        if (visitedB.count(a))
            return true;
        for (JobListNode* node = a->mDependents.Front(); node; node = a->mDependents.Next(node))
        {
            cJob* next = LinkInDependents(node)->mDependent;
            if (visitedA.insert(next).second)
                stackA.push_back(next);
        }
    }
    return false;
}
