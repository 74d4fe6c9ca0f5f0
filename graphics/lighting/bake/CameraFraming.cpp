// Camera placement of the bake manager: a direct placement on a box, the two iterative fits
// that walk the camera until the boxes are inside its view, and the cameras they start from.
#include "graphics/lighting/bake/BakeManager.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraManager.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/lighting/bake/BakeCameras.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/Viewer.h"

#include <cmath>

namespace Bake {

namespace {

// Upper bound for both fits, so a view that can never satisfy the test still ends.
constexpr int32_t kFitSteps = 5000;
constexpr uint32_t kLeft = 1u << cFrustum::kLeft, kRight = 1u << cFrustum::kRight;
constexpr uint32_t kTop = 1u << cFrustum::kTop, kBottom = 1u << cFrustum::kBottom;
constexpr uint32_t kNear = 1u << cFrustum::kNear, kFar = 1u << cFrustum::kFar;

// The mode manager's camera manager as the bake cameras.
class cAppCameras final : public IBakeCameras
{
public:
    // These methods look the manager up again on each call and store nothing. Without one, the id
    // is 0, selecting fails and the rest do nothing.
    uint32_t GetCurrentCamera() override
    {
        ICameraManager* cameras = Manager();
        return cameras ? cameras->GetActiveCameraId() : 0;
    }
    bool SelectCamera(uint32_t id) override
    {
        ICameraManager* cameras = Manager();
        return cameras && cameras->SelectCameraByHash(id);
    }
    void SetUpViewer(IViewer* viewer) override
    {
        if (ICameraManager* cameras = Manager())
            cameras->SetUpViewer(viewer);
    }
    void Refresh() override
    {
        if (ICameraManager* cameras = Manager())
            cameras->RefreshCurrentCamera();
    }
    // The cameras drive the frame's main viewer.
    bool GetViewerCamera(Transform& out) override
    {
        cRenderer* renderer = BakeRenderer();
        IViewer* viewer = renderer ? renderer->GetViewer(0) : nullptr;
        if (!viewer)
            return false;
        // The output is written only on success; a caller's transform stays as it was when there
        // is no viewer.
        viewer->GetCameraTransform(out);
        return true;
    }

private:
    static ICameraManager* Manager()
    {
        auto* modes = static_cast<AppModeManager*>(GetModeManager());
        return modes ? modes->GetCameraManager() : nullptr;
    }
};

// The camera's viewing axis (its second rotation row), normalised.
void ViewingAxis(const Transform& t, float d[3])
{
    d[0] = t.mRotation.m[3], d[1] = t.mRotation.m[4], d[2] = t.mRotation.m[5];
    NormalizeVector3(d, d);
}

// Rotation and position turned together about the world Z axis.
void OrbitZ(Transform& t, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    auto turn = [&](float* v) {
        // Both old values are saved first, because each new one depends on both. At 90 degrees (1,
        // 0) becomes (0, 1).
        const float x = v[0], y = v[1];
        v[0] = x * c - y * s;
        v[1] = x * s + y * c;
    };
    for (int r = 0; r < 3; ++r)
        turn(t.mRotation.m + 3 * r);
    // Turning the position as well makes the camera circle the world axis instead of turning on
    // the spot.
    turn(t.mPosition);
    t.mFlags |= Transform::kFlagRotation | Transform::kFlagPosition;
}

uint32_t Classify(cViewer* viewer, const Box& box)
{
    // The frustum is rebuilt for every test, so it follows the camera moves and field of view
    // changes that the fits make between tests.
    cFrustum frustum;
    frustum.SetFromMatrix(viewer->GetViewProjection());
    return frustum.ClassifyBox(box.min, box.max, 0);
}

} // namespace

IBakeCameras* AppCameras()
{
    static cAppCameras sCameras;
    return GetModeManager() ? &sCameras : nullptr;
}

// Copies a camera's settings to the viewer without changing the current selection for good. Id 0
// means the current camera, which needs no selecting. False is returned only when the requested
// camera cannot be selected.
bool cBakeManager::ApplyCamera(uint32_t cameraId, cViewer* viewer)
{
    IBakeCameras* cameras = Cameras();
    if (!cameras)
        return true; // no cameras: the viewer keeps its own
    const uint32_t remembered = cameras->GetCurrentCamera();
    if (cameraId != 0 && !cameras->SelectCamera(cameraId))
        return false;
    cameras->SetUpViewer(viewer);
    // Restores the camera that was current before, since the selection is shared with the rest of
    // the application.
    if (cameraId != 0)
        cameras->SelectCamera(remembered);
    return true;
}

bool cBakeManager::GetCameraSettings(uint32_t cameraId, Transform* transform, float* fieldOfView, float* nearClip,
                                     float* farClip)
{
    cViewer viewer;
    viewer.Initialize(false);
    // Known starting values, so the answer does not depend on an earlier view. They are also what
    // is reported when there are no cameras.
    viewer.SetCameraTransform(Transform());
    viewer.SetAspectRatio(1.0f);
    if (!ApplyCamera(cameraId, &viewer)) {
        viewer.Shutdown();
        return false;
    }
    if (transform)
        viewer.GetCameraTransform(*transform);
    if (fieldOfView)
        *fieldOfView = viewer.GetFieldOfView();
    if (nearClip)
        *nearClip = viewer.GetNearClip();
    if (farClip)
        *farClip = viewer.GetFarClip();
    viewer.Shutdown();
    return true;
}

void cBakeManager::FrameCameraOnBox(const Box& box, cViewer* viewer, uint32_t cameraId, float distanceScale,
                                    int32_t style, float aspect)
{
    if (!viewer)
        return;
    viewer->SetAspectRatio(aspect);
    if (!ApplyCamera(cameraId, viewer))
        return;
    Transform camera;
    viewer->GetCameraTransform(camera);
    float d[3];
    ViewingAxis(camera, d);
    // Set again because ApplyCamera hands the viewer to the camera manager, which may have
    // replaced the aspect. The field of view and near clip are fixed after it for the same reason.
    viewer->SetAspectRatio(aspect);
    viewer->SetFieldOfView(50.0f);
    viewer->SetNearClip(0.01f);
    // Style 9 ignores the box and puts the camera one unit behind the world origin along its
    // viewing axis.
    if (style == 9) {
        for (int c = 0; c < 3; ++c)
            camera.mPosition[c] = -d[c];
    } else {
        float centre[3];
        BoxCentre(box, centre);
        const float size = 2.0f * HalfDiagonal(box);
        // The distance grows with the box: a half diagonal of 5 gives size 10, and a scale of 1.5
        // puts the camera 15 units back from the centre.
        for (int c = 0; c < 3; ++c)
            camera.mPosition[c] = centre[c] - d[c] * size * distanceScale;
    }
    camera.mFlags |= Transform::kFlagPosition;
    viewer->SetCameraTransform(camera);
}

void cBakeManager::FitCameraToBox(const Box& box, cViewer* viewer, uint32_t cameraId, float lookAngle)
{
    if (!viewer)
        return;
    viewer->SetAspectRatio(1.0f);
    if (!ApplyCamera(cameraId, viewer))
        return;
    Transform camera;
    viewer->GetCameraTransform(camera);
    // Only the rotation matters in the end, as place() overwrites the position.
    OrbitZ(camera, lookAngle);
    float d[3];
    ViewingAxis(camera, d);
    viewer->SetAspectRatio(1.0f);
    viewer->SetFieldOfView(50.0f);
    viewer->SetNearClip(0.01f);
    float centre[3];
    BoxCentre(box, centre);
    // The walk starts half a diagonal from the centre, and the distance is only ever increased
    // from there.
    float r = HalfDiagonal(box);
    auto place = [&] {
        for (int c = 0; c < 3; ++c)
            camera.mPosition[c] = centre[c] - d[c] * r;
        viewer->SetCameraTransform(camera);
    };
    place();
    for (int32_t step = 0; step < kFitSteps; ++step) {
        const uint32_t result = Classify(viewer, box);
        if (result == cFrustum::kOutside || result == cFrustum::kInside)
            break;
        // As long as neither side bit or neither vertical bit is set, the camera backs off by one
        // percent. The steps compound: a hundred of them make the distance about 2.7 times as
        // large.
        if (!(result & (kLeft | kRight)) || !(result & (kBottom | kTop))) {
            r *= 1.01f;
            place();
            continue;
        }
        // Here at least one side bit and one vertical bit are set. With near and far set too, the
        // camera is nudged by 0.1 in world x and y, away from the single set bit of a pair; a pair
        // with both bits set gives no shift.
        if ((result & kNear) && (result & kFar)) {
            const bool bothVertical = (result & kBottom) && (result & kTop);
            const float dy = bothVertical ? 0.0f : (result & kBottom) ? 0.1f : -0.1f;
            if (!(result & kLeft)) {
                camera.mPosition[0] -= 0.1f;
                camera.mPosition[1] += dy;
            } else if (!(result & kRight)) {
                camera.mPosition[0] += 0.1f;
                camera.mPosition[1] += dy;
            } else if (!bothVertical) {
                camera.mPosition[1] += dy;
            } else {
                continue;
            }
            viewer->SetCameraTransform(camera);
        }
    }
}

// Returns the number of steps walked, or 0 when there was no viewer, no such camera or no box. A
// result of 5000 means the limit was used up.
int32_t cBakeManager::FitCameraToBoxes(const Boxes& boxes, cViewer* viewer, uint32_t cameraId, const float target[3],
                                       float distance, float lookAngle)
{
    if (!viewer)
        return 0;
    viewer->SetCameraTransform(Transform());
    if (!ApplyCamera(cameraId, viewer))
        return 0;
    Transform camera;
    viewer->GetCameraTransform(camera);
    OrbitZ(camera, lookAngle);
    // The target replaces the position that OrbitZ turned, so the look angle affects only the
    // direction of view.
    for (int c = 0; c < 3; ++c)
        camera.mPosition[c] = target[c];
    viewer->SetCameraTransform(camera);
    float s[3];
    ViewingAxis(camera, s);
    // One step is a hundredth of the distance: 200 gives steps of 2 units, walked whole when
    // backing off and halved when closing in.
    for (float& v : s)
        v *= distance * 0.01f;
    if (IBakeCameras* cameras = Cameras())
        cameras->Refresh();
    viewer->SetAspectRatio(1.0f);
    // Read after ApplyCamera, so it is the chosen camera's own angle. The loop varies the viewer's
    // value and needs this one to return to.
    const float f = viewer->GetFieldOfView();
    viewer->SetNearClip(0.01f);
    // Without boxes there is nothing to fit: done at once, the camera where it is.
    if (boxes.empty())
        return 0;
    auto allInside = [&] {
        for (const Box& b : boxes)
            if (Classify(viewer, b) != cFrustum::kInside)
                return false;
        return true;
    };
    auto move = [&](float scale) {
        for (int c = 0; c < 3; ++c)
            camera.mPosition[c] += s[c] * scale;
        viewer->SetCameraTransform(camera);
    };
    int32_t steps = 0;
    while (steps < kFitSteps) {
        ++steps;
        // The fit is bracketed by two angles. The boxes must be inside at the full angle, or the
        // camera steps back; if they are still inside at nine tenths, it moves closer. With 50
        // degrees it stops where they fit at 50 but not at 45.
        viewer->SetFieldOfView(f);
        if (!allInside()) {
            move(-1.0f);
            continue;
        }
        viewer->SetFieldOfView(0.9f * f);
        if (!allInside())
            break;
        move(0.5f);
    }
    // The loop ends with the narrowed angle set when the fit succeeds, so the camera's own angle
    // must be put back.
    viewer->SetFieldOfView(f);
    return steps;
}

} // namespace Bake
