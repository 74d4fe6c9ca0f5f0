/*
 * Exercises a single effect instance through its whole life: starting, stopping, range tests,
 * parameters, warm-up, messages, transforms, variants and bindings. The fixture ties the instance
 * to a fake host and a record and gives it one component that logs the calls it receives. Most
 * tests set up the record or host, call Make, drive the instance and then read the component's log
 * or the instance's flags. Transforms reach a component in two parts, local and parent, and a
 * point goes through the local one first.
 */
#include "effects/core/VisualEffect.h"
#include "effects/core/EffectParams.h"
#include "effects/tests/support/InstanceFakes.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace Plexa;
using PlexaTest::cFakeEffectHost;
using PlexaTest::cLoggingComponent;

// Owns the host and the record that the effect points to. Both are members, so they still exist
// when TearDown gives up the test's reference to the effect.
class VisualEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEffect = new cVisualEffect();
        mEffect->AddRef();
    }
    void TearDown() override { mEffect->Release(); }

    // Host, record and one slot with a logging component; the slot's flags as given.
    cLoggingComponent* Make(uint32_t recordFlags = 0, uint32_t slotFlags = 0)
    {
        // The flags go in before the record is bound. Tests that need a range, a warm-up or size
        // limits likewise set them before calling Make.
        mRecord.mFlags = recordFlags;
        mEffect->Init(&mHost);
        mEffect->mEffectIndex = 0x01000002;
        mEffect->BindDescription(&mRecord);
        auto* component = new cLoggingComponent();
        component->AddRef();
        ComponentSlot slot;
        slot.mComponent = component;
        slot.mFlags = slotFlags;
        mEffect->mSlots.push_back(std::move(slot));
        return component;
    }

    cFakeEffectHost mHost;
    EffectRecord mRecord;
    cVisualEffect* mEffect = nullptr;
};

Transform At(float x, float y, float z)
{
    Transform t;
    const float p[3] = {x, y, z};
    t.SetPosition(p);
    return t;
}

TEST_F(VisualEffectTest, StartsOnceUntilStoppedSoftly)
{
    cLoggingComponent* c = Make();
    mEffect->Start(0);
    // The second call does nothing while the effect is running, so the component sees one start.
    mEffect->Start(0);
    EXPECT_EQ(c->mStarts, 1);
    EXPECT_TRUE(mEffect->mFlags & cVisualEffect::kFlagStartedThisFrame);
    // A soft stop only marks the effect as stopping. From that state Start works again: it reaches
    // the component a second time and clears the stopping flag.
    mEffect->Stop(0);
    EXPECT_TRUE(mEffect->mFlags & cVisualEffect::kFlagStopping);
    mEffect->Start(0);
    EXPECT_EQ(c->mStarts, 2);
    EXPECT_EQ(mEffect->mFlags & (cVisualEffect::kFlagStarted | cVisualEffect::kFlagStopping),
              cVisualEffect::kFlagStarted);
    mEffect->Update(0.1f, 0.0f, nullptr);
    EXPECT_FALSE(mEffect->mFlags & cVisualEffect::kFlagStartedThisFrame);
}

TEST_F(VisualEffectTest, WithoutRecordNothingStarts)
{
    mEffect->Init(&mHost);
    mEffect->Start(0);
    EXPECT_FALSE(mEffect->IsActive());
}

TEST_F(VisualEffectTest, RangedInstanceStartsWhenTheLineComesNear)
{
    // With a range set, Start alone does not start the components. They wait until parameter 11
    // brings a line that passes near enough.
    mRecord.mRange = 1.0f;
    cLoggingComponent* c = Make();
    mEffect->Start(0);
    EXPECT_EQ(c->mStarts, 0);
    EXPECT_TRUE(mEffect->IsActive()); // ranged effects always count as playing

    const float far[6] = {5.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f}; // distance sqrt(25.25)
    mEffect->SetFloatParam(11, far, 6);
    EXPECT_EQ(c->mStarts, 0);
    // The first three numbers are a point on the line and the last three its direction. The point
    // is more than 7 away, but that offset runs along the line, so the distance is 0.5. The
    // direction has length 2, so the distance must not depend on its length.
    const float near[6] = {0.5f, 0.0f, 7.0f, 0.0f, 0.0f, 2.0f}; // distance 0.5
    mEffect->SetFloatParam(11, near, 6);
    EXPECT_EQ(c->mStarts, 1);
    EXPECT_TRUE(mEffect->mFlags & cVisualEffect::kFlagInRange);
    // Leaving the range passes a soft stop to the component and clears the in-range flag.
    mEffect->SetFloatParam(11, far, 6);
    EXPECT_EQ(c->mLog.back(), "Stop 0");
    EXPECT_FALSE(mEffect->mFlags & cVisualEffect::kFlagInRange);
}

