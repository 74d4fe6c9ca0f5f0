#include "client/cameras/InspectCamera.h"

#include "client/cameras/CameraMessages.h"
#include "client/tests/support/CameraDoubles.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

namespace M = CameraMessages;
constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;
constexpr uint32_t kShiftControlAlt = 7;

struct List
{
    List() : mList(new cPropertyList) { mList->AddRef(); }
    ~List() { mList->Release(); }
    List& Float(uint32_t id, float value)
    {
        mList->SetProperty(id, ZoVariant(value));
        return *this;
    }
    List& Bool(uint32_t id, bool value)
    {
        mList->SetProperty(id, ZoVariant(value));
        return *this;
    }
    cPropertyList* mList;
};

struct Held
{
    explicit Held(cPropertyList* list = nullptr) : mCamera(new cInspectCamera(list))
    {
        mCamera->AddRef();
        EXPECT_TRUE(mCamera->Initialize(nullptr));
    }
    ~Held() { mCamera->Release(); }
    cInspectCamera* operator->() const { return mCamera; }
    cInspectCamera* mCamera;
};

bool Send(cInspectCamera* camera, uint32_t id, std::initializer_list<float> floats)
{
    OV::MessageBasicRC message(id, uint32_t(floats.size()));
    message.AddRef();
    uint32_t slot = 0;
    for (float f : floats)
        message.SetFloat(slot++, f);
    return camera->HandleMessage(id, &message);
}

// A drag from the press position by (dx, dy) with the state.
bool Drag(cInspectCamera* camera, float dx, float dy, uint32_t state)
{
    EXPECT_TRUE(camera->OnMouseDown(1000, 100, 100, state));
    return camera->OnMouseMove(100 + dx, 100 + dy, state);
}

float Distance(const cInspectCamera* camera)
{
    return camera->Offset().mCurrent[2];
}

TEST(InspectCamera, Defaults)
{
    Held camera;
    EXPECT_FALSE(camera->IsAlternateMapping());
    EXPECT_EQ(camera->Fov().mCurrent, 0.0f);
    EXPECT_EQ(camera->GetNearClip(), -1.0f);
    EXPECT_EQ(camera->GetFarClip(), -1.0f);
    EXPECT_NEAR(camera->GetPitchMin(), -kPi / 2, 1e-6f);
    EXPECT_NEAR(camera->GetPitchMax(), kPi / 2, 1e-6f);
    EXPECT_EQ(camera->GetMinDistance(), 1.0f);
    EXPECT_EQ(camera->GetMaxDistance(), 10000.0f);
    EXPECT_EQ(camera->Yaw().mRate, 2.5f);
    EXPECT_EQ(camera->Offset().mRate, 2.5f);
    EXPECT_TRUE(camera->Shutdown());
    EXPECT_EQ(camera->Cast(0x0A31E31B), static_cast<ICameraController*>(camera.mCamera));
    EXPECT_EQ(camera->Cast(0x029DA727), static_cast<ICameraController*>(camera.mCamera));
    EXPECT_EQ(camera->Cast(0xEE3F516E), static_cast<ICameraController*>(camera.mCamera));
    EXPECT_EQ(camera->Cast(0x00EDD3BB), nullptr);

    // A field of view and clip planes that are not positive leave the viewer's.
    cRecordingViewer viewer;
    camera->Update(16, &viewer);
    EXPECT_EQ(viewer.mLog, (std::vector<std::string>{"transform"}));
}

