/*
 * Runs jobs on real worker threads and checks how these start, park, wake, change priority and go
 * away. Each test builds its own manager, creates threads for chosen class masks, links and
 * submits jobs, and then waits or polls for their end. Test and workers share only atomics, and
 * data handed to a job lives on the test's stack, so it must outlast the job. Job references are
 * given back before the manager is shut down.
 */
#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"

#include "app/kernel/tests/JobTestSupport.h"

#include "Core/AxlKernel/thread/ThreadHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The counter is atomic because several workers may run this at the same time.
bool CountUp(cJob*, void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
    return true;
}

TEST(JobThreadTest, WorkerThreadsRunJobsAndCarryTheirNames)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0x3, nullptr));
    cJobThread* main = manager.CreateThread(3, false, -1);
    std::atomic<int> counter{0};
    cJob* last = nullptr;
    ASSERT_TRUE(manager.CreateJob(&last));
    std::vector<cJob*> jobs;
    for (int i = 0; i < 200; ++i)
    {
        cJob* job = nullptr;
        ASSERT_TRUE(manager.CreateJob(&job));
        job->mFunction = &CountUp;
        job->mUserData = &counter;
        // Odd jobs go to any thread and even ones to the general class, so the threads must serve
        // both kinds of queue, with 100 jobs in each.
        job->mClassMask = (i % 2) ? kJobClassAny : kJobClassGeneral;
        // Linked before the job is submitted, so the last job cannot be queued until all 200 have
        // ended.
        last->AddDependency(job);
        job->Submit();
        // The test gives up its reference at once, possibly before the job has run; the record has
        // to last until the job ends.
        job->Release();
    }
    // It has no function and serves only as a meeting point: once it is done, the counter must
    // read 200.
    last->mClassMask = kJobClassGeneral;
    last->Submit();
    last->Wait();
    EXPECT_EQ(last->GetState(), kJobDone);
    EXPECT_EQ(counter.load(), 200);
    last->Release();

    cJobThread* dedicated = manager.CreateThread(4, true, -1);
    ASSERT_NE(dedicated, nullptr);
    // The name is built from the arguments of CreateThread: class mask 4 and priority -1.
    EXPECT_STREQ(dedicated->GetName(), "Job Thread 4, p=-1");
    // Masks 3 and 4 give the low bits 0 to 2; the top bit is in neither of them.
    EXPECT_EQ(manager.GetThreadClasses(), 0x80000007u);
    manager.DestroyThread(main);
    manager.Shutdown();
}

TEST(JobThreadTest, ParkedThreadWakesForItsClass)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0, nullptr));
    cJobThread* worker = manager.CreateThread(4, true, -1);
    ASSERT_NE(worker, nullptr);
    std::atomic<int> counter{0};
    cJob* job = nullptr;
    ASSERT_TRUE(manager.CreateJob(&job));
    job->mFunction = &CountUp;
    job->mUserData = &counter;
    // Only the worker serves this class and the test thread has no record, so the wait ends only
    // if the worker picks the job up.
    job->mClassMask = 4;
    job->Submit();
    job->Wait();
    EXPECT_EQ(job->GetState(), kJobDone);
    EXPECT_EQ(counter.load(), 1);
    job->Release();
    manager.Shutdown();
}

// The outer job waits, on its worker, for a job whose prerequisite is queued only once the
// worker has parked in that wait: queueing it must wake the worker, the only thread of its class.
struct NestedWait
{
    cJob* mWaitedFor = nullptr;
    std::atomic<bool> mWaiting{false};
};

bool WaitInsideAJob(cJob*, void* data)
{
    NestedWait* wait = static_cast<NestedWait*>(data);
    // Set before the wait, since afterwards it would tell the test only that the wait was over. It
    // therefore comes slightly before the worker parks, which the test's sleep makes up for.
    wait->mWaiting = true;
    wait->mWaitedFor->Wait();
    return true;
}

