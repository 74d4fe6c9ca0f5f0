#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"

#include "app/kernel/tests/JobTestSupport.h"

#include "Core/AxlKernel/thread/ThreadHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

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
        job->mClassMask = (i % 2) ? kJobClassAny : kJobClassGeneral;
        last->AddDependency(job);
        job->Submit();
        job->Release();
    }
    last->mClassMask = kJobClassGeneral;
    last->Submit();
    last->Wait();
    EXPECT_EQ(last->GetState(), kJobDone);
    EXPECT_EQ(counter.load(), 200);
    last->Release();

    cJobThread* dedicated = manager.CreateThread(4, true, -1);
    ASSERT_NE(dedicated, nullptr);
    EXPECT_STREQ(dedicated->GetName(), "Job Thread 4, p=-1");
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
    job->mClassMask = 4;
    job->Submit();
    job->Wait();
    EXPECT_EQ(job->GetState(), kJobDone);
    EXPECT_EQ(counter.load(), 1);
    job->Release();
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
    gate->mClassMask = 1;
    blocked->mClassMask = 4;
    blocked->AddDependency(gate);
    blocked->Submit();
    gate->Submit();
    manager.DestroyThread(worker);
    EXPECT_EQ(blocked->GetState(), kJobCancelled);
    EXPECT_EQ(manager.GetThreadClasses(), 1u);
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
    ASSERT_NE(before, Zo::Thread::kThreadPriorityError);
    const int32_t raised = Zo::Thread::kThreadPriorityHighest;
    ASSERT_LT(before, raised);
    manager.BoostThreadPriorities(raised);
    EXPECT_EQ(worker->GetThreadPriority(), raised);
    manager.BoostThreadPriorities(raised);
    manager.RestoreThreadPriorities();
    EXPECT_EQ(worker->GetThreadPriority(), raised);
    manager.RestoreThreadPriorities();
    EXPECT_EQ(worker->GetThreadPriority(), before);
    manager.Shutdown();
}

} // namespace