TEST_F(VisualEffectTest, RangeOnClickTestsOnlyWhenTheFirstButtonGoesDown)
{
    mRecord.mRange = 1.0f;
    cLoggingComponent* c = Make(cVisualEffect::kRecordRangeOnClick);
    const float near[6] = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    mEffect->SetFloatParam(11, near, 6);
    EXPECT_EQ(c->mStarts, 0);
    // The line was near before too. What is new is that the first button is down and has just
    // changed, and the same parameter now starts the effect.
    mHost.mView.mButtons = 1;
    mHost.mView.mButtonsChanged = 1;
    mEffect->SetFloatParam(11, near, 6);
    EXPECT_EQ(c->mStarts, 1);
}

TEST_F(VisualEffectTest, AKindKeepsTheCountOfItsFirstSet)
{
    cLoggingComponent* c = Make();
    const float v[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // The first set fixes kind 5 at three floats. Four are then refused, while three new ones
    // replace the stored values.
    EXPECT_TRUE(mEffect->SetFloatParam(5, v, 3));
    EXPECT_FALSE(mEffect->SetFloatParam(5, v, 4));
    EXPECT_TRUE(mEffect->SetFloatParam(5, v + 1, 3));
    int32_t n = 0;
    const float* stored = mEffect->GetVectorParam(5, n);
    ASSERT_NE(stored, nullptr);
    // The count here is in vectors, not floats: three floats make one.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(stored[0], 2.0f);
    // Kind 28 lies past the end of the float table, as kind 10 does for integers, and a count of
    // zero is refused as well. The component's log shows just the two sets that were accepted.
    EXPECT_FALSE(mEffect->SetFloatParam(28, v, 1));
    EXPECT_FALSE(mEffect->SetFloatParam(5, v, 0));
    EXPECT_EQ(c->mFloatKinds, (std::vector<int32_t>{5, 5}));

    const int32_t ints[2] = {1, 2};
    EXPECT_TRUE(mEffect->SetIntParam(2, ints, 1));
    EXPECT_FALSE(mEffect->SetIntParam(2, ints, 2));
    EXPECT_FALSE(mEffect->SetIntParam(10, ints, 1));
}

TEST_F(VisualEffectTest, PointedParametersFollowTheirPointsUntilLetGo)
{
    Make();
    float anchor[3] = {1, 2, 3};
    float attractor[3] = {4, 5, 6};
    // The effect keeps the address, not just the values, so the array has to live until the
    // pointer is let go. The count of 1 means one point of three floats.
    EXPECT_TRUE(mEffect->SetPointerParameter(5, anchor, 1));
    EXPECT_TRUE(mEffect->SetPointerParameter(9, attractor, 1));
    auto placed = [&](int k) {
        Transform t;
        mEffect->GetTransform(t);
        return t.mPosition[k];
    };
    auto attractorValue = [&](int k) {
        int32_t count = 0;
        const float* v = mEffect->GetFloatParam(9, count);
        // -1 stands for a missing value or a wrong count. None of the expected values is negative,
        // so a failed lookup cannot pass for one.
        return count == 3 && v ? v[k] : -1.0f;
    };
    // The values are there before any update, so the points are also read at the moment they are
    // set.
    EXPECT_EQ(placed(2), 3.0f);
    EXPECT_EQ(attractorValue(0), 4.0f);
    // The points move: every update reads them again.
    anchor[2] = 7;
    attractor[0] = 8;
    mEffect->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(placed(2), 7.0f);
    EXPECT_EQ(attractorValue(0), 8.0f);
    // Let go: they move no more.
    EXPECT_TRUE(mEffect->SetPointerParameter(5, nullptr, 1));
    EXPECT_TRUE(mEffect->SetPointerParameter(9, nullptr, 1));
    anchor[2] = 9;
    attractor[0] = 9;
    mEffect->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(placed(2), 7.0f);
    EXPECT_EQ(attractorValue(0), 8.0f);
    // One float by kind; kinds outside the table do nothing.
    const float size = 2.5f;
    mEffect->SetFloatParameter(1, &size, 1);
    int32_t count = 0;
    const float* value = mEffect->GetFloatParam(1, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(value[0], 2.5f);
    EXPECT_FALSE(mEffect->SetFloatParameter(28, &size, 1));
    EXPECT_FALSE(mEffect->SetPointerParameter(28, attractor, 1));
}

TEST_F(VisualEffectTest, SlotsThatIgnoreParametersAreSkippedAndTheAnswerIsAnyAcceptance)
{
    cLoggingComponent* c = Make(0, ComponentSlot::kFlagIgnoreParams);
    const float v[1] = {1.0f};
    // The result says whether some component accepted the value, not whether it was stored. Here
    // the one slot is skipped, so the answer is false, yet the value can be read back.
    EXPECT_FALSE(mEffect->SetFloatParam(3, v, 1));
    EXPECT_TRUE(c->mFloatKinds.empty());
    int32_t count = 0;
    EXPECT_NE(mEffect->GetFloatParam(3, count), nullptr); // stored all the same
    EXPECT_EQ(count, 1);
}

TEST_F(VisualEffectTest, RecordWithoutParametersRefusesThemAndMakesNoBlock)
{
    cLoggingComponent* c = Make(cVisualEffect::kRecordNoParams);
    const float v[3] = {1.0f, 2.0f, 3.0f};
    const int32_t i[1] = {1};
    EXPECT_FALSE(mEffect->SetFloatParam(5, v, 3));
    EXPECT_FALSE(mEffect->SetIntParam(1, i, 1));
    EXPECT_FALSE(mEffect->SetObjectParam(1, nullptr));
    // The parameter block is not even made when the record refuses parameters, so code that uses
    // mParams has to expect null.
    EXPECT_EQ(mEffect->mParams, nullptr);
    EXPECT_TRUE(c->mFloatKinds.empty() && c->mIntKinds.empty() && c->mObjectKinds.empty());
}

TEST_F(VisualEffectTest, NeverEndingRecordFinishesOnlyAfterASoftStop)
{
    cLoggingComponent* c = Make(cVisualEffect::kRecordNeverEnds);
    mEffect->Start(0);
    // An idle component would normally let the effect finish. With this flag it takes both a soft
    // stop and an idle component, and each condition is tried alone first.
    c->mActive = false;
    EXPECT_FALSE(mEffect->IsFinished());
    c->mActive = true;
    mEffect->Stop(0);
    EXPECT_FALSE(mEffect->IsFinished());
    c->mActive = false;
    // IsFinished does more than answer: when it finds the end it clears the started flag and
    // passes a hard stop to the component. The two checks below depend on this call.
    EXPECT_TRUE(mEffect->IsFinished());
    EXPECT_FALSE(mEffect->mFlags & cVisualEffect::kFlagStarted);
    EXPECT_EQ(c->mLog.back(), "Stop 1");
}

TEST_F(VisualEffectTest, ComponentsThatIgnoreTheLengthDoNotHoldTheEffect)
{
    cLoggingComponent* c = Make(0, ComponentSlot::kFlagIgnoreLength);
    mEffect->Start(0);
    EXPECT_TRUE(c->mActive);
    // The component is still active, but its slot does not count towards the effect's length.
    EXPECT_TRUE(mEffect->IsFinished());
}

TEST_F(VisualEffectTest, WarmUpRunsStepsOfAFifteenthOfASecond)
{
    // 0.2 seconds make three steps of 1/15.
    mRecord.mWarmUpTime = 0.2f;
    cLoggingComponent* c = Make();
    mEffect->Start(1);
    // The request for a warm-up is taken in by Start, which leaves 0 here.
    EXPECT_EQ(mEffect->mStartArg, 0);
    mEffect->Update(0.5f, 0.0f, nullptr);
    // The first update runs the three warm-up steps and then its own step of 0.5. The next update
    // adds just one, so the warm-up happens once per start.
    ASSERT_EQ(c->mSteps.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c->mSteps[size_t(i)], 1.0f / 15.0f, 1e-6f);
    EXPECT_EQ(c->mSteps[3], 0.5f);
    mEffect->Update(0.5f, 0.0f, nullptr);
    EXPECT_EQ(c->mSteps.size(), 5u);
}

TEST_F(VisualEffectTest, WarmUpOnlyForStartMode1)
{
    mRecord.mWarmUpTime = 0.2f;
    cLoggingComponent* c = Make();
    mEffect->Start(2);
    // Any other value is kept as it is, and the update runs a single step although the record has
    // a warm-up time.
    EXPECT_EQ(mEffect->mStartArg, 2);
    mEffect->Update(0.5f, 0.0f, nullptr);
    EXPECT_EQ(c->mSteps.size(), 1u);
}

TEST_F(VisualEffectTest, UpdateCountsEffectsSlotsAndActiveComponents)
{
    cLoggingComponent* c = Make();
    auto* idle = new cLoggingComponent();
    idle->AddRef();
    idle->mActive = false;
    ComponentSlot slot;
    slot.mComponent = idle;
    slot.mTimeScale = 2.0f;
    mEffect->mSlots.push_back(std::move(slot));
    mEffect->mLodFade = 0.25f;
    mEffect->mSlots[0].mTimeScale = 3.0f;
    FrameStatistics stats;
    // The active component gets 0.5 x 3 = 1.5 seconds and the LOD fade as its phase. The idle one
    // counts as a slot but gets no step, and its time scale of 2 plays no part.
    mEffect->Update(0.5f, 0.0f, &stats);
    EXPECT_EQ(stats[FrameStatistics::kEffectsUpdated], 1u);
    EXPECT_EQ(stats[FrameStatistics::kComponentSlots], 2u);
    EXPECT_EQ(stats[FrameStatistics::kActiveComponents], 1u);
    EXPECT_EQ(c->mSteps, (std::vector<float>{1.5f}));
    EXPECT_EQ(c->mPhases, (std::vector<float>{0.25f}));
    EXPECT_TRUE(idle->mSteps.empty());
}

TEST_F(VisualEffectTest, ScaleAnimationFromTheSecondToTheFifthValue)
{
    cLoggingComponent* c = Make();
    const float four[4] = {9.0f, 2.0f, 9.0f, 9.0f};
    // Kind 257 lies outside the table of stored kinds, so the answer is false even when the values
    // are used. Only the effect's own fields show whether they were taken, and a negative
    // mScaleFrom means that no animation is set.
    EXPECT_FALSE(mEffect->SetFloatParam(257, four, 4)); // too few values: nothing read
    EXPECT_LT(mEffect->mScaleFrom, 0.0f);
    const float five[5] = {9.0f, 2.0f, 9.0f, 9.0f, 4.0f};
    EXPECT_FALSE(mEffect->SetFloatParam(257, five, 5));
    mEffect->SetPlacement(At(1.0f, 0.0f, 0.0f));
    // The second argument is how far the animation has come: 2 + (4 - 2) x 0.5 = 3. The time step
    // can be zero, as the scale does not depend on it.
    mEffect->Update(0.0f, 0.5f, nullptr);
    EXPECT_EQ(mEffect->mScaleNow, 3.0f);
    mEffect->UpdateTransformsIfNeeded();
    // Scale 3 about the local origin: -2 + 1 x 3 = 1.
    EXPECT_FLOAT_EQ(c->mParent.mScale, 3.0f);
    EXPECT_FLOAT_EQ(c->mParent.mPosition[0], -2.0f);
    EXPECT_FLOAT_EQ(c->mLocal.mPosition[0], 1.0f);
    mEffect->Update(0.0f, 1.0f, nullptr);
    EXPECT_EQ(mEffect->mScaleNow, 4.0f);
}

// Copies the contents out of each message while it is being handled, so the test need not keep the
// message itself. The cast relies on every message sent under the registered id being of the basic
// kind with these three fields.
class MessageCatcher final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = static_cast<OV::MessageBasicRC*>(message);
        mSeen.push_back({id, basic->GetUInt32(0), basic->GetUInt32(1), basic->GetPointer(2)});
        return true;
    }
    struct Seen
    {
        uint32_t mId, mData, mStarted;
        void* mInstance;
    };
    std::vector<Seen> mSeen;
};

