/*
 * Runs the life of the Direct3D 9 device, from choosing an adapter to shutting down. Initialize
 * picks defaults and moves the driver to state 1, CreateDevice builds the device and its pools and
 * moves it to state 2, and DestroyDevice and Shutdown step back to 1 and 0. In between, frames go
 * through BeginScene, EndScene and Present, with event queries limiting how far the GPU may fall
 * behind. A lost device is handled by ResetDevice, which releases resources, resets and restores
 * them, or leaves a pending mark that makes Present try again.
 */
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/BuiltinShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/PixelShaderGenerator.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexShaderGenerator.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "compat/d3dx9/d3dx9.h"

#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tz::graphics {
namespace {

// State that belongs to this layer and not to DriverData. Initialize replaces all of it except the
// three callbacks.
struct LifetimeData
{
    D3DDISPLAYMODE displayMode{};
    uint32_t adapterCount = 0;
    DeviceSettings settings{};
    DeviceCallback beforeReset = nullptr;
    DeviceCallback deviceLost = nullptr;
    DeviceCallback afterReset = nullptr;
    IDirect3DQuery9* currentQuery = nullptr;  // issued at the end of the last frame
    IDirect3DQuery9* previousQuery = nullptr; // issued at the end of the frame before
    bool resetPending = false;
    bool resourcesReleased = false; // the first pass of a reset has released the device resources
    char description[512] = {};
};

LifetimeData gLife;

// In order of preference: Initialize takes the first format that the adapter accepts.
constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4,      D3DFMT_D32,
                                       D3DFMT_D16,   D3DFMT_D15S1, D3DFMT_D24FS8,       D3DFMT_D16_LOCKABLE,
                                       D3DFMT_D32F_LOCKABLE};

