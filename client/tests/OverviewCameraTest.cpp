/*
 * Drives the overview camera directly through its messages, key and mouse handlers, then reads
 * back its eased values and the transform it writes. Most inputs change a target, while the snap
 * messages also change the current value; Update then moves current towards target by rate times
 * seconds, at a default rate of 2.5. Zoom level, yaw index and pitch blend choose those targets
 * from lists that come from a property list or from defaults. Small helpers own the
 * reference-counted camera and list and build the message payloads, so each test starts from a
 * freshly made camera.
 */
#include "client/cameras/OverviewCamera.h"

#include "client/cameras/CameraMessages.h"
#include "client/tests/support/CameraDoubles.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

namespace M = CameraMessages;
// Radians per degree: the lists and messages give angles in degrees, while the yaw and pitch read
// back are in radians.
constexpr float kDeg = 0.017453292f;

// Owns one reference to a camera for the length of a test. Initialize fills the lists and resets
// the camera, and its expected answer is false even on success. Passing false for the second
// argument leaves the lists empty.
struct Held
{
    explicit Held(cPropertyList* list = nullptr, bool initialize = true) : mCamera(new cOverviewCamera(list))
    {
        mCamera->AddRef();
        if (initialize)
        {
            EXPECT_FALSE(mCamera->Initialize(nullptr));
        }
    }
    ~Held() { mCamera->Release(); }
    cOverviewCamera* operator->() const { return mCamera; }
    cOverviewCamera* mCamera;
};

// Owns one reference to a property list. Where a test declares a List before its Held, reverse
// destruction order lets the camera go first.
struct List
{
    List() : mList(new cPropertyList) { mList->AddRef(); }
    ~List() { mList->Release(); }
    void Floats(uint32_t id, std::initializer_list<float> values)
    {
        const std::vector<float> v(values);
        // An empty initializer stores an array of count 0, which differs from leaving the property
        // out. A failed ASSERT here only leaves this helper, not the calling test.
        ASSERT_TRUE(cPropertyList::SetArrayFloat(mList, id, uint32_t(v.size()), v.data()));
    }
    cPropertyList* mList;
};

// A camera message with the given floats (one slot each).
bool Send(cOverviewCamera* camera, uint32_t id, std::initializer_list<float> floats)
{
    // The message lives on the stack, so it takes a reference of its own. A matched AddRef and
    // Release inside the handler then cannot bring the count down to zero.
    OV::MessageBasicRC message(id, uint32_t(floats.size()));
    message.AddRef();
    uint32_t slot = 0;
    for (float f : floats)
        message.SetFloat(slot++, f);
    return camera->HandleMessage(id, &message);
}

// Checks unit length and right angles between the rows. It does not check handedness, so a
// mirrored frame would pass as well; the tests that care compare the rows themselves.
void ExpectRowsOrthonormal(const Matrix3& r)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(Vector3Length(r.Row(i)), 1.0f, 1e-5f) << "row " << i;
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NEAR(Vector3Dot(r.Row(i), r.Row(j)), 0.0f, 1e-5f) << "rows " << i << ", " << j;
    }
}

TEST(OverviewCamera, ResetWithTheDefaultListsTakesTheFarthestLevelAndTheFirstAngle)
{
    Held camera;
    EXPECT_EQ(camera->GetZoomIndex(), 4);
    EXPECT_EQ(camera->Distance().mCurrent, 68.0f);
    EXPECT_EQ(camera->Distance().mTarget, 68.0f);
    EXPECT_NEAR(camera->Fov().mCurrent, 32.2f, 1e-5f);
    EXPECT_EQ(camera->NearClip().mCurrent, 1.0f);
    EXPECT_EQ(camera->FarClip().mCurrent, 500.0f);
    EXPECT_EQ(camera->GetYawIndex(), 0);
    EXPECT_NEAR(camera->Yaw().mCurrent, 10.0f * kDeg, 1e-6f);
    // Three quarters of the way from 30 to 40 degrees.
    EXPECT_EQ(camera->PitchBlend().mCurrent, 0.75f);
    // The blend mixes the low and high pitch curves at the current zoom: 30 + 0.75 x (40 - 30) =
    // 37.5 degrees.
    EXPECT_NEAR(camera->GetPitch(), 37.5f * kDeg, 1e-6f);
    EXPECT_EQ(camera->Distance().mRate, 2.5f);
    EXPECT_EQ(camera->Focus().mMinSpeed, 0.01f);
    EXPECT_EQ(camera->Orientation().mRate, 2.5f);
    EXPECT_EQ(camera->GetDragYawFactor(), 0.14f);

    // The accepted ids must all give the ICameraController pointer itself, and an id the camera
    // does not answer to gives null.
    EXPECT_EQ(camera->Cast(0x00F47A49), static_cast<ICameraController*>(camera.mCamera));
    EXPECT_EQ(camera->Cast(0x029DA727), static_cast<ICameraController*>(camera.mCamera));
    EXPECT_EQ(camera->Cast(0xEE3F516E), static_cast<ICameraController*>(camera.mCamera));
    EXPECT_EQ(camera->Cast(0x0A31E31B), nullptr);
}

