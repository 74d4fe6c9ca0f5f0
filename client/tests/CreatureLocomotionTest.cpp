// A client creature's base locomotion over the real pieces: the animation state machine runs the
// idle and move states of its character animation on a real animated creature of an animation
// world, whose body the real procedural provider steps with the shipped gaits, and the bone
// palette its model is handed each frame is the pose that is drawn.
#define QM_ANIM_FIXTURES "" // the animation builder's file helpers are not used here
#include "client/animation/AnimationStateMachine.h"
#include "client/animation/CreatureAnimState.h"
#include "client/creatures/CreatureController.h"

#include "animation/procedural/provider/tests/support/TestProvider.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "animation/runtime/tests/support/WorldFixtures.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 0.1f;

// The world fixture's lists: 0x10 repeats (the walk), 0x11 holds its last frame (the stand),
// 0x12 plays once (the cast).
constexpr const char* kStates = "animState cast\n"
                                "    anim 0x12\n"
                                "end\n"
                                "animState idle\n"
                                "    anim 0x11\n"
                                "    playbackMode 1\n"
                                "end\n"
                                "animState move\n"
                                "    anim 0x10\n"
                                "    playbackMode 1\n"
                                "end\n";

const cCharacterAnimation* Character(const cGameObject*)
{
    static const cCharacterAnimation record = [] {
        cCharacterAnimation r{};
        r.idleAnimState = Zo::StdC::FNV1HashString8NoCase("idle");
        r.moveAnimState = Zo::StdC::FNV1HashString8NoCase("move");
        return r;
    }();
    return &record;
}

class CreatureLocomotion : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(ProceduralAnimTest::PutShippedGaits(mDatabase));
        ASSERT_TRUE(mProvider.LoadPartCapabilities());
        ProceduralAnim::SetProceduralAnimServices(&mProvider);
        mPreviousLookup = CurrentCreatureAnimLookup();
        InstallCreatureAnimLookup(mManager);

        ASSERT_TRUE(mMachine.LoadText(kStates, std::strlen(kStates), "test"));
        AnimationWorld world = AnimationWorld::Default();
        world.characterAnimation = Character;
        world.inCombat = [](const cGameObject*) { return false; };
        world.hitPoints = [](const cGameObject*) { return 1.0f; };
        world.attribute = [](const cGameObject*, int32_t) { return 0.0f; };
        world.locomotionFlag = [](const cGameObject*) { return true; };
        world.frameSeconds = [] { return kDt; };
        mMachine.SetWorld(world);

        // The quadruped at the full level, with a model bound by key, as the program's
        // creatures have theirs.
        mWorld->SetModelFactory(&mFactory, true, 0, true, false);
        mCreature = FromRig("quadruped");
        ASSERT_NE(mCreature, nullptr);
        auto* binding = new cCreatureModelInstance();
        ASSERT_TRUE(binding->InitFromKey(mCreature->mInstance, &mFactory, 7, 8, 9, false));
        mCreature->mInstance->modelInstance = binding;
        if (mCreature->mModel)
            mCreature->mModel->Release();
        mCreature->mModel = nullptr;
        mCreature->EnsureModel();
        mModel = static_cast<FakeFactoryModel*>(binding->model);
        mWorld->AssignLevel(mCreature, 2, true);
        mController.mCreature = mCreature;
        mController.mOwner = &mObject;
    }
    void TearDown() override
    {
        CreatureAnimationLayer::ReleaseStates(mController);
        mController.mCreature = nullptr;
        InstallCreatureAnimLookup(mPreviousLookup);
        WorldTest::TearDown();
        ProceduralAnim::SetProceduralAnimServices(nullptr);
    }

    int32_t Joint(const char* name) const
    {
        const cCreatureInstance& body = *mCreature->mInstance;
        for (size_t i = 0; i < body.joints.size(); ++i)
            if (std::string(body.joints[i].block->name) == name)
                return int32_t(i);
        return -1;
    }

    struct Frame
    {
        std::vector<ModelBoneTransform> palette;
        float foot[3];
    };
    // Frames a tenth of a second apart with the object moving along -y at that speed (0: it
    // stands); the creature follows its object's place as the game graphics hand it over.
    std::vector<Frame> Run(int frames, float speed, int32_t foot)
    {
        std::vector<Frame> out;
        for (int f = 0; f < frames; ++f)
        {
            mObject.mLinearVelocity = {0.0f, -speed, 0.0f};
            mPlace[1] -= speed * kDt;
            mCreature->MoveWith(mPlace);
            CreatureAnimationLayer::UpdateStates(mController, mMachine, &mObject);
            mWorld->Update(kDt, nullptr);
            Frame frame;
            frame.palette = mModel->palette;
            std::copy(mCreature->mInstance->joints[size_t(foot)].position,
                      mCreature->mInstance->joints[size_t(foot)].position + 3, frame.foot);
            out.push_back(std::move(frame));
        }
        return out;
    }
    // The largest difference of any bone's rows or place between two palettes.
    static float Distance(const std::vector<ModelBoneTransform>& a, const std::vector<ModelBoneTransform>& b)
    {
        float most = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        {
            for (int k = 0; k < 9; ++k)
                most = std::max(most, std::fabs(a[i].rotation[k] - b[i].rotation[k]));
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::fabs(a[i].position[k] - b[i].position[k]));
        }
        return most;
    }

    ProceduralAnim::cProceduralAnimProvider mProvider{ProceduralAnimTest::CapabilitySource()};
    ICreatureAnimLookup* mPreviousLookup = nullptr;
    AnimationStateMachine mMachine;
    cAnimatedCreature* mCreature = nullptr;
    FakeFactoryModel* mModel = nullptr;
    cGameObject mObject{};
    cCreatureController mController;
    float mPlace[3] = {0, 0, 0};
};

