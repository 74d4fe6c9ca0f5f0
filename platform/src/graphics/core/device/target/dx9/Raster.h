#pragma once
// A raster: the driver's image object (texture, cube or volume texture, render-target or
// depth texture, depth-stencil surface or the back buffer). The record is also the stored
// form of textures in loaded data: 32 bytes, little-endian; its pointer fields hold slots
// (GraphicsSlot.h) while live and 0 or references in loaded data.

#include "compat/d3d9/d3d9types.h"
#include "platform/src/core/MemoryRequirement.h"

#include <cstddef>
#include <cstdint>

class IDirect3DResource9;
class IDirect3DBaseTexture9;
class IDirect3DSurface9;
class IDirect3DSwapChain9;

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

inline constexpr uint32_t kRasterType = 0x20003;

// Kinds (flags bits 0-3).
inline constexpr uint32_t kRasterWindow = 1;
inline constexpr uint32_t kRasterDepthSurface = 2;
inline constexpr uint32_t kRasterTexture = 8;
inline constexpr uint32_t kRasterRenderTexture = 9;
inline constexpr uint32_t kRasterDepthTexture = 10;
// Flags.
inline constexpr uint32_t kRasterDynamic = 0x10;
inline constexpr uint32_t kRasterCreateLater = 0x40;
inline constexpr uint32_t kRasterAutoMipMaps = 0x200;
inline constexpr uint32_t kRasterCube = 0x1000;
inline constexpr uint32_t kRasterVolume = 0x2000;
// Lock modes.
inline constexpr uint32_t kLockRead = 0x1;
inline constexpr uint32_t kLockWrite = 0x2;
inline constexpr uint32_t kLockDiscard = 0x8;

struct Raster;

// A locked level.
struct RasterLock
{
    uint8_t* pixels;
    Raster* raster; // null when not locked
    uint32_t level;
    uint32_t rowPitch;
    uint32_t slicePitch; // volumes, else 0
    uint32_t mode;
    uint32_t depth; // volumes: depth of the level (at least 1)
};

struct Raster
{
    uint32_t format;
    uint32_t flags;
    uint32_t resource; // slot of the Direct3D texture, cube, volume or surface
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t levelCount;
    uint8_t face; // cube face used by lock, unlock and read-back
    uint8_t reserved;
    uint32_t next;      // slot of the next raster in the recreate list
    uint32_t swapChain; // slot of an additional swap chain of a window raster
    uint32_t pixels;    // loaded data: reference to the pixel data; live: slot of it

    static tz::core::MemoryRequirement GetSizeRequirements();
    static Raster* Init(void* storage, uint32_t width, uint32_t height, uint32_t levels, uint32_t flags,
                        uint32_t format);
    static uint32_t GetBitsPerPixel(uint32_t format);
    // The Fixup of the raster object type.
    static int Load(void* object, tz::core::ArenaContext* context);
    static void ReleaseObject(void* object);

    Raster* Create();
    void Release();
    Raster* Lock(uint32_t mode, uint32_t level, RasterLock* lock);
    Raster* Unlock(RasterLock* lock);
    int SetPixels(const void* source, uint32_t level);
    int GetPixels(void* destination, uint32_t level);
    uint32_t GetRowPitch(uint32_t level) const;
    uint32_t GetLevelSize(uint32_t level) const;

    uint32_t Kind() const { return flags & 0xF; }
    uint32_t VolumeDepth() const { return flags >> 16; }
    IDirect3DResource9* Resource() const;
    IDirect3DBaseTexture9* Texture() const; // null unless a texture kind
    IDirect3DSurface9* Surface() const;     // null unless a surface kind
    IDirect3DSwapChain9* SwapChain() const;
    // Attaches a surface the device owns (window and built-in depth rasters); takes a reference.
    void AttachSurface(IDirect3DSurface9* surface);
    // Drops the resource and its slot without device calls beyond the release.
    void DropResource();
};
static_assert(sizeof(Raster) == 32);
static_assert(offsetof(Raster, width) == 12 && offsetof(Raster, bitsPerPixel) == 16 && offsetof(Raster, next) == 20 &&
              offsetof(Raster, pixels) == 28);

void ReleaseRasterResources();
void RecreateRasterResources();
// Registers the raster object type.
void RegisterRasterType();

} // namespace tz::graphics
