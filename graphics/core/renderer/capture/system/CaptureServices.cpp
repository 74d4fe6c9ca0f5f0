/*
 * Carries the capture object's requests to the graphics system, its renderer, its target and
 * texture managers, and the job manager. The system's parts are looked up again on each call, and
 * when one is missing the call does nothing or returns false, null, an empty list or an invalid
 * target. A draw request travels as a counted operation paired with a counted message. Pixels read
 * back from a target come out as tight 32-bit rows, the layout that the cube-face writer takes in.
 */
#include "graphics/core/renderer/capture/system/CaptureServices.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstring>

namespace OV::Graphics {

namespace {

// A deferred operation of the renderer that draws one request of the capture object.
class DrawRequestOperation final : public Zo::tCounted<IRenderOperation>
{
public:
    // Starts with one reference, which belongs to the creator and is given up once the renderer
    // has the operation.
    DrawRequestOperation(SceneCapture* capture, uint32_t messageId, int32_t value)
        : tCounted(1), mCapture(capture), mMessageId(messageId), mValue(value)
    {
    }
    void Run(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override
    {
        if (mCapture)
            mCapture->Draw(mMessageId, mValue);
    }

private:
    // Not owned: the capture object must outlive every operation still queued with this pointer.
    SceneCapture* mCapture;
    uint32_t mMessageId;
    int32_t mValue;
};

// A save job's work, kept alive by the job while its record is in use.
class JobWork final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // The creator's reference is dropped in RunJob, so afterwards the job's attachment keeps this
    // object and whatever the function captured alive.
    explicit JobWork(std::function<void()> work) : tCounted(1), mWork(std::move(work)) {}
    static bool Run(cJob*, void* userData)
    {
        static_cast<JobWork*>(userData)->mWork();
        return true;
    }

private:
    std::function<void()> mWork;
};

constexpr int32_t kCubeFaces = 6;

} // namespace

// Both pointers are borrowed. The capture pointer stays null until SetCapture, and a request
// queued before that draws nothing although its message is still passed along.
GraphicsCaptureServices::GraphicsCaptureServices(cGraphicsSystem* system, Zo::Messaging::MessageServer* messages)
    : mSystem(system), mMessages(messages)
{
}

bool GraphicsCaptureServices::GetBackBufferSize(int32_t& width, int32_t& height)
{
    cRenderer* renderer = mSystem ? mSystem->GetRenderer() : nullptr;
    if (!renderer)
        return false;
    width = int32_t(renderer->GetBackBufferSize()[0]);
    height = int32_t(renderer->GetBackBufferSize()[1]);
    return true;
}

bool GraphicsCaptureServices::GetSwitch(int32_t index)
{
    // The sign test comes before the cast because -1 would turn into 4294967295 as an unsigned
    // index.
    return mSystem && index >= 0 && mSystem->GetSwitch(uint32_t(index));
}

void GraphicsCaptureServices::SetSwitch(int32_t index, bool value)
{
    if (mSystem && index >= 0)
        mSystem->SetSwitch(uint32_t(index), value);
}

CaptureTarget GraphicsCaptureServices::AcquireTarget(int32_t width, int32_t height, int32_t format, const char* name)
{
    cRenderTargetManager* targets = mSystem ? mSystem->GetRenderTargetManager() : nullptr;
    if (!targets)
        return {};
    const RenderTargetHandle handle = targets->AcquireNamed(width, height, format, 0, name);
    // A handle with just one negative half is also turned into the default -1/-1 target, so
    // callers see a single form of failure.
    if (handle.mPage < 0 || handle.mSlot < 0)
        return {};
    return {handle.mPage, handle.mSlot};
}

void GraphicsCaptureServices::ReleaseTarget(const CaptureTarget& target)
{
    if (cRenderTargetManager* targets = mSystem ? mSystem->GetRenderTargetManager() : nullptr)
        targets->ReleaseTarget(target.mPage, target.mSlot);
}

// Fills rect as x, y, width, height within the page's raster. A target can share its page with
// others, so the raster may be larger than the rectangle.
tz::graphics::Raster* GraphicsCaptureServices::GetTargetRaster(const CaptureTarget& target, int32_t (&rect)[4])
{
    cRenderTargetManager* targets = mSystem ? mSystem->GetRenderTargetManager() : nullptr;
    if (!targets ||
        !targets->GetTargetRectXYWH(target.mPage, target.mSlot, rect[0], rect[1], rect[2], rect[3]))
        return nullptr;
    return targets->GetTargetRaster(target.mPage, target.mSlot);
}

// width and height are written only on success; on failure the caller's values stay as they were
// and the returned target is invalid.
CaptureTarget GraphicsCaptureServices::GetCameraSnapshotTarget(int32_t& width, int32_t& height)
{
    if (!mSystem)
        return {};
    const RenderTargetHandle handle = mSystem->GetTargetHandle(cGraphicsSystem::kCameraSnapshot);
    const CaptureTarget target{handle.mPage, handle.mSlot};
    int32_t rect[4] = {};
    if (!GetTargetRaster(target, rect))
        return {};
    width = rect[2];
    height = rect[3];
    return target;
}

bool GraphicsCaptureServices::ReadTargetPixels(const CaptureTarget& target, void* pixels)
{
    int32_t rect[4] = {};
    tz::graphics::Raster* raster = GetTargetRaster(target, rect);
    // The copy below assumes four bytes per pixel and a rectangle inside the page, so anything
    // else is refused before memory is touched.
    if (!raster || !pixels || raster->bitsPerPixel != 32 || rect[0] < 0 || rect[1] < 0 ||
        rect[0] + rect[2] > raster->width || rect[1] + rect[3] > raster->height)
        return false;
    // The page's level 0, packed, then the target's rectangle out of it.
    const uint32_t pitch = raster->GetRowPitch(0);
    std::vector<uint8_t> page(raster->GetLevelSize(0));
    if (!raster->GetPixels(page.data(), 0))
        return false;
    const size_t rowBytes = size_t(rect[2]) * 4;
    // Source rows advance by the page's pitch, destination rows by the rectangle's own width. With
    // a rectangle at x 64, y 32, width 16 and a pitch of 1024, row 0 starts at 32 * 1024 + 64 * 4
    // = 33024, and each row copies 64 bytes.
    for (int32_t y = 0; y < rect[3]; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + size_t(y) * rowBytes,
                    page.data() + size_t(rect[1] + y) * pitch + size_t(rect[0]) * 4, rowBytes);
    return true;
}

std::vector<CaptureLayer> GraphicsCaptureServices::GetLayers()
{
    std::vector<CaptureLayer> layers;
    cRenderer* renderer = mSystem ? mSystem->GetRenderer() : nullptr;
    if (!renderer)
        return layers;
    const uint32_t count = renderer->GetLayerCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        cRenderer::LayerRecord record;
        // Indices without a record are skipped, so the list can be shorter than the layer count.
        if (renderer->GetLayerRecordAt(i, record))
            layers.push_back({record.mLayer, record.mOrder});
    }
    return layers;
}

