#pragma once
// The cameras the bake manager frames with: the current camera, selection by id (which may
// fail), the selected camera setting a viewer up, its refresh and the camera manager's
// update with its own viewer. The running program reaches the mode manager's camera
// manager (AppCameras; its viewer is the frame's main viewer, which the camera manager
// updates every frame); tests put their own in place.

#include <cstdint>

class IViewer;
class Transform;

namespace Bake {

class IBakeCameras
{
public:
    virtual uint32_t GetCurrentCamera() = 0;
    // False when no camera has the id; the current one then stays.
    virtual bool SelectCamera(uint32_t id) = 0;
    // The selected camera places the viewer (camera transform, field of view, clips).
    virtual void SetUpViewer(IViewer* viewer) = 0;
    // The current camera's refresh.
    virtual void Refresh() {}
    // The camera manager's update, and the camera transform of its own viewer (false: none).
    virtual void Update(uint32_t milliseconds) { (void)milliseconds; }
    virtual bool GetViewerCamera(Transform& out)
    {
        (void)out;
        return false;
    }

protected:
    ~IBakeCameras() = default;
};

// The mode manager's camera manager (null when the program has none).
IBakeCameras* AppCameras();

} // namespace Bake
