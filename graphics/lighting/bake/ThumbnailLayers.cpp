/*
 * Renders creature thumbnails along two paths and copies the pixels into a result texture. The
 * fixed path, cThumbnailLayer, is set up once, draws its model world with a viewer of its own, may
 * draw it again to measure the silhouette, runs the quad pass list and reads the finished target
 * back. The scripted path, cScriptThumbnailLayer, fits a camera to a set of boxes and lets a
 * render pipeline call back into the job for the drawing and the export. Both hold counted
 * references to the world and the result, which their teardown or destructor gives back.
 */
#include "graphics/lighting/bake/ThumbnailLayers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/lighting/bake/QuadPass.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Bake {

namespace {

// Index of the shader data entry that an editor thumbnail empties while it draws and puts back
// afterwards.
constexpr uint32_t kSkyShaderData = 547;

// Null until there is a graphics system, so callers test the result before using it.
cRenderTargetManager* Targets()
{
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetRenderTargetManager() : nullptr;
}

void Bind(cViewer* viewer, const RenderTargetHandle& key)
{
    BindTarget(viewer, key, true);
}

// Clears to zero in all four channels. The zero alpha matters to AutoFit, which takes a pixel with
// non-zero alpha as part of the silhouette.
void ClearThrough(cViewer* viewer)
{
    viewer->SetClearColor(0, 0, 0, 0);
    if (viewer->BeginUpdate())
        viewer->ClearTargets(IViewer::kClearAll);
    viewer->EndUpdate();
}

// The thumbnail's world is drawn whether it is enabled or not.
void DrawWorld(cModelWorld* world, uint32_t flags, IViewer* const* viewers, FrameStatistics* context)
{
    if (world)
        world->RenderWhetherEnabled(flags, viewers, context);
}

RenderPipeline::IGameRenderPipeline* FindScript()
{
    // Hashed on the first call and kept, since the name is a constant.
    static const uint32_t id = Zo::StdC::FNV1HashString8NoCase(kThumbnailScriptName);
    cGraphicsSystem* system = GetGraphicsSystem();
    Materials::cMaterialManager* materials = system ? system->GetMaterialManager() : nullptr;
    // The cast gives null when the pipeline found is of another kind, which callers treat the same
    // as no pipeline at all.
    return materials ? dynamic_cast<RenderPipeline::IGameRenderPipeline*>(materials->GetPipeline(id)) : nullptr;
}

} // namespace

// Checks everything before the copy starts, so a refusal leaves the raster as it was. Sizes must
// match exactly because nothing is scaled here.
bool ReadTargetInto(const RenderTargetHandle& key, tz::graphics::Raster* raster)
{
    cRenderTargetManager* targets = Targets();
    if (!targets || !raster || key.mPage == -1)
        return false;
    int32_t x = 0, y = 0, w = 0, h = 0, pw = 0, ph = 0;
    if (!targets->GetTargetRectXYWH(key.mPage, key.mSlot, x, y, w, h) || !targets->GetPageSize(key.mPage, pw, ph))
        return false;
    if (raster->width != uint32_t(w) || raster->height != uint32_t(h) || raster->bitsPerPixel != 32 ||
        !targets->GetTargetRaster(key.mPage, key.mSlot))
        return false;
    // A target is a rectangle within a page that may be larger, and the read fills a buffer of the
    // whole page. The rectangle has to be cut out afterwards.
    std::vector<uint32_t> page(size_t(pw) * size_t(ph));
    if (!targets->ReadTargetPixels(key.mPage, key.mSlot, page.data()))
        return false;
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    // Packs the rectangle's rows tightly. With a page 512 wide and a rectangle 64 wide at x 128, y
    // 32, row 2 starts at page pixel 34 * 512 + 128 = 17536 and lands at pixel 128 of the output.
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(&out[size_t(r) * size_t(w)], &page[size_t(r + y) * size_t(pw) + size_t(x)], size_t(w) * 4);
    return raster->SetPixels(out.data(), 0) != 0;
}

ThumbnailOutput::~ThumbnailOutput()
{
    // Reset comes before Release so that the passes go now, even if someone else still holds a
    // reference to the list.
    if (list) {
        list->Reset();
        list->Release();
    }
    TexturePtrAssign(result, nullptr);
}

