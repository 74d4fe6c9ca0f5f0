/*
 * Checks how the game camera turns settings, input and world answers into a view. Setters, modes,
 * presets and input change target values; each update moves the current values towards them by
 * rate times elapsed seconds, and an active camera then hands the result to the viewer. A scripted
 * world answers the camera's ray, ground, follow and far distance queries, and a recording viewer
 * logs what it receives. A camera has to be activated before an update passes anything on, and one
 * that follows or orbits something in the world needs its world set before the mode is chosen.
 */
#include "client/cameras/GameCamera.h"
#include "client/game/GameplaySettings.h"
#include "client/cameras/ICameraWorld.h"
#include "client/tests/support/CameraDoubles.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Degrees to radians: the camera keeps pitch and yaw in radians, while its setters, presets and
// property list take degrees.
constexpr float kDeg = 3.14159265358979f / 180.0f;

// A world with one scripted ray hit, one ground plane z = mGroundZ, a far distance and one
// followed object.
class cScriptedCameraWorld final : public ICameraWorld
{
public:
    bool RayCast(const float origin[3], const float direction[3], float, float hit[3]) override
    {
        // Recorded before the hit is decided, so a test can count casts that miss as well.
        mRays.push_back({origin[0], origin[1], origin[2], direction[0], direction[1], direction[2]});
        if (!mRayHits)
            return false;
        for (int i = 0; i < 3; ++i)
            hit[i] = mRayHit[i];
        return true;
    }
    // Projects the point straight up or down onto the plane z = mGroundZ, with an upward normal,
    // and succeeds for every point.
    bool GetGround(const float point[3], float ground[3], float normal[3]) override
    {
        ground[0] = point[0];
        ground[1] = point[1];
        ground[2] = mGroundZ;
        normal[0] = normal[1] = 0;
        normal[2] = 1;
        return true;
    }
    bool GetLevelFarDistance(const float[3], float& distance) override
    {
        distance = mFar;
        // A distance of 0 stands for a level that gives none: it is written, but the result is
        // false.
        return mFar > 0;
    }
    bool GetFollowPoint(uint32_t handle, float position[3], float lookAtOffset[3]) override
    {
        // One handle is known; for another the outputs stay untouched.
        if (handle != mHandle)
            return false;
        for (int i = 0; i < 3; ++i)
        {
            position[i] = mPosition[i];
            lookAtOffset[i] = mOffset[i];
        }
        return true;
    }
    // The same handle GetFollowPoint accepts, so following the local player finds its object.
    uint32_t GetLocalPlayerObjectId() override { return mHandle; }

    bool mRayHits = false;
    float mRayHit[3] = {};
    float mGroundZ = 0;
    float mFar = 0;
    uint32_t mHandle = 42;
    float mPosition[3] = {};
    float mOffset[3] = {};
    std::vector<std::vector<float>> mRays;
};

// Holds one reference to a new camera for the length of a scope. A world declared before it is
// destroyed after it, so the camera's pointer to that world stays valid to the end.
struct Held
{
    explicit Held(cPropertyList* list = nullptr) : mCamera(new cGameCamera(list)) { mCamera->AddRef(); }
    ~Held() { mCamera->Release(); }
    cGameCamera* operator->() const { return mCamera; }
    cGameCamera* mCamera;
};

