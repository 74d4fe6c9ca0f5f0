/*
 * Declares the Direct3D 9 entry object, which answers adapter queries and creates devices, and the
 * device, which makes resources, holds the bound state and draws through a recording or a Vulkan
 * back end. The bound state lives in one mirror that draws work from and that state blocks copy
 * out of and back into. Objects in the mirror are held by internal references, apart from the ones
 * the application counts, so a bound texture outlives the application's last Release. Live objects
 * and their video bytes are tally-kept on the device, against which new allocations are checked.
 * Both classes are reference counted and have private destructors, so they end through Release.
 */
#pragma once
// Internal: the headless Direct3D 9 object and device.

#include "compat/d3d9/D3D9Objects.h"

#include <set>

namespace compat::d3d9 {

// A forward declaration is enough because the device holds just a pointer, which keeps the Vulkan
// headers out of everything that includes this one.
class cVulkanRenderer;

// Lives on the heap: the private destructor rules out locals and an outside delete. AddRef and
// Release change a plain integer, so the counts are not atomic.
class cDirect3D final : public IDirect3D9
{
public:
    cDirect3D() = default;
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override;
    uint32_t GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override;
    // In Direct3D 9, mode counts from 0 within the modes of this one format, so a
    // GetAdapterModeCount of 3 for the same format allows modes 0, 1 and 2.
    HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) override;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) override;
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    void* GetAdapterMonitor(uint32_t adapter) override;
    // The parameters are not const because Direct3D 9 writes back what it settled on, such as a
    // back buffer size passed as 0.
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    // Starts at 1, the creator's own reference: one AddRef makes it 2, and two Releases are then
    // needed to reach 0.
    uint32_t mRefs = 1;
    std::vector<AdapterConfig> mAdapters; // copied at creation

private:
    ~cDirect3D() override = default;
};

