// The director over the sample asset data compiled at build time: the test level's own, planet
// and theme configurations and the section buckets.

#include "ai/director/AIDirector.h"
#include "ai/director/DirectorClasses.h"
#include "ai/director/WavePicker.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>
#include <set>

namespace {

// Runs the real director over compiled sample assets instead of records built in memory. SetUp
// copies the build's data into a scratch root, restarts the asset catalog there and seeds the
// random source, so the test can find classes by name. The test then starts the level 20 times,
// checks the size and difficulty window of the spawn rows, and hands the same director's context
// to the wave picker.
class DirectorSampleDataTest : public RulesFixture
{
protected:
    DirectorSampleDataTest()
    {
        // gtest constructs the fixture before it calls SetUp, so both members are in place when
        // the base SetUp runs.
        mClientMode = false;
        mDirector = &mLevelDirector;
    }
    void SetUp() override
    {
        RulesFixture::SetUp();
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData";
        ASSERT_TRUE(std::filesystem::exists(from / "Binary/catalog_131.bin"));
        std::filesystem::copy(from, mRoot.Path() + "AssetData",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        OV::AssetCatalog::Shutdown();
        OV::testing::StartCatalog(mRoot, true, true);
        OV::gSectionConfigRef.JoinPending();
        Director::SeedProgramRandom(7);
    }
    void TearDown() override
    {
        RulesFixture::TearDown();
        OV::AssetCatalog::Shutdown();
    }
    OV::cAsset* Asset(const char* name) { return OV::AssetCatalog::FindAssetByName(name); }

    Director::cAIDirector mLevelDirector;
    OV::testing::ScratchRoot mRoot;
};

TEST_F(DirectorSampleDataTest, TheTestLevelsSpawnSetsFollowItsConfigurationsAndBuckets)
{
    OV::cAsset* level = Asset("Test.Level");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(Director::GetThemeLevelConfig(0), nullptr);
    ASSERT_NE(Director::GetThemeLevelConfig(5), nullptr);
    EXPECT_EQ(Director::ReadClassData(Asset("SampleSpecial.Noun")).mCost, 5);
    EXPECT_EQ(Director::ReadClassData(Asset("SampleCaptain.Noun")).mNpcType, 5);
    mSim->SetDifficultyLevel(5); // major 2: three buckets (5, 1), (4, 2) and (6, 0)
    const uint32_t late = OV::AssetCatalog::SlotOf(Asset("SampleMinionLate.Noun"));
    for (int run = 0; run < 20; ++run) {
        mLevelDirector.StartLevel(level, true);
        const Director::cSpawnSets& sets = mLevelDirector.SpawnSets();
        ASSERT_EQ(sets.mRows[3].mMinions.size(), 3u);
        size_t minions = 0;
        // Row 3 is checked for the window but left out of the sum. The buckets ask for 5 + 4 + 6 =
        // 15 minions; if (6, 0) lands in row 2, one of its minions gives way to a special and the
        // sum is 14.
        for (int r = 0; r < 4; ++r) {
            for (const OV::DirectorClass& c : sets.mRows[r].mMinions)
                EXPECT_NE(c.mpNoun.Offset(), late) << "out of window at 5";
            if (r < 3)
                minions += sets.mRows[r].mMinions.size();
        }
        EXPECT_GE(sets.mRows[2].mSpecials.size(), 1u);
        // 15 minions, one less when the bucket without specials fell to row 2.
        EXPECT_TRUE(minions == 15 || minions == 14) << minions;

        Director::cWave wave;
        for (int32_t kind = Director::kWaveOneCreature; kind <= Director::kWaveVictims; ++kind) {
            // Declared inside the loop so that each kind starts from 60; after the call the same
            // variable has to equal the wave's score.
            int32_t budget = 60;
            const int32_t count = Director::PickWave(mLevelDirector.WaveContext(), kind, budget, wave, run % 3);
            EXPECT_LE(count, Director::kMaxWaveSize);
            EXPECT_EQ(budget, int32_t(wave.mScore));
        }
    }
}

} // namespace