TEST(GameCamera, Defaults)
{
    Held camera;
    // 5 degrees; the upper limit below is 85 degrees.
    EXPECT_NEAR(camera->GetPitchLimits()[0], 0.08727f, 1e-5f);
    EXPECT_NEAR(camera->GetPitchLimits()[1], 1.4835f, 1e-4f);
    EXPECT_EQ(camera->GetDistanceLimits()[0], 8.0f);
    EXPECT_EQ(camera->GetDistanceLimits()[1], 24.0f);
    EXPECT_EQ(camera->Distance().mCurrent, 10.0f);
    EXPECT_EQ(camera->Fov().mCurrent, -1.0f);
    EXPECT_EQ(camera->Fov().mRate, 2500.0f);
    // Compared after a static_cast, because a base class pointer can differ in address from the
    // pointer to the whole camera.
    EXPECT_EQ(camera->Cast(0x029DA727), static_cast<ICameraController*>(camera.mCamera));
    EXPECT_EQ(camera->Cast(0x06DE3415), static_cast<IGameCameraController*>(camera.mCamera));
    // An id the camera does not serve gives null.
    EXPECT_EQ(camera->Cast(0x088ACA0A), nullptr);

    // fov -1 leaves the viewer's field of view alone; the manager's Update is the camera's step.
    cRecordingViewer viewer;
    camera->Activate();
    camera->Update(16, &viewer);
    EXPECT_EQ(viewer.mLog, (std::vector<std::string>{"near 1.000000", "far 10000.000000", "transform"}));
}

// Properties are read when the camera is built, angles in degrees. The inner scope destroys the
// camera before the test lets go of its own reference to the list.
TEST(GameCamera, PropertyListSetsValuesLimitsAndRates)
{
    cPropertyList* list = new cPropertyList;
    list->AddRef();
    list->SetProperty(0x00C7C4FB, ZoVariant(15.0f));   // distance
    list->SetProperty(0x00C7C4FC, ZoVariant(30.0f));   // pitch, degrees
    list->SetProperty(0x00FE243B, ZoVariant(10.0f));   // pitch limit low
    list->SetProperty(0x00FE2437, ZoVariant(40.0f));   // distance limit high
    list->SetProperty(0x4342094B, ZoVariant(7.0f));    // distance rate
    list->SetProperty(0x01102B2F, ZoVariant(900.0f));  // far clip
    {
        Held camera(list);
        EXPECT_EQ(camera->Distance().mTarget, 15.0f);
        EXPECT_NEAR(camera->Pitch().mCurrent, 30.0f * kDeg, 1e-6f);
        EXPECT_NEAR(camera->GetPitchLimits()[0], 10.0f * kDeg, 1e-6f);
        EXPECT_EQ(camera->GetDistanceLimits()[1], 40.0f);
        EXPECT_EQ(camera->Distance().mRate, 7.0f);
        EXPECT_EQ(camera->GetFarClip(), 900.0f);

        // A later load without reset keeps the view values.
        list->SetProperty(0x00C7C4FB, ZoVariant(20.0f));
        camera->LoadParameters(false);
        EXPECT_EQ(camera->Distance().mTarget, 15.0f);
        // Reading the properties directly does take the changed distance over, unlike the load
        // without reset above.
        camera->ReadProperties();
        EXPECT_EQ(camera->Distance().mTarget, 20.0f);
    }
    list->Release();
}

// An update covers the fraction rate * seconds of the remaining way, and from 1 on the value lands
// exactly on its target. That allows the exact comparisons here.
TEST(GameCamera, ValuesSnapWhenRateTimesDtReachesOne)
{
    Held camera;
    camera->Activate();
    // With false as the last argument only the target moves; the current value waits for the
    // updates.
    camera->SetCameraFOV(60, 60, false);
    camera->SetCameraPitch(40, 40, false, true);
    camera->SetCameraYaw(90, 90, false);
    camera->SetCameraDistance(20, 20, false, true);
    const float focus[3] = {1, 2, 3};
    camera->SetTargetPosition(focus, focus, false);
    camera->UpdateView(1, nullptr); // fov: 2500 x 0.001 = 2.5
    EXPECT_EQ(camera->Fov().mCurrent, 60.0f);
    // At a rate of 2.5 one millisecond covers 0.0025 of the way.
    EXPECT_NE(camera->Distance().mCurrent, 20.0f);
    camera->UpdateView(400, nullptr); // 2.5 x 0.4 = 1
    EXPECT_EQ(camera->Distance().mCurrent, 20.0f);
    EXPECT_NEAR(camera->Pitch().mCurrent, 40 * kDeg, 1e-6f);
    EXPECT_NEAR(camera->Yaw().mCurrent, 90 * kDeg, 1e-6f);
    EXPECT_EQ(camera->Focus().mCurrent[2], 3.0f);
}

