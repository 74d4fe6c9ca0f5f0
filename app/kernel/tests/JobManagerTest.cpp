/*
 * Exercises job scheduling, dependencies, cancellation, record lifetime and locking. The fixture's
 * manager has no workers, so a queued job runs only when the test thread calls RunJobs or waits,
 * which makes the run order exact; jobs append their tags to a shared trace string that the tests
 * compare. Jobs are linked first and submitted after, because a submitted job can be queued or
 * cancelled at once. The tests at the end build their own manager with one worker thread and steer
 * it through static atomics.
 */
#include "app/kernel/AtomicPair.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"

#include "app/kernel/tests/JobTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A manager without worker threads, with a main-thread record that serves classes 0, 1 and 31.
class JobManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // main-thread record.
        ASSERT_TRUE(mManager.Init(0, nullptr));
        mMain = mManager.CreateThread(0x80000003u, false, -1);
        ASSERT_NE(mMain, nullptr);
    }
    void TearDown() override
    {
        // The references kept by Make go back while the manager still runs. Its shutdown frees the
        // job records, so releasing a job after it would touch freed memory.
        for (cJob* job : mJobs)
            job->Release();
        mManager.Shutdown();
    }

    // Returns an unsubmitted job, so the caller can still link it or change its fields. The
    // reference from CreateJob stays in mJobs and TearDown gives it back, so a test must not
    // release the job itself. A test that passes a function expecting other data must also replace
    // mUserData, which points to the trace here.
    cJob* Make(char tag, uint32_t classMask = 1, int32_t priority = 0, JobFunction function = &TraceJobs::Note)
    {
        cJob* job = nullptr;
        EXPECT_TRUE(mManager.CreateJob(&job));
        job->mFunction = function;
        job->mUserData = &mTrace;
        job->mTag = tag;
        job->mClassMask = classMask;
        // Both priorities start equal; a wait later raises mPriority, as the test of waiting
        // checks.
        job->mBasePriority = priority;
        job->mPriority = priority;
        mJobs.push_back(job);
        return job;
    }
    // The null deadline sets no time limit, so this returns once the main record finds nothing
    // more to run. Jobs whose prerequisites have not ended stay waiting.
    void RunAll() { mManager.RunJobs(mMain, nullptr, true); }

    // Must stand before mManager, which is given its address: members are destroyed in reverse
    // order, so the allocator outlives the manager that frees through it.
    RefusingAllocator mAllocator;
    cJobManager mManager{&mAllocator};
    cJobThread* mMain = nullptr;
    TraceJobs mTrace;
    std::vector<cJob*> mJobs;
};

TEST_F(JobManagerTest, SubmittedJobWithoutFunctionEndsDoneAndReleasesItsDependent)
{
    // A null function counts as success: the job ends done instead of cancelled, and its dependent
    // may run. It leaves no tag, so the trace holds only "a".
    cJob* empty = Make('e', 1, 0, nullptr);
    cJob* after = Make('a');
    after->AddDependency(empty);
    after->Submit();
    // Submitting alone does not queue the job, since its prerequisite has not even been submitted.
    EXPECT_EQ(after->GetState(), kJobWaiting);
    empty->Submit();
    RunAll();
    EXPECT_EQ(empty->GetState(), kJobDone);
    EXPECT_EQ(after->GetState(), kJobDone);
    EXPECT_EQ(mTrace.Get(), "a");
}

TEST_F(JobManagerTest, EqualPrioritiesRunInQueueOrderAndHigherOnesFirst)
{
    Make('a', 1, 0)->Submit();
    Make('b', 1, 0)->Submit();
    Make('c', 1, 0)->Submit();
    Make('H', 1, 9)->Submit();
    // At priority 9 both H (class queue) and X (any-class queue) are ready, and the class queue
    // wins, giving "HX". At priority 0 the same rule applies at every pick, so a, b and c all run
    // before x.
    Make('x', kJobClassAny, 0)->Submit();
    Make('X', kJobClassAny, 9)->Submit();
    RunAll();
    // Ties between the any-class queue and a class queue go to the class queue.
    EXPECT_EQ(mTrace.Get(), "HXabcx");
}

