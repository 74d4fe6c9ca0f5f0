// The variant builds of a creature: which builds are made, their groups, the order they run
// in and who waits for them. The model creations are captured, not made.
#include "bake/model/CreatureModelVariants.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "bake/model/CreatureModelBuild.h"
#include "bake/model/tests/support/TriangleSkin.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks which model builds a creature gets by swapping the model creator for one that only
// records each output's group. A test calls BuildCreatureModelVariants, drains the job manager on
// its own thread with RunJobs, then compares gGroups, whose order is the order the builds ran in.
// The creator slot, job manager and property list are shared by the whole program, so the fixture
// puts them back after each test.
std::vector<uint32_t> gGroups;

bool CaptureGroup(const CreatureModelOutput& output)
{
    gGroups.push_back(output.mGroup);
    return true;
}

class CreatureModelVariantsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gGroups.clear();
        mPrevious = CreatureModelCreatorSlot();
        CreatureModelCreatorSlot() = &CaptureGroup;
        mJobs.Init(0, nullptr);
        mMain = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mPreviousJobs = SetJobManager(&mJobs);
        // A one-triangle skin with weights, an eye part and a body.
        bakemodeltest::MakeTriangleSkin(mSkin, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, true);
    }
    void TearDown() override
    {
        // The switch would otherwise stay set for later tests.
        AppPropertyList().RemoveProperty(kAppBuildCreatureVariant);
        // The previous manager goes back first, so the global pointer never names one that has
        // shut down.
        SetJobManager(mPreviousJobs);
        mJobs.DestroyThread(mMain);
        mJobs.Shutdown();
        CreatureModelCreatorSlot() = mPrevious;
    }
    void RunJobs()
    {
        // Stops when a pass reports no more work; the cap of 100 keeps jobs that never finish from
        // hanging the test.
        for (int i = 0; i < 100 && mJobs.RunJobs(mMain, nullptr, true); ++i)
        {
        }
    }

    CreatureModelCreator mPrevious = nullptr;
    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    Skinner::cCreatureSkin mSkin;
};

TEST_F(CreatureModelVariantsTest, VariantGroupClearsTheLevelBitsAndSetsBit24)
{
    // The top byte 0x42 loses bit 25 and gains bit 24, giving 0x41; 0x5E loses bits 25 to 28 and
    // ends the same. The lower 24 bits pass through.
    EXPECT_EQ(CreatureVariantGroup(0x42626200u), 0x41626200u);
    EXPECT_EQ(CreatureVariantGroup(0x5E626200u), 0x41626200u);
}

TEST_F(CreatureModelVariantsTest, WithoutGroupAOnlyBuildBIsMadeAndNothingWaitsForIt)
{
    // The switch is on, yet group A is 0 below, so the third build is not made either.
    AppPropertyList().SetBool(kAppBuildCreatureVariant, true);
    cJob* dependent = nullptr;
    ASSERT_TRUE(mJobs.CreateJob(&dependent));
    const Zo::ResourceKey key{0x1234u, 0x2B978C46u, 0x42626200u};
    BuildCreatureModelVariants(mSkin, key, nullptr, 0, 0x42626200u, dependent);
    // The dependent job waits for nothing: it runs at once.
    dependent->Submit();
    RunJobs();
    EXPECT_EQ(dependent->GetState(), kJobDone);
    EXPECT_EQ(gGroups, (std::vector<uint32_t>{0x42626200u}));
    dependent->Release();
}

TEST_F(CreatureModelVariantsTest, BothGroupsAndTheSwitchMakeThreeBuildsInOrder)
{
    struct Case
    {
        bool switchOn;
        // Group B runs first although group A is passed before it; 0x41626200 is
        // CreatureVariantGroup of 0x42626200.
        std::vector<uint32_t> groups;
    } cases[] = {
        {true, {0x42626200u, 0x42626100u, 0x41626200u}},
        {false, {0x42626200u, 0x42626100u}},
    };
    for (const Case& c : cases)
    {
        gGroups.clear();
        AppPropertyList().SetBool(kAppBuildCreatureVariant, c.switchOn);
        const Zo::ResourceKey key{0x1234u, 0x2B978C46u, 0x42626200u};
        BuildCreatureModelVariants(mSkin, key, nullptr, 0x42626100u, 0x42626200u, nullptr);
        RunJobs();
        EXPECT_EQ(gGroups, c.groups) << c.switchOn;
    }
}

TEST_F(CreatureModelVariantsTest, SkinWithoutAMergedMeshBuildsNothing)
{
    // The triangle keeps its three positions but has no weights to match them.
    mSkin.mVertexWeights.clear();
    const Zo::ResourceKey key{0x1234u, 0x2B978C46u, 0x42626200u};
    BuildCreatureModelVariants(mSkin, key, nullptr, 0x42626100u, 0x42626200u, nullptr);
    RunJobs();
    EXPECT_TRUE(gGroups.empty());
}

} // namespace