TEST(GameCamera, PlainValuesMoveByTheirFraction)
{
    Held camera;
    camera->Activate();
    camera->SetCameraDistance(20, 20, false, true);
    camera->UpdateView(200, nullptr); // x = 0.5: 10 + 10 x 0.5
    EXPECT_FLOAT_EQ(camera->Distance().mCurrent, 15.0f);
    // Closer than the minimum step 0.001: by at most 0.001 x 0.5.
    camera->SetCameraDistance(15.0008f, 15.0008f, false, false);
    camera->UpdateView(200, nullptr);
    EXPECT_NEAR(camera->Distance().mCurrent, 15.0005f, 2e-6f);
}

// From 170 to -170 the short way is 20 degrees through 180. Plain interpolation would go 340
// degrees back through 0 and stand at 0 halfway.
TEST(GameCamera, YawTurnsTheShortWayRound)
{
    Held camera;
    camera->Activate();
    camera->SetCameraYaw(170, 170, true);
    camera->SetCameraYaw(-170, -170, false);
    camera->UpdateView(200, nullptr); // halfway along the 20-degree arc
    // Halfway is 180 or -180, which are the same direction, so the sign is dropped.
    EXPECT_NEAR(std::fabs(camera->GetCameraYaw()), 180.0f, 1e-3f);
    camera->UpdateView(1000, nullptr);
    EXPECT_NEAR(camera->GetCameraYaw(), -170.0f, 1e-3f);
}

// The lag lasts 1235 ms and is used up by the time passed to the updates: 1234 leaves 1, and one
// more ends it. Until then a new target position is dropped rather than queued, so it has to be
// set again afterwards.
TEST(GameCamera, TargetPositionIsIgnoredDuringTheFollowLag)
{
    Held camera;
    camera->Activate();
    camera->StartFollowLag();
    const float p[3] = {5, 5, 5};
    // Even the immediate form is refused during the lag.
    camera->SetTargetPosition(p, p, true);
    EXPECT_EQ(camera->Focus().mTarget[0], 0.0f);
    camera->UpdateView(1234, nullptr);
    camera->SetTargetPosition(p, p, true);
    EXPECT_EQ(camera->Focus().mTarget[0], 0.0f) << "1 ms of lag left";
    camera->UpdateView(1, nullptr);
    EXPECT_EQ(camera->GetFollowLag(), 0.0f);
    camera->SetTargetPosition(p, p, true);
    EXPECT_EQ(camera->Focus().mCurrent[0], 5.0f);
}

// The floors apply to the current values after the step: 2500 x 0.016 = 40 snaps the field of view
// to its target of 1, and the floor then lifts it to 5.
TEST(GameCamera, FovAndNearClipHaveFloors)
{
    Held camera;
    camera->Activate();
    camera->SetCameraFOV(1, 1, false);
    camera->UpdateView(16, nullptr);
    EXPECT_EQ(camera->Fov().mCurrent, 5.0f);
    EXPECT_EQ(camera->NearClip().mCurrent, 1.0f); // its target is 0
}