TEST_F(JobManagerTest, MixedPrioritiesRunHighestFirstAndInSubmitOrderWithinOne)
{
    // Each job goes after the last queued one of at least its priority, wherever the job
    // submitted just before it went.
    const struct
    {
        char tag;
        int32_t priority;
    } jobs[] = {{'a', 5}, {'b', 1}, {'c', 5}, {'d', 3}, {'e', 1}, {'f', 9}, {'g', 5}, {'h', 3}};
    // The queue grows from "a" to "ab"; c (5) goes behind a, and d (3) behind c, giving "acdb".
    // Then e goes last, f first, g behind c and h behind d, which ends as "facgdhbe".
    for (const auto& j : jobs)
        Make(j.tag, 1, j.priority)->Submit();
    RunAll();
    EXPECT_EQ(mTrace.Get(), "facgdhbe");
}

TEST_F(JobManagerTest, JobNoThreadServesIsCancelledAtSubmit)
{
    // One served class is enough: the mask holds bits 1 and 8, and the main record serves bit 1.
    // With 0x100 alone no thread could ever pick the job, so Submit cancels it instead of leaving
    // it queued for good.
    cJob* job = Make('q', 2 | 0x100);
    job->Submit();
    EXPECT_EQ(job->GetState(), kJobQueued) << "class 1 is served by the main record";
    cJob* orphan = Make('o', 0x100);
    cJob* hard = Make('h');
    hard->AddDependency(orphan);
    // Submitted before its prerequisite, so it is already waiting when the orphan is cancelled and
    // has to be reached through the link.
    hard->Submit();
    orphan->Submit();
    EXPECT_EQ(orphan->GetState(), kJobCancelled);
    EXPECT_EQ(hard->GetState(), kJobCancelled);
}

// User data for jobs that give themselves more work while they run. The run counter shows which
// functions ran and how often.
struct Growing
{
    cJob* mExtra = nullptr;
    int mRuns = 0;
    static bool AddWork(cJob* job, void* self)
    {
        Growing* growing = static_cast<Growing*>(self);
        // Only the first run adds the dependency. The second run adds nothing, so the job can end.
        if (++growing->mRuns == 1)
            job->AddDependency(growing->mExtra);
        return true;
    }
    static bool Second(cJob*, void* self)
    {
        // Adding 100 keeps the two functions apart in one number: one Continue and one Second give
        // 101, while a second run of Continue would give 102.
        static_cast<Growing*>(self)->mRuns += 100;
        return true;
    }
    static bool Continue(cJob* job, void* self)
    {
        ++static_cast<Growing*>(self)->mRuns;
        // The continuation replaces the function for the next run, and the result of setting it
        // becomes the result of this run.
        return job->SetContinuation(&Second, self);
    }
};

TEST_F(JobManagerTest, RunningJobThatGainsWorkRunsAgain)
{
    Growing growing;
    growing.mExtra = Make('x');
    cJob* job = Make('j', 1, 0, &Growing::AddWork);
    // AddWork casts its user data to Growing, so the trace pointer set by Make has to be replaced
    // before the job can run.
    job->mUserData = &growing;
    job->Submit();
    mManager.RunJobs(mMain, nullptr, true);
    // The function returned true, yet the job is not done: it gained an unfinished prerequisite
    // during its run and went back to waiting. The extra job is not submitted yet, so RunJobs has
    // nothing left and returns.
    EXPECT_EQ(job->GetState(), kJobWaiting);
    EXPECT_EQ(growing.mRuns, 1);
    growing.mExtra->Submit();
    RunAll();
    EXPECT_EQ(growing.mRuns, 2);
    EXPECT_EQ(job->GetState(), kJobDone);

    Growing continued;
    cJob* twice = Make('t', 1, 0, &Growing::Continue);
    twice->mUserData = &continued;
    twice->Submit();
    // One call covers both runs, because the continuation is queued again without waiting for
    // anything.
    RunAll();
    EXPECT_EQ(continued.mRuns, 101);
    EXPECT_EQ(twice->GetState(), kJobDone);
}

