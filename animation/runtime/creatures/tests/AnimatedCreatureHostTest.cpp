// An animated creature reaches the world that made it only through IAnimatedCreatureHost: a
// host that is no animation world serves it as well.
#include "animation/runtime/creatures/AnimatedCreature.h"

#include <gtest/gtest.h>

namespace {

class cFakeHost final : public IAnimatedCreatureHost
{
public:
    void DestroyCreature(cAnimatedCreature*) override {}
    int32_t CurrentFrame() const override { return mFrame; }
    bool TuningSwitch(uint32_t) const override { return false; }
    ICreatureModelFactory* ModelFactory() const override { return nullptr; }
    ModelBoneTransform* ScratchTransforms() override { return nullptr; }

    int32_t mFrame = 1;
};

const float kOrigin[3] = {0, 0, 0};
const float kIdentity[4] = {0, 0, 0, 1};

TEST(AnimatedCreatureHost, ACreatureTakesItsFrameNumberFromItsHost)
{
    cFakeHost host;
    cAnimatedCreature creature(kOrigin, kIdentity);
    creature.mWorld = &host;
    EXPECT_EQ(creature.GetWorld(), &host);

    host.mFrame = 7;
    creature.BeginFrame(false);
    EXPECT_EQ(creature.mLastPoseFrame, 7);
    // A frame already begun is not begun again unless forced.
    creature.mLastPoseFrame = 9;
    creature.BeginFrame(false);
    EXPECT_EQ(creature.mLastPoseFrame, 9);
    creature.BeginFrame(true);
    EXPECT_EQ(creature.mLastPoseFrame, 7);
}

} // namespace
