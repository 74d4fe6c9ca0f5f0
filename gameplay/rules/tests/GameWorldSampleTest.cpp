// The game world over the sample level compiled at build time: its weighted marker-set group
// (weights 1 and 3, the heavier one needing condition 5) and what a client places at load.

#include "gameplay/rules/GameWorld.h"

#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/components/Animators.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>

namespace {

using namespace Gameplay;

class GameWorldSampleTest : public RulesFixture
{
protected:
    // The constructor runs before SetUp, so the base set-up already finds this world.
    GameWorldSampleTest() { mWorld = &mGameWorld; }
    void SetUp() override
    {
        RulesFixture::SetUp();
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData";
        // Stops the set-up with a clear failure when the compiled sample data has not been built.
        ASSERT_TRUE(std::filesystem::exists(from / "Binary/catalog_131.bin"));
        // The tests work on a scratch copy, so the build's own data is left as it was.
        std::filesystem::copy(from, mRoot.Path() + "AssetData",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // The running catalog is shut down and started again over the scratch root. This has to
        // follow the copy, or the new catalog would find no files.
        OV::AssetCatalog::Shutdown();
        OV::testing::StartCatalog(mRoot, true, true);
        OV::AnimatorSystem::Create();
    }
    void TearDown() override
    {
        // The base goes first, while the animator system and the catalog its objects may refer to
        // still exist.
        RulesFixture::TearDown();
        OV::AnimatorSystem::Destroy();
        OV::AssetCatalog::Shutdown();
    }
    OV::cAsset* Asset(const char* name) { return OV::AssetCatalog::BindAssetName(name); }
    std::vector<std::string> LoadedSetNames()
    {
        // Names come in load order, which the tests rely on when they read index 1 as the set
        // drawn from the group.
        std::vector<std::string> names;
        for (OV::cAsset* set : mGameWorld.GetLoadedMarkersets())
            names.push_back(set->mName.c_str());
        return names;
    }

    cGameWorld mGameWorld;
    OV::testing::ScratchRoot mRoot;
};

// Weights 1 and 3 give the heavy set a share of 3 / 4 = 0.75. The seeds are fixed, so the count is
// the same on each run; the tolerance of 0.04 is about four standard deviations for 2,000 draws.
TEST_F(GameWorldSampleTest, TheGroupIsDrawnOneToThreeWithConditionFiveAndNeverWithoutIt)
{
    OV::cAsset* level = Asset("Test.Level");
    ASSERT_NE(level, nullptr);
    uint32_t heavy = 0;
    constexpr uint32_t kSeeds = 2000; // each load places the level's objects: kept short
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        // 0x20 is bit 5, which meets condition 5. The 0x1F further down sets bits 0 to 4 and
        // leaves the light set as the sole candidate, whatever the seed.
        mGameWorld.LoadLevelWithFlags(level, seed, 0x20);
        const std::vector<std::string> names = LoadedSetNames();
        ASSERT_EQ(names.size(), 2u) << seed;
        heavy += names[1] == "TestAltHeavy.Markerset";
        mGameWorld.UnloadLevel();
    }
    EXPECT_NEAR(double(heavy) / kSeeds, 0.75, 0.04);
    for (uint32_t seed : {1u, 2u, 3u, 77u}) {
        mGameWorld.LoadLevelWithFlags(level, seed, 0x1F);
        EXPECT_EQ(LoadedSetNames(), (std::vector<std::string>{"Test.Markerset", "TestAltLight.Markerset"})) << seed;
        mGameWorld.UnloadLevel();
    }
}

TEST_F(GameWorldSampleTest, AClientPlacesItsOwnMarkersAndKeepsTheRockForTheView)
{
    OV::cAsset* level = Asset("Test.Level");
    ASSERT_NE(level, nullptr);
    // Goes through the simulator, so the load runs in client mode as it would in play.
    mSim->LoadLevel(level, 1);
    ASSERT_EQ(mGameWorld.GetLevel(), level);
    // Markers are known by id whether or not an object was made for them: 3 and 10 are found here
    // but have no object below.
    for (uint32_t id : {1u, 2u, 3u, 10u})
        EXPECT_NE(mGameWorld.FindMarker(id), nullptr) << id;
    // FindObjectByMarkerId returns a handle, and 0 means that no live object came from that
    // marker.
    EXPECT_NE(mManager->FindObjectByMarkerId(1), 0u) << "the graphics marker is always active";
    EXPECT_NE(mManager->FindObjectByMarkerId(2), 0u) << "a team spawn point is always active";
    EXPECT_EQ(mManager->FindObjectByMarkerId(3), 0u) << "the door is the server's";
    EXPECT_EQ(mManager->FindObjectByMarkerId(10), 0u) << "the rock waits for the view";
    for (uint32_t id : {6u, 7u, 8u, 9u, 12u, 13u, 18u})
        EXPECT_EQ(mManager->FindObjectByMarkerId(id), 0u) << "the scene marker " << id << " waits for the view";
    // The seven scene markers and the rock.
    EXPECT_EQ(mGameWorld.GetInactiveObjectCount(), 8u);
}

} // namespace
