// The screen, shake and camera components against a recording effects renderer.
#include "effects/components/CameraRuntime.h"
#include "effects/components/ScreenRuntime.h"
#include "effects/components/ShakeRuntime.h"
#include "effects/core/EffectCollection.h"
#include "effects/ComponentRegistry.h"
#include "effects/tests/support/FakeEffectsDraw.h"
#include "effects/world/GlobalEffectSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Plexa;
using Plexa::Testing::cFakeEffectsDraw;

namespace
{

// The component keeps the address of description and reads it while it runs, so tests may change
// the description between starts, and it must outlive the component. AddRef gives the test its own
// reference, which the Release at the end of each test gives back.
template <class T, class D>
T* Make(D& description, cFakeEffectsDraw& draw)
{
    auto* component = new T(&description);
    component->AddRef();
    component->AttachDrawing(&draw, nullptr);
    return component;
}

// A camera that records what it is told. All calls but GetCameraValue add a word to the one list
// mCalls, so a test can check the order between different kinds of call; transforms and lens
// values are also kept in full.
class cRecordingCamera final : public ICameraLink
{
public:
    int32_t GetCameraValue(uint32_t) override { return 0; }
    void SetCameraTransform(const Transform& t, uint32_t flags) override
    {
        mTransforms.push_back(t);
        mCalls.push_back("transform");
        mControl = flags;
    }
    void SetCameraLens(float fov, float nearClip, float farClip, uint32_t) override
    {
        mLens.push_back({fov, nearClip, farClip});
        mCalls.push_back("lens");
    }
    void SetCameraMode(uint64_t) override { mCalls.push_back("select"); }
    int32_t PushCameraMode(uint64_t) override
    {
        mCalls.push_back("push");
        return mPushResult;
    }
    void PopCameraMode(int32_t) override { mCalls.push_back("pop"); }
    void CaptureSnapshot() override { mCalls.push_back("snapshot"); }

