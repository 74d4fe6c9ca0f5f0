#pragma once
// cRenderer: owns the Direct3D 9 device through the TzWare graphics driver and draws each
// frame: an ordered list of render layers between two queues of deferred operations that
// any thread may post, each queue served within a per-frame cost budget.
//
// Device side: CreateDevice fills the driver's device settings from the App's display
// properties; gamma (App property 0x048E2CB7, a power) becomes the device's gamma ramp;
// anisotropic filtering (0x05C9621F) sets every sampler's maximum anisotropy each frame;
// SetDisplayMode changes the mode on the same adapter and drops full screen at a size the
// adapter does not list. Clocks go through the core library's clock seam.
//
// The frame (Render): nothing is drawn while viewer 0 is unset (queued operations wait).
// Otherwise the layers are copied to a snapshot and the queues taken out; the before-layers
// operations run while the sum of the costs run so far is below the budget; the layers are
// drawn from the last one flagged "start here" (enabled ones, and off the rendering thread
// only those flagged for any thread; layers already drawn by DrawLayers with mark are
// skipped); the after-layers operations run against the same budget; then the frame is timed
// and the operations that did not run go back to the front of their queues.

#include "graphics/core/IRenderFeatures.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class IRendererHost;

namespace Zo::Messaging {
class MessageServer;
}

class cRenderer final : public IRenderFeatures
{
public:
    struct LayerRecord
    {
        IRenderLayer* mLayer = nullptr; // referenced
        uint32_t mOrder = 0;
        uint32_t mValue = 0;
        uint32_t mFlags = 0;
        uint32_t mReserved = 0;
    };

    // The shader-data block published under id 590 while a frame draws.
    static constexpr uint32_t kShaderDataFrame = 590;
    static constexpr int32_t kDefaultBudget = 5;

    cRenderer();
    ~cRenderer();
    cRenderer(const cRenderer&) = delete;
    cRenderer& operator=(const cRenderer&) = delete;

    int32_t AddRef();
    int32_t Release();

    // Starts the graphics driver; the calling thread becomes the rendering thread. False
    // when already initialised or when the driver does not start.
    bool Initialize(Zo::Messaging::MessageServer* messageServer = nullptr, IRendererHost* host = nullptr);
    // Releases layers, viewers and queued operations and the device. False when not initialised.
    bool Shutdown();
    // Creates the device from the App's display properties; false (device side shut down
    // again) when that fails.
    bool CreateDevice(uint32_t width, uint32_t height, bool fullScreen);
    // A negative width, height or adapter keeps the current one. Only the current adapter
    // is served; another adapter answers false.
    bool SetDisplayMode(bool fullScreen, int32_t width, int32_t height, int32_t adapter);
    const uint32_t* GetBackBufferSize() const { return mBackBuffer; }
    bool IsFullScreen() const { return mFullScreen; }
    float GetAspect() const { return mAspect; }
    float GetPixelAspectCorrection() const { return mPixelAspect; }
    const int32_t* GetMousePosition() const { return mMouse; }
    uint32_t GetAdapterCount() const;
    uint32_t GetAdapter() const;
    // The adapter's description text, or null when there is no such adapter.
    const char* GetAdapterDescription(uint32_t adapter) const;

    void SetViewer(uint32_t index, IViewer* viewer);
    IViewer* GetViewer(uint32_t index);

    // Once a frame before drawing: mouse mapping, gamma and anisotropic filtering.
    void UpdateInput();
    void Render(uint32_t flags);
    // Draws the snapshot's enabled layers with lowest <= order <= highest (a negative bound
    // is open) while a frame draws; with mark, the frame's own pass then skips them.
    void DrawLayers(FrameStatistics* statistics, int32_t lowest, int32_t highest, IViewer* const* viewers,
                    bool mark, uint32_t flags);
    // Issues an event query and polls it until the GPU is done; sleeps 0 ms between polls
    // unless busy is set.
    void WaitForGpu(bool busy);
    void GetFrameStatistics(FrameStatistics& out);