// Rebuilds the shared present parameters from nothing, so values Direct3D wrote back into them do
// not carry over. Both device creation and every later reset read this one structure.
void BuildPresentParameters(const DeviceSettings& s)
{
    D3DPRESENT_PARAMETERS& p = Driver().present;
    void* window = Driver().window;
    p = D3DPRESENT_PARAMETERS{};
    // A zero size in windowed mode would make Direct3D use the window's client size; here it
    // becomes 1, so the 0x0 preset gives a 1x1 back buffer.
    p.BackBufferWidth = s.width ? s.width : 1;
    p.BackBufferHeight = s.height ? s.height : 1;
    p.BackBufferFormat = s.backBufferFormat;
    // The copy swap effect used in windowed mode allows exactly one back buffer.
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.MultiSampleQuality = 0;
    p.SwapEffect = s.fullScreen ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_COPY;
    p.hDeviceWindow = window;
    p.Windowed = s.fullScreen ? 0 : 1;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = s.depthFormat;
    p.Flags = (s.depthFormat == D3DFMT_D16_LOCKABLE || s.depthFormat == D3DFMT_D32F_LOCKABLE ||
               s.lockableBackBuffer == 1)
                  ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER
                  : 0;
    // Direct3D requires a refresh rate of zero for a windowed device.
    p.FullScreen_RefreshRateInHz = s.fullScreen ? s.refreshRate : 0;
    p.PresentationInterval = s.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

void ReleaseQuery(IDirect3DQuery9*& query)
{
    if (query)
        query->Release();
    query = nullptr;
}

// Waits for the GPU to pass the query, then releases it. The GPU answers within a frame or
// two; an error (a lost device) ends the wait, and a query that never answers is given up
// after a bounded number of polls.
void DrainQuery(IDirect3DQuery9*& query)
{
    // S_FALSE means that the GPU has not got there yet; every other result, errors included, ends
    // the loop. The flush flag pushes queued commands out, without which the query might never be
    // reached. The query must not be null here.
    for (uint32_t polls = 0; polls < kQueryPolls && query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE; ++polls)
    {
    }
    ReleaseQuery(query);
}

void ReleaseQueries()
{
    ReleaseQuery(gLife.currentQuery);
    ReleaseQuery(gLife.previousQuery);
}

// An event query whose end is issued now; null when the device cannot make or issue one.
IDirect3DQuery9* IssueFrameQuery(IDirect3DDevice9* device)
{
    IDirect3DQuery9* query = nullptr;
    if (Failed(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query)
        return nullptr;
    // ReleaseQuery also nulls the pointer, so a failed issue is returned as null and not as a
    // query that would never complete.
    if (Failed(query->Issue(D3DISSUE_END)))
        ReleaseQuery(query);
    return query;
}

// Fetches render target 0 and the depth-stencil surface into the built-in rasters.
bool AttachBuiltInSurfaces()
{
    DriverData& d = Driver();
    IDirect3DSurface9* colour = nullptr;
    IDirect3DSurface9* depth = nullptr;
    if (Failed(d.device->GetRenderTarget(0, &colour)) || !colour)
        return false;
    d.backBuffer.AttachSurface(colour);
    // The getter added a reference for this caller, which is given back once the raster has been
    // attached.
    colour->Release();
    if (Failed(d.device->GetDepthStencilSurface(&depth)) || !depth)
        return false;
    d.depthBuffer.AttachSurface(depth);
    depth->Release();
    return true;
}

// The raster sizes are 16 bits wide, so larger values would be cut to their low 16 bits.
void SetBuiltInSizes(uint32_t width, uint32_t height)
{
    DriverData& d = Driver();
    d.backBuffer.width = d.depthBuffer.width = uint16_t(width);
    d.backBuffer.height = d.depthBuffer.height = uint16_t(height);
}

// Also runs when CreateDevice stopped partway through the pool set-up, so each of these calls has
// to cope with a pool that was not initialised.
void DestroyPools()
{
    DestroyDynamicVertexBuffers();
    DestroyDynamicIndexBuffers();
    DestroyVertexRangePool();
    DestroyIndexRangePool();
}

// Releases what belongs to the device before a reset (once per lost device).
void ReleaseForReset()
{
    DriverData& d = Driver();
    // The callback comes first, while the driver's own resources still exist. The rest must be
    // gone before the reset, because Direct3D 9 refuses to reset while default-pool resources or
    // extra references to its implicit surfaces remain.
    if (gLife.deviceLost)
        gLife.deviceLost();
    ReleaseQueries();
    ReleaseTargets();
    ReleaseRasterResources();
    ReleaseDynamicVertexBuffers();
    ReleaseDynamicIndexBuffers();
    SuspendVertexShader();
    SuspendPixelShader();
    d.backBuffer.DropResource();
    d.depthBuffer.DropResource();
    gLife.resourcesReleased = true;
}

// Brings back what ReleaseForReset let go of. The after-reset callback runs before the built-in
// surfaces, raster resources, dynamic buffers and shaders are restored, so it cannot count on
// them.
void RestoreAfterReset()
{
    DriverData& d = Driver();
    RestoreStatesAfterReset();
    if (gLife.afterReset)
        gLife.afterReset();
    AttachBuiltInSurfaces();
    ResetTargets();
    RecreateRasterResources();
    RecreateDynamicVertexBuffers();
    RecreateDynamicIndexBuffers();
    ResumeVertexShader();
    ResumePixelShader();
    gLife.resourcesReleased = false;
    (void)d;
}

void SetFlushToZero()
{
#if defined(__SSE__)
    // Bit 0x8000 of the SSE control register flushes denormal results to zero. The register
    // belongs to a thread, so this covers the thread that calls Initialize.
    _mm_setcsr(_mm_getcsr() | 0x8000);
#endif
}

} // namespace

// Starts from the current settings, so the formats chosen by Initialize carry over. Presets 0 to 4
// set a size, 5 sets 0x0, and a larger number keeps the current size.
void DeviceSettings::InitForResolution(uint32_t preset)
{
    static const uint32_t kSizes[6][2] = {{1600, 1200}, {1280, 1024}, {1024, 768}, {800, 600}, {640, 480}, {0, 0}};
    *this = gLife.settings;
    if (preset <= 5)
    {
        width = kSizes[preset][0];
        height = kSizes[preset][1];
    }
    adapter = 0;
    deviceType = D3DDEVTYPE_HAL;
    refreshRate = 0;
    vsync = 0;
    fullScreen = 0;
    softwareVertexProcessing = 0;
    mixedVertexProcessing = 0;
    multithreaded = 0;
    queuedFrames = 2;
}

// Two questions in turn: whether the adapter offers the depth format at all beside the adapter
// format, and whether it can be paired with the given render target format.
bool CheckDepthFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t renderTargetFormat,
                      uint32_t depthFormat)
{
    IDirect3D9* d3d = Driver().d3d;
    if (!d3d)
        return false;
    if (Failed(d3d->CheckDeviceFormat(adapter, D3DDEVTYPE(deviceType), adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                      D3DRTYPE_SURFACE, depthFormat)))
        return false;
    return !Failed(
        d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE(deviceType), adapterFormat, renderTargetFormat, depthFormat));
}

