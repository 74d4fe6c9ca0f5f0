// Thumbnails of the bake manager: the two requests, their targets and background chains,
// and their completion.
#include "graphics/lighting/bake/BakeManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/lighting/bake/ThumbnailLayers.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"

namespace Bake {

namespace {

constexpr uint32_t kPropAutoFit = 0x05CB6033;
constexpr uint32_t kBackgroundTexture = 0x918C362C;
constexpr int32_t kFormat = 21;

// Chooses between the two routes of both thumbnail requests: a script layer when the pipeline of
// that name exists and has the right interface, otherwise a thumbnail layer with a style chain.
bool HasScript()
{
    // The name is hashed once, on the first call, and the id is kept for later requests.
    static const uint32_t id = Zo::StdC::FNV1HashString8NoCase(kThumbnailScriptName);
    cGraphicsSystem* system = GetGraphicsSystem();
    Materials::cMaterialManager* materials = system ? system->GetMaterialManager() : nullptr;
    return materials && dynamic_cast<RenderPipeline::IGameRenderPipeline*>(materials->GetPipeline(id));
}

} // namespace

// Without a target manager the default handles come back, and ReleaseThumbnailKeys skips those
// with page -1. Slot 0 is the thumbnail, slots 1 and 2 are the auxiliary targets, and slot 3 is
// filled only by style 5.
ThumbnailTargets cBakeManager::AllocateThumbnailTargets(uint32_t size, bool withAuxiliary)
{
    ThumbnailTargets t;
    if (!mTargets)
        return t;
    const int32_t s = int32_t(size);
    if (withAuxiliary)
        for (int i = 1; i <= 2; ++i)
            t.keys[i] = mTargets->AcquireNamed(s, s, kFormat, 0, "ThumbnailBlurRTT");
    t.keys[0] = mTargets->AcquireNamed(s, s, kFormat, 0, "ThumbnailRTT");
    t.raster = mTargets->GetTargetRaster(t.keys[0].mPage, t.keys[0].mSlot);
    // The manager's keys name the latest thumbnail's targets while it is in flight.
    for (int i = 0; i < 3; ++i)
        mKeys[size_t(i)] = t.keys[i];
    return t;
}

// Takes the targets of one request rather than reading mKeys, because a newer request may already
// have put its own handles there.
void cBakeManager::ReleaseThumbnailKeys(const ThumbnailTargets& targets)
{
    for (const RenderTargetHandle& key : targets.keys) {
        if (key.mPage == -1)
            continue;
        if (mTargets)
            mTargets->ReleaseTarget(key.mPage, key.mSlot);
        // Only entries equal to the released handle are emptied, which leaves those of another
        // request in place.
        for (RenderTargetHandle& mine : mKeys)
            if (mine == key)
                mine = {};
    }
}

// Adds the passes of one style to a list that has already been started. Styles without a case add
// nothing. The targets are in and out: style 5 replaces some of them, and the caller must keep the
// changed set for the later release.
void cBakeManager::BuildStyleChain(int32_t style, cQuadPassList* list, bool autoFitOff, float p0, float p1, float p2,
                                   ThumbnailTargets& targets)
{
    cGraphicsSystem* system = GetGraphicsSystem();
    if (!list || !system)
        return;
    const RenderTargetHandle thumbnail = targets.keys[0];
    // The sizes stay 0 when there is no target manager, which is why the reciprocals further down
    // are guarded.
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (mTargets)
        mTargets->GetTargetRectXYWH(thumbnail.mPage, thumbnail.mSlot, x, y, w, h);
    const RenderTargetHandle large = system->GetTargetHandle(cGraphicsSystem::kLargeThumbnailRTT);
    switch (style) {
    case 1: {
        cTextureManager* textures = system->GetTextureManager();
        cTexture* background = textures ? textures->GetTexture(kBackgroundTexture, kExportTextureGroup, 0) : nullptr;
        // A missing background adds no pass, and the thumbnail is then made without one.
        if (!background || !background->GetRaster())
            return;
        // The source is a texture's raster and not a render target, hence kNoTarget here and
        // SetSourceRaster below.
        cQuadPass* pass = NewCopyPass(0xF515BA42, kNoTarget, thumbnail);
        pass->SetSourceRaster(background->GetRaster());
        pass->SetConstant(0, 6, 6, 5, 5);
        pass->SetClear(0, 0, 0, 0);
        list->Adopt(pass);
        return;
    }
    case 2: {
        cQuadPass* pass = NewCopyPass(70, thumbnail, thumbnail);
        pass->SetConstant(0, 0.8f, 0.5f, 0.3f, 1.0f);
        pass->SetClear(0, 0, 0, 0);
        list->Adopt(pass);
        return;
    }
    case 5: {
        if (!mTargets)
            return;
        // The two threshold targets have half the thumbnail's width and height, 128 by 128 for a
        // thumbnail of 256, while the third has its full size.
        const RenderTargetHandle a1 = mTargets->AcquireNamed(w / 2, h / 2, kFormat, 0, "ThumbnailThresholdRTT1");
        const RenderTargetHandle a2 = mTargets->AcquireNamed(w / 2, h / 2, kFormat, 0, "ThumbnailThresholdRTT2");
        const RenderTargetHandle full = mTargets->AcquireNamed(w, h, kFormat, 0, "ThumbnailFullsizeTemp");
        // The half-size targets replace the auxiliary ones (given back at once).
        for (int i = 1; i <= 2; ++i)
            if (targets.keys[i].mPage != -1) {
                // The old handles must go back before the slots are overwritten below. After that
                // nothing in this request names them, and ReleaseThumbnailKeys could not return
                // them.
                mTargets->ReleaseTarget(targets.keys[i].mPage, targets.keys[i].mSlot);
                for (RenderTargetHandle& mine : mKeys)
                    if (mine == targets.keys[i])
                        mine = {};
            }
        targets.keys[1] = a1, targets.keys[2] = a2, targets.keys[3] = full;
        mKeys[1] = a1, mKeys[2] = a2, mKeys[3] = full;
        cQuadPass* pass = NewCopyPass(0x5B6FC7D2, thumbnail, a1);
        pass->SetClear(0, 0, 0, 0);
        list->Adopt(pass);
        pass = NewCopyPass(0x5B6FC7D1, thumbnail, a2);
        pass->SetClear(0, 0, 0, 0);
        list->Adopt(pass);
        struct Panel
        {
            int32_t rect[4]; // left, top, right, bottom
            float c0[3], c1[3], c3[3];
        };
        // The edges come from w / 2, so odd sizes leave no gap: a width of 255 gives 0 to 127 and
        // 127 to 255, with viewports 127 and 128 wide.
        const Panel panels[4] = {
            {{0, 0, w / 2, h / 2}, {0.9453125f, 0.76171875f, 0.30078125f}, {0.5234375f, 0.7109375f, 0.7265625f},
             {0.9296875f, 0.83203125f, 0.8046875f}},
            {{w / 2, 0, w, h / 2}, {0.671875f, 0.3984375f, 0.37109375f}, {0.77734375f, 0.640625f, 0.3828125f},
             {0.88671875f, 0.4765625f, 0.59765625f}},
            {{0, h / 2, w / 2, h}, {0.62109375f, 0.265625f, 0.24609375f}, {0.30078125f, 0.4296875f, 0.34765625f},
             {0.54296875f, 0.63671875f, 0.38671875f}},
            {{w / 2, h / 2, w, h}, {0.92578125f, 0.63671875f, 0.41015625f}, {0.9296875f, 0.8046875f, 0.84765625f},
             {0.44140625f, 0.68359375f, 0.80078125f}},
        };
        for (int i = 0; i < 4; ++i) {
            const Panel& p = panels[i];
            // Every panel reads the thumbnail and both threshold images, so the panels are
            // gathered in the full-size target. Drawing them into the thumbnail would change a
            // source that the next panels still need.
            pass = NewCopyPass(0x050C0E26, thumbnail, full);
            pass->AddSource(a1);
            pass->AddSource(a2);
            // The panel's numbers are its edges; the viewport takes its corner and size.
            pass->SetViewportQuadrant(p.rect[0], p.rect[1], p.rect[2] - p.rect[0], p.rect[3] - p.rect[1], i + 1);
            pass->SetConstant(0, p.c0[0], p.c0[1], p.c0[2], 0);
            pass->SetConstant(1, p.c1[0], p.c1[1], p.c1[2], 0);
            pass->SetConstant(3, p.c3[0], p.c3[1], p.c3[2], 0);
            // The four panels share one target, so only the first one clears; a later clear could
            // wipe quadrants already drawn.
            if (i == 0)
                pass->SetClear(1, 1, 1, 1);
            list->Adopt(pass);
        }
        // With all four panels done, the gathered image can replace the thumbnail.
        pass = NewCopyPass(40, full, thumbnail);
        pass->SetConstant(0, 1, 1, 1, 1);
        pass->SetConstant(1, 0, 1, 1, 0);
        pass->SetClear(1, 1, 1, 1);
        list->Adopt(pass);
        return;
    }
    case 6:
    case 7:
    case 8:
    case 9: {
        const RenderTargetHandle aux1 = targets.keys[1], aux2 = targets.keys[2];
        // Style 7 goes from the large target straight to the thumbnail and needs no second stage.
        // Styles 6 and 8 continue from aux1. The auto-fit choice changes both the material and the
        // layout of its constants.
        cQuadPass* pass = NewCopyPass(autoFitOff ? 0x88549F64 : 0x0FA800F3, large, style == 7 ? thumbnail : aux1);
        if (autoFitOff) {
            pass->SetConstant(0, 1.2f, 1, 0, 1);
            pass->SetConstant(1, 0, 1, 1, 0);
        } else {
            pass->SetConstant(0, 1, 1, 1, 1);
            pass->SetConstant(1, 0, 1.2f, 1.2f, 0);
        }
        pass->SetClear(0, 0, 0, 0);
        list->Adopt(pass);
        // The size of one pixel as a fraction of the thumbnail: a width of 256 gives 0.00390625. A
        // zero size gives 0 instead of a division by zero.
        const float wi = w ? 1.0f / float(w) : 0.0f, hi = h ? 1.0f / float(h) : 0.0f;
        // The thumbnail serves as an intermediate here: aux1 goes to the thumbnail and from there
        // to aux2, and the last pass overwrites it from aux1 and aux2. The order of the three
        // passes therefore matters.
        if (style == 6) {
            pass = NewCopyPass(100, aux1, thumbnail);
            pass->SetConstant(0, 1, -1, -1, 0);
            pass->SetClear(0, 0, 0, 0);
            list->Adopt(pass);
            pass = NewCopyPass(100, thumbnail, aux2);
            pass->SetConstant(0, 1, -1, 1, 0);
            pass->SetClear(0, 0, 0, 0);
            list->Adopt(pass);
            pass = NewCopyPass(0xAD3DD399, aux1, thumbnail);
            pass->AddSource(aux2);
            pass->SetConstant(0, wi, hi, 0, 0);
            pass->SetClear(0, 0, 0, 0);
            list->Adopt(pass);
        } else if (style == 8) {
            pass = NewCopyPass(0x2A4A174C, aux1, aux2);
            pass->SetConstant(0, wi, hi, 0, 0);
            pass->SetClear(0, 0, 0, 0);
            // One corner pair moves by the given offset and the other by a fifth of it the
            // opposite way. With p0 = 10 and p1 = 5, upper is (10, 5) and lower is (-2, -1).
            // RenderThumbnail passes zeros, so its corners stay put.
            const float lower[2] = {-0.2f * p0, -0.2f * p1}, upper[2] = {p0, p1};
            pass->SetCornerOffsets(lower, lower, upper, upper, p2);
            list->Adopt(pass);
            // Combines the unshifted image in aux1 with the shifted one in aux2.
            pass = NewCopyPass(0xDA76C2BF, aux1, thumbnail);
            pass->AddSource(aux2);
            pass->SetClear(0, 0, 0, 0);
            list->Adopt(pass);
        }
        return;
    }
    default: return;
    }
}

void cBakeManager::RenderThumbnail(cModelWorld* drawable, const ThumbnailRequest& request)
{
    cGraphicsSystem* system = GetGraphicsSystem();
    if (!mInitialised || !system)
        return;
    cTextureManager* textures = system->GetTextureManager();
    // Created before the route is chosen, since the script layer and the style chain both deliver
    // into it. It is null when there is no texture manager.
    cTexture* result = textures ? textures->CreateTexture(request.textureIds[1], request.textureIds[0], request.size,
                                                          request.size, 1, 520, 21, 8)
                                : nullptr;
    if (HasScript()) {
        QueueScriptThumbnail(drawable, request.cameraId, request.boxes, request.size, request.doneId, result);
        return;
    }
    const bool autoFit = AppPropertyList().GetBool(kPropAutoFit);
    auto output = std::make_unique<ThumbnailOutput>();
    output->targets = AllocateThumbnailTargets(request.size, true);
    output->list = new cQuadPassList;
    output->list->AddRef();
    output->list->Start();
    // BuildStyleChain takes the flag inverted. It must run after the targets are allocated and
    // before the output is moved away, because it may exchange handles inside output->targets.
    BuildStyleChain(request.style, output->list, !autoFit, 0, 0, 0, output->targets);
    output->drawTarget = system->GetTargetHandle(cGraphicsSystem::kLargeThumbnailRTT);
    TexturePtrAssign(output->result, result);
    output->autoFit = autoFit;
    output->style = request.style;

    // This viewer lives only until the function returns and is shut down right after queueing. The
    // layer must therefore take what it needs during SetUp and not keep the pointer.
    cViewer viewer;
    viewer.Initialize(false);
    // Framing 1 walks the camera until the boxes fit, and framing 0 places it directly on their
    // union. Any other value leaves the viewer as Initialize made it.
    if (request.framing == 1)
        FitCameraToBoxes(request.boxes, &viewer, request.cameraId, request.target, request.distance, 0.0f);
    else if (request.framing == 0)
        FrameCameraOnBox(UnionOf(request.boxes), &viewer, request.cameraId, request.distanceScale, request.style, 1.0f);
    QueueThumbnailLayer(drawable, viewer, std::move(output), request.doneId, 0);
    viewer.Shutdown();
}

// Differs from RenderThumbnail in that the caller supplies the texture, auto-fit is always on
// whatever the property says, and the camera is always fitted to the boxes.
void cBakeManager::RenderEditorThumbnail(cModelWorld* drawable, const EditorThumbnailRequest& request)
{
    cGraphicsSystem* system = GetGraphicsSystem();
    if (!mInitialised || !system)
        return;
    if (HasScript()) {
        QueueScriptThumbnail(drawable, request.cameraId, request.boxes, request.size, request.doneId,
                             request.texture);
        return;
    }
    auto output = std::make_unique<ThumbnailOutput>();
    output->targets = AllocateThumbnailTargets(request.size, true);
    output->list = new cQuadPassList;
    output->list->AddRef();
    output->list->Start();
    BuildStyleChain(request.style, output->list, false, request.p[0], request.p[1], request.p[2], output->targets);
    output->drawTarget = system->GetTargetHandle(cGraphicsSystem::kLargeThumbnailRTT);
    TexturePtrAssign(output->result, request.texture);
    output->autoFit = true;
    output->style = request.style;
    // The editor flag goes with the two fit values below, which RenderThumbnail leaves at their
    // defaults.
    output->editor = true;
    output->fitScale = request.fitScale;
    output->fitLift = request.fitLift;

    cViewer viewer;
    viewer.Initialize(false);
    FitCameraToBoxes(request.boxes, &viewer, request.cameraId, request.target, request.distance, 0.0f);
    QueueThumbnailLayer(drawable, viewer, std::move(output), request.doneId, 1);
    viewer.Shutdown();
}

// The script layer receives the doneId itself and is queued without QueueLayerJob. It is thus not
// entered in the in-flight list, and OnThumbnailDone would not accept it.
void cBakeManager::QueueScriptThumbnail(cModelWorld* drawable, uint32_t cameraId, const Boxes& boxes, uint32_t size,
                                        uint32_t doneId, cTexture* result)
{
    auto* layer = new cScriptThumbnailLayer(this, drawable, cameraId, boxes, size, doneId, result);
    layer->AddRef();
    JobParams params;
    params.post = true;
    QueueJob(layer, params);
    layer->Release();
}

void cBakeManager::QueueThumbnailLayer(cModelWorld* drawable, cViewer& viewer, std::unique_ptr<ThumbnailOutput> output,
                                       uint32_t doneId, uint32_t kind)
{
    auto* layer = new cThumbnailLayer;
    layer->AddRef();
    layer->SetUp(drawable, &viewer, std::move(output));
    OV::MessageBasicRC* done = MakeWords(kMsgBakeThumbnailDone, {doneId, kind, 0});
    // The cast to cBakeJob matters: OnThumbnailDone reads slot 2 as that type, so the stored
    // pointer must be of the same base.
    done->SetObjectParam(2, static_cast<cBakeJob*>(layer));
    QueueLayerJob(layer, done, 4);
    done->Release();
    layer->Release();
}

void cBakeManager::OnThumbnailDone(OV::MessageBasicRC* m)
{
    if (!m)
        return;
    // Only the completion of a layer this manager queued.
    auto* job = m->GetObjectParam<cBakeJob>(2);
    // Checked before the job is touched, so a completion for a layer that is not recorded has no
    // effect.
    if (!ForgetLayer(job))
        return;
    const uint32_t doneId = m->GetUInt32(0);
    ThumbnailTargets targets;
    if (auto* layer = dynamic_cast<cThumbnailLayer*>(job)) {
        // The handles are copied before TearDown, after which the output can no longer be relied
        // on. They include the exchanged ones of style 5.
        if (ThumbnailOutput* output = layer->GetOutput())
            targets = output->targets;
        layer->TearDown();
    }
    // The reply goes out while the targets are still held; they are given back only afterwards.
    Send(doneId);
    // This request's own targets, and nothing of another request in flight.
    ReleaseThumbnailKeys(targets);
}

} // namespace Bake
