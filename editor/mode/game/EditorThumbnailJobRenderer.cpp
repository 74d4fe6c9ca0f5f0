/*
 * Connects the thumbnail job's abstract renderer to the engine's graphics services. Textures,
 * pipelines and the renderer are looked up per call, with a service given at construction taking
 * precedence over the graphics system's. A render pipeline is wrapped as the job's script through
 * the one mScript member, while viewers are allocated per job and must come back through
 * FreeViewer. Missing services turn into null or false results, or into no action, which the job
 * handles by skipping that step.
 */
#include "editor/mode/game/EditorThumbnailJobRenderer.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/TextureUtilities.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelWorld.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RasterCopy.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace {

// A viewer of the graphics world placed as a thumbnail camera says.
class cJobViewer final : public IThumbnailViewer
{
public:
    // The viewer is initialized and shut down with this object, so a job that frees its viewer
    // needs no separate cleanup.
    cJobViewer() { mViewer.Initialize(false); }
    ~cJobViewer() { mViewer.Shutdown(); }

    void SetCameraTransform(const float position[3], float scale, const float rotation[9]) override
    {
        Transform transform;
        transform.SetPosition(position);
        transform.SetScale(scale);
        Matrix3 rows;
        // The nine values are three rows laid end to end, so rotation[3] is the first value of the
        // second row.
        for (int i = 0; i < 9; ++i)
            rows[i] = rotation[i];
        transform.SetRotation(rows);
        mViewer.SetCameraTransform(transform);
    }
    void SetFieldOfView(float degrees) override { mViewer.SetFieldOfView(degrees); }
    void SetAspectRatio(float ratio) override { mViewer.SetAspectRatio(ratio); }
    void SetNearClip(float distance) override { mViewer.SetNearClip(distance); }
    void SetFarClip(float distance) override { mViewer.SetFarClip(distance); }
    IViewer* GetViewer() override { return &mViewer; }

private:
    cViewer mViewer;
};

} // namespace

// The graphics system is asked again on each call and the result is not stored, so this also works
// when the object was built before the system existed. Textures and Materials follow the same
// pattern.
cRenderer* cEditorThumbnailJobRenderer::Renderer() const
{
    if (mServices.mpRenderer)
        return mServices.mpRenderer;
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetRenderer() : nullptr;
}

cTextureManager* cEditorThumbnailJobRenderer::Textures() const
{
    if (mServices.mpTextures)
        return mServices.mpTextures;
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetTextureManager() : nullptr;
}

Materials::cMaterialManager* cEditorThumbnailJobRenderer::Materials() const
{
    if (mServices.mpMaterials)
        return mServices.mpMaterials;
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetMaterialManager() : nullptr;
}

bool cEditorThumbnailJobRenderer::Queue(cEditorThumbnailJob* job)
{
    cRenderer* renderer = Renderer();
    // Returning false here means that nothing holds the job and no done message will come, so the
    // caller must not wait for one.
    if (!job || !renderer)
        return false;
    RenderOperationParams params;
    params.mCost = kJobCost;
    params.mFlags = 0;
    params.mPostMode = kJobPostMode;
    renderer->QueueAfterLayers(job, 0, params);
    return true;
}

IThumbnailScript* cEditorThumbnailJobRenderer::FindScript(uint32_t scriptId)
{
    // The returned script is the shared mScript member, so a later call redirects a pointer handed
    // out earlier. Only one job may use it at a time. A pipeline of another type fails the cast
    // and counts as not found.
    Materials::cMaterialManager* materials = Materials();
    mScript.mpPipeline =
        materials ? dynamic_cast<RenderPipeline::IGameRenderPipeline*>(materials->GetPipeline(scriptId)) : nullptr;
    return mScript.mpPipeline ? &mScript : nullptr;
}

IThumbnailViewer* cEditorThumbnailJobRenderer::MakeViewer()
{
    return new cJobViewer;
}

void cEditorThumbnailJobRenderer::FreeViewer(IThumbnailViewer* viewer)
{
    // The interface's destructor is protected and not virtual, so deletion has to go through the
    // concrete type. Only viewers from MakeViewer may be passed in.
    delete static_cast<cJobViewer*>(viewer);
}