TEST(InspectCamera, PropertyList)
{
    List list;
    list.Float(0x00C7C4F8, 3)       // zoom drag sensitivity, also the wheel's
        .Float(0x00C7C4FB, 20)      // distance
        .Float(0x00C7C4FC, 30)      // pitch
        .Float(0x00C7C4FD, -45)     // yaw
        .Float(0x6FDA2E1C, 2)       // panX
        .Float(0x00FE243B, -10)     // pitch limits
        .Float(0x00FE243F, 60)
        .Float(0x044C6220, 50)      // fov
        .Float(0x01102B20, 0.5f)    // clips
        .Float(0x01102B2F, 800)
        .Bool(0x015E0F54, true)     // exponential zoom
        .Bool(0x9591A954, true)     // lens drags
        .Bool(0xDFB41E3F, true);    // alternate mapping
    Held camera(list.mList);
    EXPECT_EQ(camera->GetZoomDragSensitivity(), 3.0f);
    EXPECT_EQ(camera->GetWheelSensitivity(), 3.0f);
    EXPECT_EQ(camera->Offset().mTarget[2], 20.0f);
    EXPECT_EQ(camera->Offset().mCurrent[0], 2.0f);
    EXPECT_NEAR(camera->Pitch().mCurrent, 30 * kDeg, 1e-6f);
    EXPECT_NEAR(camera->Yaw().mTarget, -45 * kDeg, 1e-6f);
    EXPECT_NEAR(camera->GetPitchMin(), -10 * kDeg, 1e-6f);
    EXPECT_EQ(camera->Fov().mCurrent, 50.0f);
    EXPECT_EQ(camera->GetNearClip(), 0.5f);
    EXPECT_EQ(camera->GetFarClip(), 800.0f);
    EXPECT_TRUE(camera->IsExponentialZoom());
    EXPECT_TRUE(camera->IsLensDragEnabled());
    EXPECT_TRUE(camera->IsAlternateMapping());

    // The wheel's own entry wins over the zoom drag's.
    list.Float(0x015E688F, 0.5f);
    camera->ReadProperties();
    EXPECT_EQ(camera->GetWheelSensitivity(), 0.5f);

    // Without pitch limits the list gives +-90 degrees, whatever it gave before.
    list.mList->RemoveProperty(0x00FE243B);
    list.mList->RemoveProperty(0x00FE243F);
    camera->ReadProperties();
    EXPECT_NEAR(camera->GetPitchMin(), -90 * kDeg, 1e-6f);
    EXPECT_NEAR(camera->GetPitchMax(), 90 * kDeg, 1e-6f);
}

TEST(InspectCamera, TurnDragActsFromTheSnapshot)
{
    Held camera;
    EXPECT_TRUE(Drag(camera.mCamera, 400, 0, 8));
    EXPECT_NEAR(camera->Yaw().mCurrent, kPi, 1e-5f) << "0.0025 x 400 x pi";
    EXPECT_NEAR(camera->Yaw().mTarget, kPi, 1e-5f);
    EXPECT_TRUE(camera->OnMouseMove(500, 180, 8));
    EXPECT_NEAR(camera->Pitch().mCurrent, -0.2f * kPi, 1e-5f);
    EXPECT_TRUE(camera->OnMouseMove(100, 1000, 8));
    EXPECT_NEAR(camera->Pitch().mCurrent, -kPi / 2, 1e-5f) << "clamped to the limit";
    // Back at the press position: the pressed values.
    EXPECT_TRUE(camera->OnMouseMove(100, 100, 8));
    EXPECT_EQ(camera->Yaw().mCurrent, 0.0f);
    EXPECT_EQ(camera->Pitch().mCurrent, 0.0f);
    EXPECT_TRUE(camera->OnMouseUp(1000, 100, 100, 0));
}

TEST(InspectCamera, WheelAndZoomMessages)
{
    struct Case
    {
        bool exponential;
        int32_t delta;
        uint32_t message; // 0: the wheel
        float expected;
    };
    const Case cases[] = {
        {true, 120, 0, 3.011942f},        {false, 120, 0, 8.8f},
        {true, -120, 0, 33.201169f},      {false, -240, 0, 12.4f},
        {true, 0, M::kZoomIn, 3.011942f}, {false, 0, M::kZoomOut, 11.2f},
    };
    for (const Case& c : cases)
    {
        List list;
        list.Float(0x00C7C4FB, 10).Bool(0x015E0F54, c.exponential);
        Held camera(list.mList);
        if (c.message)
            EXPECT_TRUE(camera->HandleMessage(c.message, nullptr));
        else
            EXPECT_FALSE(camera->OnMouseWheel(c.delta, 0, 0, 0));
        EXPECT_NEAR(Distance(camera.mCamera), c.expected, 1e-4f) << c.exponential << " " << c.delta;
        EXPECT_NEAR(camera->Offset().mTarget[2], c.expected, 1e-4f);
    }
}

