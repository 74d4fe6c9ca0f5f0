/*
 * Joins the engine to the Direct3D 9 driver layer: driver callbacks enter through three plain
 * functions, reach the device object started last and leave as messages to the message server.
 * Startup has to run before those callbacks and the GPU event query exist. Shared tables, above
 * all a vector of resource records kept sorted by key, are read and written under one mutex, while
 * layers, frame options and aspect settings are used without it. Layers are drawn on request from
 * a plain list, and the GPU wait rests on the event query, which is dropped before a reset and
 * made again after it.
 */
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/core/renderer/device/MonitorAspect.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/core/renderer/RenderPass.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/VertexDataRecord.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "platform/src/animation/TzWareModules.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/DrawList.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kPropMonitorAspect = 0xC3B4B152;
constexpr uint32_t kPropCorrectPixelAspect = 0x054D9BC3;
constexpr uint32_t kPropInstancing = 0x668D4FA1;
constexpr uint32_t kStreamOffsetCap = 0x1; // second device-capabilities word

// The driver's callbacks take no context argument, so this pointer is how they find the object.
// Startup sets it, and the callbacks do nothing while it is null.
cGraphicsDevice* gCurrent = nullptr;

// Holds the mutex for a scope. A return expression is evaluated before the destructor unlocks, so
// getters that return by value copy their result while still locked.
class cLockGuard
{
public:
    explicit cLockGuard(Zo::Thread::Mutex& lock) : mLock(lock) { mLock.Lock(); }
    ~cLockGuard() { mLock.Unlock(); }
    cLockGuard(const cLockGuard&) = delete;
    cLockGuard& operator=(const cLockGuard&) = delete;

private:
    Zo::Thread::Mutex& mLock;
};

void Lost()
{
    if (gCurrent)
        gCurrent->OnDeviceLost();
}
void BeforeReset()
{
    if (gCurrent)
        gCurrent->OnBeforeReset();
}
void AfterReset()
{
    if (gCurrent)
        gCurrent->OnAfterReset();
}

} // namespace

cGraphicsDevice::cGraphicsDevice(Zo::Messaging::MessageServer* messages) : mMessages(messages)
{
    // Room for the first 32 records without reallocation; the vector still grows past that.
    mResources.reserve(32);
    mLayers.reserve(40);
}

cGraphicsDevice::~cGraphicsDevice()
{
    ReleaseQuery();
    // If another device has started since, the pointer and the callbacks belong to it and must
    // stay installed when this older one goes.
    if (gCurrent == this)
    {
        gCurrent = nullptr;
        tz::graphics::SetDeviceLostCallback(nullptr);
        tz::graphics::SetBeforeResetCallback(nullptr);
        tz::graphics::SetAfterResetCallback(nullptr);
    }
}