// A held camera keeps feeding the viewer but does not step its values; an inactive one sends
// nothing, held or not.
TEST(GameCamera, HoldPassesTheLastValuesOnly)
{
    Held camera;
    camera->Activate();
    camera->SetCameraFOV(50, 50, true);
    camera->UpdateView(16, nullptr);
    camera->SetHold(true);
    camera->SetCameraDistance(20, 20, false, true);
    cRecordingViewer viewer;
    // Without the hold, one second at rate 2.5 would bring the distance to 20.
    camera->UpdateView(1000, &viewer);
    EXPECT_EQ(camera->Distance().mCurrent, 10.0f);
    EXPECT_EQ(viewer.mLog, (std::vector<std::string>{"near 1.000000", "far 10000.000000", "fov 50.000000", "transform"}));
    camera->Deactivate();
    viewer.mLog.clear();
    // Released, so that being inactive is the one reason left for the empty log.
    camera->SetHold(false);
    camera->UpdateView(16, &viewer);
    EXPECT_TRUE(viewer.mLog.empty()) << "inactive";
}

TEST(GameCamera, TransformLooksAtTheFocusFromAbove)
{
    Held camera;
    camera->Activate();
    camera->SetCameraPitch(45, 45, true, true);
    camera->SetCameraYaw(0, 0, true);
    const float focus[3] = {1, 2, 0};
    camera->SetTargetPosition(focus, focus, true);
    cRecordingViewer viewer;
    camera->UpdateView(16, &viewer);
    // forward = (0, cos 45, -sin 45): the eye is 10 back along it.
    EXPECT_NEAR(viewer.mTransform.mPosition[0], 1.0f, 1e-5f);
    // The default distance of 10 splits at 45 degrees into 10 x 0.7071 back along y and as much up
    // along z.
    EXPECT_NEAR(viewer.mTransform.mPosition[1], 2.0f - 7.0710678f, 1e-5f);
    EXPECT_NEAR(viewer.mTransform.mPosition[2], 7.0710678f, 1e-5f);
    // Row 1 of the rotation is the forward direction, so element 5 is its z part, -sin 45.
    EXPECT_NEAR(viewer.mTransform.mRotation[5], -0.70710678f, 1e-6f);
}

// The state takes exactly 48 bytes, and neither saving nor loading needs an active camera.
TEST(GameCamera, SaveLoadRoundTripsAndAShortStreamChangesNothing)
{
    Held camera;
    camera->SetCameraPitch(30, 30, true, true);
    camera->SetCameraYaw(-60, -60, true);
    camera->SetCameraDistance(12, 12, true, true);
    camera->SetCameraFOV(55, 55, true);
    const float focus[3] = {1, 2, 3};
    camera->SetTargetPosition(focus, focus, true);
    uint8_t bytes[48] = {};
    Zo::IO::MemoryStream stream(bytes, sizeof bytes, true, false);
    ASSERT_TRUE(camera->Save(&stream));
    // Big-endian floats: the focus x 1.0f first.
    EXPECT_EQ(bytes[0], 0x3F);
    // 1.0f is 0x3F800000, so the high byte 0x3F comes first and 0x80 second.
    EXPECT_EQ(bytes[1], 0x80);

    Held other;
    // Saving left the position at the end of the stream; loading has to start from the front.
    stream.SetPosition(0);
    ASSERT_TRUE(other->Load(&stream));
    EXPECT_EQ(other->Focus().mTarget[1], 2.0f);
    // Targets are checked as well as current values: were a target not restored, the next update
    // would move the view away from what was loaded.
    EXPECT_EQ(other->Pitch().mTarget, camera->Pitch().mCurrent);
    EXPECT_EQ(other->Yaw().mCurrent, camera->Yaw().mCurrent);
    EXPECT_EQ(other->Distance().mCurrent, 12.0f);
    EXPECT_EQ(other->Fov().mTarget, 55.0f);
    EXPECT_EQ(other->GetFarClip(), camera->GetFarClip());
    // The transform already matches after the load, without an update in between.
    EXPECT_EQ(other->GetTransform().mPosition[2], camera->GetTransform().mPosition[2]);

    Held untouched;
    // 47 bytes hold a complete focus and distance, yet none of it may be applied when the read
    // falls short.
    Zo::IO::MemoryStream shortStream(bytes, sizeof bytes - 1, true, false);
    EXPECT_FALSE(untouched->Load(&shortStream));
    EXPECT_EQ(untouched->Distance().mCurrent, 10.0f);
    EXPECT_EQ(untouched->Focus().mCurrent[0], 0.0f);
}