TEST(InspectCamera, DistanceStaysWithinItsLimits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float snapDistance;
        int32_t wheel; // after the snap, exponential zoom
        float expected;
    };
    const Case cases[] = {
        {"far beyond", 1000, 0, 50},     {"too near", 0.5f, 0, 2},       {"infinite", inf, 0, 50},
        {"not a number", nan, 0, 2},     {"e^c overflows", 40, -120000, 50},
        {"e^c reaches 0", 40, 120000, 2}, {"within", 7, 0, 7},
    };
    for (const Case& c : cases)
    {
        List list;
        list.Float(0x00FE23B2, 2).Float(0x00FE2437, 50).Bool(0x015E0F54, true);
        Held camera(list.mList);
        EXPECT_TRUE(Send(camera.mCamera, M::kSnapDistance, {c.snapDistance}));
        camera->Update(0, nullptr);
        if (c.wheel)
        {
            EXPECT_FALSE(camera->OnMouseWheel(c.wheel, 0, 0, 0));
            EXPECT_EQ(camera->Offset().mTarget[2], c.expected) << c.what;
            camera->Update(0, nullptr);
        }
        // The camera was placed at the clamped distance.
        float view[3];
        camera->GetViewPoint(view);
        EXPECT_NEAR(std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]), c.expected, 1e-4f)
            << c.what;
    }
}

TEST(InspectCamera, LensDragsAndTheirLimits)
{
    struct Case
    {
        uint32_t state;
        float dy;
        float fov, nearClip, farClip; // with lens drags on
    };
    // Snapshot after the press: fov 45, near 1, far 120. Sensitivities: fov 5, clips 10.
    const Case cases[] = {
        {12, 400, 50, 1, 120},    {12, -40000, 1, 1, 120},   {12, 40000, 160, 1, 120},
        {20, 4000, 45, 101, 120}, {20, 8000, 45, 119, 120},  {20, -4000, 45, 0.05f, 120},
        {36, 4000, 45, 1, 220},   {36, -8000, 45, 1, 2},     {36, 80000, 45, 1, 2000},
    };
    for (bool enabled : {true, false})
        for (const Case& c : cases)
        {
            List list;
            list.Bool(0x9591A954, enabled);
            Held camera(list.mList);
            EXPECT_TRUE(Drag(camera.mCamera, 0, c.dy, c.state));
            EXPECT_NEAR(camera->Fov().mCurrent, enabled ? c.fov : 45, 1e-4f) << c.state << " " << c.dy;
            EXPECT_NEAR(camera->GetNearClip(), enabled ? c.nearClip : 1, 1e-4f) << c.state << " " << c.dy;
            EXPECT_NEAR(camera->GetFarClip(), enabled ? c.farClip : 120, 1e-4f) << c.state << " " << c.dy;
        }
}

TEST(InspectCamera, StatesChooseTheDrag)
{
    struct Case
    {
        bool alternate;
        uint32_t state;
        float yaw, panX, distance;
    };
    // A drag of (200, 40) pixels: a = 0.5, b = 0.1 at sensitivity 1; distance 10.
    const Case cases[] = {
        {false, 8, kPi / 2, 0, 10},   {false, 10, 0, -2, 10},       {false, 16, 0, -2, 10},
        {false, 9, 0, 0, 9.6f},       {false, 32, 0, 0, 9.6f},      {false, 24, 0, 0, 10},
        {false, 12, 0, 0, 10},        {true, 12, kPi / 2, 0, 10},   {true, 20, 0, -2, 10},
        {true, 28, 0, 0, 8},          {true, 36, 0, 0, 8},          {true, 8, 0, 0, 10},
    };
    for (const Case& c : cases)
    {
        List list;
        list.Float(0x00C7C4FB, 10).Bool(0xDFB41E3F, c.alternate);
        Held camera(list.mList);
        EXPECT_TRUE(Drag(camera.mCamera, 200, 40, c.state)) << c.state;
        EXPECT_NEAR(camera->Yaw().mCurrent, c.yaw, 1e-5f) << c.alternate << " " << c.state;
        EXPECT_NEAR(camera->Offset().mCurrent[0], c.panX, 1e-5f) << c.alternate << " " << c.state;
        EXPECT_NEAR(Distance(camera.mCamera), c.distance, 1e-5f) << c.alternate << " " << c.state;
        EXPECT_FALSE(camera->OnMouseMove(300, 300, 0)) << "state 0";
    }
}