int32_t cGraphicsDevice::Release()
{
    // The count begins at 0, so an owner calls AddRef before its matching Release: 0 to 1, then
    // back to 0, which deletes. The result is kept in a local because the member is gone after the
    // delete.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

bool cGraphicsDevice::Startup()
{
    // A failed registration does not stop start-up; the result is kept for AreTypesRegistered.
    mTypesRegistered = RegisterGraphicsTypes();
    // Set before the callbacks are installed, so the first one to fire already finds its object.
    gCurrent = this;
    tz::graphics::SetDeviceLostCallback(&Lost);
    tz::graphics::SetBeforeResetCallback(&BeforeReset);
    tz::graphics::SetAfterResetCallback(&AfterReset);
    CreateQuery();
    return true;
}

bool cGraphicsDevice::RegisterGraphicsTypes()
{
    // The registry (the program's one core start when none runs), the collision and
    // animation modules with the KD-tree type 0x80003 and the key interpolator.
    bool ok = EnsureArenaCoreStarted();
    // The call stands left of && so that it runs even when an earlier step failed. Written as ok
    // && call, one failure would leave the later types unregistered.
    ok = tz::anim::RegisterTzWareModules() && ok;
    tz::graphics::RegisterBufferTypes();
    tz::graphics::RegisterVertexDeclarationType();
    tz::graphics::RegisterGeometryType();
    tz::graphics::RegisterRenderStateBlockType();
    tz::graphics::RegisterDrawListTypes();
    ok = RegisterVertexDataType() && ok;
    ok = RegisterArenaAnimationTypes() && ok;
    return ok;
}

uint32_t cGraphicsDevice::GetDeviceValue() const { return tz::graphics::link::FrameNumber(); }

uint32_t cGraphicsDevice::GetAdapterCount() const
{
    return tz::graphics::GetAdapterCount();
}

const char* cGraphicsDevice::GetAdapterDescription(uint32_t adapter) const
{
    return tz::graphics::GetAdapterDescription(adapter);
}

void cGraphicsDevice::SetTableValue(uint32_t index, int32_t value)
{
    cLockGuard guard(mLock);
    if (index < kTableSize)
        mTable[index] = value;
}

int32_t cGraphicsDevice::GetTableValue(uint32_t index)
{
    cLockGuard guard(mLock);
    return index < kTableSize ? mTable[index] : 0;
}

void cGraphicsDevice::DrawLayers(FrameStatistics* statistics, int32_t minOrder, int32_t maxOrder,
                                 IViewer* const* viewers, bool markDrawn, int32_t extraFlags)
{
    // Layers draw in the sequence they were added; the order value only filters and is passed on,
    // it does not sort. Render must not add layers to this device, since growing the vector would
    // invalidate the loop.
    for (LayerRecord& layer : mLayers)
    {
        // Both bounds are inclusive: with 10 and 20, orders 10 and 20 draw and 21 is skipped,
        // while -1 and -1 let every enabled layer through.
        if (!(layer.state & kLayerEnabled) || (minOrder >= 0 && layer.order < minOrder) ||
            (maxOrder >= 0 && layer.order > maxOrder))
            continue;
        if (layer.object)
            layer.object->Render(uint32_t(extraFlags | layer.flags), uint32_t(layer.order),
                                 viewers ? viewers : mDefaultViewers, statistics);
        if (markDrawn)
            layer.state |= kLayerDrawn;
    }
}

void cGraphicsDevice::DrawPass(IRenderOperation* operation, const RenderOperationParams& pass, FrameStatistics* counter)
{
    RunRenderPass(operation, pass, mDefaultViewers, counter, mMessages);
}

void cGraphicsDevice::AddLayer(IRenderLayer* layer, int32_t order, int32_t flags, uint32_t state)
{
    mLayers.push_back({layer, order, flags, state});
}

void cGraphicsDevice::SetDefaultViewers(IViewer* const (&viewers)[4])
{
    // Copies four raw pointers and takes no reference, so the viewers must outlive their use here
    // as defaults.
    std::copy(std::begin(viewers), std::end(viewers), mDefaultViewers);
}

void cGraphicsDevice::WaitForGpu(bool spin)
{
    if (!mQuery)
        return;
    // The end marker goes in behind the commands already queued. GetData with no buffer only asks
    // whether the GPU has reached it, and the flush flag pushes the queue out, without which the
    // marker might never arrive. Any result but S_FALSE ends the loop, so an error such as a lost
    // device does not keep it polling.
    mQuery->Issue(D3DISSUE_END);
    while (mQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
        if (!spin)
            Zo::Time::Sleep(0);
}

bool cGraphicsDevice::WaitForFrame()
{
    if (mFrameLatch)
        return true;
    const bool waited = tz::graphics::WaitForOldestFrame();
    // The latch is set whatever the wait returned: a first call may answer false and the next one
    // true, without waiting, until ClearFrameLatch.
    if (mLatchOption)
        mFrameLatch = true;
    return waited;
}

void cGraphicsDevice::EndFrame()
{
    if (!mSkipEndFrame)
        tz::graphics::EndScene();
}

void cGraphicsDevice::SetFrameOptions(bool latch, bool skipEndFrame)
{
    mLatchOption = latch;
    mSkipEndFrame = skipEndFrame;
}

void cGraphicsDevice::GetStatusBlock(uint8_t (&out)[kStatusBytes])
{
    cLockGuard guard(mLock);
    // The array reference fixes the caller's buffer at 44 bytes at compile time, so the length
    // fits both sides.
    std::memcpy(out, mStatus, kStatusBytes);
}

void cGraphicsDevice::SetStatusBlock(const uint8_t (&in)[kStatusBytes])
{
    cLockGuard guard(mLock);
    std::memcpy(mStatus, in, kStatusBytes);
}

cGraphicsDevice::ResourceRecord* cGraphicsDevice::Find(uint32_t key)
{
    // Stops at the first key not below the wanted one, which is enough because the records are
    // sorted. With keys 10, 20 and 30, a search for 25 stops at 30 and gives null. Takes no lock
    // itself: callers hold mLock and use the pointer before letting go, as an insertion can move
    // the records.
    auto it = std::find_if(mResources.begin(), mResources.end(), [key](const ResourceRecord& r) { return r.key >= key; });
    return it != mResources.end() && it->key == key ? &*it : nullptr;
}

int32_t cGraphicsDevice::FindResourceValue(uint32_t key)
{
    cLockGuard guard(mLock);
    const ResourceRecord* record = Find(key);
    return record ? record->value : 0;
}

uint32_t cGraphicsDevice::SetResourceFlags(uint32_t key, uint32_t bits)
{
    cLockGuard guard(mLock);
    ResourceRecord* record = Find(key);
    if (!record)
        return 0;
    const uint32_t before = record->flags;
    // Flags 0x5 with bits 0x3 become 0x7 and 0x5 is returned. A return of 0 can mean either an
    // absent key or a record that had no flags.
    record->flags = before | bits;
    return before;
}

uint32_t cGraphicsDevice::ClearResourceFlags(uint32_t key, uint32_t bits)
{
    cLockGuard guard(mLock);
    ResourceRecord* record = Find(key);
    if (!record)
        return 0;
    const uint32_t before = record->flags;
    // Flags 0x5 with bits 0x3 become 0x4; bits that were not set are ignored.
    record->flags = before & ~bits;
    return before;
}

uint32_t cGraphicsDevice::GetResourceFlags(uint32_t key)
{
    cLockGuard guard(mLock);
    const ResourceRecord* record = Find(key);
    return record ? record->flags : 0;
}

uint32_t cGraphicsDevice::GetResourceCount()
{
    cLockGuard guard(mLock);
    return uint32_t(mResources.size());
}

int32_t cGraphicsDevice::GetResourceValue(uint32_t i)
{
    cLockGuard guard(mLock);
    return i < mResources.size() ? mResources[i].value : 0;
}

const cGraphicsDevice::ResourceRecord* cGraphicsDevice::GetResourceRecord(uint32_t i)
{
    cLockGuard guard(mLock);
    return i < mResources.size() ? &mResources[i] : nullptr;
}

void cGraphicsDevice::SetResource(const ResourceRecord& record)
{
    cLockGuard guard(mLock);
    // One search finds both the duplicate and the place to insert, keeping the order Find depends
    // on. With keys 10, 20 and 30, key 25 goes in before 30, and key 20 overwrites its whole
    // record, flags included. An insertion shifts the index of every later record, so indices are
    // not lasting handles.
    auto it = std::lower_bound(mResources.begin(), mResources.end(), record.key,
                               [](const ResourceRecord& r, uint32_t key) { return r.key < key; });
    if (it != mResources.end() && it->key == record.key)
        *it = record;
    else
        mResources.insert(it, record);
}

void cGraphicsDevice::SetOption(uint32_t value)
{
    cLockGuard guard(mLock);
    mOption = value;
}

uint32_t cGraphicsDevice::GetOption()
{
    cLockGuard guard(mLock);
    return mOption;
}

void cGraphicsDevice::UpdateAspect(bool refreshMonitor)
{
    cDirectPropertyList& props = AppPropertyList();
    if (refreshMonitor)
    {
        float aspect = 0.0f;
        // The property overrides the measurement. A measurement of 0 is stored too and turns the
        // correction below off.
        if (cPropertyList::GetFloat(&props, kPropMonitorAspect, aspect) && aspect > 0.0f)
            mSettings.monitorAspect = aspect;
        else
            mSettings.monitorAspect = GetPhysicalMonitorAspect(uint32_t(mSettings.adapter));
    }
    bool correct = false;
    // Reset first, so a ratio from an earlier call does not survive once the correction no longer
    // applies.
    mSettings.pixelAspect = 1.0f;
    // The size tests keep the division away from zero, and the casts keep it from being an integer
    // one. A monitor aspect of 1.6 with a 1280 x 1024 picture gives 1.6 / 1.25 = 1.28.
    if (cPropertyList::GetBool(&props, kPropCorrectPixelAspect, correct) && correct &&
        mSettings.allowAspectCorrection && mSettings.monitorAspect > 0.0f && mSettings.width > 0 &&
        mSettings.height > 0)
        mSettings.pixelAspect = mSettings.monitorAspect / (float(mSettings.width) / float(mSettings.height));
}

float cGraphicsDevice::GetPhysicalMonitorAspect(uint32_t adapter)
{
    IDirect3D9* d3d = tz::graphics::Driver().d3d;
    return d3d ? MeasureMonitorAspect(d3d->GetAdapterMonitor(adapter)) : 0.0f;
}

void cGraphicsDevice::SetGamma(float power)
{
    cRenderer::SetGammaRamp(power);
}

bool cGraphicsDevice::CheckInstancing()
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    D3DCAPS9 caps{};
    const bool haveCaps = device && device->GetDeviceCaps(&caps) == D3D_OK;
    // Direct3D encodes vertex shader versions as 0xFFFE0000 plus major and minor bytes, so 3.0
    // (0xFFFE0300) is the first to pass and 2.0 (0xFFFE0200) fails.
    bool available = haveCaps && caps.VertexShaderVersion > 0xFFFE02FF;
    if (!available)
    {
        IDirect3D9* d3d = tz::graphics::Driver().d3d;
        // Some shader model 2 drivers announce instancing by accepting this invented format code.
        // It is asked only when the shader version did not settle the matter, so the layer flag
        // marks this route alone.
        if (d3d && d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE,
                                          D3DFORMAT(kInstancingFormat)) == D3D_OK)
        {
            available = true;
            mLayerFlags |= kInstancingLayerFlag;
            mInstancingCode = kInstancingFormat;
        }
    }
    // The published property needs stream offsets as well, since Direct3D 9 instancing reads its
    // per-instance data from a second stream.
    const bool streamOffsets = haveCaps && (caps.DevCaps2 & kStreamOffsetCap);
    AppPropertyList().SetProperty(kPropInstancing, ZoVariant(streamOffsets ? available : false));
    return true;
}

