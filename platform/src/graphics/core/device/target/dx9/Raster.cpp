/*
 * Creates, fills, reads back and releases the Direct3D surfaces and textures behind Raster
 * records. Init and Load both lead to Create, which picks the resource by the raster's kind and
 * stores it in a slot. Rasters that cannot outlive a device reset go on the driver's recreate
 * list, linked through their next slots. ReleaseRasterResources empties the listed rasters before
 * a reset and RecreateRasterResources fills them again afterwards. Pixels pass through Lock and
 * Unlock, except for render targets, which GetPixels copies through a system-memory surface.
 */
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>

namespace tz::graphics {

namespace {

bool IsDxt1(uint32_t f) { return f == D3DFMT_DXT1; }
bool IsDxt(uint32_t f)
{
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// Counts the levels down to 1x1 by halving the larger side: 256x64 passes through 256, 128, 64 and
// so on to 1, which makes 9.
uint32_t FullChain(uint32_t w, uint32_t h)
{
    uint32_t m = std::max(w, h), n = 1;
    while (m > 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

bool InList(const Raster* raster)
{
    for (Raster* r = Driver().recreateList; r; r = SlotAs<Raster>(r->next))
        if (r == raster)
            return true;
    return false;
}

void AddToList(Raster* raster)
{
    // Linking a raster twice would overwrite its next slot and could close the list into a loop.
    if (InList(raster))
        return;
    // The old head must be saved in next before the raster takes its place.
    AssignSlot(raster->next, Driver().recreateList);
    Driver().recreateList = raster;
}

// A raster that is not listed is left as it is, so callers need not check first.
void RemoveFromList(Raster* raster)
{
    DriverData& d = Driver();
    if (d.recreateList == raster) {
        // The successor is read before the next line clears the slot that names it.
        d.recreateList = SlotAs<Raster>(raster->next);
        AssignSlot(raster->next, nullptr);
        return;
    }
    for (Raster* r = d.recreateList; r; r = SlotAs<Raster>(r->next)) {
        Raster* n = SlotAs<Raster>(r->next);
        if (n == raster) {
            // For a list A, B, C without B, A is pointed at C first. Clearing B's slot first would
            // lose C.
            AssignSlot(r->next, SlotAs<Raster>(raster->next));
            AssignSlot(raster->next, nullptr);
            return;
        }
    }
}

// Changes the slot and leaves the COM reference count alone; the caller passes on the reference it
// holds and releases an old one beforehand.
void SetResource(Raster* raster, IDirect3DResource9* resource) { AssignSlot(raster->resource, resource); }

// Copies rows of bytes between two pitches.
void CopyRows(uint8_t* to, uint32_t toPitch, const uint8_t* from, uint32_t fromPitch, uint32_t rowBytes, uint32_t rows)
{
    // One copy suffices when rows touch in both places; otherwise the padding between rows must be
    // stepped over.
    if (toPitch == fromPitch && rowBytes == toPitch) {
        std::memcpy(to, from, size_t(rowBytes) * rows);
        return;
    }
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(to + size_t(y) * toPitch, from + size_t(y) * fromPitch, rowBytes);
}

// Rows of a level as stored: block rows for DXT formats, else pixel rows.
// Cube faces are squares of the edge length kept in width.
uint32_t FaceHeight(const Raster& r) { return (r.flags & kRasterCube) ? r.width : r.height; }

// An extent at a mip level: halved per level, at least 1 (also for levels of 32 and more,
// which loaded records may name).
uint32_t AtLevel(uint32_t extent, uint32_t level) { return std::max(1u, level < 32 ? extent >> level : 0u); }

uint32_t LevelRows(const Raster& r, uint32_t level)
{
    // A DXT block covers 4 pixel rows, so 64 rows are stored as 16, and levels less than 4 high
    // still take one block row.
    const uint32_t h = AtLevel(FaceHeight(r), level);
    if (IsDxt(r.format))
        return h < 4 ? 1 : h / 4;
    return h;
}

uint32_t LevelDepth(const Raster& r, uint32_t level) { return AtLevel(r.VolumeDepth(), level); }

// A depth-stencil surface of the raster's size, or the built-in depth surface when the
// size is the window's; null (and the raster unchanged) when creating it fails.
Raster* CreateDepthSurface(Raster* raster)
{
    DriverData& d = Driver();
    Raster* builtIn = &d.depthBuffer;
    uint32_t cw = 0, ch = 0;
    const bool haveClient = GetWindowClientSize(&cw, &ch);
    // If the window size cannot be read, the sizes count as different.
    const bool sameSize = haveClient && cw == raster->width && ch == raster->height;
    // Without a built-in surface this branch is skipped, and the raster is listed below with no
    // new surface until recreation.
    if (!sameSize && builtIn->resource) {
        // Managed textures are moved out of video memory to make room for the new surface.
        d.device->EvictManagedResources();
        IDirect3DSurface9* surface = nullptr;
        const HRESULT hr = d.device->CreateDepthStencilSurface(
            raster->width, raster->height, d.present.AutoDepthStencilFormat, d.present.MultiSampleType,
            d.present.MultiSampleQuality, 0, &surface, nullptr);
        if (Failed(hr) || !surface)
            return nullptr;
        SetResource(raster, surface);
        AddToList(raster);
        return raster;
    }
    // The built-in raster is the source of the shared surface, so it neither shares with itself
    // nor joins the list.
    if (raster == builtIn)
        return raster;
    if (IDirect3DSurface9* shared = builtIn->Surface()) {
        // The raster takes a reference of its own, which DropResource later gives up without
        // affecting the built-in one.
        shared->AddRef();
        SetResource(raster, shared);
    }
    AddToList(raster);
    return raster;
}

} // namespace

tz::core::MemoryRequirement Raster::GetSizeRequirements()
{
    tz::core::MemoryRequirement r;
    r.kinds[tz::core::kMemoryMain] = {sizeof(Raster), 4};
    return r;
}

// Averages for block formats: a DXT1 block holds 16 pixels in 8 bytes, so 4 bits each, and the
// other DXT formats use 16 bytes, so 8 bits. An unlisted format gives 0, which also makes its row
// pitch 0.
uint32_t Raster::GetBitsPerPixel(uint32_t f)
{
    switch (f) {
    case D3DFMT_DXT1: return 4;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4: case D3DFMT_DXT2:
    case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        return 8;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8: case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_L16: case D3DFMT_INDEX16:
    case D3DFMT_R16F: case D3DFMT_CxV8U8: case D3DFMT_UYVY: case D3DFMT_YUY2: case D3DFMT_R8G8_B8G8:
    case D3DFMT_G8R8_G8B8:
        return 16;
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: case D3DFMT_G16R16: case D3DFMT_A2R10G10B10: case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16: case D3DFMT_A2W10V10U10: case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: case D3DFMT_D32F_LOCKABLE: case D3DFMT_D24FS8: case D3DFMT_INDEX32: case D3DFMT_G16R16F:
    case D3DFMT_R32F: case D3DFMT_MULTI2_ARGB8:
        return 32;
    case D3DFMT_A16B16G16R16: case D3DFMT_Q16W16V16U16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F:
        return 64;
    case D3DFMT_A32B32G32R32F: return 128;
    default: return 0;
    }
}

Raster* Raster::Init(void* storage, uint32_t width, uint32_t height, uint32_t levels, uint32_t flags,
                     uint32_t format)
{
    if (!storage)
        return nullptr;
    auto* r = static_cast<Raster*>(storage);
    std::memset(r, 0, sizeof *r);
    r->format = format;
    r->flags = flags;
    r->width = uint16_t(width);
    r->height = uint16_t(height);
    r->bitsPerPixel = uint8_t(GetBitsPerPixel(format));
    r->levelCount = 1;
    // Kinds without bit 8 keep a single level, and so do textures whose mipmaps Direct3D
    // generates. For the rest, a levels value whose low byte is 0 asks for the full chain.
    if ((r->Kind() & 8) && !(flags & kRasterAutoMipMaps))
        r->levelCount = uint8_t(levels) ? uint8_t(levels) : uint8_t(FullChain(r->width, r->height));
    // The record is returned filled in but without a resource; Create can be called on it later.
    if (flags & kRasterCreateLater)
        return r;
    return r->Create();
}

IDirect3DResource9* Raster::Resource() const { return SlotAs<IDirect3DResource9>(resource); }

IDirect3DBaseTexture9* Raster::Texture() const
{
    // Bit 8 marks the texture kinds; for the others the resource is a surface and the cast below
    // would be wrong.
    if (!(Kind() & 8))
        return nullptr;
    return static_cast<IDirect3DBaseTexture9*>(Resource());
}

IDirect3DSurface9* Raster::Surface() const
{
    if (Kind() != kRasterWindow && Kind() != kRasterDepthSurface)
        return nullptr;
    return static_cast<IDirect3DSurface9*>(Resource());
}

IDirect3DSwapChain9* Raster::SwapChain() const { return SlotAs<IDirect3DSwapChain9>(swapChain); }

// Takes a reference of its own before dropping the old resource. If the same surface is attached
// again, the count then cannot reach zero in between.
void Raster::AttachSurface(IDirect3DSurface9* surface)
{
    if (surface)
        surface->AddRef();
    DropResource();
    SetResource(this, surface);
}

void Raster::DropResource()
{
    // The slot is the way to the object, so the object is released before the slot is cleared.
    if (IDirect3DResource9* r = Resource())
        r->Release();
    AssignSlot(resource, nullptr);
}

// On failure this returns null and leaves the resource slot as it was. It does not release an
// earlier resource, so callers come here with the slot empty.
Raster* Raster::Create()
{
    DriverData& d = Driver();
    if (!d.device)
        return nullptr;
    switch (Kind()) {
    case kRasterWindow:
        // Nothing is created for a window raster; its surface can be supplied through
        // AttachSurface.
        return this;
    case kRasterDepthSurface:
        return CreateDepthSurface(this);
    case kRasterTexture: {
        const bool cube = flags & kRasterCube, volume = flags & kRasterVolume, dynamic = flags & kRasterDynamic;
        uint32_t usage = 0;
        if (flags & kRasterAutoMipMaps) {
            // Direct3D 9 does not generate mipmaps for every device, and the combination with
            // dynamic is refused here.
            if (dynamic || !(GetDevice()->caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP))
                return nullptr;
            IDirect3D9* d3d = nullptr;
            D3DDEVICE_CREATION_PARAMETERS cp{};
            if (Failed(d.device->GetDirect3D(&d3d)) || !d3d)
                return nullptr;
            // Drops the reference GetDirect3D added. The pointer stays usable below because the
            // device holds a reference to its parent.
            d3d->Release();
            d.device->GetCreationParameters(&cp);
            const D3DRESOURCETYPE type = cube ? D3DRTYPE_CUBETEXTURE : volume ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE;
            // Compared with S_OK rather than tested for failure, since D3DOK_NOAUTOGEN is a
            // success code saying that no mipmaps would be generated.
            if (d3d->CheckDeviceFormat(cp.AdapterOrdinal, D3DDEVTYPE(cp.DeviceType), GetDevice()->displayMode.Format,
                                       D3DUSAGE_AUTOGENMIPMAP, type, format) != S_OK)
                return nullptr;
            usage |= D3DUSAGE_AUTOGENMIPMAP;
        }
        if (dynamic)
            usage |= D3DUSAGE_DYNAMIC;
        // Direct3D 9 does not allow dynamic textures in the managed pool. Managed textures survive
        // a device reset, so the dynamic ones alone are listed for recreation below.
        const D3DPOOL pool = dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
        HRESULT hr;
        IDirect3DResource9* made = nullptr;
        if (cube) {
            IDirect3DCubeTexture9* t = nullptr;
            hr = d.device->CreateCubeTexture(width, levelCount, usage, format, pool, &t, nullptr);
            made = t;
        } else if (volume) {
            IDirect3DVolumeTexture9* t = nullptr;
            hr = d.device->CreateVolumeTexture(width, height, VolumeDepth(), levelCount, usage, format, pool, &t,
                                               nullptr);
            made = t;
        } else {
            IDirect3DTexture9* t = nullptr;
            hr = d.device->CreateTexture(width, height, levelCount, usage, format, pool, &t, nullptr);
            made = t;
        }
        if (Failed(hr) || !made)
            return nullptr;
        SetResource(this, made);
        if (dynamic)
            AddToList(this);
        return this;
    }
    case kRasterRenderTexture:
    case kRasterDepthTexture: {
        // Both kinds must live in the default pool, so they are lost on a reset and join the
        // recreate list. They have one level.
        const uint32_t usage = Kind() == kRasterRenderTexture ? D3DUSAGE_RENDERTARGET : D3DUSAGE_DEPTHSTENCIL;
        HRESULT hr;
        IDirect3DResource9* made = nullptr;
        // The cube flag counts for render textures; a depth texture is created as a plain 2D one.
        if (Kind() == kRasterRenderTexture && (flags & kRasterCube)) {
            IDirect3DCubeTexture9* t = nullptr;
            hr = d.device->CreateCubeTexture(width, 1, usage, format, D3DPOOL_DEFAULT, &t, nullptr);
            made = t;
        } else {
            IDirect3DTexture9* t = nullptr;
            hr = d.device->CreateTexture(width, height, 1, usage, format, D3DPOOL_DEFAULT, &t, nullptr);
            made = t;
        }
        if (Failed(hr) || !made)
            return nullptr;
        SetResource(this, made);
        AddToList(this);
        return this;
    }
    default:
        return nullptr;
    }
}

void Raster::Release()
{
    // A depth raster that waits for the shared depth surface is listed without a resource.
    RemoveFromList(this);
    if (!resource)
        return;
    // Stages are unbound while the raster still names its resource, before the reference is
    // dropped.
    UnbindTextureResource(this);
    if (IDirect3DSwapChain9* chain = SwapChain())
        chain->Release();
    AssignSlot(swapChain, nullptr);
    DropResource();
}

// Locks one level of a plain texture raster; for a cube, the face field chooses which side. The
// level is checked against levelCount, and a failed call leaves the caller's lock record
// untouched.
Raster* Raster::Lock(uint32_t mode, uint32_t level, RasterLock* lock)
{
    if (Kind() != kRasterTexture || !lock || !resource || level >= levelCount)
        return nullptr;
    uint32_t lockFlags = (mode & kLockWrite) ? 0 : D3DLOCK_READONLY;
    if (mode & kLockDiscard)
        lockFlags |= D3DLOCK_DISCARD;
    uint8_t* bits = nullptr;
    // A depth of 1 and a slice pitch of 0 let callers loop over slices without asking whether the
    // raster is a volume.
    uint32_t pitch = 0, slice = 0, depth = 1;
    if (flags & kRasterCube) {
        D3DLOCKED_RECT r;
        if (Failed(static_cast<IDirect3DCubeTexture9*>(Resource())->LockRect(face, level, &r, nullptr, lockFlags)))
            return nullptr;
        bits = static_cast<uint8_t*>(r.pBits);
        pitch = uint32_t(r.Pitch);
    } else if (flags & kRasterVolume) {
        D3DLOCKED_BOX b;
        if (Failed(static_cast<IDirect3DVolumeTexture9*>(Resource())->LockBox(level, &b, nullptr, lockFlags)))
            return nullptr;
        bits = static_cast<uint8_t*>(b.pBits);
        pitch = uint32_t(b.RowPitch);
        slice = uint32_t(b.SlicePitch);
        depth = LevelDepth(*this, level);
    } else {
        D3DLOCKED_RECT r;
        if (Failed(static_cast<IDirect3DTexture9*>(Resource())->LockRect(level, &r, nullptr, lockFlags)))
            return nullptr;
        bits = static_cast<uint8_t*>(r.pBits);
        pitch = uint32_t(r.Pitch);
    }
    *lock = {bits, this, level, pitch, slice, mode, depth};
    return this;
}

Raster* Raster::Unlock(RasterLock* lock)
{
    if (Kind() != kRasterTexture || !lock || !resource)
        return nullptr;
    HRESULT hr;
    // The face must still be the one that was locked, since the lock record does not store it.
    if (flags & kRasterCube)
        hr = static_cast<IDirect3DCubeTexture9*>(Resource())->UnlockRect(face, lock->level);
    else if (flags & kRasterVolume)
        hr = static_cast<IDirect3DVolumeTexture9*>(Resource())->UnlockBox(lock->level);
    else
        hr = static_cast<IDirect3DTexture9*>(Resource())->UnlockRect(lock->level);
    if (Failed(hr))
        return nullptr;
    lock->raster = nullptr;
    lock->mode = 0;
    return this;
}

// Bytes in one tightly packed row, not the pitch Direct3D reports. A DXT1 level 64 wide has 16
// blocks of 8 bytes, so 128; a 32-bit format of that width has 256. Levels narrower than 4 still
// take one block.
uint32_t Raster::GetRowPitch(uint32_t level) const
{
    const uint32_t w = AtLevel(width, level);
    if (IsDxt(format))
        return (w < 4 ? 1 : w / 4) * (IsDxt1(format) ? 8 : 16);
    return w * (bitsPerPixel / 8);
}

// Covers one face and one slice, so callers multiply by depth or faces. A 64x64 DXT1 level is 16
// block rows of 128 bytes, so 2048.
uint32_t Raster::GetLevelSize(uint32_t level) const
{
    const uint32_t h = AtLevel(FaceHeight(*this), level);
    if (IsDxt(format))
        return GetRowPitch(level) * (h < 4 ? 1 : h / 4);
    return h * GetRowPitch(level);
}

// Writes one whole level of the current face from tightly packed source rows, and returns 0 if the
// level cannot be locked.
int Raster::SetPixels(const void* source, uint32_t level)
{
    RasterLock lock;
    // Discarding is valid for dynamic textures alone, and it fits here because the level is
    // overwritten in full.
    const uint32_t mode = (flags & kRasterDynamic) ? (kLockWrite | kLockDiscard) : kLockWrite;
    if (!source || !Lock(mode, level, &lock))
        return 0;
    const auto* from = static_cast<const uint8_t*>(source);
    const uint32_t p = GetRowPitch(level), rows = LevelRows(*this, level);
    if (flags & kRasterVolume) {
        // A volume goes in one copy when neither rows nor slices are padded; otherwise the source
        // advances by p * rows per slice and the target by its slice pitch.
        if (p == lock.rowPitch && p * rows == lock.slicePitch) {
            std::memcpy(lock.pixels, from, size_t(lock.slicePitch) * lock.depth);
        } else {
            for (uint32_t z = 0; z < lock.depth; ++z)
                CopyRows(lock.pixels + size_t(z) * lock.slicePitch, lock.rowPitch, from + size_t(z) * p * rows, p,
                         std::min(p, lock.rowPitch), rows);
        }
    } else {
        // Block formats too go row by row when the locked pitch is padded.
        CopyRows(lock.pixels, lock.rowPitch, from, p, std::min(p, lock.rowPitch), rows);
    }
    Unlock(&lock);
    return 1;
}

int Raster::GetPixels(void* destination, uint32_t level)
{
    DriverData& d = Driver();
    if (!destination)
        return 0;
    auto* to = static_cast<uint8_t*>(destination);
    // Kinds with bit 0 set cannot go through Lock, which takes plain textures, so their pixels are
    // fetched with GetRenderTargetData.
    if (flags & 1) {
        // The read-back copies the level-0 surface: the only level a target has.
        if (!d.device || !resource || level != 0)
            return 0;
        IDirect3DSurface9* surface = nullptr;
        if (Kind() == kRasterWindow) {
            surface = Surface();
            // The other two branches receive a surface with an added reference, so this one adds
            // its own to match the single Release at the end.
            surface->AddRef();
        } else if (flags & kRasterCube) {
            if (Failed(static_cast<IDirect3DCubeTexture9*>(Resource())->GetCubeMapSurface(face, 0, &surface)))
                return 0;
        } else if (Kind() == kRasterRenderTexture) {
            if (Failed(static_cast<IDirect3DTexture9*>(Resource())->GetSurfaceLevel(0, &surface)))
                return 0;
        } else {
            return 0;
        }
        int ok = 0;
        D3DSURFACE_DESC desc;
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a copy of the same size and format, so the format is taken
        // from the surface itself rather than from the record.
        if (!Failed(surface->GetDesc(&desc)) &&
            !Failed(d.device->CreateOffscreenPlainSurface(width, FaceHeight(*this), desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr))) {
            D3DLOCKED_RECT r;
            if (!Failed(d.device->GetRenderTargetData(surface, copy)) &&
                !Failed(copy->LockRect(&r, nullptr, D3DLOCK_READONLY))) {
                // Packed rows: the destination holds the level size, not the locked pitch.
                const uint32_t p = std::min(GetRowPitch(0), uint32_t(r.Pitch));
                CopyRows(to, GetRowPitch(0), static_cast<uint8_t*>(r.pBits), uint32_t(r.Pitch), p, LevelRows(*this, 0));
                ok = !Failed(copy->UnlockRect());
            }
            copy->Release();
        }
        surface->Release();
        return ok;
    }
    RasterLock lock;
    if (!Lock(kLockRead, level, &lock))
        return 0;
    const uint32_t p = GetRowPitch(level), rows = LevelRows(*this, level);
    // Writes slices one after another without padding, in the layout SetPixels reads; other
    // textures run this once.
    for (uint32_t z = 0; z < lock.depth; ++z)
        CopyRows(to + size_t(z) * p * rows, p, lock.pixels + size_t(z) * lock.slicePitch, lock.rowPitch,
                 std::min(p, lock.rowPitch), rows);
    Unlock(&lock);
    return 1;
}

// Brings a stored raster to life: resolves its pixel reference, creates the resource and fills the
// faces and levels. Returns 1 on success and 0 on failure.
int Raster::Load(void* object, tz::core::ArenaContext* context)
{
    auto* r = static_cast<Raster*>(object);
    if (!r || !context || !context->arena || context->currentSize < sizeof(Raster))
        return 0;
    uint32_t available = 0;
    const void* data = context->arena->Resolve(r->pixels, &available);
    // Cleared at once, so that after a failed Resolve the field does not pass for a slot when the
    // object is released.
    r->pixels = 0;
    if (!data)
        return 0;
    r->pixels = AcquireSlot(data);
    // Stored values in these fields are not live slots, so they are zeroed directly; AssignSlot
    // would release slots that belong to others.
    r->next = 0;
    r->resource = 0;
    r->swapChain = 0;
    if (!r->Create())
        return 0;
    // Dynamic, create-later and non-texture rasters are not filled from the data and are done once
    // created.
    if ((r->flags & (kRasterDynamic | kRasterCreateLater)) || r->Kind() != kRasterTexture)
        return 1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t faces = (r->flags & kRasterCube) ? 6 : 1;
    // Every level of every face must come from the referenced data.
    uint64_t needed = 0;
    // Added up in 64 bits before a pixel is copied. A 4x4 raster of 32-bit pixels with 3 levels
    // needs 64 + 16 + 4 = 84 bytes, and 504 as a cube.
    for (uint32_t level = 0; level < r->levelCount; ++level)
        needed += uint64_t(r->GetLevelSize(level)) * ((r->flags & kRasterVolume) ? LevelDepth(*r, level) : 1);
    if (needed * faces > available) {
        // Undoes both the created resource and the slot of the pixel data.
        ReleaseObject(r);
        return 0;
    }
    // SetPixels locks the side named by face, so the field serves as the loop variable and is put
    // back afterwards.
    const uint8_t savedFace = r->face;
    for (uint32_t f = 0; f < faces; ++f) {
        r->face = uint8_t(f);
        // The data is ordered by face, then by level from the largest down, then by slice within a
        // level.
        for (uint32_t level = 0; level < r->levelCount; ++level) {
            const uint32_t depth = (r->flags & kRasterVolume) ? LevelDepth(*r, level) : 1;
            r->SetPixels(bytes, level);
            bytes += size_t(r->GetLevelSize(level)) * depth;
        }
    }
    r->face = savedFace;
    return 1;
}

void Raster::ReleaseObject(void* object)
{
    auto* r = static_cast<Raster*>(object);
    if (!r)
        return;
    r->Release();
    AssignSlot(r->pixels, nullptr);
}

// Direct3D 9 refuses to reset a device while default-pool resources exist. The rasters stay in the
// list and in the shadow texture table, which is how RecreateRasterResources knows what to create
// and bind again.
void ReleaseRasterResources()
{
    DriverData& d = Driver();
    for (Raster* r = d.recreateList; r; r = SlotAs<Raster>(r->next)) {
        // A bound texture is also referenced by the device, so releasing the raster's reference
        // would not be enough to free it.
        for (uint32_t s = 0; s < kStageCount; ++s)
            if (d.shadow.textures[s] == r && d.device)
                d.device->SetTexture(s, nullptr);
        if (IDirect3DSwapChain9* chain = r->SwapChain())
            chain->Release();
        AssignSlot(r->swapChain, nullptr);
        r->DropResource();
    }
}

void RecreateRasterResources()
{
    DriverData& d = Driver();
    // The creating calls below try to list the raster again, but AddToList finds it there, so the
    // list does not change during the walk.
    for (Raster* r = d.recreateList; r; r = SlotAs<Raster>(r->next)) {
        // Rasters that already have a resource are skipped, as creating another would overwrite
        // the slot without releasing the old one.
        if (r->resource)
            continue;
        if (r->Kind() == kRasterDepthSurface)
            CreateDepthSurface(r);
        else
            r->Create();
        // Binds the new texture to the stages that still name this raster. If creation failed,
        // Texture returns null and the stage stays empty.
        for (uint32_t s = 0; s < kStageCount; ++s)
            if (d.shadow.textures[s] == r && d.device)
                d.device->SetTexture(s, r->Texture());
    }
}

// Connects the loader with Load and ReleaseObject for records of this type; without a type record
// nothing is registered.
void RegisterRasterType()
{
    if (tz::core::TypeRecord* t = tz::core::TypeRegistry::FindOrAdd(kRasterType)) {
        t->Fixup = Raster::Load;
        t->Release = Raster::ReleaseObject;
    }
}

} // namespace tz::graphics