TEST(InspectCamera, PanModes)
{
    // A drag of (100, 40) pixels: a' = -1, b' = -0.4.
    {
        Held camera;
        EXPECT_TRUE(Drag(camera.mCamera, 100, 40, 16));
        EXPECT_NEAR(camera->Offset().mCurrent[0], -1.0f, 1e-6f);
        EXPECT_NEAR(camera->Offset().mCurrent[1], -0.4f, 1e-6f);
    }
    {
        // Exponential zoom scales by the snapshot distance and the factor.
        List list;
        list.Float(0x00C7C4FB, 10).Float(0x015E6BAA, 0.5f).Bool(0x015E0F54, true);
        Held camera(list.mList);
        EXPECT_TRUE(Drag(camera.mCamera, 100, 40, 16));
        EXPECT_NEAR(camera->Offset().mCurrent[0], -5.0f, 1e-5f);
        EXPECT_NEAR(camera->Offset().mCurrent[1], -2.0f, 1e-5f);
    }
    {
        // In the view plane: the focus target moves along right and against up.
        List list;
        list.Float(0x00C7C4FB, 10).Bool(0x015E84CD, true);
        Held camera(list.mList);
        EXPECT_TRUE(Drag(camera.mCamera, 100, 40, 16));
        EXPECT_NEAR(camera->Focus().mTarget[0], -1.0f, 1e-6f);
        EXPECT_NEAR(camera->Focus().mTarget[1], 0.0f, 1e-6f);
        EXPECT_NEAR(camera->Focus().mTarget[2], 0.4f, 1e-6f);
        EXPECT_EQ(camera->Offset().mCurrent[0], 0.0f);
    }
}

TEST(InspectCamera, ShiftControlAltKeys)
{
    Held camera;
    struct Case
    {
        uint32_t modifiers;
        bool acts;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{3, false}, Case{6, false}, Case{15, false},
                          Case{kShiftControlAlt, true}})
    {
        EXPECT_FALSE(camera->OnKeyDown(82, c.modifiers));
        EXPECT_EQ(camera->Fov().mCurrent, c.acts ? 45.0f : 0.0f) << c.modifiers;
        EXPECT_EQ(camera->Fov().mTarget, c.acts ? 45.0f : 0.0f);
        EXPECT_EQ(camera->GetNearClip(), c.acts ? 1.0f : -1.0f);
        EXPECT_EQ(camera->GetFarClip(), c.acts ? 120.0f : -1.0f);
        EXPECT_EQ(camera->OnKeyDown(77, c.modifiers), c.acts);
        EXPECT_EQ(camera->IsAlternateMapping(), c.acts);
    }
    EXPECT_TRUE(camera->OnKeyDown(77, kShiftControlAlt));
    EXPECT_FALSE(camera->IsAlternateMapping());
    EXPECT_FALSE(camera->OnKeyDown(65, kShiftControlAlt));
    EXPECT_FALSE(camera->OnKeyUp(77, kShiftControlAlt));

    // The lens reaches the viewer, then the transform.
    cRecordingViewer viewer;
    EXPECT_FALSE(camera->OnKeyDown(82, kShiftControlAlt));
    camera->Update(16, &viewer);
    EXPECT_EQ(viewer.mLog,
              (std::vector<std::string>{"fov 45.000000", "near 1.000000", "far 120.000000", "transform"}));
}

