// A four-legged creature of a real animation world walking with the real provider and the
// shipped gaits: what its joints show is the pose the body solver gives them.
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/provider/tests/support/TestProvider.h"
#include "animation/runtime/tests/support/ModelFixture.h"
#include "animation/runtime/tests/support/WorldFixtures.h"
#include "skinner/tests/support/FakeCreatureModelLoader.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/world/PngSaving.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <memory>
#include <span>
#include <vector>

namespace {

using namespace ProceduralAnim;

class CreatureWalkTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The shipped gaits, as the database holds them.
        ASSERT_TRUE(ProceduralAnimTest::PutShippedGaits(mDatabase));
        ASSERT_TRUE(mProvider.LoadPartCapabilities());
        SetProceduralAnimServices(&mProvider);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        SetProceduralAnimServices(nullptr);
    }

    // The quadruped at the origin, animated at the full level and playing its animation.
    cAnimatedCreature* Walker()
    {
        cAnimatedCreature* creature = FromRig("quadruped");
        if (!creature)
            return nullptr;
        mWorld->AssignLevel(creature, 2, true);
        EXPECT_NE(creature->PlayAnimation(0x10, nullptr), 0u);
        return creature;
    }

    // The joint of the rig block of that name.
    static int32_t Joint(const cAnimatedCreature& creature, const char* name)
    {
        const cCreatureInstance& body = *creature.mInstance;
        for (size_t i = 0; i < body.joints.size(); ++i)
            if (std::string(body.joints[i].block->name) == name)
                return int32_t(i);
        return -1;
    }

    // The sample creature as the program builds it from the editor's sample creature: its rig
    // records (tests/data/rigs/sample_creature.model: a header of the record, attachment,
    // capability-pair and deform counts, then the records, attachments, capability codes and
    // levels, and the deform ids, amounts and weights), at the origin, at the full level and
    // playing its animation.
    cAnimatedCreature* SampleWalker()
    {
        if (!mSampleModel.Read("sample_creature.model", 0x6E76B39Au, 0x40626200u))
            return nullptr;
        const CreatureModelDescription& model = mSampleModel.mDescription;
        mSample = std::make_unique<FakeCreatureModel>(Zo::ResourceKey{0, 0, 0}, model);
        const float origin[3] = {0, 0, 0};
        const float identity[4] = {0, 0, 0, 1};
        cAnimatedCreature* creature = mWorld->CreateCreatureFromModel(mSample.get(), 0, origin, identity, false);
        if (!creature)
            return nullptr;
        mHeld.push_back(creature);
        mWorld->AssignLevel(creature, 2, true);
        EXPECT_NE(creature->PlayAnimation(0x10, nullptr), 0u);
        return creature;
    }
    // Every joint the frames moved is a place.
    static void ExpectJointsFinite(const cCreatureInstance& body)
    {
        for (const CreatureJoint& joint : body.joints)
            for (const float v : joint.position)
                EXPECT_TRUE(std::isfinite(v)) << joint.block->name;
    }
    // The joints of the creature's feet.
    static std::vector<int32_t> Feet(const cAnimatedCreature& creature)
    {
        std::vector<int32_t> feet;
        const cCreatureInstance& body = *creature.mInstance;
        for (size_t i = 0; i < body.joints.size(); ++i)
            if (body.joints[i].block->capabilities.flags & kCapFlagFoot)
                feet.push_back(int32_t(i));
        return feet;
    }

    // The part of a back buffer at (x0, y0) as cell f of a strip of cells side by side; the
    // cell's own pixels are returned.
    static std::vector<uint32_t> CopyCell(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t x0, uint32_t y0,
                                          uint32_t cellWidth, uint32_t cellHeight, uint32_t f, uint32_t frames,
                                          std::vector<uint32_t>& strip)
    {
        std::vector<uint32_t> cell;
        for (uint32_t y = 0; y < cellHeight; ++y)
            for (uint32_t x = 0; x < cellWidth; ++x)
            {
                const uint32_t v = pixels[size_t(y0 + y) * width + x0 + x] | 0xFF000000u;
                strip[size_t(y) * cellWidth * frames + f * cellWidth + x] = v;
                cell.push_back(v);
            }
        return cell;
    }
    // Saves a strip as a PNG in the file the variable names, else (only to see that it saves)
    // in a fresh temporary folder, removed afterwards.
    static void SaveStrip(const char* variable, const char* scratchName, uint32_t width, uint32_t height,
                          const std::vector<uint32_t>& strip)
    {
        const char* wanted = std::getenv(variable);
        const Zo::Test::ScratchDirectory scratch;
        const std::string path = wanted ? std::string(wanted) : scratch / scratchName;
        EXPECT_TRUE(SaveImageAsPng(path.c_str(), width, height, strip.data(), 32, 0)) << path;
    }

    cProceduralAnimProvider mProvider{ProceduralAnimTest::CapabilitySource()};
    cModelFixture mSampleModel;
    std::unique_ptr<FakeCreatureModel> mSample;
};