bool cEditorThumbnailJobRenderer::GetTextureSize(cTexture* texture, uint32_t& width, uint32_t& height)
{
    if (!texture)
        return false;
    // The size is read from the raster, so a texture that is not loaded is loaded first. The
    // raster is checked afterwards because loading may leave none; width and height are then left
    // untouched.
    if (!(texture->GetState() & cTexture::kStateLoaded))
        if (cTextureManager* textures = Textures())
            textures->LoadTexture(texture);
    const tz::graphics::Raster* raster = texture->GetRaster();
    if (!raster)
        return false;
    width = raster->width;
    height = raster->height;
    return true;
}

cTexture* cEditorThumbnailJobRenderer::FindTexture(const Zo::ResourceKey& key)
{
    cTextureManager* textures = Textures();
    return textures ? textures->GetTexture(key.mInstance, key.mGroup, 0) : nullptr;
}

bool cEditorThumbnailJobRenderer::CopyTexturePixels(cTexture* destination, cTexture* source)
{
    cTextureManager* textures = Textures();
    if (!textures || !destination || !source)
        return false;
    // Both textures must be loaded before their rasters are fetched, since the comparison below
    // reads format and size from them.
    for (cTexture* texture : {destination, source})
        if (!(texture->GetState() & cTexture::kStateLoaded))
            textures->LoadTexture(texture);
    tz::graphics::Raster* to = destination->GetRaster();
    tz::graphics::Raster* from = source->GetRaster();
    // The copy does no scaling or conversion: a 256 by 256 source is refused for a 256 by 128
    // target, which keeps its old pixels.
    if (!to || !from || to->format != from->format || to->width != from->width || to->height != from->height)
        return false;
    // A render texture cannot be written from memory: the device copies into it.
    if (to->Kind() == tz::graphics::kRasterRenderTexture)
        return tz::graphics::CopyRenderTarget(from, to);
    return OV::Graphics::CopyRaster(textures, destination, source);
}

void cEditorThumbnailJobRenderer::RenderModels(IEditorModelWorld* modelWorld, uint32_t flags, uint32_t word,
                                               IViewer* const* viewers, FrameStatistics* statistics)
{
    // A null model world, or one of another class, makes the cast give null, and the chain then
    // ends without drawing anything.
    auto* editorWorld = dynamic_cast<cEditorModelWorld*>(modelWorld);
    cModelWorld* world = editorWorld ? editorWorld->GetWorld() : nullptr;
    if (IRenderLayer* layer = world ? world->GetRenderLayer() : nullptr)
        layer->Render(flags, word, viewers, statistics);
}

void cEditorThumbnailJobRenderer::SendMessage(uint32_t messageId)
{
    Zo::Messaging::MessageServer* messages = mServices.mpMessages ? mServices.mpMessages : GetMessageManager();
    if (messages)
        messages->Send(messageId, nullptr);
}

void cEditorThumbnailJobRenderer::cPipelineScript::SetOutputSize(uint32_t width, uint32_t height)
{
    // Setting the size is also what activates the pipeline, so it has to come before Run and be
    // paired with Finish, which deactivates it. The pipeline pointer is not checked in these
    // methods because FindScript hands out the script only when it is set.
    mpPipeline->Activate(nullptr, int32_t(width), int32_t(height));
}

void cEditorThumbnailJobRenderer::cPipelineScript::RegisterCallback(const char* name, Callback function,
                                                                   void* context)
{
    mpPipeline->SetCustomFunction(name, function, context);
}

void cEditorThumbnailJobRenderer::cPipelineScript::UnregisterCallback(const char* name, Callback, void*)
{
    // Removal goes by name alone; the function and context arguments are ignored, so whatever is
    // registered under that name is cleared.
    mpPipeline->ClearCustom(name);
}

void cEditorThumbnailJobRenderer::cPipelineScript::Run(uint32_t flags, uint32_t mode, IViewer* const (&viewers)[4],
                                                      FrameStatistics* statistics)
{
    mpPipeline->Render(flags, mode, viewers, statistics);
}

void cEditorThumbnailJobRenderer::cPipelineScript::Finish()
{
    mpPipeline->Deactivate();
}

IThumbnailJobRenderer& EditorThumbnailJobRenderer()
{
    // Built on the first call with no services of its own, so its lookups go to the graphics
    // system and message manager. All callers share this object, and with it the single mScript.
    static cEditorThumbnailJobRenderer renderer;
    return renderer;
}