TEST(OverviewCamera, InterpolateListAndItsInverse)
{
    // InterpolateList spreads the fractions 0 to 1 evenly over the entries, so the position is
    // fraction x (count - 1). For the five pitch values, 0.625 x 4 = 2.5, halfway between 22.5 and
    // 26, which is 24.25.
    const cOverviewCamera::FloatList three = {0, 10, 20};
    const cOverviewCamera::FloatList pitch = {15, 19, 22.5f, 26, 30};
    struct Case
    {
        const cOverviewCamera::FloatList* list;
        float fraction, expected;
    };
    const cOverviewCamera::FloatList one = {5};
    const Case cases[] = {
        {&one, 0.0f, 5},    {&one, 0.7f, 5},    {&one, 1.0f, 5},     {&three, 0.0f, 0},   {&three, 0.25f, 5},
        {&three, 0.5f, 10}, {&three, 1.0f, 20}, {&pitch, 0.75f, 26}, {&pitch, 0.625f, 24.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cOverviewCamera::InterpolateList(*c.list, c.fraction), c.expected, 1e-5f) << c.fraction;
    EXPECT_EQ(cOverviewCamera::InterpolateList({}, 0.5f, 7.0f), 7.0f) << "an empty list gives the fallback";

    const cOverviewCamera::FloatList levels = {12, 18.3f, 28, 49, 68};
    struct Inverse
    {
        float x, expected;
    };
    // The inverse finds the segment holding x and adds the share of it that is covered. For 30,
    // the segment from 28 to 49 starts at index 2 and 2 of its 21 units are covered, giving (2 +
    // 2/21) / 4. Values outside the list clamp to 0 or 1.
    const Inverse inverses[] = {{5, 0}, {12, 0}, {18.3f, 0.25f}, {30, (2 + 2.0f / 21) / 4}, {68, 1}, {100, 1}};
    for (const Inverse& c : inverses)
        EXPECT_NEAR(cOverviewCamera::InverseInterpolateList(levels, c.x), c.expected, 1e-6f) << c.x;
    // With one entry or none there is no span to divide by, so the answer is 0 whatever x is.
    EXPECT_EQ(cOverviewCamera::InverseInterpolateList(one, 50), 0.0f);
    EXPECT_EQ(cOverviewCamera::InverseInterpolateList({}, 50), 0.0f);
}

TEST(OverviewCamera, PerLevelListsFollowTheZoomLevel)
{
    List list;
    list.Floats(0x00FC5228, {10, 20, 30});  // zoom levels
    list.Floats(0x00FC6857, {40, 50, 60});  // fov
    list.Floats(0x00FC7047, {2});           // near: one value for every level
    list.Floats(0x00FC704C, {});            // far: an empty array keeps the default
    list.Floats(0x00FC78E7, {});            // yaw angles: likewise
    // The lists have to be filled before this line, because the camera reads them while it is
    // constructed and initialised.
    Held camera(list.mList);
    EXPECT_EQ(camera->GetZoomIndex(), 2);
    EXPECT_EQ(camera->Fov().mCurrent, 60.0f);
    EXPECT_EQ(camera->FarClip().mCurrent, 500.0f);
    EXPECT_EQ(camera->YawAngles().size(), 8u);

    // SetZoomIndex moves only the targets. The fraction already reads 0.5, the place of 20 within
    // 10 to 30, although no Update has run and the current distance is still 30.
    camera->SetZoomIndex(1);
    EXPECT_EQ(camera->Distance().mTarget, 20.0f);
    EXPECT_EQ(camera->GetZoomValue(), 20.0f);
    EXPECT_EQ(camera->Fov().mTarget, 50.0f);
    EXPECT_EQ(camera->NearClip().mTarget, 2.0f);
    EXPECT_EQ(camera->FarClip().mTarget, 500.0f);
    EXPECT_EQ(camera->GetZoomFraction(), 0.5f);
    // Out-of-range indices clamp to the ends of the three levels; unlike the yaw index they do not
    // wrap.
    camera->SetZoomIndex(99);
    EXPECT_EQ(camera->GetZoomIndex(), 2);
    camera->SetZoomIndex(-5);
    EXPECT_EQ(camera->GetZoomIndex(), 0);
    EXPECT_EQ(camera->Fov().mTarget, 40.0f);

    // A one-level list: fraction 0, its value at every level.
    List single;
    single.Floats(0x00FC5228, {25});
    Held one(single.mList);
    EXPECT_EQ(one->GetZoomIndex(), 0);
    EXPECT_EQ(one->Distance().mCurrent, 25.0f);
    // At fraction 0 the default field of view list gives its first entry, 21.8, not the 32.2 seen
    // at the farthest of several levels.
    EXPECT_NEAR(one->Fov().mCurrent, 21.8f, 1e-5f);
    // Zooming out with a single level has nowhere to go and must leave the target on that level.
    one->HandleMessage(M::kZoomOut, nullptr);
    EXPECT_EQ(one->Distance().mTarget, 25.0f);
}

TEST(OverviewCamera, TheLowPitchCurveAlsoGivesTheHighOne)
{
    List list;
    list.Floats(0x00FC71FC, {20, 30});  // pitchLowByZoom
    list.Floats(0x00FC7205, {70, 80});  // pitchHighByZoom: overridden by the low curve
    Held camera(list.mList);
    EXPECT_EQ(camera->PitchHighByZoom(), camera->PitchLowByZoom());
    // With both curves at 30 for the farthest level, the 0.75 blend has nothing to mix and the
    // pitch is exactly 30.
    EXPECT_NEAR(camera->GetPitch(), 30.0f * kDeg, 1e-6f);
    // Equal curves give no blend: the target stays where it was.
    Send(camera.mCamera, M::kSetPitchDegrees, {20});
    EXPECT_EQ(camera->PitchBlend().mTarget, 0.75f);

    List highOnly;
    highOnly.Floats(0x00FC7205, {70, 80});
    Held other(highOnly.mList);
    // Setting only the high curve leaves the default low one in place: 30 + (80 - 30) x 0.75 =
    // 67.5 degrees.
    EXPECT_NEAR(other->GetPitch(), (30.0f + 50.0f * 0.75f) * kDeg, 1e-6f);
}

TEST(OverviewCamera, SetPitchDegreesChoosesTheBlend)
{
    Held camera; // at the farthest level: curves 30 and 40
    struct Case
    {
        float degrees, blend;
    };
    // The blend is the share of the way from the low to the high curve, held within 0 to 1: (32.5
    // - 30) / (40 - 30) = 0.25, while 100 gives 1 and 10 gives 0.
    for (const Case& c : {Case{32.5f, 0.25f}, Case{40, 1}, Case{100, 1}, Case{10, 0}})
    {
        EXPECT_FALSE(Send(camera.mCamera, M::kSetPitchDegrees, {c.degrees}));
        EXPECT_NEAR(camera->PitchBlend().mTarget, c.blend, 1e-6f) << c.degrees;
    }
}

TEST(OverviewCamera, EmptyListsBeforeInitializeDoNothing)
{
    // Without Initialize the level and angle lists have no entries, so each call below has to cope
    // with a count of zero instead of clamping, wrapping or indexing into nothing.
    Held camera(nullptr, false);
    camera->SetZoomIndex(3);
    camera->ZoomToValue(20);
    camera->SetYawIndex(-1);
    camera->SnapYawToNearest(90);
    EXPECT_FALSE(camera->OnMouseWheel(-240, 0, 0, 0));
    EXPECT_FALSE(Send(camera.mCamera, M::kSetPitchDegrees, {45}));
    EXPECT_TRUE(camera->OnKeyDown(37, 0));
    cRecordingViewer viewer;
    // The key press above did set a pan speed, but the pan is scaled by the first zoom level, and
    // with no levels the focus must stay at the origin.
    camera->Update(100, &viewer);
    EXPECT_EQ(camera->Distance().mTarget, 0.0f);
    EXPECT_EQ(camera->Yaw().mTarget, 0.0f);
    EXPECT_EQ(camera->Focus().mTarget[0], 0.0f);
}

TEST(OverviewCamera, WheelStepsWholeNotches)
{
    Held camera;
    struct Case
    {
        int32_t delta, index;
    };
    // The cases run on one camera, so each starts where the last ended, from level 4. A delta of
    // 360 is three notches in, to level 1; 119 and -119 both round towards zero and do nothing;
    // -240 is two notches out, to level 3. The integer extremes must end on the outermost and
    // innermost levels without overflowing.
    const Case cases[] = {{360, 1}, {119, 1}, {-119, 1}, {-240, 3}, {INT32_MIN, 4}, {INT32_MAX, 0}};
    for (const Case& c : cases)
    {
        EXPECT_FALSE(camera->OnMouseWheel(c.delta, 0, 0, 0));
        EXPECT_EQ(camera->GetZoomIndex(), c.index) << c.delta;
    }
    EXPECT_EQ(camera->Distance().mTarget, 12.0f);
}

TEST(OverviewCamera, YawIndexWrapsAndSnapsToTheNearestAngle)
{
    Held camera;
    // The index wraps over the eight angles, which start at 10 degrees and go up by 45. So -1
    // becomes 7, at 10 + 7 x 45 = 325 degrees, and 17 below becomes 1.
    camera->SetYawIndex(-1);
    EXPECT_EQ(camera->GetYawIndex(), 7);
    EXPECT_NEAR(camera->Yaw().mTarget, 325.0f * kDeg, 1e-5f);
    EXPECT_FALSE(camera->HandleMessage(M::kYawStepForward, nullptr));
    EXPECT_EQ(camera->GetYawIndex(), 0);
    EXPECT_FALSE(camera->HandleMessage(M::kYawStepBack, nullptr));
    EXPECT_EQ(camera->GetYawIndex(), 7);
    camera->SetYawIndex(17);
    EXPECT_EQ(camera->GetYawIndex(), 1);

    struct Case
    {
        float degrees;
        int32_t index;
    };
    // 32.5 lies 22.5 from both 10 and 55: the first wins. 350 is nearer 10 than 325.
    const Case cases[] = {{32.5f, 0}, {33, 1}, {350, 0}, {-40, 7}, {190, 4}};
    // Distances are taken around the circle: -40 is the same direction as 320, which is 5 from
    // 325, and 350 is 20 from 10 but 25 from 325. The angle 190 is entry 4 exactly.
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Send(camera.mCamera, M::kYawNearest, {c.degrees}));
        EXPECT_EQ(camera->GetYawIndex(), c.index) << c.degrees;
    }
}

