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