TEST(JobThreadTest, ThreadWaitingInsideAJobWakesForItsClass)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0, nullptr));
    ASSERT_NE(manager.CreateThread(4, true, -1), nullptr);
    cJob* outer = nullptr;
    cJob* inner = nullptr;
    cJob* late = nullptr;
    ASSERT_TRUE(manager.CreateJob(&outer));
    ASSERT_TRUE(manager.CreateJob(&inner));
    ASSERT_TRUE(manager.CreateJob(&late));
    std::atomic<int> counter{0};
    NestedWait wait;
    wait.mWaitedFor = inner;
    outer->mFunction = &WaitInsideAJob;
    outer->mUserData = &wait;
    inner->mFunction = late->mFunction = &CountUp;
    inner->mUserData = late->mUserData = &counter;
    outer->mClassMask = inner->mClassMask = late->mClassMask = 4;
    // inner cannot be queued until late has run, so the worker finds nothing to do inside the wait
    // and parks.
    inner->AddDependency(late);
    inner->Submit();
    outer->Submit();
    while (!wait.mWaiting)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the worker parks meanwhile
    late->Submit();
    // Polls with a limit instead of calling Wait, so a worker that stays parked shows up as a
    // failure after ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (outer->GetState() != kJobDone && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool woken = outer->GetState() == kJobDone;
    EXPECT_TRUE(woken) << "the worker was left parked";
    cJob* nudge = nullptr;
    if (!woken && manager.CreateJob(&nudge))
    {
        // A job any thread may run wakes the first waiter: the test ends instead of hanging.
        nudge->Submit();
        outer->Wait();
        nudge->Release();
    }
    // inner and late each add one; outer only waits.
    EXPECT_EQ(counter.load(), 2);
    outer->Release();
    inner->Release();
    late->Release();
    manager.Shutdown();
}

TEST(JobThreadTest, DestroyingTheOnlyThreadOfAClassCancelsItsWaitingJobs)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0, nullptr));
    cJobThread* main = manager.CreateThread(1, false, -1);
    cJobThread* worker = manager.CreateThread(4, true, -1);
    cJob* gate = nullptr;
    cJob* blocked = nullptr;
    ASSERT_TRUE(manager.CreateJob(&gate));
    ASSERT_TRUE(manager.CreateJob(&blocked));
    // Only the main record serves the gate, and it runs nothing before RunJobs, so the blocked job
    // is still waiting when its thread goes.
    gate->mClassMask = 1;
    blocked->mClassMask = 4;
    blocked->AddDependency(gate);
    blocked->Submit();
    gate->Submit();
    // Nobody is left to serve class mask 4, so even a job not yet queued is cancelled; otherwise
    // it would be queued for a class without a thread.
    manager.DestroyThread(worker);
    EXPECT_EQ(blocked->GetState(), kJobCancelled);
    EXPECT_EQ(manager.GetThreadClasses(), 1u);
    // The gate still runs normally although its dependent was cancelled.
    manager.RunJobs(main, nullptr, true);
    EXPECT_EQ(gate->GetState(), kJobDone);
    gate->Release();
    blocked->Release();
    manager.Shutdown();
}

TEST(JobThreadTest, NestedBoostsAreUndoneByTheOutermostRestore)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0x1, nullptr));
    cJobThread* worker = nullptr;
    {
        // The general thread is the second record (after the spare one).
        cJob* probe = nullptr;
        ASSERT_TRUE(manager.CreateJob(&probe));
        probe->Release();
    }
    worker = manager.CreateThread(4, true, -1);
    ASSERT_NE(worker, nullptr);
    const int32_t before = worker->GetThreadPriority();
    // The getter can return an error value, which would make the comparisons below meaningless.
    ASSERT_NE(before, Zo::Thread::kThreadPriorityError);
    const int32_t raised = Zo::Thread::kThreadPriorityHighest;
    // The boost shows only if the thread starts below the raised priority.
    ASSERT_LT(before, raised);
    manager.BoostThreadPriorities(raised);
    EXPECT_EQ(worker->GetThreadPriority(), raised);
    // The second boost must not save the raised value as the one to go back to. One restore
    // therefore changes nothing, and the second brings back the priority read at the start.
    manager.BoostThreadPriorities(raised);
    manager.RestoreThreadPriorities();
    EXPECT_EQ(worker->GetThreadPriority(), raised);
    manager.RestoreThreadPriorities();
    EXPECT_EQ(worker->GetThreadPriority(), before);
    manager.Shutdown();
}

} // namespace