TEST_F(VisualEffectTest, StartAndEndMessagesCarryTheInstance)
{
    Zo::Messaging::MessageServer server;
    server.Init();
    // The message server is global, so the one before is kept and put back.
    Zo::Messaging::MessageServer* before = Zo::Messaging::SetMessageServer(&server);
    MessageCatcher catcher;
    server.AddHandler(&catcher, 0x1234u);
    mRecord.mMessageId = 0x1234u;
    cLoggingComponent* c = Make();
    mEffect->SetMessage(0x1234u, 77u);
    mEffect->Start(0);
    c->mActive = false;
    EXPECT_TRUE(mEffect->IsFinished());
    server.ProcessQueue();
    // Put back before the first ASSERT, which leaves the function when it fails and would
    // otherwise leave the global pointing at a local server that is gone.
    Zo::Messaging::SetMessageServer(before);
    server.RemoveHandler(&catcher, 0x1234u, 0);
    server.Shutdown();
    ASSERT_EQ(catcher.mSeen.size(), 2u);
    EXPECT_EQ(catcher.mSeen[0].mData, 77u);
    EXPECT_EQ(catcher.mSeen[0].mStarted, 1u);
    // The instance lets a receiver tell which effect a message came from. The end message carries
    // the same pointer with the started field at 0.
    EXPECT_EQ(catcher.mSeen[0].mInstance, mEffect);
    EXPECT_EQ(catcher.mSeen[1].mStarted, 0u);
    EXPECT_EQ(catcher.mSeen[1].mInstance, mEffect);
}

