/*
 * Owns the device settings, an ordered list of layers and two queues of deferred operations, and
 * turns them into frames. Initialize starts the graphics core, CreateDevice reads the App
 * properties and makes the device, and Shutdown undoes both in reverse. Render copies layers and
 * viewers and takes the queues under the lock, draws without holding it, then puts back what the
 * budget left over. Other threads may therefore change layers or queue operations during a frame,
 * and their changes count from the next one.
 */
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/RenderPass.h"

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/d3d9.h"
#include "compat/win32/mmsystem.h"
#include "graphics/core/renderer/IRendererHost.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

// App properties of the display, known by their ids.
constexpr uint32_t kPropOperationBudget = 0x02A82464;
constexpr uint32_t kPropVertexChunkSize = 0xC8BA45AA;
constexpr uint32_t kPropIndexChunkSize = 0x1D48BF8F;
constexpr uint32_t kPropRingSize = 0x97541329;
constexpr uint32_t kPropDynamicIndices = 0x53C20F30;
constexpr uint32_t kPropWindowed = 0x00D77E97;
constexpr uint32_t kPropRefresh = 0x00D77E98;
constexpr uint32_t kPropAdapter = 0x00D77E99;
constexpr uint32_t kPropNoVsync = 0x00D77E9A;
constexpr uint32_t kPropLockable = 0x00D77E9B;
constexpr uint32_t kPropSoftware = 0x00D77E9C;
constexpr uint32_t kPropMixed = 0x00D77E9D;
constexpr uint32_t kPropMultithreaded = 0x00D77E9E;
constexpr uint32_t kPropQueuedFrames = 0x05C97448;
constexpr uint32_t kPropAspect = 0xC3B4B152;
constexpr uint32_t kPropCorrectPixelAspect = 0x054D9BC3;
constexpr uint32_t kPropGamma = 0x048E2CB7;
constexpr uint32_t kPropInstancing = 0x668D4FA1;
constexpr uint32_t kPropAnisotropic = 0x05C9621F;
constexpr uint32_t kPropFullScreen = 0x05DD4647;
constexpr uint32_t kDirectWireframe = 8;

constexpr uint32_t kFillWireframe = 2;
constexpr uint32_t kFillSolid = 3;
constexpr uint32_t kRenderStateFillMode = 8;
constexpr uint32_t kSamplerMaxAnisotropy = 10;
constexpr uint32_t kInstancingFormat = 0x54534E49; // "INST"

// Shared by both queues and by all renderers, and atomic because Queue takes an id before it
// locks.
std::atomic<uint32_t> gNextOperationId{1};

cDirectPropertyList& Props()
{
    return AppPropertyList();
}

// Has no general body, so a type without a specialisation below fails the build instead of being
// converted silently.
template <class T>
bool ReadProp(uint32_t id, T& out);

template <>
bool ReadProp<bool>(uint32_t id, bool& out)
{
    return cPropertyList::GetBool(&Props(), id, out);
}
template <>
bool ReadProp<uint32_t>(uint32_t id, uint32_t& out)
{
    return cPropertyList::GetUInt32(&Props(), id, out);
}
template <>
bool ReadProp<int32_t>(uint32_t id, int32_t& out)
{
    return cPropertyList::GetInt32(&Props(), id, out);
}
template <>
bool ReadProp<float>(uint32_t id, float& out)
{
    return cPropertyList::GetFloat(&Props(), id, out);
}

template <class T>
T PropOr(uint32_t id, T fallback)
{
    // The read's result is ignored on purpose: value already holds the fallback when the property
    // is missing.
    T value = fallback;
    ReadProp(id, value);
    return value;
}

// Floating-point exception masks kept as they were around device creation and reset.
class cFloatingPointGuard
{
public:
    // Saves the whole environment, rounding mode included, since Direct3D 9 may change the
    // floating-point control state when it makes or resets a device.
    cFloatingPointGuard() { std::fegetenv(&mEnvironment); }
    ~cFloatingPointGuard() { std::fesetenv(&mEnvironment); }

private:
    std::fenv_t mEnvironment;
};

} // namespace

cRenderer::cRenderer()
{
    mLayers.reserve(32);
    mSnapshot.reserve(32);
}