TEST(OverviewCamera, KeysPanZoomAndStepTheYaw)
{
    Held camera;
    EXPECT_FALSE(camera->OnKeyDown(37, 1)) << "any modifier";
    EXPECT_FALSE(camera->OnKeyDown(187, 4));
    EXPECT_EQ(camera->PanVelocity().mCurrent[0], 0.0f);
    EXPECT_EQ(camera->GetZoomIndex(), 4);

    // A press sets the current pan speed at once instead of easing up to it.
    EXPECT_TRUE(camera->OnKeyDown(37, 0));
    EXPECT_TRUE(camera->OnKeyDown(38, 0));
    EXPECT_EQ(camera->PanVelocity().mCurrent[0], -1.0f);
    EXPECT_EQ(camera->PanVelocity().mCurrent[1], 1.0f);
    // A release with a modifier is ignored like a press with one, so the key still counts as held
    // until the plain release.
    EXPECT_FALSE(camera->OnKeyUp(37, 2));
    EXPECT_TRUE(camera->OnKeyUp(37, 0));
    // Releasing clears only the target on that key's axis; the other held key keeps its own target
    // of 1.
    EXPECT_EQ(camera->PanVelocity().mTarget[0], 0.0f);
    EXPECT_EQ(camera->PanVelocity().mTarget[1], 1.0f);
    EXPECT_TRUE(camera->OnKeyDown(39, 0));
    // Key 38 is still held, so the opposite key cancels it and the vertical target becomes 1 - 1 =
    // 0.
    EXPECT_TRUE(camera->OnKeyDown(40, 0));
    EXPECT_EQ(camera->PanVelocity().mTarget[0], 1.0f);
    EXPECT_EQ(camera->PanVelocity().mTarget[1], 0.0f);
    EXPECT_FALSE(camera->OnKeyUp(65, 0));

    EXPECT_TRUE(camera->OnKeyDown(187, 0));
    EXPECT_EQ(camera->GetZoomIndex(), 3);
    EXPECT_TRUE(camera->OnKeyDown(189, 0));
    EXPECT_EQ(camera->GetZoomIndex(), 4);
    EXPECT_TRUE(camera->OnKeyDown(188, 0));
    EXPECT_EQ(camera->GetYawIndex(), 7);
    EXPECT_TRUE(camera->OnKeyDown(190, 0));
    EXPECT_EQ(camera->GetYawIndex(), 0);
    EXPECT_FALSE(camera->OnKeyDown(65, 0));
}