TEST_F(JobManagerTest, CancelPropagatesToHardDependentsAndFreesSoftOnes)
{
    cJob* first = Make('f');
    cJob* hard = Make('h');
    cJob* soft = Make('s');
    hard->AddDependency(first);
    soft->AddSoftDependency(first);
    first->Submit();
    hard->Submit();
    soft->Submit();
    // A hard dependent needs its prerequisite to succeed, so the cancel carries on to it. A soft
    // dependent only needs it to have ended, so it is queued inside this call, before any job
    // runs.
    EXPECT_TRUE(first->Cancel(false));
    EXPECT_EQ(hard->GetState(), kJobCancelled);
    EXPECT_EQ(soft->GetState(), kJobQueued);
    RunAll();
    EXPECT_EQ(mTrace.Get(), "s");

    // Returning false ends a job as cancelled, and its hard dependents follow just as after
    // Cancel. The trace stays "s", which proves that the follower's function did not run.
    cJob* failing = Make('F', 1, 0, [](cJob*, void*) { return false; });
    cJob* follower = Make('g');
    follower->AddDependency(failing);
    failing->Submit();
    follower->Submit();
    RunAll();
    EXPECT_EQ(failing->GetState(), kJobCancelled);
    EXPECT_EQ(follower->GetState(), kJobCancelled);
    EXPECT_EQ(mTrace.Get(), "s");
}

TEST_F(JobManagerTest, LinksKeepTheirKindBehindLongListsOfDependents)
{
    // Twenty dependents, soft and hard in turn: the later links carry fetch hints beside
    // their kind.
    cJob* first = Make('f');
    std::vector<cJob*> dependents;
    for (int i = 0; i < 20; ++i)
    {
        // The tags run from 'a' to 't'. Even indices are soft and odd ones hard, so the survivors
        // are a, c, e and so on up to s (index 18).
        cJob* dependent = Make(static_cast<char>('a' + i));
        if (i % 2 == 0)
            dependent->AddSoftDependency(first);
        else
            dependent->AddDependency(first);
        dependent->Submit();
        dependents.push_back(dependent);
    }
    first->Submit();
    EXPECT_TRUE(first->Cancel(false));
    // The kind of each link must survive whatever else is stored with it: a soft link read as hard
    // would cancel its job, and a hard one read as soft would queue it.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(dependents[i]->GetState(), i % 2 == 0 ? kJobQueued : kJobCancelled) << i;
    // All survivors share one priority and run in queue order, so the trace shows the order in
    // which the cancel released them.
    RunAll();
    // Released from the last link to the first.
    EXPECT_EQ(mTrace.Get(), "sqomkigeca");
}

TEST_F(JobManagerTest, CancelOfDoneJobChangesNothing)
{
    cJob* job = Make('d');
    job->Submit();
    RunAll();
    // Cancel reports false once the job has ended, and the done state stays final.
    EXPECT_FALSE(job->Cancel(true));
    EXPECT_EQ(job->GetState(), kJobDone);
}

TEST_F(JobManagerTest, WaitingLiftsTheJobAndItsPrerequisitesAboveOtherWork)
{
    // Queued first and with the higher priority, so without the lift it would run before both
    // other jobs.
    Make('x', 1, 5)->Submit();
    cJob* prerequisite = Make('p', 1, 0);
    cJob* awaited = Make('w', 1, 0);
    awaited->AddDependency(prerequisite);
    awaited->Submit();
    prerequisite->Submit();
    // The main thread runs the queued work while it waits: the awaited job and its
    // prerequisite now come before the job of priority 5 that nobody waits for.
    awaited->Wait();
    // The trace already holds x although no RunAll follows, so the wait went on with queued work
    // after the awaited job.
    EXPECT_EQ(mTrace.Get(), "pwx");
    // The lift reaches at least 65536, far above the 5 of the competing job. The prerequisite
    // needs it as well, or the awaited job would be held up behind x.
    EXPECT_GE(awaited->mPriority, 0x10000);
    EXPECT_GE(prerequisite->mPriority, 0x10000);
}