    // What PushCameraMode returns: the handle the component has to store, or -1 for a push that
    // fails.
    int32_t mPushResult = 4;
    uint32_t mControl = 0;
    std::vector<Transform> mTransforms;
    std::vector<std::vector<float>> mLens;
    std::vector<std::string> mCalls;
};

// With length 0 there is nothing to divide the time by, so the component stays at time 0: three
// updates of 1.0 each still send the first strength key, 0.5, and never move towards 1.0. It runs
// until Stop, which removes handle 0.
TEST(ScreenRuntime, LengthZeroKeepsSendingTheTimeZeroValues)
{
    cFakeEffectsDraw draw;
    ScreenDescription d;
    d.mLength = 0.0f;
    d.mStrengthCurve = {0.5f, 1.0f};
    d.mColorCurve = {{1.0f, 0.5f, 0.25f}, {0.0f, 0.0f, 0.0f}};
    cScreenRuntime* c = Make<cScreenRuntime>(d, draw);
    c->Start(0);
    ASSERT_TRUE(c->IsActive());
    for (int i = 0; i < 3; ++i)
        c->Update(1.0f, 0.0f, nullptr);
    ASSERT_EQ(draw.mScreenUpdates.size(), 3u);
    for (const auto& u : draw.mScreenUpdates) {
        EXPECT_EQ(u.mStrength, 0.5f);
        EXPECT_EQ(u.mColour[1], 0.5f);
        EXPECT_EQ(u.mSecond, 1.0f); // no divisor
    }
    EXPECT_TRUE(c->IsActive());
    c->Stop(0);
    EXPECT_EQ(draw.mScreenRemovals, std::vector<int32_t>{0});
    c->Release();
}

// Time runs in fractions of the length. A delay of 1 over a length of 2 starts at -0.5, and each
// update of 0.5 adds 0.25, so the first gives -0.25 and sends nothing, while the second reaches 0
// and sends.
TEST(ScreenRuntime, DelayEndAndSignals)
{
    cFakeEffectsDraw draw;
    ScreenDescription d;
    d.mLength = 2.0f;
    d.mDelay = 1.0f;
    d.mFlags = cScreenRuntime::kSignalAtAdd;
    d.mStrengthCurve = {0.0f, 1.0f};
    d.mDistanceCurve = {4.0f};
    d.mDistance = 2.0f;
    cScreenRuntime* c = Make<cScreenRuntime>(d, draw);
    c->Start(0);
    EXPECT_FLOAT_EQ(c->mTime, -0.5f);
    EXPECT_EQ(draw.mScreenSignals.size(), 1u);
    c->Update(0.5f, 0.0f, nullptr);
    c->Update(0.5f, 0.0f, nullptr); // time 0: the delay is over
    EXPECT_EQ(draw.mScreenUpdates.size(), 1u);
    c->Update(1.0f, 0.0f, nullptr); // time 0.5
    ASSERT_EQ(draw.mScreenUpdates.size(), 2u);
    EXPECT_FLOAT_EQ(draw.mScreenUpdates[1].mStrength, 0.5f);
    // The distance curve's 4.0 divided by mDistance, 2.0.
    EXPECT_FLOAT_EQ(draw.mScreenUpdates[1].mSecond, 2.0f);
    // Adds 0.75 to the time 0.5, giving 1.25, so the component ends by itself and removes its
    // screen without a Stop.
    c->Update(1.5f, 0.0f, nullptr); // past the end, no loop or hold
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(draw.mScreenRemovals.size(), 1u);
    c->Release();
}

TEST(ScreenRuntime, TheTwoFalloffsDiffer)
{
    // A point 2 units before a camera at the origin looking down +y with the identity viewer:
    // the world falloff divides by k x 2 + 1, the screen falloff by k x (x^2 + y^2) + 1.
    GlobalEffectSettings settings;
    cFakeEffectsDraw draw;
    ScreenDescription d;
    d.mLength = 10.0f;
    d.mStrengthCurve = {1.0f};
    d.mDistanceFalloff = 1.0f;
    // Both passes record into the same renderer, so update 0 belongs to the world falloff and
    // update 1 to the screen falloff. With k = 1 and the point at (0, 2, 0) these are 1 / (1 x 2 +
    // 1) = 1/3 and 1 / (1 x 4 + 1) = 1/5.
    for (uint32_t flags : {uint32_t(cScreenRuntime::kWorldFalloff), 0u}) {
        d.mFlags = flags;
        cScreenRuntime* c = Make<cScreenRuntime>(d, draw);
        c->mSettings = &settings;
        Transform local, parent;
        const float p[3] = {0.0f, 2.0f, 0.0f};
        local.SetPosition(p);
        c->SetTransforms(local, parent);
        c->Start(0);
        c->Update(0.1f, 0.0f, nullptr);
        c->Release();
    }
    ASSERT_EQ(draw.mScreenUpdates.size(), 2u);
    EXPECT_FLOAT_EQ(draw.mScreenUpdates[0].mStrength, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(draw.mScreenUpdates[1].mStrength, 1.0f / 5.0f);
}

// A refused add is not an end: the component stays active with no handle, sends no updates, and
// tries the add again when it is next shown.
TEST(ScreenRuntime, HidingRemovesShowingAddsAgainAndRefusalsKeepRunning)
{
    cFakeEffectsDraw draw;
    ScreenDescription d;
    cScreenRuntime* c = Make<cScreenRuntime>(d, draw);
    draw.mRefuseScreens = true;
    c->Start(0);
    EXPECT_TRUE(c->IsActive());
    c->Update(0.1f, 0.0f, nullptr);
    EXPECT_TRUE(draw.mScreenUpdates.empty());
    draw.mRefuseScreens = false;
    c->SetVisible(false);
    c->SetVisible(true); // retries the add
    EXPECT_EQ(c->mHandle, 0);
    c->SetVisible(false);
    // Only one removal is recorded although the component was hidden twice, because the first time
    // there was no handle to remove. Handle 0 is a real one; -1 marks none.
    EXPECT_EQ(draw.mScreenRemovals, std::vector<int32_t>{0});
    EXPECT_EQ(c->mHandle, -1);
    c->Release();
}

// A filter's texture id may name a built-in buffer, which must not be listed as a resource to
// load. Of the ids set here 12 is left out and 64 is listed, and kNoResource is skipped as well.
TEST(ScreenRuntime, BuiltInBuffersAreNotResources)
{
    ScreenDescription d;
    d.mMode = ScreenDescription::kModeFilterChain;
    d.mFilters.resize(4);
    d.mFilters[0].mTextureId = 12;                    // a built-in buffer
    d.mFilters[1].mTextureId = 64;                    // a texture
    // The low word alone is 3, which would look like a built-in buffer, so the whole 64-bit id has
    // to be compared.
    d.mFilters[2].mTextureId = 0x0000'0001'0000'0003; // high word set: a texture
    d.mTextures = {0x77, kNoResource};
    auto* collection = new cEffectCollection;
    collection->AddRef();
    RegisterScreenRuntimeType();
    ResourceListElement out[8];
    // The type must be registered before its entry is used. The filters' textures come out first,
    // then those of mTextures; 8 is the room in out.
    ASSERT_EQ(ComponentTypes()[9].listResources(*collection, &d, out, 8), 3u);
    EXPECT_EQ(out[0].mId, 64u);
    EXPECT_EQ(out[1].mId, 0x0000'0001'0000'0003u);
    EXPECT_EQ(out[2].mId, 0x77u);
    collection->Release();
}

// Table 1 is one sine period of height 10 over 64 entries in its second column, with zeros in the
// first: entry 16 holds 10. Table 0 is only held to the range -10 to 10 in both columns.
TEST(ShakeRuntime, TablesAndPhase)
{
    cShakeRuntime::FillTables();
    for (uint32_t k = 0; k < 64; ++k) {
        EXPECT_EQ(cShakeRuntime::Table(1)[k][0], 0.0f);
        EXPECT_NEAR(cShakeRuntime::Table(1)[k][1], 10.0 * std::sin(2.0 * M_PI * k / 64.0), 1e-5);
        EXPECT_LE(std::fabs(cShakeRuntime::Table(0)[k][0]), 10.0f);
        EXPECT_LE(std::fabs(cShakeRuntime::Table(0)[k][1]), 10.0f);
    }
    cFakeEffectsDraw draw;
    ShakeDescription d;
    d.mLength = 100.0f;
    d.mAmplitudeCurve = {1.0f};
    d.mFrequencyCurve = {0.0f};
    d.mTable = 0;
    cShakeRuntime* c = Make<cShakeRuntime>(d, draw);
    c->Start(0);
    for (int i = 0; i < 3; ++i)
        c->Update(0.5f, 0.0f, nullptr);
    ASSERT_EQ(draw.mOffsets.size(), 3u);
    EXPECT_EQ(draw.mOffsets[0], draw.mOffsets[2]); // frequency 0: one entry
    EXPECT_EQ(draw.mOffsets[0].first, cShakeRuntime::Table(0)[0][0]);
    // Phase 64 x (1 - 1/64) = 63: f = 62.015625, between entries 62 and 63.
    c->mPhase = 63.0f;
    // The running component reads the table number from the description, so the change takes
    // effect at the next update. That update adds no time, and the phase stays at 63.
    d.mTable = 1;
    c->Update(0.0f, 0.0f, nullptr);
    // The phase is scaled by 63/64 so that a full cycle of 64 ends at entry 63, the last one. Here
    // w is 0.015625, and the result lies just past entry 62: about -1.951 + 0.971 x 0.015625 =
    // -1.936.
    const float f = 63.0f / 64.0f * 63.0f, w = f - 62.0f;
    const float* e62 = cShakeRuntime::Table(1)[62];
    const float* e63 = cShakeRuntime::Table(1)[63];
    EXPECT_EQ(draw.mOffsets.back().first, 0.0f);
    EXPECT_FLOAT_EQ(draw.mOffsets.back().second, e62[1] + (e63[1] - e62[1]) * w);
    c->Release();
}

// A zero length or an empty frequency curve makes Start leave the component inactive. The same
// component starts normally once both are filled in, so a refused start leaves nothing behind that
// blocks the next.
TEST(ShakeRuntime, IdleWithoutLengthOrCurvesAndStopsAtTheEnd)
{
    cFakeEffectsDraw draw;
    ShakeDescription d;
    d.mAmplitudeCurve = {1.0f};
    d.mFrequencyCurve = {1.0f};
    cShakeRuntime* c = Make<cShakeRuntime>(d, draw);
    c->Start(0); // length 0
    EXPECT_FALSE(c->IsActive());
    d.mLength = 1.0f;
    d.mFrequencyCurve.clear();
    c->Start(0);
    EXPECT_FALSE(c->IsActive());
    d.mFrequencyCurve = {1.0f};
    c->Start(0);
    EXPECT_TRUE(c->IsActive());
    const float strength = 2.0f;
    // 23 is the number that the console command's table calls shakeStrength.
    EXPECT_TRUE(c->SetFloatParam(23, &strength, 1));
    d.mShakeAspect = 2.0f;
    d.mTable = 1;
    c->mPhase = 16.0f - 0.5f; // the update adds 0.5: entry 15.75 of the sine table
    c->Update(0.5f, 0.0f, nullptr);
    EXPECT_TRUE(c->IsActive());
    // 0.5 + 0.6 passes the length of 1, so the component goes inactive without a Stop.
    c->Update(0.6f, 0.0f, nullptr); // time reaches 1
    EXPECT_FALSE(c->IsActive());
    c->Release();
}

// The three ways a start can go: with no life it runs but leaves the camera alone, with kSelect it
// selects a mode and holds no handle, and otherwise it pushes a mode and keeps the handle for the
// pop. Having no handle is therefore not a sign of failure by itself.
TEST(CameraRuntime, StartSelectPushAndFailedPush)
{
    cRecordingCamera camera;
    cFakeEffectsDraw draw;
    draw.mCamera = &camera;
    CameraDescription d;
    d.mLife = 0.0f;
    cCameraRuntime* c = Make<cCameraRuntime>(d, draw);
    c->Start(0); // no length: nothing pushed, still running
    EXPECT_TRUE(c->IsActive());
    EXPECT_TRUE(camera.mCalls.empty());
    c->Stop(0);
    d.mFlags = cCameraRuntime::kSelect | cCameraRuntime::kSnapshotAtStart;
    d.mLife = 2.0f;
    c->Start(0); // select keeps running without a handle
    EXPECT_TRUE(c->IsActive());
    EXPECT_EQ(camera.mCalls, (std::vector<std::string>{"snapshot", "select"}));
    c->Stop(0); // nothing to pop
    EXPECT_EQ(camera.mCalls.size(), 2u);
    d.mFlags = 0;
    c->Start(0);
    EXPECT_EQ(c->mHandle, 4);
    c->Stop(0);
    EXPECT_EQ(camera.mCalls.back(), "pop");
    EXPECT_EQ(c->mHandle, -1);
    // Makes the next push fail, which must leave the component inactive, unlike the select case
    // that also has no handle.
    camera.mPushResult = -1;
    c->Start(0); // only a failed push ends the start
    EXPECT_FALSE(c->IsActive());
    c->Release();
}

// Covers a life of zero, looping, and stopping at the end, with one component restarted after its
// description is changed.
TEST(CameraRuntime, TimeLoopLensAndStopAtEnd)
{
    cRecordingCamera camera;
    cFakeEffectsDraw draw;
    draw.mCamera = &camera;
    CameraDescription d;
    d.mLife = 0.0f;
    d.mFlags = cCameraRuntime::kDriveTransform | cCameraRuntime::kDriveLens;
    d.mValue1 = 9;
    d.mCurves[cCameraRuntime::kFov] = {0.2f};
    d.mCurves[cCameraRuntime::kDistance] = {5.0f, 7.0f};
    cCameraRuntime* c = Make<cCameraRuntime>(d, draw);
    c->Start(0);
    c->Update(1.0f, 0.0f, nullptr);
    c->Update(1.0f, 0.0f, nullptr); // length 0 without 0x20: driven at time 0 every frame
    ASSERT_EQ(camera.mTransforms.size(), 2u);
    // The distance curve's value travels in the transform's scale. It is still the first key, 5.0,
    // after two updates, since time does not advance. mValue1 arrives as the transform's flags.
    EXPECT_EQ(camera.mTransforms[1].mScale, 5.0f);
    EXPECT_EQ(camera.mControl, 9u);
    // Only the field of view has a curve; the near and far clip distances without one are sent as
    // -1.
    EXPECT_EQ(camera.mLens[0], (std::vector<float>{0.2f, -1.0f, -1.0f}));
    EXPECT_TRUE(c->IsActive());
    c->Stop(0);

    d.mFlags = cCameraRuntime::kLoop;
    d.mLife = 1.0f;
    c->Start(0);
    // Looping keeps the remainder: 2.25 lives leave 0.25, not a restart from 0.
    c->Update(2.25f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(c->mTime, 0.25f);
    c->Stop(0);
    d.mFlags = cCameraRuntime::kStopAtEnd | cCameraRuntime::kSnapshotAtStop | cCameraRuntime::kDriveTransform;
    c->Start(0);
    c->Update(0.5f, 0.0f, nullptr);
    EXPECT_TRUE(c->IsActive());
    // Drops the push and the earlier transform, so the comparison below sees just what the last
    // update causes.
    camera.mCalls.clear();
    c->Update(0.75f, 0.0f, nullptr); // time 1: stops, applying the transform and a snapshot
    EXPECT_FALSE(c->IsActive());
    // The last update sends the transform twice, and the snapshot is expected before the pop,
    // while the pushed mode is still in place.
    EXPECT_EQ(camera.mCalls, (std::vector<std::string>{"transform", "transform", "snapshot", "pop"}));
    c->Release();
}

} // namespace