cRenderer::~cRenderer()
{
    // Shutdown empties the lists itself; the rest covers a renderer that was never initialised or
    // got new entries after Shutdown.
    if (mInitialised)
        Shutdown();
    ClearLayers();
    for (OperationList* list : {&mBeforeLayers, &mAfterLayers})
    {
        for (Operation& op : *list)
            ReleaseOperation(op);
        list->clear();
    }
}

int32_t cRenderer::AddRef()
{
    return ++mRefCount;
}

int32_t cRenderer::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // Back to 1 so that an AddRef and Release pair during destruction goes to 2 and back to 1, not
    // to 0 and a second delete.
    mRefCount = 1;
    delete this;
    return 0;
}

bool cRenderer::Initialize(Zo::Messaging::MessageServer* messageServer, IRendererHost* host)
{
    if (mInitialised)
        return false;
    if (!tz::graphics::Initialize())
        return false;
    // Set once the core has started, so a failed start can be tried again.
    mInitialised = true;
    int32_t budget = 0;
    // mBudget serves the next frame; mRestoredBudget is what Render resets it to afterwards.
    if (ReadProp(kPropOperationBudget, budget))
        mBudget = mRestoredBudget = budget;
    mMessageServer = messageServer;
    mHost = host;
    // The calling thread becomes the rendering thread, which Render compares with to decide which
    // layers may be drawn.
    mRenderingThread = std::this_thread::get_id();
    // Asks for 1 ms timer resolution; Shutdown must give it back with the same value.
    timeBeginPeriod(1);
    mFrameStart = Zo::Time::GetPerformanceCounter();
    return true;
}

bool cRenderer::Shutdown()
{
    if (!mInitialised)
        return false;
    // Cleared first, so a second call, such as the destructor's, returns at once.
    mInitialised = false;
    {
        std::lock_guard lock(mLock);
        for (IViewer*& v : mViewers)
            v = nullptr;
        // ClearLayers takes mLock again while it is held here, so mLock has to be a lock that one
        // thread can take twice.
        ClearLayers();
        for (IViewer*& v : mCurrentViewers)
            v = nullptr;
        mSnapshot.clear();
        for (OperationList* list : {&mBeforeLayers, &mAfterLayers})
        {
            for (Operation& op : *list)
                ReleaseOperation(op);
            list->clear();
        }
    }
    if (mDeviceCreated)
    {
        // The device goes before the core that made it.
        tz::graphics::DestroyDevice();
        mDeviceCreated = false;
    }
    tz::graphics::Shutdown();
    mMessageServer = nullptr;
    mHost = nullptr;
    timeEndPeriod(1);
    return true;
}

