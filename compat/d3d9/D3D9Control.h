#pragma once
// Test controls of the headless Direct3D 9: per-adapter configuration, scripted failures,
// the ordered call log, the mirror of a device's state and the leak report.

#include "compat/d3d9/RendererChoice.h"
#include "compat/d3d9/d3d9.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace compat::d3d9 {

struct AdapterConfig
{
    D3DCAPS9 caps{};
    bool halCapsReadable = true;
    bool refCapsReadable = true;
    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DDISPLAYMODE displayMode{};
    std::vector<D3DDISPLAYMODE> modes;      // every format; EnumAdapterModes filters
    std::set<D3DFORMAT> textureFormats;     // CheckDeviceFormat without special usage
    std::set<D3DFORMAT> autoGenMipFormats;  // ... with D3DUSAGE_AUTOGENMIPMAP
    std::set<D3DFORMAT> filterFormats;      // ... with D3DUSAGE_QUERY_FILTER
    std::set<D3DFORMAT> blendingFormats;    // ... with D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING
    std::set<D3DFORMAT> depthFormats;       // ... with D3DUSAGE_DEPTHSTENCIL, and the depth match
    // ... with D3DUSAGE_DEPTHSTENCIL on a texture resource: the depth textures (the FOURCC
    // codes "DF16", "DF24", "INTZ" and "RAWZ" among them), apart from depth surfaces.
    std::set<D3DFORMAT> depthTextureFormats;
    std::set<D3DFORMAT> renderTargetFormats;
    std::set<D3DFORMAT> surfaceFormats; // ... of surface resources without special usage (e.g. "INST")
};

struct Config
{
    bool available = true; // Direct3DCreate9 answers null when false
    // Tests that count calls keep the recording back end; the program asks for kAuto. The
    // environment's QM_TEST_RENDERER=vulkan makes kAuto the default (a whole test run draws).
    eRenderer renderer = eRenderer::kRecord;
    std::vector<AdapterConfig> adapters;
    uint32_t pitchPadding = 0; // bytes added to every locked row pitch of textures and surfaces
    uint32_t presentLostOn = 0; // the nth Present (1-based) loses the device; 0 never
    uint32_t lostPolls = 0;     // TestCooperativeLevel reports lost this often, then not-reset
    uint32_t resetFailures = 0; // Reset fails this often before it succeeds
    // An event query issued now answers GetData with S_FALSE this often before S_OK.
    uint32_t queryPendingPolls = 0;
    // Bytes of textures, surfaces and buffers a device holds at once; creating beyond fails
    // with D3DERR_OUTOFVIDEOMEMORY.
    uint64_t videoMemory = 512ull << 20;
    // Bytes of the Vulkan back end's ring for a frame's constants, uploads and read-backs;
    // larger uploads and read-backs take a buffer of their own.
    uint64_t ringBytes = 64ull << 20;
    // Called after every accepted draw, while the mirror still holds the draw's streams,
    // declaration, shaders and constant registers (tests read them back; null: none).
    void (*drawHook)(IDirect3DDevice9* device, void* user) = nullptr;
    void* drawUser = nullptr;
    // The call log keeps at most this many calls: past it the oldest half goes, so that a
    // running program (some 760 calls a frame) holds the last frames' calls only, in bounded
    // memory. A test reads what it logged since its ClearCallLog.
    size_t callLogLimit = size_t(1) << 18;
    PresentHook presentHook = nullptr; // see SetPresentHook
    void* presentUser = nullptr;
    bool presentShownBytes = true; // see SetPresentHook
};

// A capable adapter: 1024x768 X8R8G8B8 desktop, shader model 3, stream offsets, DEC3N and
// USHORT4N, automatic mip maps, 8 blend stages; common texture and depth formats.
AdapterConfig DefaultAdapter();

// The configuration Direct3DCreate9 and new devices read; ResetConfig restores one default
// adapter and clears the failure scripts, the call log and the leak report.
Config& GetConfig();
void ResetConfig();

// Makes the nth call from now (1-based) whose name starts with prefix fail with hr.
// Names: device methods by their name ("CreateTexture", "SetRenderState", ...); resource
// methods as "Texture.LockRect", "Cube.LockRect", "Volume.LockBox", "Surface.LockRect",
// "VB.Lock", "IB.Lock" and the matching unlocks, "Query.Issue", "Query.GetData",
// "StateBlock.Capture", "StateBlock.Apply";
// Direct3D methods by their name.
void FailNth(const std::string& prefix, uint32_t n, HRESULT hr = E_OUTOFMEMORY);
void ClearFailures();

struct Call
{
    std::string name;
    std::vector<uint64_t> args; // pointers as addresses, floats as their bits
};
const std::vector<Call>& CallLog();
void ClearCallLog();
size_t CountCalls(const std::string& name);
// The calls named name, in order.
std::vector<Call> CallsNamed(const std::string& name);

inline uint64_t Arg(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
uint64_t Arg(float f);

struct StreamMirror
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
    uint32_t frequency = 1; // SetStreamSourceFreq's setting
};