TEST(OverviewCamera, ReleasedArrowEasesThePanAndMoveResetStopsIt)
{
    Held camera;
    cRecordingViewer viewer; // its camera rotation is the identity
    EXPECT_TRUE(camera->OnKeyDown(37, 0));
    EXPECT_TRUE(camera->OnKeyUp(37, 0));
    camera->Update(100, &viewer);
    // The focus moved by v dt zoomLevels[0] before the speed eased by a quarter (2.5 x 0.1).
    EXPECT_NEAR(camera->Focus().mTarget[0], -1.2f, 1e-6f);
    EXPECT_NEAR(camera->PanVelocity().mCurrent[0], -0.75f, 1e-6f);
    camera->Update(100, &viewer);
    // Easing takes a quarter of what remains each time: 0.75 x 0.75 = 0.5625. The reset message
    // below clears the speed without waiting for this decay.
    EXPECT_NEAR(camera->PanVelocity().mCurrent[0], -0.5625f, 1e-6f);
    EXPECT_FALSE(camera->HandleMessage(M::kMoveReset, nullptr));
    EXPECT_EQ(camera->PanVelocity().mCurrent[0], 0.0f);

    // Added velocity replaces the held keys and is the one message answered true.
    EXPECT_TRUE(camera->OnKeyDown(38, 0));
    EXPECT_TRUE(Send(camera.mCamera, M::kAddVelocity, {0.5f, 0, 0}));
    EXPECT_EQ(camera->PanVelocity().mCurrent[0], 0.5f);
    // The vertical speed of 1 from the key press remains as the current value, but its target
    // falls to 0, so it now eases away as if the key were released.
    EXPECT_EQ(camera->PanVelocity().mCurrent[1], 1.0f);
    EXPECT_EQ(camera->PanVelocity().mTarget[1], 0.0f);
}