cThumbnailLayer::~cThumbnailLayer()
{
    // TearDown does nothing when the layer is not set up, so an explicit TearDown followed by
    // destruction releases things once.
    TearDown();
}

void cThumbnailLayer::SetUp(cModelWorld* drawable, cViewer* viewer, std::unique_ptr<ThumbnailOutput> output)
{
    // A second call while set up changes nothing. The output passed to it is owned by the
    // parameter and is destroyed with it, which resets and releases its list.
    if (mSetUp)
        return;
    mViewer = std::make_unique<cViewer>();
    mViewer->Initialize(false);
    mViewer->SetDepthTarget(nullptr);
    if (viewer)
        mViewer->CopyFrom(*viewer, true, false);
    if (drawable)
        drawable->AddRef();
    mDrawable = drawable;
    mOutput = std::move(output);
    if (mOutput && mOutput->autoFit)
        if (cGraphicsSystem* system = GetGraphicsSystem()) {
            mBoundsTarget = system->GetTargetHandle(cGraphicsSystem::kThumbnailBoundsRect);
            int32_t x = 0, y = 0;
            // The buffer holds four bytes for each pixel of the bounds rectangle. If the rectangle
            // can't be had it stays empty, and Render then skips the read-back.
            if (Targets() && Targets()->GetTargetRectXYWH(mBoundsTarget.mPage, mBoundsTarget.mSlot, x, y,
                                                          mBoundsWidth, mBoundsHeight))
                mBounds.assign(size_t(mBoundsWidth) * size_t(mBoundsHeight) * 4, 0);
        }
    mSetUp = true;
}

void cThumbnailLayer::TearDown()
{
    if (!mSetUp)
        return;
    mBounds.clear();
    mBounds.shrink_to_fit();
    mOutput.reset();
    if (mViewer)
        mViewer->Shutdown();
    mViewer.reset();
    if (mDrawable)
        mDrawable->Release();
    mDrawable = nullptr;
    // Cleared last, after which SetUp accepts a new request.
    mSetUp = false;
}

// Finds the box around the silhouette, derives a zoom from its longer side and writes offsets and
// zoom as constants 0 and 1 of the first pass. It must run after the bounds are read back and
// before the list is drawn.
void cThumbnailLayer::AutoFit()
{
    if (!mOutput || !mOutput->list || mOutput->list->GetPasses().empty())
        return;
    const int32_t width = mBoundsWidth, height = mBoundsHeight;
    if (width <= 0 || height <= 0)
        return;
    // The limits start inverted, so the first covered pixel replaces them.
    int32_t j0 = width, j1 = 0, i0 = height, i1 = 0;
    if (mBounds.size() >= size_t(width) * size_t(height) * 4)
        for (int32_t i = 0; i < width; ++i)
            for (int32_t j = 0; j < height; ++j)
                if (mBounds[(size_t(i) * size_t(height) + size_t(j)) * 4 + 3] != 0) {
                    j0 = std::min(j0, j), j1 = std::max(j1, j);
                    i0 = std::min(i0, i), i1 = std::max(i1, i);
                }
    const float s = float(width), h = float(height);
    // A silhouette one pixel wide or high has no extent to divide by: it counts as one.
    const float ew = std::max(1.0f, float(std::abs(j1 - j0)));
    const float eh = std::max(1.0f, float(std::abs(i1 - i0)));
    cQuadPass* first = mOutput->list->GetPasses().front();
    if (!mOutput->editor) {
        // The longer side is made to fill 0.8 of the frame. For a 256 by 256 buffer and a
        // silhouette 128 wide and 64 high, z is 0.8 * 256 / 128 = 1.6, the x offset is (256 -
        // 204.8) * 0.5 / 256 * 0.75 = 0.075 and the y offset is 0.225.
        const float z = 0.8f * (ew > eh ? s / ew : h / eh);
        first->SetConstant(0, float(j0) / s, float(i0) / s, (s - z * ew) * 0.5f / s * 0.75f,
                           (h - z * eh) * 0.5f / s * 0.75f);
        first->SetConstant(1, z, 1.2f, 1.2f, 0.0f);
        return;
    }
    const float z = ew > eh ? mOutput->fitScale * s / ew : mOutput->fitScale * h / eh;
    const float x = (s - z * ew) * 0.5f / s * 0.75f;
    float y = (h - z * eh) * 0.5f / s * 0.75f;
    // Only a silhouette wider than it is high is shifted by fitLift. With the 128 by 64 example,
    // fitScale 0.8 and fitLift 0.5, y goes from 0.225 to 0.225 + 0.5 * 0.3 = 0.375.
    if (ew > eh)
        y += mOutput->fitLift * (h - z * eh) * 0.5f / s;
    first->SetConstant(0, float(j0) / s, float(i0) / s, x, y);
    first->SetConstant(1, z, 1.2f, 1.2f, 0.0f);
}