TEST_F(CreatureWalkTest, TheShownFeetOfAWalkingCreatureLiftAndLandOutOfPhase)
{
    cAnimatedCreature* creature = Walker();
    ASSERT_TRUE(creature);
    const int32_t left = Joint(*creature, "footFL");
    const int32_t right = Joint(*creature, "footFR");
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    // Walking forward (-y) at one unit a second for 3 s, frames a tenth of a second apart (the
    // creature's place moves on as root motion moves it, without the jump of a MoveTo); the
    // feet as the joints show them, in the body's frame.
    constexpr float kDt = 0.1f;
    std::vector<float> leftHeight, rightHeight;
    float travel = 0;
    float previous[3] = {};
    for (int frame = 0; frame < 30; ++frame)
    {
        creature->mPosition[1] -= kDt;
        mWorld->Update(kDt, nullptr);
        const CreatureJoint& foot = creature->mInstance->joints[size_t(left)];
        if (frame > 0)
        {
            const float d[3] = {foot.position[0] - previous[0], foot.position[1] - previous[1],
                                foot.position[2] - previous[2]};
            travel += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
        std::copy(foot.position, foot.position + 3, previous);
        leftHeight.push_back(foot.position[2]);
        rightHeight.push_back(creature->mInstance->joints[size_t(right)].position[2]);
        for (const float v : foot.position)
            ASSERT_TRUE(std::isfinite(v)) << frame;
    }
    // The foot moves under the body as it steps ...
    EXPECT_GT(travel, 0.2f);
    // ... it lifts and lands: the highest it gets is well above the lowest ...
    const auto [low, high] = std::minmax_element(leftHeight.begin(), leftHeight.end());
    EXPECT_GT(*high - *low, 0.02f);
    // ... and the two front feet are not lifted together all the time.
    float apart = 0;
    for (size_t i = 0; i < leftHeight.size(); ++i)
        apart = std::max(apart, std::fabs(leftHeight[i] - rightHeight[i]));
    EXPECT_GT(apart, 0.02f);
}

// A creature that follows its object (the game graphics hand it the object's place each frame,
// MoveWith) walks after it: its shown feet travel under the body as with root motion; a place
// beyond a walk's reach is a jump that places the body there at once.
TEST_F(CreatureWalkTest, ACreatureMovedWithItsObjectStepsAndAJumpPlacesIt)
{
    cAnimatedCreature* creature = Walker();
    ASSERT_TRUE(creature);
    const int32_t left = Joint(*creature, "footFL");
    ASSERT_GE(left, 0);
    float place[3] = {creature->mPosition[0], creature->mPosition[1], creature->mPosition[2]};
    float travel = 0, previous[3] = {};
    std::vector<float> heights;
    for (int frame = 0; frame < 30; ++frame)
    {
        place[1] -= 0.1f;
        creature->MoveWith(place);
        mWorld->Update(0.1f, nullptr);
        const CreatureJoint& foot = creature->mInstance->joints[size_t(left)];
        if (frame > 0)
            travel += std::hypot(foot.position[0] - previous[0], foot.position[1] - previous[1],
                                 foot.position[2] - previous[2]);
        std::copy(foot.position, foot.position + 3, previous);
        heights.push_back(foot.position[2]);
    }
    EXPECT_GT(travel, 0.2f);
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    EXPECT_GT(*high - *low, 0.02f);
    // The body went with its object: 3 units along -y, well within a stride of it.
    EXPECT_NEAR(creature->mInstance->position[1], place[1], 0.5f);

    // Five units at once is no walk: the body stands at the new place straight away.
    place[0] += 5.0f;
    creature->MoveWith(place);
    EXPECT_FLOAT_EQ(creature->mInstance->position[0] - creature->mPosition[0],
                    creature->mInstance->position[0] - place[0]);
    EXPECT_NEAR(creature->mInstance->position[0], place[0], 0.5f);
}

// The sample creature as the program builds it is made in a world with the real provider: its
// eleven records are its joints (three vertebrae, head, tail, and on either side a thigh under
// the body, a shin under the thigh and a foot under the shin), and its two feet are twins of
// each other.
TEST_F(CreatureWalkTest, TheSampleCreatureIsMadeWithItsTwoFeet)
{
    cAnimatedCreature* creature = SampleWalker();
    ASSERT_TRUE(creature);
    const cCreatureInstance& body = *creature->mInstance;
    ASSERT_EQ(body.joints.size(), 11u);
    EXPECT_EQ(body.joints[0].parent, nullptr);
    const std::vector<int32_t> feet = Feet(*creature);
    ASSERT_EQ(feet.size(), 2u);
    for (const int32_t foot : feet)
    {
        // Foot, shin, thigh, body.
        const CreatureJoint* shin = body.joints[size_t(foot)].parent;
        ASSERT_NE(shin, nullptr);
        ASSERT_NE(shin->parent, nullptr);
        EXPECT_EQ(shin->parent->parent, &body.joints[0]);
    }
    const CreatureJoint& left = body.joints[size_t(feet[0])];
    const CreatureJoint& right = body.joints[size_t(feet[1])];
    // The sample's feet stand at x = -0.2 and 0.2, 0.04 up (their soles on the ground), their
    // joints at the middle of their boxes, which the part turns half round to face -y with the
    // creature: -(0.1 + (-0.07 + 0.13) / 2) = -0.13, ahead of the body.
    EXPECT_FLOAT_EQ(left.position[0], -right.position[0]);
    EXPECT_NEAR(std::fabs(left.position[0]), 0.2f, 1e-5f);
    EXPECT_NEAR(left.position[1], -0.13f, 1e-5f);
    EXPECT_NEAR(left.position[2], 0.04f, 1e-5f);
    for (int frame = 0; frame < 10; ++frame)
    {
        creature->mPosition[1] -= 0.1f;
        mWorld->Update(0.1f, nullptr);
    }
    ExpectJointsFinite(body);
}

// What a channel may ask of the sample creature's trunk: its vertebrae 0.24 and 0.48 ahead of
// the root vertebra are spine blocks, each its own chain base with the rig's floor reach of
// 0.01, and a target at a vertebra's rest place stays there (pulled onto the root's sphere of
// 0.01 the trunk would fold onto the root, leaving the head, 0.78 ahead, clear of the body).
TEST_F(CreatureWalkTest, TheSampleCreaturesVertebraeKeepTheirRestPlacesAsTargets)
{
    cAnimatedCreature* creature = SampleWalker();
    ASSERT_TRUE(creature);
    const cCreatureInstance& body = *creature->mInstance;
    int found = 0;
    for (size_t i = 1; i < body.joints.size(); ++i)
    {
        const float* rest = body.joints[i].block->position;
        if (std::fabs(rest[0]) > 1e-4f || std::fabs(rest[2] - 0.44f) > 1e-4f || rest[1] > -0.2f)
            continue;
        SCOPED_TRACE(rest[1]);
        ++found;
        float out[3];
        bool clamped = true;
        body.ClampToReach(int32_t(i), rest, out, clamped);
        EXPECT_FALSE(clamped);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], rest[k], 1e-5f) << k;
    }
    EXPECT_EQ(found, 2);
}