    void SetLayer(IRenderLayer* layer, uint32_t order, uint32_t value);
    bool RemoveLayer(uint32_t order);
    void ClearLayers();
    IRenderLayer* GetLayer(uint32_t order);
    uint32_t SetLayerFlags(uint32_t order, uint32_t bits);
    uint32_t ClearLayerFlags(uint32_t order, uint32_t bits);
    uint32_t GetLayerFlags(uint32_t order);
    uint32_t GetLayerCount();
    IRenderLayer* GetLayerAt(uint32_t index);
    bool GetLayerRecordAt(uint32_t index, LayerRecord& out);

    // Queue an operation (referenced, with the parameters' messages) and return its id.
    uint32_t QueueAfterLayers(IRenderOperation* operation, uint32_t value, const RenderOperationParams& params);
    uint32_t QueueBeforeLayers(IRenderOperation* operation, uint32_t value, const RenderOperationParams& params);
    bool CancelBeforeLayers(uint32_t id);
    bool CancelAfterLayers(uint32_t id);
    // The budget of the current frame only.
    void SetOperationBudget(int32_t budget);

    bool BeginScene();
    void EndScene();
    void SetKeepSceneOpen(bool keep) { mKeepSceneOpen = keep; }

    // IRenderFeatures: the flag bits of the layer of a feature's order.
    void SetFeatureFlags(int32_t feature, uint32_t bits) override { SetLayerFlags(uint32_t(feature), bits); }
    void ClearFeatureFlags(int32_t feature, uint32_t bits) override { ClearLayerFlags(uint32_t(feature), bits); }

    // The power a gamma setting stands for: itself when positive and finite, else 1 (no change).
    static float UsableGamma(float power);
    // The gamma ramp of a power: entry i = round(65535 (i / 255)^power) on every channel; a
    // power that is not positive and finite gives the identity ramp (entry i = 257 i).
    static void MakeGammaRamp(float power, uint16_t (&ramp)[256]);
    // Hands that ramp, on every channel, to swap chain 0 of the current device (none: nothing).
    static void SetGammaRamp(float power);

private:
    struct Operation
    {
        IRenderOperation* mOperation; // referenced
        uint32_t mValue;
        uint32_t mId;
        RenderOperationParams mParams;
    };
    using OperationList = std::list<Operation>;

    uint32_t Queue(OperationList& list, IRenderOperation* operation, uint32_t value,
                   const RenderOperationParams& params);
    static bool Cancel(OperationList& list, uint32_t id);
    static void ReleaseOperation(Operation& op);
    uint32_t RunOperations(OperationList& list, int32_t budget, FrameStatistics& statistics);
    void ReadGamma(bool force);
    void RecomputePixelAspect();
    void ResetFrameState();
    LayerRecord* FindLayer(uint32_t order);

    int32_t mRefCount = 0;
    bool mInitialised = false;
    bool mDeviceCreated = false;
    int32_t mBudget = kDefaultBudget;
    int32_t mRestoredBudget = kDefaultBudget;
    bool mSceneOpen = false;
    bool mKeepSceneOpen = false;
    std::recursive_mutex mLock;
    Zo::Messaging::MessageServer* mMessageServer = nullptr;
    IRendererHost* mHost = nullptr;
    std::thread::id mRenderingThread;
    tz::graphics::DeviceSettings mSettings{}; // the video-mode record the device was made with
    uint32_t mBackBuffer[2] = {0, 0};
    int32_t mMouse[2] = {0, 0};
    bool mFullScreen = false;
    float mAspect = 0.0f;
    float mPixelAspect = 1.0f;
    IViewer* mViewers[4] = {};
    std::vector<LayerRecord> mLayers;
    OperationList mAfterLayers;
    OperationList mBeforeLayers;
    IViewer* mCurrentViewers[4] = {};
    std::vector<LayerRecord> mSnapshot;
    uint64_t mFrameStart = 0; // performance-counter reading at the start of the frame
    float mSmoothedMs = 0.0f;
    FrameStatistics mStatistics;
    float mGamma = 1.0f;
    uint32_t mGammaChangeCount = 0;
    bool mGammaRead = false;
    uint32_t mShaderData[6] = {0, 0, 0xBF800000u, 0, 0, 0}; // word 2: -1.0f
};
