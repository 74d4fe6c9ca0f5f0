#pragma once
// cBakeManager: the graphics service that renders outside the frame's scene: thumbnails of
// creatures, ambient-occlusion bakes, splatter (paint-layer) bakes, filter chains over the
// bake targets, tiles of the animated-image export, sheets of orthographic views of a model
// world, and a few immediate full-target quad draws. Every job is queued on the renderer to run before the frame's layers (BakeJob.h);
// the renderer's after-message comes back here and the manager sends or posts the id the
// requester passed in, without payload. Made, initialised and published (App service entry
// GetThumbnailRenderer, which holds the cBakeManager itself) by the graphics system through the creator RegisterBakeManager
// installs; shut down before the graphics system's other managers below it. Main thread.
//
// Busy state: an ambient-occlusion bake owns the busy flag and the pending job list from its
// start to its post chain's completion or its cancel; other chains and thumbnails keep
// their own job numbers and targets.

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/system/services/GraphicsManagers.h"
#include "graphics/lighting/IThumbnailRenderer.h"
#include "graphics/lighting/bake/CameraFitter.h"
#include "graphics/lighting/bake/OrthoViewsLayer.h"
#include "graphics/lighting/bake/QuadPass.h"
#include "graphics/lighting/bake/SplatterJob.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class cMaterialInfo;
class cMeshData;
class cModelWorld;
class cTexture;
class cViewer;
class IViewer;
struct FrameStatistics;
namespace OV {
class MessageBasicRC;
}