// The sample creature's torso stands clear of the ground: its three vertebrae's boxes (z from
// -0.25 to 0.25 about 0.6, scale 1, not turned up or down) end 0.35 up, its feet's soles at 0,
// 0.35 apart, more than 0.2, so its rig comes with the data flag 1, read as "ignore gait"; the
// finishing step finds the spine over the feet and clears it, and the creature walks.
TEST_F(CreatureWalkTest, TheSampleCreaturesTorsoClearsTheGroundAndItsGaitStillRuns)
{
    cAnimatedCreature* creature = SampleWalker();
    ASSERT_TRUE(creature);
    EXPECT_EQ(mSampleModel.mDescription.flags, 1u);
    const cCreatureRig* rig = creature->mInstance->GetRig();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->ignoreGait, 0);
    EXPECT_EQ(rig->footBlockCount, 2);
}

// The sample creature's head sits on the front of its trunk: its part stands 0.6 ahead of the
// root vertebra and 0.64 up, turned half round to face -y, scaled 0.8, its box from -0.15 to
// 0.3 along its own y; so the box runs from 0.6 - 0.8 x 0.15 = 0.48 ahead (the front vertebra's
// joint, where the skin's front cap starts) to 0.6 + 0.8 x 0.3 = 0.84, its joint (the box's
// middle) 0.66 ahead, with half a length of 0.18. (At 0.72 ahead and 0.72 up its box began
// 0.12 past the front vertebra and the drawn head stood clear of the skin.)
TEST_F(CreatureWalkTest, TheSampleCreaturesHeadStartsAtItsFrontVertebra)
{
    cAnimatedCreature* creature = SampleWalker();
    ASSERT_TRUE(creature);
    const cCreatureInstance& body = *creature->mInstance;
    const RigBlock* head = nullptr;
    for (const CreatureJoint& joint : body.joints)
        if (joint.parent == &body.joints[0] && joint.block->position[2] > 0.6f)
            head = joint.block;
    ASSERT_NE(head, nullptr);
    EXPECT_NEAR(head->position[0], 0.0f, 1e-5f);
    EXPECT_NEAR(head->position[1], -0.66f, 1e-5f);
    EXPECT_NEAR(head->position[2], 0.64f, 1e-5f);
    EXPECT_NEAR(head->halfExtents[1], 0.18f, 1e-5f);
    EXPECT_NEAR(head->position[1] + head->halfExtents[1], -0.48f, 1e-5f);
}

// The sample creature walking head first (-y) at one unit a second, frames a thirtieth of a
// second apart, its feet as its joints show them in the world. Worked out by hand from the
// data: a foot on the ground stands at its rest height, 0.04 (the middle of its box, whose sole
// is at 0); the two-footed gait plants its feet half a cycle apart (triggers 0 and 0.5), each
// for 0.6 - (0.6 - 0.4) / 3 = 0.53 of the cycle at this speed (duty factors 0.6 at a standstill,
// 0.4 at speed 3). Over one cycle, from one landing of the first foot to its next, each foot is
// planted once and swings once; a planted foot stays within 0.015 of its ground point (under a
// fifth of the foot's height); one foot is always down; and a foot's next ground point lies
// one cycle's travel of the body ahead of its last.
// A walking creature's feet are locked where the gait puts them. Each frame the locked place of
// a foot within twice the lock radius (0.08) of the gait's target is drawn to the target (all
// the way within 0.04, else by 1 - (d - 0.04) / 0.04), and one farther off stays. Walking at 1
// a second at 30 frames a second a planted foot's target moves some 0.033 a frame against the
// body, so the lock follows it through the stance; a swing moves it faster and leaves the lock
// behind until the target comes back within reach. The test follows the rule on the targets
// the gait gave, frame by frame, from the foot's rest place.
TEST_F(CreatureWalkTest, TheLockedFeetOfAWalkingCreatureFollowTheirTargetsThroughTheStance)
{
    cAnimatedCreature* creature = SampleWalker();
    ASSERT_TRUE(creature);
    const cCreatureInstance& body = *creature->mInstance;
    ASSERT_TRUE(body.driver);
    ASSERT_EQ(body.driver->FootCount(), 2);
    constexpr float kDt = 1.0f / 30, kRadius = 0.04f;
    std::array<std::array<float, 3>, 2> locked{}, start{};
    for (int32_t f = 0; f < 2; ++f)
        std::copy_n(body.driver->Foot(f)->lockedPosition, 3, start[size_t(f)].begin());
    locked = start;
    std::array<float, 2> travelled{};
    std::array<int, 2> held{};
    for (int frame = 0; frame < 90; ++frame)
    {
        creature->mPosition[1] -= kDt;
        mWorld->Update(kDt, nullptr);
        for (int32_t f = 0; f < 2; ++f)
        {
            const DriverFootEntry& foot = *body.driver->Foot(f);
            std::array<float, 3>& expected = locked[size_t(f)];
            const float d = std::hypot(expected[0] - foot.target[0], expected[1] - foot.target[1],
                                       expected[2] - foot.target[2]);
            if (d <= kRadius)
                std::copy_n(foot.target, 3, expected.begin());
            else if (d <= 2 * kRadius)
            {
                const float t = (d - kRadius) / kRadius;
                for (size_t k = 0; k < 3; ++k)
                    expected[k] = foot.target[k] * (1 - t) + expected[k] * t;
            }
            if (d <= 2 * kRadius)
                ++held[size_t(f)];
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(foot.lockedPosition[k], expected[k], 1e-5f) << "frame " << frame << ", foot " << f;
            travelled[size_t(f)] =
                std::max(travelled[size_t(f)], std::hypot(foot.lockedPosition[0] - start[size_t(f)][0],
                                                          foot.lockedPosition[1] - start[size_t(f)][1],
                                                          foot.lockedPosition[2] - start[size_t(f)][2]));
        }
    }
    // Both feet were held through frames of their stances, and their locked places went with them.
    for (size_t f = 0; f < 2; ++f)
    {
        EXPECT_GT(held[f], 10) << f;
        EXPECT_GT(travelled[f], 0.1f) << f;
    }
}

