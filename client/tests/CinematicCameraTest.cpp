/*
 * Flies a keyframed camera by hand-fed frame times and checks its position, field of view,
 * keyframe index and what reaches the viewer after each update. Each test queues views with
 * AddKeyframe, calls Activate, then steps Update, which glides to the target keyframe, holds there
 * and copies it in a frame of its own before aiming at the next. Further tests cover clip
 * distances and field of view read from property lists, and the vector slerp on near, right-angled
 * and opposite inputs. Small wrappers hold one reference to each camera or list for the length of
 * a test.
 */
#include "client/cameras/CinematicCamera.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "graphics/core/maths/Vector.h"
#include "client/tests/support/CameraDoubles.h"
#include "graphics/world/IViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Ids under which the tests store values and the camera looks them up; both sides must agree on
// them.
constexpr uint32_t kPropFieldOfView = 0x044C6220;
constexpr uint32_t kPropNearClip = 0x01102B20;
constexpr uint32_t kPropFarClip = 0x01102B2F;

// A property list with one reference for the test.
struct List
{
    // Takes the one reference that the destructor gives back. Don't copy a List: the copy would
    // add no reference but still release one.
    List() : mList(new cPropertyList) { mList->AddRef(); }
    ~List() { mList->Release(); }
    // The argument's C++ type picks the variant's type, so 60.0f, int32_t(900) and uint32_t(45)
    // are stored as different kinds of property.
    template <class T>
    void Set(uint32_t id, T value)
    {
        mList->SetProperty(id, ZoVariant(value));
    }
    cPropertyList* mList;
};

// Holds one reference to a new camera, as List does for its list, and takes the same care over
// copying. A null list is accepted.
struct Camera
{
    explicit Camera(cPropertyList* list) : mCamera(new cCinematicCamera(list)) { mCamera->AddRef(); }
    ~Camera() { mCamera->Release(); }
    cCinematicCamera* operator->() const { return mCamera; }
    cCinematicCamera* mCamera;
};

// Builds a keyframe with every unnamed member zeroed. The quaternion is in x, y, z, w order;
// travel and hold are in the same unit as the elapsed time given to Update.
OV::cCinematicView View(float x, float y, float z, const float q[4], float fov, float travel, float hold)
{
    OV::cCinematicView v{};
    v.mPosition = {x, y, z};
    v.mOrientation = {q[0], q[1], q[2], q[3]};
    v.mFov = fov;
    v.mTargetTime = travel;
    v.mDelayTime = hold;
    return v;
}

const float kIdentity[4] = {0, 0, 0, 1};

TEST(CinematicCamera, CastAnswersTheControllerItsOwnIdAndTheReferenceCount)
{
    Camera camera(nullptr);
    EXPECT_EQ(camera->Cast(0x029DA727), camera.mCamera);
    EXPECT_EQ(camera->Cast(0x088ACA0A), camera.mCamera);
    EXPECT_EQ(camera->Cast(0xEE3F516Eu), camera.mCamera);
    EXPECT_EQ(camera->Cast(0x06DE3415), nullptr);
    EXPECT_FALSE(camera->OnKeyDown(1, 2));
    EXPECT_FALSE(camera->Save(nullptr));
    // Starts non-zero so that the zero sum below shows GetFocus wrote to the array.
    float v[3] = {1, 2, 3};
    camera->GetFocus(v);
    EXPECT_EQ(v[0] + v[1] + v[2], 0.0f);

    ICameraController* made = CreateCinematicCamera(nullptr);
    ASSERT_NE(made, nullptr);
    auto* cinematic = static_cast<cCinematicCamera*>(made);
    cinematic->AddRef();
    // One AddRef followed by one Release reaches 0, so the factory hands the camera over with no
    // reference counted yet.
    EXPECT_EQ(cinematic->Release(), 0);
}

TEST(CinematicCamera, FieldOfViewIsReadOnlyWhileConstructing)
{
    List list;
    list.Set(kPropFieldOfView, 60.0f);
    list.Set(kPropNearClip, 0.5f);
    list.Set(kPropFarClip, int32_t(900)); // not a float: ignored
    Camera camera(list.mList);
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera->GetNearClip(), 0.5f);
    EXPECT_EQ(camera->GetFarClip(), 0.0f);
    EXPECT_EQ(camera->GetPropertyList(), list.mList);

    list.Set(kPropFieldOfView, 90.0f);
    list.Set(kPropFarClip, 800.0f);
    // Reading again picks up the new far clip but leaves the field of view at the 60 taken by the
    // constructor.
    camera->ReadProperties();
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera->GetFarClip(), 800.0f);

    // A field of view of another type reads as 0; a missing one keeps the start value.
    List uintFov;
    uintFov.Set(kPropFieldOfView, uint32_t(45));
    // The temporary camera lives until the end of the full expression, so it is released only
    // after the value has been read.
    EXPECT_EQ(Camera(uintFov.mList)->GetFieldOfView(), 0.0f);
    List none;
    EXPECT_EQ(Camera(none.mList)->GetFieldOfView(), 0.0f);
}