bool cRenderer::CreateDevice(uint32_t width, uint32_t height, bool fullScreen)
{
    // The pool sizes are written before the device is made; a missing property leaves the current
    // size alone.
    tz::graphics::BufferPoolSettings& pools = tz::graphics::GetBufferPoolSettings();
    uint32_t value = 0;
    if (ReadProp(kPropVertexChunkSize, value))
        pools.vertexChunkSize = value;
    if (ReadProp(kPropIndexChunkSize, value))
        pools.indexChunkSize = value;
    if (ReadProp(kPropRingSize, value))
        pools.ringSize = value;
    if (ReadProp(kPropDynamicIndices, value))
        pools.dynamicIndex = value / 2;

    bool windowed = false;
    if (!ReadProp(kPropWindowed, windowed))
    {
        windowed = fullScreen;
        Props().SetProperty(kPropWindowed, ZoVariant(fullScreen));
    }

    // Defaults, replaced as a whole when the App names an adapter.
    uint32_t refresh = 60, adapter = 0, queued = 1;
    bool f1 = true, f2 = true, f3 = false;
    if (Props().HasProperty(kPropAdapter))
    {
        // Each property still falls back by itself: without a refresh property the rate stays 60.
        refresh = PropOr<uint32_t>(kPropRefresh, refresh);
        adapter = PropOr<uint32_t>(kPropAdapter, adapter);
        f1 = !PropOr<bool>(kPropNoVsync, false);
        f2 = PropOr<bool>(kPropLockable, false);
        f3 = PropOr<bool>(kPropSoftware, false);
        const bool f4 = PropOr<bool>(kPropMixed, false);
        const bool f5 = PropOr<bool>(kPropMultithreaded, false);
        queued = PropOr<uint32_t>(kPropQueuedFrames, queued);
        if (f4 || f5)
            f2 = false;
        if (f5)
            f1 = false;
    }

    tz::graphics::SetWindow(mHost ? mHost->GetWindowHandle() : nullptr);
    // The driver's settings record, word by word; words 10 and 13 keep the driver's values.
    tz::graphics::DeviceSettings settings = tz::graphics::GetCurrentSettings();
    settings.adapter = adapter;
    settings.deviceType = f1 ? 1 : 2;
    settings.width = width;
    settings.height = height;
    settings.refreshRate = refresh;
    settings.adapterFormat = D3DFMT_X8R8G8B8;
    settings.backBufferFormat = D3DFMT_A8R8G8B8;
    settings.depthFormat = D3DFMT_D24S8;
    settings.vsync = windowed ? 1 : 0;
    settings.fullScreen = fullScreen ? 1 : 0;
    settings.softwareVertexProcessing = f2 ? 0 : 1;
    settings.mixedVertexProcessing = f3 ? 0 : 1;
    settings.queuedFrames = queued;

    bool created;
    {
        // The scope ends right after creation, so the saved environment is back before the aspect
        // and gamma arithmetic below.
        cFloatingPointGuard guard;
        created = tz::graphics::CreateDevice(settings) != 0;
    }
    mDeviceCreated = created;
    if (!created)
    {
        // Tidies up after a failed creation. mDeviceCreated is already false, so Shutdown does not
        // destroy the device a second time.
        tz::graphics::DestroyDevice();
        return false;
    }

    mSettings = settings;
    mFullScreen = fullScreen;
    mBackBuffer[0] = settings.width;
    mBackBuffer[1] = settings.height;

    const float aspect = PropOr<float>(kPropAspect, 0.0f);
    // A positive property wins; otherwise 1280 x 720 gives about 1.78. A height of 0 gives 0,
    // which RecomputePixelAspect answers with square pixels.
    mAspect = aspect > 0.0f ? aspect : (mBackBuffer[1] ? float(mBackBuffer[0]) / float(mBackBuffer[1]) : 0.0f);
    RecomputePixelAspect();

    ReadGamma(true);
    // A gamma of 1 is the straight ramp, so nothing is sent for it.
    if (mGamma != 1.0f)
        SetGammaRamp(mGamma);

    bool instancing = false;
    const tz::graphics::DeviceInfo* info = tz::graphics::GetDevice();
    // The low word holds the shader version, with 3.0 as 0x0300. Below that, the driver is asked
    // whether it knows the special INST format, the usual sign of instancing on older hardware.
    if (info && (info->caps.VertexShaderVersion & 0xFFFF) >= 0x0300)
        instancing = true;
    else if (IDirect3D9* d3d = tz::graphics::Driver().d3d)
        instancing = d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE,
                                            D3DFORMAT(kInstancingFormat)) == D3D_OK;
    // Published as a property so that other code can read the answer without asking the device.
    Props().SetProperty(kPropInstancing, ZoVariant(instancing));
    return true;
}

void cRenderer::RecomputePixelAspect()
{
    const bool correct = PropOr<bool>(kPropCorrectPixelAspect, false);
    // Screen shape over buffer shape: a 4:3 screen showing 1280 x 1024 gives 1.333 / 1.25 = 1.067.
    // Windowed pixels count as square.
    if (correct && mFullScreen && mAspect > 0.0f && mBackBuffer[1])
        mPixelAspect = mAspect / (float(mBackBuffer[0]) / float(mBackBuffer[1]));
    else
        mPixelAspect = 1.0f;
}