// The caller's viewers are ignored in favour of the layer's own. The order is fixed by the data:
// world, bounds, fit, pass list, read-back, each step using what the one before it produced.
void cThumbnailLayer::Render(uint32_t flags, uint32_t reserved, IViewer* const*, FrameStatistics* context)
{
    if (!mSetUp || !mOutput)
        return;
    // Saved before it is emptied and restored at the end, because shader data is shared with
    // whatever draws after this job.
    const void* savedSky = GetShaderData(kSkyShaderData);
    if (mOutput->editor)
        SetShaderData(kSkyShaderData, nullptr, true);
    IViewer* own[4] = {mViewer.get(), nullptr, nullptr, nullptr};
    Bind(mViewer.get(), mOutput->drawTarget);
    ClearThrough(mViewer.get());
    if (mOutput->style == 9)
        mViewer->SetRenderPass(15, 0);
    DrawWorld(mDrawable, flags, own, context);
    if (mOutput->autoFit && mBoundsTarget.mPage != -1) {
        Bind(mViewer.get(), mBoundsTarget);
        ClearThrough(mViewer.get());
        DrawWorld(mDrawable, flags, own, context);
        if (cRenderTargetManager* targets = Targets(); targets && !mBounds.empty()) {
            // The bounds rectangle out of its page.
            int32_t x = 0, y = 0, w = 0, h = 0, pw = 0, ph = 0;
            targets->GetTargetRectXYWH(mBoundsTarget.mPage, mBoundsTarget.mSlot, x, y, w, h);
            targets->GetPageSize(mBoundsTarget.mPage, pw, ph);
            std::vector<uint8_t> page(size_t(pw) * size_t(ph) * 4);
            // Copies no more rows and columns than both the rectangle and the buffer have, so a
            // target whose size changed since SetUp can't overrun mBounds.
            if (!page.empty() && targets->ReadTargetPixels(mBoundsTarget.mPage, mBoundsTarget.mSlot, page.data()))
                for (int32_t r = 0; r < h && r < mBoundsHeight; ++r)
                    std::memcpy(&mBounds[size_t(r) * size_t(mBoundsWidth) * 4],
                                &page[(size_t(r + y) * size_t(pw) + size_t(x)) * 4],
                                size_t(std::min(w, mBoundsWidth)) * 4);
        }
        AutoFit();
    }
    if (mOutput->list)
        mOutput->list->DrawAll(flags, reserved, own, context);
    if (cTexture* result = mOutput->result) {
        // The raster is the destination of the read-back, so a texture that isn't loaded yet is
        // loaded first. If there is still no raster, ReadTargetInto refuses and the texture stays
        // unchanged.
        if (!(result->GetState() & cTexture::kStateLoaded))
            if (cGraphicsSystem* system = GetGraphicsSystem(); system && system->GetTextureManager())
                system->GetTextureManager()->LoadTexture(result);
        ReadTargetInto(mOutput->targets.keys[0], result->GetRaster());
    }
    if (mOutput->editor)
        SetShaderData(kSkyShaderData, savedSky, true);
}

cScriptThumbnailLayer::cScriptThumbnailLayer(cBakeManager* manager, cModelWorld* drawable, uint32_t cameraId,
                                             const Boxes& boxes, uint32_t size, uint32_t doneId, cTexture* result)
    : mManager(manager), mDrawable(drawable), mCameraId(cameraId), mBoxes(boxes), mSize(size), mDoneId(doneId)
{
    if (mDrawable)
        mDrawable->AddRef();
    TexturePtrAssign(mResult, result);
}

cScriptThumbnailLayer::~cScriptThumbnailLayer()
{
    if (mDrawable)
        mDrawable->Release();
    TexturePtrAssign(mResult, nullptr);
}

