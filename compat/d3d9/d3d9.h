#pragma once
// Direct3D 9: interfaces shaped like the COM ones (reference counted through AddRef/Release),
// with real memory behind textures, surfaces and buffers, an ordered call log and a mirror of
// the device state (see D3D9Control.h). A device draws through Vulkan when its configuration
// asks for it and a Vulkan device is found, else it only records.

#include "compat/d3d9/d3d9types.h"

class IDirect3D9;
class IDirect3DDevice9;

class IUnknown9
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown9() = default;
};

class IDirect3DResource9 : public IUnknown9
{
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9
{
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9
{
public:
    virtual uint32_t GetLevelCount() = 0;
    // The most detailed level a managed texture keeps on the device (clamped to the last
    // level); returns the previous one. Textures of other pools keep 0 and answer 0.
    virtual uint32_t SetLOD(uint32_t lod) = 0;
    virtual uint32_t GetLOD() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9
{
public:
    virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect(uint32_t level) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9
{
public:
    virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(uint32_t face, uint32_t level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                             uint32_t flags) = 0;
    virtual HRESULT UnlockRect(uint32_t face, uint32_t level) = 0;
};

class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9
{
public:
    virtual HRESULT LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) = 0;
    virtual HRESULT UnlockBox(uint32_t level) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9
{
public:
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9
{
public:
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknown9
{
public:
    // Copies the elements including the end marker; with elements null only the count.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) = 0;
};

class IDirect3DVertexShader9 : public IUnknown9
{
public:
    virtual HRESULT GetFunction(void* data, uint32_t* size) = 0;
};
class IDirect3DPixelShader9 : public IUnknown9
{
public:
    virtual HRESULT GetFunction(void* data, uint32_t* size) = 0;
};

class IDirect3DSwapChain9 : public IUnknown9
{
public:
    virtual HRESULT Present(const RECT* source, const RECT* dest, void* window, const void* dirty, uint32_t flags) = 0;
};

class IDirect3DQuery9 : public IUnknown9
{
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DQUERYTYPE GetType() = 0;
    virtual uint32_t GetDataSize() = 0;
    virtual HRESULT Issue(uint32_t flags) = 0;
    // S_FALSE while the device has not reached the issued end, S_OK then (an event query's
    // data is a BOOL, TRUE once reached); data may be null with size 0.
    virtual HRESULT GetData(void* data, uint32_t size, uint32_t flags) = 0;
};

// A recorded copy of the device's states: Capture records them anew, Apply gives them back to
// the device. It holds the objects it recorded (textures, buffers, declaration, shaders) until
// it records others or goes. Like a default-pool resource it must be released before a Reset.
class IDirect3DStateBlock9 : public IUnknown9
{
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT Capture() = 0;
    virtual HRESULT Apply() = 0;
};

class IDirect3DDevice9 : public IUnknown9
{
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT EvictManagedResources() = 0;
    // The ramp of a swap chain (0 the implicit one); flags 1 asks for calibration.
    virtual void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) = 0;
    virtual HRESULT GetDirect3D(IDirect3D9** d3d) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, void* window, const void* dirty) = 0;
    virtual HRESULT SetSoftwareVertexProcessing(int32_t software) = 0;

    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, void* shared) = 0;
    virtual HRESULT CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                        uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DVolumeTexture9** texture, void* shared) = 0;
    virtual HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** texture, void* shared) = 0;
    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void* shared) = 0;
    virtual HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, void* shared) = 0;
    virtual HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              uint32_t multiSample, uint32_t quality, int32_t discard,
                                              IDirect3DSurface9** surface, void* shared) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, void* shared) = 0;
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;
    // Copies a rectangle (null: the whole surface) between surfaces of one format. When the
    // sizes differ D3DTEXF_LINEAR blends formats of 8-bit channels bilinearly (sampling at
    // each destination pixel's centre); other filters and formats take the source pixel at
    // the top left of each destination pixel's footprint.
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                const RECT* destinationRect, uint32_t filter) = 0;

    virtual HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR colour, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    // The scissor rectangle (used while render state D3DRS_SCISSORTESTENABLE is on); a rectangle
    // with right below left or bottom below top is refused.
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
    // The fixed-function vertex stage's state (draws without a vertex shader): the world,
    // view, projection and texture transforms, the material, and lights 0-7 (a light is set
    // before it is enabled; an unknown type or index is refused).
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    virtual HRESULT SetLight(uint32_t index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(uint32_t index, D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(uint32_t index, int32_t enable) = 0;
    virtual HRESULT GetLightEnable(uint32_t index, int32_t* enable) = 0;
    virtual HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) = 0;
    // The texture bound to a stage, with a reference for the caller (null when none).
    virtual HRESULT GetTexture(uint32_t stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) = 0;
    virtual HRESULT SetPaletteEntries(uint32_t palette, const PALETTEENTRY* entries) = 0;
    virtual HRESULT SetCurrentTexturePalette(uint32_t palette) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t count) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minVertex,
                                         uint32_t vertices, uint32_t startIndex, uint32_t count) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    // Shader code: the D3DX layer's shader record (compat/d3d9/ShaderRecord.h); on the
    // recording back end also bare Direct3D tokens (a version token, ..., the end token).
    virtual HRESULT CreateVertexShader(const uint32_t* function, IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual HRESULT CreatePixelShader(const uint32_t* function, IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    // Integer constants: count registers of four ints. Boolean constants: count BOOLs.
    virtual HRESULT SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) = 0;
    virtual HRESULT GetVertexShaderConstantI(uint32_t start, int32_t* data, uint32_t count) = 0;
    virtual HRESULT SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) = 0;
    virtual HRESULT GetPixelShaderConstantI(uint32_t start, int32_t* data, uint32_t count) = 0;
    virtual HRESULT SetVertexShaderConstantB(uint32_t start, const BOOL* data, uint32_t count) = 0;
    virtual HRESULT GetVertexShaderConstantB(uint32_t start, BOOL* data, uint32_t count) = 0;
    virtual HRESULT SetPixelShaderConstantB(uint32_t start, const BOOL* data, uint32_t count) = 0;
    virtual HRESULT GetPixelShaderConstantB(uint32_t start, BOOL* data, uint32_t count) = 0;
    virtual HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                                    uint32_t stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    // Instancing: stream 0 takes D3DSTREAMSOURCE_INDEXEDDATA | n (n instances of the indexed
    // geometry), another stream D3DSTREAMSOURCE_INSTANCEDATA | k (one element per k
    // instances); 1 is plain data. Only indexed draws honour it.
    virtual HRESULT SetStreamSourceFreq(uint32_t stream, uint32_t setting) = 0;
    virtual HRESULT GetStreamSourceFreq(uint32_t stream, uint32_t* setting) = 0;
    // Event queries, and occlusion queries (the samples the draws between its begin and end
    // passed, a 32-bit count) on the Vulkan back end; with query null only whether the type is.
    virtual HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) = 0;

    // Fills a rectangle (null: all) of a default-pool render target or plain surface.
    virtual HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) = 0;
    // Copies a rectangle (null: all) of a system-memory surface to (x, y) of a default-pool
    // surface of the same format (block formats in whole blocks).
    virtual HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                  int32_t x, int32_t y) = 0;
    // Copies the levels of a system-memory texture into a default-pool texture of the same
    // kind, format and size (the destination's levels, as many as the source has).
    virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) = 0;
    // The picture last presented, as A8R8G8B8, into a system-memory surface of its size.
    virtual HRESULT GetFrontBufferData(uint32_t swapChain, IDirect3DSurface9* destination) = 0;
    // A state block of the device's current states (D3DSBT_ALL only; the others are refused).
    virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) = 0;
};

class IDirect3D9 : public IUnknown9
{
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) = 0;
    virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) = 0;
    virtual HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    virtual HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
    // The monitor of the adapter as the window layer's monitor handle (0x10001 + adapter);
    // null past the last adapter.
    virtual void* GetAdapterMonitor(uint32_t adapter) = 0;
};

// Opens Direct3D with the current configuration (D3D9Control.h); null for another SDK
// version or when the configuration says Direct3D is missing.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);
