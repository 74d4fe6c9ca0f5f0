// A four-legged creature of a real animation world walking with the real provider and the
// shipped gaits: what its joints show is the pose the body solver gives them.
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/tests/support/TestProvider.h"
#include "animation/runtime/tests/support/WorldFixtures.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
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
        for (const char* name : {"gait2", "gait4", "gait6", "default"})
        {
            std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Animation/Gaits/" + name + ".gait",
                             std::ios::binary);
            ASSERT_TRUE(in.good()) << name;
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            mDatabase.PutText({Zo::StdC::FNV1HashString8NoCase(name), Gait::kGaitResourceTypeId, 0}, text);
        }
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

    cProceduralAnimProvider mProvider{ProceduralAnimTest::CapabilitySource()};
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
