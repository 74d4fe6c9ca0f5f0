// Job categories over a job manager without worker threads: waiting runs the jobs on the
// main thread's record.

#include "app/kernel/JobCategories.h"

#include "app/kernel/JobManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Count(cJob*, void* userData)
{
    ++*static_cast<int*>(userData);
    return true;
}

class JobCategoriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mManager.Init(0, nullptr));
        mMain = mManager.CreateThread(0x80000003u, false, -1);
    }
    void TearDown() override
    {
        for (cJob* job : mJobs)
            job->Release();
        mManager.Shutdown();
    }
    // Creates and submits a job, and keeps it in mJobs until TearDown so that a test can still
    // read its state after it has run.
    cJob* Submit()
    {
        cJob* job = nullptr;
        EXPECT_TRUE(mManager.CreateJob(&job));
        job->mFunction = &Count;
        job->mUserData = &mRuns;
        job->mClassMask = 1;
        job->Submit();
        mJobs.push_back(job);
        return job;
    }

    cJobManager mManager;
    cJobThread* mMain = nullptr;
    std::vector<cJob*> mJobs;
    int mRuns = 0;
};

TEST_F(JobCategoriesTest, AFullCategoryWaitsForItsOldestAndCompleteWaitsForAll)
{
    cJobCategories categories;
    categories.Configure(6, 2);
    EXPECT_EQ(categories.GetCapacity(6), 2u);
    // Category 7 was never configured, so it refuses the job. That job is still submitted and
    // becomes mJobs[0].
    EXPECT_FALSE(categories.Assign(7, Submit()));
    EXPECT_FALSE(categories.Assign(6, nullptr));
    cJob* first = Submit();
    EXPECT_TRUE(categories.Assign(6, first));
    EXPECT_TRUE(categories.Assign(6, Submit()));
    // Two jobs fit the capacity of 2, so nothing has been waited for and the first has not run.
    EXPECT_NE(first->GetState(), kJobDone);
    // The third job finds the category full. Assign waits for the oldest, which runs it, and the
    // pending count stays at 2.
    EXPECT_TRUE(categories.Assign(6, Submit()));
    EXPECT_EQ(first->GetState(), kJobDone);
    EXPECT_EQ(categories.GetPendingCount(6), 2u);
    categories.Complete(6);
    EXPECT_EQ(categories.GetPendingCount(6), 0u);
    // Starts at 1 because job 0 belongs to no category, so Complete does not wait for it.
    for (size_t i = 1; i < mJobs.size(); ++i)
        EXPECT_EQ(mJobs[i]->GetState(), kJobDone) << i;
}

} // namespace