namespace Bake {

class IBakeCameras;
struct ThumbnailOutput;
class cAmbOccJob;
class cBESplatterJob;

inline constexpr uint32_t kBakeWorldId = 0x0247D6AD;
inline constexpr uint32_t kDirectionCount = 1024;
inline constexpr uint32_t kBakePropertyGroup = 0x40200100;

// A thumbnail of RenderThumbnail: the result texture is made under the two identifiers.
struct ThumbnailRequest
{
    uint32_t size = 0;
    uint32_t cameraId = 0;
    uint32_t doneId = 0;
    uint32_t textureIds[2] = {};
    float target[3] = {};
    float distance = 0.0f;
    Boxes boxes;
    int32_t style = 0;
    int32_t framing = 0; // 0 the union of the boxes, 1 the iterative fit, other: no framing
    float distanceScale = 1.0f;
};

// A thumbnail of RenderEditorThumbnail into the requester's texture.
struct EditorThumbnailRequest
{
    uint32_t size = 0;
    uint32_t cameraId = 0;
    uint32_t doneId = 0;
    cTexture* texture = nullptr;
    float target[3] = {};
    float distance = 0.0f;
    Boxes boxes;
    int32_t style = 0;
    float p[3] = {};
    float fitScale = 0.8f;
    float fitLift = 0.0f;
};


// A splatter drawn through a camera of its own instead of the mode's: an orthographic window
// of half-width and half-height, its depth range and its camera matrix (rows: right, forward,
// up, eye), as a model's bake frames the model.
struct SplatterFraming
{
    float mHalfWidth = 1.0f;
    float mHalfHeight = 1.0f;
    float mNear = 0.0001f;
    float mFar = 1.0f;
    Matrix4 mCamera;
};

struct SplatterRequest
{
    RenderTargetHandle targets[3]; // the first always; the others when their slot is set
    std::vector<cMeshData*> meshes; // one per layer (not owned)
    std::vector<cMaterialInfo*> materials;
    std::vector<std::pair<int32_t, int32_t>> layerMaterials; // (layer, material index)
    std::vector<SplatterVertexColours> vertexColours;
    std::vector<Transform> transforms;
    uint32_t doneId = 0;
    uint32_t startLayer = 0;
    uint32_t extraTargets = 0;
    std::optional<SplatterFraming> framing; // none: the mode's current camera
};

// The targets of one thumbnail: the thumbnail, the two auxiliary targets and the full-size
// temporary one of style 5, with the thumbnail's raster.
struct ThumbnailTargets
{
    RenderTargetHandle keys[4];
    tz::graphics::Raster* raster = nullptr;
};

class cBakeManager final : public IGraphicsManager, public IThumbnailRenderer
{
public:
    cBakeManager();
    cBakeManager(const cBakeManager&) = delete;
    cBakeManager& operator=(const cBakeManager&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    bool Initialize() override;
    bool Shutdown() override;
    void* GetService() override { return this; }

    // The cameras framing uses (null: the mode manager's).
    void SetCameras(IBakeCameras* cameras) { mCameras = cameras; }

    // Framing (camera ids: 0 the current camera).
    void FrameCameraOnBox(const Box& box, cViewer* viewer, uint32_t cameraId, float distanceScale, int32_t style,
                          float aspect);
    void FitCameraToBox(const Box& box, cViewer* viewer, uint32_t cameraId, float lookAngle);
    // Returns the steps taken (0 when the viewer is null or there are no boxes).
    int32_t FitCameraToBoxes(const Boxes& boxes, cViewer* viewer, uint32_t cameraId, const float target[3],
                             float distance, float lookAngle);
    bool GetCameraSettings(uint32_t cameraId, Transform* transform, float* fieldOfView, float* nearClip,
                           float* farClip);

    // Thumbnails.
    RenderTargetHandle GetThumbnailTarget() const { return mKeys[0]; }
    void RenderThumbnail(cModelWorld* drawable, const ThumbnailRequest& request);
    void RenderEditorThumbnail(cModelWorld* drawable, const EditorThumbnailRequest& request);
    // Acquires a thumbnail's targets (auxiliary ones when asked) at size x size.
    ThumbnailTargets AllocateThumbnailTargets(uint32_t size, bool withAuxiliary);
    // Appends the style's passes; style 5 acquires its three targets into targets.
    void BuildStyleChain(int32_t style, cQuadPassList* list, bool autoFitOff, float p0, float p1, float p2,
                         ThumbnailTargets& targets);

    // Draws the world once into "LargeThumbnailRTT" and copies it into tile tileIndex of
    // "EditGIFExportRTT"; the result of releasing the creator's reference.
    int32_t RenderLayerToTarget(cModelWorld* source, cViewer* viewer, int32_t tileIndex, uint32_t layerArgument,
                                uint32_t doneId);
    // The renderer's sequence number of the first job.
    uint32_t BakeSplatter(const SplatterRequest& request);
    // A model's meshes (with their materials and transforms; the request's targets, done id
    // and extra count are not read) baked into the bake targets of the mode at the side
    // given: mode 0 the colour target, 1 also the bake-info target, 2 also the normal and
    // specular target, in that order in targets. The reply id is posted when the last target
    // is done. The request is kept, its meshes held, for RenderQueuedRequest. False, nothing
    // drawn, for another mode or when the bake cannot be queued.
    bool RenderModelToBakeTargets(uint32_t side, const RenderTargetHandle (&targets)[3], const SplatterRequest& model,
                                  uint32_t replyId, int32_t mode);
    // The model's meshes baked into the final colour target; the reply id when done.
    bool RenderModelToFinalTarget(const RenderTargetHandle& target, const SplatterRequest& model, uint32_t replyId);
    // The request kept by the last RenderModelToBakeTargets baked again into the target; false
    // without one.
    bool RenderQueuedRequest(const RenderTargetHandle& target, uint32_t replyId);
    bool HasQueuedRequest() const { return mQueuedRequest.has_value(); }
    // The world drawn through an orthographic viewer into each view's viewport of the target
    // (each view clearing its own viewport first), before the frame's layers; the reply id is
    // sent when it has drawn. False, nothing queued, without views or when the job cannot be
    // made or queued.
    bool RenderOrthoViews(cModelWorld* world, const RenderTargetHandle& target, const OrthoViewsRequest& request,
                          uint32_t replyId);
    bool BakeAmbientOcclusion(const RenderTargetHandle& output, cModelWorld* world,
                              const std::vector<cMeshData*>& meshes, uint32_t doneId, uint32_t propertyListId,
                              bool useMeshes);
    bool BakeModelAmbientOcclusion(uint32_t keyLow, uint32_t keyHigh, const Box& box, uint32_t doneId,
                                   uint32_t propertyListId, uint32_t targetSetting);
    void CancelAmbientOcclusion();
    void FilterBakeTargets(uint32_t doneId);

    // Immediate quad draws.
    void DrawTextureToViewer(cViewer* viewer, const RenderTargetHandle& source, const RenderTargetHandle& destination,
                             FrameStatistics* context, float value);
    void DrawTextureToTarget(const RenderTargetHandle& source, const RenderTargetHandle& destination,
                             FrameStatistics* context, float value);
    void CopyTarget(const RenderTargetHandle& source, const RenderTargetHandle& destination, FrameStatistics* context,
                    bool clear);
    // After each ambient-occlusion direction: the accumulation target (cleared for direction
    // 0) gets the accumulation passes; the first pending job is dropped from the list.
    void RunAccumulationPasses(uint32_t directionIndex, uint32_t flags, uint32_t reserved, IViewer* const* viewers,
                               FrameStatistics* context);

    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message);

    // The skin paint's face: an ambient-occlusion bake of a model by key into "AORTT".
    bool RequestAmbientOcclusion(const AmbientOcclusionRequest& request) override;
    void CancelPendingWork() override { CancelAmbientOcclusion(); }

    // State, for the owner's diagnostics and tests.
    bool IsBusy() const { return mBusy; }
    const std::vector<uint32_t>& GetPendingJobs() const { return mPending; }
    uint32_t GetDirectionsInFlight() const { return mDirectionsInFlight; }
    cQuadPassList* GetAccumulationList() const { return mAccumulation; }
    cModelWorld* GetBakeWorld() const { return mBakeWorld; }
    cAmbOccJob* GetJob(uint32_t index) const { return index < kDirectionCount ? mJobs[index] : nullptr; }
    cViewer* GetJobViewer(uint32_t index) const { return index < kDirectionCount ? mJobViewers[index].get() : nullptr; }
    cBESplatterJob* GetSplatterJob(uint32_t index) const { return index < 3 ? mSplatterJobs[index] : nullptr; }
    const RenderTargetHandle& GetAccumulationTarget() const { return mAccumulationTarget; }
    bool IsInitialised() const { return mInitialised; }
    cQuadPassList* GetPostChain() const { return mChain; }
    uint64_t GetBakeModel() const { return mBakeModel; }

private:
    class cHandler final : public Zo::Messaging::IHandler
    {
    public:
        explicit cHandler(cBakeManager* manager) : mManager(manager) {}
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
        {
            return mManager->HandleMessage(id, message);
        }

