/*
 * Draws image filters as single textured quads and runs lists of them, at once or a few per frame.
 * A pass must be set up before it draws: SetUp makes its viewer, the setters only record values,
 * and Render turns these into a bound target, textures, shader constants and four vertices. A list
 * holds a reference on each pass and, when stepped, queues itself again until its last pass is
 * drawn, then posts its message. The passes share one constant block and the device's state, so
 * Render puts back the depth states it changes.
 */
#include "graphics/lighting/bake/QuadPass.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/messaging/MessageRC.h"
#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/d3d9types.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/RenderHelpers.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/mesh/upload/MeshStreaming.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>

namespace Bake {

namespace {

constexpr uint32_t kCompareAlways = 8;

// The constant block every pass writes while it has a source (16 float4 vectors, the
// payload of shader data 518); a pass without a source leaves it as the last one wrote it.
float gConstantBlock[16][4] = {};

// Null while there is no graphics system, so callers test the result before they look up a target.
cRenderTargetManager* Targets()
{
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetRenderTargetManager() : nullptr;
}

} // namespace

cRenderer* BakeRenderer()
{
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetRenderer() : nullptr;
}

// Returns the renderer's sequence number, which WithdrawJob takes to cancel the job; 0 means that
// nothing was queued.
uint32_t QueueJob(IRenderOperation* job, const JobParams& params)
{
    cRenderer* renderer = BakeRenderer();
    if (!renderer || !job)
        return 0;
    RenderOperationParams p;
    p.mCost = params.cost;
    p.mFlags = params.layerArgument;
    p.mPostMode = params.post ? 1 : 0;
    p.mMessageIdAfter = params.afterId;
    p.mMessageAfter = params.after;
    return renderer->QueueBeforeLayers(job, 0, p);
}

void SetIdentityWorld()
{
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    tz::graphics::SetWorldMatrix(identity, 4);
}


void BindTarget(cViewer* viewer, const RenderTargetHandle& key, bool setViewport)
{
    cRenderTargetManager* targets = Targets();
    if (!viewer)
        return;
    // A missing manager or an unset key gives a null raster, which is still handed to the viewer;
    // the viewport is then left alone.
    tz::graphics::Raster* raster = targets && key.IsSet() ? targets->GetTargetRaster(key.mPage, key.mSlot) : nullptr;
    viewer->SetRenderTargetRaster(raster, false, 0);
    int32_t rect[4];
    if (raster && setViewport && targets->GetTargetRect(key.mPage, key.mSlot, rect))
        viewer->SetViewport(rect[0], rect[1], rect[2], rect[3]);
}

bool WithdrawJob(uint32_t sequence)
{
    cRenderer* renderer = BakeRenderer();
    return renderer && sequence && renderer->CancelBeforeLayers(sequence);
}

cQuadPass::~cQuadPass()
{
    TearDown();
}

void cQuadPass::SetUp()
{
    // A second viewer would overwrite the only pointer to the first, so a repeated call changes
    // nothing, constants included.
    if (mSetUp)
        return;
    mViewer = new cViewer;
    mViewer->Initialize(false);
    mViewer->SetDepthTarget(nullptr);
    mExtraSources.clear();
    std::memset(mConstants, 0, sizeof mConstants);
    mSetUp = true;
}

void cQuadPass::SetUpCopy(uint32_t material, const RenderTargetHandle& source, const RenderTargetHandle& destination)
{
    // On a pass already set up this changes just the material and the two targets; its constants
    // and extra sources stay.
    SetUp();
    mMaterial = material;
    mSource = source;
    mDestination = destination;
}

void cQuadPass::TearDown()
{
    if (!mSetUp)
        return;
    mViewer->Shutdown();
    delete mViewer;
    mViewer = nullptr;
    // The raster belongs to whoever set it, so the pointer is dropped and not released.
    mSourceRaster = nullptr;
    mExtraSources.clear();
    mSetUp = false;
}

void cQuadPass::SetClear(float r, float g, float b, float a)
{
    mClearColour[0] = r, mClearColour[1] = g, mClearColour[2] = b, mClearColour[3] = a;
    mClear = true;
}

void cQuadPass::SetViewportQuadrant(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    mViewport[0] = x, mViewport[1] = y, mViewport[2] = width, mViewport[3] = height;
    mViewportFlag = true;
    mQuadrant = mode;
}

void cQuadPass::SetCornerOffsets(const float c1[2], const float c2[2], const float c3[2], const float c4[2], float shear)
{
    const float* corners[4] = {c1, c2, c3, c4};
    for (int i = 0; i < 4; ++i)
        mOffsets[i][0] = corners[i][0], mOffsets[i][1] = corners[i][1];
    mShear = shear;
}

void cQuadPass::SetConstant(uint32_t index, float x, float y, float z, float w)
{
    // Indices above 3 are ignored. Index 2 is stored and can be read back, but Render sends the
    // source size in its place.
    if (index > 3)
        return;
    mConstants[index][0] = x, mConstants[index][1] = y, mConstants[index][2] = z, mConstants[index][3] = w;
}

void cQuadPass::GetCorners(float out[4][2]) const
{
    // A pass with its own viewport takes its shape from the mode alone; corner offsets and shear
    // count only without one.
    if (mViewportFlag) {
        // Panel rectangles of the quadrant modes; any other mode covers the whole viewport.
        float x0 = -1.0f, x1 = 1.0f, y0 = -1.0f, y1 = 1.0f;
        switch (mQuadrant) {
        case 1:
        // Clip space runs from -1 to 1, so in a viewport 200 pixels wide x from -0.97 to -0.03
        // covers pixels 3 to 97: a panel in the left half with a small margin. Mode 2 is the left
        // half at nearly full height, mode 3 the upper half at nearly full width.
        case 4: x0 = -0.97f, x1 = -0.03f, y0 = 0.0399f, y1 = 0.9601f; break;
        case 2: x0 = -0.97f, x1 = -0.03f, y0 = -0.9202f, y1 = 0.9202f; break;
        case 3: x0 = -0.97f, x1 = 0.97f, y0 = 0.0399f, y1 = 0.9601f; break;
        default: break;
        }
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        std::memcpy(out, corners, sizeof corners);
        return;
    }
    const float unit[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        out[i][0] = unit[i][0] + mOffsets[i][0];
        out[i][1] = unit[i][1] + mOffsets[i][1];
    }
    // A shear of 0.25 with no offsets narrows the upper edge from -1..1 to -0.75..0.75, which
    // makes the quad a trapezoid.
    out[2][0] -= mShear;
    out[3][0] += mShear;
}

void cQuadPass::Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics*)
{
    if (!mSetUp)
        return;
    // The frame's viewer is copied first, so that the destination and viewport set below have the
    // last word. Without a first viewer of this class the own viewer keeps its settings.
    if (auto* first = viewers ? dynamic_cast<cViewer*>(viewers[0]) : nullptr)
        mViewer->CopyFrom(*first, true, false); // the own viewer draws without depth
    cRenderTargetManager* targets = Targets();
    // With no destination set, the viewer's target is not touched. The target's full rectangle
    // becomes the viewport unless the pass brings its own or was told to keep the present one.
    if (mDestination.IsSet())
        BindTarget(mViewer, mDestination, !(mViewportFlag || mKeepViewport));
    if (mViewportFlag)
        mViewer->SetViewportXYWH(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
    if (!mViewer->BeginUpdate()) {
        mViewer->EndUpdate();
        return;
    }
    ApplyHalfPixelOffset();
    if (mClear) {
        mViewer->SetClearColor(mClearColour[0], mClearColour[1], mClearColour[2], mClearColour[3]);
        mViewer->ClearTargets(IViewer::kClearAll);
    }

    Materials::cMaterial* material = OV::LookupMaterial(mMaterial);
    tz::graphics::RenderStateBlock* block = OV::MaterialStateOrBase(material, Materials::CurrentPass());
    // A raster set directly wins over the source key. For a key the size comes from its rectangle
    // in the manager, and a key without a rectangle counts as no source.
    tz::graphics::Raster* source = mSourceRaster;
    int32_t width = 0, height = 0;
    if (source) {
        width = int32_t(source->width), height = int32_t(source->height);
    } else if (targets && mSource.IsSet()) {
        source = targets->GetTargetRaster(mSource.mPage, mSource.mSlot);
        int32_t x = 0, y = 0;
        if (!targets->GetTargetRectXYWH(mSource.mPage, mSource.mSlot, x, y, width, height))
            source = nullptr;
    }
    // Both sizes must be above zero because their reciprocals go into the constants below.
    const bool bound = source && block && width > 0 && height > 0;
    // The texture goes into the material's block, applied further down, as well as into the direct
    // state, so that both agree. Null is written too, which keeps an earlier pass's source from
    // staying on stage 0.
    if (block)
        block->SetTexture(0, bound ? source : nullptr);
    tz::graphics::SetTexture(0, bound ? source : nullptr);
    if (bound) {
        std::memset(gConstantBlock, 0, sizeof gConstantBlock);
        std::memcpy(gConstantBlock[0], mConstants[0], 16);
        std::memcpy(gConstantBlock[1], mConstants[1], 16);
        // A source of 256 by 128 gives (256, 128, 0.00390625, 0.0078125), so a shader can step by
        // one texel without knowing the size.
        const float size[4] = {float(width), float(height), 1.0f / float(width), 1.0f / float(height)};
        std::memcpy(gConstantBlock[2], size, 16);
        std::memcpy(gConstantBlock[3], mConstants[3], 16);
        SetShaderData(kConstantsId, gConstantBlock, true);
    }
    // Extra source i goes to stage i + 1, up to stage 4. A list of more than four binds none of
    // them, and a key without a raster leaves its stage as it was.
    if (targets && !mExtraSources.empty() && mExtraSources.size() <= 4)
        for (size_t i = 0; i < mExtraSources.size(); ++i)
            if (tz::graphics::Raster* r = targets->GetTargetRaster(mExtraSources[i].mPage, mExtraSources[i].mSlot)) {
                if (block)
                    block->SetTexture(uint32_t(i + 1), r);
                tz::graphics::SetTexture(uint32_t(i + 1), r);
            }

    // The requested states are saved because the quad must be drawn whatever the depth buffer
    // holds and must not write to it, while later draws expect their own settings back.
    const uint32_t savedFunction = tz::graphics::Driver().requested.renderStates[D3DRS_ZFUNC];
    const uint32_t savedWrite = tz::graphics::Driver().requested.renderStates[D3DRS_ZWRITEENABLE];
    tz::graphics::SetRenderState(D3DRS_ZFUNC, kCompareAlways);
    tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, 0);
    tz::graphics::FlushAllStates();
    if (block)
        block->Apply();
    tz::graphics::FlushRenderStates();

    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    void* data = nullptr;
    uint32_t stride = 0;
    // One vertex takes 12 + 4 + 8 = 24 bytes; with a smaller stride the vertices would overlap and
    // the last would run past its slot.
    if (draw && draw->LockVertices(kQuadFormat, 4, &data, &stride) && data && stride >= 24) {
        // The size is read from the target in use, not from the destination key, which may be
        // unset. A size of 0 turns the pixel correction off.
        const tz::graphics::Camera* camera = tz::graphics::GetCurrentCamera();
        const tz::graphics::Raster* target = camera ? camera->targets[0] : nullptr;
        const float w = target && target->width ? float(target->width) : 0.0f;
        const float h = target && target->height ? float(target->height) : 0.0f;
        float corners[4][2];
        GetCorners(corners);
        WriteVertices(corners, draw->mPixelOffset, w, h, data, stride);
        draw->DrawPlain(Materials::kDrawQuads, nullptr);
    } else if (draw) {
        draw->Unlock();
    }

    tz::graphics::SetRenderState(D3DRS_ZFUNC, savedFunction);
    tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, savedWrite);
    tz::graphics::FlushAllStates();
    mViewer->EndUpdate();
}