TEST(InspectCamera, SnapshotFillsTheLens)
{
    List list;
    list.Float(0x044C6220, 30).Float(0x01102B20, 0).Float(0x01102B2F, 300);
    Held camera(list.mList);
    camera->TakeSnapshot();
    EXPECT_EQ(camera->Fov().mCurrent, 30.0f) << "positive: kept";
    EXPECT_EQ(camera->GetNearClip(), 1.0f);
    EXPECT_EQ(camera->GetFarClip(), 300.0f);

    Held bare;
    EXPECT_TRUE(bare->OnMouseDown(1000, 0, 0, 8));
    EXPECT_EQ(bare->Fov().mCurrent, 45.0f);
    EXPECT_EQ(bare->Fov().mTarget, 45.0f);
    EXPECT_EQ(bare->GetNearClip(), 1.0f);
    EXPECT_EQ(bare->GetFarClip(), 120.0f);
}

TEST(InspectCamera, OrientationMessagesTakeNegatedEulerAngles)
{
    // A turn of 0.7 rad about (1, 2, 3): Euler angles x 0.289605, y 0.298365, z 0.613271.
    const float q[4] = {0.0916433f, 0.1832866f, 0.2749299f, 0.9393727f};
    Held camera;
    EXPECT_TRUE(Send(camera.mCamera, M::kSetOrientation, {q[0], q[1], q[2], q[3]}));
    EXPECT_NEAR(camera->Pitch().mTarget, -0.289605f, 1e-5f);
    EXPECT_NEAR(camera->Yaw().mTarget, -0.613271f, 1e-5f);
    EXPECT_NEAR(camera->Roll().mTarget, -0.298365f, 1e-5f);
    EXPECT_EQ(camera->Pitch().mCurrent, 0.0f);
    EXPECT_TRUE(Send(camera.mCamera, M::kSetOrientation2, {0, 0, 0, 1}));
    EXPECT_NEAR(camera->Yaw().mTarget, 0.0f, 1e-6f);
    EXPECT_TRUE(Send(camera.mCamera, M::kSnapOrientation, {q[0], q[1], q[2], q[3]}));
    EXPECT_NEAR(camera->Yaw().mCurrent, -0.613271f, 1e-5f);
    EXPECT_NEAR(camera->Roll().mCurrent, -0.298365f, 1e-5f);
    EXPECT_FALSE(Send(camera.mCamera, M::kSnapOrientation, {0, 0, 1}));
    EXPECT_NEAR(camera->Yaw().mCurrent, -0.613271f, 1e-5f) << "a short payload changes nothing";
}

TEST(InspectCamera, BaseOrientationAndPlacement)
{
    List list;
    list.Float(0x00C7C4FB, 10);
    Held camera(list.mList);
    Transform t;
    camera->PlaceCamera(t);
    EXPECT_NEAR(t.mPosition[1], -10.0f, 1e-5f) << "behind the focus along forward (+Y)";

    // A quarter turn about Z: forward becomes -X, so the camera sits at +X.
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(Send(camera.mCamera, M::kSetBaseOrientation, {0, 0, h, h}));
    camera->PlaceCamera(t);
    const float rows[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.mRotation.Row(i)[c], rows[i][c], 1e-6f);
    EXPECT_NEAR(t.mPosition[0], 10.0f, 1e-5f);
    EXPECT_NEAR(t.mPosition[1], 0.0f, 1e-5f);

    // Yaw 90 degrees on the identity base: Z turned by -90 degrees, forward +X; pan offsets
    // move along right and up.
    EXPECT_TRUE(Send(camera.mCamera, M::kSetBaseOrientation, {0, 0, 0, 1}));
    EXPECT_TRUE(Send(camera.mCamera, M::kSnapFocus, {1, 2, 3}));
    EXPECT_TRUE(Drag(camera.mCamera, 200, 0, 8));
    EXPECT_TRUE(camera->OnMouseUp(1000, 0, 0, 0));
    EXPECT_TRUE(Drag(camera.mCamera, -25, -10, 16)); // a' = 0.25, b' = 0.1
    camera->PlaceCamera(t);
    // right (0, -1, 0), forward (1, 0, 0), up (0, 0, 1).
    EXPECT_NEAR(t.mPosition[0], 1 - 10.0f, 1e-4f);
    EXPECT_NEAR(t.mPosition[1], 2 - 0.25f, 1e-4f);
    EXPECT_NEAR(t.mPosition[2], 3 - 0.1f, 1e-4f);
}

