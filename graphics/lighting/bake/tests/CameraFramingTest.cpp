// Camera framing for bakes: the analytic fit, the iterative fits and the direct placement,
// and the bounds they start from. Expected fits come from a small numpy model of the same
// planes (a box of corners x in [-1, 1], y in [4, 6], z in [-1, 1] seen by a 90 degree camera
// at the origin looking along +y fits at y = 3 with near 1 and far 3).
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "app/script/modes/AppModeManager.h"
#include "graphics/lighting/bake/CameraFitter.h"
#include "graphics/world/Frustum.h"

#include <cmath>

namespace {

using namespace BakeTest;

// Every key loads a bare mesh instance of radius 2 (box +-2).
bool LoadBare(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    auto* mesh = new cModelInstance;
    mesh->AddRef();
    mesh->radius = 2.0f;
    for (int i = 0; i < 3; ++i)
        mesh->boundsMin[i] = -2.0f, mesh->boundsMax[i] = 2.0f;
    out = mesh;
    return true;
}
using namespace Bake;

class CameraFramingTest : public BakeFixture
{
};

Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    Box b;
    b.min[0] = x0, b.min[1] = y0, b.min[2] = z0, b.max[0] = x1, b.max[1] = y1, b.max[2] = z1;
    return b;
}

TEST(CameraFitterTest, SolveWithoutPointsGivesTheDefaults)
{
    cCameraFitter fitter;
    fitter.SetUp(Transform(), 50.0f, 1.0f);
    Transform out;
    out.mPosition[0] = 5;
    float nearClip = 0, farClip = 0;
    EXPECT_FALSE(fitter.Solve(0.1f, out, nearClip, farClip));
    EXPECT_EQ(nearClip, 1.0f);
    EXPECT_EQ(farClip, 10.0f);
    EXPECT_EQ(out.mPosition[0], 0.0f);
}

TEST(CameraFitterTest, TheFitTouchesTheBoxAsTheNumpyModelDoes)
{
    struct Case
    {
        float offset[3];
        float position[3];
    };
    for (const Case& c : {Case{{0, 0, 0}, {0, 3, 0}}, Case{{2, 0, 1}, {2, 3, 1}}}) {
        cCameraFitter fitter;
        fitter.SetUp(Transform(), 90.0f, 1.0f);
        for (float x : {-1.0f, 1.0f})
            for (float y : {4.0f, 6.0f})
                for (float z : {-1.0f, 1.0f}) {
                    const float p[3] = {x + c.offset[0], y + c.offset[1], z + c.offset[2]};
                    fitter.AddPoint(p);
                }
        Transform out;
        float nearClip = 0, farClip = 0;
        ASSERT_TRUE(fitter.Solve(0.1f, out, nearClip, farClip));
        EXPECT_NEAR(nearClip, 1.0f, 1e-4f);
        EXPECT_NEAR(farClip, 3.0f, 1e-4f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out.mPosition[i], c.position[i], 1e-4f) << i;
        // The frame turns back: the camera still looks along +y.
        EXPECT_NEAR(out.mRotation.m[4], 1.0f, 1e-5f);
    }
}

TEST_F(CameraFramingTest, TheFitBacksOffUntilTheBoxIsWhollyInside)
{
    cViewer viewer;
    viewer.Initialize(false);
    const Box box = MakeBox(-0.1f, 1.9f, -0.1f, 0.1f, 2.1f, 0.1f);
    mManager->FitCameraToBox(box, &viewer, 0, 0.0f);
    Transform camera;
    viewer.GetCameraTransform(camera);
    // Straight back along the viewing axis (+y) from the centre: no sideways steps for a
    // centred box, and further than the half diagonal it starts from.
    EXPECT_NEAR(camera.mPosition[0], 0.0f, 1e-6f);
    EXPECT_NEAR(camera.mPosition[2], 0.0f, 1e-6f);
    EXPECT_LT(camera.mPosition[1], 2.0f - 0.5f * std::sqrt(3.0f * 0.2f * 0.2f));
    cFrustum frustum;
    frustum.SetFromMatrix(viewer.GetViewProjection());
    EXPECT_EQ(frustum.ClassifyBox(box.min, box.max, 0), cFrustum::kInside);
    // Half a turn about Z: the camera comes from the other side, looking along -y.
    mManager->FitCameraToBox(box, &viewer, 0, 3.14159265f);
    viewer.GetCameraTransform(camera);
    EXPECT_GT(camera.mPosition[1], 2.0f + 0.5f * std::sqrt(3.0f * 0.2f * 0.2f));
    EXPECT_NEAR(camera.mRotation.m[4], -1.0f, 1e-5f);
    frustum.SetFromMatrix(viewer.GetViewProjection());
    EXPECT_EQ(frustum.ClassifyBox(box.min, box.max, 0), cFrustum::kInside);
    viewer.Shutdown();
}