void cQuadPass::WriteVertices(const float corners[4][2], const float pixelOffset[2], float width, float height,
                              void* out, uint32_t stride)
{
    // Clip space is 2 units wide, so one pixel is 2 / width: an offset of 0.5 on a target 256 wide
    // moves the quad by 0.00390625.
    const float dx = width > 0.0f ? 2.0f * pixelOffset[0] / width : 0.0f;
    const float dy = height > 0.0f ? 2.0f * pixelOffset[1] / height : 0.0f;
    // The upper corners get v = 0, since texture rows count downwards while clip space counts
    // upwards.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const uint32_t white = 0xFFFFFFFFu;
    auto* bytes = static_cast<uint8_t*>(out);
    for (int i = 0; i < 4; ++i, bytes += stride) {
        const float position[3] = {corners[i][0] - dx, 0.0f, corners[i][1] - dy};
        std::memcpy(bytes, position, 12);
        std::memcpy(bytes + 12, &white, 4);
        std::memcpy(bytes + 16, uv[i], 8);
    }
}

cQuadPassList::~cQuadPassList()
{
    if (mCompletion)
        mCompletion->Release();
    // Passes that nobody else holds are torn down by their own destructor.
    for (cQuadPass* pass : mPasses)
        pass->Release();
}

int32_t cQuadPassList::Add(cQuadPass* pass)
{
    if (!pass)
        return -1;
    pass->AddRef();
    mPasses.push_back(pass);
    return int32_t(mPasses.size()) - 1;
}