// Unlike the resources, the device is no cObjectBase: it has a single count and no internal one,
// and it does not appear in its own mLive.
class cDevice final : public IDirect3DDevice9
{
public:
    cDevice(cDirect3D* d3d, uint32_t adapter, D3DDEVTYPE type, void* window, uint32_t behaviour,
            const D3DPRESENT_PARAMETERS& parameters);
    // Separate from the constructor so that a failure can be returned as false; until the surfaces
    // are made, mBackBuffer and mAutoDepth are null.
    bool MakeImplicitSurfaces();

    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT EvictManagedResources() override;
    void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) override;
    HRESULT GetDirect3D(IDirect3D9** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, void* window, const void* dirty) override;
    HRESULT SetSoftwareVertexProcessing(int32_t software) override;
    // Zero levels asks Direct3D 9 for the full chain down to 1x1: 256x64 then has 9 levels, since
    // the larger side halves from 256 to 1 in 8 steps.
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, void* shared) override;
    HRESULT CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                void* shared) override;
    // A cube texture keeps its levels in one array, face by face: with 4 levels per face, level 1
    // of face 2 is element 2 * 4 + 1 = 9.
    HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void* shared) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void* shared) override;
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void* shared) override;
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample,
                                      uint32_t quality, int32_t discard, IDirect3DSurface9** surface,
                                      void* shared) override;
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* shared) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destinationRect, uint32_t filter) override;
    HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR colour, float z,
                  uint32_t stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(uint32_t index, const D3DLIGHT9* light) override;
    HRESULT GetLight(uint32_t index, D3DLIGHT9* light) override;
    HRESULT LightEnable(uint32_t index, int32_t enable) override;
    HRESULT GetLightEnable(uint32_t index, int32_t* enable) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
    HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(uint32_t stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
    HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
    HRESULT SetPaletteEntries(uint32_t palette, const PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(uint32_t palette) override;
    // The count is of primitives, not vertices. A triangle list with startVertex 6 and count 2
    // reads vertices 6 to 11, so its end is 12; a strip of 2 triangles needs 4 vertices. CheckDraw
    // takes the end as 64 bits, where a sum of 32-bit values cannot wrap if it is widened first.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t count) override;
    // instances: 0 for a plain draw, else the instance count of an instanced indexed draw.
    HRESULT CheckDraw(const char* call, uint64_t endVertex, uint64_t instances = 0);
    // Direct3D 9 adds baseVertex to each index, and minVertex is counted from baseVertex: with
    // baseVertex 100, minVertex 0 and 4 vertices, the draw covers vertices 100 to 103. baseVertex
    // is signed, so it may be negative as long as the sums are not.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minVertex, uint32_t vertices,
                                 uint32_t startIndex, uint32_t count) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT CreateVertexShader(const uint32_t* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    // Float constants are counted in registers of four: count 2 reads 8 floats from data. The
    // integer setters count the same way, while the boolean ones take one BOOL per register.
    HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    HRESULT CreatePixelShader(const uint32_t* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    HRESULT SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
    HRESULT GetVertexShaderConstantI(uint32_t start, int32_t* data, uint32_t count) override;
    HRESULT SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
    HRESULT GetPixelShaderConstantI(uint32_t start, int32_t* data, uint32_t count) override;
    HRESULT SetVertexShaderConstantB(uint32_t start, const BOOL* data, uint32_t count) override;
    HRESULT GetVertexShaderConstantB(uint32_t start, BOOL* data, uint32_t count) override;
    HRESULT SetPixelShaderConstantB(uint32_t start, const BOOL* data, uint32_t count) override;
    HRESULT GetPixelShaderConstantB(uint32_t start, BOOL* data, uint32_t count) override;
    HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                            uint32_t stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;
    // Carries Direct3D 9 instancing: D3DSTREAMSOURCE_INDEXEDDATA combined with 10 on the geometry
    // stream asks for 10 instances, and D3DSTREAMSOURCE_INSTANCEDATA combined with 1 on another
    // steps that stream once per instance.
    HRESULT SetStreamSourceFreq(uint32_t stream, uint32_t setting) override;
    HRESULT GetStreamSourceFreq(uint32_t stream, uint32_t* setting) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination, int32_t x,
                          int32_t y) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override;
    HRESULT GetFrontBufferData(uint32_t swapChain, IDirect3DSurface9* destination) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
    // The mirror's states into the record (the bindings it held given back, the new ones
    // held) and from the record back into the mirror.
    void RecordStates(RecordedStates& record);
    // The record is const and keeps its own references, so one block can be applied repeatedly.
    void ApplyStates(const RecordedStates& record);

    // mLive holds plain pointers and owns nothing, so an object must be forgotten before its
    // memory goes, or the set is left with a dangling entry.
    void Track(cObjectBase* object);
    void Forget(cObjectBase* object);
    // D3DERR_OUTOFVIDEOMEMORY when bytes more would exceed the configured video memory.
    HRESULT Reserve(uint64_t bytes) const;
    void Lose();
    // Before the CPU reads or writes a level: what draws wrote into it comes back first.
    void Download(cObjectBase* owner, size_t index);
    // A surface's memory is its own or a level of the texture in mContainer, so the flags saying
    // which copy is newer are those of the level mLevel points to.
    void SyncForCpu(cSurface* surface);
    // Picks the drawing back end the configuration asks for; false when it asks for Vulkan
    // and there is none.
    bool ChooseRenderer();

    DeviceMirror mMirror;
    cVulkanRenderer* mVulkan = nullptr; // null: the recording back end
    // Ordered by address, so a walk over it does not follow creation order; inserting an object
    // twice leaves one entry.
    std::set<cObjectBase*> mLive;
    // Needs 64 bits: 256 surfaces of 2048x2048 at 4 bytes a pixel are exactly 4 GiB, which would
    // wrap to 0 in 32 bits.
    uint64_t mVideoBytes = 0; // held by the live objects
    bool mLost = false;
    uint32_t mLostPolls = 0;
    uint32_t mResetFailures = 0;
    uint32_t mPresents = 0;
    // Has memory of its own, so the ramp need not be written into the back buffer, where
    // presenting the same image again would apply it twice.
    cLevel mRamped; // the back buffer through a gamma ramp that is not the identity, made per present

private:
    ~cDevice() override;
    void ResetMirror();
    // Slots in the mirror stand for internal references. Overwriting one without giving its
    // reference back would leave mInternal too high, and the object would stay alive after the
    // application's last Release.
    void UnbindAll();
    // Order matters when slot and value are the same object and the binding is its last reference
    // (mRefs 0, mInternal 1): giving the old one back first would destroy it before it is counted
    // again.
    template <class T>
    void Bind(T*& slot, T* value);
    // The recorded states between the mirror and a state block's record (the same members).
    template <class To, class From>
    void CopyStates(To& to, const From& from);
    // A setter that only logs and binds.
    template <class T>
    HRESULT SetBinding(const char* call, T*& slot, T* value);

    uint32_t mRefs = 1;
    cDirect3D* mD3D;
    // The adapter, type, window and behaviour are fixed at creation; Reset receives just new
    // presentation parameters.
    uint32_t mAdapter;
    D3DDEVTYPE mType;
    void* mWindow;
    uint32_t mBehaviour;
    // Held by value, so the caller's structure may change or go away after the call.
    D3DPRESENT_PARAMETERS mPresent;
    cSurface* mBackBuffer = nullptr;
    // Null is a regular state: Direct3D 9 makes this surface only when EnableAutoDepthStencil is
    // set.
    cSurface* mAutoDepth = nullptr;
};

} // namespace compat::d3d9