TEST_F(CreatureWalkTest, TheSampleCreaturesFeetArePlantedAndSwingInTurnOverACycle)
{
    cAnimatedCreature* creature = SampleWalker();
    ASSERT_TRUE(creature);
    const cCreatureInstance& body = *creature->mInstance;
    const std::vector<int32_t> feet = Feet(*creature);
    ASSERT_EQ(feet.size(), 2u);
    constexpr float kDt = 1.0f / 30, kSpeed = 1, kGround = 0.04f, kTolerance = 0.015f, kStill = 0.005f;
    constexpr int kSettle = 90, kFrames = 120;
    // Shown feet in the world, and the body's place, frame by frame after it settles into
    // its stride.
    std::vector<std::array<std::array<float, 3>, 2>> shown;
    std::vector<float> travel;
    // How far the solved foot stands from the target the gait gave it (both in the body's frame).
    float farthest = 0;
    for (int frame = 0; frame < kSettle + kFrames; ++frame)
    {
        creature->mPosition[1] -= kSpeed * kDt;
        mWorld->Update(kDt, nullptr);
        if (frame < kSettle)
            continue;
        std::array<std::array<float, 3>, 2> now{};
        for (size_t f = 0; f < 2; ++f)
        {
            CreatureAnim::QuatRotate(now[f].data(), body.orientation, body.joints[size_t(feet[f])].position);
            for (int k = 0; k < 3; ++k)
                now[f][size_t(k)] += body.position[k];
        }
        shown.push_back(now);
        travel.push_back(body.position[1]);
        for (size_t f = 0; f < 2; ++f)
        {
            const CreatureJoint& foot = body.joints[size_t(feet[f])];
            ASSERT_GT(foot.sums.positionWeight, 0.0f);
            float d = 0;
            for (int k = 0; k < 3; ++k)
            {
                const float e = foot.position[k] - foot.sums.positionSum[k] / foot.sums.positionWeight;
                d += e * e;
            }
            farthest = std::max(farthest, std::sqrt(d));
        }
    }
    // The solver and the ground planting keep each foot on its target: within 0.01 (the stride
    // nearly stretches the legs at the ends of a stance, where the reach pulls a foot in by
    // some 0.006).
    EXPECT_LT(farthest, 0.01f);
    // A foot is planted in a frame when it stands at its ground height and has moved along the
    // ground by less than 0.005 since the frame before (0.15 a second, against the body's 1).
    // Its height alone does not tell: the gait itself carries a foot along for two frames after
    // it lifts. The swing blends the foot from where it lifted towards its arc by the swing's
    // progress E, 0.052 a frame here (0.73 cycles a second over the swing's 0.47 of a cycle, at
    // 30 frames a second); the arc's forward term cos(pi E) starts level, so the foot keeps its
    // place under the body and goes along with it (0.033 a frame), while its lift, the blend of
    // E and the arc's 0.128 sin(pi E), is some 0.002 after the first frame and 0.008 after the
    // second, under the ground tolerance, and 0.019 after the third.
    auto planted = [&](size_t f, size_t i) {
        const auto& p = shown[i][f];
        if (std::fabs(p[2] - kGround) > kTolerance)
            return false;
        const auto& q = shown[i > 0 ? i - 1 : i][f];
        return std::hypot(p[0] - q[0], p[1] - q[1]) < kStill;
    };
    // One cycle: between two landings of the first foot.
    std::vector<size_t> landings;
    for (size_t i = 1; i < shown.size(); ++i)
        if (planted(0, i) && !planted(0, i - 1))
            landings.push_back(i);
    ASSERT_GE(landings.size(), 2u);
    const size_t a = landings[0], b = landings[1];
    const size_t cycle = b - a;
    for (size_t f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(f);
        // Once planted and once swinging: two changes around the cycle.
        int changes = 0, down = 0;
        float highest = 0;
        for (size_t i = a; i < b; ++i)
        {
            const size_t next = i + 1 < b ? i + 1 : a;
            changes += planted(f, i) != planted(f, next) ? 1 : 0;
            down += planted(f, i) ? 1 : 0;
            highest = std::max(highest, shown[i][f][2]);
        }
        EXPECT_EQ(changes, 2);
        EXPECT_NEAR(float(down) / float(cycle), 0.53f, 0.1f);
        // It lifts clear of the ground while it swings ...
        EXPECT_GT(highest - kGround, 0.05f);
        // ... and stays on its ground point while planted.
        for (size_t i = a; i < b; ++i)
        {
            if (!planted(f, i))
                continue;
            size_t landed = i;
            while (landed > a && planted(f, landed - 1))
                --landed;
            if (landed == a && planted(f, b - 1))
                continue; // planted across the cycle's start: checked from its landing below
            EXPECT_NEAR(shown[i][f][0], shown[landed][f][0], kTolerance) << i;
            EXPECT_NEAR(shown[i][f][1], shown[landed][f][1], kTolerance) << i;
            EXPECT_NEAR(shown[i][f][2], kGround, kTolerance) << i;
        }
    }
    // One foot is always down.
    for (size_t i = a; i < b; ++i)
        EXPECT_TRUE(planted(0, i) || planted(1, i)) << i;
    // The other foot lands half a cycle after the first (within two frames).
    size_t other = a;
    while (other < b && !(planted(1, other) && !planted(1, other - 1)))
        ++other;
    ASSERT_LT(other, b);
    EXPECT_NEAR(float(other - a), float(cycle) / 2, 2.0f);
    // The first foot's next ground point is the body's travel over the cycle ahead of its last
    // (within a frame's travel and the tolerance).
    EXPECT_NEAR(shown[b][0][1] - shown[a][0][1], travel[b] - travel[a], kSpeed * kDt + kTolerance);
    EXPECT_NEAR(shown[b][0][0], shown[a][0][0], kTolerance);
}

