// The splatter bake, the filter chains over the bake targets and the tile capture of the
// bake manager.
#include "graphics/lighting/bake/BakeManager.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/lighting/bake/BakeCameras.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/lighting/bake/SplatterJob.h"
#include "graphics/lighting/bake/TargetRenderLayer.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"

#include <algorithm>

namespace Bake {

namespace {

constexpr uint32_t kPropSmallCopy = 0x1A91189C;

// The caller receives the one reference taken here and must release it or hand it on. Start runs
// before the first pass is adopted.
cQuadPassList* NewList()
{
    auto* list = new cQuadPassList;
    list->AddRef();
    list->Start();
    return list;
}

// The dilation chain of a second or third splatter target.
cQuadPassList* DilationList(const RenderTargetHandle& target, const RenderTargetHandle& scratch, bool third)
{
    // The passes bounce between target and scratch, so their number must stay even: the fourth
    // writes back into target. With three, the final image would be left in the scratch buffer.
    cQuadPassList* list = NewList();
    list->Adopt(NewCopyPass(210, target, scratch));
    list->Adopt(NewCopyPass(210, scratch, target));
    list->Adopt(NewCopyPass(210, target, scratch));
    list->Adopt(NewCopyPass(third ? 211 : 210, scratch, target));
    return list;
}

} // namespace

// Sets up a job for every target in use but queues only the first. OnSplatterStepDone queues the
// others one by one as each finishes. The return value is the number of the first job, or 0 before
// initialisation.
uint32_t cBakeManager::BakeSplatter(const SplatterRequest& request)
{
    if (!mInitialised)
        return 0;
    // A slot of -1 marks an absent target. The first target is taken as present without a test.
    const bool used[3] = {true, request.targets[1].mSlot != -1, request.targets[2].mSlot != -1};
    cGraphicsSystem* system = GetGraphicsSystem();
    RenderTargetHandle scratch0;
    if (system) {
        scratch0 = system->GetBakeBufferHandle(0);
        system->GetBakeBufferHandle(1);
    }
    Transform camera;
    // The live camera matters only when the request brings no framing of its own. Without cameras
    // the default transform is used.
    if (IBakeCameras* cameras = request.framing ? nullptr : Cameras()) {
        cameras->Update(0);
        cameras->GetViewerCamera(camera);
    }
    for (uint32_t j = 0; j < 3; ++j) {
        // Written for absent targets too, so that a flag from an earlier request cannot start a
        // job later in OnSplatterStepDone.
        mSplatterUsed[j] = used[j];
        if (!used[j])
            continue;
        cViewer* viewer = nullptr;
        if (const std::optional<SplatterFraming>& framing = request.framing) {
            // Framed requests have their own viewers, so the parallel window and clip planes set
            // here do not stay behind on the viewers that follow the live camera.
            viewer = mFramedViewers[j].get();
            viewer->SetNearClip(framing->mNear);
            viewer->SetFarClip(framing->mFar);
            viewer->SetParallelViewWindow(framing->mHalfWidth, framing->mHalfHeight);
            viewer->SetCameraMatrix(framing->mCamera);
        } else {
            viewer = mSplatterViewers[j].get();
            viewer->SetCameraTransform(camera);
        }
        viewer->SetRenderPass(3, int32_t(j));
        // The first target gets no dilation list. The other two borrow the same scratch buffer,
        // which relies on their jobs being queued one at a time.
        cQuadPassList* post = j == 0 ? nullptr : DilationList(request.targets[j], scratch0, j == 2);
        cBESplatterJob* job = mSplatterJobs[j];
        job->Prepare();
        job->SetUp(request.meshes, request.startLayer, request.materials, request.layerMaterials,
                   request.vertexColours, request.targets[j], viewer, request.transforms, post);
        if (post)
            post->Release();
    }
    // The message carries the request's doneId and target count from job to job, so the handler
    // needs no copy of the request.
    OV::MessageBasicRC* step = SplatterStepMessage{request.doneId, request.extraTargets, 0}.Make();
    mSplatterJobs[0]->SetCompletion(step);
    step->Release();
    JobParams params;
    params.post = true;
    return QueueJob(mSplatterJobs[0], params);
}

void cBakeManager::OnSplatterStepDone(OV::MessageBasicRC* m)
{
    if (!m)
        return;
    const SplatterStepMessage step = SplatterStepMessage::Read(*m);
    // The bound check comes first because the kind read from the message is used as an array
    // index.
    if (step.kind < 3 && mSplatterJobs[step.kind])
        mSplatterJobs[step.kind]->Reset();
    // The next job runs when the request counts it and its target is present.
    const uint32_t next = step.kind + 1;
    // With extraTargets 1, step 0 gives next 1 and job 1 is queued; step 1 gives next 2, which
    // exceeds 1, so the sequence ends and doneId is posted. An absent target also ends it, so
    // targets must be filled in order.
    if (next < 3 && step.extraTargets >= next && mSplatterUsed[next] && mSplatterJobs[next]) {
        OV::MessageBasicRC* message = SplatterStepMessage{step.doneId, step.extraTargets, next}.Make();
        mSplatterJobs[next]->SetCompletion(message);
        message->Release();
        JobParams params;
        params.cost = 4;
        params.post = true;
        QueueJob(mSplatterJobs[next], params);
        return;
    }
    Post(step.doneId);
}

// Builds a chain that runs from the splatter target through both bake buffers into the final baked
// target. The splatter target is rewritten on the way, unlike in OnFilterSplatter.
void cBakeManager::FilterBakeTargets(uint32_t doneId)
{
    cGraphicsSystem* system = GetGraphicsSystem();
    if (!system || !mInitialised)
        return;
    const RenderTargetHandle s = system->GetTargetHandle(cGraphicsSystem::kSplatterRTT);
    const RenderTargetHandle f = system->GetTargetHandle(cGraphicsSystem::kFinalBakedRTT);
    const RenderTargetHandle s0 = system->GetBakeBufferHandle(0), s1 = system->GetBakeBufferHandle(1);
    cQuadPassList* list = NewList();
    list->SetStep(1);
    cQuadPass* pass = NewCopyPass(231, s, s0);
    pass->AddSource(s);
    pass->SetConstant(0, 1, 1, 1, 1);
    pass->SetConstant(1, 1, 1, 1, 0);
    list->Adopt(pass);
    list->Adopt(NewCopyPass(210, s0, s1));
    list->Adopt(NewCopyPass(210, s1, s0));
    // The splatter target itself now takes the same round trip. Buffer s1 is free to be
    // overwritten because the previous pass has already brought its image back to s0.
    list->Adopt(NewCopyPass(210, s, s1));
    list->Adopt(NewCopyPass(210, s1, s));
    // Must follow both round trips, since it combines the processed s0 with the processed splatter
    // target.
    pass = NewCopyPass(204, s0, f);
    pass->AddSource(s);
    pass->SetClear(0, 0, 0, 0);
    list->Adopt(pass);
    if (AppPropertyList().GetBool(kPropSmallCopy)) {
        pass = NewCopyPass(40, f, system->GetTargetHandle(cGraphicsSystem::kSmallFinalBakedRTT));
        pass->SetConstant(0, 1, 1, 1, 1);
        pass->SetConstant(1, 0, 1, 1, 0);
        list->Adopt(pass);
    }
    // Word 0 holds the id to answer with and word 1 is replaced by the list pointer, which lets
    // the completion tell which chain has finished.
    OV::MessageBasicRC* done = MakeWords(kMsgBakePassListDone, {doneId, 0});
    done->SetPointer(1, list);
    list->SetCompletion(kMsgBakePassListDone, done);
    done->Release();
    // The chain keeps its own job number: the occlusion bake's pending list is its own.
    JobParams params;
    params.post = true;
    list->SetQueuedJob(QueueJob(list, params));
    mFilterChains.push_back(list); // its reference goes with its completion (OnPassListDone)
}

void cBakeManager::OnFilterSplatter(OV::MessageBasicRC* m)
{
    cGraphicsSystem* system = GetGraphicsSystem();
    if (!m || !system)
        return;
    const FilterSplatterMessage request = FilterSplatterMessage::Read(*m);
    // The handle travels as two unsigned words. The casts restore negative values, so 0xFFFFFFFF
    // becomes -1 again.
    const RenderTargetHandle t{int32_t(request.target0), int32_t(request.target1)};
    const RenderTargetHandle s = system->GetTargetHandle(cGraphicsSystem::kSplatterRTT);
    const RenderTargetHandle s0 = system->GetBakeBufferHandle(0), s1 = system->GetBakeBufferHandle(1);
    cQuadPassList* list = NewList();
    cQuadPass* pass = NewCopyPass(231, s, s0);
    pass->AddSource(s);
    pass->SetConstant(0, 1, 1, 1, 1);
    pass->SetConstant(1, 1, 1, 1, 0);
    pass->SetClear(0, 0, 0, 0);
    list->Adopt(pass);
    // Two round trips through s1 leave the result in s0. The splatter target is only read here, so
    // the last pass combines s0 with its unprocessed image.
    list->Adopt(NewCopyPass(210, s0, s1));
    list->Adopt(NewCopyPass(210, s1, s0));
    list->Adopt(NewCopyPass(210, s0, s1));
    list->Adopt(NewCopyPass(210, s1, s0));
    pass = NewCopyPass(204, s0, t);
    pass->AddSource(s);
    list->Adopt(pass);
    // Not the occlusion bake's chain: its completion leaves the busy flag and the pending
    // list alone.
    OV::MessageBasicRC* done = MakeWords(kMsgBakeChainDone, {request.doneId, 0, 0});
    done->SetPointer(1, list);
    JobParams params;
    // The completion is given to the queued job here, whereas FilterBakeTargets sets it on the
    // list.
    params.afterId = kMsgBakeChainDone;
    params.after = done;
    list->SetQueuedJob(QueueJob(list, params));
    mFilterChains.push_back(list);
    done->Release();
}

int32_t cBakeManager::RenderLayerToTarget(cModelWorld* source, cViewer* viewer, int32_t tileIndex,
                                          uint32_t layerArgument, uint32_t doneId)
{
    auto* layer = new cTargetRenderLayer(this);
    layer->AddRef();
    layer->SetUp(viewer, source, tileIndex);
    QueueLayerJob(layer, doneId, layerArgument);
    // The result is what Release reports, not a job number, so it does not tell the caller whether
    // queueing succeeded.
    return layer->Release();
}

// Builds the completion that OnLayerRenderDone unpacks: the layer in slot 0, the reply id in slot
// 1. Both sides must agree on this order.
bool cBakeManager::QueueLayerJob(cBakeJob* layer, uint32_t replyId, uint32_t layerArgument)
{
    OV::MessageBasicRC* done = MakeWords(kMsgBakeLayerRenderDone, {0, replyId});
    done->SetObjectParam(0, layer);
    const bool queued = QueueLayerJob(layer, done, layerArgument);
    done->Release();
    return queued;
}

bool cBakeManager::QueueLayerJob(cBakeJob* layer, OV::MessageBasicRC* done, uint32_t layerArgument)
{
    JobParams params;
    params.layerArgument = layerArgument;
    params.afterId = done->GetMessageId();
    params.after = done;
    const bool queued = QueueJob(layer, params) != 0;
    // Only a layer with a non-zero job number is recorded. The completion handlers accept just the
    // recorded layers, so one queued by another route would be ignored there.
    if (queued)
        mLayersInFlight.push_back(layer);
    return queued;
}

void cBakeManager::OnLayerRenderDone(OV::MessageBasicRC* m)
{
    if (!m)
        return;
    // Tile layers and orthographic view sheets both come back here.
    auto* job = m->GetObjectParam<cBakeJob>(0);
    if (!ForgetLayer(job))
        return; // not a layer of this manager's
    Send(m->GetUInt32(1));
    // The cast yields null for the view sheets, so only tile layers are cleared for another SetUp.
    if (auto* tile = dynamic_cast<cTargetRenderLayer*>(job))
        tile->ClearSetUp();
}

cTargetRenderLayer::~cTargetRenderLayer()
{
    if (mSource)
        mSource->Release();
}

void cTargetRenderLayer::SetUp(cViewer* viewer, cModelWorld* source, int32_t tileIndex)
{
    // A layer that is already set up keeps its values, and a second call changes nothing.
    if (mSetUp)
        return;
    mViewer = viewer;
    // The new world is referenced before the old one is released, so passing the same world again
    // cannot drop its last reference in between.
    if (source)
        source->AddRef();
    if (mSource)
        mSource->Release();
    mSource = source;
    mTile = tileIndex;
    mSetUp = true;
}

void cTargetRenderLayer::TileRect(int32_t index, uint32_t perRow, uint32_t size, int32_t out[4])
{
    // A row of no tiles would divide by zero: it holds one.
    const uint32_t n = std::max<uint32_t>(perRow, 1);
    // A negative index falls back to tile 0. For index 5, four tiles per row and size 128, column
    // 1 and row 1 give the rectangle 128, 128, 128, 128.
    const uint32_t i = uint32_t(std::max(index, 0));
    out[0] = int32_t(size * (i % n));
    out[1] = int32_t(size * (i / n));
    out[2] = out[3] = int32_t(size);
}

// Works in two stages: the world is drawn into the large thumbnail target, then that image is
// drawn into one tile of the atlas.
void cTargetRenderLayer::Render(uint32_t flags, uint32_t, IViewer* const* viewers, FrameStatistics* context)
{
    cGraphicsSystem* system = GetGraphicsSystem();
    if (!mViewer || !system)
        return;
    uint32_t perRow = 0, size = 0;
    cPropertyList::GetUInt32(&AppPropertyList(), kPropTilesPerRow, perRow);
    cPropertyList::GetUInt32(&AppPropertyList(), kPropTileSize, size);
    float colour[4] = {0, 0, 0, 1};
    cPropertyList::GetColorRGBA(&AppPropertyList(), kPropClearColour, colour);
    const RenderTargetHandle large = system->GetTargetHandle(cGraphicsSystem::kLargeThumbnailRTT);
    const RenderTargetHandle atlas = system->GetTargetHandle(cGraphicsSystem::kEditGIFExportRTT);
    BindTarget(mViewer, large, true);
    mViewer->SetClearColor(colour[0], colour[1], colour[2], colour[3]);
    // The clear has an update of its own, so the large target does not keep an earlier image when
    // there is no source world.
    if (mViewer->BeginUpdate())
        mViewer->ClearTargets(IViewer::kClearAll);
    mViewer->EndUpdate();
    if (mSource) {
        // The source world is drawn whether it is enabled or not.
        IViewer* use[4] = {mViewer, viewers ? viewers[1] : nullptr, viewers ? viewers[2] : nullptr,
                           viewers ? viewers[3] : nullptr};
        // The layer's own viewer replaces slot 0; the remaining three slots pass through, or are
        // null when no array was given.
        mSource->RenderWhetherEnabled(flags, use, context);
    }
    // No ClearTargets follows this bind, because the atlas also holds the other tiles.
    BindTarget(mViewer, atlas, false);
    int32_t rect[4];
    TileRect(mTile, perRow, size, rect);
    mViewer->SetViewportXYWH(rect[0], rect[1], rect[2], rect[3]);
    if (mManager)
        mManager->DrawTextureToViewer(mViewer, large, atlas, context, colour[3]);
}

} // namespace Bake