int Initialize()
{
    // Must come before gLife is replaced below, or the pointers to live queries would be lost
    // without a release.
    ReleaseQueries();
    ResetDriverState();
    ResetDrawState();
    // Callbacks may be registered before Initialize, so they are carried across the reset of this
    // data.
    const DeviceCallback before = gLife.beforeReset, lost = gLife.deviceLost, after = gLife.afterReset;
    gLife = LifetimeData{};
    gLife.beforeReset = before;
    gLife.deviceLost = lost;
    gLife.afterReset = after;
    link::FrameCounter() = 0;

    DriverData& d = Driver();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d)
        return 0;
    // Clears the shared pointer along with the release, so that a later Shutdown does not release
    // the interface a second time.
    auto fail = [&]() {
        d3d->Release();
        d.d3d = nullptr;
        return 0;
    };
    d.d3d = d3d;
    if (!D3DXCheckVersion(D3D_SDK_VERSION, D3DX_SDK_VERSION))
        return fail();

    gLife.adapterCount = d3d->GetAdapterCount();
    uint32_t adapter = 0;
    uint32_t type = D3DDEVTYPE_HAL;
    bool found = false;
    D3DCAPS9 caps{};
    // The first adapter with a hardware device wins. If none has one, the reference device of
    // adapter 0 is tried, and failing that, initialisation fails.
    for (uint32_t a = 0; a < gLife.adapterCount && !found; ++a)
        if (!Failed(d3d->GetDeviceCaps(a, D3DDEVTYPE_HAL, &caps)))
        {
            adapter = a;
            found = true;
        }
    if (!found)
    {
        if (Failed(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps)))
            return fail();
        adapter = 0;
        type = D3DDEVTYPE_REF;
    }
    if (Failed(d3d->GetAdapterDisplayMode(adapter, &gLife.displayMode)))
        return fail();

    // Zero stands for no format found. The desktop format serves as both adapter and render target
    // format, matching the defaults stored below.
    uint32_t depth = 0;
    for (D3DFORMAT f : kDepthFormats)
        if (CheckDepthFormat(adapter, type, gLife.displayMode.Format, gLife.displayMode.Format, f))
        {
            depth = f;
            break;
        }
    if (!depth)
        return fail();

    DeviceSettings& s = gLife.settings;
    s = DeviceSettings{};
    s.adapter = adapter;
    s.deviceType = type;
    s.width = gLife.displayMode.Width;
    s.height = gLife.displayMode.Height;
    s.refreshRate = gLife.displayMode.RefreshRate;
    s.adapterFormat = gLife.displayMode.Format;
    s.backBufferFormat = gLife.displayMode.Format;
    s.depthFormat = depth;
    s.queuedFrames = 2;

    SetFlushToZero();
    // CreateDevice refuses to run in any state but 1.
    d.deviceState = 1;
    RefreshDeviceInfo();
    return 1;
}

// Read when the present parameters are built, so it has to be set before CreateDevice.
void SetWindow(void* window) { Driver().window = window; }

// Builds the device and everything that hangs on it, undoing the work on failure so that the state
// stays 1 and the call can be repeated.
int CreateDevice(const DeviceSettings& arg)
{
    DriverData& d = Driver();
    if (!d.d3d || d.deviceState != 1)
        return 0;
    DeviceSettings s = arg;
    // These three options come from the stored settings and not from the argument. ChangeSettings
    // stores them even while no device exists.
    s.softwareVertexProcessing = gLife.settings.softwareVertexProcessing;
    s.mixedVertexProcessing = gLife.settings.mixedVertexProcessing;
    s.multithreaded = gLife.settings.multithreaded;
    BuildPresentParameters(s);

    D3DCAPS9 caps{};
    if (Failed(d.d3d->GetDeviceCaps(s.adapter, D3DDEVTYPE(s.deviceType), &caps)))
        return 0;
    uint32_t behaviour = s.multithreaded ? D3DCREATE_MULTITHREADED : 0;
    const bool hwtl = caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // Mixed processing is asked for first, then hardware, then software. With neither option set
    // and a device that offers hardware transform and pure mode, the result is hardware plus pure
    // device; without hardware transform it is software in each case.
    if (s.mixedVertexProcessing)
        behaviour |= hwtl ? D3DCREATE_MIXED_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    else if (!s.softwareVertexProcessing && hwtl)
    {
        behaviour |= D3DCREATE_HARDWARE_VERTEXPROCESSING;
        if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
            behaviour |= D3DCREATE_PUREDEVICE;
    }
    else
        behaviour |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    IDirect3DDevice9* device = nullptr;
    if (Failed(d.d3d->CreateDevice(s.adapter, D3DDEVTYPE(s.deviceType), d.window, behaviour, &d.present, &device)) ||
        !device)
        return 0;
    d.device = device;
    // With both options set, a mixed device starts out in software mode.
    if (s.softwareVertexProcessing && s.mixedVertexProcessing)
        device->SetSoftwareVertexProcessing(1);
    // Now that a device exists, the record is filled from it before the set-up below.
    RefreshDeviceInfo();

    // The surfaces are dropped before the device is released. The pools are torn down only if
    // their set-up had begun.
    auto fail = [&](bool pools) {
        if (pools)
            DestroyPools();
        d.backBuffer.DropResource();
        d.depthBuffer.DropResource();
        d.device->Release();
        d.device = nullptr;
        return 0;
    };
    const uint32_t w = s.width, h = s.height;
    if (!Raster::Init(&d.backBuffer, w, h, 1, kRasterWindow, s.backBufferFormat))
        return fail(false);
    // The device already made this surface through its automatic depth-stencil option, so the
    // raster is described here and receives the surface from AttachBuiltInSurfaces.
    if (!Raster::Init(&d.depthBuffer, w, h, 1, kRasterDepthSurface | kRasterCreateLater, d.present.AutoDepthStencilFormat))
        return fail(false);
    d.depthBuffer.flags &= ~kRasterCreateLater;
    if (!AttachBuiltInSurfaces())
        return fail(false);

    ResetTargets();
    InitStateCache();
    InitPipelineRegistry();
    // The chain stops at the first pool that fails, and the failure path then destroys all four.
    if (!InitIndexRangePool() || !InitVertexRangePool() || !InitDynamicIndexBuffers() || !InitDynamicVertexBuffers())
        return fail(true);
    InitShaderData();

    d.deviceState = 2;
    SetShaderTimeOrigin(Zo::Time::GetPerformanceCounter());
    return 1;
}