// The sample creature's knees bend as it walks. Each leg is a thigh joint at the hip, a shin
// joint at the knee and a foot joint at the ankle; the knee's angle is the one at the shin joint
// between the thigh and foot joints. The rig's leg: the thigh joint at (0.2, -0.1, 0.45), the
// shin joint 0.3 from it at (0.2, -0.34, 0.27), the foot joint at (0.2, -0.13, 0.04), so
// a = 0.3, b = |(0, 0.21, -0.23)| = 0.311, the hip 0.411 above the ankle and the knee at
// acos(0.009 / (0.3 x 0.311)) = 84.5 degrees. With bones of fixed length the hip-ankle distance
// d gives the angle (d^2 = a^2 + b^2 - 2ab cos angle), so d'(angle) = ab sin(angle) / d = 0.226:
// a foot lifting 0.02 (the least lift of the walk tests) under a hip that keeps its height turns
// the knee by 0.02 / 0.226 = 0.089 rad. Frames a tenth of a second apart at a walk of 1 a second
// must show each knee turn by more than 0.08 rad (that, rounded down) between some two of them,
// which a stiff leg swung from the hip would not; standing, the knees keep their angle (within a
// third of that).
TEST_F(CreatureWalkTest, TheSampleCreaturesKneesBendAsItWalks)
{
    cAnimatedCreature* creature = SampleWalker();
    ASSERT_TRUE(creature);
    const cCreatureInstance& body = *creature->mInstance;
    const std::vector<int32_t> feet = Feet(*creature);
    ASSERT_EQ(feet.size(), 2u);
    constexpr float kDt = 0.1f, kBend = 0.08f;
    const auto knee = [&](int32_t foot) {
        const CreatureJoint& ankle = body.joints[size_t(foot)];
        const CreatureJoint& shin = *ankle.parent;
        const CreatureJoint& thigh = *shin.parent;
        float up[3], down[3];
        for (int k = 0; k < 3; ++k)
        {
            up[k] = thigh.position[k] - shin.position[k];
            down[k] = ankle.position[k] - shin.position[k];
        }
        const float dot = up[0] * down[0] + up[1] * down[1] + up[2] * down[2];
        return std::acos(std::clamp(dot / (std::hypot(up[0], up[1], up[2]) * std::hypot(down[0], down[1], down[2])),
                                    -1.0f, 1.0f));
    };
    // The largest turn of each knee between successive frames, standing and then walking.
    const auto turns = [&](int frames, float speed) {
        std::array<float, 2> last{knee(feet[0]), knee(feet[1])}, most{};
        for (int frame = 0; frame < frames; ++frame)
        {
            creature->mPosition[1] -= speed * kDt;
            mWorld->Update(kDt, nullptr);
            for (size_t f = 0; f < 2; ++f)
            {
                const float now = knee(feet[f]);
                EXPECT_TRUE(std::isfinite(now));
                if (frame > 0)
                    most[f] = std::max(most[f], std::fabs(now - last[f]));
                last[f] = now;
            }
        }
        return most;
    };
    ASSERT_NE(body.joints[size_t(feet[0])].parent, nullptr);
    ASSERT_NE(body.joints[size_t(feet[0])].parent->parent, nullptr);
    turns(10, 0); // settles at its place
    const std::array<float, 2> standing = turns(10, 0);
    const std::array<float, 2> walking = turns(30, 1);
    for (size_t f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_LT(standing[f], kBend / 3);
        EXPECT_GT(walking[f], kBend);
    }
}

} // namespace

