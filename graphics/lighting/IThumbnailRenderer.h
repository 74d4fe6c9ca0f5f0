#pragma once
// The bake-job manager as the skin paint system reaches it: an ambient-occlusion render of the
// meshes registered under a draw hook, and the cancel of the work still pending.

#include <cstdint>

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

protected:
    ~IThumbnailRenderer() = default;
};
