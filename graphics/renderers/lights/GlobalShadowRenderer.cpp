/*
 * Keeps the sun's shadow parameters and turns them into a parallel camera on the shadow viewer.
 * The setters only store values, so they must run before Setup, which derives the camera from them
 * and the scene viewer and then writes the shadow matrix. Render uploads the stored cull block
 * before the base class draws.
 */
#include "graphics/renderers/lights/GlobalShadowRenderer.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/Viewer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Leaves z out, so extents are measured on the ground plane only.
float Dot2(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1];
}

} // namespace

GlobalShadowRenderer::GlobalShadowRenderer() = default;

void GlobalShadowRenderer::SetShadowFocus(const float point[3])
{
    std::memcpy(mFocus, point, sizeof mFocus);
}

void GlobalShadowRenderer::SetShadowDirection(const float direction[3])
{
    std::memcpy(mDirection, direction, sizeof mDirection);
}

void GlobalShadowRenderer::SetShadowView(float left, float top, float right, float bottom, float height,
                                         float nearOffset, float far)
{
    mMargins[0] = left;
    mMargins[1] = top;
    mMargins[2] = right;
    mMargins[3] = bottom;
    mViewHeight = height;
    mExtra[0] = nearOffset;
    mExtra[1] = far;
}

// The arguments come as left, top, right, bottom but are stored as left, right, top, bottom.
void GlobalShadowRenderer::SetShadowCull(float left, float top, float right, float bottom, float nearClip,
                                         float farClip)
{
    mCull[0] = left;
    mCull[1] = right;
    mCull[2] = top;
    mCull[3] = bottom;
    mCull[4] = nearClip;
    mCull[5] = farClip;
}

void GlobalShadowRenderer::Setup(cViewer* scene)
{
    if (!scene || !mViewer)
        return;
    cShadowViewer::Setup(scene);
    float l[3];
    NormalizeVector3(l, mDirection);

    const float* m = scene->GetCameraMatrix().m;
    const float* right = m;
    const float* forward = m + 4;
    const float* up = m + 8;
    const float* p = m + 12;
    float wx = 0, wy = 0;
    scene->GetViewWindow(&wx, &wy);
    int32_t rect[4];
    scene->GetViewportRect(rect);
    mWidth = float(rect[2] - rect[0]);
    mHeight = float(rect[3] - rect[1]);

    // The scene camera's heading on the ground; a camera looking straight down has none, and
    // its up axis gives the heading instead.
    float h[3] = {forward[0], forward[1], 0};
    if (forward[0] * forward[0] + forward[1] * forward[1] < 1e-12f) {
        h[0] = up[0];
        h[1] = up[1];
    }
    const float hs = 1.0f / std::sqrt(h[0] * h[0] + h[1] * h[1] + 1e-8f);
    h[0] *= hs;
    h[1] *= hs;

    const float dz = p[2] - mFocus[2];
    // How far to go back along the light to reach the camera's height: dz = 100 with l.z = -0.5
    // gives 200. A level light gives 0 instead of a division by zero.
    const float dist = l[2] != 0.0f ? std::fabs(dz / l[2]) : 0.0f;

    float ground[4][3];
    float k[3] = {};
    const float signs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        float c[3];
        for (int a = 0; a < 3; ++a)
            c[a] = forward[a] + signs[i][0] * wx * right[a] + signs[i][1] * wy * up[a];
        // The ray's length to the plane: a camera 50 above it with c.z = -0.5 gets t = 100. A
        // level ray gets 0, and its point is the camera's own position.
        const float t = c[2] != 0.0f ? std::fabs(dz / c[2]) : 0.0f;
        for (int a = 0; a < 3; ++a) {
            ground[i][a] = p[a] + t * c[a];
            k[a] += 0.25f * ground[i][a];
        }
    }
    const float across[3] = {h[1], -h[0], 0};
    const float along[3] = {h[0], h[1], 0};
    // The small start value keeps the window from having no size when the four points coincide.
    float extentA = 0.01f, extentB = 0.01f;
    for (const auto& g : ground) {
        const float r[3] = {g[0] - k[0], g[1] - k[1], g[2] - k[2]};
        extentA = std::max(extentA, std::fabs(Dot2(r, across)));
        extentB = std::max(extentB, std::fabs(Dot2(r, along)));
    }
    const float left = mMargins[0], top = mMargins[1], rightMargin = mMargins[2], bottom = mMargins[3];
    // Margins widen the window by their sum and shift its centre by their difference: extent 30
    // with left 5 and right 10 gives 45, moved by 5.
    extentA += left + rightMargin;
    extentB += top + bottom;

    const float nearOffset = mExtra[0], far = mExtra[1];
    Matrix4 camera;
    // The window axes stay level while the depth axis follows the slanting light, so the axes are
    // in general not perpendicular.
    camera.m[0] = h[1];
    camera.m[1] = -h[0];
    camera.m[2] = 0;
    camera.m[4] = l[0];
    camera.m[5] = l[1];
    camera.m[6] = l[2];
    camera.m[8] = h[0];
    camera.m[9] = h[1];
    camera.m[10] = 0;
    for (int a = 0; a < 3; ++a)
        camera.m[12 + a] = k[a] + (rightMargin - left) * across[a] + (bottom - top) * along[a] -
                           (nearOffset + dist) * l[a];
    camera.m[14] += mViewHeight;
    camera.m[3] = camera.m[7] = camera.m[11] = 0;
    camera.m[15] = 1;

    const float sceneNear = scene->GetNearClip(), sceneFar = scene->GetFarClip();
    mViewer->SetCameraMatrix(camera);
    mViewer->SetParallelViewWindow(extentA, extentB);
    mViewer->SetNearClip(sceneNear);
    // A far of 0 or less falls back to the scene's far clip; offset 10 gives 130 for far 120.
    mViewer->SetFarClip(far > 0.0f ? nearOffset + far : nearOffset + sceneFar);
    // An empty viewport keeps the shadow matrix as it was.
    WriteShadowMatrix();
}

void GlobalShadowRenderer::Render(int32_t pass, uint32_t flags, cDrawStatistics* context)
{
    PushShaderDataScope("GlobalShadowRenderer::Render");
    SetShaderData(kShaderDataCull, mCull, true);
    cShadowViewer::Render(pass, flags, context);
    PopShaderDataScope("GlobalShadowRenderer::Render");
}