namespace {

// Every value of the body a frame could have touched.
void ExpectAllFinite(const cCreatureInstance& body, const char* when)
{
    auto finite = [&](const float* v, int n, const char* what) {
        for (int k = 0; k < n; ++k)
            ASSERT_TRUE(std::isfinite(v[k])) << when << ": " << what << " " << k;
    };
    finite(body.position, 3, "position");
    finite(body.orientation, 4, "orientation");
    finite(body.previousPosition, 3, "previous position");
    finite(body.rawVelocity, 3, "raw velocity");
    finite(body.smoothedVelocity, 3, "smoothed velocity");
    finite(body.smoothedAcceleration, 3, "smoothed acceleration");
    finite(body.planarVelocity, 2, "planar velocity");
    finite(&body.springCarry, 1, "spring carry");
    finite(&body.scale, 1, "scale");
    for (const CreatureJoint& joint : body.joints)
    {
        finite(joint.position, 3, joint.block->name);
        finite(joint.rotation, 4, joint.block->name);
        finite(joint.velocity, 3, joint.block->name);
        finite(joint.smoothedPosition, 3, joint.block->name);
    }
}

TEST_F(CreatureWalkTest, ATimeStepThatIsNotAFiniteNonNegativeTimeIsRefusedAndTheWalkGoesOn)
{
    cAnimatedCreature* creature = Walker();
    ASSERT_TRUE(creature);
    cCreatureInstance& body = *creature->mInstance;
    // A hit keeps the springs running through the bad frames.
    const float impulse[3] = {0, 0, 2};
    body.ApplyHit(Joint(*creature, "footFL"), impulse, 0, false, 1.0f);
    for (int frame = 0; frame < 5; ++frame)
    {
        creature->mPosition[1] -= 0.1f;
        mWorld->Update(0.1f, nullptr);
    }
    ExpectAllFinite(body, "walking");
    const float before[3] = {body.joints[0].position[0], body.joints[0].position[1], body.joints[0].position[2]};
    for (const float bad : {std::nanf(""), -0.1f, std::numeric_limits<float>::infinity()})
    {
        creature->mPosition[1] -= 0.1f;
        mWorld->Update(bad, nullptr);
        ExpectAllFinite(body, "bad step");
        // The refused frame changes nothing.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(body.joints[0].position[k], before[k]) << bad;
    }
    for (int frame = 0; frame < 10; ++frame)
    {
        creature->mPosition[1] -= 0.1f;
        mWorld->Update(0.1f, nullptr);
        ExpectAllFinite(body, "after");
    }
}

} // namespace

namespace {

// Eight frames of the walk, a tenth of a second apart, drawn through the Vulkan back end from
// the side (forward to the right, up the page), following the body: each joint a square, each
// bone a row of dots, the feet red. The strip is saved as a PNG (in QM_WALK_STRIP when set,
// else in the temporary folder) and the feet must not stand still in it.
TEST_F(CreatureWalkTest, EightFramesOfTheWalkDrawnThroughVulkan)
{
    HeadlessDevice headless;
    ASSERT_TRUE(StartHeadlessDevice(headless, true)) << compat::d3d9::RendererLine();
    ASSERT_STREQ(compat::d3d9::RendererOf(headless.device), "vulkan");
    IDirect3DDevice9* device = headless.device;
    cAnimatedCreature* creature = Walker();
    ASSERT_TRUE(creature);
    const cCreatureInstance& body = *creature->mInstance;
    // Into its stride first.
    for (int frame = 0; frame < 10; ++frame)
    {
        creature->mPosition[1] -= 0.1f;
        mWorld->Update(0.1f, nullptr);
    }

    constexpr uint32_t kWidth = 640, kHeight = 480, kCell = 160, kCellHeight = 100, kFrames = 8;
    constexpr float kPixelsPerUnit = 50;
    std::vector<uint32_t> strip(size_t(kCell) * kFrames * kCellHeight, 0xFF203040u);
    auto fill = [&](float across, float up, int32_t half, uint32_t colour) {
        // Screen point of a place in the body's side view: forward (-y) to the right.
        const int32_t x = int32_t(kWidth / 2 + across * kPixelsPerUnit);
        const int32_t y = int32_t(kHeight / 2 + 60 - up * kPixelsPerUnit);
        const D3DRECT rect{x - half, y - half, x + half + 1, y + half + 1};
        device->Clear(1, &rect, D3DCLEAR_TARGET, colour, 1.0f, 0);
    };
    std::vector<std::vector<uint32_t>> frames;
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        creature->mPosition[1] -= 0.1f;
        mWorld->Update(0.1f, nullptr);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0), D3D_OK);
        // The ground line.
        for (int32_t x = -150; x <= 150; x += 3)
            fill(float(x) / kPixelsPerUnit, 0, 0, 0xFF608060u);
        for (const CreatureJoint& joint : body.joints)
        {
            float p[3];
            CreatureAnim::QuatRotate(p, body.orientation, joint.position);
            const float across = -(p[1]), up = p[2] + body.position[2];
            if (joint.parent)
            {
                float q[3];
                CreatureAnim::QuatRotate(q, body.orientation, joint.parent->position);
                for (int k = 1; k < 10; ++k)
                {
                    const float t = float(k) / 10;
                    fill(across + (-(q[1]) - across) * t, up + (q[2] + body.position[2] - up) * t, 1, 0xFFC0C0C0u);
                }
            }
            const bool foot = (joint.block->capabilities.flags & kCapFlagFoot) != 0;
            fill(across, up, foot ? 4 : 3, foot ? 0xFFFF4040u : 0xFFFFFFFFu);
        }
        ASSERT_EQ(device->EndScene(), D3D_OK);
        std::vector<uint32_t> pixels = ReadBackBufferPixels(device, kWidth, kHeight);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        // The cell around the body into the strip.
        const uint32_t x0 = kWidth / 2 - kCell / 2, y0 = kHeight / 2 + 60 - 80; // the ground 80 rows down
        frames.push_back(CopyCell(pixels, kWidth, x0, y0, kCell, kCellHeight, f, kFrames, strip));
    }
    // Red (the feet) reached the picture, and not the same way in every frame.
    auto red = [](const std::vector<uint32_t>& cell) {
        size_t n = 0;
        for (uint32_t v : cell)
            n += ((v >> 16) & 0xFF) > 200 && ((v >> 8) & 0xFF) < 100 ? 1 : 0;
        return n;
    };
    EXPECT_GT(red(frames[0]), 20u);
    size_t changed = 0;
    for (uint32_t f = 1; f < kFrames; ++f)
        changed += frames[f] != frames[f - 1] ? 1 : 0;
    EXPECT_GE(changed, 6u);

    SaveStrip("QM_WALK_STRIP", "qm_creature_walk.png", kCell * kFrames, kCellHeight, strip);
    StopHeadlessDevice(headless);
}

} // namespace

