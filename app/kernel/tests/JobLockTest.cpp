/*
 * Checks locks made of two jobs over a shared serializer: an acquire job that has to finish before
 * the guarded work, and a release job that lets the next chain in. Guarded jobs are tied between
 * the two by dependencies, and the tests watch the order in which chains enter, what a cancelled
 * release does, and what is left after a failed allocation. Each test gives back its job
 * references and the serializer before it shuts the manager down.
 */
#include "app/kernel/JobLock.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"

#include "app/kernel/tests/JobTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(JobLockTest, ChainsRunOneAfterTheOther)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0x7, nullptr));
    cJobThread* main = manager.CreateThread(3, false, -1);
    cJobSerializer* serializer = new cJobSerializer;
    TraceJobs trace;
    std::vector<cJob*> held;
    for (char chain = 'a'; chain <= 'c'; ++chain)
    {
        cJob* acquire = nullptr;
        cJob* release = nullptr;
        ASSERT_TRUE(CreateJobLock(serializer, &acquire, &release, &manager));
        cJob* first = nullptr;
        cJob* second = nullptr;
        ASSERT_TRUE(manager.CreateJob(&first));
        ASSERT_TRUE(manager.CreateJob(&second));
        for (cJob* job : {first, second})
        {
            job->mFunction = &TraceJobs::Note;
            job->mUserData = &trace;
            // The first job of a chain notes the small letter and the second the capital: for
            // chain b, 'b' - 'a' + 'A' is 'B'.
            job->mTag = job == first ? chain : chain - 'a' + 'A';
            job->mClassMask = kJobClassGeneral;
            job->AddDependency(acquire);
            release->AddDependency(job);
        }
        // Without this the two jobs could run in either order on different workers, and the trace
        // would not be fixed.
        second->AddDependency(first);
        // All dependencies are in place before the first Submit, so no job can start ahead of one
        // it should wait for.
        for (cJob* job : {acquire, first, second, release})
        {
            job->Submit();
            held.push_back(job);
        }
        // Each acquire runs in turn, so the chains enter in this order.
        acquire->Wait();
    }
    // The last job held is the release of chain c, which depends on both of that chain's jobs, so
    // the trace is complete once it is done.
    held.back()->Wait();
    EXPECT_EQ(trace.Get(), "aAbBcC");
    for (cJob* job : held)
        job->Release();
    serializer->Release();
    manager.DestroyThread(main);
    manager.Shutdown();
}

TEST(JobLockTest, CancelledReleaseLetsTheNextChainGo)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0, nullptr));
    cJobThread* main = manager.CreateThread(0x80000003u, false, -1);
    cJobSerializer* serializer = new cJobSerializer;
    cJob* acquire1 = nullptr;
    cJob* release1 = nullptr;
    cJob* acquire2 = nullptr;
    cJob* release2 = nullptr;
    ASSERT_TRUE(CreateJobLock(serializer, &acquire1, &release1, &manager));
    ASSERT_TRUE(CreateJobLock(serializer, &acquire2, &release2, &manager));
    cJob* gate = nullptr; // holds the first chain open
    ASSERT_TRUE(manager.CreateJob(&gate));
    // The gate is never submitted, so release1 cannot run by itself and the second acquire stays
    // waiting until the cancel.
    release1->AddDependency(gate);
    for (cJob* job : {acquire1, release1, acquire2, release2})
        job->Submit();
    manager.RunJobs(main, nullptr, true);
    EXPECT_EQ(acquire1->GetState(), kJobDone) << "the first chain acquires at once";
    EXPECT_EQ(acquire2->GetState(), kJobWaiting);
    // A cancelled release still has to give up the serializer; the next RunJobs then completes the
    // second acquire.
    EXPECT_TRUE(release1->Cancel(false));
    manager.RunJobs(main, nullptr, true);
    EXPECT_EQ(acquire2->GetState(), kJobDone);
    for (cJob* job : {acquire1, release1, acquire2, release2, gate})
        job->Release();
    serializer->Release();
    manager.Shutdown();
}

TEST(JobLockTest, FailedLockAllocationIsReportedAndReleasesBothJobs)
{
    RefusingAllocator allocator;
    cJobManager manager(&allocator);
    ASSERT_TRUE(manager.Init(0, nullptr));
    cJobSerializer* serializer = new cJobSerializer;
    // Only the lock's own allocation is refused, so both jobs already exist when the call fails.
    allocator.Refuse("OV_App/JobLock");
    // Non-null start values prove that the failing call itself sets both pointers to nullptr.
    cJob* acquire = reinterpret_cast<cJob*>(1);
    cJob* release = reinterpret_cast<cJob*>(1);
    EXPECT_FALSE(CreateJobLock(serializer, &acquire, &release, &manager, &allocator));
    EXPECT_EQ(acquire, nullptr);
    EXPECT_EQ(release, nullptr);
    EXPECT_EQ(allocator.Count("OV_App/cJobManager/cJob"), 2);
    // Both records went back to the free list: two new jobs allocate nothing.
    cJob* a = nullptr;
    cJob* b = nullptr;
    ASSERT_TRUE(manager.CreateJob(&a));
    ASSERT_TRUE(manager.CreateJob(&b));
    EXPECT_EQ(allocator.Count("OV_App/cJobManager/cJob"), 2);
    a->Release();
    b->Release();
    serializer->Release();
    manager.Shutdown();
}

} // namespace
