#pragma once
// The bake-job manager as the skin paint system reaches it: an ambient-occlusion render of the
// meshes registered under a draw hook, and the cancel of the work still pending; the editor's
// swatches ask it to fit a camera to a box.

#include <cstdint>

class IUISwatchCamera;

struct AmbientOcclusionRequest
{
    uint32_t mHookInstance = 0;
    uint32_t mHookGroup = 0;
    float mBoundsMin[3] = {};
    float mBoundsMax[3] = {};
    uint32_t mDoneMessage = 0; // posted when the result is ready
    uint32_t mSettingsId = 0;
    int32_t mSize = 0;
};

class IThumbnailRenderer
{
public:
    // True when the request was accepted.
    virtual bool RequestAmbientOcclusion(const AmbientOcclusionRequest& request) = 0;
    virtual void CancelPendingWork() = 0;
    // Places the camera so that the box (min x, y, z, max x, y, z) fills its view for the camera
    // set-up (mode 6 for plain models, 0 for creatures) at the zoom and aspect.
    virtual void FitCamera(const float box[6], IUISwatchCamera* camera, uint32_t setupId, float zoom, int32_t mode,
                           float aspect)
    {
        (void)box, (void)camera, (void)setupId, (void)zoom, (void)mode, (void)aspect;
    }

protected:
    ~IThumbnailRenderer() = default;
};