// Tries to bring the device back within a bounded time. It returns 0 with resetPending set when
// that fails, and Present then calls it again. The before-reset callback runs on each such call,
// while the device-lost callback runs once until a reset succeeds.
int ResetDevice()
{
    DriverData& d = Driver();
    if (!d.device)
        return 0;
    if (gLife.beforeReset)
        gLife.beforeReset();
    for (uint32_t attempt = 0; attempt < kResetAttempts; ++attempt)
    {
        uint32_t pause = kResetFirstPauseMs;
        uint32_t polls = 0;
        // Other results leave the loop, including success, because ChangeSettings also resets a
        // device that is not lost.
        while (d.device->TestCooperativeLevel() == D3DERR_DEVICELOST)
        {
            if (++polls >= kResetLostPolls)
            {
                gLife.resetPending = true;
                return 0; // still lost: try again on a later frame
            }
            Zo::Time::Sleep(pause);
            // Doubles the wait up to the limit: a first pause of 10 with a limit of 50 would give
            // 10, 20, 40, 50, 50. Each attempt starts again from the first pause.
            pause = pause * 2 < kResetLongestPauseMs ? pause * 2 : kResetLongestPauseMs;
        }
        // Skipped when an earlier attempt or call already released the resources and no reset has
        // succeeded since.
        if (!gLife.resourcesReleased)
            ReleaseForReset();
        if (!Failed(d.device->Reset(&d.present)))
        {
            RestoreAfterReset();
            gLife.resetPending = false;
            return 1;
        }
        Zo::Time::Sleep(pause);
    }
    gLife.resetPending = true;
    return 0;
}

int ChangeSettings(const DeviceSettings& s)
{
    // Compared before the stored settings are overwritten on the next line.
    const bool sized = s.width != gLife.settings.width || s.height != gLife.settings.height;
    // Settings and present parameters are kept even if the reset fails, so a later retry uses the
    // new values. The reset does not recreate the device, so a change of adapter or vertex
    // processing does not reach the running one.
    gLife.settings = s;
    BuildPresentParameters(s);
    const int ok = ResetDevice();
    if (ok && sized)
        SetBuiltInSizes(s.width, s.height);
    return ok;
}

int Present(Raster* raster)
{
    DriverData& d = Driver();
    if (!d.device)
        return 0;
    // Presenting is pointless while the device is unusable, so a pending reset has to succeed
    // first.
    if (gLife.resetPending && !ResetDevice())
        return 0;
    HRESULT hr;
    IDirect3DSwapChain9* chain = raster ? raster->SwapChain() : nullptr;
    if (chain)
        hr = chain->Present(nullptr, nullptr, nullptr, nullptr, 0);
    else
        hr = d.device->Present(nullptr, nullptr, nullptr, nullptr);
    // The reset is tried at once, but the call still returns 0 because this frame was not shown.
    if (hr == D3DERR_DEVICELOST)
        ResetDevice();
    AdvanceDynamicVertexRing();
    return Failed(hr) ? 0 : 1;
}

