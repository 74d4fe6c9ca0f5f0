/*
 * Checks the editor camera through its public calls: settings read from a property list, mouse and
 * key input, zooming to fit a model, and the view handed to a viewer. Input moves goal values, and
 * Update eases the current values toward them by a factor k taken from the frame time, then sends
 * the resulting transform. Goals and current values are therefore checked separately throughout.
 * FovViewer stands in for the real viewer and supplies a projection simple enough to work out by
 * hand. The last tests check when the camera counts as at rest, and that a rested view no longer
 * moves.
 */
#include "editor/tools/EditorCamera.h"

#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/IViewer.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;

// A viewer that keeps what it is given and answers a view-projection in which x and y are
// scaled by 1 / tan(fov / 2) and every z from -500 to 500 lies between the near and far planes.
class FovViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float d) override { mNear = d; }
    void SetFarClip(float d) override { mFar = d; }
    void SetFieldOfView(float d) override { mFov = d; }
    void SetCameraTransform(const Transform& t) override
    {
        // Keeps the latest transform and counts the calls, so a test can check that each Update
        // sends one and compare the views of two frames.
        mTransform = t;
        ++mTransforms;
    }
    void GetCameraTransform(Transform& out) override { out = mTransform; }
    void SetClearColor(const float[4]) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    bool GetViewProjection(Matrix4& out) override
    {
        // The field of view is in degrees, so fov x pi / 360 is half of it in radians; at 45
        // degrees f is about 2.414.
        const float f = 1.0f / std::tan(mFov * kPi / 360.0f);
        // The camera transform plays no part and w stays 1, so there is no perspective: whether a
        // box is in view depends on its own position and the field of view, not on the camera's
        // distance.
        out = Matrix4{};
        out.m[0] = f;
        out.m[5] = f;
        out.m[10] = 0.001f;
        out.m[14] = 0.5f;
        out.m[15] = 1.0f;
        return true;
    }
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }

    Transform mTransform;
    int mTransforms = 0;
    float mNear = 0, mFar = 0, mFov = 0;
};

class EditorCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mList = new cPropertyList;
        mList->AddRef();
    }
    void TearDown() override
    {
        // A test that releases its camera itself must set mCamera to null, or it would be released
        // a second time here.
        if (mCamera)
            mCamera->Release();
        mList->Release();
    }
    void Float(uint32_t id, float value) { mList->SetProperty(id, ZoVariant(value)); }
    // The camera starts from what the list holds at this moment, so tests fill the list first. A
    // camera made earlier must already be released, since its pointer is overwritten.
    cEditorCamera& Make()
    {
        mCamera = static_cast<cEditorCamera*>(CreateEditorCamera(mList));
        mCamera->AddRef();
        return *mCamera;
    }
    void SetPresets(std::initializer_list<float> values)
    {
        const std::vector<float> points(values);
        ZoVariant array;
        // Each element is three floats, 12 bytes, so nine values make three presets. Leftover
        // values that do not fill a vector are dropped by the division.
        array.Assign(kVariantTypeVector3, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, points.data(), 12,
                     uint32_t(points.size() / 3));
        mList->SetProperty(cEditorCamera::kPropPresets, array);
    }

    cPropertyList* mList = nullptr;
    cEditorCamera* mCamera = nullptr;
};

TEST_F(EditorCameraTest, SmoothingIsClampedBetweenAHundredthAndOne)
{
    // The factor is 0.008 for each millisecond: 16 ms gives 0.128 and 125 ms reaches the upper
    // limit of 1. The lower limit keeps a frame of 0 ms from stopping the easing.
    EXPECT_FLOAT_EQ(cEditorCamera::SmoothingFactor(16), 0.128f);
    EXPECT_FLOAT_EQ(cEditorCamera::SmoothingFactor(125), 1.0f);
    EXPECT_FLOAT_EQ(cEditorCamera::SmoothingFactor(126), 1.0f);
    EXPECT_FLOAT_EQ(cEditorCamera::SmoothingFactor(1000000), 1.0f);
    EXPECT_FLOAT_EQ(cEditorCamera::SmoothingFactor(0), 0.01f);
}