TEST(OverviewCamera, DistanceMessages)
{
    Held camera;
    // The snap puts the current distance at 30 but aims for a level: the first one not below 30,
    // which is 49 at index 3, although 28 is nearer.
    EXPECT_FALSE(Send(camera.mCamera, M::kSnapDistance, {30}));
    EXPECT_EQ(camera->Distance().mCurrent, 30.0f);
    EXPECT_EQ(camera->Distance().mTarget, 49.0f);
    EXPECT_EQ(camera->GetZoomIndex(), 3);
    camera->Update(100, nullptr);
    // One step of a quarter towards the target: 30 + 0.25 x (49 - 30) = 34.75. A null viewer still
    // lets Update advance the values.
    EXPECT_NEAR(camera->Distance().mCurrent, 34.75f, 1e-5f);

    EXPECT_FALSE(Send(camera.mCamera, M::kZoomAtMost, {100}));
    EXPECT_EQ(camera->GetZoomIndex(), 3) << "above zoomValue: nothing";
    // A limit below the zoom value does act, and picks the first level not below it: 20 leads to
    // 28, at index 2. In the same way 50 leads to 68 and 13 to 18.3.
    EXPECT_FALSE(Send(camera.mCamera, M::kZoomAtMost, {20}));
    EXPECT_EQ(camera->GetZoomIndex(), 2);
    EXPECT_FALSE(Send(camera.mCamera, M::kZoomAtLeast, {10}));
    EXPECT_EQ(camera->GetZoomIndex(), 2) << "below zoomValue: nothing";
    EXPECT_FALSE(Send(camera.mCamera, M::kZoomAtLeast, {50}));
    EXPECT_EQ(camera->GetZoomIndex(), 4);
    EXPECT_FALSE(Send(camera.mCamera, M::kSetDistance, {13}));
    EXPECT_EQ(camera->GetZoomIndex(), 1);
    EXPECT_FALSE(Send(camera.mCamera, M::kSetDistance, {1000}));
    EXPECT_EQ(camera->GetZoomIndex(), 1) << "beyond every level";
    // The requested value is kept even when no level reaches it, so the zoom value and the level
    // index can disagree from here on.
    EXPECT_EQ(camera->GetZoomValue(), 1000.0f);
}

