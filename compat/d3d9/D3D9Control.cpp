/*
 * Keeps the state shared by the headless Direct3D 9 layer and its tests in one lazily built
 * Globals object: configuration, call log, failure scripts, leaks and faults. Log joins two jobs,
 * recording a call and deciding whether a script makes it fail, and its result tells the caller
 * which. The other functions read a device's mirror and counters through casts to the concrete
 * classes, or work out the memory layout of texture levels. Nothing here takes a lock.
 */
#include "compat/d3d9/D3D9Control.h"
#include "compat/CallLogTrim.h"

#include "compat/d3d9/D3D9Device.h"
#include "compat/d3d9/VulkanRenderer.h"

#include <cstdlib>
#include <cstring>

namespace compat::d3d9 {

namespace {

struct FailScript
{
    // Compared with the start of the call name, so "Texture." covers every texture method and an
    // empty prefix matches all calls.
    std::string prefix;
    uint32_t remaining; // calls still to let through before failing
    HRESULT result;
};

struct Globals
{
    Config config;
    std::vector<Call> log;
    std::vector<FailScript> failures;
    std::vector<std::string> leaks;
    std::vector<std::string> faults;
    bool initialised = false;
};

// QM_TEST_RENDERER=vulkan starts every configuration on the Vulkan back end: a whole test
// run then draws (tests that count calls expect the recording one and may fail).
eRenderer DefaultRenderer()
{
    // Unset or any other value selects the recording back end; the comparison is case-sensitive.
    const char* v = std::getenv("QM_TEST_RENDERER");
    return v && std::string(v) == "vulkan" ? eRenderer::kAuto : eRenderer::kRecord;
}

Globals& G()
{
    static Globals g;
    // A fresh Config has no adapters, so the first access adds the default one. The flag is set
    // once and survives ResetConfig, which therefore has to add the adapter itself.
    if (!g.initialised) {
        g.initialised = true;
        g.config.adapters.push_back(DefaultAdapter());
        g.config.renderer = DefaultRenderer();
    }
    return g;
}

} // namespace

AdapterConfig DefaultAdapter()
{
    AdapterConfig a;
    D3DCAPS9& c = a.caps;
    c.DeviceType = D3DDEVTYPE_HAL;
    c.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_PERSTAGECONSTANT | D3DPMISCCAPS_SEPARATEALPHABLEND;
    c.TextureCaps = 0; // any texture size; tests set D3DPTEXTURECAPS_POW2 (and NONPOW2CONDITIONAL) per adapter
    c.RasterCaps = D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    c.SrcBlendCaps = 0x1FFF;
    c.DestBlendCaps = 0x1FFF;
    c.MaxTextureWidth = c.MaxTextureHeight = 4096;
    c.MaxVolumeExtent = 512;
    c.MaxAnisotropy = 16;
    c.GuardBandLeft = c.GuardBandTop = -8192.0f;
    c.GuardBandRight = c.GuardBandBottom = 8192.0f;
    c.MaxTextureBlendStages = 8;
    c.MaxSimultaneousTextures = 8;
    c.MaxActiveLights = 8;
    c.MaxStreams = 16;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = D3DVS_VERSION(3, 0);
    c.MaxVertexShaderConst = 256;
    c.PixelShaderVersion = D3DPS_VERSION(3, 0);
    c.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    c.DeclTypes = D3DDTCAPS_DEC3N | D3DDTCAPS_USHORT4N | D3DDTCAPS_UBYTE4 | D3DDTCAPS_SHORT4N;
    c.NumSimultaneousRTs = 4;
    std::strcpy(a.identifier.Description, "Headless Direct3D 9 adapter");
    std::strcpy(a.identifier.Driver, "headless.so");
    a.identifier.VendorId = 0x10DE;
    a.identifier.DeviceId = 0x0400;
    a.displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
    // Two formats, three sizes and two refresh rates give twelve modes, grouped by format.
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}})
            for (uint32_t r : {60u, 75u})
                a.modes.push_back({w, h, r, f});
    a.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                        D3DFMT_A8, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5,
                        D3DFMT_R16F, D3DFMT_R32F, D3DFMT_A16B16G16R16F, D3DFMT_G16R16};
    a.autoGenMipFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    // Half floats filter and blend; full floats are not promised.
    a.filterFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                       D3DFMT_A8,       D3DFMT_L8,       D3DFMT_A8L8,   D3DFMT_DXT1,     D3DFMT_DXT3,
                       D3DFMT_DXT5,     D3DFMT_R16F,     D3DFMT_A16B16G16R16F, D3DFMT_G16R16};
    a.blendingFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_R16F, D3DFMT_A16B16G16R16F};
    // With the depth formats read as textures (drawn into as depth, sampled as their depth).
    a.depthFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_INTZ, D3DFMT_DF16, D3DFMT_DF24, D3DFMT_RAWZ};
    // A copy taken now, so a test that later edits depthFormats must edit this set as well.
    a.depthTextureFormats = a.depthFormats;
    a.renderTargetFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_R32F,
                             D3DFMT_A16B16G16R16F};
    // The depth-bounds test is on offer (tests remove the code to take it away).
    a.surfaceFormats = {D3DFMT_NVDB};
    return a;
}

