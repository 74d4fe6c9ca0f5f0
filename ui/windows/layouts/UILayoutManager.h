#pragma once
// UI layouts: the process-wide layout manager with its fourteen layer windows (the UI worlds
// under the UI root into which layouts attach), the loaded layouts (LayoutObjects) it keeps
// until a release older than 5 seconds sweeps them, and the layouts themselves: a tree of
// windows read from a layout resource, attached to a parent, shown, hidden and searched.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/LayoutGraph.h"

namespace Zo::AxlWin {

class SerializationService;
class UILayout;

inline constexpr uint32_t kMsgUILayoutStateChanged = 0x022568E7u;
inline constexpr uint32_t kMsgResourceFileChanged = 0x00F62ADEu;
inline constexpr uint32_t kMsgLayoutSourceChanged = 0x065FF54Au;
inline constexpr uint32_t kLayerLoading = 0x0614DE4Cu;
inline constexpr uint32_t kLayerGeneric = 0x05B598FAu;
inline constexpr uint32_t kLayoutGroup = 0x40464100u;
inline constexpr uint32_t kLayoutAlternateGroup = 0x40464200u;
// The control id that marks the window filling the layout's parent.
inline constexpr uint32_t kLayoutRootControlId = 0xFFFFFFFFu;
// The job category of layout resource loads.
inline constexpr uint32_t kLayoutJobCategory = 6;
// A release older than this many seconds lets the sweep destroy the layout.
inline constexpr float kLayoutReleaseDelay = 5.0f;

struct LayerInfo
{
    uint32_t mControlId;
    uint32_t mDepth;
    const char* mpName;
};
// The layers in table order: the first lies on top.
extern const LayerInfo kLayerTable[14];

// (user data, holder, 1 after load and attach / 0 at unload).
using LayoutCallback = void (*)(void* userData, UILayout* holder, int32_t loaded);

class LayoutObjects final : public LayoutGraph
{
public:
    LayoutObjects();
    ~LayoutObjects() override;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // The service every load reads through, and the option word (1: watch the sources).
    void SetLayoutService(SerializationService* service, uint32_t options)
    {
        SetService(service, options);
        mpService = service;
    }
    SerializationService* GetService() const { return mpService; }
    // The top-level windows (null when none match).
    IWindow* FindWindowByID(uint32_t controlId, bool recursive) const;
    bool SetVisible(bool visible);
    bool IsVisible() const { return mVisible; }
    // With no parent and useLayer, the layer window of layerId is the parent.
    bool AttachToParent(IWindow* parent, bool useLayer, uint32_t layerId);
    void AttachWindows();
    void DetachWindows();
    void SetCallback(LayoutCallback callback, UILayout* holder, void* userData);
    IWindow* GetParent() const { return mpParent; }
    const std::vector<IWindow*>& GetWindows() const { return mWindows; }

    // Only with a callback: loads again.
    void Reload();
    // Detaches, drops the parent, stops watching, releases the windows.
    void UnloadLayout();

    // LayoutGraph
    void OnResourceChanged() override { Reload(); }
    bool Load() override;
    void OnLoaded() override;
    void OnUnloaded() override;

private:
    void RefreshWindows();
    void Watch(bool on);

    int32_t mRefCount = 0;
    SerializationService* mpService = nullptr;
    std::vector<IWindow*> mWindows;
    IWindow* mpParent = nullptr;
    bool mVisible = true;
    bool mBusy = false;
    bool mWatching = false;
    LayoutCallback mpCallback = nullptr;
    UILayout* mpHolder = nullptr;
    void* mpUserData = nullptr;
    ResourceKey mWatchKeys[2];
};

class UILayoutManager final : public Messaging::IHandler
{
public:
    explicit UILayoutManager(SerializationService* service);
    ~UILayoutManager() override;
    UILayoutManager(const UILayoutManager&) = delete;
    UILayoutManager& operator=(const UILayoutManager&) = delete;

    // The alternate group on, the message handlers, the layers; the loading layer black and
    // hidden once.
    bool Init();
    bool IsAlternateGroupEnabled() const { return mAlternateGroup; }
    IWindow* CreateLayer(uint32_t controlId, uint32_t depth);
    IWindow* GetLayerWindow(uint32_t controlId) const;
    bool ShowLayer(uint32_t controlId, bool show);
    void ShowAllLayers(bool show);
    bool IsLayerShown(uint32_t controlId) const;
    int32_t GetLayerHideCount(uint32_t controlId) const;
    size_t GetLayerCount() const { return mLayers.size(); }

    // One reference for the caller; null when the layout cannot be read.
    LayoutObjects* LoadLayout(const ResourceKey& key);
    // Marks it pending (immediately: 6 s in the past), then sweeps. Whether it was loaded.
    bool ReleaseLayout(LayoutObjects* layout, bool immediate);
    bool IsLoaded(const LayoutObjects* layout) const { return mLoaded.count(const_cast<LayoutObjects*>(layout)) != 0; }
    size_t GetLoadedCount() const { return mLoaded.size(); }
    bool Shutdown();

    // Messaging::IHandler
    bool HandleMessage(uint32_t messageId, Messaging::IMessageRC* message) override;

    // The clock the releases are stamped with (the UI's by default).
    void SetClock(std::function<float()> clock) { mClock = std::move(clock); }
    SerializationService* GetService() const { return mpService; }

private:
    struct Layer
    {
        uint32_t mControlId = 0;
        uint32_t mDepth = 0;
        IWindow* mpWindow = nullptr;
        int32_t mHideCount = 0;
    };
    struct Loaded
    {
        bool mPending = false;
        float mTime = 0.0f;
    };
    void StateChanged(bool loaded, LayoutObjects* layout);

    SerializationService* mpService;
    bool mAlternateGroup = false;
    bool mRegistered = false;
    std::map<uint32_t, Layer> mLayers;
    std::map<LayoutObjects*, Loaded> mLoaded;
    std::function<float()> mClock;
};

UILayoutManager* GetLayoutManager();

// The key's group with the alternate bits: 0x40464100 becomes 0x40464200.
uint32_t AlternateLayoutGroup(uint32_t group);

} // namespace Zo::AxlWin
