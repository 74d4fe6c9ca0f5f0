/*
 * Reads layouts into window trees, attaches them under layer windows and destroys them some time
 * after their release. LoadLayout makes a LayoutObjects, has it read its resource and records it
 * in mLoaded; attaching then places its windows in a parent, often a layer that Init created.
 * ReleaseLayout stamps the entry and sweeps out those past the delay, and Shutdown clears layouts
 * first and layers last. References tie this together: the table and the caller each hold one on a
 * layout, and a layout holds one on its parent window.
 */
#include "ui/windows/layouts/UILayoutManager.h"

#include <algorithm>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobCategories.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/core/WindowCreation.h"

namespace Zo::AxlWin {

const LayerInfo kLayerTable[14] = {
    {0x05B598F6u, 1000000000u, "UIWorld_Tooltips"},   {0x05B598F7u, 100000000u, "UIWorld_MessageBoxes"},
    {0x062EFC8Cu, 1000000u, "UIWorld_MovieRecordUI"}, {0x0614DE4Cu, 1000000u, "UIWorld_Loading"},
    {0xA01A43C8u, 1000u, "UIWorld_GlobalUIPause"},    {0x05B598F8u, 100u, "UIWorld_Cinematics"},
    {0x05B598F9u, 100u, "UIWorld_Orvelpedia"},        {0x41B6A868u, 100u, "UIWorld_GameSettings"},
    {0x06722122u, 100u, "UIWorld_HighRollovers"},     {0x5F1BFC10u, 100u, "UIWorld_GlobalUIOptions"},
    {0x2EDD95CAu, 100u, "UIWorld_GlobalUI"},          {0xCBDF6E1Du, 100u, "UIWorld_Hints"},
    {0x05B598FAu, 100u, "UIWorld_Generic"},           {0xE9F70DF9u, 100u, "UIWorld_Rollovers"},
};

namespace {

UILayoutManager* gLayoutManager = nullptr;

// The application's message manager is preferred, with the messaging library's server as the
// fallback. The result can be null, so each caller checks it.
Messaging::MessageServer* Server()
{
    if (Messaging::MessageServer* server = ::GetMessageManager())
        return server;
    return Messaging::GetMessageServer();
}

IWindow* AsWindow(IClassObject* object)
{
    return object ? static_cast<IWindow*>(object->AsInterface(kIID_IWindow)) : nullptr;
}

} // namespace

uint32_t AlternateLayoutGroup(uint32_t group)
{
    // The second-lowest byte always ends up as 0x42 and the other bits stay. For 0x40464100, 0x41
    // & 0x42 gives 0x40, and | 0x42 gives 0x42. A group that is already alternate comes back
    // unchanged.
    return (group & 0xFFFF42FFu) | 0x4200u;
}

UILayoutManager* GetLayoutManager()
{
    return gLayoutManager;
}

// ---------------------------------------------------------------------------------------------
// LayoutObjects

LayoutObjects::LayoutObjects() = default;

LayoutObjects::~LayoutObjects()
{
    UnloadLayout();
}

int32_t LayoutObjects::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

IWindow* LayoutObjects::FindWindowByID(uint32_t controlId, bool recursive) const
{
    // Each top-level window is tested, then its whole subtree, before the next one. With duplicate
    // ids the first match in that order wins.
    for (IWindow* window : mWindows)
    {
        if (window->GetControlID() == controlId)
            return window;
        if (recursive)
            if (IWindow* found = window->FindChildByControlID(controlId, true))
                return found;
    }
    return nullptr;
}

bool LayoutObjects::SetVisible(bool visible)
{
    // Without a parent the wish is only remembered in mVisible, and AttachWindows applies it
    // later. Windows nested under some other window are skipped, since they carry a visible flag
    // of their own.
    if (mpParent)
    {
        for (IWindow* window : mWindows)
            if (!window->GetParent() || window->GetParent() == mpParent)
                window->SetFlags(kWinVisible, visible);
        RequestMouseOverRefresh(true);
    }
    mVisible = visible;
    return true;
}

bool LayoutObjects::AttachToParent(IWindow* parent, bool useLayer, uint32_t layerId)
{
    if (!parent && useLayer)
        if (UILayoutManager* manager = GetLayoutManager())
            parent = manager->GetLayerWindow(layerId);
    // Asking for the current parent changes nothing. A null result, from a null parent or an
    // unknown layer, goes on to detach the windows and drop the old parent.
    if (parent == mpParent)
        return true;
    DetachWindows();
    // mpParent is a counted reference; UnloadLayout gives it back by hand.
    zostl::IntrusivePtrAssign(mpParent, parent);
    if (mpParent)
        AttachWindows();
    return true;
}

void LayoutObjects::AttachWindows()
{
    if (!mpParent)
        return;
    // Added from last to first, so the first window of the list becomes the newest child. Windows
    // already under the parent keep their place, which lets this run again after a reload.
    for (auto it = mWindows.rbegin(); it != mWindows.rend(); ++it)
        if ((*it)->GetParent() != mpParent)
            mpParent->AddChild(*it);
    // The marked window may lie at any depth. It is stretched over the parent's area, and then
    // needs to ignore the mouse so that it does not catch input across that whole area.
    if (IWindow* root = FindWindowByID(kLayoutRootControlId, true))
    {
        const WinRect& area = mpParent->GetRealArea();
        root->SetSize(area.Width(), area.Height());
        root->SetPosition(0.0f, 0.0f);
        root->SetFillColor(0);
        root->SetFlags(kWinIgnoresMouse, true);
    }
    else if (!mWindows.empty())
    {
        // Without a marked window, the group moves so that its leftmost and topmost edges land on
        // 0. With area and real area equal, windows at (100, 50) and (140, 30) give left 100 and
        // top 30, and move to (0, 20) and (40, 0), keeping their distances.
        float left = mWindows.front()->GetRealArea().mLeft, top = mWindows.front()->GetRealArea().mTop;
        for (IWindow* window : mWindows)
        {
            left = std::min(left, window->GetRealArea().mLeft);
            top = std::min(top, window->GetRealArea().mTop);
        }
        for (IWindow* window : mWindows)
        {
            const WinRect& area = window->GetArea();
            window->SetPosition(area.mLeft - left, area.mTop - top);
        }
    }
    SetVisible(mVisible);
}

void LayoutObjects::DetachWindows()
{
    // mWindows and mpParent stay as they are, so AttachWindows can put the same windows back.
    for (IWindow* window : mWindows)
        if (IWindow* parent = window->GetParent())
            parent->RemoveChild(window);
}

void LayoutObjects::SetCallback(LayoutCallback callback, UILayout* holder, void* userData)
{
    mpCallback = callback;
    mpHolder = holder;
    mpUserData = userData;
}

void LayoutObjects::Reload()
{
    if (!mpCallback)
        return;
    // Layout jobs are completed before the resource is read again.
    GetJobCategories().Complete(kLayoutJobCategory);
    Load();
}

void LayoutObjects::RefreshWindows()
{
    // The list holds plain pointers without references, so it has to be rebuilt whenever the
    // graph's objects change.
    mWindows.clear();
    for (IClassObject* object : GetObjects())
        if (IWindow* window = AsWindow(object))
            mWindows.push_back(window);
}

void LayoutObjects::Watch(bool on)
{
    // Repeated calls with the same state do nothing, as when a reload reaches OnLoaded again.
    // Without a watcher plugin mWatching stays false, so a later call tries again.
    if (on == mWatching || !GetService())
        return;
    auto* watcher = static_cast<IResourceReloadWatcher*>(GetService()->FindPlugin(kIID_IResourceReloadWatcher));
    if (!watcher)
        return;
    // Both source forms of the layout are watched, under its own instance and group. The keys are
    // members, so the addresses passed on last as long as the layout.
    mWatchKeys[0] = {GetKey().mInstance, kLayoutXmlType, GetKey().mGroup};
    mWatchKeys[1] = {GetKey().mInstance, kLayoutTokenType, GetKey().mGroup};
    for (const ResourceKey& key : mWatchKeys)
        if (on)
            watcher->Watch(&key, this);
        else
            watcher->Unwatch(&key, this);
    mWatching = on;
}

// Reads the resource and replaces the window tree. A failure before Clear leaves the current
// windows in place and only returns the extra references; once Clear has run, the old windows are
// gone even if the read fails.
bool LayoutObjects::Load()
{
    SerializationService* service = GetService();
    if (!service)
        return false;
    // The windows made so far are set aside (their references kept here).
    std::vector<IClassObject*> earlier = GetObjects();
    for (IClassObject* object : earlier)
        object->AddRef();
    const auto dropEarlier = [&earlier] {
        for (IClassObject* object : earlier)
        {
            if (IWindow* window = AsWindow(object); window && window->GetParent())
                window->GetParent()->RemoveChild(window);
            object->Release();
        }
        earlier.clear();
    };
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
    {
        service->ReportError(kGraphNoResourceManager);
        for (IClassObject* object : earlier)
            object->Release();
        return false;
    }
    const ResourceKey key{GetKey().mInstance, kLayoutResourceType, GetKey().mGroup};
    IResourceObject* object = nullptr;
    if (!resources->GetResource(key, &object) || !object)
    {
        for (IClassObject* kept : earlier)
            kept->Release();
        return false;
    }
    auto* resource = dynamic_cast<cOVUILayoutResource*>(object);
    IO::IStream* stream = resource ? resource->GetStream() : nullptr;
    if (!stream)
    {
        object->Release();
        for (IClassObject* kept : earlier)
            kept->Release();
        return false;
    }
    // The point of no return: the stream is known to exist, and the references taken above keep
    // the old windows alive past this call.
    Clear();
    const std::u16string name(GetName());
    const uint32_t result = service->ReadLayout(stream, name.c_str(), this);
    // The resource is released only after the read, because the stream was obtained from it.
    object->Release();
    dropEarlier();
    // Must follow dropEarlier directly: until then mWindows still points at the old windows, which
    // may just have been freed.
    RefreshWindows();
    // ReadLayout reports success as 0.
    if (result != 0)
        return false;
    OnLoaded();
    return true;
}

void LayoutObjects::OnLoaded()
{
    // Attaching comes before the callback, so the callback sees the windows in place. On a first
    // load there is no parent yet, and AttachWindows returns at once.
    AttachWindows();
    if (mpCallback)
        mpCallback(mpUserData, mpHolder, 1);
    if (TestFlags(kGraphWatch))
        Watch(true);
}

void LayoutObjects::OnUnloaded()
{
    // Watching ends before the callback runs, so a source change can no longer start a reload of a
    // layout that is going away.
    Watch(false);
    if (mpCallback)
        mpCallback(mpUserData, mpHolder, 0);
    DetachWindows();
}

void LayoutObjects::UnloadLayout()
{
    // Stops re-entry when code run by the teardown calls back here. A later second call, such as
    // the destructor's after a sweep, finds no windows and no parent left.
    if (mBusy)
        return;
    mBusy = true;
    DetachWindows();
    if (mpParent)
        mpParent->Release();
    mpParent = nullptr;
    Watch(false);
    Unload();
    mWindows.clear();
    mBusy = false;
}

// ---------------------------------------------------------------------------------------------
// UILayoutManager

UILayoutManager::UILayoutManager(SerializationService* service) : mpService(service), mClock(&GetUITime)
{
    gLayoutManager = this;
}

UILayoutManager::~UILayoutManager()
{
    Shutdown();
    // Cleared only while it still points here, so a manager constructed later stays registered.
    if (gLayoutManager == this)
        gLayoutManager = nullptr;
}

bool UILayoutManager::Init()
{
    mAlternateGroup = true;
    // mRegistered keeps a second Init from adding the handlers twice. Without a server Init still
    // succeeds, and a later call can add them.
    if (Messaging::MessageServer* server = Server(); server && !mRegistered)
    {
        server->AddHandler(static_cast<Messaging::IHandler*>(this), kMsgUILayoutStateChanged);
        server->AddHandler(static_cast<Messaging::IHandler*>(this), kMsgResourceFileChanged);
        mRegistered = true;
    }
    GetJobCategories().Configure(kLayoutJobCategory, 64);
    GetJobCategories().Configure(8, 32);
    // Runs from the last entry to the first, so the layer that belongs on top is created last.
    for (size_t i = std::size(kLayerTable); i-- > 0;)
        CreateLayer(kLayerTable[i].mControlId, kLayerTable[i].mDepth);
    if (IWindow* loading = GetLayerWindow(kLayerLoading))
        loading->SetFillColor(0xFF000000u);
    ShowLayer(kLayerLoading, false);
    return true;
}

IWindow* UILayoutManager::CreateLayer(uint32_t controlId, uint32_t depth)
{
    // An existing layer is returned as it is, and the depth passed in is ignored.
    if (IWindow* existing = GetLayerWindow(controlId))
        return existing;
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    IWindow* root = manager ? manager->GetMainWindow() : nullptr;
    IWindow* window = CreateUIWindow(root);
    if (!window)
        return nullptr;
    // The layer table's own reference, given back in Shutdown.
    window->AddRef();
    // The size is taken from the main window once, at creation; without a main window the layer
    // starts from an empty area.
    const WinRect area = root ? root->GetRealArea() : WinRect{};
    window->SetLayoutArea({0.0f, 0.0f, area.Width(), area.Height()});
    window->SetControlID(controlId);
    window->SetFlags(kWinVisible, true);
    window->SetFlags(kWinIgnoresMouse, true);
    window->SetFillColor(0);
    window->SetShadeColor(0xFFFFFFFFu);
    mLayers[controlId] = Layer{controlId, depth, window, 0};
    return window;
}

IWindow* UILayoutManager::GetLayerWindow(uint32_t controlId) const
{
    const auto it = mLayers.find(controlId);
    return it == mLayers.end() ? nullptr : it->second.mpWindow;
}

bool UILayoutManager::ShowLayer(uint32_t controlId, bool show)
{
    const auto it = mLayers.find(controlId);
    if (it == mLayers.end())
        return false;
    Layer& layer = it->second;
    // Hides are counted, so each needs its own show. Two hides give 1 and 2; the first show gives
    // 1 and the layer stays hidden, the second gives 0 and it appears. Surplus shows stop at 0 and
    // are not saved up against a later hide.
    int32_t count = show ? layer.mHideCount - 1 : layer.mHideCount + 1;
    if (count <= 0)
        count = 0;
    if (count == 0)
        layer.mpWindow->SetFlags(kWinVisible, true);
    else if (count == 1)
        layer.mpWindow->SetFlags(kWinVisible, false);
    layer.mHideCount = count;
    return true;
}

void UILayoutManager::ShowAllLayers(bool show)
{
    // Every count moves by one, so a layer hidden beforehand survives a hide-all and show-all
    // pair: 1 becomes 2, then 1 again.
    for (auto& [id, layer] : mLayers)
        ShowLayer(id, show);
}

bool UILayoutManager::IsLayerShown(uint32_t controlId) const
{
    const auto it = mLayers.find(controlId);
    return it != mLayers.end() && it->second.mHideCount == 0;
}

int32_t UILayoutManager::GetLayerHideCount(uint32_t controlId) const
{
    const auto it = mLayers.find(controlId);
    // -1 marks an unknown layer, since 0 already means shown.
    return it == mLayers.end() ? -1 : it->second.mHideCount;
}

void UILayoutManager::StateChanged(bool loaded, LayoutObjects* layout)
{
    Messaging::MessageServer* server = Server();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(kMsgUILayoutStateChanged, 2);
    message->AddRef();
    message->SetUInt32(0, loaded ? 1u : 0u);
    // The message carries a plain pointer without a reference. ReleaseLayout therefore sends it
    // before its sweep, while the layout still exists.
    message->SetPointer(1, layout);
    server->Send(kMsgUILayoutStateChanged, message);
    message->Release();
}

LayoutObjects* UILayoutManager::LoadLayout(const ResourceKey& key)
{
    auto* layout = new LayoutObjects;
    layout->AddRef();
    layout->SetLayoutService(mpService, kGraphWatch);
    // With the alternate group on, only that group is tried. With it off, the key's own group
    // comes first and the alternate one is the fallback.
    ResourceKey first = key;
    if (mAlternateGroup)
        first.mGroup = AlternateLayoutGroup(first.mGroup);
    bool loaded = layout->SetKeyAndLoad(first);
    if (!loaded && !mAlternateGroup)
    {
        ResourceKey retry = key;
        retry.mGroup = AlternateLayoutGroup(retry.mGroup);
        loaded = layout->SetKeyAndLoad(retry);
    }
    if (!loaded)
    {
        layout->Release();
        return nullptr;
    }
    // The table keeps its own reference until the sweep; the caller has the first.
    layout->AddRef();
    mLoaded[layout] = Loaded{false, 0.0f};
    StateChanged(true, layout);
    return layout;
}

// Starts or restarts the release delay of a layout, then destroys those whose delay has run out.
// There is no timer: a deferred release is carried out by a later call to this method, and a call
// with null only sweeps.
bool UILayoutManager::ReleaseLayout(LayoutObjects* layout, bool immediate)
{
    const float now = mClock ? mClock() : 0.0f;
    const auto it = layout ? mLoaded.find(layout) : mLoaded.end();
    const bool found = it != mLoaded.end();
    if (found)
    {
        it->second.mPending = true;
        // At a clock of 100, an immediate release is stamped 94; its age of 6 exceeds the delay of
        // 5, so the sweep below takes it in this very call. A deferred one is stamped 100 and goes
        // in the first call after 105.
        it->second.mTime = immediate ? now - 6.0f : now;
        if (!immediate)
        {
            // The windows stay attached until the sweep, so they are hidden now to vanish from
            // view at once.
            for (IWindow* window : layout->GetWindows())
                window->SetFlags(kWinVisible, false);
            RequestMouseOverRefresh(true);
        }
        StateChanged(false, layout);
    }
    // Entries leave the table before any layout is unloaded, so code run by the unloading can call
    // back into the manager without disturbing this loop.
    std::vector<LayoutObjects*> swept;
    for (auto entry = mLoaded.begin(); entry != mLoaded.end();)
    {
        if (entry->second.mPending && now - entry->second.mTime > kLayoutReleaseDelay)
        {
            swept.push_back(entry->first);
            entry = mLoaded.erase(entry);
        }
        else
            ++entry;
    }
    for (LayoutObjects* gone : swept)
    {
        gone->UnloadLayout();
        // This is the table's reference. A caller that still holds its own keeps the object, by
        // now without windows.
        gone->Release();
    }
    return found;
}

bool UILayoutManager::HandleMessage(uint32_t messageId, Messaging::IMessageRC* message)
{
    if (messageId != kMsgResourceFileChanged)
        return true;
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    if (!basic)
        return true;
    const uint32_t type = basic->GetUInt32(0);
    // Changes to files of other types are of no interest here; the three accepted types are
    // announced again below as a layout source change with the same three values.
    if (type != kLayoutTokenType && type != kLayoutBinaryType && type != kLayoutXmlType)
        return true;
    GetJobCategories().Complete(kLayoutJobCategory);
    if (Messaging::MessageServer* server = Server())
    {
        auto* copy = new OV::MessageBasicRC(kMsgLayoutSourceChanged, 3);
        copy->AddRef();
        for (uint32_t slot = 0; slot < 3; ++slot)
            copy->SetUInt32(slot, basic->GetUInt32(slot));
        server->Post(kMsgLayoutSourceChanged, copy, 0);
        copy->Release();
    }
    return true;
}

bool UILayoutManager::Shutdown()
{
    if (mRegistered)
    {
        if (Messaging::MessageServer* server = Server())
        {
            server->RemoveHandler(static_cast<Messaging::IHandler*>(this), kMsgUILayoutStateChanged,
                                  Messaging::kPriorityAny);
            server->RemoveHandler(static_cast<Messaging::IHandler*>(this), kMsgResourceFileChanged,
                                  Messaging::kPriorityAny);
        }
        mRegistered = false;
    }
    std::map<LayoutObjects*, Loaded> loaded;
    // Emptied by the swap first, so a ReleaseLayout call made during the teardown finds no entry
    // and cannot release a layout a second time.
    loaded.swap(mLoaded);
    for (auto& [layout, entry] : loaded)
    {
        layout->UnloadLayout();
        layout->Release();
    }
    // Runs after the layouts are unloaded, and flushes cached resources of just the two types the
    // filter accepts.
    if (ResourceManager* resources = ResourceManager::Get())
    {
        struct cTypeFilter final : IResourceFilter
        {
            bool Accept(IResourceObject* object) override
            {
                const uint32_t type = object->GetResourceKey().mType;
                return type == 0xEF7D16E1u || type == kLayoutResourceType;
            }
        } filter;
        resources->FlushCaches(nullptr, &filter);
    }
    // Layers go last, because layouts attach their windows beneath them. With the maps empty, the
    // destructor's repeated Shutdown has no layout or layer left to release.
    for (auto& [id, layer] : mLayers)
    {
        if (IWindow* parent = layer.mpWindow->GetParent())
            parent->RemoveChild(layer.mpWindow);
        layer.mpWindow->Release();
    }
    mLayers.clear();
    return true;
}

} // namespace Zo::AxlWin
