#pragma once
// The effects renderer's capture object: snapshots of the scene at the back-buffer size or
// larger, optionally written to a PNG file, and cube-map captures of the scene seen from a
// point in six directions.
//
// A snapshot of width W >= the back buffer's w0 draws n x n passes, n = ceil(W / w0), into the
// graphics system's "CameraSnapshot" target; pass (i, j) shifts the projection by (i / n, j / n)
// of a pixel and its pixels go to every n-th pixel of the final image from column i, row j, so
// the passes interleave into an image n times larger than the target. n is at most
// kMaxSnapshotTiles and the image at most kMaxSnapshotSide pixels per side. The PNG is written
// on a job thread under a temporary name beside the file and renamed into place when complete.
//
// The renderer, render-target manager, graphics system, viewers, effects manager and job
// manager are reached through ICaptureServices.

#include <atomic>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/AxlKernel/messaging/MessageServer.h"

class IRenderLayer;

namespace OV::Graphics {

inline constexpr uint32_t kMsgTakeSnapshot = 0x01C7F3DB;
inline constexpr uint32_t kMsgCaptureCubeMap = 0x01C7F90A;
inline constexpr uint32_t kMsgSnapshotDrawn = 0x01C91267;
inline constexpr uint32_t kMsgCubeFaceDrawn = 0x01C91276;
inline constexpr uint32_t kMsgQueuedCubeFaceDrawn = 0x01C9127B;
inline constexpr uint32_t kMsgSceneCaptureFinished = 0x03EA7E1B;
inline constexpr uint32_t kSnapshotEffect = 0x044ED103;

struct CaptureTarget
{
    int32_t mPage = -1;
    int32_t mSlot = -1;
    bool IsValid() const { return mPage >= 0 && mSlot >= 0; }
};

// A draw layer of the renderer with its order.
struct CaptureLayer
{
    IRenderLayer* mLayer = nullptr;
    uint32_t mOrder = 0;
};

// The three layer lists a capture pass draws.
struct CaptureLayerLists
{
    std::vector<IRenderLayer*> mScene;
    std::vector<IRenderLayer*> mOrder10;
    std::vector<IRenderLayer*> mOverlay;
};

// One pass of a capture: the target, the clear, the projection shift in pixels, and for a cube
// face the look direction (+x, -x, +z, -z, +y, -y for face 0..5) and the 90-degree view.
struct CapturePass
{
    CaptureTarget mTarget;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    float mShiftX = 0.0f;
    float mShiftY = 0.0f;
    int32_t mFace = -1; // -1: the snapshot viewer
    float mLook[3] = {0, 0, 0};
    float mUp[3] = {0, 0, 0};
    float mPosition[3] = {0, 0, 0};
    float mNear = 0.1f;
    float mFar = 10000.0f;
    CaptureTarget mDepth; // invalid: the target's own depth
    const CaptureLayerLists* mLayers = nullptr;
};

class ICaptureServices
{
public:
    virtual ~ICaptureServices() = default;
    virtual bool GetBackBufferSize(int32_t& width, int32_t& height) = 0;
    // The graphics system's switches: 0 a cube capture in progress, 1 a snapshot in progress.
    virtual bool GetSwitch(int32_t index) = 0;
    virtual void SetSwitch(int32_t index, bool value) = 0;
    virtual CaptureTarget AcquireTarget(int32_t width, int32_t height, int32_t format, const char* name) = 0;
    virtual void ReleaseTarget(const CaptureTarget& target) = 0;
    // The graphics system's "CameraSnapshot" target and its rectangle.
    virtual CaptureTarget GetCameraSnapshotTarget(int32_t& width, int32_t& height) = 0;
    // 32-bit pixels, rows back to back.
    virtual bool ReadTargetPixels(const CaptureTarget& target, void* pixels) = 0;
    // The renderer's draw layers with their orders.
    virtual std::vector<CaptureLayer> GetLayers() = 0;
    // Copies the active mode's camera into the capture viewer (aspect locked to the ratio,
    // clear colour 0); false when there is no camera.
    virtual bool PrepareSnapshotViewer(float aspect) = 0;
    // The active mode's camera position, for cube captures that ask for it.
    virtual bool GetCameraPosition(float (&position)[3]) = 0;
    // Draws one pass (viewer set to the target, cleared, scene list, effects pass reset around
    // the viewer message and the order-10 list, then the overlay list).
    virtual void DrawPass(const CapturePass& pass) = 0;
    // Queues a draw request that the renderer runs later; it then calls SceneCapture::Draw with
    // the id and value, and the message id is delivered to SceneCapture's handlers.
    virtual void QueueDrawRequest(uint32_t messageId, int32_t value) = 0;
    // Runs the job on a job thread.
    virtual void RunJob(std::function<void()> job) = 0;
    virtual void SendMessage(uint32_t messageId) = 0;
    virtual void StartEffect(uint32_t effect) = 0;
    virtual void StopEffect(uint32_t effect) = 0;
    // A cube texture of face size in format 21; its face's level-0 pixels; handed over to the
    // graphics system at the end.
    virtual void* CreateCubeTexture(int32_t size) = 0;
    virtual bool WriteCubeFace(void* cube, int32_t face, const void* pixels) = 0;
    virtual void SetCubeTexture(void* cube) = 0;
    // A queued capture's cube texture goes to the holder its request named.
    virtual void StoreCubeTexture(void* holder, void* cube) = 0;
};

struct SnapshotParams
{
    const char* mBaseName = nullptr; // none: every other parameter counts as 0
    int32_t mWidth = 0;
    uint32_t mCompletionMessage = 0;
    bool mKeep = false;
    bool mIncludeOverlayLayers = false;
};

struct CubeCaptureParams
{
    int32_t mFaceSize = 0;
    float mPosition[3] = {0, 0, 0};
    bool mUseCamera = false;
    uint32_t mCompletionMessage = 0;
};

// A cube capture the effects renderer queues: drawn with a depth raster of its own and a far
// clip of twice the distance.
struct QueuedCubeCapture
{
    int32_t mFaceSize = 0;
    float mPosition[3] = {0, 0, 0};
    float mDistance = 0.0f;
    void* mHolder = nullptr;
    uint32_t mCompletionMessage = 0;
};

// Sizes of a snapshot for a requested width on a back buffer.
struct SnapshotPlan
{
    int32_t mWidth = 0;  // W = w0 x n
    int32_t mHeight = 0; // rint(requested W / aspect)
    int32_t mTiles = 1;  // n
};

// Messages: 0x1C7F3DB (name, width, completion id, keep, include-overlay flag = 1),
// 0x1C7F90A (face size, position x, y, z, camera flag, completion id), 0x1C91267 (start the
// snapshot effect), 0x1C91276 and 0x1C9127B (face), 0x3EA7E1B (completion id to send on);
// 0x1C7FD85, 0x202CE02 and 0x1FB2458 are registered and pass unhandled.
class SceneCapture : public Zo::Messaging::IHandler
{
public:
    static constexpr int32_t kMaxSnapshotTiles = 4;
    static constexpr int32_t kMaxSnapshotSide = 16384;
    static constexpr int32_t kMaxBaseName = 255;
    static constexpr int32_t kTargetFormat = 21;
    static constexpr int32_t kCubeTargetFormat = 22;