namespace {

// The sample creature walking head first, eight frames a sixth of a second apart (about one
// cycle of its gait), drawn through the Vulkan back end from its right side (forward to the
// right, up the page), following the body: its trunk and head as discs about their joints,
// its tail and legs as rows of dots between their joints (the far legs darker), each joint a
// square, its near (right) foot red and its far (left) foot blue. The strip is saved as a PNG
// (in QM_SAMPLE_WALK_STRIP when set, else in the temporary folder). Worked out by hand: in a
// view that follows the body at 100 pixels a unit, a planted foot slides back by the body's
// travel between frames, 1 / 6 of a unit or 16.7 pixels, and stays 0.04 x 100 = 4 rows above
// the ground line; a swinging foot is lifted; one foot is always down.
TEST_F(CreatureWalkTest, TheSampleCreatureWalkingDrawnThroughVulkan)
{
    HeadlessDevice headless;
    ASSERT_TRUE(StartHeadlessDevice(headless, true)) << compat::d3d9::RendererLine();
    ASSERT_STREQ(compat::d3d9::RendererOf(headless.device), "vulkan");
    IDirect3DDevice9* device = headless.device;
    cAnimatedCreature* creature = SampleWalker();
    ASSERT_TRUE(creature);
    const cCreatureInstance& body = *creature->mInstance;
    const std::vector<int32_t> feet = Feet(*creature);
    ASSERT_EQ(feet.size(), 2u);
    // Into its stride first, at one unit a second, frames a thirtieth of a second apart.
    constexpr float kDt = 1.0f / 30;
    constexpr int kStepsPerFrame = 5;
    auto walk = [&](int steps) {
        for (int i = 0; i < steps; ++i)
        {
            creature->mPosition[1] -= kDt;
            mWorld->Update(kDt, nullptr);
        }
    };
    walk(90);

    constexpr uint32_t kWidth = 640, kHeight = 480, kCell = 160, kCellHeight = 100, kFrames = 8;
    constexpr float kPixelsPerUnit = 100;
    constexpr int32_t kGroundRow = kHeight / 2 + 40; // the ground line's row on the screen
    constexpr uint32_t kBackground = 0xFF203040u, kNearFoot = 0xFFFF4040u, kFarFoot = 0xFF4080FFu;
    // The screen point of a place of the body's frame: forward (-y) to the right, the cell's
    // middle 0.15 ahead of the body's joint.
    auto screen = [&](const float place[3], int32_t& x, int32_t& y) {
        float p[3];
        CreatureAnim::QuatRotate(p, body.orientation, place);
        x = int32_t(std::lround(kWidth / 2 + (-p[1] - 0.15f) * kPixelsPerUnit));
        y = int32_t(std::lround(kGroundRow - (p[2] + body.position[2]) * kPixelsPerUnit));
    };
    auto fill = [&](int32_t x, int32_t y, int32_t half, uint32_t colour) {
        const D3DRECT rect{x - half, y - half, x + half + 1, y + half + 1};
        device->Clear(1, &rect, D3DCLEAR_TARGET, colour, 1.0f, 0);
    };
    std::vector<uint32_t> strip(size_t(kCell) * kFrames * kCellHeight, kBackground);
    std::vector<std::vector<uint32_t>> cells;
    const uint32_t x0 = kWidth / 2 - kCell / 2, y0 = kGroundRow - (kCellHeight - 12);
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        if (f > 0)
            walk(kStepsPerFrame);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0), D3D_OK);
        // The ground line, dotted, moving back with the body's travel.
        const int32_t shift = (int32_t(std::lround(body.position[1] * kPixelsPerUnit)) % 8 + 8) % 8;
        for (int32_t x = int32_t(x0) - 8; x <= int32_t(x0 + kCell) + 8; x += 8)
            fill(x + shift, kGroundRow, 1, 0xFF608060u);
        // A disc about a place of the body's frame, one span a row.
        auto disc = [&](const float place[3], float along, float up, uint32_t colour) {
            int32_t cx, cy;
            screen(place, cx, cy);
            const int32_t rows = int32_t(up * kPixelsPerUnit);
            for (int32_t dy = -rows; dy <= rows; ++dy)
            {
                const float t = float(dy) / float(rows);
                const int32_t half = int32_t(along * kPixelsPerUnit * std::sqrt(std::max(0.0f, 1 - t * t)));
                const D3DRECT rect{cx - half, cy + dy, cx + half + 1, cy + dy + 1};
                device->Clear(1, &rect, D3DCLEAR_TARGET, colour, 1.0f, 0);
            }
        };
        // The joints of the far (right) legs: those whose chain ends in the far foot.
        // Seen from -x, the near foot is the one at -x, the creature's right (it faces -y).
        const bool firstIsNear = body.joints[size_t(feet[0])].position[0] < 0;
        const int32_t nearFoot = firstIsNear ? feet[0] : feet[1], farFoot = firstIsNear ? feet[1] : feet[0];
        std::vector<bool> far(body.joints.size(), false);
        for (const CreatureJoint* j = &body.joints[size_t(farFoot)]; j && j->parent; j = j->parent)
            far[size_t(j - body.joints.data())] = true;
        auto bones = [&](bool farSide, uint32_t colour) {
            for (size_t j = 1; j < body.joints.size(); ++j)
            {
                const CreatureJoint& joint = body.joints[j];
                if (!joint.parent || far[j] != farSide)
                    continue;
                int32_t ax, ay, bx, by;
                screen(joint.position, ax, ay);
                screen(joint.parent->position, bx, by);
                for (int k = 1; k < 16; ++k)
                    fill(ax + (bx - ax) * k / 16, ay + (by - ay) * k / 16, 2, colour);
            }
        };
        bones(true, 0xFF6A4C30u);
        // The trunk about the body's joint, a little ahead of and above it, and the head.
        const float* root = body.joints[0].position;
        const float trunk[3] = {root[0], root[1] - 0.1f, root[2] + 0.06f};
        disc(trunk, 0.36f, 0.15f, 0xFF8C6640u);
        bones(false, 0xFFB08A5Au);
        for (size_t j = 1; j < body.joints.size(); ++j)
            if (!body.joints[j].parent || body.joints[j].parent == &body.joints[0])
                if (body.joints[j].position[2] > root[2] + 0.2f)
                    disc(body.joints[j].position, 0.11f, 0.1f, 0xFF9C7650u);
        for (size_t j = 0; j < body.joints.size(); ++j)
        {
            if (int32_t(j) == feet[0] || int32_t(j) == feet[1] || far[j])
                continue;
            int32_t x, y;
            screen(body.joints[j].position, x, y);
            fill(x, y, 2, 0xFFFFFFFFu);
        }
        // The far foot first, the near one over it.
        int32_t x, y;
        screen(body.joints[size_t(farFoot)].position, x, y);
        fill(x, y, 4, kFarFoot);
        screen(body.joints[size_t(nearFoot)].position, x, y);
        fill(x, y, 4, kNearFoot);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBackBufferPixels(device, kWidth, kHeight);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        cells.push_back(CopyCell(pixels, kWidth, x0, y0, kCell, kCellHeight, f, kFrames, strip));
    }

    SaveStrip("QM_SAMPLE_WALK_STRIP", "qm_sample_creature_walk.png", kCell * kFrames, kCellHeight, strip);
    StopHeadlessDevice(headless);

    // Each foot's square as the picture shows it: its middle (column, rows above the ground
    // line) and how many of its 81 pixels are seen.
    struct Seen
    {
        float column = 0, height = 0;
        int pixels = 0;
    };
    auto find = [&](const std::vector<uint32_t>& cell, bool nearSide) {
        Seen seen;
        for (uint32_t row = 0; row < kCellHeight; ++row)
            for (uint32_t column = 0; column < kCell; ++column)
            {
                const uint32_t v = cell[size_t(row) * kCell + column];
                const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
                const bool match = nearSide ? r > 200 && g < 100 && b < 100 : b > 200 && r < 100;
                if (!match)
                    continue;
                seen.column += float(column);
                seen.height += float(int32_t(kGroundRow) - int32_t(y0 + row));
                ++seen.pixels;
            }
        if (seen.pixels > 0)
        {
            seen.column /= float(seen.pixels);
            seen.height /= float(seen.pixels);
        }
        return seen;
    };
    constexpr float kSlide = 100.0f / 6, kPlantedHeight = 4;
    for (const bool nearSide : {true, false})
    {
        SCOPED_TRACE(nearSide ? "near foot" : "far foot");
        std::vector<Seen> seen;
        for (const std::vector<uint32_t>& cell : cells)
            seen.push_back(find(cell, nearSide));
        // The near foot is always seen whole; the far one at least mostly.
        for (const Seen& s : seen)
            EXPECT_GE(s.pixels, nearSide ? 81 : 40);
        int slides = 0, lifted = 0;
        auto down = [&](uint32_t f) { return std::fabs(seen[f].height - kPlantedHeight) <= 1.0f; };
        for (uint32_t f = 0; f < kFrames; ++f)
        {
            lifted += seen[f].height > kPlantedHeight + 5 ? 1 : 0;
            // Down in the frame before, in this one and in the next (the last frame has none
            // to tell): a foot whose next frame is lifted may already have left its ground point.
            if (f > 0 && down(f - 1) && down(f) && (f + 1 == kFrames || down(f + 1)))
            {
                // Planted in both frames: slid back by the body's travel.
                EXPECT_NEAR(seen[f].column - seen[f - 1].column, -kSlide, 1.5f) << f;
                ++slides;
            }
        }
        EXPECT_GE(slides, 2);
        EXPECT_GE(lifted, 1);
    }
    // One foot is always down.
    for (uint32_t f = 0; f < kFrames; ++f)
        EXPECT_TRUE(std::fabs(find(cells[f], true).height - kPlantedHeight) <= 1.0f ||
                    std::fabs(find(cells[f], false).height - kPlantedHeight) <= 1.0f)
            << f;
}

} // namespace