TEST(OverviewCamera, ShortPayloadsAreRefused)
{
    Held camera;
    // Handled and refused messages both answer false, so refusal can only be seen by the state
    // staying as it was.
    const float before = camera->Focus().mTarget[0];
    EXPECT_FALSE(Send(camera.mCamera, M::kSetFocus, {5, 6}));
    EXPECT_FALSE(camera->HandleMessage(M::kSnapFocus, nullptr));
    EXPECT_FALSE(Send(camera.mCamera, M::kAddVelocity, {1, 2}));
    EXPECT_FALSE(Send(camera.mCamera, M::kSnapLookAt, {}));
    EXPECT_FALSE(camera->IsLookAtActive());
    // An orientation needs four floats. With three, the 1 in the third slot must not reach the
    // target.
    EXPECT_FALSE(Send(camera.mCamera, M::kSnapOrientation, {0, 0, 1}));
    EXPECT_FALSE(Send(camera.mCamera, M::kSnapFov, {}));
    EXPECT_EQ(camera->Focus().mTarget[0], before);
    EXPECT_EQ(camera->PanVelocity().mCurrent[0], 0.0f);
    EXPECT_EQ(camera->Orientation().mTarget[2], 0.0f);
    EXPECT_NEAR(camera->Fov().mCurrent, 32.2f, 1e-5f);
    EXPECT_FALSE(camera->HandleMessage(0x12345678, nullptr));

    EXPECT_FALSE(Send(camera.mCamera, M::kSnapFocus, {1, 2, 3}));
    EXPECT_EQ(camera->Focus().mCurrent[2], 3.0f);
    EXPECT_FALSE(Send(camera.mCamera, M::kSnapFov, {50}));
    EXPECT_EQ(camera->Fov().mCurrent, 50.0f);
    // The set form moves only the target and leaves the current value to ease, while the snap form
    // above changes the current value at once.
    EXPECT_FALSE(Send(camera.mCamera, M::kSetFarClip, {900}));
    EXPECT_EQ(camera->FarClip().mTarget, 900.0f);
    EXPECT_EQ(camera->FarClip().mCurrent, 500.0f);
}

TEST(OverviewCamera, OnlyAddedVelocityAnswersTrue)
{
    Held camera;
    const uint32_t ids[] = {M::kYawStepBack,   M::kYawStepForward, M::kSetFocus,       M::kSnapFocus,
                            M::kAddVelocity,   M::kSetLookAt,      M::kSnapLookAt,     M::kSetOrientation,
                            M::kSetOrientation2, M::kSnapOrientation, M::kSnapDistance, M::kSetDistance,
                            M::kSetFov,        M::kSnapFov,        M::kSetNearClip,    M::kSnapNearClip,
                            M::kSetFarClip,    M::kSnapFarClip,    M::kMoveStart,      M::kMoveStop,
                            M::kMoveReset,     M::kYawNearest,     M::kZoomAtMost,     M::kZoomAtLeast,
                            M::kSetPitchDegrees, M::kZoomOut,      M::kZoomIn,         M::kSetBaseOrientation};
    // Four floats are enough for each message here, and 0, 0, 0, 1 is the identity rotation for
    // those that take an orientation. Surplus floats must not change the answer.
    for (uint32_t id : ids)
        EXPECT_EQ(Send(camera.mCamera, id, {0, 0, 0, 1}), id == M::kAddVelocity) << std::hex << id;
}