// Callback of the script: context is the job registered in Render. It copies raw bytes, so the two
// rasters must agree in width, height and format.
void cScriptThumbnailLayer::ExportThumbnail(void* context, uint32_t, uint32_t, IViewer* const*, FrameStatistics*)
{
    auto* self = static_cast<cScriptThumbnailLayer*>(context);
    cGraphicsSystem* system = GetGraphicsSystem();
    cTextureManager* textures = system ? system->GetTextureManager() : nullptr;
    if (!self || !self->mResult || !textures)
        return;
    static const uint32_t id = Zo::StdC::FNV1HashString8NoCase("editorThumb");
    cTexture* source = textures->GetTexture(id, kExportTextureGroup, 0);
    tz::graphics::Raster* from = source ? source->GetRaster() : nullptr;
    tz::graphics::Raster* to = self->mResult->GetRaster();
    if (!from || !to || from->width != to->width || from->height != to->height || from->format != to->format)
        return;
    // Bits per pixel are rounded up to whole bytes, so 32 bits give 4 and 15 bits give 2.
    std::vector<uint8_t> pixels(size_t(from->width) * size_t(from->height) * ((from->bitsPerPixel + 7u) / 8u));
    if (!pixels.empty() && from->GetPixels(pixels.data(), 0))
        to->SetPixels(pixels.data(), 0);
}

void cScriptThumbnailLayer::DrawThumbnailModels(void* context, uint32_t, uint32_t, IViewer* const* viewers,
                                                FrameStatistics* statistics)
{
    auto* self = static_cast<cScriptThumbnailLayer*>(context);
    if (self)
        DrawWorld(self->mDrawable, 4, viewers, statistics);
}

void cScriptThumbnailLayer::Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers,
                                   FrameStatistics* context)
{
    if (RenderPipeline::IGameRenderPipeline* script = FindScript()) {
        script->SetCustomFunction("exportThumbnail", &ExportThumbnail, this);
        script->SetCustomFunction("drawThumbnailModels", &DrawThumbnailModels, this);
        cViewer viewer;
        viewer.Initialize(false);
        Transform transform;
        float fieldOfView = 90.0f;
        // Without a manager the fit starts from the default transform and 90 degrees.
        if (mManager)
            mManager->GetCameraSettings(mCameraId, &transform, &fieldOfView, nullptr, nullptr);
        cCameraFitter fitter;
        fitter.SetUp(transform, fieldOfView, 1.0f);
        for (const Box& box : mBoxes)
            for (int corner = 0; corner < 8; ++corner) {
                // The three bits of corner choose max or min for x, y and z. Corner 5 is binary
                // 101: max x, min y, max z.
                const float p[3] = {(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                                    (corner & 4) ? box.max[2] : box.min[2]};
                fitter.AddPoint(p);
            }
        float nearClip = 1.0f, farClip = 10.0f;
        fitter.Solve(0.1f, transform, nearClip, farClip);
        // Keeps at least 20 units between the clip planes: near 5 and far 12 become 5 and 25,
        // while 5 and 40 stay.
        farClip = std::max(farClip, nearClip + 20.0f);
        viewer.SetCameraTransform(transform);
        viewer.SetFieldOfView(fieldOfView);
        viewer.SetAspectRatio(1.0f);
        viewer.SetNearClip(nearClip);
        viewer.SetFarClip(farClip);
        script->Activate(nullptr, int32_t(mSize), int32_t(mSize));
        // The fitted viewer takes the first place and the caller's other three pass through, or
        // are null when no array is given.
        IViewer* use[4] = {&viewer, viewers ? viewers[1] : nullptr, viewers ? viewers[2] : nullptr,
                           viewers ? viewers[3] : nullptr};
        script->Render(flags, reserved, use, context);
        // The callbacks were registered with a pointer to this job, so they are removed before it
        // can be destroyed while the pipeline lives on.
        script->ClearCustom("exportThumbnail");
        script->ClearCustom("drawThumbnailModels");
        script->Deactivate();
        viewer.Shutdown();
    }
    // Sent even when no script was found and nothing was drawn, so whoever waits for the id still
    // hears back. An id of 0 means no message.
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && mDoneId)
        server->Send(mDoneId, nullptr);
}

} // namespace Bake
