/*
 * Draws the kit's shapes through Direct3D 9. SetDependentVideoMode binds a device and builds its
 * declarations, shaders and buffers; between BeginDisplay and EndDisplay the kit sets matrices,
 * fills and data, then issues draws. A triangle or bitmap draw becomes a cShape, which Submit adds
 * to the current batch or draws alone. Staged shapes are drawn later, by Flush, so Flush must come
 * before any change of device state they depend on, such as blending or stencil. The texture lists
 * and the retired textures are shared between threads under mLock.
 */
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include "compat/d3dx9/d3dx9.h"
#include "graphics/core/maths/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace FlashKit;

namespace FlashRenderer {

namespace {

// Indexed by blend mode; several modes share a record. Mode 8, for example, gives record 4, which
// adds the source weighted by its alpha, while the modes marked 0 use ordinary alpha blending.
constexpr uint32_t kModeToRecord[15] = {0, 0, 0, 1, 0, 2, 3, 0, 4, 5, 0, 6, 6, 0, 0};
// The last two factors of a record are for the alpha channel and reach the device only for records
// above 3, and only if it can blend alpha separately (see ApplyBlendRecord). The max and min
// operations of records 2 and 3 ignore the blend factors.
constexpr cBlendRecord kRecords[7] = {
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},
    {D3DBLENDOP_ADD, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
    {D3DBLENDOP_MAX, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLENDOP_MIN, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_ONE},
    {D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_ONE},
    {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ONE},
};

constexpr D3DVERTEXELEMENT9 kEnd = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
// The batch bytes come from stream 1, so the vertices in stream 0 keep the same format whether
// batched or not.
constexpr D3DVERTEXELEMENT9 kBatch = {1, 0, D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0};
// Entries 4 to 7 repeat entries 0 to 3 with kBatch added. SetProgram finds the batched form by
// adding 4, so the two halves must stay in the same order, and kStride must match the first half.
constexpr D3DVERTEXELEMENT9 kLayouts[8][5] = {
    {{0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0}, kEnd},
    {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
     {0, 8, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
     {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
     kEnd},
    {{0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0}, {0, 4, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}, kEnd},
    {{0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0},
     {0, 4, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
     {0, 8, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
     kEnd},
    {{0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0}, kBatch, kEnd},
    {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
     {0, 8, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
     {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
     kBatch,
     kEnd},
    {{0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0},
     {0, 4, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
     kBatch,
     kEnd},
    {{0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0},
     {0, 4, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
     {0, 8, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
     kBatch,
     kEnd},
};
// Bytes a vertex of the plain layouts.
constexpr uint32_t kStride[4] = {4, 20, 8, 12};
// The vertex program of a plain layout and of its batched form. Colour-only vertices are
// drawn with factors added (layout 3).
constexpr uint32_t kPlainProgram[4] = {0, 1, 3, 3};
constexpr uint32_t kBatchedProgram[4] = {6, 7, 2, 2};

// Room in the dynamic buffers: vertices and indices of one draw.
constexpr uint32_t kMaxVertices = 65535;
constexpr uint32_t kMaxIndices = 3 * 65536;
// Sized for the widest vertex, the 20 bytes of layout 1, so kMaxVertices vertices of any layout
// fit.
constexpr uint32_t kVertexBytes = kMaxVertices * 20;

template <class T>
void SafeRelease(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

// These look-ups accept any number: one outside the table, such as mode 15 or -1, falls back to
// entry 0.
uint32_t BlendRecordOf(int32_t mode) { return mode >= 0 && mode < 15 ? kModeToRecord[mode] : 0; }
const cBlendRecord& BlendRecord(uint32_t record) { return kRecords[record < 7 ? record : 0]; }
const D3DVERTEXELEMENT9* VertexLayout(uint32_t layout) { return kLayouts[layout < 8 ? layout : 0]; }

// out must hold kQuadCount * 6 indices. The corners of a quad come in the order left top, right
// top, left bottom, right bottom, as DrawBitmaps writes them, so quad 1 gets 4, 5, 6, 6, 5, 7.
void BuildQuadIndices(uint16_t* out)
{
    for (uint32_t q = 0; q < kQuadCount; ++q)
    {
        const uint16_t b = uint16_t(q * 4);
        const uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
        for (uint32_t i = 0; i < 6; ++i)
            out[q * 6 + i] = uint16_t(b + pattern[i]);
    }
}

// Multiply and darken select their own variant for textured and Gouraud fills: a texture gives 2
// instead of 1. Solid and glyph fills use one program in every mode. The numbers index
// kPixelPrograms, so the order of that table matters.
uint32_t PixelProgramFor(eFill fill, int32_t blendMode)
{
    const bool multiply = blendMode == kBlendMultiply || blendMode == kBlendDarken;
    switch (fill)
    {
    case eFill::kSolid: return 0;
    case eFill::kTexture: return multiply ? 2 : 1;
    case eFill::kGlyphs: return 3;
    case eFill::kGouraudColour: return multiply ? 15 : 11;
    case eFill::kGouraudFactors: return multiply ? 14 : 10;
    case eFill::kGouraudTexture: return multiply ? 16 : 12;
    case eFill::kGouraudTwoTextures: return multiply ? 17 : 13;
    }
    return 0;
}

} // namespace FlashRenderer

using namespace FlashRenderer;

cFlashRendererD3D9::cFlashRendererD3D9(CameraSource camera) : mCamera(camera) { mBlendStack.reserve(16); }

cFlashRendererD3D9::~cFlashRendererD3D9()
{
    // ResetVideoMode releases the render targets' textures and nulls them, so the loop below finds
    // nothing left to release for them. A kit texture may outlive the renderer through other
    // references, so its device pointer is cleared before the list's reference goes.
    ResetVideoMode();
    SafeRelease(mpQuadIndices);
    mLock.Lock();
    for (std::list<cResource>* list : {&mTextures, &mTargets})
        for (cResource& r : *list)
        {
            SafeRelease(r.texture);
            r.kit->SetDeviceTexture(nullptr);
            r.kit->Release();
        }
    mTextures.clear();
    mTargets.clear();
    mLock.Unlock();
    // ReleaseRetired takes mLock itself, so it runs after the unlock; the device goes last, once
    // everything made from it has been released.
    ReleaseRetired();
    SafeRelease(mpDevice);
}

// ---- Binding ---------------------------------------------------------------------------

bool cFlashRendererD3D9::SetDependentVideoMode(void* device, const void* presentParameters, uint32_t flags,
                                               void* window)
{
    // A different device means that everything belonging to the old one goes, the quad indices
    // included, and the new one gets a reference. For the same device only the objects of
    // ReleaseDeviceObjects are rebuilt, and the managed quad indices stay. A null device just
    // unbinds and returns false.
    auto* d3d = static_cast<IDirect3DDevice9*>(device);
    if (d3d != mpDevice)
    {
        ResetVideoMode();
        SafeRelease(mpQuadIndices);
        SafeRelease(mpDevice);
        if (d3d)
            d3d->AddRef();
        mpDevice = d3d;
    }
    else
        ReleaseDeviceObjects();
    mBound = false;
    if (!mpDevice)
        return false;
    if (presentParameters)
        mPresent = *static_cast<const D3DPRESENT_PARAMETERS*>(presentParameters);
    mBindFlags = flags;
    mpWindow = window;
    D3DCAPS9 caps{};
    // A failure at any point releases everything, the device too, so the renderer is never left
    // half bound. Bind cannot retry after that, as it needs mpDevice.
    if (Failed(mpDevice->GetDeviceCaps(&caps)) || !CreateDeviceObjects())
    {
        ReleaseDeviceObjects();
        SafeRelease(mpQuadIndices);
        SafeRelease(mpDevice);
        return false;
    }
    // The size rule: 0 for free texture sizes, 1 for other sizes under the device's conditions, 2
    // for powers of two only. Only 2 changes the answers of CheckTextureSize and GetRenderCaps.
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2)
        mSizeRule = caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL ? 1 : 2;
    else
        mSizeRule = 0;
    mSeparateAlpha = (caps.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND) != 0;
    mBound = true;
    return true;
}

void cFlashRendererD3D9::Bind(uint32_t, uint32_t)
{
    // Rebuilds the device objects after ResetVideoMode, which keeps the device, the present
    // parameters, the flags and the window for this. The extra reference holds the device during
    // the call, whose failure path releases the renderer's own.
    if (mpDevice && !mBound)
    {
        IDirect3DDevice9* device = mpDevice;
        device->AddRef();
        SetDependentVideoMode(device, &mPresent, mBindFlags, mpWindow);
        device->Release();
    }
}

// Stops at the first failure and leaves what was already made in the members; the caller releases
// it.
bool cFlashRendererD3D9::CreateDeviceObjects()
{
    for (uint32_t i = 0; i < 8; ++i)
        if (Failed(mpDevice->CreateVertexDeclaration(kLayouts[i], &mDeclarations[i])))
            return false;
    auto compile = [&](const char* text, const char* profile, ID3DXBuffer*& code) {
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 1,
                                             &code, &errors, nullptr);
        // The compiler can return messages even when it succeeds, so the buffer is released in
        // both cases. The code buffer is the caller's to release.
        if (errors)
            errors->Release();
        return !Failed(hr) && code;
    };
    for (uint32_t i = 0; i < kVertexProgramCount; ++i)
    {
        ID3DXBuffer* code = nullptr;
        const bool ok = compile(kVertexPrograms[i], "vs_3_0", code) &&
                        !Failed(mpDevice->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                                             &mVertexPrograms[i]));
        // The device has made its shader from the code by now, so the buffer goes whether or not
        // that worked.
        if (code)
            code->Release();
        if (!ok)
            return false;
    }
    for (uint32_t i = 0; i < kPixelProgramCount; ++i)
    {
        ID3DXBuffer* code = nullptr;
        const bool ok = compile(kPixelPrograms[i], "ps_3_0", code) &&
                        !Failed(mpDevice->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                                            &mPixelPrograms[i]));
        if (code)
            code->Release();
        if (!ok)
            return false;
    }
    // New buffers: the first draw starts each from the front.
    mVertexCursor = kVertexBytes;
    // With the cursors at the end, the wrap tests of the first draw succeed: at stride 20 the
    // vertex base comes out as 65535, any count takes it past kMaxVertices, and PlaceVertices
    // returns 0 with fresh set. The largest value here likewise makes any batch offset look like a
    // restart.
    mBatchBytesEnd = ~0u;
    mIndexCursor = kMaxIndices;
    // Managed memory survives a device reset, so this buffer is filled once per device. If the
    // lock fails, the caller's failure path drops the unfilled buffer.
    if (!mpQuadIndices)
    {
        if (Failed(mpDevice->CreateIndexBuffer(kQuadCount * 6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                               D3DPOOL_MANAGED, &mpQuadIndices, nullptr)))
            return false;
        void* data = nullptr;
        if (Failed(mpQuadIndices->Lock(0, 0, &data, 0)))
            return false;
        BuildQuadIndices(static_cast<uint16_t*>(data));
        mpQuadIndices->Unlock();
    }
    const uint32_t dynamic = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    // Buffers in the default pool have to be released before a device reset, which is why
    // ReleaseDeviceObjects drops these three and they are made again here. The batch buffer has 4
    // bytes for each of the vertex buffer's possible vertices.
    if (Failed(mpDevice->CreateVertexBuffer(kVertexBytes, dynamic, 0, D3DPOOL_DEFAULT, &mpVertices, nullptr)) ||
        Failed(mpDevice->CreateVertexBuffer(kMaxVertices * 4, dynamic, 0, D3DPOOL_DEFAULT, &mpBatchBytes, nullptr)) ||
        Failed(mpDevice->CreateIndexBuffer(kMaxIndices * 2, dynamic, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &mpIndices,
                                           nullptr)))
        return false;
    return true;
}

void cFlashRendererD3D9::ReleaseDeviceObjects()
{
    // SafeRelease nulls each pointer, so calling this twice, or after a creation that stopped half
    // way, does no harm. The quad indices are left out on purpose: their memory is managed.
    for (auto*& d : mDeclarations)
        SafeRelease(d);
    for (auto*& v : mVertexPrograms)
        SafeRelease(v);
    for (auto*& p : mPixelPrograms)
        SafeRelease(p);
    SafeRelease(mpVertices);
    SafeRelease(mpBatchBytes);
    SafeRelease(mpIndices);
}

void cFlashRendererD3D9::ResetVideoMode()
{
    // To be called before the device is reset, since Direct3D 9 refuses a reset while default-pool
    // resources exist. The targets stay in their list without a texture, and the device itself is
    // kept so that Bind can build again.
    ReleaseDeviceObjects();
    mLock.Lock();
    // Render targets live in the default pool; textures made here are managed and stay.
    for (cResource& r : mTargets)
    {
        SafeRelease(r.texture);
        r.kit->SetDeviceTexture(nullptr);
    }
    mLock.Unlock();
    mBound = false;
    mInDisplay = false;
}

uint32_t cFlashRendererD3D9::GetDeclarationCount() const
{
    return uint32_t(std::count_if(std::begin(mDeclarations), std::end(mDeclarations), [](auto* d) { return d; }));
}
uint32_t cFlashRendererD3D9::GetVertexProgramCount() const
{
    return uint32_t(std::count_if(std::begin(mVertexPrograms), std::end(mVertexPrograms), [](auto* d) { return d; }));
}
uint32_t cFlashRendererD3D9::GetPixelProgramCount() const
{
    return uint32_t(std::count_if(std::begin(mPixelPrograms), std::end(mPixelPrograms), [](auto* d) { return d; }));
}

bool cFlashRendererD3D9::GetRenderCaps(cRenderCaps& caps)
{
    // caps is filled even when no device is bound; the result tells whether one is. The maximum of
    // 4096 is the limit InitTexture enforces.
    caps = cRenderCaps{};
    caps.capBits = cRenderCaps::kCapStencil | cRenderCaps::kCapMultiply | cRenderCaps::kCapBatching |
                   (mSizeRule == 2 ? 0 : cRenderCaps::kCapNonPow2);
    caps.vertexFormats = 1u << uint32_t(eVertexFormat::kXY16i) | 1u << uint32_t(eVertexFormat::kXY16iC32) |
                         1u << uint32_t(eVertexFormat::kXY16iCF32);
    caps.maxTextureSize = 4096;
    return mBound;
}

void cFlashRendererD3D9::CheckTextureSize(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight)
{
    // The smallest power of two not below v: 100 gives 128, and 0 gives 1. The second condition
    // stops at the top bit, since one more shift would make p 0 and the loop endless.
    auto pow2 = [](uint32_t v) {
        uint32_t p = 1;
        while (p < v && p < 0x80000000u)
            p <<= 1;
        return p;
    };
    outWidth = mSizeRule == 2 ? pow2(width) : width;
    outHeight = mSizeRule == 2 ? pow2(height) : height;
}

void cFlashRendererD3D9::SetDrawSwitches(const uint8_t switches[7])
{
    for (int i = 0; i < 7; ++i)
        mSwitches[i] = switches[i] ? 1 : 0;
}
void cFlashRendererD3D9::GetDrawSwitches(uint8_t switches[7]) const { std::memcpy(switches, mSwitches, 7); }

void cFlashRendererD3D9::GetRenderStats(cRenderStats& stats, bool reset)
{
    stats = mStats;
    if (reset)
        ResetStats();
}

// ---- Textures and targets (any thread) ---------------------------------------------------

cKitTexture* cFlashRendererD3D9::CreateTexture(void* deviceTexture, uint32_t width, uint32_t height)
{
    // Wraps a device texture the caller already has. It enters neither list, so it is not counted,
    // InitTexture refuses it, and ReleaseTexture only drops the caller's reference.
    if (!deviceTexture)
        return nullptr;
    return new cKitTexture(deviceTexture, width, height);
}

cKitTexture* cFlashRendererD3D9::CreateEmptyTexture()
{
    // Starts without a device texture; InitTexture supplies one later and finds the entry by the
    // kit pointer. Two references exist from here on, the list's and the caller's, and
    // ReleaseTexture drops both.
    auto* kit = new cKitTexture(nullptr, 0, 0);
    kit->AddRef(); // the list's reference
    mLock.Lock();
    mTextures.push_back(cResource{kit, nullptr, false, 0, 0});
    mLock.Unlock();
    return kit;
}

cKitTexture* cFlashRendererD3D9::CreateRenderTarget(uint32_t width, uint32_t height)
{
    // A target lives in the default pool, so it needs a bound device and loses its texture in
    // ResetVideoMode. The returned kit texture carries the caller's reference besides the list's.
    IDirect3DTexture9* texture = nullptr;
    if (!mpDevice || !mBound || width == 0 || height == 0 ||
        Failed(mpDevice->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       &texture, nullptr)))
        return nullptr;
    auto* kit = new cKitTexture(texture, width, height);
    kit->AddRef();
    mLock.Lock();
    mTargets.push_back(cResource{kit, texture, true, width, height});
    mLock.Unlock();
    return kit;
}

bool cFlashRendererD3D9::InitTexture(cKitTexture* kit, uint32_t width, uint32_t height, const uint8_t* pixels,
                                     uint32_t pitch, bool alphaOnly)
{
    // Builds and fills the new texture before taking the lock, so that other threads wait only for
    // the swap. It works for textures from CreateEmptyTexture; for any other the new texture is
    // released and the result is false.
    if (!kit || !mpDevice || width == 0 || height == 0 || width > 4096 || height > 4096)
        return false;
    IDirect3DTexture9* texture = nullptr;
    if (Failed(mpDevice->CreateTexture(width, height, 1, 0, alphaOnly ? D3DFMT_A8 : D3DFMT_A8R8G8B8,
                                       D3DPOOL_MANAGED, &texture, nullptr)))
        return false;
    if (pixels)
    {
        D3DLOCKED_RECT locked{};
        if (Failed(texture->LockRect(0, &locked, nullptr, 0)))
        {
            texture->Release();
            return false;
        }
        // Rows are copied one at a time because the device's pitch can be larger than a row. A
        // source pitch below the row size, 0 included, is taken as tightly packed: a 10-pixel row
        // then advances 40 bytes, or 10 for alpha only.
        const uint32_t rowBytes = width * (alphaOnly ? 1 : 4);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch),
                        pixels + size_t(y) * std::max(pitch, rowBytes), rowBytes);
        texture->UnlockRect(0);
    }
    mLock.Lock();
    bool found = false;
    for (cResource& r : mTextures)
        if (r.kit == kit)
        {
            // A batch may still draw the old texture: it goes once the batch is drawn.
            Retire(r.texture);
            r.texture = texture;
            r.width = width;
            r.height = height;
            found = true;
        }
    if (found)
        kit->SetDeviceTexture(texture);
    mLock.Unlock();
    if (!found)
        texture->Release();
    return found;
}

void cFlashRendererD3D9::Retire(IDirect3DTexture9* texture)
{
    // The caller must hold mLock. The flag is raised after the push so that ReleaseRetired can
    // tell without locking whether there is work.
    if (!texture)
        return;
    mRetired.push_back(texture);
    mAnyRetired.store(true, std::memory_order_release);
}

void cFlashRendererD3D9::ReleaseTexture(cKitTexture* kit)
{
    if (!kit)
        return;
    // The device texture is retired rather than released, since a staged batch may still refer to
    // it. The caller's reference keeps kit alive while its list entry is removed, so it is dropped
    // last, outside the lock.
    mLock.Lock();
    for (std::list<cResource>* list : {&mTextures, &mTargets})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->kit == kit)
            {
                Retire(it->texture);
                it->texture = nullptr;
                kit->SetDeviceTexture(nullptr);
                kit->Release(); // the list's reference
                list->erase(it);
                // The iterator is invalid after the erase, so the search of this list has to end
                // here.
                break;
            }
    mLock.Unlock();
    kit->Release(); // the caller's
}

uint32_t cFlashRendererD3D9::GetTextureCount() const
{
    mLock.Lock();
    const auto n = uint32_t(mTextures.size());
    mLock.Unlock();
    return n;
}

uint32_t cFlashRendererD3D9::GetRenderTargetCount() const
{
    mLock.Lock();
    const auto n = uint32_t(mTargets.size());
    mLock.Unlock();
    return n;
}

IDirect3DBaseTexture9* cFlashRendererD3D9::DeviceTexture(cKitTexture* texture) const
{
    // The void pointer goes back to IDirect3DTexture9, the type the renderer stores, before it is
    // turned into the base type.
    return texture ? static_cast<IDirect3DBaseTexture9*>(static_cast<IDirect3DTexture9*>(texture->GetDeviceTexture()))
                   : nullptr;
}

// ---- Display -----------------------------------------------------------------------------

void cFlashRendererD3D9::BeginDisplay(uint32_t background, const cDisplayTarget& target, const cRenderRect& view)
{
    // Puts the device into a known state, because other code draws with it between displays. The
    // members that mirror device state, such as mBlendRecord, mSamplerWrap and mShadow, are set to
    // match here, and later code skips calls on the strength of them.
    if (!mBound)
        return;
    // With kBindOwnScene the scene belongs to the caller. EndDisplay tests the same flag, so the
    // begin and end calls stay paired.
    if (!(mBindFlags & kBindOwnScene))
        mpDevice->BeginScene();
    mInDisplay = true;
    mCameraTaken = false;
    mTarget = target;
    mView = view;
    D3DVIEWPORT9 viewport{};
    // The rectangle is kept inside the target, as the device accepts no viewport beyond it. With a
    // target 1280 wide, a view from 1200 to 1400 gets X 1200 and width 80.
    viewport.X = uint32_t(std::clamp(view.left, 0.0f, float(target.width)));
    viewport.Y = uint32_t(std::clamp(view.top, 0.0f, float(target.height)));
    viewport.Width = uint32_t(std::clamp(view.right - view.left, 0.0f, float(target.width - viewport.X)));
    viewport.Height = uint32_t(std::clamp(view.bottom - view.top, 0.0f, float(target.height - viewport.Y)));
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    mpDevice->SetViewport(&viewport);
    mpDevice->SetVertexDeclaration(mDeclarations[0]);
    mpDevice->SetVertexShader(mVertexPrograms[0]);
    mpDevice->SetPixelShader(mPixelPrograms[0]);
    const float zeros[12][4] = {};
    mpDevice->SetVertexShaderConstantF(0, &zeros[0][0], 12);
    mBlendStack.clear();
    mBlendStack.reserve(16);
    mBlendMode = 0;
    // Forced, because mBlendRecord may already be 0 from the last display while the device has
    // been set otherwise.
    ApplyBlendRecord(0, true);
    for (uint32_t s = 0; s < 2; ++s)
    {
        mpDevice->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        mpDevice->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        mpDevice->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        mpDevice->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        mpDevice->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        mpDevice->SetSamplerState(s, D3DSAMP_SRGBTEXTURE, 0);
        mpDevice->SetTexture(s, nullptr);
    }
    mSamplerWrap = false;
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
    SetRenderState(D3DRS_FILLMODE, mSwitches[kSwitchWireframe] ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetRenderState(D3DRS_ZWRITEENABLE, 0);
    SetRenderState(D3DRS_ZENABLE, 0);
    SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    SetRenderState(D3DRS_STENCILENABLE, 0);
    mpDevice->SetStreamSourceFreq(0, 1);
    mpDevice->SetStreamSourceFreq(1, 1);
    // The quad indices are the buffer normally bound; DrawStaged puts them back after using
    // others.
    mpDevice->SetIndices(mpQuadIndices);
    mBatchEntries = 0;
    mStagedVertices.clear();
    mStagedIndices.clear();
    mStagedBatch.clear();
    mStagedVertexCount = 0;
    if (mSwitches[kSwitchBatching])
    {
        // Matches the twelve registers zeroed above, so nothing is waiting to be uploaded.
        std::memset(mShadow, 0, sizeof mShadow);
        mShadowDirty = false;
    }
    mSubmittingMask = false;
    mStencilLevel = 0;
    IDirect3DSurface9* depth = nullptr;
    // A stencil is used only if the caller promises one and the device really has a surface. The
    // query adds a reference to the surface, so it is released at once.
    mStencilAvailable = target.hasDepthStencil && !Failed(mpDevice->GetDepthStencilSurface(&depth)) && depth;
    SafeRelease(depth);
    // A background with alpha 0 clears nothing, and the movie is drawn over what is there.
    // Otherwise only the view's rectangle is cleared, together with depth and stencil if there are
    // any.
    if ((background >> 24) != 0)
    {
        const D3DRECT rect{int32_t(viewport.X), int32_t(viewport.Y), int32_t(viewport.X + viewport.Width),
                           int32_t(viewport.Y + viewport.Height)};
        mpDevice->Clear(1, &rect, D3DCLEAR_TARGET | (mStencilAvailable ? D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : 0),
                        background, 1.0f, 0);
    }
}

void cFlashRendererD3D9::EndDisplay()
{
    if (!mInDisplay)
        return;
    // The last batch has to be drawn while the scene is still open.
    Flush();
    mInDisplay = false;
    mCameraTaken = false;
    if (mBound && !(mBindFlags & kBindOwnScene))
        mpDevice->EndScene();
}

// ---- Blend modes ---------------------------------------------------------------------------

void cFlashRendererD3D9::ApplyBlendRecord(uint32_t record, bool force)
{
    // An unchanged record costs no device calls unless force is set.
    if (!mBound || (!force && record == mBlendRecord))
        return;
    mBlendRecord = record;
    const cBlendRecord& r = BlendRecord(record);
    SetRenderState(D3DRS_BLENDOP, r.op);
    SetRenderState(D3DRS_SRCBLEND, r.source);
    SetRenderState(D3DRS_DESTBLEND, r.destination);
    // Records 4 to 6 need other factors for alpha than for colour. On a device that cannot
    // separate them, the colour factors apply to alpha as well.
    if (mSeparateAlpha && record > 3)
    {
        SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
        SetRenderState(D3DRS_BLENDOPALPHA, r.op);
        SetRenderState(D3DRS_SRCBLENDALPHA, r.alphaSource);
        SetRenderState(D3DRS_DESTBLENDALPHA, r.alphaDestination);
    }
    else if (mSeparateAlpha)
        SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
}

void cFlashRendererD3D9::SetBlendEffective(int32_t mode)
{
    if (mode == mBlendMode)
        return;
    // The staged shapes belong to the old mode and must be drawn before the device's blending
    // changes.
    Flush();
    mBlendMode = mode;
    ApplyBlendRecord(BlendRecordOf(mode), false);
}

void cFlashRendererD3D9::PushBlendMode(int32_t mode)
{
    // What is saved is the mode in force so far. A mode up to kBlendLayer does not replace it, so
    // content nested under an effective blend keeps that blend.
    Flush();
    mBlendStack.push_back(mBlendMode);
    if (mode > kBlendLayer)
        SetBlendEffective(mode);
}

void cFlashRendererD3D9::PopBlendMode()
{
    // An unbalanced pop leaves the stack and the mode as they are.
    if (mBlendStack.empty())
        return;
    Flush();
    // Looks from the top for the nearest saved mode above kBlendLayer, else takes 0. Say A is such
    // a mode and L is not: pushing A and then L saves 0 and A with A in force. The first pop finds
    // A and keeps it; the second finds only 0 and returns to it.
    int32_t mode = 0;
    for (size_t i = mBlendStack.size(); i-- > 0;)
        if (mBlendStack[i] > kBlendLayer)
        {
            mode = mBlendStack[i];
            break;
        }
    mBlendStack.pop_back();
    SetBlendEffective(mode);
}

// ---- 3D ----------------------------------------------------------------------------------

bool cFlashRendererD3D9::Camera()
{
    // If the source is missing or has no camera, the stored matrices are left as they were.
    Matrix4 view, projection;
    if (!mCamera || !mCamera(view, projection))
        return false;
    // The game's Z-up axes become the kit's Y-up ones, and Flash units become world units: the
    // scale comes before the view (its first three rows), so that a clip's world position, in
    // Flash units twenty times the world's, reaches the camera's space where the world point
    // is, the camera's own translation untouched.
    for (int row = 0; row < 4; ++row)
        std::swap(view.m[row * 4 + 1], view.m[row * 4 + 2]);
    for (int i = 0; i < 16; ++i)
        mView3D[i] = i < 12 ? view.m[i] * 0.05f : view.m[i];
    // The view's columns 1 and 2 were swapped above, and the projection's rows 1 and 2 are swapped
    // here. The two swaps cancel in the product view times projection, so points land where the
    // game's own matrices put them; changing one without the other would mix up height and depth.
    std::memcpy(mProjection3D, projection.m, sizeof mProjection3D);
    for (int c = 0; c < 4; ++c)
        std::swap(mProjection3D[4 + c], mProjection3D[8 + c]);
    return true;
}

bool cFlashRendererD3D9::DisplayCamera()
{
    // Within a display the camera is asked for once and the answer, even a failure, is kept, so
    // every shape sees the same camera. Outside a display each call asks anew.
    if (!mInDisplay)
        return Camera();
    if (!mCameraTaken)
    {
        mHaveCamera = Camera();
        mCameraTaken = true;
    }
    return mHaveCamera;
}

// The kit's matrices are written only while there is a camera: without one (no scene drawn)
// the kit is told so by its matrices left as they were.
void cFlashRendererD3D9::SetPerspective3D(float* matrix)
{
    if (DisplayCamera() && matrix)
        std::memcpy(matrix, mProjection3D, sizeof mProjection3D);
    m3DChanged = true;
}

void cFlashRendererD3D9::SetView3D(float* matrix)
{
    if (DisplayCamera() && matrix)
        std::memcpy(matrix, mView3D, sizeof mView3D);
    m3DChanged = true;
}

void cFlashRendererD3D9::SetWorld3D(const float* matrix)
{
    // A null matrix switches back to flat drawing. No flush is needed, because each shape carries
    // its own finished position rows.
    m3D = matrix != nullptr;
    if (matrix)
        std::memcpy(mWorld3D, matrix, sizeof mWorld3D);
}

// The rows whose dot products with (x, y, 0, 1) give the clip position of a shape point.
void cFlashRendererD3D9::PositionRows(float rows[4][4]) const
{
    // The shape's matrix after the user matrix, as a 4x4 of row vectors.
    const auto& a = mMatrix.m;
    const auto& u = mUserMatrix.m;
    // The user matrix times the shape's matrix, as two rows of three: the shape's matrix acts on a
    // point first, then the user matrix.
    float m2[2][3];
    for (int r = 0; r < 2; ++r)
    {
        m2[r][0] = u[r][0] * a[0][0] + u[r][1] * a[1][0];
        m2[r][1] = u[r][0] * a[0][1] + u[r][1] * a[1][1];
        m2[r][2] = u[r][0] * a[0][2] + u[r][1] * a[1][2] + u[r][2];
    }
    // At least 1, so that an empty view does not divide by zero.
    const float width = std::max(mView.right - mView.left, 1.0f);
    const float height = std::max(mView.bottom - mView.top, 1.0f);
    if (!m3D)
    {
        // Flat case: the view's left and right edges go to -1 and 1, its top and bottom to 1 and
        // -1. In a view 200 wide starting at 0, x = 150 gives 0.01 * 150 - 1 = 0.5. Depth is 0 and
        // w is 1.
        const float sx = 2.0f / width, sy = 2.0f / height;
        rows[0][0] = sx * m2[0][0];
        rows[0][1] = sx * m2[0][1];
        rows[0][2] = 0;
        rows[0][3] = sx * (m2[0][2] - mView.left) - 1.0f;
        rows[1][0] = -sy * m2[1][0];
        rows[1][1] = -sy * m2[1][1];
        rows[1][2] = 0;
        rows[1][3] = 1.0f - sy * (m2[1][2] - mView.top);
        rows[2][0] = rows[2][1] = rows[2][2] = rows[2][3] = 0;
        rows[3][0] = rows[3][1] = rows[3][2] = 0;
        rows[3][3] = 1;
        return;
    }
    // (x, y, 0, 1) M2 World View Projection, M2 as a row-vector 4x4.
    Matrix4 shape, world, view, projection, t, all;
    // Row-vector matrices keep the translation in elements 12 to 14, so the two-row form is
    // written in transposed.
    shape.m[0] = m2[0][0], shape.m[1] = m2[1][0];
    shape.m[4] = m2[0][1], shape.m[5] = m2[1][1];
    shape.m[12] = m2[0][2], shape.m[13] = m2[1][2];
    std::memcpy(world.m, mWorld3D, sizeof world.m);
    std::memcpy(view.m, mView3D, sizeof view.m);
    std::memcpy(projection.m, mProjection3D, sizeof projection.m);
    Matrix4::Multiply(t, shape, world);
    Matrix4::Multiply(t, t, view);
    Matrix4::Multiply(all, t, projection);
    // Transposed again: the product is meant for row vectors, while each output row is to be
    // dotted with the point.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = all.m[c * 4 + r];
}

void cFlashRendererD3D9::ColourOf(uint32_t argb, float out[4]) const
{
    // The result is in the order red, green, blue, alpha, with the colour transform applied and
    // clamped to 0 to 1. An opaque red, 0xFFFF0000, gives 1, 0, 0, 1 when the transform multiplies
    // by 1 and adds 0.
    const float in[4] = {float(argb >> 16 & 0xFF) / 255.0f, float(argb >> 8 & 0xFF) / 255.0f,
                         float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
    for (int i = 0; i < 4; ++i)
        out[i] = std::clamp(in[i] * mCx.mMultiply[i] + mCx.mAdd[i], 0.0f, 1.0f);
}

void cFlashRendererD3D9::TexGen(const cFillTexture& fill, float rows[2][4]) const
{
    for (int r = 0; r < 2; ++r)
    {
        // The translation moves from the third to the fourth column, so that, like the position
        // rows, these can be dotted with (x, y, 0, 1).
        rows[r][0] = fill.textureMatrix.m[r][0];
        rows[r][1] = fill.textureMatrix.m[r][1];
        rows[r][2] = 0;
        rows[r][3] = fill.textureMatrix.m[r][2];
    }
}

// ---- Styles and data -------------------------------------------------------------------------

void cFlashRendererD3D9::LineStyleColor(uint32_t colour)
{
    mLineOn = true;
    mLineColour = colour;
}

void cFlashRendererD3D9::FillStyleColor(uint32_t colour)
{
    mFill = eFillStyle::kColour;
    mFillColour = colour;
}

void cFlashRendererD3D9::FillStyleBitmap(const cFillTexture& fill)
{
    mFill = eFillStyle::kBitmap;
    mFillTextures[0] = fill;
}

void cFlashRendererD3D9::FillStyleGouraud(eGouraudFill kind, const cFillTexture* first, const cFillTexture* second)
{
    mFill = eFillStyle::kGouraud;
    mGouraud = kind;
    // The fill descriptions are copied, so the caller's need not outlive the call; a missing one
    // becomes a default fill.
    mFillTextures[0] = first ? *first : cFillTexture{};
    mFillTextures[1] = second ? *second : cFillTexture{};
}

void cFlashRendererD3D9::SetVertexData(const void* vertices, uint32_t count, eVertexFormat format)
{
    // Only the pointer is kept, so the vertices must stay valid until the last draw that uses
    // them; the draws copy what they need. An unknown format or null data resets all three
    // members, and later draws then return without drawing.
    const bool known = format == eVertexFormat::kXY16i || format == eVertexFormat::kXY16iC32 ||
                       format == eVertexFormat::kXY16iCF32;
    mpVertexData = known && vertices ? static_cast<const uint8_t*>(vertices) : nullptr;
    mVertexCount = mpVertexData ? count : 0;
    mVertexFormat = mpVertexData ? format : eVertexFormat::kNone;
}

void cFlashRendererD3D9::SetIndexData(const void* indices, uint32_t count, eIndexFormat format)
{
    // Only 16-bit indices are accepted; any other format leaves no index data, and triangle draws
    // are skipped.
    mpIndexData = format == eIndexFormat::k16 && indices ? static_cast<const uint16_t*>(indices) : nullptr;
    mIndexCount = mpIndexData ? count : 0;
}

const uint8_t* cFlashRendererD3D9::ConvertVertices(uint32_t first, uint32_t count, uint32_t layout,
                                                   std::vector<uint8_t>& out) const
{
    // Returns count vertices in the wanted layout, or null if the range runs past the data. The
    // sum is made in 64 bits so that it cannot wrap.
    if (!mpVertexData || uint64_t(first) + count > mVertexCount)
        return nullptr;
    const uint32_t inStride = mVertexFormat == eVertexFormat::kXY16i ? 4 : mVertexFormat == eVertexFormat::kXY16iC32 ? 8 : 12;
    // The three input strides and layouts 0, 2 and 3 pair up by size, so an equal stride means the
    // data already fits. The result then points into the kit's own vertices and out stays
    // untouched; otherwise it is valid until out changes.
    if (inStride == kStride[layout])
        return mpVertexData + size_t(first) * inStride;
    out.resize(size_t(count) * kStride[layout]);
    for (uint32_t v = 0; v < count; ++v)
    {
        const uint8_t* in = mpVertexData + size_t(first + v) * inStride;
        uint8_t* o = out.data() + size_t(v) * kStride[layout];
        std::memcpy(o, in, 4);
        if (layout == 3)
        {
            // Components the source lacks become all ones. An 8-byte vertex with one colour thus
            // becomes 12 bytes: position, its colour, and full factors.
            uint32_t colour = 0xFFFFFFFF, factors = 0xFFFFFFFF;
            if (inStride >= 8)
                std::memcpy(&colour, in + 4, 4);
            if (inStride >= 12)
                std::memcpy(&factors, in + 8, 4);
            std::memcpy(o + 4, &colour, 4);
            std::memcpy(o + 8, &factors, 4);
        }
    }
    return out.data();
}

// ---- Drawing -------------------------------------------------------------------------------

void cFlashRendererD3D9::DrawIndexedTriList(int32_t baseVertex, uint32_t minVertex, uint32_t vertexCount,
                                            uint32_t startIndex, uint32_t triangleCount)
{
    if (!DrawAllowed() || !mSwitches[kSwitchTriangles] || !mpVertexData || !mpIndexData)
        return;
    if (mSubmittingMask && !mSwitches[kSwitchMasks])
        return;
    // The numbers come from the movie, so all of them are checked before anything is read, in 64
    // bits to keep the sums from wrapping. baseVertex may be negative as long as the first vertex
    // is not.
    const uint64_t indexEnd = uint64_t(startIndex) + uint64_t(triangleCount) * 3;
    const int64_t first = int64_t(baseVertex) + minVertex;
    if (triangleCount == 0 || indexEnd > mIndexCount || first < 0 || vertexCount == 0 || vertexCount > kMaxVertices ||
        uint64_t(first) + vertexCount > mVertexCount || indexEnd - startIndex > kMaxIndices)
        return;
    // One index outside the stated vertex range drops the whole draw. Only that range is copied
    // below, so such an index would reach another shape's vertices.
    for (uint64_t i = startIndex; i < indexEnd; ++i)
        if (mpIndexData[i] < minVertex || mpIndexData[i] - minVertex >= vertexCount)
            return;

    cShape shape;
    uint32_t layout = 0;
    eFill fill = eFill::kSolid;
    IDirect3DBaseTexture9* t0 = nullptr;
    IDirect3DBaseTexture9* t1 = nullptr;
    // A mask shape only marks the stencil, so its fill does not matter and the plain program
    // serves.
    if (mSubmittingMask || mFill == eFillStyle::kColour || mFill == eFillStyle::kNone)
        fill = eFill::kSolid;
    else if (mFill == eFillStyle::kBitmap)
    {
        fill = eFill::kTexture;
        t0 = DeviceTexture(mFillTextures[0].texture);
    }
    else
    {
        if (mVertexFormat == eVertexFormat::kXY16i)
            return; // a Gouraud fill needs vertex colours
        layout = 3;
        switch (mGouraud)
        {
        case eGouraudFill::kColour:
            // Vertices with a single colour can use the simpler program; those that carry factors
            // need the one that applies them.
            fill = mVertexFormat == eVertexFormat::kXY16iC32 ? eFill::kGouraudColour : eFill::kGouraudFactors;
            break;
        case eGouraudFill::kFactors: fill = eFill::kGouraudFactors; break;
        case eGouraudFill::kTexture:
            fill = eFill::kGouraudTexture;
            t0 = DeviceTexture(mFillTextures[0].texture);
            break;
        case eGouraudFill::kTwoTextures:
            fill = eFill::kGouraudTwoTextures;
            t0 = DeviceTexture(mFillTextures[0].texture);
            t1 = DeviceTexture(mFillTextures[1].texture);
            break;
        }
    }
    const uint8_t* vertices = ConvertVertices(uint32_t(first), vertexCount, layout, mConverted);
    if (!vertices)
        return;
    std::vector<uint16_t>& indices = mIndexScratch;
    indices.resize(size_t(indexEnd - startIndex));
    // Indices become relative to the copied vertices. With baseVertex 100, minVertex 20 and 8
    // vertices, vertices 120 to 127 are copied and index 23 becomes 3.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(mpIndexData[startIndex + i] - minVertex);

    // Shapes share a batch only if their keys are equal, so everything set once per draw call has
    // to be in the key. The wrap flag counts only with a texture, so untextured shapes are not
    // split by it.
    shape.key = cBatchKey{layout, PixelProgramFor(fill, mBlendMode), mBlendMode, t0, t1,
                          t0 != nullptr && mFillTextures[0].wrap};
    // These point at scratch memory or the kit's data. Submit copies them before it returns, so
    // the scratch can serve the next draw.
    shape.vertices = vertices;
    shape.vertexCount = vertexCount;
    shape.indices = indices.data();
    shape.indexCount = uint32_t(indices.size());
    // A batch entry has room for one set of texture rows, so a fill with two textures cannot be
    // batched.
    shape.alone = fill == eFill::kGouraudTwoTextures;
    float colour[4] = {1, 1, 1, 1};
    if (fill == eFill::kSolid)
    {
        ColourOf(mFillColour, colour);
        std::memcpy(shape.colour, colour, sizeof colour);
        // A solid colour is the colour transform's add term (multiply 0).
        std::memcpy(shape.entry[1], colour, sizeof colour);
    }
    else
    {
        // The entry's registers: 0 multiply, 1 add, 2 and 3 the texture rows, 5 to 8 the position
        // rows. DrawShapeAlone reads the same places, so the two must change together.
        std::memcpy(shape.entry[0], mCx.mMultiply, sizeof mCx.mMultiply);
        std::memcpy(shape.entry[1], mCx.mAdd, sizeof mCx.mAdd);
    }
    float gen[2][4] = {};
    if (fill != eFill::kSolid)
        TexGen(mFillTextures[0], gen);
    std::memcpy(shape.entry[2], gen, sizeof gen);
    if (fill == eFill::kGouraudTwoTextures)
        TexGen(mFillTextures[1], shape.texgen1);
    float rows[4][4];
    PositionRows(rows);
    std::memcpy(shape.entry[5], rows, sizeof rows);
    mStats.triangles += triangleCount;
    Submit(shape);
}

void cFlashRendererD3D9::DrawLineStrip(int32_t baseVertex, uint32_t lineCount)
{
    if (!DrawAllowed() || !mSwitches[kSwitchLines] || !mpVertexData || lineCount == 0)
        return;
    // A strip of n lines needs n + 1 vertices. The first test is made in 64 bits, so lineCount + 1
    // cannot have wrapped when the later code uses it.
    if (baseVertex < 0 || uint64_t(baseVertex) + lineCount + 1 > mVertexCount || lineCount + 1 > kMaxVertices)
        return;
    const uint8_t* vertices = ConvertVertices(uint32_t(baseVertex), lineCount + 1, 0, mConverted);
    if (!vertices)
        return;
    const size_t bytes = size_t(lineCount + 1) * kStride[0];
    // Lines bypass the batch, so the shapes staged before them are drawn first to keep the
    // painting order.
    Flush();
    float colour[4];
    ColourOf(mLineColour, colour);
    float rows[4][4];
    PositionRows(rows);
    // Same scheme as a solid fill drawn alone: registers 2 and 3 multiply by 0 and add the colour,
    // and 8 to 11 hold the position rows.
    const float zero[4] = {};
    WriteConstants(1, colour, 1);
    WriteConstants(2, zero, 1);
    WriteConstants(3, colour, 1);
    WriteConstants(8, &rows[0][0], 4);
    UploadShadow();
    bool fresh = false;
    const uint32_t base = PlaceVertices(lineCount + 1, kStride[0], fresh);
    void* data = nullptr;
    if (Failed(mpVertices->Lock(base * kStride[0], uint32_t(bytes), &data,
                                fresh ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
        return;
    std::memcpy(data, vertices, bytes);
    mpVertices->Unlock();
    SetProgram(0, false, 0);
    mpDevice->SetStreamSource(0, mpVertices, 0, kStride[0]);
    mpDevice->DrawPrimitive(D3DPT_LINESTRIP, base, lineCount);
    mStats.lines += lineCount;
    ++mStats.primitives;
}

void cFlashRendererD3D9::DrawBitmaps(const cBitmapDesc* bitmaps, uint32_t start, uint32_t count,
                                     cKitTexture* texture, const cRenderMatrix& matrix)
{
    // The shared index buffer covers kQuadCount quads, so a longer run cannot be drawn.
    if (!DrawAllowed() || !mSwitches[kSwitchBitmaps] || !bitmaps || count == 0 || count > kQuadCount)
        return;
    std::vector<uint8_t>& vertices = mConverted;
    vertices.resize(size_t(count) * 4 * kStride[1]);
    for (uint32_t q = 0; q < count; ++q)
    {
        const cBitmapDesc& b = bitmaps[start + q];
        const float corners[4][4] = {
            {b.coords.left, b.coords.top, b.textureCoords.left, b.textureCoords.top},
            {b.coords.right, b.coords.top, b.textureCoords.right, b.textureCoords.top},
            {b.coords.left, b.coords.bottom, b.textureCoords.left, b.textureCoords.bottom},
            {b.coords.right, b.coords.bottom, b.textureCoords.right, b.textureCoords.bottom},
        };
        for (uint32_t c = 0; c < 4; ++c)
        {
            uint8_t* o = vertices.data() + (size_t(q) * 4 + c) * kStride[1];
            // Layout 1: four floats of position and texture coordinates, then the colour, 20 bytes
            // in all.
            std::memcpy(o, corners[c], 16);
            std::memcpy(o + 16, &b.colour, 4);
        }
    }
    // PositionRows reads mMatrix, so the glyph matrix takes its place for that call and the shape
    // matrix is put back afterwards.
    const cRenderMatrix saved = mMatrix;
    mMatrix = GlyphMatrix(matrix);
    cShape shape;
    shape.key = cBatchKey{1, PixelProgramFor(eFill::kGlyphs, mBlendMode), mBlendMode, DeviceTexture(texture), nullptr};
    shape.vertices = vertices.data();
    shape.vertexCount = count * 4;
    // shape.indices stays null, which marks the shape as quads drawn from the shared index buffer.
    shape.indexCount = count * 6;
    std::memcpy(shape.entry[0], mCx.mMultiply, sizeof mCx.mMultiply);
    std::memcpy(shape.entry[1], mCx.mAdd, sizeof mCx.mAdd);
    float rows[4][4];
    PositionRows(rows);
    std::memcpy(shape.entry[5], rows, sizeof rows);
    mMatrix = saved;
    mStats.triangles += count * 2;
    Submit(shape);
}

cRenderMatrix cFlashRendererD3D9::GlyphMatrix(const cRenderMatrix& matrix) const
{
    // Glyph images drawn one texel to a pixel (no scale or turn between them and the display)
    // land on whole pixels: their corners on the pixels' edges, which in Direct3D lie half a
    // pixel before the whole coordinates of the pixels' centres. Each pixel's centre then
    // samples one texel's centre, and the linear filter gives that texel as it is.
    if (m3D)
        return matrix;
    const auto& a = matrix.m;
    const auto& u = mUserMatrix.m;
    // The combined scale and turn of both matrices; anything but the identity, within kNear,
    // leaves the matrix as it is.
    const float xx = u[0][0] * a[0][0] + u[0][1] * a[1][0], xy = u[0][0] * a[0][1] + u[0][1] * a[1][1];
    const float yx = u[1][0] * a[0][0] + u[1][1] * a[1][0], yy = u[1][0] * a[0][1] + u[1][1] * a[1][1];
    constexpr float kNear = 1e-4f;
    if (std::fabs(xx - 1.0f) > kNear || std::fabs(yy - 1.0f) > kNear || std::fabs(xy) > kNear || std::fabs(yx) > kNear)
        return matrix;
    // The whole translation moves to the nearest whole pixel of the view, less the half pixel;
    // the move is made in the glyphs' own space (through the user matrix's inverse).
    const float tx = u[0][0] * a[0][2] + u[0][1] * a[1][2] + u[0][2] - mView.left;
    const float ty = u[1][0] * a[0][2] + u[1][1] * a[1][2] + u[1][2] - mView.top;
    // A translation of 10.3 rounds to 10, so dx is -0.8 and the glyph starts at 9.5.
    const float dx = std::round(tx) - tx - 0.5f, dy = std::round(ty) - ty - 0.5f;
    const float determinant = u[0][0] * u[1][1] - u[0][1] * u[1][0];
    if (!std::isfinite(tx) || !std::isfinite(ty) || std::fabs(determinant) < kNear)
        return matrix;
    cRenderMatrix snapped = matrix;
    // The move is in display units, but the user matrix still acts on this translation, hence its
    // inverse. If the user matrix scales by 2, a dx of -0.8 becomes -0.4 here and is doubled again
    // later. The determinant test above keeps this division from blowing up.
    snapped.m[0][2] += (u[1][1] * dx - u[0][1] * dy) / determinant;
    snapped.m[1][2] += (u[0][0] * dy - u[1][0] * dx) / determinant;
    return snapped;
}

void cFlashRendererD3D9::Submit(cShape& shape)
{
    if (!mSwitches[kSwitchBatching] || shape.alone)
    {
        // The batch holds earlier shapes, so it is drawn first to keep the painting order.
        Flush();
        DrawShapeAlone(shape);
        return;
    }
    const bool quads = shape.indices == nullptr;
    // A batch ends when the key or the kind of indices changes, or when the next shape would
    // overflow a limit: vertex numbers that fit 16 bits, the index buffer, or the quads that the
    // shared indices cover.
    if (mBatchEntries > 0 && (!(shape.key == mBatchKey) || quads != mBatchQuads ||
                              mStagedVertexCount + shape.vertexCount > kMaxVertices ||
                              mStagedIndices.size() + shape.indexCount > kMaxIndices ||
                              (quads && (mStagedVertexCount + shape.vertexCount) / 4 > kQuadCount)))
        Flush();
    if (mBatchEntries == 0)
    {
        mBatchKey = shape.key;
        mBatchQuads = quads;
    }
    // Entry n goes to registers n * kBatchEntryRegisters onward, and the same offset is written
    // into each of the shape's vertices so that the vertex program can find it.
    std::memcpy(mSkin[mBatchEntries * kBatchEntryRegisters], shape.entry, sizeof shape.entry);
    Stage(shape, mBatchEntries * kBatchEntryRegisters);
    // Flushing as soon as the batch is full means that the next shape always has a free entry.
    if (++mBatchEntries == kBatchSize)
        Flush();
}

void cFlashRendererD3D9::Stage(const cShape& shape, uint32_t entryOffset)
{
    // Appends the shape to the staging buffers. Its indices are shifted by the vertices already
    // there: after shapes of 4 and 6 vertices the base is 10, and index 2 becomes 12. Submit's
    // vertex limit keeps the sum within 16 bits. For quads only the number of indices matters.
    const uint32_t base = mStagedVertexCount;
    const size_t bytes = size_t(shape.vertexCount) * kStride[shape.key.layout];
    const size_t vertexAt = mStagedVertices.size();
    mStagedVertices.resize(vertexAt + bytes);
    std::memcpy(mStagedVertices.data() + vertexAt, shape.vertices, bytes);
    const size_t indexAt = mStagedIndices.size();
    mStagedIndices.resize(indexAt + shape.indexCount); // a quad list's are drawn from the quad indices
    if (shape.indices)
    {
        uint16_t* out = mStagedIndices.data() + indexAt;
        for (uint32_t i = 0; i < shape.indexCount; ++i)
            out[i] = uint16_t(base + shape.indices[i]);
    }
    // Each vertex's batch bytes: its entry's first register, then three zeros.
    const size_t batchAt = mStagedBatch.size();
    mStagedBatch.resize(batchAt + size_t(shape.vertexCount) * 4);
    uint8_t* batch = mStagedBatch.data() + batchAt;
    // The offset has to fit a byte, which limits kBatchSize times kBatchEntryRegisters.
    for (uint32_t v = 0; v < shape.vertexCount; ++v)
        batch[size_t(v) * 4] = uint8_t(entryOffset);
    mStagedVertexCount += shape.vertexCount;
}

void cFlashRendererD3D9::ClearStaged()
{
    mStagedVertices.clear();
    mStagedIndices.clear();
    mStagedBatch.clear();
    mStagedVertexCount = 0;
}

void cFlashRendererD3D9::Flush()
{
    // Without a bound device the staged shapes are thrown away. Only the registers of the entries
    // in use are uploaded.
    if (mBatchEntries != 0)
    {
        const uint32_t entries = mBatchEntries;
        mBatchEntries = 0;
        if (mBound)
        {
            mpDevice->SetVertexShaderConstantF(kSkinRegister, &mSkin[0][0], entries * kBatchEntryRegisters);
            DrawStaged(mBatchKey, true, mBatchQuads);
        }
        ClearStaged();
    }
    // Comes after the draw, because a retired texture may be the one that the batch just used.
    ReleaseRetired();
}

void cFlashRendererD3D9::ReleaseRetired()
{
    // Flush runs often, so the usual case of nothing retired is settled without the lock. The list
    // is swapped out under the lock and released outside it, which keeps other threads from
    // waiting on the device.
    if (!mAnyRetired.load(std::memory_order_acquire))
        return;
    mLock.Lock();
    std::vector<IDirect3DTexture9*> retired;
    retired.swap(mRetired);
    mAnyRetired.store(false, std::memory_order_release);
    mLock.Unlock();
    for (IDirect3DTexture9* texture : retired)
        texture->Release();
}

void cFlashRendererD3D9::DrawShapeAlone(const cShape& shape)
{
    // Spreads the shape over the fixed registers: 1 the colour, 2 and 3 multiply and add, 4 to 7
    // the rows of both textures, 8 to 11 the position rows. Submit has flushed before this, so the
    // staging buffers hold this shape only.
    WriteConstants(1, shape.colour, 1);
    WriteConstants(2, &shape.entry[0][0], 2);
    WriteConstants(4, &shape.entry[2][0], 2);
    WriteConstants(6, &shape.texgen1[0][0], 2);
    WriteConstants(8, &shape.entry[5][0], 4);
    UploadShadow();
    Stage(shape, 0);
    DrawStaged(shape.key, false, shape.indices == nullptr);
    ClearStaged();
}

bool cFlashRendererD3D9::DrawStaged(const cBatchKey& key, bool batched, bool quads)
{
    if (mStagedVertexCount == 0 || mStagedIndices.empty())
        return false;
    const uint32_t stride = kStride[key.layout];
    bool fresh = false;
    const uint32_t base = PlaceVertices(mStagedVertexCount, stride, fresh);
    void* data = nullptr;
    // Appending without overwriting promises the device that data of earlier draws stays
    // untouched, so it need not wait. When the cursor has gone back to the start, discarding gives
    // new memory instead.
    if (Failed(mpVertices->Lock(base * stride, uint32_t(mStagedVertices.size()), &data,
                                fresh ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
        return false;
    std::memcpy(data, mStagedVertices.data(), mStagedVertices.size());
    mpVertices->Unlock();
    if (batched)
    {
        // The batch bytes lie at the vertices' own index; the buffer starts again when that
        // index comes back below what was written into it since it last did.
        const bool batchFresh = base * 4 < mBatchBytesEnd;
        // The offset can fall back when the stride grows. 500 vertices at stride 4 leave the
        // vertex cursor at byte 2000 and the batch end at 2000; the next draw at stride 20 gets
        // base 100, and 400 is below 2000, so the buffer is discarded.
        if (Failed(mpBatchBytes->Lock(base * 4, uint32_t(mStagedBatch.size()), &data,
                                      batchFresh ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
            return false;
        std::memcpy(data, mStagedBatch.data(), mStagedBatch.size());
        mpBatchBytes->Unlock();
        mBatchBytesEnd = (base + mStagedVertexCount) * 4;
        mpDevice->SetStreamSource(1, mpBatchBytes, 0, 4);
    }
    uint32_t firstIndex = 0;
    if (quads)
        mpDevice->SetIndices(mpQuadIndices);
    else
    {
        const uint32_t count = uint32_t(mStagedIndices.size());
        // Indices wrap on their own, apart from the vertices: with 196600 used, 12 more would pass
        // 196608, so they start again at 0.
        const bool indicesFresh = mIndexCursor + count > kMaxIndices;
        firstIndex = indicesFresh ? 0 : mIndexCursor;
        if (Failed(mpIndices->Lock(firstIndex * 2, count * 2, &data,
                                   indicesFresh ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
            return false;
        std::memcpy(data, mStagedIndices.data(), size_t(count) * 2);
        mpIndices->Unlock();
        mIndexCursor = firstIndex + count;
        mpDevice->SetIndices(mpIndices);
    }
    SetProgram(key.layout, batched, key.pixel);
    // The address mode is set only when it differs from the last one; mSamplerWrap must therefore
    // follow every change made to sampler 0.
    if (key.wrap != mSamplerWrap)
    {
        mSamplerWrap = key.wrap;
        const uint32_t mode = key.wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
        mpDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
        mpDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
    }
    mpDevice->SetTexture(0, key.texture0);
    mpDevice->SetTexture(1, key.texture1);
    mpDevice->SetStreamSource(0, mpVertices, 0, stride);
    // The staged indices count from 0, and the base vertex shifts them to where the vertices were
    // placed. The device applies it to both streams, which is why the batch bytes lie at the same
    // base.
    mpDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, int32_t(base), 0, mStagedVertexCount, firstIndex,
                                   uint32_t(mStagedIndices.size() / 3));
    ++mStats.primitives;
    if (!quads)
        mpDevice->SetIndices(mpQuadIndices);
    return true;
}

uint32_t cFlashRendererD3D9::PlaceVertices(uint32_t count, uint32_t stride, bool& fresh)
{
    // Draws address vertices by number from the start of the buffer, so the byte cursor is rounded
    // up to a multiple of the stride: cursor 28 at stride 20 gives vertex 2, at byte 40. The limit
    // counts vertices, so small strides wrap before the buffer is full, but the batch buffer
    // always has room.
    uint32_t base = (mVertexCursor + stride - 1) / stride;
    fresh = base + count > kMaxVertices;
    if (fresh)
    {
        base = 0;
        mBatchBytesEnd = ~0u; // the batch bytes start again with the vertices
    }
    mVertexCursor = (base + count) * stride;
    return base;
}

void cFlashRendererD3D9::SetProgram(uint32_t layout, bool batched, uint32_t pixel)
{
    // A batched layout uses the declaration four places further on: layout 3 takes declaration 7
    // and vertex program 2. A pixel program number out of range falls back to 0.
    const uint32_t declaration = batched ? layout + 4 : (layout == 2 ? 3 : layout);
    mpDevice->SetVertexDeclaration(mDeclarations[declaration]);
    mpDevice->SetVertexShader(mVertexPrograms[batched ? kBatchedProgram[layout] : kPlainProgram[layout]]);
    mpDevice->SetPixelShader(mPixelPrograms[pixel < kPixelProgramCount ? pixel : 0]);
}

void cFlashRendererD3D9::WriteConstants(uint32_t start, const float* data, uint32_t count)
{
    // With batching on, the values are only stored in the shadow and UploadShadow must follow
    // before the draw; otherwise they go to the device at once. A register is four floats, 16
    // bytes, and start + count must not pass 12.
    if (mSwitches[kSwitchBatching])
    {
        std::memcpy(mShadow[start], data, size_t(count) * 16);
        mShadowDirty = true;
    }
    else
        mpDevice->SetVertexShaderConstantF(start, data, count);
}

void cFlashRendererD3D9::UploadShadow()
{
    if (mSwitches[kSwitchBatching] && mShadowDirty)
    {
        // All twelve registers go in one call, whichever of them changed.
        mpDevice->SetVertexShaderConstantF(0, &mShadow[0][0], 12);
        mShadowDirty = false;
    }
}

// ---- Masks -----------------------------------------------------------------------------------

void cFlashRendererD3D9::BeginSubmitMask(eMaskMode mode)
{
    if (!DrawAllowed())
        return;
    const bool available = mStencilAvailable && mSwitches[kSwitchMasks];
    if (available)
    {
        // Shapes staged so far are normal content, so they are drawn before colour writes stop and
        // the stencil changes.
        Flush();
        SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        SetRenderState(D3DRS_STENCILENABLE, 1);
        SetRenderState(D3DRS_STENCILMASK, 0xFF);
        SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        switch (mode)
        {
        // Nested masks count levels. A new mask writes 1 within its shape; an incremented one
        // raises 1 to 2 only where both overlap, and content is then drawn where the stencil
        // equals 2. Decrementing with the same shape turns 2 back into 1, and the level follows.
        case eMaskMode::kNew:
            mpDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
            mStencilLevel = 1;
            SetRenderState(D3DRS_STENCILREF, 1);
            SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
            SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
            break;
        case eMaskMode::kIncrement:
            SetRenderState(D3DRS_STENCILREF, uint32_t(mStencilLevel));
            SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
            SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
            ++mStencilLevel;
            break;
        case eMaskMode::kDecrement:
            SetRenderState(D3DRS_STENCILREF, uint32_t(mStencilLevel));
            SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
            SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
            // A movie's unbalanced removal never takes the level below 0 (a reference of
            // 0xFFFFFFFF would hide every later shape).
            if (mStencilLevel > 0)
                --mStencilLevel;
            break;
        }
        ++mStats.masks;
    }
    // Set even when no stencil work was done, because DrawIndexedTriList uses it to leave out mask
    // shapes when masks are switched off.
    mSubmittingMask = true;
}

void cFlashRendererD3D9::EndSubmitMask()
{
    if (!DrawAllowed())
        return;
    mSubmittingMask = false;
    if (!(mStencilAvailable && mSwitches[kSwitchMasks]))
        return;
    // The mask's own shapes may still be staged; they must be drawn while colour writes are off
    // and the stencil operation is active.
    Flush();
    SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // From here on the stencil is only tested: content shows where its value equals the current
    // level, and drawing leaves it unchanged.
    SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    SetRenderState(D3DRS_STENCILREF, uint32_t(mStencilLevel));
    SetRenderState(D3DRS_STENCILMASK, 0xFF);
}

void cFlashRendererD3D9::DisableMask()
{
    if (!DrawAllowed() || !(mStencilAvailable && mSwitches[kSwitchMasks]))
        return;
    // Content staged under the mask is drawn first, while the stencil test still limits it.
    Flush();
    SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    mStencilLevel = 0;
    SetRenderState(D3DRS_STENCILENABLE, 0);
}
