// The locomotion controller as a body's locomotion driver: rows from the leg groups with the
// gait sets of their foot counts, and foot targets from the stepping feet.
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/locomotion/LocomotionDriver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace ProceduralAnim;

// Runs the driver from a solver rig through to foot targets. Biped supplies the rig and its foot
// joints, WalkingBiped an authored gait set, and a GaitLibrary gets its sets by hash from a
// function given by each test. Set-up goes in a fixed order: ClearRecords with the rig, AddFoot
// for each foot, then FinishLegGroups, which makes the rows and chooses their gait sets. After
// that each frame tracks the motion before it advances the gait, and the results are read back
// through the driver's foot entries.
constexpr uint32_t kGait2Hash = 0xb00eaf64u; // lower-case FNV-1 of "gait2"

struct Biped
{
    SolverTest::RigHandle rig;
    // Block indices in the finished rig, not the order in which the points were added.
    int32_t feet[2] = {-1, -1};
    Biped()
    {
        SolverTest::SkeletonBuilder b;
        const int32_t root = b.AddPoint("root", -1, 0, 0, 1, kCapFlagSpin);
        for (const float x : {0.2f, -0.2f})
        {
            const int32_t knee = b.AddPoint("knee", root, x, 0, 0.5f);
            b.AddPoint("foot", knee, x, 0, 0, kCapFlagFoot);
        }
        // Build reports where each added point ended up. The points go in as root 0, knee 1, foot
        // 2, knee 3, foot 4, so the feet are found at order[2] and order[4].
        std::vector<int32_t> order;
        rig = b.Build(&order);
        rig->FindChainBases();
        rig->ComputeLengths();
        rig->referenceSpeed = 3;
        feet[0] = order[2];
        feet[1] = order[4];
    }
    // Feet are registered at the pose held in the rig's blocks, so the rig must be built first.
    void AddFeet(cLocomotionDriver& driver) const
    {
        for (const int32_t joint : feet)
        {
            const RigBlock& block = rig->blocks[size_t(joint)];
            driver.AddFoot(joint, block.position, block.orientation);
        }
    }
};

std::unique_ptr<Gait::GaitSet> WalkingBiped()
{
    auto set = std::make_unique<Gait::GaitSet>();
    Gait::GaitGroupKey key;
    // The taxon equals the number of entries in feet, and the two triggers lie half a cycle apart
    // so the legs alternate.
    key.params.taxon = 2;
    key.params.stepheight = 0.25f;
    key.params.feet = {{0.0f, 0.6f, 0}, {0.5f, 0.6f, 0}};
    Gait::GaitGroupKeys::Insert(set->gaitGroupKeys, key);
    return set;
}

TEST(LocomotionDriver, EachLegGroupGetsTheGaitOfItsFootCount)
{
    Biped biped;
    std::vector<uint32_t> asked;
    // Records each request and has an answer for one hash only, so the row can get the authored
    // set only by asking for the set of two feet.
    Gait::GaitLibrary library([&](uint32_t hash) -> std::unique_ptr<Gait::GaitSet> {
        asked.push_back(hash);
        return hash == kGait2Hash ? WalkingBiped() : nullptr;
    });
    cLocomotionDriver driver(&library);
    driver.ClearRecords(*biped.rig);
    biped.AddFeet(driver);
    driver.FinishLegGroups();

    ASSERT_EQ(driver.RowCount(), 1);
    EXPECT_EQ(driver.Row(0)->gaitIndex, 2);
    EXPECT_EQ(driver.Row(1), nullptr);
    ASSERT_FALSE(asked.empty());
    // Only the first request is fixed; further requests are allowed.
    EXPECT_EQ(asked.front(), kGait2Hash);
    // Compares addresses: the mixer uses the library's own set and not a copy.
    EXPECT_EQ(driver.Mixer().GetGaitSet(0, 0), library.Find(kGait2Hash));
    // The row's duty factor reached the group.
    EXPECT_FLOAT_EQ(driver.Controller().legGroups[0].dutyFactor, 0.6f);
}