TEST_F(JobManagerTest, LastReleaseOfUnsubmittedJobReleasesResultAndAttachment)
{
    CountedObject attachment;
    CountedObject result;
    // Created directly instead of through Make, since TearDown would release the job a second
    // time.
    cJob* job = nullptr;
    ASSERT_TRUE(mManager.CreateJob(&job));
    job->mAttachment = &attachment;
    job->SetResult(&result);
    // A CountedObject starts with one reference, the test's own. Plain assignment to mAttachment
    // adds the second, just as SetResult does for the result.
    EXPECT_EQ(attachment.mRefCount, 2);
    EXPECT_EQ(result.mRefCount, 2);
    EXPECT_EQ(job->Release(), 0);
    EXPECT_EQ(attachment.mRefCount, 1);
    EXPECT_EQ(result.mRefCount, 1);
    cJob* again = nullptr;
    ASSERT_TRUE(mManager.CreateJob(&again));
    EXPECT_EQ(again, job) << "the record is recycled";
    // Count gives all allocations of the tag, not the live ones, so 1 after two CreateJob calls
    // means the second took the freed record.
    EXPECT_EQ(mAllocator.Count("OV_App/cJobManager/cJob"), 1);
    again->Release();
}

TEST_F(JobManagerTest, LastReleaseOffTheMainThreadOrWhileDeferringWaitsForTheMainThread)
{
    CountedObject result;
    struct Case
    {
        // The first two fields choose how the last reference is dropped; the third is the expected
        // outcome. Only a release on the main thread with deferring off takes effect at once.
        bool deferring, otherThread, deferred;
    };
    for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}})
    {
        SCOPED_TRACE(testing::Message() << c.deferring << c.otherThread);
        cJob* job = nullptr;
        ASSERT_TRUE(mManager.CreateJob(&job));
        job->SetResult(&result);
        ASSERT_EQ(result.mRefCount, 2);
        SetDeferredDeletion(c.deferring);
        if (c.otherThread)
            std::thread([job] { job->Release(); }).join();
        else
            job->Release();
        // Switched off before the checks, so a release that was put off stays pending even after
        // deferring has ended.
        SetDeferredDeletion(false);
        EXPECT_EQ(mManager.GetDeferredReleaseCount(), c.deferred ? 1u : 0u);
        // While the release is pending the job still holds its result, so the count stays at 2
        // instead of falling to the test's own 1.
        EXPECT_EQ(result.mRefCount, c.deferred ? 2 : 1);
        RunAll(); // the main thread's turn
        EXPECT_EQ(mManager.GetDeferredReleaseCount(), 0u);
        EXPECT_EQ(result.mRefCount, 1);
        cJob* again = nullptr;
        ASSERT_TRUE(mManager.CreateJob(&again));
        EXPECT_EQ(again, job) << "the record is recycled";
        // Puts the record back on the main thread, so the next case can again expect the same one.
        again->Release();
    }
}

TEST_F(JobManagerTest, ShutdownFinishesDeferredReleases)
{
    CountedObject result;
    cJob* job = nullptr;
    ASSERT_TRUE(mManager.CreateJob(&job));
    job->SetResult(&result);
    std::thread([job] { job->Release(); }).join();
    EXPECT_EQ(result.mRefCount, 2);
    // No RunJobs call comes between, so Shutdown itself has to finish the pending release.
    mManager.Shutdown();
    EXPECT_EQ(result.mRefCount, 1);
    // Restores what SetUp had built, because TearDown shuts the manager down again.
    ASSERT_TRUE(mManager.Init(0, nullptr));
    mMain = mManager.CreateThread(0x80000003u, false, -1);
}

TEST_F(JobManagerTest, ShutdownFreesTheLinksOfJobsStillWaiting)
{
    cJob* never = Make('n'); // never submitted
    cJob* waiting = Make('w');
    waiting->AddDependency(never);
    waiting->Submit();
    EXPECT_EQ(waiting->GetState(), kJobWaiting);
    // Proves that a link block exists, so that the zero after the shutdown means it was freed.
    ASSERT_GT(mAllocator.Live("OV_App/cJobManager/cJobLink"), 0);
    // Emptying the list also keeps TearDown from releasing records that the shutdown has freed.
    mJobs.clear(); // still held: the manager's shutdown ends them
    mManager.Shutdown();
    EXPECT_EQ(mAllocator.Live("OV_App/cJobManager/cJobLink"), 0);
    EXPECT_EQ(mAllocator.Live("OV_App/cJobManager/cJob"), 0);
    ASSERT_TRUE(mManager.Init(0, nullptr));
    mMain = mManager.CreateThread(0x80000003u, false, -1);
}

