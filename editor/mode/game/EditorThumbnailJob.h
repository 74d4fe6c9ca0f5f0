#pragma once
// cEditorThumbnailJob: renders a thumbnail of the edited creature as the creature data's
// thumbnail camera record says. Queued on the renderer; when it runs it places a viewer's
// camera, runs the render script "editorThumbnail" (which calls back "drawThumbnailModels" to
// draw the editor's model world and "exportThumbnail" to copy the rendered "editorThumb"
// texture into the caller's texture), then sends its done message, also when nothing could be
// rendered. A camera record whose field of view, near or far distance is not a positive
// finite number renders nothing. The renderer side comes through IThumbnailJobRenderer.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class IEditorModelWorld;
class IViewer;
class cTexture;
struct FrameStatistics;

// The thumbnail camera record of the creature data (27 32-bit words).
struct sThumbnailCamera
{
    float mFieldOfView = 0.0f; // vertical, degrees
    float mNear = 0.0f;
    float mFar = 0.0f;
    float mPosition[3] = {};
    float mScale = 1.0f;
    float mRotation[9] = {}; // three rows
    uint32_t mExtra[11] = {};
};
static_assert(sizeof(sThumbnailCamera) == 27 * 4);

// The viewer a job places.
class IThumbnailViewer
{
public:
    virtual void SetCameraTransform(const float position[3], float scale, const float rotation[9]) = 0;
    virtual void SetFieldOfView(float degrees) = 0;
    virtual void SetAspectRatio(float ratio) = 0;
    virtual void SetNearClip(float distance) = 0;
    virtual void SetFarClip(float distance) = 0;
    virtual IViewer* GetViewer() = 0;

protected:
    ~IThumbnailViewer() = default;
};

// A render script as a job runs it.
class IThumbnailScript
{
public:
    // (context, flags, layer word, the script's viewers, the pass's statistics).
    using Callback = void (*)(void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers,
                              FrameStatistics* statistics);
    virtual void SetOutputSize(uint32_t width, uint32_t height) = 0;
    virtual void RegisterCallback(const char* name, Callback function, void* context) = 0;
    virtual void UnregisterCallback(const char* name, Callback function, void* context) = 0;
    // Runs the script with the job's viewer first and the renderer's other three viewers.
    virtual void Run(uint32_t flags, uint32_t mode, IViewer* const (&viewers)[4], FrameStatistics* statistics) = 0;
    virtual void Finish() = 0;

protected:
    ~IThumbnailScript() = default;
};

class cEditorThumbnailJob;

class IThumbnailJobRenderer
{
public:
    // Keeps the job (one reference) until it has run; false when nothing takes it (it never
    // runs and sends no done message then).
    virtual bool Queue(cEditorThumbnailJob* job) = 0;
    // The render script of the id; null when there is none.
    virtual IThumbnailScript* FindScript(uint32_t scriptId) = 0;
    virtual IThumbnailViewer* MakeViewer() = 0;
    virtual void FreeViewer(IThumbnailViewer* viewer) = 0;
    // The texture's size (its description loaded first when it is not resident).
    virtual bool GetTextureSize(cTexture* texture, uint32_t& width, uint32_t& height) = 0;
    // The texture of the key in the texture manager; null when none.
    virtual cTexture* FindTexture(const Zo::ResourceKey& key) = 0;
    // Copies the pixels; nothing unless width, height and format agree.
    virtual bool CopyTexturePixels(cTexture* destination, cTexture* source) = 0;
    // The model world's render layer, drawn with the flags for the script's viewers.
    virtual void RenderModels(IEditorModelWorld* modelWorld, uint32_t flags, uint32_t word, IViewer* const* viewers,
                              FrameStatistics* statistics) = 0;
    virtual void SendMessage(uint32_t messageId) = 0;

protected:
    ~IThumbnailJobRenderer() = default;
};

// A render operation: the renderer keeps it (one reference) until it has run once.
class cEditorThumbnailJob final : public Zo::tCounted<IRenderOperation>
{
public:
    static constexpr const char* kAllocationTag = "OV_Graphics";
    static constexpr const char* kScriptName = "editorThumbnail";
    static constexpr const char* kThumbName = "editorthumb";
    static constexpr uint32_t kRenderTextureGroup = 0x40212A00u;
    static constexpr uint32_t kDrawFlags = 4;

    // Holds a reference to the model world and a use of the target.
    cEditorThumbnailJob(IThumbnailJobRenderer& renderer, IEditorModelWorld* modelWorld, const sThumbnailCamera& camera,
                        cTexture* target, uint32_t doneMessage);
    cEditorThumbnailJob(const cEditorThumbnailJob&) = delete;
    cEditorThumbnailJob& operator=(const cEditorThumbnailJob&) = delete;

    void Run(uint32_t flags, uint32_t mode, IViewer* const* viewers, FrameStatistics* statistics) override;

    // The camera can be rendered: a positive finite field of view, near and far distance.
    static bool IsCameraUsable(const sThumbnailCamera& camera);

    static void ExportThumbnail(void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers,
                                FrameStatistics* statistics);
    static void DrawThumbnailModels(void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers,
                                    FrameStatistics* statistics);

private:
    ~cEditorThumbnailJob() override;

    IThumbnailJobRenderer& mRenderer;
    IEditorModelWorld* mpModelWorld; // counted
    sThumbnailCamera mCamera;
    cTexture* mpTarget;
    uint32_t mDoneMessage;
};

// Makes a job and queues it on the renderer, which keeps it until it has run; false when the
// renderer did not take it (no done message follows).
bool QueueEditorThumbnail(IThumbnailJobRenderer& renderer, IEditorModelWorld* modelWorld, const sThumbnailCamera& camera,
                          cTexture* target, uint32_t doneMessage);