bool cRenderer::SetDisplayMode(bool fullScreen, int32_t width, int32_t height, int32_t adapter)
{
    tz::graphics::DeviceSettings settings = mSettings;
    // A negative size keeps the current one, so a caller can switch between window and full screen
    // without naming a size.
    if (height >= 0)
        settings.height = uint32_t(height);
    if (width >= 0)
        settings.width = uint32_t(width);
    if (adapter >= 0 && uint32_t(adapter) != settings.adapter)
        return false; // moving the device to another adapter is not served
    // 0 when the property is missing, which accepts any refresh rate in the search below.
    const uint32_t refresh = PropOr<uint32_t>(kPropRefresh, 0);

    bool wantFull = fullScreen || PropOr<bool>(kPropFullScreen, false);
    if (wantFull)
    {
        // Full screen needs a mode the adapter lists with this exact size, in one of three
        // formats. If none matches, the request falls back to a window instead of failing.
        bool listed = false;
        if (IDirect3D9* d3d = tz::graphics::Driver().d3d)
            for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFORMAT(33)})
            {
                const uint32_t count = d3d->GetAdapterModeCount(settings.adapter, format);
                for (uint32_t i = 0; i < count && !listed; ++i)
                {
                    D3DDISPLAYMODE mode{};
                    if (d3d->EnumAdapterModes(settings.adapter, format, i, &mode) == D3D_OK &&
                        mode.Width == settings.width && mode.Height == settings.height &&
                        (refresh == 0 || mode.RefreshRate == refresh))
                        listed = true;
                }
            }
        if (!listed)
            wantFull = false;
    }
    else if (mFullScreen && mHost)
    {
        // Leaving full screen for a window larger than the desktop is refused here, before any
        // member or the device has changed.
        uint32_t desktopW = 0, desktopH = 0;
        mHost->GetDesktopSize(desktopW, desktopH);
        if (desktopW < settings.width || desktopH < settings.height)
            return false;
    }

    // Both comparisons need the old size and mode, so they come before the members are overwritten
    // below.
    const bool sizeChanged = settings.width != mBackBuffer[0] || settings.height != mBackBuffer[1];
    const bool leftFull = mFullScreen && !wantFull;
    settings.fullScreen = wantFull ? 1 : 0;
    settings.refreshRate = refresh;
    bool reset;
    {
        cFloatingPointGuard guard;
        reset = tz::graphics::ChangeSettings(settings) != 0;
    }
    mSettings = settings;
    mBackBuffer[0] = settings.width;
    mBackBuffer[1] = settings.height;
    mFullScreen = wantFull;
    RecomputePixelAspect();
    if (mHost)
    {
        mHost->SetWindowMode(wantFull, settings.width, settings.height);
        if (wantFull)
            mHost->PlaceWindow(0, 0, settings.width, settings.height, settings.adapter);
        else if (leftFull || sizeChanged)
        {
            uint32_t desktopW = 0, desktopH = 0;
            mHost->GetDesktopSize(desktopW, desktopH);
            // Must be smaller in both directions: a 1920 x 1080 window on a desktop of that size
            // goes to 10, 40.
            if (settings.width < desktopW && settings.height < desktopH)
                mHost->PlaceWindow(0x7FFFFFFF, 0x7FFFFFFF, settings.width, settings.height, settings.adapter);
            else
                mHost->PlaceWindow(10, 40, settings.width, settings.height, settings.adapter);
        }
    }
    return reset;
}

uint32_t cRenderer::GetAdapterCount() const
{
    return tz::graphics::GetAdapterCount();
}

uint32_t cRenderer::GetAdapter() const
{
    return mSettings.adapter;
}

const char* cRenderer::GetAdapterDescription(uint32_t adapter) const
{
    if (adapter >= tz::graphics::GetAdapterCount())
        return nullptr;
    return tz::graphics::GetAdapterDescription(adapter);
}

void cRenderer::SetViewer(uint32_t index, IViewer* viewer)
{
    if (index >= 4)
        return;
    std::lock_guard lock(mLock);
    // No reference is taken, so the viewer must outlive its slot and any frame that has already
    // copied it.
    mViewers[index] = viewer;
}

IViewer* cRenderer::GetViewer(uint32_t index)
{
    if (index >= 4)
        return nullptr;
    std::lock_guard lock(mLock);
    return mViewers[index];
}

// Zero, negative, infinite and NaN powers all become 1; NaN fails the comparison with 0.
float cRenderer::UsableGamma(float power) { return power > 0.0f && std::isfinite(power) ? power : 1.0f; }

void cRenderer::MakeGammaRamp(float power, uint16_t (&ramp)[256])
{
    power = UsableGamma(power);
    // The ends stay at 0 and 65535 for any usable power. With power 1, entry 128 is 65535 x 128 /
    // 255 = 32896; powers above 1 darken the middle.
    for (int i = 0; i < 256; ++i)
        ramp[i] = uint16_t(std::lround(65535.0 * std::pow(double(i) / 255.0, double(power))));
}