// A null list is allowed and leaves the built-in values, which later tests rely on: distance 10
// within 5 to 25, and a 45 degree field of view.
TEST_F(EditorCameraTest, TheDefaultsWithoutAList)
{
    cEditorCamera* camera = static_cast<cEditorCamera*>(CreateEditorCamera(nullptr));
    camera->AddRef();
    EXPECT_EQ(camera->GetMinDistance(), 5.0f);
    EXPECT_EQ(camera->GetMaxDistance(), 25.0f);
    EXPECT_EQ(camera->GetTargetDistance(), 10.0f);
    EXPECT_FLOAT_EQ(camera->GetMinPitch(), -kPi / 2);
    EXPECT_FLOAT_EQ(camera->GetMaxPitch(), kPi / 2);
    EXPECT_EQ(camera->GetFieldOfView(), 45.0f);
    EXPECT_EQ(camera->GetFitMinDistance(), 1.0f);
    EXPECT_EQ(camera->Cast(0x029DA727u), camera);
    EXPECT_EQ(camera->Cast(0x00FCC521u), camera);
    EXPECT_EQ(camera->Cast(0xEE3F516Eu), camera);
    EXPECT_EQ(camera->Cast(0x0A31E31Bu), nullptr);
    EXPECT_FALSE(camera->Save(nullptr));
    EXPECT_FALSE(camera->Load(nullptr));
    camera->Release();
}

TEST_F(EditorCameraTest, SettingsComeFromTheListInDegrees)
{
    Float(cEditorCamera::kPropYaw, 90.0f);
    Float(cEditorCamera::kPropPitch, -30.0f);
    Float(cEditorCamera::kPropMinPitch, -60.0f);
    // The fit minimum also becomes the starting distance, in place of the default 10.
    Float(cEditorCamera::kPropFitMinDistance, 7.0f);
    mList->SetProperty(cEditorCamera::kPropIgnoredButtons, ZoVariant(uint32_t(0x20)));
    cEditorCamera& camera = Make();
    EXPECT_FLOAT_EQ(camera.GetTargetYaw(), kPi / 2);
    // The current values start at the goals, so the camera does not swing into place over its
    // first frames.
    EXPECT_FLOAT_EQ(camera.GetYaw(), kPi / 2);
    EXPECT_FLOAT_EQ(camera.GetPitch(), -kPi / 6);
    EXPECT_FLOAT_EQ(camera.GetMinPitch(), -kPi / 3);
    EXPECT_EQ(camera.GetTargetDistance(), 7.0f);
    EXPECT_EQ(camera.GetDistance(), 7.0f);
    EXPECT_EQ(camera.GetIgnoredButtons(), 0x20u);
}