TEST(GameCamera, ModesChooseLimitsAndInput)
{
    cScriptedCameraWorld world;
    Held camera;
    camera->SetWorld(&world);
    camera->Activate();

    // Orbit: the focus becomes the point the camera looks at.
    world.mRayHits = true;
    world.mRayHit[0] = 3;
    // The ray is cast on entering the mode, so its answer has to be set up first. Exactly one cast
    // is expected.
    camera->SetMode(cGameCamera::kModeOrbit);
    EXPECT_EQ(camera->GetRotateMode(), 1);
    EXPECT_EQ(camera->Focus().mCurrent[0], 3.0f);
    ASSERT_EQ(world.mRays.size(), 1u);

    // Rotate input moves the targets; pitch stays within its limits.
    camera->AddRotateInput(-2.0f, 0.5f, 0);
    // A step of 0 ms applies pending input to the targets while leaving the current values no time
    // to move.
    camera->UpdateView(0, nullptr);
    // Negative input raises the pitch, and 2 radians exceed what the limits leave, so it stops at
    // 85 degrees. The yaw has no such limit and takes the full 0.5.
    EXPECT_NEAR(camera->Pitch().mTarget, 85 * kDeg, 1e-5f);
    EXPECT_NEAR(camera->Yaw().mTarget, 0.5f, 1e-6f);

    // Move input: a quarter of the amount along the camera's axes.
    camera->SetCameraPitch(5, 5, true, true);
    camera->SetCameraYaw(0, 0, true);
    camera->UpdateView(0, nullptr);
    // Read after the turn is applied, so the difference comes from the move input alone: 4 x 0.25
    // = 1 along +x, which is the right axis at yaw 0.
    const float before = camera->Focus().mTarget[0];
    camera->AddMoveInput(4, 0, 0);
    camera->UpdateView(0, nullptr);
    EXPECT_NEAR(camera->Focus().mTarget[0], before + 1.0f, 1e-5f);

    // Free camera on the ground: the mode-2 distance limits (0, 0 here) and second pitch ones.
    camera->SetMode(cGameCamera::kModeFreeGround);
    EXPECT_EQ(camera->GetZoomMode(), 2);
    EXPECT_EQ(camera->GetDistanceLimits()[1], 0.0f);
    camera->SetMode(cGameCamera::kModeFollowObject);
    // The limits belong to the mode: leaving the free camera brings the normal range back.
    EXPECT_EQ(camera->GetDistanceLimits()[1], 24.0f);
    EXPECT_TRUE(camera->IsFollowing());
}

TEST(GameCamera, FollowsAnObjectAndTakesTheLevelFarDistance)
{
    cScriptedCameraWorld world;
    world.mPosition[0] = 7;
    world.mFar = 500;
    Held camera;
    camera->SetWorld(&world);
    camera->Activate();
    camera->SetMode(cGameCamera::kModeFollowObject);
    camera->SetFollowCameraOnObject(42, false);
    // One second at rate 2.5 is enough to snap the focus to the object.
    camera->UpdateView(1000, nullptr);
    EXPECT_EQ(camera->Focus().mCurrent[0], 7.0f);
    EXPECT_EQ(camera->GetFarClip(), 500.0f);
    // A far distance that does not exceed the near clip would leave no visible depth, so it is
    // ignored and the last good one stays.
    world.mFar = 0.5f; // not beyond the near clip
    camera->UpdateView(16, nullptr);
    EXPECT_EQ(camera->GetFarClip(), 500.0f);
}

// The camera settings are global, so a preset changed by one test is reset before the next one
// runs.
struct PresetTest : ::testing::Test
{
    void TearDown() override { ResetGameplaySettings(); }
};