int32_t cQuadPassList::Adopt(cQuadPass* pass)
{
    // Add takes a second reference and the caller's is then dropped, so the count ends where it
    // began and the list is the owner. A pass from NewCopyPass can be handed over this way.
    const int32_t index = Add(pass);
    if (pass)
        pass->Release();
    return index;
}

cQuadPass* NewCopyPass(uint32_t material, const RenderTargetHandle& source, const RenderTargetHandle& destination)
{
    auto* pass = new cQuadPass;
    pass->AddRef();
    pass->SetUpCopy(material, source, destination);
    return pass;
}

void cQuadPassList::DrawAll(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context)
{
    // Step, position and completion message play no part here.
    for (cQuadPass* pass : mPasses)
        pass->Render(flags, reserved, viewers, context);
}

void cQuadPassList::Reset()
{
    // A list that was not started keeps its passes; they go with the destructor.
    if (!mStarted)
        return;
    for (cQuadPass* pass : mPasses) {
        // The pass is torn down even if others still hold it; its Render then does nothing until
        // it is set up again.
        pass->TearDown();
        pass->Release();
    }
    mPasses.clear();
    mStarted = false;
}

void cQuadPassList::Start()
{
    // Calling this on a running list must not rewind mNext, or passes already drawn would be drawn
    // again.
    if (mStarted)
        return;
    mStarted = true;
    mNext = 0;
}

void cQuadPassList::SetCompletion(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    zostl::IntrusivePtrAssign(mCompletion, message);
    mCompletionId = id;
}

void cQuadPassList::Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context)
{
    // An unstepped list posts no completion message.
    if (mStep == 0) {
        DrawAll(flags, reserved, viewers, context);
        return;
    }
    const uint32_t count = uint32_t(mPasses.size());
    // With five passes and a step of 2, successive calls draw passes 0-1, 2-3 and 4; only the
    // third call goes on to the message.
    const uint32_t end = std::min(count, mNext + mStep);
    for (uint32_t i = mNext; i < end; ++i)
        mPasses[i]->Render(flags, reserved, viewers, context);
    // Stored before the list is queued again, because the next call starts from it.
    mNext = end;
    if (end < count) {
        JobParams params;
        params.post = true;
        mQueuedJob = QueueJob(this, params);
        return;
    }
    if (mCompletion)
        OV::PostBasicMessage(GetMessageManager(), mCompletionId, mCompletion);
}

} // namespace Bake