void GraphicsCaptureServices::QueueDrawRequest(uint32_t messageId, int32_t value)
{
    cRenderer* renderer = mSystem ? mSystem->GetRenderer() : nullptr;
    if (!renderer)
        return;
    // The capture pointer is taken now; a later SetCapture does not change requests already
    // queued.
    auto* operation = new DrawRequestOperation(mCapture, messageId, value);
    auto* message = new MessageBasicRC(messageId, 1);
    // The operation is born with a reference while the message gets its own here. Both are
    // released after queueing, leaving the renderer's references to keep them until the request
    // has run.
    message->AddRef();
    message->SetInt32(0, value);
    RenderOperationParams params;
    params.mMessageIdAfter = messageId;
    params.mMessageAfter = message;
    renderer->QueueAfterLayers(operation, 0, params);
    message->Release();
    operation->Release();
}

void GraphicsCaptureServices::RunJob(std::function<void()> work)
{
    IJobManager* jobs = GetJobManager();
    cJob* job = nullptr;
    if (jobs)
    {
        jobs->Lock();
        if (!jobs->CreateJob(&job))
            job = nullptr;
        if (job)
        {
            // The function is moved only once a job exists, so the fallback below still has it
            // intact when creation fails.
            auto* data = new JobWork(std::move(work));
            job->mAttachment = data;
            job->mFunction = &JobWork::Run;
            job->mUserData = data;
            job->mName = "snapshot save";
            job->mClassMask = kJobClassGeneral;
            data->Release();
        }
        jobs->Unlock();
    }
    if (!job)
    {
        // On this path the work has finished before RunJob returns, so a caller must not count on
        // it still being pending.
        if (work)
            work(); // no job threads: here and now
        return;
    }
    // Submitted only after every field is set and the manager is unlocked; the local reference is
    // then dropped.
    job->Submit();
    job->Release();
}