Config& GetConfig() { return G().config; }
void SetRenderer(eRenderer renderer) { G().config.renderer = renderer; }

// Takes effect at once and keeps exactly the newest entries: with ten calls logged and a limit of
// 4, the first six go. Log, by contrast, cuts down to half the limit.
void SetCallLogLimit(size_t limit)
{
    Globals& g = G();
    g.config.callLogLimit = limit;
    if (g.log.size() > limit)
        g.log.erase(g.log.begin(), g.log.begin() + long(g.log.size() - limit));
    // Swapping with an empty vector also gives back the storage, which erasing would keep.
    if (limit == 0)
        std::vector<Call>().swap(g.log);
}

void ResetConfig()
{
    Globals& g = G();
    // Assigned in place, so a reference from GetConfig stays valid, but references to its adapters
    // do not. The call log limit and the present and draw hooks return to their defaults too.
    g.config = Config{};
    g.config.adapters.push_back(DefaultAdapter());
    g.config.renderer = DefaultRenderer();
    g.log.clear();
    g.failures.clear();
    g.leaks.clear();
    g.faults.clear();
}

void FailNth(const std::string& prefix, uint32_t n, HRESULT hr)
{
    if (n == 0)
        return;
    // Stores the matching calls to let through: n of 3 becomes 2, so two calls succeed and the
    // third fails. An n of 0 adds no script.
    G().failures.push_back({prefix, n - 1, hr});
}
void ClearFailures() { G().failures.clear(); }

const std::vector<Call>& CallLog() { return G().log; }
void ClearCallLog() { G().log.clear(); }

size_t CountCalls(const std::string& name)
{
    size_t n = 0;
    for (const Call& c : G().log)
        n += c.name == name;
    return n;
}

std::vector<Call> CallsNamed(const std::string& name)
{
    std::vector<Call> out;
    for (const Call& c : G().log)
        if (c.name == name)
            out.push_back(c);
    return out;
}

