#pragma once
// cGraphicsDevice: the program's object over the one Direct3D 9 device. Besides the renderer
// core's slots (device creation, resets, frames, buffer pools: cRenderer and the driver) it
// registers the engine's object types at start-up, keeps the locked registry of device
// resources and the layer list it draws on request, derives the pixel aspect from the
// monitor's physical shape, sets gamma, waits for the GPU and answers the device's lost and
// reset callbacks with messages 0x44EDD9A (lost), 0x44EDD9B (before a reset) and 0x44EDD9C
// (after it).
//
// The registry, the integer table, the status block and the option take the device lock
// (the core mutex); everything else runs on the main thread. One device exists at a time:
// the driver's callbacks reach the last one started.

#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>
#include <vector>

class IDirect3DQuery9;
class IRenderLayer;
class IRenderOperation;
struct RenderOperationParams;
class IViewer;
struct FrameStatistics;
class cDirectPropertyList;
namespace Zo::Messaging {
class MessageServer;
}

inline constexpr uint32_t kMsgDeviceLost = 0x44EDD9A;
inline constexpr uint32_t kMsgDeviceBeforeReset = 0x44EDD9B;
inline constexpr uint32_t kMsgDeviceAfterReset = 0x44EDD9C;

class cGraphicsDevice
{
public:
    struct Settings
    {
        int32_t width = 0;
        int32_t height = 0;
        bool allowAspectCorrection = false;
        int32_t adapter = 0;
        float monitorAspect = 0.0f;
        float pixelAspect = 1.0f;
    };

    struct ResourceRecord
    {
        int32_t value;
        uint32_t key; // the registry is sorted by key, ascending
        uint32_t third;
        uint32_t flags;
        uint32_t fifth;
    };
    static_assert(sizeof(ResourceRecord) == 20);

    struct LayerRecord
    {
        IRenderLayer* object;
        int32_t order;
        int32_t flags;  // passed to the layer's draw
        uint32_t state; // kLayerEnabled, kLayerDrawn
    };
    static constexpr uint32_t kLayerEnabled = 1;
    static constexpr uint32_t kLayerDrawn = 0x10000;
    static constexpr uint32_t kTableSize = 16;
    static constexpr uint32_t kStatusBytes = 44;
    static constexpr uint32_t kInstancingFormat = 0x54534E49; // "INST"
    static constexpr uint32_t kInstancingLayerFlag = 0x80000;