void cRenderer::SetGammaRamp(float power)
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    if (!device)
        return;
    D3DGAMMARAMP ramp{};
    MakeGammaRamp(power, ramp.red);
    // All three channels share one curve, so grey stays neutral.
    std::memcpy(ramp.green, ramp.red, sizeof ramp.red);
    std::memcpy(ramp.blue, ramp.red, sizeof ramp.red);
    device->SetGammaRamp(0, 0, &ramp);
}

void cRenderer::ReadGamma(bool force)
{
    const uint32_t changes = Props().GetChangeCount();
    // The count covers the whole property list, so a change to any property causes one new read,
    // and an unchanged list costs a comparison.
    if (!force && mGammaRead && changes == mGammaChangeCount)
        return;
    mGammaRead = true;
    mGammaChangeCount = changes;
    mGamma = UsableGamma(PropOr<float>(kPropGamma, 1.0f));
}

void cRenderer::UpdateInput()
{
    if (mDeviceCreated)
    {
        mBackBuffer[0] = mSettings.width;
        mBackBuffer[1] = mSettings.height;
    }

    RendererRect client;
    int32_t cursorX = 0, cursorY = 0;
    // If there is no host or either call fails, the mouse keeps its last position.
    if (mHost && mHost->GetClientScreenRect(client) && mHost->GetCursorPosition(cursorX, cursorY))
    {
        // An empty client area would divide by zero below.
        const int64_t w = client.mRight - client.mLeft, h = client.mBottom - client.mTop;
        if (w > 0 && h > 0)
        {
            // Scales from client to back buffer: with the client's left at 100, a width of 800 and
            // a buffer 1600 wide, cursor 300 gives 1600 x 200 / 800 = 400. The result is not
            // clamped, so it can lie outside the buffer.
            mMouse[0] = int32_t(int64_t(mBackBuffer[0]) * (cursorX - client.mLeft) / w);
            mMouse[1] = int32_t(int64_t(mBackBuffer[1]) * (cursorY - client.mTop) / h);
        }
    }

    // Kept for comparison, so the device gets a new ramp when the value really changed and not on
    // each call.
    const float before = mGamma;
    ReadGamma(false);
    if (mGamma != before)
        SetGammaRamp(mGamma);

    const bool anisotropic = PropOr<bool>(kPropAnisotropic, false);
    tz::graphics::SetAnisotropicFiltering(anisotropic);
    // A maximum of 1 means no anisotropy.
    for (uint32_t s = 0; s < tz::graphics::kStageCount; ++s)
        tz::graphics::SetSamplerState(s, kSamplerMaxAnisotropy, anisotropic ? 8 : 1);
}

void cRenderer::WaitForGpu(bool busy)
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    if (!device)
        return;
    IDirect3DQuery9* query = nullptr;
    if (device->CreateQuery(D3DQUERYTYPE_EVENT, &query) != D3D_OK || !query)
        return;
    // The event is reached once the GPU has finished all commands issued before it.
    query->Issue(D3DISSUE_END);
    // The flush flag pushes pending commands to the GPU, without which the event might not arrive.
    // The poll limit bounds the wait, and an error result ends it too. A busy caller spins;
    // otherwise the thread yields between polls.
    for (uint32_t polls = 0; polls < tz::graphics::kQueryPolls && query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE;
         ++polls)
        if (!busy)
            Zo::Time::Sleep(0);
    query->Release();
}

void cRenderer::GetFrameStatistics(FrameStatistics& out)
{
    // Gives the last finished frame's numbers, because Render fills a local copy and stores it at
    // its end.
    std::lock_guard lock(mLock);
    out = mStatistics;
}

cRenderer::LayerRecord* cRenderer::FindLayer(uint32_t order)
{
    // The caller must hold mLock, and the returned pointer is good until mLayers next changes.
    for (LayerRecord& r : mLayers)
        if (r.mOrder == order)
            return &r;
    return nullptr;
}

void cRenderer::SetLayer(IRenderLayer* layer, uint32_t order, uint32_t value)
{
    // Referenced before the old layer is released, so setting the same layer again keeps it alive.
    if (layer)
        layer->AddRef();
    std::lock_guard lock(mLock);
    // Replacing a layer also resets its flags to enabled alone, so start-here and any-thread bits
    // must be set again.
    if (LayerRecord* r = FindLayer(order))
    {
        if (r->mLayer)
            r->mLayer->Release();
        *r = LayerRecord{layer, order, value, kLayerEnabled, 0};
        return;
    }
    // Inserting behind the lower orders keeps the list sorted, and Render relies on that for its
    // drawing order.
    auto it = mLayers.begin();
    while (it != mLayers.end() && it->mOrder <= order)
        ++it;
    mLayers.insert(it, LayerRecord{layer, order, value, kLayerEnabled, 0});
}

