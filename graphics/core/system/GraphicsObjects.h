#pragma once
// The engine's side of the graphics core's object contract: the core never allocates its own
// objects. Each creation asks the core for the object's memory requirement, allocates that
// block from the engine allocator (tag "OV_Graphics") and lets the core initialise it in
// place; each destruction lets the core tear the object down and frees the block. Also the
// built-in placeholder textures and pixel read-back.

#include <cstddef>
#include <cstdint>

namespace tz::core {
class IAllocator;
}
namespace tz::collision {
class KDTreeMesh;
struct BBox;
struct KDTreeMeshEntry;
} // namespace tz::collision
namespace tz::graphics {
struct Camera;
struct Geometry;
struct IndexBuffer;
struct Light;
struct Raster;
struct RenderStateBlock;
struct RenderStateDescription;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

// A block of the engine allocator with the alignment (a power of two); null for size 0.
void* AllocateGraphicsBlock(size_t size, size_t alignment);
void FreeGraphicsBlock(void* block);
// Frees a block that needs no teardown; null does nothing.
void DestroyPlainBlock(void* block);
// Makes the engine allocator the graphics core's allocator for its own buffers (each kind
// of a memory requirement one block, a zero size none). Returns the one it replaces.
tz::core::IAllocator* InstallGraphicsAllocator();

// A raster (depth: level count, 0 a full chain for textures). Flag 0x200 (automatic mip
// maps) is dropped unless the device can make them. Null when the core refuses.
tz::graphics::Raster* CreateRaster(uint32_t width, uint32_t height, uint32_t depth, uint32_t flags, uint32_t format);
// Unbinds the raster from every texture stage that holds it, releases and frees it; null
// does nothing.
void DestroyRaster(tz::graphics::Raster* raster);
// Level 0 (every face of a cube) filled with one A8R8G8B8 value; false when not writable.
bool FillRaster(tz::graphics::Raster* raster, uint32_t argb);

// Usage bits 0-1: 0 write-only static, 1 dynamic, 2 plain, 3 refused (null); bits 2 and 3
// restrict sharing.
tz::graphics::VertexBuffer* CreateVertexBuffer(tz::graphics::VertexDeclaration* declaration, uint32_t count,
                                               uint32_t usage);
void DestroyVertexBuffer(tz::graphics::VertexBuffer* buffer);
// format points at the index format code (101: 16-bit indices, otherwise 32-bit).
tz::graphics::IndexBuffer* CreateIndexBuffer(const uint32_t* format, uint32_t reserved, uint32_t count,
                                             uint32_t usage, uint32_t primitiveType);
void DestroyIndexBuffer(tz::graphics::IndexBuffer* buffer);
// A declaration of n elements left for the caller to fill and finalise.
tz::graphics::VertexDeclaration* CreateVertexDeclaration(uint32_t count);
void DestroyVertexDeclaration(tz::graphics::VertexDeclaration* declaration);

// A geometry with n vertex-buffer slots, all empty.
tz::graphics::Geometry* CreateTzSlotBlock(uint32_t count);
// Destroys each slot's declaration and vertex buffer, the index buffer, then the block.
void DestroyGeometry(tz::graphics::Geometry* geometry);
// The same over count blocks, destroying a vertex buffer (and its declaration) that several
// blocks share only once.
void DestroyGeometries(uint32_t count, tz::graphics::Geometry* const* geometries);

tz::graphics::Camera* CreateCamera();
void DestroyCamera(tz::graphics::Camera* camera);
// A directional light (kind 0): the three values at bytes 16-27, (x, y, z, x) at byte 32.
tz::graphics::Light* CreateLight(float x, float y, float z, uint32_t a, uint32_t b, uint32_t c);
// A point light (kind 1): the vector at byte 48, range r and 1/r (0 and the largest float
// for a range of 2.938736e-39 or less).
tz::graphics::Light* CreateRangedLight(float x, float y, float z, uint32_t a, uint32_t b, uint32_t c, float r);
void DestroyLight(tz::graphics::Light* light);

// A collision object (a KD-tree triangle mesh, object type 0x80003) for the counts of vertices,
// triangles and branch nodes over the tree box, laid out in a block of the engine allocator;
// the descriptor (when given) receives {0x80003, the object, its block, the block's memory
// requirement}. Null when the counts do not fit or memory is short.
tz::collision::KDTreeMesh* CreateCollisionMesh(uint32_t vertices, uint32_t triangles, uint32_t branchNodes,
                                               const tz::collision::BBox& box,
                                               tz::collision::KDTreeMeshEntry* descriptor);
// Frees what CreateCollisionMesh made (null does nothing).
void DestroyCollisionMesh(tz::collision::KDTreeMesh* mesh);

tz::graphics::RenderStateBlock* CreateRenderStateBlock(const tz::graphics::RenderStateDescription* description);
// Releases the block (its inline declaration; shader-data slots still pointing into it are
// cleared) and frees it.
void DestroyRenderStateBlock(tz::graphics::RenderStateBlock* block);

// 256 x 256 white with a red X (red where |x - y| < 8 or |x + y - 256| < 8), A8R8G8B8.
tz::graphics::Raster* CreateMissingTexture();
tz::graphics::Raster* CreateMissingCubeTexture();
// 1 x 1, the single value 0.
tz::graphics::Raster* CreateBlackTexture();
tz::graphics::Raster* CreateBlackCubeTexture();

// Level 0 of the raster as a new block (FreeGraphicsBlock): rows of width x bits per pixel / 8
// bytes, padded to 4 bytes for formats under 32 bits per pixel; DXT1, DXT3 and DXT5 levels
// decoded to width x height 32-bit pixels. size receives its length. Null when the level's
// size does not match its format and when the pixels cannot be read.
uint8_t* ReadRasterPixels(tz::graphics::Raster* raster, size_t* size = nullptr);

// A linear-filtered stretch of source's whole level-0 surface onto destination's; false
// without a device, a surface on either side or when the device refuses (formats differ).
bool CopyRasterToRaster(tz::graphics::Raster* source, tz::graphics::Raster* destination);
