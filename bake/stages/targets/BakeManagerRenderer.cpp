/*
 * Draws a bake's model into the graphics system's bake targets through the published bake manager.
 * FrameBakeModel works out the camera from the mesh points when the model or its meshes are set,
 * and the framing then travels inside the stored request to the two model renders. Both services
 * are looked up again on every call, and a render returns false when either is absent. The reply
 * id is passed through to the bake manager unchanged.
 */
#include "bake/stages/targets/BakeManagerRenderer.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"
#include "bake/stages/sprites/SpriteViews.h"
#include "bake/stages/targets/SpriteSheets.h"
#include "graphics/core/system/services/GraphicsSystem.h"

#include <algorithm>
#include <cstring>

namespace BakeRender {
namespace {

// The graphics system publishes its bake manager's service, the manager itself.
Bake::cBakeManager* BakeManager()
{
    return static_cast<Bake::cBakeManager*>(GetThumbnailRenderer());
}

} // namespace

// Takes the bounds of every placed point, then reuses the sprite code for the extent, depth range
// and camera, so that bake and sprites agree on the framing. Meshes that are null or have no
// usable position stream are skipped.
std::optional<Bake::SplatterFraming> FrameBakeModel(const std::vector<cMeshData*>& meshes,
                                                    const std::vector<Transform>& transforms)
{
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    bool any = false;
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (!meshes[i])
            continue;
        const RefCountedArray& positions = meshes[i]->FindStreamArray(kUsagePosition);
        // A position needs at least three floats, as the copy below reads that many from each
        // item.
        if (!positions.mData || positions.mItemSize < 3 * sizeof(float))
            continue;
        for (uint32_t k = 0; k < positions.mCount; ++k) {
            float p[3];
            std::memcpy(p, positions.At(k), sizeof(p));
            // Meshes and placements are paired by index; a mesh beyond the end of the placements
            // is taken with its points as they are.
            if (i < transforms.size())
                transforms[i].ApplyToPoint(p);
            for (int c = 0; c < 3; ++c) {
                // The first point replaces the zeros in low and high. Without that the origin
                // would always count as part of the bounds: points with x from 4 to 6 would give a
                // low of 0 instead of 4.
                low[c] = any ? std::min(low[c], p[c]) : p[c];
                high[c] = any ? std::max(high[c], p[c]) : p[c];
            }
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    const float t = BakeSprites::SpriteHalfExtent(low, high);
    // A single point at the origin gives t = 0, a view with no width. Written as a negation, the
    // test also turns away a t that is not a number.
    if (!(t > 0.0f))
        return std::nullopt;
    Bake::SplatterFraming framing;
    framing.mHalfWidth = framing.mHalfHeight = t;
    BakeSprites::SpriteDepthRange(t, framing.mNear, framing.mFar);
    // Entry 0 of the side views is the one from -y.
    framing.mCamera = BakeSprites::SpriteCameraMatrix(BakeSprites::SideViews(t)[0]);
    return framing;
}

bool cBakeManagerRenderer::RenderToBakeTargets(uint32_t side, int32_t mode, uint32_t replyId)
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    Bake::cBakeManager* bakes = BakeManager();
    if (!graphics || !bakes)
        return false;
    // The targets are made at the bake side, so it is set first.
    graphics->SetBakeSize(side);
    const RenderTargetHandle targets[3] = {graphics->GetTargetHandle(cGraphicsSystem::kFinalBakedRTT),
                                           graphics->GetTargetHandle(cGraphicsSystem::kBakeInfoRTT),
                                           graphics->GetTargetHandle(cGraphicsSystem::kNMapSpecRTT)};
    return bakes->RenderModelToBakeTargets(side, targets, mModel, replyId, mode);
}

bool cBakeManagerRenderer::RenderToFinalTarget(uint32_t replyId, float parameter)
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    Bake::cBakeManager* bakes = BakeManager();
    // The parameter reaches the log only; the bake manager's draw does not use it yet.
    if (mModel.framing)
        AppLog("bake render: %zu mesh(es) into the final colour target, framed at half-extent %.3f, draw parameter %.4f",
               mModel.meshes.size(), double(mModel.framing->mHalfWidth), double(parameter));
    else
        AppLog("bake render: %zu mesh(es) into the final colour target, with no point to frame, draw parameter %.4f",
               mModel.meshes.size(), double(parameter));
    // The log line above is written even when a service is absent and nothing is drawn.
    return graphics && bakes &&
           bakes->RenderModelToFinalTarget(graphics->GetTargetHandle(cGraphicsSystem::kFinalBakedRTT), mModel, replyId);
}

bool cBakeManagerRenderer::RenderQueued(uint32_t replyId)
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    Bake::cBakeManager* bakes = BakeManager();
    return graphics && bakes &&
           bakes->RenderQueuedRequest(graphics->GetTargetHandle(cGraphicsSystem::kFinalBakedRTT), replyId);
}

} // namespace BakeRender