bool cGraphicsDevice::HasDisplayMode(uint32_t adapter, uint32_t width, uint32_t height, uint32_t refresh)
{
    const uint32_t count = GetAdapterCount();
    if (adapter >= count)
        return false;
    const tz::core::MemoryRequirement need = tz::graphics::ModeList::GetSizeRequirements(count);
    const uint32_t bytes = need.kinds[tz::core::kMemoryMain].size;
    // Allocated in max_align_t units for alignment, with one added because the division rounds
    // down: 100 bytes in 16-byte units give 6 + 1 = 7 units, or 112 bytes.
    auto storage = std::make_unique<std::max_align_t[]>(bytes / sizeof(std::max_align_t) + 1);
    const tz::graphics::ModeList::Adapter* adapters = tz::graphics::ModeList::Fill(storage.get(), count);
    if (!adapters)
        return false;
    const tz::graphics::ModeList::Adapter& record = adapters[adapter];
    for (uint32_t g = 0; g < record.formatGroupCount; ++g)
        for (uint32_t m = 0; m < record.groups[g].modeCount; ++m)
        {
            const D3DDISPLAYMODE& mode = record.groups[g].first[m];
            // All three values must match exactly, so a listed 59 Hz mode does not answer a
            // request for 60.
            if (mode.Width == width && mode.Height == height && mode.RefreshRate == refresh)
                return true;
        }
    return false;
}

