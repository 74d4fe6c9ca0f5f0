// The sample level's door, read from the build's sample asset data: created closed, it blocks
// until it starts opening.

#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "app/kernel/ResourceKeyText.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/components/Animators.h"
#include "simulator/components/Interactable.h"
#include "simulator/components/LevelMarkers.h"
#include "simulator/components/tests/LevelTestSupport.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>

namespace {

using namespace OV;

// Runs the door through the real asset path: the sample files are copied to a scratch root, a
// catalog is started on that copy, and loading the level places its markers as objects in the
// simulator.
class SampleLevelDoorTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        // The game world is a test double, so this hook is what turns LoadLevel into placed
        // objects. Without it mMarkers would stay empty and no door would be found.
        mNeighbours.mGameWorld.mPlaceMarkers = [this](cAsset* level, uint32_t seedLow, uint32_t) {
            mMarkers.LoadLevel(level, seedLow, 0, 0, *mSim);
        };
        ASSERT_TRUE(AnimatorSystem::Create());
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData/Xml";
        ASSERT_TRUE(std::filesystem::exists(from / "Test.Level.xml"));
        // The iterator yields a directory before its contents, so the target directory exists by
        // the time a file is written into it.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
            const std::string to = mRoot.Path() + "AssetData/Xml/" +
                                   std::filesystem::relative(entry.path(), from).string();
            if (entry.is_directory())
                std::filesystem::create_directories(to);
            else
                OV::testing::ScratchRoot::Write(to, OV::testing::ScratchRoot::Read(entry.path()));
        }
        // Started only after the copying, so that the catalog finds the files in place.
        OV::testing::StartCatalog(mRoot, false, false);
    }
    void TearDown() override
    {
        // The markers are cleared while the simulator that holds their objects still exists. The
        // animators and the catalog go last, because the simulator was using them.
        mMarkers.ClearLevel();
        SimFixture::TearDown();
        AnimatorSystem::Destroy();
        AssetCatalog::Shutdown();
    }

    OV::testing::ScratchRoot mRoot;
    cLevelMarkers mMarkers;
};

TEST_F(SampleLevelDoorTest, TheDoorStartsClosedAndBlocksUntilItOpens)
{
    cAsset* level = AssetCatalog::BindAssetName("Test.Level");
    ASSERT_NE(level, nullptr);
    {
        // The level names its physics package's mesh.
        tAssetReader<Level> record(level);
        ASSERT_NE(record.Get(), nullptr);
        Zo::ResourceKey physics{};
        // The expected key is made from its readable name, so the comparison covers the reference
        // as the level file spells it.
        ASSERT_TRUE(ResourceKeyFromNarrowString(physics, "TestLevelPhysics!Test.physicsmesh", 0, 0));
        EXPECT_EQ(record.Get()->mPhysicsMeshKey, physics);
    }
    mSim->LoadLevel(level, 1);
    cGameObject* door = nullptr;
    // The door is recognised by the id of the marker it came from, 3. A handle whose object no
    // longer exists is passed over.
    for (uint32_t handle : mMarkers.GetObjects())
        if (cGameObject* object = mOwner->FindObject(handle); object && object->mSourceMarkerId == 3)
            door = object;
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(GetInteractableKind(door->mNoun), uint32_t(kInteractableDoor));
    {
        tAssetReader<Noun> noun(door->mNoun);
        EXPECT_EQ(noun.Get()->mPhysicsType, 1) << "a box";
        EXPECT_TRUE(noun.Get()->mIsFixed);
    }
    InitInteractable(*door); // the object manager's step at creation
    // State 2 is the closed state a door starts in. It blocks there, and the end of the test shows
    // that starting to open is enough to unblock it, before any time has passed.
    EXPECT_EQ(door->mInteractableState, 2u);
    EXPECT_TRUE(IsBlockingInteractable(*door));
    EXPECT_EQ(GetDoorInteractionId(*door), 0x8FA238E7u) << "clickToOpen defaults to true";
    StartOpeningDoor(*door);
    EXPECT_FALSE(IsBlockingInteractable(*door));
}

} // namespace
