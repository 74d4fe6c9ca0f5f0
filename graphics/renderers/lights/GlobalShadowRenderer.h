#pragma once
// GlobalShadowRenderer: the shadow map of the sun. Its set-up aims a parallel shadow camera
// along the light so that the map covers the part of the ground plane (at the focus point's
// height) that the scene camera sees: the four corner rays of the scene view meet the plane,
// the map is centred on the mean of the four points and sized to them along and across the
// camera's heading, plus the view margins. Its draw uploads the cull block (shader-data id
// 730) around the shadow viewer's draw. Main thread only.

#include "graphics/renderers/lights/ShadowViewer.h"

class GlobalShadowRenderer : public cShadowViewer
{
public:
    static constexpr uint32_t kShaderDataCull = 730;

    GlobalShadowRenderer();

    void SetShadowFocus(const float point[3]);
    void SetShadowDirection(const float direction[3]);
    void SetShadowView(float left, float top, float right, float bottom, float height, float nearOffset, float far);
    // Stored as left, right, top, bottom, near, far.
    void SetShadowCull(float left, float top, float right, float bottom, float nearClip, float farClip);

    void Setup(cViewer* sceneViewer) override;
    void Render(int32_t pass, uint32_t flags, cDrawStatistics* context) override;

    const float* GetCullBlock() const { return mCull; }
    const float* GetFocus() const { return mFocus; }

    Matrix4 mUnused;
    float mFocus[3] = {};
    float mDirection[3] = {0, 0, -1};
    float mMargins[4] = {}; // left, top, right, bottom
    float mViewHeight = 0;
    float mCull[6] = {};
};