bool cRenderer::RemoveLayer(uint32_t order)
{
    std::lock_guard lock(mLock);
    for (auto it = mLayers.begin(); it != mLayers.end(); ++it)
        if (it->mOrder == order)
        {
            // A frame in progress has its own reference through the snapshot, so removing a layer
            // does not pull it from under the drawing code.
            if (it->mLayer)
                it->mLayer->Release();
            mLayers.erase(it);
            return true;
        }
    return false;
}

void cRenderer::ClearLayers()
{
    std::lock_guard lock(mLock);
    for (LayerRecord& r : mLayers)
        if (r.mLayer)
            r.mLayer->Release();
    mLayers.clear();
}

IRenderLayer* cRenderer::GetLayer(uint32_t order)
{
    std::lock_guard lock(mLock);
    const LayerRecord* r = FindLayer(order);
    // Returned without a new reference: the pointer stays good as long as the list or the caller
    // holds one.
    return r ? r->mLayer : nullptr;
}

uint32_t cRenderer::SetLayerFlags(uint32_t order, uint32_t bits)
{
    std::lock_guard lock(mLock);
    LayerRecord* r = FindLayer(order);
    if (!r)
        return 0;
    // Callers get the flags from before the change. 0 is also the answer for an unknown order, so
    // it does not prove that the layer exists.
    const uint32_t old = r->mFlags;
    r->mFlags |= bits;
    return old;
}

uint32_t cRenderer::ClearLayerFlags(uint32_t order, uint32_t bits)
{
    std::lock_guard lock(mLock);
    LayerRecord* r = FindLayer(order);
    if (!r)
        return 0;
    const uint32_t old = r->mFlags;
    r->mFlags &= ~bits;
    return old;
}

uint32_t cRenderer::GetLayerFlags(uint32_t order)
{
    std::lock_guard lock(mLock);
    const LayerRecord* r = FindLayer(order);
    return r ? r->mFlags : 0;
}

uint32_t cRenderer::GetLayerCount()
{
    std::lock_guard lock(mLock);
    return uint32_t(mLayers.size());
}

IRenderLayer* cRenderer::GetLayerAt(uint32_t index)
{
    std::lock_guard lock(mLock);
    return index < mLayers.size() ? mLayers[index].mLayer : nullptr;
}

bool cRenderer::GetLayerRecordAt(uint32_t index, LayerRecord& out)
{
    std::lock_guard lock(mLock);
    if (index >= mLayers.size())
        return false;
    // The copy carries the layer pointer without adding a reference.
    out = mLayers[index];
    return true;
}

uint32_t cRenderer::Queue(OperationList& list, IRenderOperation* operation, uint32_t value,
                          const RenderOperationParams& params)
{
    // The queue holds references to the operation and both messages until ReleaseOperation, so the
    // caller may drop its own on return.
    if (operation)
        operation->AddRef();
    if (params.mMessageBefore)
        params.mMessageBefore->AddRef();
    if (params.mMessageAfter)
        params.mMessageAfter->AddRef();
    const uint32_t id = gNextOperationId.fetch_add(1);
    std::lock_guard lock(mLock);
    list.push_back(Operation{operation, value, id, params});
    return id;
}

uint32_t cRenderer::QueueAfterLayers(IRenderOperation* operation, uint32_t value, const RenderOperationParams& params)
{
    return Queue(mAfterLayers, operation, value, params);
}

uint32_t cRenderer::QueueBeforeLayers(IRenderOperation* operation, uint32_t value, const RenderOperationParams& params)
{
    return Queue(mBeforeLayers, operation, value, params);
}

void cRenderer::ReleaseOperation(Operation& op)
{
    if (op.mParams.mMessageBefore)
        op.mParams.mMessageBefore->Release();
    if (op.mParams.mMessageAfter)
        op.mParams.mMessageAfter->Release();
    if (op.mOperation)
        op.mOperation->Release();
    // Emptied so that releasing the same record again does nothing.
    op = Operation{nullptr, 0, 0, {}};
}