TEST(LocomotionDriver, WithoutAnAuthoredGaitARowTakesTheDefaultSet)
{
    Biped biped;
    // This source has nothing for any hash, yet the library still offers a set under the default
    // hash.
    Gait::GaitLibrary library([](uint32_t) { return std::unique_ptr<Gait::GaitSet>(); });
    Gait::SetGaitSynthesisSeed(7);
    cLocomotionDriver driver(&library);
    driver.ClearRecords(*biped.rig);
    biped.AddFeet(driver);
    driver.FinishLegGroups();
    // The seed belongs to no driver or library object, so it is cleared as soon as the groups are
    // finished. It comes before the first ASSERT, which would leave the test on failure and keep
    // the seed set for later tests.
    Gait::SetGaitSynthesisSeed(std::nullopt);
    ASSERT_EQ(driver.RowCount(), 1);
    const Gait::GaitSet* set = driver.Mixer().GetGaitSet(0, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set, library.Find(0x2ea8fb98u)); // lower-case FNV-1 of "default"
}

TEST(LocomotionDriver, AMovingBodyStepsItsFeetAndAdvancesItsRow)
{
    Biped biped;
    Gait::GaitLibrary library([](uint32_t hash) { return hash == kGait2Hash ? WalkingBiped() : nullptr; });
    cLocomotionDriver driver(&library);
    driver.ClearRecords(*biped.rig);
    biped.AddFeet(driver);
    driver.FinishLegGroups();

    const float velocity[3] = {0, 1.5f, 0};
    const float still[3] = {0, 0, 0};
    bool moved = false;
    // Twenty frames of 0.05 cover one second at a speed of 1.5.
    for (int frame = 0; frame < 20; ++frame)
    {
        driver.TrackMotion(velocity, 0);
        driver.AdvanceGait(0, still, 0, 0.05f);
        for (int32_t i = 0; i < driver.FootCount(); ++i)
        {
            const DriverFootEntry& foot = *driver.Foot(i);
            for (const float v : foot.target)
                ASSERT_TRUE(std::isfinite(v));
            // Collected over all feet and frames, since a single foot in a single frame may still
            // be at rest.
            for (int k = 0; k < 3; ++k)
                moved = moved || std::fabs(foot.target[k] - foot.restPosition[k]) > 1e-4f;
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(driver.SpeedMeasure(), 0.0f);
    EXPECT_GT(driver.GetPhase(0), 0.0f);
    // There is only one row; asking for the phase of another gives 0.
    EXPECT_EQ(driver.GetPhase(1), 0.0f);
    // Each foot entry carries the stepping foot of its own joint.
    for (const FootState& state : driver.Controller().feet)
        for (int32_t i = 0; i < driver.FootCount(); ++i)
            if (driver.Foot(i)->joint == state.jointIndex) {
                // The foot is matched by joint because the two lists need not share an order, and
                // the bytes must be identical, so the target is a plain copy of the position.
                EXPECT_EQ(std::memcmp(driver.Foot(i)->target, state.position, sizeof state.position), 0);
            }
}

TEST(LocomotionDriver, EntryAccessorsRefuseIndicesOutsideTheirLists)
{
    Biped biped;
    // A driver can be created and given feet without a library. FinishLegGroups is left out on
    // purpose in this test.
    cLocomotionDriver driver(nullptr);
    driver.ClearRecords(*biped.rig);
    biped.AddFeet(driver);
    // Two feet were added, so these are the nearest indices on either side of the valid 0 and 1.
    for (const int32_t i : {-1, 2})
    {
        EXPECT_EQ(driver.Foot(i), nullptr);
        EXPECT_EQ(driver.Contact(i), nullptr);
        EXPECT_EQ(driver.Limb(i), nullptr);
    }
    EXPECT_EQ(driver.RegisterShiftLimb(0), -1);
    // Before the set-up a frame does nothing.
    const float zero[3] = {0, 0, 0};
    driver.AdvanceGait(0, zero, 0, 0.1f);
    EXPECT_FLOAT_EQ(driver.Foot(0)->target[0], driver.Foot(0)->restPosition[0]);
}

} // namespace
