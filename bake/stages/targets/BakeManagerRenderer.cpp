#include "bake/stages/targets/BakeManagerRenderer.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/system/services/GraphicsSystem.h"

namespace BakeRender {
namespace {

// The graphics system publishes its bake manager's service, the manager itself.
Bake::cBakeManager* BakeManager()
{
    return static_cast<Bake::cBakeManager*>(GetThumbnailRenderer());
}

} // namespace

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

bool cBakeManagerRenderer::RenderToFinalTarget(uint32_t replyId)
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    Bake::cBakeManager* bakes = BakeManager();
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