TEST_F(VisualEffectTest, CameraFacingTurnsAboutZToTheCameraHeading)
{
    cLoggingComponent* c = Make(cVisualEffect::kRecordCameraFacing);
    Matrix3 rows;
    rows.m[3] = 0.0f, rows.m[4] = 1.0f, rows.m[5] = 0.0f; // forward along y: a quarter turn
    mHost.mView.mCameraRows = rows;
    // The placement goes into the local transform, so the turn has to be about (2, 0, 0) and not
    // about the parent's origin. The point first lands on (3, 0, 0) and is then turned to (2, 1,
    // 0), while the origin itself stays where it is.
    mEffect->SetPlacement(At(2.0f, 0.0f, 0.0f));
    mEffect->UpdateTransformsIfNeeded();
    // A point one unit along the local x axis from the local origin (2, 0, 0).
    float p[3] = {1.0f, 0.0f, 0.0f};
    c->mLocal.ApplyToPoint(p);
    c->mParent.ApplyToPoint(p);
    EXPECT_NEAR(p[0], 2.0f, 1e-3f);
    EXPECT_NEAR(p[1], 1.0f, 1e-3f);
    EXPECT_NEAR(p[2], 0.0f, 1e-3f);
    float o[3] = {0.0f, 0.0f, 0.0f};
    c->mLocal.ApplyToPoint(o);
    c->mParent.ApplyToPoint(o);
    EXPECT_NEAR(o[0], 2.0f, 1e-5f);
    EXPECT_NEAR(o[1], 0.0f, 1e-5f);
}

