// The sample level's navigation as the build makes it: the nav-mesh package built from the
// level's text geometry for the tuning's two layers, the level naming it in navMesh, and the two
// markers that link the two sides of the wall away from its doorway (x 3.5 to 6.5 on y = 5).

#include "ai/navigation/ObjectNavigation.h"
#include "ai/navigation/ObjectQueries.h"
#include "ai/navigation/tests/SimulatorNavigationFixture.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/components/Interactable.h"
#include "testing/paths/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace np = compat::navpower;

namespace {

class SampleLevelNavigation : public SimulatorNavigation
{
protected:
    void SetUp() override
    {
        mWalledFloor = false;
        SimulatorNavigation::SetUp();
        // The catalog over the build's sample asset sources.
        OV::AssetCatalog::Shutdown();
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData/Xml";
        ASSERT_TRUE(std::filesystem::exists(from / "Test.Level.xml"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
        {
            const std::string to =
                mRoot.Path() + "AssetData/Xml/" + std::filesystem::relative(entry.path(), from).string();
            if (entry.is_directory())
                std::filesystem::create_directories(to);
            else
                OV::testing::ScratchRoot::Write(to, OV::testing::ScratchRoot::Read(entry.path()));
        }
        OV::testing::StartCatalog(mRoot, false, false);
        mPackage = new DatabasePackedFile();
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Levels/Test.NavMesh.package";
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        ASSERT_TRUE(mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
        mLevel = OV::AssetCatalog::BindAssetName("Test.Level");
        ASSERT_TRUE(Navigation::LoadSimulatorLevel(*mNavigation, mLevel, mPackage));
    }
    void TearDown() override
    {
        if (mPackage)
        {
            mPackage->Close();
            mPackage->Release();
        }
        SimulatorNavigation::TearDown();
    }
    np::MoverHandle Mover(const cGameObject* object) const { return Navigation::ObjectMover(*object); }
    // Steps until the mover reaches its goal (at most the frames given), calling watch after each.
    template <class Watch>
    bool Walk(const cGameObject* object, int frames, Watch watch)
    {
        for (int i = 0; i < frames && !np::MoverReachedGoal(Mover(object)); ++i)
        {
            Step(1);
            float p[3];
            np::MoverGetPosition(Mover(object), p);
            watch(p);
        }
        return np::MoverReachedGoal(Mover(object));
    }

    OV::testing::ScratchRoot mRoot;
    DatabasePackedFile* mPackage = nullptr;
    OV::cAsset* mLevel = nullptr;
};

TEST_F(SampleLevelNavigation, TheLevelsRecordHasTheTuningsLayersAndItsMarkersOneLink)
{
    ASSERT_EQ(mNavigation->space.LayerCount(), 2);
    EXPECT_EQ(np::SpaceLayerRadius(mNavigation->space.Space(), 0), 0.5f);
    EXPECT_EQ(np::SpaceLayerRadius(mNavigation->space.Space(), 1), 1.5f);
    EXPECT_EQ(mNavigation->space.LinkCount(), 1u);
    // The large layer does not fit through the doorway: its two sides are apart.
    const Navigation::cNavigationSpace& space = mNavigation->space;
    const float south[3] = {0, 0, 0}, north[3] = {0, 10, 0};
    np::PathSpec spec;
    const np::AreaHandle a = np::GetClosestArea(space.Space(), south, 1, spec);
    const np::AreaHandle b = np::GetClosestArea(space.Space(), north, 1, spec);
    EXPECT_FALSE(np::IsAreaReachableFromAreaWith(a, b, 0));
    EXPECT_TRUE(np::IsAreaReachableFromAreaWith(np::GetClosestArea(space.Space(), south, 0, spec),
                                                np::GetClosestArea(space.Space(), north, 0, spec), 0));
}

TEST_F(SampleLevelNavigation, ACreatureWalksRoundThroughTheDoorwayAndAPlayerTakesTheLink)
{
    cGameObject* creature = Walker(-10, 2);
    const float goal[3] = {-10, 8, 0};
    ASSERT_TRUE(np::MoverGotoPos(Mover(creature), goal, {}, false));
    float farthest = -99;
    EXPECT_TRUE(Walk(creature, 900, [&](const float* p) { farthest = std::max(farthest, p[0]); }));
    EXPECT_GT(farthest, 3.5f); // through the doorway

    cGameObject* player = Walker(-10, 2, true);
    ASSERT_TRUE(np::MoverGotoPos(Mover(player), goal, {}, false));
    farthest = -99;
    EXPECT_TRUE(Walk(player, 900, [&](const float* p) { farthest = std::max(farthest, p[0]); }));
    EXPECT_LT(farthest, -5.0f); // across the wall by the link, nowhere near the doorway
}

TEST_F(SampleLevelNavigation, AMoverGoesRoundABoxAndStopsWithinItsStopDistance)
{
    cGameObject* walker = Walker(-14, -14);
    const float goal[3] = {-6, -6, 0};
    np::GotoPosSpec spec;
    spec.m_desiredStopDist = 0.5f;
    ASSERT_TRUE(np::MoverGotoPos(Mover(walker), goal, spec, false));
    bool inBox = false; // the box obstacle over x, y in [-11, -9]
    EXPECT_TRUE(Walk(walker, 900, [&](const float* p) {
        inBox = inBox || (std::fabs(p[0] + 10) < 1 && std::fabs(p[1] + 10) < 1);
    }));
    EXPECT_FALSE(inBox);
    float p[3];
    ASSERT_TRUE(np::MoverGetPosition(Mover(walker), p));
    const float left = std::hypot(p[0] - goal[0], p[1] - goal[1]);
    EXPECT_LE(left, 0.5f + 1e-3f);
    EXPECT_GT(left, 0.25f); // it stopped short of the goal, not on it
}

TEST_F(SampleLevelNavigation, TheClosedDoorsObstacleStopsACreatureUntilItOpens)
{
    // The level's door (TestDoor.Noun, filling the doorway) as its marker places it: closed, its
    // physics on, so its obstacle stands in the doorway.
    Gameplay::cObjectCreateRequest request;
    request.mNoun = OV::AssetCatalog::BindAssetName("TestDoor.Noun");
    request.mPosition[0] = request.mPosition[1] = 5;
    cGameObject* door = mManager->CreateObject(request);
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(IsBlockingInteractable(*door));
    mSim->UpdateObjectActivation();
    ASSERT_TRUE(Navigation::ObjectObstacle(*door).IsValid());

    cGameObject* creature = Walker(5, 0);
    const float goal[3] = {5, 10, 0};
    ASSERT_TRUE(np::MoverGotoPos(Mover(creature), goal, {}, false));
    float highest = -99;
    EXPECT_FALSE(Walk(creature, 300, [&](const float* p) { highest = std::max(highest, p[1]); }));
    EXPECT_LT(highest, 5.0f);

    // The door opens: its physics turns off, its obstacle goes, and the creature passes.
    StartOpeningDoor(*door);
    mSim->UpdateObjectActivation();
    EXPECT_FALSE(Navigation::ObjectObstacle(*door).IsValid());
    EXPECT_TRUE(Walk(creature, 600, [](const float*) {}));
}

} // namespace