TEST_F(CameraFramingTest, StyleNinePutsTheCameraOnTheReversedAxis)
{
    cViewer viewer;
    viewer.Initialize(false);
    mManager->FrameCameraOnBox(MakeBox(10, 10, 10, 20, 20, 20), &viewer, 0, 3.0f, 9, 1.0f);
    Transform camera;
    viewer.GetCameraTransform(camera);
    EXPECT_NEAR(camera.mPosition[0], 0.0f, 1e-6f);
    EXPECT_NEAR(camera.mPosition[1], -1.0f, 1e-6f);
    EXPECT_NEAR(camera.mPosition[2], 0.0f, 1e-6f);
    EXPECT_NEAR(viewer.GetFieldOfView(), 50.0f, 1e-3f);
    EXPECT_NEAR(viewer.GetNearClip(), 0.01f, 1e-7f);
    // Another style backs off from the centre by the diagonal times the scale.
    mManager->FrameCameraOnBox(MakeBox(0, 0, 0, 2, 2, 1), &viewer, 0, 2.0f, 1, 1.0f);
    viewer.GetCameraTransform(camera);
    EXPECT_NEAR(camera.mPosition[1], 1.0f - 3.0f * 2.0f, 1e-5f);
    viewer.Shutdown();
}

TEST_F(CameraFramingTest, AnUnknownCameraLeavesTheViewerAlone)
{
    cViewer viewer;
    viewer.Initialize(false);
    Transform before;
    viewer.GetCameraTransform(before);
    mManager->FrameCameraOnBox(MakeBox(0, 0, 0, 1, 1, 1), &viewer, 0x999, 1.0f, 1, 1.0f);
    Transform after;
    viewer.GetCameraTransform(after);
    EXPECT_EQ(after.mPosition[1], before.mPosition[1]);
    EXPECT_FALSE(mManager->GetCameraSettings(0x999, nullptr, nullptr, nullptr, nullptr));
    float fov = 0;
    EXPECT_TRUE(mManager->GetCameraSettings(0, nullptr, &fov, nullptr, nullptr));
    viewer.Shutdown();
}

TEST_F(CameraFramingTest, NoBoxesIsDoneAtOnceWithoutMoving)
{
    cViewer viewer;
    viewer.Initialize(false);
    const float target[3] = {1, 2, 3};
    EXPECT_EQ(mManager->FitCameraToBoxes({}, &viewer, 0, target, 100.0f, 0.0f), 0);
    Transform camera;
    viewer.GetCameraTransform(camera);
    EXPECT_EQ(camera.mPosition[0], 1.0f);
    EXPECT_EQ(camera.mPosition[1], 2.0f);
    EXPECT_EQ(camera.mPosition[2], 3.0f);
    // With a box the walk ends with it inside the full view.
    const Boxes boxes = {MakeBox(-1, 8, -1, 1, 10, 1)};
    const float origin[3] = {0, 0, 0};
    EXPECT_GT(mManager->FitCameraToBoxes(boxes, &viewer, 0, origin, 10.0f, 0.0f), 1);
    cFrustum frustum;
    frustum.SetFromMatrix(viewer.GetViewProjection());
    EXPECT_EQ(frustum.ClassifyBox(boxes[0].min, boxes[0].max, 0), cFrustum::kInside);
    viewer.Shutdown();
}