TEST_F(VisualEffectTest, FullCameraFacingPointsTheXAxisAtTheCamera)
{
    cLoggingComponent* c = Make(cVisualEffect::kRecordCameraFacing | cVisualEffect::kRecordFullCameraFacing);
    mHost.mView.mCameraPosition[1] = -10.0f; // rows: identity, row 2 up (0, 0, 1)
    mEffect->UpdateTransformsIfNeeded();
    // Frame rows (0, -1, 0), (1, 0, 0), (0, 0, 1) by hand: towards the camera, up x it, then z.
    const float want[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(c->mParent.mRotation.m[i], want[i], 1e-6f) << i;
}

struct ScreenSizeCase
{
    float mDepth;
    float mScale; // 10 sqrt(2) / depth clamped to [1, 2], over the unclamped size
};

class ConstantScreenSizeTest : public VisualEffectTest, public ::testing::WithParamInterface<ScreenSizeCase>
{
};

TEST_P(ConstantScreenSizeTest, ScalesAboutTheLocalOrigin)
{
    mRecord.mSizeClamp[0] = 1.0f;
    mRecord.mSizeClamp[1] = 2.0f;
    cLoggingComponent* c = Make(cVisualEffect::kRecordConstantScreenSize);
    // With this matrix w equals z, so the depth given to the parent transform is exactly what the
    // size is divided by.
    Matrix4 m; // w = z
    m.m[11] = 1.0f;
    m.m[15] = 0.0f;
    mHost.mView.mViewProjection = m;
    mEffect->SetPlacement(At(1.0f, 0.0f, 0.0f));
    mEffect->SetParentTransform(At(0.0f, 0.0f, GetParam().mDepth));
    mEffect->UpdateTransformsIfNeeded();
    EXPECT_NEAR(c->mParent.mScale, GetParam().mScale, 1e-5f);
    float o[3] = {0.0f, 0.0f, 0.0f};
    c->mLocal.ApplyToPoint(o);
    c->mParent.ApplyToPoint(o);
    // The scale is about the local origin, so the origin keeps its place at x = 1 and at the full
    // depth whatever the scale is.
    EXPECT_NEAR(o[0], 1.0f, 1e-5f);
    EXPECT_NEAR(o[2], GetParam().mDepth, 1e-4f);
}

// One case for each side of the clamp: too large on screen, within the limits and too small. At
// depth 1 the size 14.142 is cut to 2, so the scale is 2 / 14.142 = 0.1414.
INSTANTIATE_TEST_SUITE_P(Depths, ConstantScreenSizeTest,
                         ::testing::Values(ScreenSizeCase{1.0f, 0.1414214f},  // 14.142 -> 2
                                           ScreenSizeCase{10.0f, 1.0f},       // 1.414 kept
                                           ScreenSizeCase{20.0f, 1.4142136f})); // 0.707 -> 1

TEST_F(VisualEffectTest, RigidSlotsHangFromTheEffectFrameDirectly)
{
    cLoggingComponent* c = Make(0, ComponentSlot::kFlagRigid);
    mEffect->mSlots[0].mPlacement = At(0.0f, 5.0f, 0.0f);
    // The slot's own placement stays alone in the local transform. The effect's placement and its
    // parent are joined in the parent transform: (1, 0, 0) and (0, 0, 3) give (1, 0, 3).
    mEffect->SetTransforms(At(1.0f, 0.0f, 0.0f), At(0.0f, 0.0f, 3.0f));
    mEffect->UpdateTransformsIfNeeded();
    EXPECT_EQ(c->mLocal.mPosition[1], 5.0f);
    EXPECT_EQ(c->mParent.mPosition[0], 1.0f);
    EXPECT_EQ(c->mParent.mPosition[2], 3.0f);
    EXPECT_EQ(mEffect->mPosition[0], 1.0f);
    EXPECT_EQ(mEffect->mPosition[2], 3.0f);
    EXPECT_TRUE(mEffect->mFlags & cVisualEffect::kFlagTransformsComputed);
}

TEST_F(VisualEffectTest, TransformsOnceAfterStart)
{
    cLoggingComponent* c = Make(cVisualEffect::kRecordTransformsOnce);
    mEffect->Start(0);
    mEffect->SetPlacement(At(1.0f, 0.0f, 0.0f));
    mEffect->UpdateTransformsIfNeeded();
    // The second placement comes after the one computation this start allows, so the component
    // keeps the first. A stop and a new start allow one more.
    mEffect->SetPlacement(At(2.0f, 0.0f, 0.0f));
    mEffect->UpdateTransformsIfNeeded();
    EXPECT_EQ(c->mTransformCalls, 1);
    EXPECT_EQ(c->mLocal.mPosition[0], 1.0f);
    mEffect->Stop(1);
    mEffect->Start(0); // computed again once after the next start
    mEffect->SetPlacement(At(3.0f, 0.0f, 0.0f));
    mEffect->UpdateTransformsIfNeeded();
    EXPECT_EQ(c->mTransformCalls, 2);
    EXPECT_EQ(c->mLocal.mPosition[0], 3.0f);
}

TEST_F(VisualEffectTest, HostStateAndHidingReachTheComponents)
{
    // Set before Make, because the effect takes over the host's paused and hidden state when it is
    // initialised.
    mHost.mState = 3;
    cLoggingComponent* c = Make();
    EXPECT_TRUE(mEffect->IsPaused());
    EXPECT_TRUE(mEffect->IsHidden());
    mEffect->SetHidden(false);
    // A repeated value is not passed on, so the log holds a single line for both calls. The
    // component is told whether it is visible, the opposite of hidden.
    mEffect->SetHidden(false);
    mEffect->SetPaused(false);
    EXPECT_EQ(c->mLog, (std::vector<std::string>{"Visible 1", "Paused 0"}));
}

TEST_F(VisualEffectTest, VariantParameterHandsTheEntryToVariantSlots)
{
    mHost.mEntries.resize(8);
    cLoggingComponent* c = Make(0, ComponentSlot::kFlagVariants);
    mEffect->mSlots[0].mVariants = {4, 7};
    const int32_t one[1] = {1};
    // The value is a place in the slot's variant list, not an entry number: 1 picks entry 7. The
    // host is asked for it with the effect's own index, and the entries were sized to 8 so that 7
    // exists.
    mEffect->SetIntParam(3, one, 1);
    ASSERT_EQ(c->mDescriptions.size(), 1u);
    EXPECT_EQ(c->mDescriptions[0], &mHost.mEntries[7]);
    EXPECT_EQ(mHost.mEntryAsks.back(), (std::pair<int32_t, int32_t>{0x01000002, 7}));
    EXPECT_TRUE(mEffect->mFlags & cVisualEffect::kFlagVariantSelected);
    mEffect->Start(0); // a fresh start goes back to variant 0
    EXPECT_EQ(c->mDescriptions.back(), &mHost.mEntries[4]);
    EXPECT_FALSE(mEffect->mFlags & cVisualEffect::kFlagVariantSelected);
}

} // namespace

