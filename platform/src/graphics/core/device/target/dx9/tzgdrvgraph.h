#pragma once
// The TzWare graphics driver: one Direct3D 9 device for the whole process, reached through
// free functions over process-wide driver data. This file holds the device-level core: the
// driver data and the state cache through which every render state, texture-stage state,
// sampler state, texture and palette reaches the device (requested state, override masks,
// the shadow of what the device holds, the defaults, the flushes and the restoration after
// a reset), plus the shadowed stream and index bindings.

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstdint>

namespace tz::graphics {

struct Camera;
struct Light;
struct VertexDeclaration;

inline constexpr uint32_t kRenderStateCount = 210;
inline constexpr uint32_t kRenderStateWords = 7;
inline constexpr uint32_t kFirstRenderState = 7;
inline constexpr uint32_t kStageCount = 17;
inline constexpr uint32_t kStageStateCount = 33;
inline constexpr uint32_t kSamplerStateCount = 14;
inline constexpr uint32_t kShadowStreams = 4; // stream bindings the shadow holds
inline constexpr uint32_t kShaderDataIds = 2048;
inline constexpr uint32_t kBlendOneZero = 0x00010002;

// Changed-mask bits read by the current shader pipeline.
inline constexpr uint32_t kChangedWorld = 0x1;
inline constexpr uint32_t kChangedDeclarationWithBlock = 0x4;
inline constexpr uint32_t kChangedShaderData = 0x8;
inline constexpr uint32_t kChangedColour = 0x10;
inline constexpr uint32_t kChangedVector = 0x20;
inline constexpr uint32_t kChangedCamera = 0x4000;
inline constexpr uint32_t kChangedCoordinates = 0x8000;
inline constexpr uint32_t kChangedDeclaration = 0x100000;
inline constexpr uint32_t kChangedTexture = 0x400000;
inline constexpr uint32_t kChangedRenderStates = 0x800000;
inline constexpr uint32_t kChangedStageStates = 0x1000000;
inline constexpr uint32_t kChangedSamplerStates = 0x2000000;
inline constexpr uint32_t kChangedAmbient = 0x4000000;
inline constexpr uint32_t kChangedGlobalColourScale = 0x8000000;
// A light slot's changed bit is kChangedLight0 << slot (slots 0 to 7).
inline constexpr uint32_t kChangedLight0 = 0x40;

// Fixed-function parameter sections (bits of a section mask).
inline constexpr uint32_t kSectionWorld = 0x1;
inline constexpr uint32_t kSectionMatrixPointer = 0x2;
inline constexpr uint32_t kSectionColour = 0x10;
inline constexpr uint32_t kSectionVector = 0x20;
inline constexpr uint32_t kSectionCamera = 0x4000;
inline constexpr uint32_t kSectionW = 0x10000;
inline constexpr uint32_t kSectionX = 0x20000;
inline constexpr uint32_t kSectionY = 0x40000;
inline constexpr uint32_t kSectionZ = 0x80000;
inline constexpr uint32_t kSectionAll = 0xFFFFF;

// The fixed-function parameters as requested by callers.
struct FixedFunctionValues
{
    D3DMATRIX world;
    uint32_t matrixKind; // 4: the identity
    float colour[4];
    float vector[3];
    uint32_t valueW;
    float vectorX[3];
    float valueY;
    float valueZ;
};

// The fixed-function values currently in effect.
struct CurrentFixedFunction
{
    const D3DMATRIX* world;
    uint32_t matrixKind;
    float colour[4];
    bool colourAllOnes;
    float vector[4];
    bool vectorAllZero;
    const void* lights[8];
    uint32_t valueW;
    float vectorX[3];
    float valueY;
    float valueZ;
    const void* pipeline;
    // The light state the lighting code writes: the ambient colour beside the eight slots.
    float ambient[3];
    // The global colour multiplier applied to material colours; identity exactly when all
    // four are 1.
    float globalColourScale[4];
    bool globalColourIdentity;
};

struct RequestedState
{
    uint32_t renderStates[kRenderStateCount];
    uint32_t renderPending[kRenderStateWords];
    uint32_t stageStates[kStageCount][kStageStateCount];
    uint32_t stagePending[kStageCount];
    uint32_t samplerStates[kStageCount][kSamplerStateCount];
    uint32_t samplerPending[kStageCount];
    Raster* textures[kStageCount];
    uint32_t texturePending; // bit per stage
    const PALETTEENTRY* palette;
    uint32_t palettePending;
    FixedFunctionValues ff;
    uint32_t sections; // pending fixed-function sections (20 bits)
    uint8_t anisotropic; // promotes linear filtering to anisotropic
};

struct OverrideMasks
{
    uint32_t sections;
    uint32_t render[kRenderStateWords];
    uint32_t textures;
    uint32_t palette;
    uint32_t stage[kStageCount];
    uint32_t sampler[kStageCount];
};

struct StreamBinding
{
    IDirect3DVertexBuffer9* buffer;
    uint32_t offset;
    uint32_t stride;
};

struct DeviceShadow
{
    uint32_t renderStates[kRenderStateCount];
    uint32_t stageStates[kStageCount][kStageStateCount];
    uint32_t samplerStates[kStageCount][kSamplerStateCount];
    Raster* textures[kStageCount];
    const PALETTEENTRY* palette;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    IDirect3DVertexDeclaration9* d3dDeclaration;
    VertexDeclaration* declaration;
    StreamBinding streams[kShadowStreams];
    IDirect3DIndexBuffer9* indices;
    uint32_t streamsUsed; // by the last draw; 4 at first
    CurrentFixedFunction ff;
};

// The camera data of the driver: the current camera, its matrices and the target and
// viewport caches.
struct TargetSlot
{
    uint32_t flags;
    IDirect3DSurface9* surface;
};
struct CameraData
{
    Camera* current;
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DMATRIX viewProjection;
    D3DMATRIX viewProjectionTransposed;
    TargetSlot targets[4];
    IDirect3DResource9* depth; // the depth raster's resource (a surface, or a depth texture)
    bool viewportValid;
    D3DVIEWPORT9 viewport;
};

// Applies the requested fixed-function sections in mask (installed by the render-state
// block code; the driver's own form handles the world matrix, colour, vector and the four
// scalar and vector values).
using ApplySectionsFn = void (*)(uint32_t mask);
// The client size of the device window; false when it cannot be read.
using ClientSizeFn = bool (*)(void* window, uint32_t* width, uint32_t* height);

struct DriverData
{
    IDirect3D9* d3d;
    IDirect3DDevice9* device;
    void* window;
    D3DPRESENT_PARAMETERS present;
    uint32_t deviceState; // 0 nothing open, 1 Direct3D open, 2 device created
    Raster backBuffer;    // kind 1: the device's render target 0
    Raster depthBuffer;   // kind 2: the automatic depth-stencil surface
    Raster* recreateList; // rasters whose resource goes and comes back around a reset
    ClientSizeFn clientSize;