TEST_F(JobManagerTest, AllocationFailuresAreReported)
{
    // Works only before the first job of the test: a recycled record would need no allocation.
    mAllocator.Refuse("OV_App/cJobManager/cJob");
    // Starts as a non-null dummy, so the null check shows that a failed CreateJob writes the
    // pointer.
    cJob* job = reinterpret_cast<cJob*>(1);
    EXPECT_FALSE(mManager.CreateJob(&job));
    EXPECT_EQ(job, nullptr);
    mAllocator.Allow("OV_App/cJobManager/cJob");

    cJob* prerequisite = Make('p');
    cJob* dependent = Make('d');
    mAllocator.Refuse("OV_App/cJobManager/cJobLink");
    dependent->AddDependency(prerequisite);
    // Without a link the order cannot be kept, so the dependent is cancelled rather than left to
    // run before its prerequisite.
    EXPECT_EQ(dependent->GetState(), kJobCancelled);
}

TEST_F(JobManagerTest, CycleSearchSeesIndirectDependencies)
{
    cJob* a = Make('a');
    cJob* b = Make('b');
    cJob* c = Make('c');
    b->AddDependency(a); // b waits for a
    c->AddDependency(b); // c waits for b
    // The search starts at c and reaches a only through b, so looking at direct prerequisites
    // would miss the loop.
    EXPECT_TRUE(mManager.WouldCreateCycle(a, c)) << "a waiting for c closes the loop";
    // c already waits for a through b, so a direct link would be redundant but closes no loop.
    EXPECT_FALSE(mManager.WouldCreateCycle(c, a));
}

TEST_F(JobManagerTest, BusyWhileClassWorkIsQueued)
{
    EXPECT_FALSE(mManager.IsBusy(kJobClassAny));
    Make('a', 1)->Submit();
    EXPECT_TRUE(mManager.IsBusy(kJobClassAny));
    // Queued work counts as busy before any thread has picked it up. The mask selects the class:
    // the job has bit 0, so mask 1 finds it and mask 2 does not.
    EXPECT_TRUE(mManager.IsBusy(1));
    EXPECT_FALSE(mManager.IsBusy(2));
    RunAll();
    EXPECT_FALSE(mManager.IsBusy(kJobClassAny));
}

TEST_F(JobManagerTest, DeadlineEndsTheLoopAfterTheJobThatPassedIt)
{
    Make('a')->Submit();
    Make('b')->Submit();
    // Time zero has passed before the call, yet one job still runs, because the deadline is
    // checked after a job and not before the first. b stays queued.
    const uint64_t past = 0;
    EXPECT_TRUE(mManager.RunJobs(mMain, &past, true));
    EXPECT_EQ(mTrace.Get(), "a");
}

} // namespace

namespace {

// An attachment whose last release lets a running job end and waits until it has.
class EndsTheJobOnRelease final : public Zo::COM::IRefCount
{
public:
    EndsTheJobOnRelease(std::atomic<bool>* go, cJob* job) : mGo(go), mJob(job) {}
    int32_t AddRef() override { return ++mRefs; }
    // The spin can end only if the caller does not hold the manager's lock, since the worker needs
    // that lock to mark its job done.
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        if (left == 0) {
            mGo->store(true);
            while (mJob->GetState() != kJobDone)
                std::this_thread::yield();
        }
        return left;
    }

private:
    std::atomic<bool>* mGo;
    cJob* mJob;
    // Starts at zero: assigning the object to mAttachment takes the first reference, so the
    // manager's release is the last. The object does not delete itself; the test does.
    int32_t mRefs = 0;
};

// The main thread's wait runs the deferred releases first, which let go of the lock while an
// attachment is released; a job that ends just then must still wake the wait.
TEST(JobManagerWaitTest, AJobEndingDuringADeferredReleaseStillEndsTheWait)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0, nullptr));
    ASSERT_NE(manager.CreateThread(0x80000003u, false, -1), nullptr); // this thread's record
    ASSERT_NE(manager.CreateThread(kJobClassGeneral, true, 0), nullptr);
    // Static because a lambda used as a plain function pointer cannot capture. It is reset below,
    // since a static keeps its value when the test is repeated in one process.
    static std::atomic<bool> sGo;
    sGo = false;
    cJob* running = nullptr;
    ASSERT_TRUE(manager.CreateJob(&running));
    running->mClassMask = kJobClassGeneral;
    running->mFunction = [](cJob*, void*) {
        while (!sGo.load())
            std::this_thread::yield();
        return true;
    };
    running->Submit();
    // The worker must be inside the job before the wait starts, so that the job ends during the
    // deferred release and at no other time.
    while (running->GetState() != kJobRunning)
        std::this_thread::yield();
    cJob* released = nullptr;
    ASSERT_TRUE(manager.CreateJob(&released));
    auto* attachment = new EndsTheJobOnRelease(&sGo, running);
    released->mAttachment = attachment;
    // Its last reference goes on another thread, so the main thread recycles it later.
    std::thread([released] { released->Release(); }).join();
    running->Wait(); // hangs when the end of the job is missed
    EXPECT_EQ(running->GetState(), kJobDone);
    running->Release();
    manager.Shutdown();
    // Only after the shutdown, when the manager no longer uses the attachment.
    delete attachment;
}