TEST_F(EditorCameraTest, OffsetsPreferThePairOverThePlainOnes)
{
    struct Case
    {
        // Which of the four properties the list gets; a and b are the offsets expected from them.
        bool pairA, pairB, plainA, plainB;
        float a, b;
    };
    const Case cases[] = {
        {true, true, true, true, 1.0f, 2.0f},
        {true, false, true, true, 3.0f, 4.0f},  // half a pair: the plain ones
        {false, true, true, false, 3.0f, 0.0f},
        {false, false, false, true, 0.0f, 4.0f},
        {false, false, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Without this, properties of the previous case would remain and decide the result.
        mList->Clear();
        if (c.pairA)
            Float(0x08B8DE34u, 1.0f);
        if (c.pairB)
            Float(0x08B8DE37u, 2.0f);
        if (c.plainA)
            Float(0x6FDA2E1Cu, 3.0f);
        if (c.plainB)
            Float(0x8FDA2E23u, 4.0f);
        cEditorCamera* camera = static_cast<cEditorCamera*>(CreateEditorCamera(mList));
        camera->AddRef();
        EXPECT_EQ(camera->GetTargetOffsetA(), c.a);
        EXPECT_EQ(camera->GetOffsetA(), c.a);
        EXPECT_EQ(camera->GetTargetOffsetB(), c.b);
        EXPECT_EQ(camera->GetOffsetB(), c.b);
        camera->Release();
    }
}

TEST_F(EditorCameraTest, TheSecondOffsetSetNegatesThePlainOffset)
{
    Float(0x6FDA2E1Cu, 3.0f);
    Float(0x8FDA2E23u, 4.0f);
    cEditorCamera& camera = Make();
    camera.UseOffsetSet(true);
    // The second set has no pair of its own yet, so it falls back to the plain offsets with the
    // first one negated, 3 to -3, and the second kept.
    EXPECT_EQ(camera.GetTargetOffsetA(), -3.0f);
    EXPECT_EQ(camera.GetTargetOffsetB(), 4.0f);
    camera.UseOffsetSet(false);
    EXPECT_EQ(camera.GetTargetOffsetA(), 3.0f);
    Float(0x08B8DE82u, 5.0f);
    Float(0x08B8DE84u, 6.0f);
    // These two properties were added after the camera was made. They take effect because the list
    // is read again when a set is chosen.
    camera.UseOffsetSet(true);
    EXPECT_EQ(camera.GetTargetOffsetA(), 5.0f);
    EXPECT_EQ(camera.GetTargetOffsetB(), 6.0f);
    camera.ApplyZoomOffset();
    EXPECT_FLOAT_EQ(camera.GetOffsetA(), 0.45f);
}

TEST_F(EditorCameraTest, ArrowKeysCyclePresetsMovingTheGoalOnly)
{
    {
        cEditorCamera& camera = Make();
        EXPECT_FALSE(camera.OnKeyDown(38, 0)); // no presets: nothing
        EXPECT_FALSE(camera.OnKeyDown(40, 0));
        EXPECT_EQ(camera.GetGoalTarget()[0], 0.0f);
        // Released by hand because the next Make overwrites the pointer.
        camera.Release();
        mCamera = nullptr;
    }
    SetPresets({1, 1, 1, 2, 2, 2, 3, 3, 3});
    cEditorCamera& camera = Make();
    ASSERT_EQ(camera.GetPresetIndex(), 0u);
    // Key 40 (down) steps back and wraps from preset 0 to 2, the last of three; key 38 (up) steps
    // forward and wraps from 2 to 0.
    EXPECT_TRUE(camera.OnKeyDown(40, 0));
    EXPECT_EQ(camera.GetPresetIndex(), 2u);
    EXPECT_EQ(camera.GetGoalTarget()[1], 3.0f);
    // The current target stays behind until an Update eases it toward the goal.
    EXPECT_EQ(camera.GetCurrentTarget()[1], 0.0f);
    EXPECT_TRUE(camera.OnKeyDown(38, 0));
    EXPECT_EQ(camera.GetPresetIndex(), 0u);
    EXPECT_EQ(camera.GetGoalTarget()[0], 1.0f);
    EXPECT_TRUE(camera.OnKeyDown(38, 0));
    EXPECT_EQ(camera.GetPresetIndex(), 1u);
}

TEST_F(EditorCameraTest, KeysHeldByTheCameraAnswerTrue)
{
    cEditorCamera& camera = Make();
    // Windows virtual-key codes: A, D, S, W, plus and minus on the number pad, and the plus,
    // comma, minus and period keys.
    for (uint32_t key : {65u, 68u, 83u, 87u, 107u, 109u, 187u, 188u, 189u, 190u})
    {
        EXPECT_TRUE(camera.OnKeyDown(key, 0)) << key;
        EXPECT_TRUE(camera.OnKeyUp(key, 0)) << key;
    }
    // Includes neighbours of the accepted codes (186, 191), the left and right arrows (37, 39),
    // and 300, which is beyond the one-byte range of key codes.
    for (uint32_t key : {0u, 13u, 37u, 39u, 186u, 191u, 300u})
    {
        EXPECT_FALSE(camera.OnKeyDown(key, 0)) << key;
        EXPECT_FALSE(camera.OnKeyUp(key, 0)) << key;
    }
}

TEST_F(EditorCameraTest, KeyboardZoomAndTurnFollowTheFrameTime)
{
    cEditorCamera& camera = Make();
    FovViewer viewer;
    camera.OnKeyDown(187, 0);
    camera.Update(16, &viewer);
    // The key shrinks the goal by 5% x k: 10 x (1 - 0.0064) = 9.936.
    EXPECT_FLOAT_EQ(camera.GetTargetDistance(), 10.0f * (1 - 0.05f * 0.128f));
    EXPECT_TRUE(camera.HasUserMoved());
    // Let go before the next frame, or the zoom would run on beside the turn.
    camera.OnKeyUp(187, 0);
    camera.OnKeyDown(190, 0);
    camera.Update(16, &viewer);
    // The goal moves by 0.2 x k = 0.0256 first, and the same Update then eases the current yaw by
    // k of that, to about 0.0033.
    EXPECT_FLOAT_EQ(camera.GetTargetYaw(), 0.2f * 0.128f);
    EXPECT_FLOAT_EQ(camera.GetYaw(), 0.2f * 0.128f * 0.128f);
    EXPECT_EQ(viewer.mTransforms, 2);
}

TEST_F(EditorCameraTest, ZoomingByHandStopsTheFitUntilTheSettingsAreRead)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({7, 10}); // a vertebra: its fixed box
    tree.mModel->AddRigblock(part);
    FovViewer viewer;

    // Each way of moving, and whether it stops the fit.
    struct Case
    {
        const char* name;
        // A plain function pointer, which works because the lambdas capture nothing.
        void (*act)(cEditorCamera&);
        bool stops;
    };
    const Case cases[] = {
        {"wheel", [](cEditorCamera& c) { c.OnMouseWheel(120, 0, 0, 0); }, true},
        {"zoom drag",
         [](cEditorCamera& c) {
             c.OnMouseDown(1000, 0, 0, 33);
             c.OnMouseMove(0, 10, 33);
         },
         true},
        {"zoom key", [](cEditorCamera& c) { c.OnKeyDown(189, 0); }, true},
        {"orbit",
         [](cEditorCamera& c) {
             c.OnMouseDown(1000, 0, 0, 8);
             c.OnMouseMove(10, 10, 8);
         },
         false},
        {"turn key", [](cEditorCamera& c) { c.OnKeyDown(190, 0); }, false},
        {"pan",
         [](cEditorCamera& c) {
             c.SetModifierPan(true);
             c.OnMouseDown(1000, 0, 0, 18);
             c.OnMouseMove(10, 10, 18);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cEditorCamera* camera = static_cast<cEditorCamera*>(CreateEditorCamera(mList));
        camera->AddRef();
        // Gives the camera its viewer, without which ZoomToFit does nothing.
        camera->Update(16, &viewer);
        c.act(*camera);
        // A key press only marks the key as held; the zoom itself happens in this second Update.
        camera->Update(16, &viewer);
        const float before = camera->GetTargetDistance();
        camera->ZoomToFit(tree.mModel, 16);
        // The small box is inside both views, so a fit moves in by 0.2 k.
        if (c.stops)
            EXPECT_EQ(camera->GetTargetDistance(), before);
        else
            EXPECT_FLOAT_EQ(camera->GetTargetDistance(), std::max(before - 0.2f * 0.128f, 5.0f));
        // Reading the settings again lets the fit work once more, for the cases that had stopped
        // it as well as for the others.
        camera->ReadProperties();
        // The zoom key case is still holding 189 here.
        camera->OnKeyUp(189, 0);
        const float again = camera->GetTargetDistance();
        camera->ZoomToFit(tree.mModel, 16);
        // One fit step at 16 ms is 0.2 x 0.128 = 0.0256, held at the minimum distance of 5.
        EXPECT_FLOAT_EQ(camera->GetTargetDistance(), std::max(again - 0.2f * 0.128f, 5.0f));
        camera->Release();
    }
}

TEST_F(EditorCameraTest, ThePartsDecideTheFitsDirection)
{
    // Far below the fit minimum, so that it is the fit minimum of 9.95 that stops the zoom in.
    Float(cEditorCamera::kPropMinDistance, 1.0f);
    Float(cEditorCamera::kPropFitMinDistance, 9.95f); // also the distance: 9.95
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({7, 10});
    tree.mModel->AddRigblock(part);
    cEditorRigblock* hidden = tree.Make({7, 10, 2}); // disabled: never looked at
    const float far[3] = {100, 0, 0};
    // At x = 100 it lies outside both views; if it were counted, the fit would zoom out at the
    // first call.
    hidden->SetPosition(far);
    tree.mModel->AddRigblock(hidden);
    FovViewer viewer;
    cEditorCamera& camera = Make();
    camera.ZoomToFit(tree.mModel, 16); // no viewer yet: nothing
    EXPECT_EQ(camera.GetTargetDistance(), 9.95f);
    camera.Update(16, &viewer);
    camera.ZoomToFit(tree.mModel, 16);
    // The box is well inside, so the fit wants to go 0.0256 closer, to 9.9244, and is held at
    // 9.95.
    EXPECT_EQ(camera.GetTargetDistance(), 9.95f); // not below the fit minimum
    EXPECT_EQ(viewer.mFov, 45.0f);

    // The narrowed view reaches |x| = tan 20.25 degrees = 0.369, the full one tan 22.5 degrees
    // = 0.414. A box (half width 0.19) reaching 0.379 is inside the full view only, which is
    // enough to zoom out by 0.2 k; further out, with k = 1, by 0.2.
    const float narrowedEdge = std::tan(20.25f * kPi / 180.0f);
    // The centre is at about 0.189, which puts the box's right edge at 0.379.
    const float between[3] = {narrowedEdge - 0.19f + 0.01f, 0, 0};
    part->SetPosition(between);
    camera.ZoomToFit(tree.mModel, 16);
    EXPECT_FLOAT_EQ(camera.GetTargetDistance(), 9.95f + 0.2f * 0.128f);
    const float outside[3] = {3, 0, 0};
    part->SetPosition(outside);
    // 125 ms makes k = 1, so the full step of 0.2 is added to the distance reached before.
    camera.ZoomToFit(tree.mModel, 125);
    EXPECT_FLOAT_EQ(camera.GetTargetDistance(), 9.95f + 0.2f * 0.128f + 0.2f);
}

TEST_F(EditorCameraTest, IgnoredButtonsOnlyStoreThePointer)
{
    mList->SetProperty(cEditorCamera::kPropIgnoredButtons, ZoVariant(uint32_t(0x10)));
    cEditorCamera& camera = Make();
    // Button state 16 is the masked bit 0x10, so the following move must not orbit.
    camera.OnMouseDown(1001, 10, 10, 16);
    EXPECT_FALSE(camera.OnMouseMove(50, 60, 16));
    EXPECT_EQ(camera.GetTargetYaw(), 0.0f);
    EXPECT_EQ(camera.GetTargetPitch(), 0.0f);
    EXPECT_EQ(camera.GetLastPointer()[0], 50.0f);
    EXPECT_EQ(camera.GetLastPointer()[1], 60.0f);
    // Zoom drags come before the mask: 17 shares the bit and still zooms.
    EXPECT_TRUE(camera.OnMouseMove(50, 70, 17));
    // The 10 pixels are counted from y = 60, where the ignored move left the pointer: 10 x (1 -
    // 0.1) = 9. Counted from the press at y = 10 they would be 60, and the distance would come out
    // as 4 before any limit.
    EXPECT_FLOAT_EQ(camera.GetTargetDistance(), 10.0f * (1 - 4 * 10 * 0.0025f));
}

TEST_F(EditorCameraTest, OrbitingClampsThePitch)
{
    Float(cEditorCamera::kPropMaxPitch, 10.0f);
    cEditorCamera& camera = Make();
    camera.OnMouseMove(0, 0, 8); // not dragging: nothing
    camera.OnMouseDown(1000, 100, 100, 8);
    EXPECT_TRUE(camera.OnMouseMove(120, 100, 8));
    // A pixel turns the camera by pi x 0.0025, so 20 pixels give about 0.157 radians, or 9
    // degrees.
    EXPECT_FLOAT_EQ(camera.GetTargetYaw(), kPi * 20 * 0.0025f);
    EXPECT_TRUE(camera.OnMouseMove(120, 0, 8)); // up: pitch += pi x 0.25, held at 10 degrees
    // The 100 pixels upward ask for 45 degrees, and the limit from the list holds the goal at 10.
    EXPECT_FLOAT_EQ(camera.GetTargetPitch(), 10.0f * kPi / 180.0f);
    // Orbiting does not count as the user moving the camera, unlike the key zoom above.
    EXPECT_FALSE(camera.HasUserMoved());
    camera.OnMouseUp(1000, 120, 0, 8);
    EXPECT_FALSE(camera.OnMouseMove(200, 0, 8));
}

// The camera's position from yaw, pitch, distance, offsets, speed and target, worked out with
// Eigen: the rotation is the yaw about z (negated) followed by the pitch about the turned x
// axis; the camera sits at target - distance along the forward axis, moved by the framing
// offsets along the right and up axes.
TEST_F(EditorCameraTest, PositionsMatchTheReference)
{
    struct Case
    {
        float yawDeg, pitchDeg, distance, offsetA, offsetB, speed;
        float target[3];
    };
    // The distances all lie within the default 5 to 25, so the clamp never alters a case. Yaws
    // beyond half a turn and a pitch close to straight down are included.
    const Case cases[] = {
        {0, 0, 10, 0, 0, 1, {0, 0, 0}},       {90, 0, 10, 0, 0, 1, {0, 0, 0}},
        {30, -20, 12, 0.1f, 0.05f, 1, {0, 0, 1}}, {-135, 45, 7, -0.2f, 0.3f, 2, {1, -2, 0.5f}},
        {180, 80, 25, 0, 0.1f, 0.5f, {0.3f, 0.3f, 2}}, {270, -89, 5, 0.5f, -0.5f, 1, {-1, 0, 0}},
    };
    cEditorCamera& camera = Make();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.yawDeg);
        const float yaw = c.yawDeg * kPi / 180, pitch = c.pitchDeg * kPi / 180;
        camera.SetCurrent(yaw, pitch, c.distance, c.offsetA, c.offsetB);
        camera.SetSpeed(c.speed);
        // The last argument also sets the current target, which the view is built from; otherwise
        // it would still have to be eased.
        camera.SetTarget(c.target[0], c.target[1], c.target[2], true);
        Transform view;
        camera.BuildViewTransform(view);

        const Eigen::Matrix3d m = (Eigen::AngleAxisd(-double(yaw), Eigen::Vector3d::UnitZ()) *
                                   Eigen::AngleAxisd(double(pitch), Eigen::Vector3d::UnitX()))
                                      .toRotationMatrix();
        // The offsets grow with the distance and shrink with the speed. In the third case 0.1 x 12
        // x 0.52 / 1 = 0.624 and 0.05 x 12 x 0.52 = 0.312, so the local point is (-0.624, -12,
        // 0.312).
        const Eigen::Vector3d local(-(c.offsetA * c.distance * 0.52 / c.speed), -c.distance,
                                    c.offsetB * c.distance * 0.52 / c.speed);
        const Eigen::Vector3d target(c.target[0], c.target[1], c.target[2]);
        // The target is added before the rotation, so it is measured along the camera's turned
        // axes and turns with them.
        const Eigen::Vector3d expected = m * (local + target);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(view.mPosition[i], expected[i], 1e-4) << i;
            // Row r of the view's rotation is compared with column r of the Eigen matrix: the two
            // store the same axes transposed.
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(view.mRotation.Row(r)[i], m(i, r), 1e-5) << r << i;
        }
    }
}