// Waits for the GPU according to queuedFrames before opening the scene. With 2, frame N+1 waits
// for the end of frame N-1, so at most frame N is still in flight; with 1 it waits for frame N
// itself. Other values do not wait.
int BeginScene()
{
    DriverData& d = Driver();
    if (!d.device)
        return 0;
    IDirect3DQuery9** wait = nullptr;
    if (gLife.settings.queuedFrames == 1)
        wait = &gLife.currentQuery;
    else if (gLife.settings.queuedFrames == 2)
        wait = &gLife.previousQuery;
    if (wait && *wait)
        DrainQuery(*wait);
    return Failed(d.device->BeginScene()) ? 0 : 1;
}

// Returns false when no query is outstanding, which tells the caller that there was nothing to
// wait for.
bool WaitForOldestFrame()
{
    IDirect3DQuery9** oldest = gLife.previousQuery ? &gLife.previousQuery : &gLife.currentQuery;
    if (!*oldest)
        return false;
    DrainQuery(*oldest);
    return true;
}

int EndScene()
{
    DriverData& d = Driver();
    if (!d.device)
        return 0;
    const HRESULT hr = d.device->EndScene();
    // Ownership of the current query moves to the previous slot. Clearing the current slot keeps
    // one query from being released through both pointers when no new one is issued.
    ReleaseQuery(gLife.previousQuery);
    gLife.previousQuery = gLife.currentQuery;
    gLife.currentQuery = nullptr;
    if (gLife.settings.queuedFrames <= 2)
        gLife.currentQuery = IssueFrameQuery(d.device);
    // Counts the frame even when EndScene failed.
    link::FrameCounter() = uint32_t(link::FrameCounter() + 1);
    return Failed(hr) ? 0 : 1;
}

// Releases everything made on the device before the device itself, and keeps the Direct3D
// interface so that CreateDevice can be called again.
int DestroyDevice()
{
    DriverData& d = Driver();
    if (!d.device)
        return 0;
    ReleaseDefaultPipeline();
    DestroyPools();
    ReleaseAllPipelines();
    ReleaseQueries();
    ReleaseTargets();
    ClearVertexShaderCache();
    ClearPixelShaderCache();
    // The shadow state tells whether a shader is bound; unbinding it lets go of the reference the
    // device holds.
    if (d.shadow.vertexShader)
        d.device->SetVertexShader(nullptr);
    if (d.shadow.pixelShader)
        d.device->SetPixelShader(nullptr);
    d.shadow.vertexShader = nullptr;
    d.shadow.pixelShader = nullptr;
    d.backBuffer.DropResource();
    d.depthBuffer.DropResource();
    d.device->Release();
    d.device = nullptr;
    d.deviceState = 1;
    gLife.resetPending = false;
    gLife.resourcesReleased = false;
    return 1;
}

// Can be called in any state, and again after it has finished, since each pointer is tested and
// then cleared.
int Shutdown()
{
    DriverData& d = Driver();
    if (d.device)
        DestroyDevice();
    if (d.d3d)
        d.d3d->Release();
    d.d3d = nullptr;
    d.deviceState = 0;
    return 1;
}

void SetBeforeResetCallback(DeviceCallback fn) { gLife.beforeReset = fn; }
void SetDeviceLostCallback(DeviceCallback fn) { gLife.deviceLost = fn; }
void SetAfterResetCallback(DeviceCallback fn) { gLife.afterReset = fn; }

void GetDisplayMode(D3DDISPLAYMODE* out)
{
    if (out)
        *out = gLife.displayMode;
}

uint32_t GetAdapterCount() { return gLife.adapterCount; }

// Returns a pointer into shared storage: the next successful call overwrites the text and
// Initialize clears it, so a caller that needs it longer must copy it.
const char* GetAdapterDescription(uint32_t adapter)
{
    IDirect3D9* d3d = Driver().d3d;
    D3DADAPTER_IDENTIFIER9 id{};
    if (!d3d || Failed(d3d->GetAdapterIdentifier(adapter, 0, &id)))
        return nullptr;
    std::memcpy(gLife.description, id.Description, sizeof gLife.description);
    gLife.description[sizeof gLife.description - 1] = 0;
    return gLife.description;
}

const DeviceSettings& GetCurrentSettings() { return gLife.settings; }
uint32_t GetDeviceState() { return Driver().deviceState; }
bool IsResetPending() { return gLife.resetPending; }
uint32_t GetFrameNumber() { return link::FrameNumber(); }

} // namespace tz::graphics