TEST_F(CreatureLocomotion, AMovingCreatureWalksItsMoveStateAndAStillOneStandsWithItsFeetStill)
{
    const int32_t foot = Joint("footFL");
    ASSERT_GE(foot, 0);
    const uint32_t idle = Zo::StdC::FNV1HashString8NoCase("idle");
    const uint32_t move = Zo::StdC::FNV1HashString8NoCase("move");

    // Standing: the idle state, and after a second to settle its foot does not move.
    const std::vector<Frame> settle = Run(10, 0.0f, foot);
    ASSERT_NE(mController.mAnimState, nullptr);
    EXPECT_EQ(mController.mAnimState->baseState, idle);
    EXPECT_EQ(mController.mAnimState->mainPhase, cCreatureAnimState::kPhaseStanding);
    const std::vector<Frame> still = Run(10, 0.0f, foot);
    for (const Frame& frame : still)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(frame.foot[k], still.front().foot[k], 1e-4f) << k;
    EXPECT_LT(Distance(still.front().palette, still.back().palette), 1e-4f);

    // Walking at a unit a second: the move state, a palette away from the rest pose that
    // changes from frame to frame, and a foot that travels under the body as it steps, lifting
    // and landing (with the gaits off, as without a locomotion flag, nothing of this moves).
    const std::vector<Frame> walk = Run(30, 1.0f, foot);
    EXPECT_EQ(mController.mAnimState->baseState, move);
    EXPECT_EQ(mController.mAnimState->mainPhase, cCreatureAnimState::kPhaseMoving);
    ASSERT_FALSE(walk.back().palette.empty());
    const std::vector<ModelBoneTransform> identity(walk.back().palette.size());
    float fromRest = 0;
    int changed = 0;
    float low = walk.front().foot[2], high = low, travel = 0;
    for (size_t f = 1; f < walk.size(); ++f)
    {
        fromRest = std::max(fromRest, Distance(walk[f].palette, identity));
        changed += Distance(walk[f].palette, walk[f - 1].palette) > 1e-3f;
        low = std::min(low, walk[f].foot[2]);
        high = std::max(high, walk[f].foot[2]);
        travel += std::hypot(walk[f].foot[0] - walk[f - 1].foot[0], walk[f].foot[1] - walk[f - 1].foot[1],
                             walk[f].foot[2] - walk[f - 1].foot[2]);
    }
    EXPECT_GT(fromRest, 0.02f);
    EXPECT_GT(changed, 20) << "of 29 steps";
    EXPECT_GT(travel, 0.2f);
    EXPECT_GT(high - low, 0.01f);

    // Stopping again: the idle state comes back.
    Run(20, 0.0f, foot);
    EXPECT_EQ(mController.mAnimState->baseState, idle);
}

TEST_F(CreatureLocomotion, AStateAskedForPlaysOnTheCreatureThenItsBaseStateComesBack)
{
    const int32_t foot = Joint("footFL");
    ASSERT_GE(foot, 0);
    const uint32_t idle = Zo::StdC::FNV1HashString8NoCase("idle");
    const uint32_t cast = Zo::StdC::FNV1HashString8NoCase("cast");
    auto playing = [this] { return mCreature->GetTrackAnimId(mController.mAnimState->mainTrack); };

    // Standing, the creature plays its idle state's animation; walking, its move state's.
    Run(5, 0.0f, foot);
    ASSERT_NE(mController.mAnimState, nullptr);
    EXPECT_EQ(playing(), 0x11u);
    Run(5, 1.0f, foot);
    EXPECT_EQ(playing(), 0x10u);
    // (The stop keeps the walk until its pass ends: these states name no walk-stop.)
    Run(20, 0.0f, foot);
    EXPECT_EQ(playing(), 0x11u);

    // An id that is no state is refused and changes nothing.
    EXPECT_FALSE(CreatureAnimationLayer::RequestState(mController, mMachine, 0x12345u, false, 1.0f));
    EXPECT_EQ(mController.mAnimState->mainPending, cCreatureAnimState::kNoRequest);

    // The cast: its animation plays at once over the standing base state, and once the
    // animation (one second) is over the idle comes back.
    ASSERT_TRUE(CreatureAnimationLayer::RequestState(mController, mMachine, cast, false, 1.0f));
    Run(1, 0.0f, foot);
    EXPECT_EQ(mController.mAnimState->mainCurrent, cast);
    EXPECT_EQ(mController.mAnimState->mainPhase, cCreatureAnimState::kPhaseMain);
    EXPECT_EQ(playing(), 0x12u);
    Run(15, 0.0f, foot);
    EXPECT_EQ(mController.mAnimState->mainCurrent, 0u);
    EXPECT_EQ(mController.mAnimState->baseState, idle);
    EXPECT_EQ(playing(), 0x11u);
}

} // namespace