bool cRenderer::Cancel(OperationList& list, uint32_t id)
{
    // The caller holds mLock. An operation that Render has already taken for its frame is not in
    // the list, so cancelling it returns false.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->mId == id)
        {
            ReleaseOperation(*it);
            list.erase(it);
            return true;
        }
    return false;
}

bool cRenderer::CancelBeforeLayers(uint32_t id)
{
    std::lock_guard lock(mLock);
    return Cancel(mBeforeLayers, id);
}

bool cRenderer::CancelAfterLayers(uint32_t id)
{
    std::lock_guard lock(mLock);
    return Cancel(mAfterLayers, id);
}

void cRenderer::SetOperationBudget(int32_t budget)
{
    std::lock_guard lock(mLock);
    // Lasts until the end of the next frame, when Render restores the standing budget.
    mBudget = budget;
}

bool cRenderer::BeginScene()
{
    // A scene kept open is reused instead of begun twice.
    if (mSceneOpen)
        return true;
    const bool begun = tz::graphics::BeginScene() != 0;
    if (begun && mKeepSceneOpen)
        mSceneOpen = true;
    return begun;
}

void cRenderer::EndScene()
{
    // Does nothing while a scene is kept open, so Render clears the flag before it calls this.
    if (mSceneOpen)
        return;
    tz::graphics::EndScene();
    tz::graphics::Present(nullptr);
}

void cRenderer::ResetFrameState()
{
    tz::graphics::SetDefaultStates();
    tz::graphics::DriverData& d = tz::graphics::Driver();
    d.shaderData[kShaderDataFrame] = mShaderData;
    // Pending bits are packed 32 to a word: slot 37 would be bit 5 of word 1.
    d.shaderDataPending[kShaderDataFrame >> 5] |= 1u << (kShaderDataFrame & 31);
}

uint32_t cRenderer::RunOperations(OperationList& list, int32_t budget, FrameStatistics& statistics)
{
    uint32_t run = 0;
    int64_t spent = 0;
    // The budget is tested before each operation, so the last one may overrun it: with 10 and
    // costs of 6, two run and the third waits. A budget of 0 or less runs none.
    while (!list.empty() && spent < budget)
    {
        // Copied out and popped before it runs, so the record and its references belong to this
        // loop and are released once.
        Operation op = list.front();
        list.pop_front();
        spent += op.mParams.mCost;
        RunRenderPass(op.mOperation, op.mParams, mCurrentViewers, &statistics, mMessageServer);
        ReleaseOperation(op);
        ++run;
    }
    return run;
}

