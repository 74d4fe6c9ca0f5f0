#pragma once
// The renderer side of the editor's thumbnail jobs in the running program: jobs queued after
// the renderer's layers, the render script found among the material manager's pipelines, a
// viewer of the graphics world, the texture manager's textures and raster copy, the editor
// model world's render layer and the message manager. A service left null is taken from the
// graphics system (or the message manager) each time it is needed; without it the operation
// does nothing. Rendering thread for the jobs, main thread for queueing.

#include "editor/mode/game/EditorThumbnailJob.h"

class cRenderer;
class cTextureManager;
namespace Materials {
class cMaterialManager;
}
namespace Zo::Messaging {
class MessageServer;
}
namespace RenderPipeline {
class IGameRenderPipeline;
}

struct sThumbnailJobServices
{
    cRenderer* mpRenderer = nullptr;
    cTextureManager* mpTextures = nullptr;
    Materials::cMaterialManager* mpMaterials = nullptr;
    Zo::Messaging::MessageServer* mpMessages = nullptr;
};

class cEditorThumbnailJobRenderer final : public IThumbnailJobRenderer
{
public:
    // The queue settings of a job: cost 1, flags 0, messages posted.
    static constexpr uint32_t kJobCost = 1;
    static constexpr uint32_t kJobPostMode = 1;

    explicit cEditorThumbnailJobRenderer(const sThumbnailJobServices& services = {}) : mServices(services) {}

    bool Queue(cEditorThumbnailJob* job) override;
    IThumbnailScript* FindScript(uint32_t scriptId) override;
    IThumbnailViewer* MakeViewer() override;
    void FreeViewer(IThumbnailViewer* viewer) override;
    bool GetTextureSize(cTexture* texture, uint32_t& width, uint32_t& height) override;
    cTexture* FindTexture(const Zo::ResourceKey& key) override;
    bool CopyTexturePixels(cTexture* destination, cTexture* source) override;
    void RenderModels(IEditorModelWorld* modelWorld, uint32_t flags, uint32_t word, IViewer* const* viewers,
                      FrameStatistics* statistics) override;
    void SendMessage(uint32_t messageId) override;

private:
    // A render pipeline as the job runs it (one job runs at a time).
    class cPipelineScript final : public IThumbnailScript
    {
    public:
        void SetOutputSize(uint32_t width, uint32_t height) override;
        void RegisterCallback(const char* name, Callback function, void* context) override;
        void UnregisterCallback(const char* name, Callback function, void* context) override;
        void Run(uint32_t flags, uint32_t mode, IViewer* const (&viewers)[4], FrameStatistics* statistics) override;
        void Finish() override;

        RenderPipeline::IGameRenderPipeline* mpPipeline = nullptr;
    };

    cRenderer* Renderer() const;
    cTextureManager* Textures() const;
    Materials::cMaterialManager* Materials() const;

    sThumbnailJobServices mServices;
    cPipelineScript mScript;
};

// The program's thumbnail job renderer, over the graphics system.
IThumbnailJobRenderer& EditorThumbnailJobRenderer();