TEST_F(PresetTest, ZoomedValueOf1000KeepsTheNormalValue)
{
    cScriptedCameraWorld world;
    Held camera;
    camera->SetWorld(&world);
    camera->Activate();
    camera->FollowLocalPlayer();
    EXPECT_EQ(camera->GetTranslateMode(), 4);
    EXPECT_EQ(camera->GetZoomMode(), 3);
    EXPECT_NEAR(camera->Pitch().mNear, 45 * kDeg, 1e-6f);
    // The zoom is limited to the preset's range, which runs from 20 to 20 here, so the input
    // cannot move the distance.
    camera->AddZoomInput(-10);
    camera->UpdateView(16, nullptr);
    EXPECT_NEAR(camera->Pitch().mTarget, 45 * kDeg, 1e-6f);
    EXPECT_EQ(camera->Fov().mTarget, 45.0f);
    EXPECT_EQ(camera->Distance().mTarget, 20.0f) << "near and far distance are both 20";
}

TEST_F(PresetTest, ZoomInterpolatesThePresetAndAnEmptyRangeKeepsTheFarValues)
{
    // A reference into the global settings, so the changes must come before FollowLocalPlayer puts
    // the preset to use.
    cCameraPreset& preset = GetCameraSettings().mPresets[cCameraSettings::kPresetDefault];
    preset.mZoomedPitch = 25;
    preset.mZoomedDistance = 10;
    preset.mZoomedStartDistance = 20;
    cScriptedCameraWorld world;
    Held camera;
    camera->SetWorld(&world);
    camera->Activate();
    camera->FollowLocalPlayer();
    camera->AddZoomInput(-5); // distance 15: f = (15 - 10) / (20 - 10)
    camera->UpdateView(0, nullptr);
    // Fraction 0.5 lies midway between the zoomed pitch 25 and the normal 45: 25 + 0.5 x 20 = 35.
    EXPECT_NEAR(camera->Pitch().mTarget, 35 * kDeg, 1e-5f);

    preset.mZoomedStartDistance = 10; // equal to the near distance
    // A new camera, so the changed preset is met without any zoom left over from the first one.
    Held flat;
    flat->SetWorld(&world);
    flat->Activate();
    flat->FollowLocalPlayer();
    flat->AddZoomInput(-5);
    flat->UpdateView(0, nullptr);
    // Dividing by the empty range 10 - 10 would give infinity or NaN and spread into pitch and
    // focus. The fraction is 1 instead, which selects the far values.
    EXPECT_EQ(flat->GetZoomFraction(), 1.0f);
    EXPECT_NEAR(flat->Pitch().mTarget, 45 * kDeg, 1e-5f);
    EXPECT_TRUE(std::isfinite(flat->Focus().mTarget[0]));
}