    private:
        cBakeManager* mManager;
    };

    ~cBakeManager() override;
    // Queues a layer job that tells replyId when drawn (kMsgBakeLayerRenderDone with the
    // layer), and keeps it in flight only once queued.
    bool QueueLayerJob(cBakeJob* layer, uint32_t replyId, uint32_t layerArgument);
    // The same with the message posted after the layer is drawn (the layer its object).
    bool QueueLayerJob(cBakeJob* layer, OV::MessageBasicRC* done, uint32_t layerArgument);
    // A thumbnail layer of the script renderer, posted as it is queued.
    void QueueScriptThumbnail(cModelWorld* drawable, uint32_t cameraId, const Boxes& boxes, uint32_t size,
                              uint32_t doneId, cTexture* result);
    // A thumbnail layer drawing into its output; kMsgBakeThumbnailDone (doneId, kind, the
    // layer) follows it.
    void QueueThumbnailLayer(cModelWorld* drawable, cViewer& viewer, std::unique_ptr<ThumbnailOutput> output,
                             uint32_t doneId, uint32_t kind);

    IBakeCameras* Cameras() const;
    // Remembers the current camera, selects id (0: the current one), lets it set the viewer
    // up, re-selects the remembered one; false when the id cannot be selected.
    bool ApplyCamera(uint32_t cameraId, cViewer* viewer);
    // Starts an occlusion bake's jobs (the two entry points differ in the settings).
    struct AOSettings;
    bool StartAmbientOcclusion(const AOSettings& settings);
    void ResetDirections(uint32_t count);
    void ReleaseBakeModel();
    void OnDirectionDone(OV::MessageBasicRC* message);
    void OnDirectionsDone(OV::MessageBasicRC* message);
    void OnChainDone(OV::MessageBasicRC* message);
    void OnFilterSplatter(OV::MessageBasicRC* message);
    void OnPassListDone(OV::MessageBasicRC* message);
    void OnLayerRenderDone(OV::MessageBasicRC* message);
    void OnSplatterStepDone(OV::MessageBasicRC* message);
    void OnThumbnailDone(OV::MessageBasicRC* message);
    void Send(uint32_t id);
    void Post(uint32_t id);
    void DrawImmediate(cQuadPass* pass, cViewer* viewer, FrameStatistics* context);
    void ReleaseThumbnailKeys(const ThumbnailTargets& targets);
    // Forgets a filter chain that completed; false when it was not one of the manager's.
    bool ForgetFilterChain(cQuadPassList* list);
    // Forgets a layer whose completion arrived; false when it was not one of the manager's.
    bool ForgetLayer(const void* layer);

    int32_t mRefCount = 0;
    bool mInitialised = false;
    cHandler mHandler{this};
    IBakeCameras* mCameras = nullptr;
    cRenderTargetManager* mTargets = nullptr;
    // The manager's target keys: the thumbnail target of the latest request in flight, the
    // auxiliary and full-size ones, three spares.
    std::array<RenderTargetHandle, 7> mKeys{};
    std::array<std::unique_ptr<cViewer>, 3> mSplatterViewers;
    std::array<std::unique_ptr<cViewer>, 3> mFramedViewers; // orthographic, for framed splatters
    std::unique_ptr<cViewer> mFurtherViewer, mBakeViewer, mAccumulationViewer;
    std::vector<std::unique_ptr<cViewer>> mJobViewers;
    std::vector<cAmbOccJob*> mJobs; // one reference each
    cModelWorld* mBakeWorld = nullptr; // one reference
    uint64_t mBakeModel = 0;
    bool mSourceFlag = false;
    bool mBusy = false;
    std::array<cBESplatterJob*, 3> mSplatterJobs{};
    std::array<bool, 3> mSplatterUsed{}; // the targets of the running splatter bake
    RenderTargetHandle mAccumulationTarget;
    cQuadPassList* mAccumulation = nullptr; // one reference
    cQuadPassList* mChain = nullptr;        // the occlusion post chain while queued (one reference)
    std::vector<cQuadPassList*> mFilterChains; // other chains in flight (one reference each)
    std::vector<const void*> mLayersInFlight;  // thumbnail and tile layers awaiting completion
    std::vector<uint32_t> mPending;
    uint32_t mDirectionsInFlight = 0;
    uint32_t mCounters[2] = {};
    // The last model request, its meshes held (one reference each).
    std::optional<SplatterRequest> mQueuedRequest;
    void DropQueuedRequest();
};

// Registers the manager's creator with the graphics system.
void RegisterBakeManager();

} // namespace Bake