    explicit SceneCapture(ICaptureServices* services);
    ~SceneCapture() override;
    SceneCapture(const SceneCapture&) = delete;
    SceneCapture& operator=(const SceneCapture&) = delete;

    // Registers the message handler; Shutdown unregisters it.
    void Start(Zo::Messaging::MessageServer* messages);
    void Shutdown();
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    static SnapshotPlan PlanSnapshot(int32_t requestedWidth, int32_t backWidth, int32_t backHeight);
    // Sorts layers into the three lists: order 3 skipped, up to 9 the scene, 10 its own, 11 up to
    // 29 (35 with the overlay flag) the overlay list.
    static CaptureLayerLists SortLayers(const std::vector<CaptureLayer>& layers, bool includeOverlay);

    // Message 0x1C7F3DB: false while a snapshot is in progress or nothing can be drawn.
    bool TakeSnapshot(const SnapshotParams& params);
    // Message 0x1C7F90A.
    bool CaptureCubeMap(const CubeCaptureParams& params);
    // Waits until the update finds no capture running.
    void QueueCubeCapture(const QueuedCubeCapture& request);
    // The layer lists of queued captures: orders 0, 3, 4, 8, 9; 10; 11..19, 23, 24, 26..28.
    static CaptureLayerLists SortQueuedLayers(const std::vector<CaptureLayer>& layers);
    // The renderer runs a queued draw request.
    void Draw(uint32_t messageId, int32_t value);
    // Message 0x1C91267.
    void OnSnapshotDrawn(bool startEffect);
    // Message 0x1C91276.
    void OnCubeFaceDrawn(int32_t face);
    // Message 0x1C9127B.
    void OnQueuedCubeFaceDrawn(int32_t face);
    // Ends a kept snapshot once its save job has finished; starts the first queued cube capture
    // when no capture runs.
    void Update();

    // The assembled snapshot image of the last drawing (32-bit pixels) and its size.
    const std::vector<uint32_t>* GetImage() const { return mImage.get(); }
    int32_t GetImageWidth() const { return mImageWidth; }
    int32_t GetImageHeight() const { return mImageHeight; }
    bool IsSnapshotRunning() const { return mSnapshot != nullptr; }

private:
    struct SnapshotRequest;
    void DrawSnapshot();
    void EndSnapshot();
    void StartQueuedCube();

    ICaptureServices* mServices;
    Zo::Messaging::MessageServer* mMessages = nullptr;
    std::unique_ptr<SnapshotRequest> mSnapshot;
    std::shared_ptr<const std::vector<uint32_t>> mImage;
    int32_t mImageWidth = 0;
    int32_t mImageHeight = 0;
    bool mEffectStarted = false;
    // The running cube capture.
    bool mCubeRunning = false;
    int32_t mCubeSize = 0;
    CaptureTarget mCubeTarget;
    void* mCubeTexture = nullptr;
    uint32_t mCubeCompletion = 0;
    float mCubePosition[3] = {0, 0, 0};
    CaptureLayerLists mCubeLayers;
    // Queued cube captures; the front one runs while mQueuedRunning.
    std::deque<QueuedCubeCapture> mQueued;
    bool mQueuedRunning = false;
    CaptureTarget mQueuedTargets[6];
    CaptureTarget mQueuedDepth;
    void* mQueuedCube = nullptr;
    CaptureLayerLists mQueuedLayers;
};

} // namespace OV::Graphics
