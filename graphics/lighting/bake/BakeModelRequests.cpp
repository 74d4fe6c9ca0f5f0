// The bake renderer's model requests: a model's meshes into the bake targets of a bake mode,
// into the final colour target, the kept request again, and a sheet of orthographic views.
#include "graphics/lighting/bake/BakeManager.h"
#include "graphics/lighting/bake/BakeMessages.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/system/services/GraphicsSystem.h"

namespace Bake {

// Gives back the mesh references RenderModelToBakeTargets took, skipping null entries just as it
// did, so the counts stay even.
void cBakeManager::DropQueuedRequest()
{
    if (!mQueuedRequest)
        return;
    for (cMeshData* mesh : mQueuedRequest->meshes)
        if (mesh)
            mesh->Release();
    mQueuedRequest.reset();
}

bool cBakeManager::RenderModelToBakeTargets(uint32_t side, const RenderTargetHandle (&targets)[3],
                                            const SplatterRequest& model, uint32_t replyId, int32_t mode)
{
    if (mode < 0 || mode > 2)
        return false;
    if (cGraphicsSystem* system = GetGraphicsSystem())
        system->SetBakeSize(side);
    SplatterRequest request = model;
    // Targets past the mode are emptied even if the caller filled them: mode 1 keeps targets 0 and
    // 1 and clears target 2.
    for (int32_t i = 0; i < 3; ++i)
        request.targets[i] = i <= mode ? targets[i] : RenderTargetHandle{};
    request.doneId = replyId;
    request.extraTargets = uint32_t(mode);
    // A result of 0 counts as not queued; the request kept from an earlier call then stays in
    // place with its references.
    if (BakeSplatter(request) == 0)
        return false;
    DropQueuedRequest();
    for (cMeshData* mesh : model.meshes)
        if (mesh)
            mesh->AddRef();
    // The copied vector holds bare pointers, hence the references taken just above. The caller's
    // model is kept rather than the local request, since a replay sets its own target and reply
    // id.
    mQueuedRequest = model;
    return true;
}

bool cBakeManager::RenderModelToFinalTarget(const RenderTargetHandle& target, const SplatterRequest& model,
                                            uint32_t replyId)
{
    SplatterRequest request = model;
    request.targets[0] = target;
    request.targets[1] = request.targets[2] = RenderTargetHandle{};
    request.doneId = replyId;
    request.extraTargets = 0;
    return BakeSplatter(request) != 0;
}

bool cBakeManager::RenderQueuedRequest(const RenderTargetHandle& target, uint32_t replyId)
{
    // The kept request is only read, so it can be replayed more than once, each time into another
    // target.
    return mQueuedRequest && RenderModelToFinalTarget(target, *mQueuedRequest, replyId);
}

bool cBakeManager::RenderOrthoViews(cModelWorld* world, const RenderTargetHandle& target,
                                    const OrthoViewsRequest& request, uint32_t replyId)
{
    if (request.mViews.empty())
        return false;
    auto* layer = new cOrthoViewsLayer(world, request);
    layer->AddRef();
    bool queued = false;
    if (layer->IsReady()) {
        layer->SetTarget(target);
        queued = QueueLayerJob(layer, replyId, 0);
    }
    // Drops the local reference on both paths; a layer that was not ready or could not be queued
    // is let go here.
    layer->Release();
    return queued;
}

} // namespace Bake