// Angles come back in radians as x, y, z. When the x axis maps onto z, turns about x and z share
// one axis and cannot be told apart, so z is set to 0 and x carries the whole turn.
TEST(GameCameraEuler, DegenerateBranchWhenXMapsOntoZ)
{
    // A quarter turn about Y: row 0 (the x axis) becomes (0, 0, -1), so s = 0.
    Matrix3 m;
    const float rows[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 9; ++i)
        m[i] = rows[i];
    float e[3];
    EulerFromMatrix(m, e);
    EXPECT_EQ(e[2], 0.0f);
    EXPECT_NEAR(e[0], 0.0f, 1e-6f);            // atan2(-m21, m11) = atan2(0, 1)
    EXPECT_NEAR(e[1], 90.0f * kDeg, 1e-6f);    // atan2(-m02, 0)

    // A quarter turn about X stays in the regular branch: x = atan2(m12, m22) = 90 degrees.
    const float aboutX[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    // Every element is overwritten, so nothing of the first matrix remains.
    for (int i = 0; i < 9; ++i)
        m[i] = aboutX[i];
    EulerFromMatrix(m, e);
    EXPECT_NEAR(e[0], 90.0f * kDeg, 1e-6f);
    EXPECT_NEAR(e[1], 0.0f, 1e-6f);
    EXPECT_NEAR(e[2], 0.0f, 1e-6f);
}

TEST(GameCameraEuler, SetFromTransformRebuildsTheSameView)
{
    Held source;
    source->SetCameraPitch(30, 30, true, true);
    source->SetCameraYaw(120, 120, true);
    // At distance 0 the eye and the focus coincide, which suits a transform: it holds a position
    // but no distance to a focus.
    source->SetCameraDistance(0, 0, true, false);
    // Refers to the source's own transform, so the source has to stay alive and unchanged until
    // the last comparison.
    const Transform& t = source->GetTransform();
    Held copy;
    copy->SetFromTransform(t.mPosition, t.mRotation, 50, 2, 300);
    EXPECT_NEAR(copy->GetCameraPitch(), 30.0f, 1e-3f);
    EXPECT_NEAR(copy->GetCameraYaw(), 120.0f, 1e-3f);
    EXPECT_EQ(copy->Fov().mCurrent, 50.0f);
    EXPECT_EQ(copy->GetFarClip(), 300.0f);
    // Pitch and yaw alone would not reveal a roll; comparing all nine elements does.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(copy->GetTransform().mRotation[i], t.mRotation[i], 1e-5f) << i;
}

} // namespace

namespace {

TEST(GameCamera, HeldArrowKeysPanTheFocusAtTheTranslationSensitivity)
{
    // No world is set, so entering orbit mode leaves the focus at the origin and the x target
    // starts from 0.
    Held camera;
    camera->Activate();
    camera->SetMode(cGameCamera::kModeOrbit); // free movement; yaw 0: right is +x, forward +y
    // The return value tells whether the key was taken.
    EXPECT_FALSE(camera->OnKeyDown('W', 0)) << "only the arrow keys are taken";
    EXPECT_TRUE(camera->OnKeyDown(37, 0)); // left
    // One second: 6 (the default sensitivity) x 1 s of input moves the target 0.25 x 6 = 1.5
    // to the left; the focus rate 2.5 x 1 s snaps the current value to it.
    camera->Update(1000, nullptr);
    // Update, unlike the bare UpdateView in the tests above, is given the time that turns held
    // keys into move input.
    EXPECT_FLOAT_EQ(camera->Focus().mTarget[0], -1.5f);
    EXPECT_FLOAT_EQ(camera->Focus().mCurrent[0], -1.5f);
    EXPECT_FLOAT_EQ(camera->Focus().mTarget[1], 0.0f);
    // Up and left together: 0.25 x 6 x 0.5 s = 0.75 along each axis.
    EXPECT_TRUE(camera->OnKeyDown(38, 0));
    // The left key is still down, so x goes on from -1.5 to -2.25 while y starts from 0.
    camera->Update(500, nullptr);
    EXPECT_FLOAT_EQ(camera->Focus().mTarget[0], -2.25f);
    EXPECT_FLOAT_EQ(camera->Focus().mTarget[1], 0.75f);
    // Released keys stop it; deactivation forgets keys still held.
    EXPECT_TRUE(camera->OnKeyUp(37, 0));
    EXPECT_TRUE(camera->OnKeyUp(38, 0));
    camera->Update(500, nullptr);
    EXPECT_FLOAT_EQ(camera->Focus().mTarget[0], -2.25f);
    EXPECT_TRUE(camera->OnKeyDown(39, 0));
    // No key-up arrives for the right arrow here. Were it still counted as held, the last update
    // would move x by 0.75 to -1.5.
    camera->Deactivate();
    camera->Activate();
    camera->Update(500, nullptr);
    EXPECT_FLOAT_EQ(camera->Focus().mTarget[0], -2.25f);
}

} // namespace