    RequestedState requested;
    OverrideMasks overrides;
    DeviceShadow shadow;
    const void* shaderData[kShaderDataIds];
    uint32_t shaderDataPending[kShaderDataIds / 32];
    uint32_t changed;
    uint8_t lowestBit[256]; // entry 0 holds 8 once built
    ApplySectionsFn applySections;
    CameraData camera;
};

DriverData& Driver();
inline IDirect3DDevice9* D3DDevice() { return Driver().device; }

// Clears the driver data (device pointers, present parameters, window, the whole shadow
// and requested state, matrices to identity, colours to ones, the vector to (0, 0, 0, 1),
// every mask, the shader data and the current camera).
void ResetDriverState();

// The size of the device window's client area: through the installed source, else the
// back-buffer size of the present parameters.
bool GetWindowClientSize(uint32_t* width, uint32_t* height);

// ---- Requested state (sent when flushed) --------------------------------------------

inline void SetRenderState(uint32_t state, uint32_t value)
{
    RequestedState& r = Driver().requested;
    if (state < kFirstRenderState || state >= kRenderStateCount)
        return;
    r.renderStates[state] = value;
    r.renderPending[(state - kFirstRenderState) >> 5] |= 1u << ((state - kFirstRenderState) & 31);
}
inline void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    RequestedState& r = Driver().requested;
    if (stage >= kStageCount || type < 1 || type >= kStageStateCount)
        return;
    r.stageStates[stage][type] = value;
    r.stagePending[stage] |= 1u << (type - 1);
}
inline void SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    RequestedState& r = Driver().requested;
    if (sampler >= kStageCount || type < 1 || type >= kSamplerStateCount)
        return;
    r.samplerStates[sampler][type] = value;
    r.samplerPending[sampler] |= 1u << (type - 1);
}
inline void RequestTexture(uint32_t stage, Raster* raster)
{
    RequestedState& r = Driver().requested;
    if (stage >= kStageCount)
        return;
    r.textures[stage] = raster;
    r.texturePending |= 1u << stage;
}
inline void RequestPalette(const PALETTEENTRY* palette)
{
    Driver().requested.palette = palette;
    Driver().requested.palettePending = 1;
}
// The requested world matrix (kind 4 = identity); its section becomes pending.
void SetWorldMatrix(const D3DMATRIX& matrix, uint32_t kind);
// The light state: the ambient colour and the light in a slot (0 to 7; others are ignored),
// each setting its changed bit.
void SetAmbientColour(float r, float g, float b);
void SetLightSlot(uint32_t slot, const Light* light);
// The global colour multiplier (its identity flag set exactly when all four are 1.0).
void SetGlobalColourScale(float r, float g, float b, float a);
inline void SetAnisotropicFiltering(bool on) { Driver().requested.anisotropic = on ? 1 : 0; }