TEST_F(EditorCameraTest, TheDistanceIsClampedOutsideFreeMode)
{
    cEditorCamera& camera = Make();
    camera.SetCurrent(0, 0, 100, 0, 0);
    Transform view;
    camera.BuildViewTransform(view);
    // With no yaw or pitch the camera sits on the -y axis, at 25 instead of the 100 asked for.
    // Free mode lifts the limit.
    EXPECT_NEAR(view.mPosition[1], -25.0f, 1e-4);
    camera.SetFreeMode(true);
    camera.BuildViewTransform(view);
    EXPECT_NEAR(view.mPosition[1], -100.0f, 1e-4);
    camera.SetTarget(5, 5, 5, true); // ignored in free mode
    EXPECT_EQ(camera.GetGoalTarget()[0], 0.0f);
}

} // namespace

// The camera eases toward its goals by k = 0.128 of what is left each 16 ms frame: from 2 units
// away the step stays far above a float's spacing at 8 for 60 frames (2 x 0.872^60 x 0.128 is
// about 7e-5), so it comes to rest only after those, and at the goal; a new goal or a zoom by
// key starts it again.
TEST_F(EditorCameraTest, ComesToRestOnceTheViewStopsChanging)
{
    cEditorCamera& camera = Make();
    FovViewer viewer;
    // Everything but the distance already equals its goal, so the rest depends on that one value.
    camera.SetCurrent(0.5f, -0.25f, 6.0f, 0.0f, 0.0f);
    camera.SetGoals(0.5f, -0.25f, 8.0f, 0.0f, 0.0f);
    EXPECT_FALSE(camera.IsAtRest());
    int frames = 0;
    float before = camera.GetDistance();
    Transform last;
    // The cap turns a camera that never settles into a failed assertion instead of an endless
    // loop. The distance and view from before each Update are kept, to show that the last one
    // changed nothing.
    while (!camera.IsAtRest() && frames < 1000)
    {
        before = camera.GetDistance();
        last = viewer.mTransform;
        camera.Update(16, &viewer);
        ++frames;
    }
    ASSERT_TRUE(camera.IsAtRest());
    EXPECT_GT(frames, 60);
    EXPECT_EQ(camera.GetDistance(), before);
    EXPECT_NEAR(camera.GetDistance(), 8.0f, 1e-5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(viewer.mTransform.mPosition[i], last.mPosition[i]) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(viewer.mTransform.mRotation.m[i], last.mRotation.m[i]) << i;
    // Another frame must not wake a rested camera.
    camera.Update(16, &viewer);
    EXPECT_TRUE(camera.IsAtRest());

    camera.SetGoals(0.5f, -0.25f, 7.0f, 0.0f, 0.0f);
    camera.Update(16, &viewer);
    EXPECT_FALSE(camera.IsAtRest());
    // The frame count runs on from the first loop, hence the higher cap.
    while (!camera.IsAtRest() && frames < 2000)
    {
        camera.Update(16, &viewer);
        ++frames;
    }
    ASSERT_TRUE(camera.IsAtRest());
    camera.OnKeyDown(187, 0);
    camera.Update(16, &viewer);
    EXPECT_FALSE(camera.IsAtRest());
}

// With a whole step a frame (k = 1) the values reach their goals in one update, and the next
// one finds the view unchanged.
TEST_F(EditorCameraTest, AWholeStepRestsTheFrameAfter)
{
    cEditorCamera& camera = Make();
    FovViewer viewer;
    camera.SetCurrent(0.0f, -0.25f, 6.0f, 0.0f, 0.0f);
    camera.SetGoals(1.0f, -0.25f, 9.0f, 0.0f, 0.0f);
    camera.Update(200, &viewer);
    // The values are at their goals already, but this Update changed the view; rest means that an
    // Update left it unchanged.
    EXPECT_FALSE(camera.IsAtRest());
    EXPECT_FLOAT_EQ(camera.GetDistance(), 9.0f);
    camera.Update(200, &viewer);
    EXPECT_TRUE(camera.IsAtRest());
}

// Smoothed at 36 ms a frame (k = 0.288) to rest, every value is its goal, so a frame that then
// takes long (k = 1, as while a screen loads) leaves the view as it was. Each case moves one
// value: its step k x (goal - current) falls below half a float's spacing while some of the
// difference is left, which a whole step would close later.
TEST_F(EditorCameraTest, AtRestALongFrameLeavesTheView)
{
    struct Case
    {
        const char* name;
        // Both arrays are in the argument order of SetCurrent and SetGoals, in radians for the
        // angles.
        float from[5], to[5]; // yaw, pitch, distance, offset a, offset b
        float target[3];
    };
    const Case cases[] = {
        {"distance", {1.331f, -0.262f, 6, 0, 0}, {1.331f, -0.262f, 5, 0, 0}, {0, 0, 0}},
        {"yaw", {0.349f, -0.262f, 5, 0, 0}, {1.331f, -0.262f, 5, 0, 0}, {0, 0, 0}},
        {"pitch", {0.349f, -0.1f, 5, 0, 0}, {0.349f, -0.7f, 5, 0, 0}, {0, 0, 0}},
        {"offset a", {0.349f, -0.262f, 5, 0.3f, 0}, {0.349f, -0.262f, 5, -0.2f, 0}, {0, 0, 0}},
        {"target", {0.349f, -0.262f, 5, 0, 0}, {0.349f, -0.262f, 5, 0, 0}, {0.7f, -1.3f, 2.9f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cEditorCamera& camera = Make();
        FovViewer viewer;
        camera.SetCurrent(c.from[0], c.from[1], c.from[2], c.from[3], c.from[4]);
        camera.SetGoals(c.to[0], c.to[1], c.to[2], c.to[3], c.to[4]);
        // With the last argument false only the goal moves, so the target is eased from the origin
        // like the other values.
        camera.SetTarget(c.target[0], c.target[1], c.target[2], false);
        int frames = 0;
        while (!camera.IsAtRest() && frames < 3000)
        {
            camera.Update(36, &viewer);
            ++frames;
        }
        ASSERT_TRUE(camera.IsAtRest());
        // Exact equality, not nearness. Close to 5 floats are about 4.8e-7 apart, so a step under
        // 2.4e-7 is rounded away while up to 8.3e-7 of the difference remains at k = 0.288. Easing
        // alone could stop a float short of the goal.
        EXPECT_EQ(camera.GetYaw(), c.to[0]);
        EXPECT_EQ(camera.GetPitch(), c.to[1]);
        EXPECT_EQ(camera.GetDistance(), c.to[2]);
        EXPECT_EQ(camera.GetOffsetA(), c.to[3]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(camera.GetCurrentTarget()[i], c.target[i]) << i;
        const Transform rested = viewer.mTransform;
        // 200 ms gives k = 1, which would close any remaining difference at once and show up as a
        // jump in the view.
        camera.Update(200, &viewer);
        EXPECT_TRUE(camera.IsAtRest());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(viewer.mTransform.mPosition[i], rested.mPosition[i]) << i;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(viewer.mTransform.mRotation.m[i], rested.mRotation.m[i]) << i;
        // Each case makes its own camera, so this one is released before the next Make, and the
        // null keeps TearDown from releasing the last one again.
        mCamera->Release();
        mCamera = nullptr;
    }
}