TEST(CinematicCamera, LoadTakesTheListOfTheInstance)
{
    KernelTest::FakePropertyManager manager;
    auto* stored = new cPropertyList;
    // The 7 here is the instance that LoadFromKey(7) finds below.
    stored->SetResourceKey({7, 0, 0x40410100});
    stored->SetProperty(kPropNearClip, ZoVariant(2.0f));
    stored->SetProperty(kPropFieldOfView, ZoVariant(70.0f));
    manager.Add(stored);

    List first;
    first.Set(kPropNearClip, 1.0f);
    Camera camera(first.mList);
    camera->LoadFromKey(99); // unknown: nothing changes
    EXPECT_EQ(camera->GetPropertyList(), first.mList);
    camera->LoadFromKey(7);
    EXPECT_EQ(camera->GetPropertyList(), stored);
    EXPECT_EQ(camera->GetNearClip(), 2.0f);
    // The stored list holds 70, but loading doesn't read the field of view, and the first list had
    // none.
    EXPECT_EQ(camera->GetFieldOfView(), 0.0f);
    EXPECT_EQ(stored->GetRefCount(), 2); // the manager's and the camera's
}

// A single keyframe gives no flight: the camera keeps its starting view at the origin, yet Update
// still sends clips, field of view and transform to the viewer.
TEST(CinematicCamera, OneKeyframeNeitherMovesNorSnaps)
{
    List list;
    list.Set(kPropNearClip, 0.25f);
    list.Set(kPropFarClip, 500.0f);
    Camera camera(list.mList);
    camera->AddKeyframe(View(5, 6, 7, kIdentity, 30, 10, 10));
    camera->Activate();
    EXPECT_FALSE(camera->IsMoving());
    cRecordingViewer viewer;
    camera->Update(16, &viewer);
    float p[3];
    camera->GetViewPoint(p);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(viewer.mLog, (std::vector<std::string>{"near 0.250000", "far 500.000000", "fov 0.000000", "transform"}));
    const uint16_t count = camera->GetTransform().mChangeCount;
    camera->Update(16, &viewer);
    EXPECT_EQ(camera->GetTransform().mChangeCount, count); // the same view assigns nothing new
}

TEST(CinematicCamera, PlaysHoldTravelHoldSnap)
{
    Camera camera(nullptr);
    const float s = std::sqrt(0.5f);
    // A turn of 90 degrees about Z: the sine and cosine of half the angle, 45 degrees, are both
    // sqrt(0.5).
    const float quarterZ[4] = {0, 0, s, s};
    camera->AddKeyframe(View(10, 0, 0, kIdentity, 40, 100, 50));
    camera->AddKeyframe(View(20, 0, 0, quarterZ, 60, 200, 30));
    camera->Activate();
    ASSERT_TRUE(camera->IsMoving());
    cRecordingViewer viewer;
    struct Step
    {
        uint32_t elapsed;
        float x;
        int32_t index;
        bool moving;
    };
    // A: travel 100 (already there), hold 50, snap; B: travel 200 with the third frame
    // overshooting by half (t = 1.5), hold 30, snap onto B.
    const Step steps[] = {{50, 10, 0, true},   {50, 10, 0, true},  {50, 10, 0, true},  {50, 10, 1, true},
                          {50, 12.5f, 1, true}, {50, 15, 1, true},  {150, 22.5f, 1, true}, {50, 22.5f, 1, true},
                          {50, 20, 2, false},  {50, 20, 2, false}};
    int n = 0;
    // Time spent in a copying frame isn't carried over: frame 3 reaches index 1, and frame 4
    // starts the glide at 50/200, so x = 10 + 0.25 * 10 = 12.5. Frame 6 brings the total to
    // 250/200 = 1.25 and x to 22.5, as the glide isn't clamped; the copy in frame 8 brings it back
    // to 20.
    for (const Step& step : steps)
    {
        camera->Update(step.elapsed, &viewer);
        float p[3];
        camera->GetViewPoint(p);
        EXPECT_FLOAT_EQ(p[0], step.x) << "frame " << n;
        EXPECT_EQ(camera->GetKeyframeIndex(), step.index) << "frame " << n;
        EXPECT_EQ(camera->IsMoving(), step.moving) << "frame " << n;
        EXPECT_FLOAT_EQ(viewer.mTransform.mPosition[0], step.x) << "frame " << n;
        if (n == 4)
        {
            // A quarter of the way: field of view 45, a turn of 22.5 degrees about Z.
            EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 45.0f);
            // Sine and cosine of 11.25 degrees, half of the 22.5 degree turn.
            EXPECT_NEAR(camera->GetOrientation()[2], 0.19509032f, 1e-6f);
            EXPECT_NEAR(camera->GetOrientation()[3], 0.98078528f, 1e-6f);
        }
        ++n;
    }
    EXPECT_TRUE(camera->IsFinished());
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
    EXPECT_NEAR(viewer.mTransform.mRotation[1], 1.0f, 1e-6f); // x turned onto y

    // Deactivate empties the flight: activating again leaves the camera still.
    camera->Deactivate();
    EXPECT_EQ(camera->GetKeyframeCount(), 0u);
    camera->Activate();
    EXPECT_FALSE(camera->IsMoving());
}