inline constexpr uint32_t kMirrorStages = 20;
// The vertex shaders' samplers (D3DVERTEXTEXTURESAMPLER0-3, numbers 257-260) keep their
// textures and sampler states in the mirror's stages 16-19.
inline constexpr uint32_t kVertexTextureSampler0 = 257;
constexpr uint32_t MirrorStage(uint32_t stage)
{
    return stage >= kVertexTextureSampler0 && stage < kVertexTextureSampler0 + 4 ? 16 + stage - kVertexTextureSampler0
                                                                                  : stage;
}
inline constexpr uint32_t kMirrorStreams = 16;
inline constexpr uint32_t kVertexConstants = 256;
inline constexpr uint32_t kPixelConstants = 224;
inline constexpr uint32_t kIntegerConstants = 16; // vertex and pixel shaders alike
inline constexpr uint32_t kBooleanConstants = 16;

// The linear ramp a device starts with: level i of 256 reads i * 257.
inline D3DGAMMARAMP IdentityGammaRamp()
{
    D3DGAMMARAMP ramp{};
    for (uint32_t i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(i * 257);
    return ramp;
}

// The states a state block records: every state but the render targets, the depth-stencil
// surface, the palettes' entries, the scene bracket and the counters.
struct MirrorStates
{
    uint32_t renderStates[256] = {};
    uint32_t stageStates[kMirrorStages][33] = {};
    uint32_t samplerStates[kMirrorStages][14] = {};
    IDirect3DBaseTexture9* textures[kMirrorStages] = {};
    StreamMirror streams[kMirrorStreams];
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    D3DVIEWPORT9 viewport{};
    RECT scissor{}; // the device's scissor rectangle
    uint32_t currentPalette = 0xFFFF;
    float vertexConstants[kVertexConstants][4] = {};
    float pixelConstants[kPixelConstants][4] = {};
    int32_t vertexIntegers[kIntegerConstants][4] = {};
    int32_t pixelIntegers[kIntegerConstants][4] = {};
    BOOL vertexBooleans[kBooleanConstants] = {}; // 0 or 1: any nonzero value set reads as 1
    BOOL pixelBooleans[kBooleanConstants] = {};
};

inline constexpr uint32_t kFixedTransforms = 11;
inline constexpr uint32_t kFixedLights = 8;

// What the device holds now.
struct DeviceMirror : MirrorStates
{
    IDirect3DSurface9* renderTargets[4] = {};
    IDirect3DSurface9* depthStencil = nullptr;
    std::vector<std::vector<PALETTEENTRY>> palettes; // by palette number; empty = never loaded
    bool inScene = false;
    uint32_t lastDrawInstances = 0; // instances of the last accepted indexed draw (1: plain)
    bool softwareVertexProcessing = false;
    D3DGAMMARAMP gammaRamp = IdentityGammaRamp(); // swap chain 0
    uint32_t gammaRampSets = 0;                   // SetGammaRamp calls that stored a ramp
    uint32_t evictCount = 0;                      // EvictManagedResources calls
    // The fixed-function vertex stage: world, view, projection, then the texture transforms
    // of stages 0-7 (all the identity at first), the material, lights 0-7 and their switches.
    D3DMATRIX transforms[kFixedTransforms] = {};
    D3DMATERIAL9 material{};
    D3DLIGHT9 lights[kFixedLights] = {};
    bool lightSet[kFixedLights] = {};
    bool lightOn[kFixedLights] = {};
};
// The mirror's slot of a transform (-1 for an unknown one).
int FixedTransformSlot(D3DTRANSFORMSTATETYPE state);
const DeviceMirror& Mirror(IDirect3DDevice9* device);

// Puts the device into the lost state now (as a failed Present would).
void LoseDevice(IDirect3DDevice9* device);
bool IsLost(IDirect3DDevice9* device);

// Objects alive (or given out and still referenced) when the last device reference went;
// one line per object such as "texture 64x64 fmt 21 refs 1".
const std::vector<std::string>& LeakReport();

// What the runtime's debug layer would report, in order: draws it refuses ("DrawPrimitive
// outside BeginScene", "... stream 0 unbound", "... past the end of stream 0", "... past
// the end of the indices") and writes through read-only locks ("write through a read-only
// lock of vertex buffer 64 bytes"). ResetConfig clears them.
const std::vector<std::string>& Faults();
void ClearFaults();

// "vulkan" or "record": the back end the device draws with.
const char* RendererOf(IDirect3DDevice9* device);
// Pipelines a Vulkan device looked up and made (0 on the recording back end).
struct PipelineCounts
{
    uint64_t lookups = 0;
    uint64_t made = 0;
};
PipelineCounts PipelineCountsOf(IDirect3DDevice9* device);
// Images a Vulkan device holds for its objects (0 on the recording back end).
// Batches the device's Vulkan renderer has submitted so far (0 on the recording device).
uint64_t VulkanSubmitCount(IDirect3DDevice9* device);
size_t VulkanImageCount(IDirect3DDevice9* device);

// Number of live objects of the device (textures, surfaces, buffers, declarations, shaders,
// queries).
size_t LiveObjectCount(IDirect3DDevice9* device);
// Reference count an object reports (external references).
uint32_t RefCount(IUnknown9* object);
// The depth and stencil the last Clear wrote into a depth-stencil surface.
bool LastDepthClear(IDirect3DSurface9* surface, float* depth, uint32_t* stencil);

} // namespace compat::d3d9