void cRenderer::Render(uint32_t flags)
{
    // Returns before the queues are touched, so their operations wait for a drawable frame.
    if (mFullScreen && mHost && !mHost->IsDrawable())
        return;

    OperationList before, after;
    int32_t budget;
    {
        std::lock_guard lock(mLock);
        if (!mViewers[0])
            return;
        std::memcpy(mCurrentViewers, mViewers, sizeof mViewers);
        // The snapshot gets its own references, so layers replaced or removed during the frame
        // stay alive until it ends.
        mSnapshot = mLayers;
        for (LayerRecord& r : mSnapshot)
            if (r.mLayer)
                r.mLayer->AddRef();
        // Splicing empties the shared queues; operations queued while this frame runs land there
        // and wait for the next one.
        before.splice(before.end(), mBeforeLayers);
        after.splice(after.end(), mAfterLayers);
        budget = mBudget;
    }
    FrameStatistics statistics;
    statistics.mOperationsQueued = uint32_t(before.size() + after.size());

    // A busy framework raises the budget to at least three times the standing one: 5 becomes 15,
    // while a larger budget set by a caller is kept.
    if (mHost && mHost->IsBusy() && budget < 3 * mRestoredBudget)
        budget = 3 * mRestoredBudget;

    tz::graphics::SetRenderState(kRenderStateFillMode, Props().GetBool(kDirectWireframe) ? kFillWireframe : kFillSolid);

    // A scene kept open since earlier is ended and presented first. The flag has to fall before
    // the call, or EndScene would return without doing either.
    if (mSceneOpen)
    {
        mSceneOpen = false;
        EndScene();
    }

    // If the scene cannot begin, nothing runs and both lists go back whole at the end.
    if (BeginScene())
    {
        ResetFrameState();
        RunOperations(before, budget, statistics);

        ResetFrameState();
        const bool renderingThread = std::this_thread::get_id() == mRenderingThread;
        // On the rendering thread a layer must be enabled and not yet drawn; elsewhere it needs
        // the any-thread bit as well. Flags 0x10001 fail both tests, which is how a layer already
        // drawn through DrawLayers is skipped.
        const uint32_t mask = renderingThread ? 0x10001u : 0x10005u;
        const uint32_t want = renderingThread ? 1u : 5u;
        size_t start = 0;
        // There is no break, so the last layer with the flag wins. The flag counts even on a
        // disabled layer.
        for (size_t i = 0; i < mSnapshot.size(); ++i)
            if (mSnapshot[i].mFlags & kLayerStartHere)
                start = i;
        for (size_t i = start; i < mSnapshot.size(); ++i)
        {
            LayerRecord& r = mSnapshot[i];
            if ((r.mFlags & mask) == want && r.mLayer)
            {
                // The layer's order goes into the shared shader data before the layer draws with
                // it.
                mShaderData[3] = r.mOrder;
                tz::graphics::SetDefaultStates();
                r.mLayer->Render(r.mValue | flags, r.mOrder, mCurrentViewers, &statistics);
                ++statistics.mLayersRun;
            }
            // Cleared once tested, so operations after the layers find these layers unmarked.
            r.mFlags &= ~kLayerDrawnThisFrame;
        }

        ResetFrameState();
        // The full budget applies again; what the first queue spent is not deducted.
        RunOperations(after, budget, statistics);

        // BeginScene may have set the flag again, and EndScene would then neither end nor present
        // the frame.
        mSceneOpen = false;
        EndScene();
    }

    const uint64_t now = Zo::Time::GetPerformanceCounter();
    const uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    // A frequency of 0 gives 0 ms instead of a division by zero, and the rates below guard against
    // 0 ms in the same way.
    const float last = frequency ? float(double(now - mFrameStart) * 1000.0 / double(frequency)) : 0.0f;
    mFrameStart = now;
    // A moving average with one tenth for the new frame: 20 ms after a smoothed 10 ms gives 2 + 9
    // = 11.
    mSmoothedMs = 0.1f * last + 0.9f * mSmoothedMs;
    statistics.mLastFrameMs = last;
    statistics.mLastFrameRate = last > 0.0f ? 1000.0f / last : 0.0f;
    statistics.mSmoothedFrameMs = mSmoothedMs;
    statistics.mSmoothedFrameRate = mSmoothedMs > 0.0f ? 1000.0f / mSmoothedMs : 0.0f;

    std::vector<LayerRecord> snapshot;
    {
        std::lock_guard lock(mLock);
        mStatistics = statistics;
        // Leftovers go in front of what was queued during the frame, which keeps the order of
        // queuing.
        mBeforeLayers.splice(mBeforeLayers.begin(), before);
        mAfterLayers.splice(mAfterLayers.begin(), after);
        mBudget = mRestoredBudget;
        // Swapped out so the references are dropped after the lock is released; a last Release may
        // run a layer's destructor, which should not happen under the lock.
        snapshot.swap(mSnapshot);
        for (IViewer*& v : mCurrentViewers)
            v = nullptr;
    }
    for (LayerRecord& r : snapshot)
        if (r.mLayer)
            r.mLayer->Release();
}

void cRenderer::DrawLayers(FrameStatistics* statistics, int32_t lowest, int32_t highest, IViewer* const* viewers,
                           bool mark, uint32_t flags)
{
    // The snapshot and current viewers are filled during Render alone, so this call is meant for
    // operations and layers running inside a frame; between frames it finds no layers.
    IViewer* const* use = viewers ? viewers : mCurrentViewers;
    for (LayerRecord& r : mSnapshot)
    {
        // A negative bound leaves that end open: lowest 10 with highest -1 draws order 10 and
        // above.
        if (lowest >= 0 && r.mOrder < uint32_t(lowest))
            continue;
        if (highest >= 0 && r.mOrder > uint32_t(highest))
            continue;
        if (!(r.mFlags & kLayerEnabled) || !r.mLayer)
            continue;
        r.mLayer->Render(flags | r.mValue, r.mOrder, use, statistics);
        // The mark is set in the snapshot, so Render's own pass skips this layer in the same
        // frame.
        if (mark)
            r.mFlags |= kLayerDrawnThisFrame;
    }
}