// Packed blend: (destination << 16) | source; 0x00010002 only disables blending.
void SetBlendFunction(uint32_t packed);
uint32_t GetBlendFunction();

// ---- State cache ----------------------------------------------------------------------

void BuildLowestBitTable();
void InitStateCache();
void SetDefaultStates();
// The flush before every draw; 0 when nothing had to be done.
int FlushRenderStates();
// Sends every requested change regardless of overrides.
void FlushAllStates();

// Immediate texture binds: through the shadow, or always.
HRESULT SetTexture(uint32_t stage, Raster* raster);
HRESULT ForceTexture(uint32_t stage, Raster* raster);
// Unbinds the resource from every stage whose shadow holds a raster with it.
void UnbindTextureResource(Raster* raster);

// Binds a driver declaration unless its Direct3D declaration is current; the device's
// result, or 0 when nothing had to be done.
HRESULT SetVertexDeclaration(VertexDeclaration* declaration);
void ForgetVertexDeclaration();

// Shadowed stream and index binds. A stream at or beyond kShadowStreams cannot be
// shadowed and is refused with D3DERR_INVALIDCALL before any device call.
HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride);
// Unbinds streams first .. last-1 on the device and in the shadow.
void UnbindStreams(uint32_t first, uint32_t last);
// Unbinds buffer from every stream whose shadow holds it.
void UnbindVertexBuffer(IDirect3DVertexBuffer9* buffer);
HRESULT SetIndices(IDirect3DIndexBuffer9* buffer);
// Unbinds the index buffer when the shadow holds it.
void UnbindIndices(IDirect3DIndexBuffer9* buffer);
void ResetStreams();

void InvalidateDeviceShadow();
// The device draws without a vertex or pixel shader until a state binds one, and the record of
// the bound shaders says so (whatever was bound behind the driver's back).
void UnbindShaders();
void RestoreStatesAfterReset();

// The render-state pending words of the defaulted states (for tests and the reset).
const uint32_t* DefaultRenderStateMask();

} // namespace tz::graphics