namespace
{

// A binding that reports a move only when its own counter differs from the state the caller keeps.
// It lives on the stack of the test, so Release counts down but deletes nothing.
class cMovingBinding final : public Plexa::IEffectBinding
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool UpdateTransform(float weight, uint32_t& state, Transform& transform) override
    {
        mWeights.push_back(weight);
        if (state == mMoves)
            return false;
        // Storing the counter in the caller's state makes the next call return false until the
        // binding moves again.
        state = mMoves;
        const float p[3] = {float(mMoves), 0.0f, 0.0f};
        transform.SetPosition(p);
        return true;
    }
    int32_t mRefs = 0;
    uint32_t mMoves = 0;
    std::vector<float> mWeights;
};

} // namespace

TEST_F(VisualEffectTest, BindingsPlaceTheEffectWhenTheyReportAChange)
{
    cLoggingComponent* c = Make();
    cMovingBinding binding;
    mEffect->SetBinding(&binding, 0);
    EXPECT_EQ(binding.mRefs, 1);
    EXPECT_EQ(mEffect->GetBinding(0), &binding);
    EXPECT_EQ(mEffect->GetBinding(1), nullptr);
    EXPECT_TRUE(mEffect->mFlags & cVisualEffect::kFlagAttached);
    // Both counters start at 0, so the binding reports no change and the component gets no
    // transform.
    mEffect->UpdateTransformsIfNeeded();
    EXPECT_EQ(c->mTransformCalls, 0); // state 0 is the binding's own: no change
    binding.mMoves = 3;
    mEffect->UpdateTransformsIfNeeded();
    EXPECT_EQ(c->mTransformCalls, 1);
    // The binding's position arrives in the parent transform, so it acts as the frame the effect
    // hangs from.
    EXPECT_EQ(c->mParent.mPosition[0], 3.0f);
    EXPECT_EQ(binding.mWeights.front(), 1.0f);
    // The binding is a local and is gone before TearDown releases the effect, so it has to be
    // taken off here. That gives back the reference and clears the attached flag.
    mEffect->SetBinding(nullptr, 0);
    EXPECT_EQ(binding.mRefs, 0);
    EXPECT_FALSE(mEffect->mFlags & cVisualEffect::kFlagAttached);
}