TEST(InspectCamera, KnownMessagesAnswerTrue)
{
    Held camera;
    const uint32_t known[] = {M::kSetFocus,        M::kSnapFocus,     M::kSetOrientation, M::kSetOrientation2,
                              M::kSnapOrientation, M::kSnapDistance,  M::kSetDistance,    M::kSetFov,
                              M::kSnapFov,         M::kSetNearClip,   M::kSnapNearClip,   M::kSetFarClip,
                              M::kSnapFarClip,     M::kZoomIn,        M::kZoomOut,        M::kSetBaseOrientation};
    const uint32_t unknown[] = {M::kYawStepBack, M::kYawStepForward, M::kAddVelocity,    M::kSetLookAt,
                                M::kSnapLookAt,  M::kMoveStart,      M::kMoveStop,       M::kMoveReset,
                                M::kYawNearest,  M::kZoomAtMost,     M::kZoomAtLeast,    M::kSetPitchDegrees};
    for (uint32_t id : known)
        EXPECT_TRUE(Send(camera.mCamera, id, {0, 0, 0, 1})) << std::hex << id;
    for (uint32_t id : unknown)
        EXPECT_FALSE(Send(camera.mCamera, id, {0, 0, 0, 1})) << std::hex << id;
}

TEST(InspectCamera, FocusAndLensMessages)
{
    List list;
    list.Float(0x00C7C4FB, 10).Float(0x6FDA2E1C, 3);
    Held camera(list.mList);
    EXPECT_TRUE(Send(camera.mCamera, M::kSetDistance, {25}));
    EXPECT_EQ(Distance(camera.mCamera), 10.0f);
    EXPECT_TRUE(Send(camera.mCamera, M::kSetFocus, {4, 5, 6}));
    EXPECT_EQ(camera->Focus().mTarget[1], 5.0f);
    EXPECT_EQ(camera->Focus().mCurrent[1], 0.0f);
    EXPECT_EQ(camera->Offset().mCurrent[0], 0.0f) << "the offset goes";
    EXPECT_EQ(Distance(camera.mCamera), 25.0f) << "to the distance target";
    EXPECT_TRUE(Send(camera.mCamera, M::kSnapFocus, {7, 8, 9}));
    EXPECT_EQ(camera->Focus().mCurrent[2], 9.0f);

    EXPECT_TRUE(Send(camera.mCamera, M::kSetFov, {60}));
    EXPECT_EQ(camera->Fov().mTarget, 60.0f);
    EXPECT_EQ(camera->Fov().mCurrent, 0.0f);
    EXPECT_TRUE(Send(camera.mCamera, M::kSnapFov, {70}));
    EXPECT_EQ(camera->Fov().mCurrent, 70.0f);
    EXPECT_TRUE(Send(camera.mCamera, M::kSetNearClip, {3}));
    EXPECT_TRUE(Send(camera.mCamera, M::kSnapFarClip, {400}));
    EXPECT_EQ(camera->GetNearClip(), 3.0f);
    EXPECT_EQ(camera->GetFarClip(), 400.0f);

    EXPECT_FALSE(Send(camera.mCamera, M::kSetFocus, {1, 2}));
    EXPECT_FALSE(camera->HandleMessage(M::kSetFarClip, nullptr));
    EXPECT_FALSE(Send(camera.mCamera, M::kSetBaseOrientation, {0, 0, 1}));
    EXPECT_EQ(camera->Focus().mTarget[0], 7.0f);
    EXPECT_EQ(camera->GetFarClip(), 400.0f);
    EXPECT_FALSE(camera->HandleMessage(M::kYawStepBack, nullptr)) << "not an inspect camera message";
    EXPECT_FALSE(camera->HandleMessage(M::kMoveReset, nullptr));
}

} // namespace