void GraphicsCaptureServices::SendMessage(uint32_t messageId)
{
    if (!mMessages)
        return;
    auto* message = new MessageBasicRC(messageId, 0);
    message->AddRef();
    mMessages->Send(messageId, message);
    message->Release();
}

void* GraphicsCaptureServices::CreateCubeTexture(int32_t size)
{
    cTextureManager* textures = mSystem ? mSystem->GetTextureManager() : nullptr;
    if (!textures || size <= 0)
        return nullptr;
    // The cube flag given here is what WriteCubeFace later checks before accepting the texture.
    return textures->CreateTexture(uint32_t(size), uint32_t(size), 1,
                                   tz::graphics::kRasterTexture | tz::graphics::kRasterCube, 21, 0);
}

// pixels must hold width * height * 4 bytes of the raster, rows back to back; the size is not
// passed, so it cannot be checked.
bool GraphicsCaptureServices::WriteCubeFace(void* cube, int32_t face, const void* pixels)
{
    auto* texture = static_cast<cTexture*>(cube);
    tz::graphics::Raster* raster = texture ? texture->GetRaster() : nullptr;
    if (!raster || !pixels || face < 0 || face >= kCubeFaces || !(raster->flags & tz::graphics::kRasterCube))
        return false;
    // Selects the face that the lock maps, so it has to be set before Lock.
    raster->face = uint8_t(face);
    tz::graphics::RasterLock lock{};
    if (!raster->Lock(tz::graphics::kLockWrite, 0, &lock))
        return false;
    const size_t rowBytes = size_t(raster->width) * 4;
    // The locked rows can be wider than the pixels, so the destination steps by the lock's pitch
    // and the source by rowBytes.
    for (uint32_t y = 0; y < raster->height; ++y)
        std::memcpy(lock.pixels + size_t(y) * lock.rowPitch, static_cast<const uint8_t*>(pixels) + y * rowBytes,
                    rowBytes);
    raster->Unlock(&lock);
    return true;
}

void GraphicsCaptureServices::SetCubeTexture(void* cube)
{
    cTextureManager* textures = mSystem ? mSystem->GetTextureManager() : nullptr;
    if (!textures || !cube)
        return;
    Zo::ResourceKey key;
    textures->GetTextureKey(key, static_cast<cTexture*>(cube));
    // Only the instance number of the texture's key is handed over, not the pointer.
    mSystem->SetCallerValue(0, key.mInstance);
}

void GraphicsCaptureServices::StoreCubeTexture(void* holder, void* cube)
{
    // holder is the address of a texture pointer and is written through, so that slot must still
    // exist when the queued capture ends. With a null holder nothing is stored.
    if (holder)
        TexturePtrAssign(*static_cast<cTexture**>(holder), static_cast<cTexture*>(cube));
}

} // namespace OV::Graphics