// A job run while its caller holds the manager's lock runs with that lock let go completely,
// and the wake-ups noted under the lock are sent first: a parked worker takes the lock and runs
// its own job meanwhile.
TEST(JobManagerWaitTest, AJobRunUnderTheCallersLockRunsWithTheLockLetGo)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0, nullptr));
    // The masks 1 and 4 share no bit, so neither thread can run the other's job and the worker has
    // to take part.
    cJobThread* main = manager.CreateThread(1, false, -1);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(manager.CreateThread(4, true, -1), nullptr);
    static std::atomic<bool> sWorkerRan;
    static std::atomic<bool> sSeenFromMain;
    sWorkerRan = false;
    sSeenFromMain = false;
    cJob* workerJob = nullptr;
    cJob* mainJob = nullptr;
    ASSERT_TRUE(manager.CreateJob(&workerJob));
    ASSERT_TRUE(manager.CreateJob(&mainJob));
    workerJob->mClassMask = 4;
    workerJob->mFunction = [](cJob*, void*) {
        sWorkerRan = true;
        return true;
    };
    mainJob->mClassMask = 1;
    mainJob->mFunction = [](cJob*, void*) {
        // The limit turns a worker that cannot run into a failed check instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!sWorkerRan.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sSeenFromMain = sWorkerRan.load();
        return true;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the worker parks meanwhile
    manager.Lock();
    workerJob->Submit(); // the worker's wake-up is noted under the lock
    mainJob->Submit();
    // Called with the lock held; it must hold it again on return, because Unlock follows.
    manager.RunJobs(main, nullptr, true);
    manager.Unlock();
    EXPECT_TRUE(sSeenFromMain) << "the worker could not run while the main thread's job ran";
    // The flag is set inside the job's function, before the job has ended, so the state is checked
    // only after a wait.
    workerJob->Wait();
    EXPECT_EQ(mainJob->GetState(), kJobDone);
    EXPECT_EQ(workerJob->GetState(), kJobDone);
    mainJob->Release();
    workerJob->Release();
    manager.Shutdown();
}

// A job thread that ends its job while the caller holds the manager's lock waits for it past
// its spins (into naps, after 20 ms), and goes on once the lock is let go.
TEST(JobManagerWaitTest, AThreadWaitingLongForTheLockGoesOnOnceItIsLetGo)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0, nullptr));
    ASSERT_NE(manager.CreateThread(kJobClassGeneral, true, 0), nullptr);
    static std::atomic<bool> sStarted;
    static std::atomic<bool> sGo;
    sStarted = false;
    sGo = false;
    cJob* job = nullptr;
    ASSERT_TRUE(manager.CreateJob(&job));
    job->mClassMask = kJobClassGeneral;
    job->mFunction = [](cJob*, void*) {
        sStarted = true;
        while (!sGo.load())
            std::this_thread::yield();
        return true;
    };
    job->Submit();
    // The job must have started before the lock is taken, because the worker needs the lock to
    // fetch it.
    while (!sStarted.load())
        std::this_thread::yield();
    manager.Lock();
    // Set under the lock, so the function returns while the worker cannot yet record the end of
    // the job.
    sGo = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(job->mState, kJobRunning) << "the job thread cannot end the job while the lock is held";
    manager.Unlock();
    job->Wait(); // hangs when the waiting thread never gets the lock
    EXPECT_EQ(job->GetState(), kJobDone);
    job->Release();
    manager.Shutdown();
}

} // namespace
