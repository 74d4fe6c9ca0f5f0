// The hub's spline-camera step: the shell runs it before each frame's update.

#include "graphics/objects/hub/GameGraphics.h"

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/cameras/IGameCameraController.h"
#include "simulator/components/SplineCamera.h"

void cGameGraphics::UpdateSplineCamera()
{
    OV::cSplineCamera* camera = OV::cSplineCamera::GetActive();
    if (!camera)
        return;
    IGameClient* client = gNeighbourServices.mGameClient;
    IGameCameraController* controller = client ? client->GetGameCameraController() : nullptr;
    if (!controller)
        return;
    // Elapsed time is taken only once a controller is known to exist, so the early returns above
    // leave it with the camera. When Update returns false, no pose is read and the controller is
    // not moved.
    if (!OV::cSplineCamera::Update(camera, OV::cSplineCamera::TakeElapsed(camera)))
        return;
    float eye[3], target[3], view[3];
    OV::cSplineCamera::GetPose(camera, eye, target, view);
    controller->PlaceCamera(eye, target, view);
}