void cGraphicsDevice::CachedProperty::Bind(cDirectPropertyList* propertyList)
{
    list = propertyList;
    // Binding null puts the value back to 1, and Refresh then answers false.
    value = 1.0f;
    if (list)
    {
        cPropertyList::GetFloat(list, id, value);
        changeCount = list->GetChangeCount();
    }
}

bool cGraphicsDevice::CachedProperty::Refresh()
{
    if (!list || list->GetChangeCount() == changeCount)
        return false;
    // Stored even if the value proves unchanged, so a change to some other property costs one read
    // and later calls return early.
    changeCount = list->GetChangeCount();
    // Starting from the default means a removed property counts as a change: a stored 1.2 becomes
    // 1 and the call answers true.
    float read = 1.0f;
    cPropertyList::GetFloat(list, id, read);
    if (read == value)
        return false;
    value = read;
    return true;
}

void cGraphicsDevice::Send(uint32_t id)
{
    // A device built without a message server still handles its callbacks but announces nothing.
    if (mMessages)
        mMessages->Send(id, nullptr);
}

void cGraphicsDevice::CreateQuery()
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    // Passing null for the result only asks whether event queries are supported. An existing query
    // is kept, so a repeated call does not leak one.
    if (mQuery || !device || device->CreateQuery(D3DQUERYTYPE_EVENT, nullptr) != D3D_OK)
        return;
    if (device->CreateQuery(D3DQUERYTYPE_EVENT, &mQuery) != D3D_OK)
        mQuery = nullptr;
}

void cGraphicsDevice::ReleaseQuery()
{
    if (mQuery)
        mQuery->Release();
    // Cleared so that WaitForGpu returns at once and CreateQuery can make a new one.
    mQuery = nullptr;
}

void cGraphicsDevice::OnDeviceLost()
{
    Send(kMsgDeviceLost);
}

void cGraphicsDevice::OnBeforeReset()
{
    // Direct3D 9 wants queries released before a reset. It goes before the message, so receivers
    // already see a device without a query.
    ReleaseQuery();
    Send(kMsgDeviceBeforeReset);
}

void cGraphicsDevice::OnAfterReset()
{
    // Made before the message, so receivers can call WaitForGpu again if the device supports event
    // queries.
    CreateQuery();
    Send(kMsgDeviceAfterReset);
}