TEST(OverviewCamera, MousePressesStartOneDragAtATime)
{
    Held camera;
    struct Case
    {
        uint32_t state;
        bool started;
        int32_t mode;
    };
    // State bits 16 and 32 start mode 1 and bit 8 starts mode 2. With 8 and 16 together, mode 1
    // wins. Other states start nothing.
    const Case cases[] = {{16, true, 1}, {32, true, 1}, {8 | 16, true, 1}, {8, true, 2}, {1, false, 0}, {0, false, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(camera->OnMouseDown(1000, 5, 5, c.state), c.started) << c.state;
        EXPECT_EQ(camera->GetDragMode(), c.mode) << c.state;
        if (c.started)
        {
            EXPECT_FALSE(camera->OnMouseDown(1000, 5, 5, 8)) << "a second press during a drag";
        }
        // The release ends the drag whatever its mode, which readies the shared camera for the
        // next case, and it answers false even then.
        EXPECT_FALSE(camera->OnMouseUp(1000, 5, 5, 0));
        EXPECT_EQ(camera->GetDragMode(), 0);
    }
    EXPECT_FALSE(camera->OnMouseMove(10, 10, 8)) << "no drag";
}

TEST(OverviewCamera, TurnDragKeepsActingUntilThePointerMoves)
{
    Held camera;
    const float yaw0 = camera->Yaw().mTarget;
    EXPECT_TRUE(camera->OnMouseDown(1000, 100, 100, 8));
    EXPECT_TRUE(camera->OnMouseMove(110, 90, 8));
    camera->Update(100, nullptr);
    // (previous.x - current.x) 0.14 dt and (previous -y - current -y) 0.09 dt.
    EXPECT_NEAR(camera->Yaw().mTarget, yaw0 - 0.14f, 1e-5f);
    EXPECT_NEAR(camera->PitchBlend().mTarget, 0.75f - 0.09f, 1e-5f);
    camera->Update(100, nullptr);
    // No move came between the two updates, so the same difference is applied a second time.
    EXPECT_NEAR(camera->Yaw().mTarget, yaw0 - 0.28f, 1e-5f);
    EXPECT_NEAR(camera->PitchBlend().mTarget, 0.75f - 0.18f, 1e-5f);
    // A move to the same point makes previous and current equal, which brings the difference to
    // zero while the drag itself goes on.
    EXPECT_TRUE(camera->OnMouseMove(110, 90, 8)); // still: the motion is spent
    camera->Update(100, nullptr);
    EXPECT_NEAR(camera->Yaw().mTarget, yaw0 - 0.28f, 1e-5f);
    EXPECT_FALSE(camera->OnMouseUp(1000, 110, 90, 0));
}

TEST(OverviewCamera, PanDragMovesTheFocusAlongTheScreen)
{
    // At rest after Reset: distance 68, yaw 10 degrees, pitch 37.5 degrees.
    struct Case
    {
        float x, y, expected[2];
    };
    // The shift is 2.72 for 100 units of pointer travel and 1.36 for 50, the same scale on both
    // axes. Sideways travel follows (-sin 10, cos 10), the camera's right; downward travel follows
    // (cos 10, sin 10), level and towards the camera, so the pitch does not shorten it and the
    // height stays 0.
    const Case cases[] = {{100, 0, {-0.472323f, 2.678677f}}, {0, 50, {1.339339f, 0.236162f}}};
    for (const Case& c : cases)
    {
        Held camera;
        EXPECT_TRUE(camera->OnMouseDown(1002, 0, 0, 32));
        EXPECT_TRUE(camera->OnMouseMove(c.x, c.y, 32));
        camera->Update(100, nullptr);
        EXPECT_NEAR(camera->Focus().mTarget[0], c.expected[0], 1e-4f) << c.x << ", " << c.y;
        EXPECT_NEAR(camera->Focus().mTarget[1], c.expected[1], 1e-4f) << c.x << ", " << c.y;
        EXPECT_EQ(camera->Focus().mTarget[2], 0.0f);
    }
}

TEST(OverviewCamera, PlaceCameraLooksDownOnTheFocus)
{
    Held camera;
    Transform t;
    camera->PlaceCamera(68, t);
    // The camera stands 68 from the origin along yaw 10 and pitch 37.5: 68 x cos 37.5 x cos 10 =
    // 53.128 in X and 68 x sin 37.5 = 41.396 in Z. Row 0 is right, row 1 is forward, back towards
    // the focus, and row 2 is up.
    const float position[3] = {53.128435f, 9.367977f, 41.395777f};
    const float rows[3][3] = {{-0.173648f, 0.984808f, 0}, {-0.781301f, -0.137764f, -0.608761f},
                              {-0.599513f, -0.105710f, 0.793353f}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(t.mPosition[i], position[i], 1e-3f);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.mRotation.Row(i)[c], rows[i][c], 1e-5f) << i << ", " << c;
    }
    EXPECT_TRUE(t.mFlags & Transform::kFlagPosition);
    EXPECT_TRUE(t.mFlags & Transform::kFlagRotation);

    // A quarter turn about Z: row 0 becomes forward and row 1 minus right. A long frame takes
    // the whole turn and no more.
    EXPECT_FALSE(Send(camera.mCamera, M::kSetOrientation, {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}));
    // The step would be 2.5 x 1 s = 2.5 of the way, so it has to be capped at 1 or the turn would
    // overshoot.
    camera->Update(1000, nullptr);
    EXPECT_NEAR(camera->Orientation().mCurrent[2], std::sqrt(0.5f), 1e-6f);
    camera->PlaceCamera(68, t);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(t.mRotation.Row(0)[c], rows[1][c], 1e-5f);
        EXPECT_NEAR(t.mRotation.Row(1)[c], -rows[0][c], 1e-5f);
        EXPECT_NEAR(t.mRotation.Row(2)[c], rows[2][c], 1e-5f);
    }
}