    explicit cGraphicsDevice(Zo::Messaging::MessageServer* messages = nullptr);
    ~cGraphicsDevice();
    cGraphicsDevice(const cGraphicsDevice&) = delete;
    cGraphicsDevice& operator=(const cGraphicsDevice&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Registers the object types, installs the device callbacks and makes the event query
    // when the device has one. True.
    bool Startup();
    // Registers the engine's object types with the platform's registry (started first when
    // no registry runs): the graphics-core types, vertex data, the KD-tree, the arena
    // animation records and the collision and animation modules. True unless one fails.
    static bool RegisterGraphicsTypes();

    Settings* GetSettings() { return &mSettings; }
    uint32_t GetAdapterCount() const;
    // The value the graphics layer keeps for the device: its count of frames ended.
    uint32_t GetDeviceValue() const;
    // The adapter's description, or null when its identifier cannot be read.
    const char* GetAdapterDescription(uint32_t adapter) const;

    // The integer table; an index past it stores nothing and reads 0.
    void SetTableValue(uint32_t index, int32_t value);
    int32_t GetTableValue(uint32_t index);

    // Draws every enabled layer whose order lies in [minOrder, maxOrder] (a negative bound is
    // open) with extraFlags | its flags, its order, viewers (the default ones when null) and
    // statistics; with markDrawn the layer's state gets kLayerDrawn.
    void DrawLayers(FrameStatistics* statistics, int32_t minOrder, int32_t maxOrder, IViewer* const* viewers,
                    bool markDrawn, int32_t extraFlags);
    // Appends a layer record (the layer is not referenced: its owner keeps it alive).
    void AddLayer(IRenderLayer* layer, int32_t order, int32_t flags, uint32_t state);
    const std::vector<LayerRecord>& GetLayers() const { return mLayers; }
    void SetDefaultViewers(IViewer* const (&viewers)[4]);
    // One pass of a deferred operation (RenderPass.h): the before message, the operation's Run
    // with the pass's flags, kOperationRunByFrame and each viewer override or the device's
    // default viewer, the after message, and one more operation in counter. Messages go
    // through the device's message server; the caller keeps its references.
    void DrawPass(IRenderOperation* operation, const RenderOperationParams& pass, FrameStatistics* counter);

    // Nothing without an event query; otherwise issues its end marker and polls with flush
    // until the GPU is done, yielding (a sleep of 0) between polls unless spin is set.
    void WaitForGpu(bool spin);
    bool HasEventQuery() const { return mQuery != nullptr; }
    // Whether start-up registered every engine type.
    bool AreTypesRegistered() const { return mTypesRegistered; }

    // True at once while the frame latch is set; otherwise waits for the oldest frame still
    // in flight (released), sets the latch when the latch option is on and answers whether a
    // frame was waited for.
    bool WaitForFrame();
    // Ends the scene and issues the next frame's query, unless the skip option is on.
    void EndFrame();
    void SetFrameOptions(bool latch, bool skipEndFrame);
    // The frame's begin clears the latch.
    void ClearFrameLatch() { mFrameLatch = false; }

    void GetStatusBlock(uint8_t (&out)[kStatusBytes]);
    void SetStatusBlock(const uint8_t (&in)[kStatusBytes]);

    // The resource registry. Find, flags and value answer 0 for an absent key; the flag
    // changes return the flags before the change.
    int32_t FindResourceValue(uint32_t key);
    uint32_t SetResourceFlags(uint32_t key, uint32_t bits);
    uint32_t ClearResourceFlags(uint32_t key, uint32_t bits);
    uint32_t GetResourceFlags(uint32_t key);
    uint32_t GetResourceCount();
    // Value of record i; 0 past the last.
    int32_t GetResourceValue(uint32_t i);
    // Record i; null past the last.
    const ResourceRecord* GetResourceRecord(uint32_t i);
    // Adds a record in key order, or replaces the one with that key.
    void SetResource(const ResourceRecord& record);

    void SetOption(uint32_t value);
    uint32_t GetOption();

    // With refreshMonitor the monitor aspect is read again (App property 0xC3B4B152 when it
    // is a float above 0, else the monitor's physical shape); then the pixel aspect is 1
    // unless the correction switch (0x54D9BC3) is on, the settings allow it and the monitor
    // aspect is above 0: then monitor aspect / (width / height).
    void UpdateAspect(bool refreshMonitor);
    // Physical width / height of the adapter's monitor; 0 when unknown or either side is 0.
    static float GetPhysicalMonitorAspect(uint32_t adapter);

    // The gamma ramp of a power on every channel, handed to swap chain 0.
    void SetGamma(float power);
    // True: instancing is available with shader model 3 or an accepted "INST" surface format
    // (then the layer flag 0x80000 is set). Sets App property 0x668D4FA1 to the result when the
    // device reports stream offsets, else to false.
    bool CheckInstancing();
    uint32_t GetLayerFlags() const { return mLayerFlags; }
    // True when the adapter lists the mode in one of the display formats.
    bool HasDisplayMode(uint32_t adapter, uint32_t width, uint32_t height, uint32_t refresh);

    // A float App property read through the list's change count (gamma, 0x48E2CB7).
    struct CachedProperty
    {
        float value = 1.0f;
        cDirectPropertyList* list = nullptr;
        uint32_t id = 0x48E2CB7;
        uint32_t changeCount = 0;
        // Reads the property (the default 1 when absent or not a float).
        void Bind(cDirectPropertyList* propertyList);
        // True only when the list changed and the value read differs from the stored one.
        bool Refresh();
    };
    CachedProperty& GetGammaProperty() { return mGamma; }

    // The driver's callbacks.
    void OnDeviceLost();
    void OnBeforeReset();
    void OnAfterReset();

private:
    ResourceRecord* Find(uint32_t key);
    void Send(uint32_t id);
    void CreateQuery();
    void ReleaseQuery();

    int32_t mRefCount = 0;
    Zo::Messaging::MessageServer* mMessages;
    Settings mSettings;
    int32_t mTable[kTableSize] = {};
    Zo::Thread::Mutex mLock;
    std::vector<ResourceRecord> mResources;
    IViewer* mDefaultViewers[4] = {};
    std::vector<LayerRecord> mLayers;
    uint8_t mStatus[kStatusBytes] = {};
    CachedProperty mGamma;
    uint32_t mOption = 5;
    uint32_t mLayerFlags = 0;
    uint32_t mInstancingCode = 0;
    IDirect3DQuery9* mQuery = nullptr;
    bool mFrameLatch = false;
    bool mTypesRegistered = false;
    bool mLatchOption = false;
    bool mSkipEndFrame = false;
};
