// The sample level's physics as the build makes it: the package of its triangle mesh, hulls
// and hull instances, loaded for the level whose physicsMesh names it; its door in the
// doorway.

#include "ai/physics/tests/PhysicsSimFixture.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "gameplay/rules/Targeting.h"
#include "testing/paths/TestPaths.h"

#include <fstream>
#include <sstream>
#include <string>

using namespace OV;

namespace {

class SampleLevelPhysicsTest : public PhysicsSimFixture
{
protected:
    void SetUp() override
    {
        PhysicsSimFixture::SetUp();
        mPackage = new DatabasePackedFile();
        // Takes the reference that Release gives back in TearDown.
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Levels/Test.Physics.package";
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        ASSERT_TRUE(mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
        // The key the level's source names.
        std::ifstream xml(QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData/Xml/Test.Level.xml");
        std::stringstream text;
        text << xml.rdbuf();
        const std::string source = text.str();
        const size_t from = source.find("<physicsMesh>"), to = source.find("</physicsMesh>");
        ASSERT_NE(from, std::string::npos);
        // 13 is the length of the opening tag, so this is the text between the two tags.
        const std::string keyText = source.substr(from + 13, to - from - 13);
        ASSERT_TRUE(ResourceKeyFromNarrowString(mKey, keyText.c_str(), 0, 0)) << keyText;
    }
    void TearDown() override
    {
        // The base goes first, so the simulator is destroyed while the package is still open.
        PhysicsSimFixture::TearDown();
        if (mPackage != nullptr)
        {
            mPackage->Close();
            mPackage->Release();
        }
    }

    DatabasePackedFile* mPackage = nullptr;
    Zo::ResourceKey mKey{};
};

TEST_F(SampleLevelPhysicsTest, TheLevelsMeshHullsAndDoorStandWhereTheSourcePutsThem)
{
    mWorld.LoadLevelPhysics(NewLevel(mKey), mPackage);
    ASSERT_NE(mWorld.GetLevelMeshActor(), nullptr);
    EXPECT_EQ(mWorld.GetLevelConvexActors().size(), 2u) << "the rock (image form) and the pillar (stream form)";
    const float down[3] = {0, 0, -1};
    // Looks straight down from z = 20 and gives the height of the first hit. A miss gives -99, far
    // from every height expected below, so it fails the check.
    auto heightAt = [&](float x, float y) {
        const float from[3] = {x, y, 20};
        float point[3] = {0, 0, -99};
        return mWorld.RaycastClosest(from, down, point) ? point[2] : -99.0f;
    };
    EXPECT_NEAR(heightAt(-10, -10), 1.0f, 1e-3f) << "the first box obstacle's top";
    EXPECT_NEAR(heightAt(12, -12), 1.0f, 1e-3f) << "halfway up the ramp";
    EXPECT_NEAR(heightAt(-12, -2), 3.0f, 0.05f) << "the pillar's top";
    EXPECT_NEAR(heightAt(12, 12), 1.3f, 0.1f) << "the rock's top";
    // The ramp climbs 0.5 for each unit of x here: 1.0 at x = 12 above, 1.5 at x = 13.
    const float onRamp[3] = {13, -12, 5};
    EXPECT_NEAR(mWorld.GetGroundHeight(onRamp), 1.5f, 1e-3f);

    // The door of the level's markers: TestDoor.Noun, a fixed box of the default bounds
    // (-0.5, -0.5, 0)..(0.5, 0.5, 1), at (5, 5, 0) in the wall's doorway.
    OV::Noun& noun = NewNoun({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, kPhysicsBox);
    noun.mIsFixed = true;
    // Made without an actor: it is UpdateObjectActivation that adds or removes one to suit
    // mbHasCollision, so it is called after each change of the flag.
    cGameObject* door = Spawn(noun, 5, 5, 0, false);
    const float from[3] = {5, 0, 0.5f}, through[3] = {0, 1, 0};
    float point[3];
    door->mbHasCollision = true; // closed
    mSim->UpdateObjectActivation();
    ASSERT_TRUE(mWorld.RaycastClosest(from, through, point));
    // The door's near face is at 5 - 0.5 = 4.5, and its shape reaches half the skin width, 0.0125,
    // further out.
    EXPECT_NEAR(point[1], 4.5f - 0.0125f, 1e-3f);
    door->mbHasCollision = false; // open
    mSim->UpdateObjectActivation();
    // The door ends at y = 5.5, so a hit beyond that is something else and still counts as open.
    // The hit is tested first because point is meaningful only after one.
    EXPECT_FALSE(mWorld.RaycastClosest(from, through, point) && point[1] < 5.5f);
    // x = 3 is outside the doorway, which runs from 3.5 to 6.5, so this ray must meet the wall
    // even with the door open.
    const float beside[3] = {3, 0, 0.5f};
    ASSERT_TRUE(mWorld.RaycastClosest(beside, through, point));
    EXPECT_NEAR(point[1], 5.0f, 1e-3f) << "the wall beside the doorway";
}

} // namespace

namespace {

// No door is spawned here, so the doorway is open and the wall alone decides the result.
TEST_F(SampleLevelPhysicsTest, AClearShotGoesThroughTheDoorwayButNotThroughTheWall)
{
    mWorld.LoadLevelPhysics(NewLevel(mKey), mPackage);
    // A caster 0.6 wide and 2 high: the shot is a box a quarter of its size at its centre.
    OV::Noun& noun = NewNoun({-0.3f, -0.3f, 0}, {0.3f, 0.3f, 2}, 0);
    const struct
    {
        const char* name;
        float x;
        bool clear;
    } cases[] = {{"through the doorway (x 3.5 to 6.5)", 5, true}, {"through the wall", -5, false}};
    for (const auto& c : cases)
    {
        cGameObject* caster = Spawn(noun, c.x, 0, 0, false);
        // The aim lies at y = 10, beyond the wall at y = 5, so each shot has to cross the wall's
        // line.
        const float aim[3] = {c.x, 10, 0};
        EXPECT_EQ(Gameplay::HasClearShotIn(mWorld, *caster, nullptr, aim), c.clear) << c.name;
    }
}

} // namespace