TEST(OverviewCamera, LookAtFrameAndTheLookAtPoint)
{
    const float eye[3] = {1, 2, 3}, target[3] = {4, -2, 8}, up[3] = {0, 0, 1};
    Transform t;
    cOverviewCamera::LookAtFrame(eye, target, up, t);
    ExpectRowsOrthonormal(t.mRotation);
    // Forward is (3, -4, 5) divided by its length, the root of 50, and forms row 1. Its cross
    // product with up gives (-4, -3, 0) / 5 as row 0, and row 2 completes the frame.
    const float rows[3][3] = {{-0.8f, -0.6f, 0}, {0.424264f, -0.565685f, 0.707107f}, {-0.424264f, 0.565685f, 0.707107f}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.mRotation.Row(i)[c], rows[i][c], 1e-5f);

    Held camera;
    cRecordingViewer viewer;
    EXPECT_FALSE(Send(camera.mCamera, M::kSnapLookAt, {0, 0, 10}));
    EXPECT_TRUE(camera->IsLookAtActive());
    camera->Update(16, &viewer);
    ExpectRowsOrthonormal(viewer.mTransform.mRotation);
    float view[3];
    camera->GetViewPoint(view);
    // The line from the view point to the look-at point must match row 1, which shows that the
    // look-at replaces the direction given by yaw and pitch.
    float towards[3] = {-view[0], -view[1], 10 - view[2]};
    Vector3Normalize(towards, towards);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(viewer.mTransform.mRotation.Row(1)[c], towards[c], 1e-5f);
}

TEST(OverviewCamera, UpdateWritesTheViewer)
{
    Held camera;
    cRecordingViewer viewer;
    camera->Update(16, &viewer);
    // The exact log fixes the order of the calls and that each is made once per update. The last
    // entry is 32.2 as a float prints it with six decimals.
    EXPECT_EQ(viewer.mLog,
              (std::vector<std::string>{"transform", "near 1.000000", "far 500.000000", "fov 32.200001"}));
    float view[3], focus[3];
    camera->GetViewPoint(view);
    camera->GetFocus(focus);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view[i], viewer.mTransform.mPosition[i]);
    EXPECT_EQ(focus[0], 0.0f);
    EXPECT_NEAR(camera->GetZoomFraction(), 1.0f, 1e-6f);
}

} // namespace