// Positions on opposite sides of the origin are 180 degrees apart, where the usual arc formula
// divides by a sine of zero.
TEST(CinematicCamera, OppositePositionsStayFinite)
{
    Camera camera(nullptr);
    camera->AddKeyframe(View(10, 0, 0, kIdentity, 40, 0, 0));
    camera->AddKeyframe(View(-10, 0, 0, kIdentity, 40, 100, 0));
    camera->Activate();
    camera->Update(1, nullptr); // snap onto the first
    // Steps of 25 out of 100 test a quarter, half, three quarters and the whole of the glide.
    for (int i = 0; i < 4; ++i)
    {
        camera->Update(25, nullptr);
        float p[3];
        camera->GetViewPoint(p);
        for (float c : p)
            EXPECT_TRUE(std::isfinite(c)) << i;
    }
}

TEST(SlerpVector3, LinearNearbyArcFartherFiniteOpposite)
{
    const float kDeg = 3.14159265f / 180.0f;
    const float a[3] = {1, 0, 0};
    const float b3[3] = {std::cos(3 * kDeg), std::sin(3 * kDeg), 0};
    float out[3];
    SlerpVector3(out, a, b3, 0.5f);
    // At 3 degrees the halfway x is 0.999315 on the straight line but 0.999657 on the arc, far
    // enough apart for this comparison to tell them.
    EXPECT_FLOAT_EQ(out[0], (1 + b3[0]) * 0.5f); // straight line, inside the arc
    EXPECT_FLOAT_EQ(out[1], b3[1] * 0.5f);

    const float b90[3] = {0, 1, 0};
    SlerpVector3(out, a, b90, 0.5f);
    EXPECT_NEAR(out[0], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(out[1], std::sqrt(0.5f), 1e-6f);
    SlerpVector3(out, a, b90, 0.0f);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    SlerpVector3(out, a, b90, 1.0f);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);

    // Opposite: through the perpendicular (0, -1, 0) of a.
    const float minusA[3] = {-1, 0, 0};
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        SlerpVector3(out, a, minusA, t);
        for (float c : out)
            EXPECT_TRUE(std::isfinite(c)) << t;
        EXPECT_NEAR(Vector3Length(out), 1.0f, 1e-5f) << t;
    }
    // Halfway pins the side taken: either perpendicular would have unit length, but only (0, -1,
    // 0) passes.
    SlerpVector3(out, a, minusA, 0.5f);
    EXPECT_NEAR(out[1], -1.0f, 1e-6f);
    SlerpVector3(out, a, minusA, 1.0f);
    EXPECT_NEAR(out[0], -1.0f, 1e-6f);
}

} // namespace

namespace {

TEST(CinematicCamera, KeyframesWithoutGlideTimeJump)
{
    Camera camera(nullptr);
    camera->AddKeyframe(View(1, 0, 0, kIdentity, 30, 0, 0));
    camera->AddKeyframe(View(2, 0, 0, kIdentity, 40, 0, 100));
    camera->AddKeyframe(View(3, 0, 0, kIdentity, 50, 0, 0));
    camera->Activate();
    cRecordingViewer viewer;
    // Each advance copies the keyframe reached and targets the next; the next frame skips the
    // empty glide straight to the hold.
    const struct
    {
        float x;
        int32_t index;
    } frames[] = {{1, 1}, {1, 1}, {2, 2}, {3, 3}}; // frame 2 holds at keyframe 1
    // With 100 per frame, the second keyframe's hold of 100 takes all of frame 2, so its copy
    // comes in frame 3. The third has neither glide nor hold and is copied on the very next frame.
    for (const auto& f : frames)
    {
        camera->Update(100, &viewer);
        EXPECT_EQ(viewer.mTransform.mPosition[0], f.x);
        EXPECT_EQ(camera->GetKeyframeIndex(), f.index);
    }
    EXPECT_TRUE(camera->IsFinished());
    EXPECT_FALSE(camera->IsMoving());

    // Finished: the last view goes to the viewer every frame.
    for (int i = 0; i < 3; ++i)
    {
        // Cleared on each pass so the comparison sees one frame's calls, in order.
        viewer.mLog.clear();
        camera->Update(16, &viewer);
        EXPECT_EQ(viewer.mLog, (std::vector<std::string>{"near 0.000000", "far 0.000000", "fov 50.000000", "transform"}));
        EXPECT_EQ(viewer.mTransform.mPosition[0], 3.0f);
    }
}

} // namespace
