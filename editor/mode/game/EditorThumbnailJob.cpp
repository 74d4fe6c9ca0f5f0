/*
 * Renders one thumbnail per job in a single pass. QueueEditorThumbnail hands a counted job to the
 * renderer, which later calls Run. Run finds the script, places a viewer from the stored camera
 * and lets the script call back into the two static functions, with the job itself as their
 * context. The draw callback renders the model world, and the export callback copies the finished
 * picture into the target. The done message ends Run on every path, so it signals completion and
 * not success.
 */
#include "editor/mode/game/EditorThumbnailJob.h"

#include "graphics/core/textures/Texture.h"
#include "graphics/world/IEditorModelWorld.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cmath>

namespace {

// Hashes with letters folded to lower case, so the spelling of a name's capitals does not change
// the id that scripts and textures are looked up by.
uint32_t LowerHash(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// The isfinite test is needed for infinity, which would pass the comparison with zero; NaN fails
// both.
bool PositiveFinite(float value) { return std::isfinite(value) && value > 0.0f; }

} // namespace

cEditorThumbnailJob::cEditorThumbnailJob(IThumbnailJobRenderer& renderer, IEditorModelWorld* modelWorld,
                                         const sThumbnailCamera& camera, cTexture* target, uint32_t doneMessage)
    : mRenderer(renderer), mpModelWorld(modelWorld), mCamera(camera), mpTarget(target), mDoneMessage(doneMessage)
{
    // The job may run long after the caller has returned, so it holds the model world and the
    // target itself until the destructor gives both back. Either may be null.
    if (mpModelWorld)
        mpModelWorld->AddRef();
    if (mpTarget)
        mpTarget->AddUse();
}

cEditorThumbnailJob::~cEditorThumbnailJob()
{
    if (mpTarget)
        mpTarget->DropUse();
    if (mpModelWorld)
        mpModelWorld->Release();
}

bool cEditorThumbnailJob::IsCameraUsable(const sThumbnailCamera& camera)
{
    return PositiveFinite(camera.mFieldOfView) && PositiveFinite(camera.mNear) && PositiveFinite(camera.mFar);
}

void cEditorThumbnailJob::Run(uint32_t flags, uint32_t mode, IViewer* const* viewers, FrameStatistics* statistics)
{
    IThumbnailScript* script = IsCameraUsable(mCamera) ? mRenderer.FindScript(LowerHash(kScriptName)) : nullptr;
    if (script)
    {
        if (IThumbnailViewer* viewer = mRenderer.MakeViewer())
        {
            uint32_t width = 0;
            uint32_t height = 0;
            // Without a target or a known size the script still runs, but the viewer keeps its own
            // aspect ratio. The height test guards the division below: 256 by 128 gives 2.0.
            const bool sized = mpTarget && mRenderer.GetTextureSize(mpTarget, width, height) && height != 0;
            viewer->SetCameraTransform(mCamera.mPosition, mCamera.mScale, mCamera.mRotation);
            viewer->SetFieldOfView(mCamera.mFieldOfView);
            if (sized)
                viewer->SetAspectRatio(float(width) / float(height));
            viewer->SetNearClip(mCamera.mNear);
            viewer->SetFarClip(mCamera.mFar);
            script->SetOutputSize(width, height);
            script->RegisterCallback("exportThumbnail", &ExportThumbnail, this);
            script->RegisterCallback("drawThumbnailModels", &DrawThumbnailModels, this);
            // The job's viewer replaces the first entry of the caller's list; the other three pass
            // through, or are null when there is no list.
            IViewer* const use[4] = {viewer->GetViewer(), viewers ? viewers[1] : nullptr,
                                     viewers ? viewers[2] : nullptr, viewers ? viewers[3] : nullptr};
            script->Run(flags, mode, use, statistics);
            // The callbacks carry a bare pointer to this job, so they must be gone before Run
            // returns and the renderer can drop its reference.
            script->UnregisterCallback("exportThumbnail", &ExportThumbnail, this);
            script->UnregisterCallback("drawThumbnailModels", &DrawThumbnailModels, this);
            script->Finish();
            mRenderer.FreeViewer(viewer);
        }
    }
    mRenderer.SendMessage(mDoneMessage);
}

void cEditorThumbnailJob::ExportThumbnail(void* context, uint32_t, uint32_t, IViewer* const*, FrameStatistics*)
{
    auto* job = static_cast<cEditorThumbnailJob*>(context);
    if (!job || !job->mpTarget)
        return;
    if (cTexture* thumb = job->mRenderer.FindTexture({LowerHash(kThumbName), 0, kRenderTextureGroup}))
        job->mRenderer.CopyTexturePixels(job->mpTarget, thumb);
}

void cEditorThumbnailJob::DrawThumbnailModels(void* context, uint32_t, uint32_t layer, IViewer* const* viewers,
                                              FrameStatistics* statistics)
{
    auto* job = static_cast<cEditorThumbnailJob*>(context);
    if (job && job->mpModelWorld)
        job->mRenderer.RenderModels(job->mpModelWorld, kDrawFlags, layer, viewers, statistics);
}

bool QueueEditorThumbnail(IThumbnailJobRenderer& renderer, IEditorModelWorld* modelWorld, const sThumbnailCamera& camera,
                          cTexture* target, uint32_t doneMessage)
{
    auto* job = new cEditorThumbnailJob(renderer, modelWorld, camera, target, doneMessage);
    // This reference spans the Queue call. If the renderer refuses the job, the Release below
    // destroys it; otherwise the renderer's reference keeps it alive.
    job->AddRef();
    const bool queued = renderer.Queue(job);
    job->Release();
    return queued;
}