// Keeps the bit pattern instead of converting the value, so 1.0f is logged as 0x3F800000 and
// compares exactly.
uint64_t Arg(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Records the call first and then consults the failure scripts, so a call that is made to fail
// still appears in the log. A limit of 0 stops the recording but not the scripts.
HRESULT Log(const char* name, std::initializer_list<uint64_t> args)
{
    Globals& g = G();
    if (g.config.callLogLimit > 0) {
        // Trimming comes before the append: with a limit of 4, a log of four drops to its newest
        // two and then holds three. Cutting by half spares later calls from shifting the whole
        // vector each time.
        compat::TrimCallLog(g.log, g.config.callLogLimit);
        g.log.push_back({name, std::vector<uint64_t>(args)});
    }
    if (g.failures.empty())
        return D3D_OK;
    const std::string n(name);
    // Scripts are tried in the order they were added, and one call can count down several of them.
    for (size_t i = 0; i < g.failures.size(); ++i) {
        FailScript& f = g.failures[i];
        if (n.compare(0, f.prefix.size(), f.prefix) != 0)
            continue;
        if (f.remaining == 0) {
            const HRESULT hr = f.result;
            // A script fires once. Returning here also means that scripts after it don't count
            // this call.
            g.failures.erase(g.failures.begin() + long(i));
            return hr;
        }
        --f.remaining;
    }
    return D3D_OK;
}

std::vector<std::string>& MutableLeakReport() { return G().leaks; }
const std::vector<std::string>& LeakReport() { return G().leaks; }

// A running program that repeats a refused draw every frame keeps the first reports only.
constexpr size_t kFaultLimit = 1000;
void ReportFault(const std::string& fault)
{
    // Once the limit is reached new faults are dropped, so the list holds the earliest ones,
    // whereas the call log keeps the latest.
    if (G().faults.size() < kFaultLimit)
        G().faults.push_back(fault);
}
const std::vector<std::string>& Faults() { return G().faults; }
void ClearFaults() { G().faults.clear(); }

int FixedTransformSlot(D3DTRANSFORMSTATETYPE state)
{
    if (state == D3DTS_WORLD)
        return 0;
    if (state == D3DTS_VIEW)
        return 1;
    if (state == D3DTS_PROJECTION)
        return 2;
    // Relies on the eight texture transforms having consecutive values; D3DTS_TEXTURE2 gives slot
    // 5, and slot 10 is the last of the eleven.
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        return 3 + int(state - D3DTS_TEXTURE0);
    return -1;
}

// The cast is unchecked, here and in the other device functions, so the pointer must be a non-null
// device made by this layer.
const DeviceMirror& Mirror(IDirect3DDevice9* device) { return static_cast<cDevice*>(device)->mMirror; }
void LoseDevice(IDirect3DDevice9* device) { static_cast<cDevice*>(device)->Lose(); }
bool IsLost(IDirect3DDevice9* device) { return static_cast<cDevice*>(device)->mLost; }
const char* RendererOf(IDirect3DDevice9* device)
{
    return static_cast<cDevice*>(device)->mVulkan ? "vulkan" : "record";
}

PipelineCounts PipelineCountsOf(IDirect3DDevice9* device)
{
    const cVulkanRenderer* r = static_cast<cDevice*>(device)->mVulkan;
    // A null renderer means the device uses the recording back end, which has no pipelines to
    // count, so both counts are zero.
    if (!r)
        return {};
    const RendererStats s = r->Stats();
    return {s.pipelineLookups, s.pipelinesMade};
}

uint64_t VulkanSubmitCount(IDirect3DDevice9* device)
{
    const cVulkanRenderer* r = static_cast<cDevice*>(device)->mVulkan;
    return r ? r->Stats().submits : 0;
}

size_t VulkanImageCount(IDirect3DDevice9* device)
{
    const cVulkanRenderer* r = static_cast<cDevice*>(device)->mVulkan;
    return r ? size_t(r->Stats().images) : 0;
}

void SetPresentHook(PresentHook hook, void* user, bool shownBytes)
{
    // The hook lives in the configuration, so ResetConfig removes it along with its user pointer.
    G().config.presentHook = hook;
    G().config.presentUser = user;
    G().config.presentShownBytes = shownBytes;
}

size_t LiveObjectCount(IDirect3DDevice9* device) { return static_cast<cDevice*>(device)->mLive.size(); }

uint32_t RefCount(IUnknown9* object)
{
    // Zero is also the answer for a null pointer or an object that is not a cObjectBase.
    cObjectBase* b = Base(object);
    return b ? b->mRefs : 0;
}

bool LastDepthClear(IDirect3DSurface9* surface, float* depth, uint32_t* stencil)
{
    // The checked cast yields null for a null or foreign surface. That case and a surface with no
    // recorded depth clear return false and leave both outputs alone.
    auto* s = dynamic_cast<cSurface*>(surface);
    if (!s || !s->mDepthCleared)
        return false;
    *depth = s->mDepth;
    *stencil = s->mStencil;
    return true;
}

cObjectBase* Base(IUnknown9* object) { return object ? dynamic_cast<cObjectBase*>(object) : nullptr; }

// Gives bits per texel and bytes per 4x4 block. A nonzero second value marks a block-compressed
// format: DXT1 packs 16 texels at 4 bits into 8 bytes. Unlisted formats get an empty shape.
FormatShape ShapeOf(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_DXT1: return {4, 8};
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return {8, 16};
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4: return {8, 0};
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8: case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_L16: case D3DFMT_INDEX16: case D3DFMT_DF16:
    case D3DFMT_R16F: case D3DFMT_CxV8U8: case D3DFMT_UYVY: case D3DFMT_YUY2: case D3DFMT_R8G8_B8G8:
    case D3DFMT_G8R8_G8B8:
        return {16, 0};
    case D3DFMT_R8G8B8: return {24, 0};
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: case D3DFMT_G16R16: case D3DFMT_A2R10G10B10: case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16: case D3DFMT_A2W10V10U10: case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: case D3DFMT_D32F_LOCKABLE: case D3DFMT_D24FS8: case D3DFMT_INDEX32: case D3DFMT_G16R16F:
    case D3DFMT_R32F: case D3DFMT_MULTI2_ARGB8: case D3DFMT_INTZ: case D3DFMT_DF24: case D3DFMT_RAWZ:
        return {32, 0};
    case D3DFMT_A16B16G16R16: case D3DFMT_Q16W16V16U16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F:
        return {64, 0};
    case D3DFMT_A32B32G32R32F: return {128, 0};
    default: return {};
    }
}

void cLevel::Make(D3DFORMAT format, uint32_t w, uint32_t h, uint32_t d)
{
    const FormatShape s = ShapeOf(format);
    // A zero dimension counts as 1, so the small end of a mip chain still has a texel.
    width = w ? w : 1;
    height = h ? h : 1;
    depth = d ? d : 1;
    if (s.blockBytes) {
        // Partial blocks take a whole one: a 5x5 DXT1 level is two blocks wide and two block rows
        // high, giving a pitch of 16 and 32 bytes in all.
        pitch = ((width + 3) / 4) * s.blockBytes;
        rows = (height + 3) / 4;
    } else {
        // Rounds up to whole bytes but not to any wider alignment, so three 16-bit texels give a
        // pitch of 6.
        pitch = (width * s.bits + 7) / 8;
        rows = height;
    }
    // Added before the slice size is computed, so the padding is part of the allocation and every
    // row start stays in range.
    pitch += GetConfig().pitchPadding;
    slice = pitch * rows;
    // Widened before multiplying so that the total for a deep volume isn't cut to 32 bits; the
    // contents start as zeros.
    bytes.assign(size_t(slice) * depth, 0);
}

} // namespace compat::d3d9