TEST_F(CameraFramingTest, TheProgramsCamerasComeThroughTheModeManager)
{
    void* previous = GetModeManager();
    SetModeManager(nullptr);
    EXPECT_EQ(AppCameras(), nullptr);
    auto* modes = new AppModeManager(); // made with one reference
    SetModeManager(modes);
    IBakeCameras* cameras = AppCameras();
    ASSERT_NE(cameras, nullptr);
    // No camera manager: no camera to select, the current one is 0.
    EXPECT_FALSE(cameras->SelectCamera(5));
    EXPECT_EQ(cameras->GetCurrentCamera(), 0u);
    // The camera manager's viewer is the frame's main viewer.
    Transform placed = LookingAlongY(1, 2, 3);
    mFrameViewer.SetCameraTransform(placed);
    mSystem->GetRenderer()->SetViewer(0, &mFrameViewer);
    Transform read;
    ASSERT_TRUE(cameras->GetViewerCamera(read));
    EXPECT_EQ(read.mPosition[2], 3.0f);
    mSystem->GetRenderer()->SetViewer(0, nullptr);
    SetModeManager(previous);
    modes->Release();
}

TEST_F(CameraFramingTest, BoundsOfMeshesAndOfTheWorld)
{
    float centre[3] = {7, 7, 7}, radius = 7;
    // A world whose models are not in its scene writes nothing.
    auto* models = static_cast<cModelWorldManager*>(GetModelManager());
    cModelWorld* world = models->CreateWorld(0x51, "bounds", true);
    const ModelInstanceLoaders previous = SetModelInstanceLoaders({&LoadBare, nullptr});
    // A model of the scene list whose flags lack 0x2000 (and one lacking the visible bit).
    const ModelHandle detached = world->CreateModel(10, 0, 0);
    ASSERT_NE(world->GetModel(detached), nullptr);
    world->GetModel(detached)->state &= ~uint32_t(kModelInScene);
    const ModelHandle hidden = world->CreateModel(11, 0, 0);
    world->GetModel(hidden)->state &= ~uint32_t(kModelVisible);
    EXPECT_FALSE(BoundModelWorld(world, centre, radius));
    EXPECT_FALSE(BoundMeshes({}, centre, radius));
    EXPECT_EQ(centre[0], 7.0f);
    EXPECT_EQ(radius, 7.0f);
    // A visible scene model: its box moved by its position.
    const ModelHandle placed = world->CreateModel(12, 0, 0);
    ModelRecord* record = world->GetModel(placed);
    ASSERT_NE(record, nullptr);
    record->state |= kModelInScene | kModelVisible;
    record->transform.mPosition[0] = 10.0f;
    ASSERT_TRUE(BoundModelWorld(world, centre, radius));
    EXPECT_FLOAT_EQ(centre[0], 10.0f);
    EXPECT_FLOAT_EQ(radius, 2.0f * std::sqrt(3.0f) + 1.0f);
    world->GetModel(detached)->state |= kModelInScene;
    for (ModelHandle h : {detached, hidden, placed})
        world->DestroyModel(h, false);
    SetModelInstanceLoaders(previous);
    cMeshData* mesh = cMeshData::Create();
    RefSlot32 slot;
    slot.mUsage = kUsagePosition, slot.mType = kTypeVector3;
    ASSERT_TRUE(slot.mData.Allocate(2, 12));
    const float points[6] = {0, 0, 0, 2, 4, 4};
    std::memcpy(slot.mData.mData, points, sizeof points);
    mesh->mStreams.push_back(slot);
    ASSERT_TRUE(BoundMeshes({mesh}, centre, radius));
    EXPECT_EQ(centre[0], 1.0f);
    EXPECT_EQ(centre[1], 2.0f);
    EXPECT_FLOAT_EQ(radius, 3.0f + 1.0f);
    mesh->Release();
    models->DestroyWorld(0x51);
}

} // namespace
