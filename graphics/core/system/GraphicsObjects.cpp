#include "graphics/core/system/GraphicsObjects.h"

#include "graphics/core/pixor/DXTDecode.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RasterCopy.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tz::graphics;

namespace {

constexpr const char* kTag = "OV_Graphics";
constexpr uint32_t kCanAutoGenerateMipMaps = 0x40000000; // D3DCAPS2_CANAUTOGENMIPMAP
// D3DFMT_A8R8G8B8, one 32-bit word a pixel, which is the layout the fill code below writes.
constexpr uint32_t kArgbFormat = 21;

// Allocates the main memory part of a requirement; the other kinds are not looked at. An alignment
// of 0 is raised to 1, and a size of 0 gives null, which creators treat as a failure.
void* AllocateFor(const tz::core::MemoryRequirement& r)
{
    const auto& main = r.kinds[tz::core::kMemoryMain];
    return AllocateGraphicsBlock(main.size, std::max<uint32_t>(main.alignment, 1));
}

// Writes the same level 0 pixels to the single face of a plain raster or to the six of a cube. The
// vector must hold width x height words.
bool SetEveryFace(Raster* raster, const std::vector<uint32_t>& pixels)
{
    const uint32_t faces = (raster->flags & kRasterCube) ? 6 : 1;
    bool ok = true;
    for (uint32_t f = 0; f < faces; ++f)
    {
        // SetPixels writes to the face selected here, so the field is put back to 0 after the loop
        // for later users of the raster.
        raster->face = uint8_t(f);
        // The call stands before "&& ok" so that the remaining faces are still written after one
        // has failed.
        ok = raster->SetPixels(pixels.data(), 0) && ok;
    }
    raster->face = 0;
    return ok;
}

// A white 256 x 256 texture with a red diagonal cross. A pixel is red when it is less than 8 from
// a diagonal: (100, 93) differs by 7 and is red, (100, 92) differs by 8 and is white.
Raster* MakeMissing(uint32_t flags)
{
    Raster* raster = CreateRaster(256, 256, 1, flags, kArgbFormat);
    if (!raster)
        return nullptr;
    std::vector<uint32_t> pixels(256 * 256);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            pixels[size_t(y) * 256 + x] =
                (std::abs(x - y) < 8 || std::abs(x + y - 256) < 8) ? 0xFFFF0000u : 0xFFFFFFFFu;
    SetEveryFace(raster, pixels);
    return raster;
}

// One pixel with all bits zero, alpha included.
Raster* MakeBlack(uint32_t flags)
{
    Raster* raster = CreateRaster(1, 1, 1, flags, kArgbFormat);
    if (raster)
        FillRaster(raster, 0);
    return raster;
}

bool IsBlockCompressed(uint32_t format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

// Level 0 of a DXT1, DXT3 or DXT5 raster decoded to width x height 32-bit pixels.
uint8_t* ReadCompressedPixels(Raster* raster, size_t* size)
{
    // The level's blocks as the raster counts them; they must cover its pixels.
    const uint32_t blockBytes = raster->format == D3DFMT_DXT1 ? 8 : 16;
    // A block covers 4 x 4 pixels and takes 8 bytes in DXT1 and 16 in the other two, so the pitch
    // gives the number of blocks in a row.
    const uint32_t rowPitch = raster->GetRowPitch(0);
    const size_t level = raster->GetLevelSize(0);
    // Rejects a zero pitch before it is used as a divisor, and a level that is not made of whole
    // rows.
    if (rowPitch == 0 || level == 0 || level % rowPitch != 0)
        return nullptr;
    // For example, a 10 x 6 DXT1 raster with a pitch of 24 and a level of 48 bytes has 3 x 2
    // blocks, which cover 12 x 8 pixels.
    const uint32_t blocksWide = rowPitch / blockBytes, blocksHigh = uint32_t(level / rowPitch);
    if (raster->width == 0 || raster->height == 0 || blocksWide * 4 < raster->width || blocksHigh * 4 < raster->height)
        return nullptr;
    std::vector<uint8_t> blocks(level);
    if (!raster->GetPixels(blocks.data(), 0))
        return nullptr;
    // The decoders write whole blocks: decode into rows of the rounded-up size, then crop.
    const uint32_t fullWidth = blocksWide * 4, fullHeight = blocksHigh * 4;
    // In the 10 x 6 example this holds 12 x 8 pixels, so the decoders have room for the blocks
    // that reach past the edge.
    std::vector<uint8_t> decoded(size_t(fullWidth) * fullHeight * 4);
    const int32_t pitch = int32_t(fullWidth * 4), blockPitch = int32_t(blocksWide * blockBytes);
    if (raster->format == D3DFMT_DXT1)
        Pixor::DecodeDXT1(decoded.data(), pitch, blocks.data(), blockPitch, int32_t(fullWidth), int32_t(fullHeight));
    else if (raster->format == D3DFMT_DXT3)
        Pixor::DecodeDXT3(decoded.data(), pitch, blocks.data(), blockPitch, int32_t(fullWidth), int32_t(fullHeight));
    else
        Pixor::DecodeDXT5(decoded.data(), pitch, blocks.data(), blockPitch, int32_t(fullWidth), int32_t(fullHeight));
    // The result is packed without padding: 10 x 4 = 40 bytes a row and 240 in total in the
    // example.
    const size_t row = size_t(raster->width) * 4, total = row * raster->height;
    // Becomes the caller's block, to be freed through this file's functions and not with delete.
    auto* out = static_cast<uint8_t*>(AllocateGraphicsBlock(total, 4));
    if (!out)
        return nullptr;
    // Takes the first width pixels of each decoded row and drops the extra columns and rows.
    for (uint32_t y = 0; y < raster->height; ++y)
        std::memcpy(out + y * row, decoded.data() + size_t(y) * size_t(pitch), row);
    if (size)
        *size = total;
    return out;
}

// Destroys a vertex buffer and its declaration unless the list shows it already went.
void DestroyStream(VertexBuffer* buffer, std::vector<VertexBuffer*>* destroyed)
{
    if (!buffer)
        return;
    if (destroyed)
    {
        // Only the addresses are compared: the buffers in the list are already freed and must not
        // be read.
        if (std::find(destroyed->begin(), destroyed->end(), buffer) != destroyed->end())
            return;
        destroyed->push_back(buffer);
    }
    // Fetched first, because the buffer that names the declaration is gone after the next line.
    VertexDeclaration* declaration = buffer->Declaration();
    DestroyVertexBuffer(buffer);
    DestroyVertexDeclaration(declaration);
}

// Destroys a geometry with its streams and its index buffer. The list guards the vertex buffers
// alone, so an index buffer must belong to one geometry.
void DestroyGeometryWith(Geometry* geometry, std::vector<VertexBuffer*>* destroyed)
{
    if (!geometry)
        return;
    // The stream and index pointers are copied out before Clear, so the destruction below does not
    // depend on what Clear leaves behind.
    std::vector<VertexBuffer*> streams(geometry->streamCount);
    for (uint32_t i = 0; i < geometry->streamCount; ++i)
        streams[i] = geometry->Stream(i);
    IndexBuffer* indices = geometry->Indices();
    geometry->Clear();
    for (VertexBuffer* buffer : streams)
        DestroyStream(buffer, destroyed);
    DestroyIndexBuffer(indices);
    FreeGraphicsBlock(geometry);
}

// The graphics core's allocator over the engine allocator.
class cGraphicsAllocator final : public tz::core::IAllocator
{
public:
    // Serves each memory kind with a block of its own; a kind of size 0 gets null. The last
    // argument is ignored.
    tz::core::MemoryBlocks* Alloc(tz::core::MemoryBlocks* result, const tz::core::MemoryRequirement& requirement,
                                  uint32_t) override
    {
        *result = tz::core::MemoryBlocks{};
        for (uint32_t k = 0; k < tz::core::kMemoryKindCount; ++k)
            result->blocks[k] = AllocateGraphicsBlock(requirement.kinds[k].size,
                                                      std::max<uint32_t>(requirement.kinds[k].alignment, 1));
        return result;
    }
    void Free(tz::core::MemoryBlocks* blocks) override
    {
        // Taken by reference so that each entry is set to null after it is freed; freeing the same
        // set again then does nothing.
        for (void*& block : blocks->blocks)
        {
            FreeGraphicsBlock(block);
            block = nullptr;
        }
    }
};

} // namespace

// For plain blocks handed out here, such as the pixels from ReadRasterPixels.
void DestroyPlainBlock(void* block) { FreeGraphicsBlock(block); }

// Makes the core allocate from the engine's allocator and returns the allocator that was set
// before, so that a caller can restore it. The static object lives until the program ends, so it
// may stay installed.
tz::core::IAllocator* InstallGraphicsAllocator()
{
    static cGraphicsAllocator allocator;
    tz::core::IAllocator* previous = tz::core::GetAllocator();
    tz::core::SetAllocator(&allocator);
    return previous;
}

// A size of 0 gives null without asking the allocator, so null does not always mean that memory
// ran out.
void* AllocateGraphicsBlock(size_t size, size_t alignment)
{
    if (size == 0)
        return nullptr;
    return Zo::GetDefaultCoreAllocator()->Alloc(size, kTag, 0, alignment);
}

// Accepts null, which lets failure paths and destroyers call it without a check.
void FreeGraphicsBlock(void* block)
{
    if (block)
        Zo::GetDefaultCoreAllocator()->Free(block);
}

// Builds a raster, leaving out automatic mipmaps when there is no device or the device cannot
// generate them; the raster is then still created, just without that flag.
Raster* CreateRaster(uint32_t width, uint32_t height, uint32_t depth, uint32_t flags, uint32_t format)
{
    const DeviceInfo* info = GetDevice();
    if (!info || !(info->caps.Caps2 & kCanAutoGenerateMipMaps))
        flags &= ~uint32_t(kRasterAutoMipMaps);
    void* storage = AllocateFor(Raster::GetSizeRequirements());
    if (!storage)
        return nullptr;
    // Init builds the raster inside the storage, so a null result leaves the block to be freed
    // here.
    Raster* raster = Raster::Init(storage, width, height, depth, flags, format);
    if (!raster)
        FreeGraphicsBlock(storage);
    return raster;
}

// Takes the raster out of the driver's texture tables before its memory goes, so that no stage is
// left pointing at a freed block.
void DestroyRaster(Raster* raster)
{
    if (!raster)
        return;
    DriverData& d = Driver();
    // Goes through RequestTexture instead of writing the table directly, so the driver handles it
    // like any other texture change.
    for (uint32_t stage = 0; stage < kStageCount; ++stage)
        if (d.requested.textures[stage] == raster)
            RequestTexture(stage, nullptr);
    raster->Release();
    // The shadow table is cleared as well: a new raster could be placed at the same address and be
    // mistaken for the old one.
    for (uint32_t stage = 0; stage < kStageCount; ++stage)
        if (d.shadow.textures[stage] == raster)
            d.shadow.textures[stage] = nullptr;
    FreeGraphicsBlock(raster);
}

// Fills level 0 of all faces with one colour. A null raster or a format other than 32-bit ARGB is
// refused, since the words would not match its pixels.
bool FillRaster(Raster* raster, uint32_t argb)
{
    if (!raster || raster->format != kArgbFormat)
        return false;
    return SetEveryFace(raster, std::vector<uint32_t>(size_t(raster->width) * raster->height, argb));
}

VertexBuffer* CreateVertexBuffer(VertexDeclaration* declaration, uint32_t count, uint32_t usage)
{
    // Usage bits 0 and 1 exclude each other: 1 and 2 pass, 3 and 7 are refused before anything is
    // allocated.
    if ((usage & 3) == 3)
        return nullptr;
    void* storage = AllocateFor(VertexBuffer::GetSizeRequirements());
    if (!storage)
        return nullptr;
    VertexBuffer* buffer = VertexBuffer::Init(storage, declaration, count, usage);
    if (!buffer)
        FreeGraphicsBlock(storage);
    return buffer;
}

// Leaves the vertex declaration alone; a caller that owns it too has to fetch it from the buffer
// beforehand, as DestroyStream does.
void DestroyVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    VertexBuffer::ReleaseObject(buffer);
    FreeGraphicsBlock(buffer);
}

// The unnamed second argument is ignored; the format pointer goes to Init unchanged.
IndexBuffer* CreateIndexBuffer(const uint32_t* format, uint32_t, uint32_t count, uint32_t usage, uint32_t primitiveType)
{
    void* storage = AllocateFor(IndexBuffer::GetSizeRequirements());
    if (!storage)
        return nullptr;
    IndexBuffer* buffer = IndexBuffer::Init(storage, format, count, usage, primitiveType);
    if (!buffer)
        FreeGraphicsBlock(storage);
    return buffer;
}

void DestroyIndexBuffer(IndexBuffer* buffer)
{
    if (!buffer)
        return;
    IndexBuffer::ReleaseObject(buffer);
    FreeGraphicsBlock(buffer);
}

// The block is sized for this number of elements, so the count is fixed at creation. No elements
// are passed to Init.
VertexDeclaration* CreateVertexDeclaration(uint32_t count)
{
    void* storage = AllocateGraphicsBlock(VertexDeclaration::SizeFor(count), 4);
    if (!storage)
        return nullptr;
    VertexDeclaration* declaration = VertexDeclaration::Init(storage, count, nullptr);
    if (!declaration)
        FreeGraphicsBlock(storage);
    return declaration;
}

void DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    if (!declaration)
        return;
    declaration->ReleaseAndForget();
    FreeGraphicsBlock(declaration);
}

// The size and Init must be given the same count, because the slots lie in the same block.
Geometry* CreateTzSlotBlock(uint32_t count)
{
    void* storage = AllocateGraphicsBlock(Geometry::SizeFor(count), 4);
    if (!storage)
        return nullptr;
    Geometry* geometry = Geometry::Init(storage, count);
    if (!geometry)
        FreeGraphicsBlock(storage);
    return geometry;
}

// Without a list there is no check for shared buffers: geometries that share a vertex buffer have
// to go to DestroyGeometries together.
void DestroyGeometry(Geometry* geometry) { DestroyGeometryWith(geometry, nullptr); }

// One list serves the whole call: if two geometries use the same vertex buffer, the first destroys
// it and the second finds it listed and skips it.
void DestroyGeometries(uint32_t count, Geometry* const* geometries)
{
    std::vector<VertexBuffer*> destroyed;
    // Just a head start; the list grows when there are more than ten buffers.
    destroyed.reserve(10);
    for (uint32_t i = 0; i < count; ++i)
        DestroyGeometryWith(geometries[i], &destroyed);
}

Camera* CreateCamera()
{
    void* storage = AllocateGraphicsBlock(sizeof(Camera), 16);
    if (!storage)
        return nullptr;
    Camera* camera = Camera::Init(storage);
    if (!camera)
        FreeGraphicsBlock(storage);
    return camera;
}

// Frees the camera's own block; the rasters set as its targets are not destroyed with it.
void DestroyCamera(Camera* camera) { FreeGraphicsBlock(camera); }

namespace {

// Shared by both light creators. Kind 0 keeps the vector as a direction, any other kind as a
// position.
Light* MakeLight(int32_t kind, float x, float y, float z, uint32_t a, uint32_t b, uint32_t c)
{
    void* storage = AllocateGraphicsBlock(sizeof(Light), 16);
    if (!storage)
        return nullptr;
    Light* light = InitLight(storage, kind);
    const uint32_t values[3] = {a, b, c};
    // The three words are copied bit for bit without a number conversion, so callers pass them in
    // the form the colour field holds.
    std::memcpy(light->colour, values, sizeof values);
    float* v = kind == 0 ? light->direction : light->position;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = x;
    return light;
}

} // namespace

// A light of kind 0: it has a direction, and its range fields stay as InitLight left them.
Light* CreateLight(float x, float y, float z, uint32_t a, uint32_t b, uint32_t c)
{
    return MakeLight(0, x, y, z, a, b, c);
}

Light* CreateRangedLight(float x, float y, float z, uint32_t a, uint32_t b, uint32_t c, float r)
{
    Light* light = MakeLight(1, x, y, z, a, b, c);
    if (!light)
        return nullptr;
    // Up to this limit 1 / r would exceed the largest float. A range of 10 stores 10 and 0.1; 0, a
    // negative range or NaN fails the test and stores 0 with the largest float as the reciprocal.
    if (r > 2.938736e-39f)
    {
        light->range = r;
        light->reciprocalRange = 1.0f / r;
    }
    else
    {
        light->range = 0;
        light->reciprocalRange = 3.4028235e38f;
    }
    return light;
}

void DestroyLight(Light* light) { FreeGraphicsBlock(light); }

RenderStateBlock* CreateRenderStateBlock(const RenderStateDescription* description)
{
    // The size depends on the description, so the same unchanged description must be used for
    // measuring and for compiling.
    void* storage = AllocateFor(RenderStateBlock::GetSizeRequirements(description));
    if (!storage)
        return nullptr;
    RenderStateBlock* block = RenderStateBlock::Compile(storage, description);
    if (!block)
        FreeGraphicsBlock(storage);
    return block;
}

void DestroyRenderStateBlock(RenderStateBlock* block)
{
    if (!block)
        return;
    RenderStateBlock::Release(block);
    FreeGraphicsBlock(block);
}

// The cube variants use the flags of the plain ones plus 4096: 520 + 4096 = 4616 and 8 + 4096 =
// 4104.
Raster* CreateMissingTexture() { return MakeMissing(520); }
Raster* CreateMissingCubeTexture() { return MakeMissing(4616); }
Raster* CreateBlackTexture() { return MakeBlack(8); }
Raster* CreateBlackCubeTexture() { return MakeBlack(4104); }

// Returns level 0 in a new block owned by the caller, or null. Block compressed rasters come back
// as 32-bit pixels, others in their own format with rows padded to 4 bytes.
uint8_t* ReadRasterPixels(Raster* raster, size_t* size)
{
    // Set to 0 at the start, so that every failure below reports an empty result.
    if (size)
        *size = 0;
    if (!raster)
        return nullptr;
    if (IsBlockCompressed(raster->format))
        return ReadCompressedPixels(raster, size);
    const uint32_t bits = raster->bitsPerPixel;
    const uint32_t row = raster->width * bits / 8;
    const size_t level = raster->GetLevelSize(0);
    // Accepts only a level whose rows follow each other without gaps, because the copy below finds
    // row y at y x row.
    if (bits == 0 || level != size_t(row) * raster->height)
        return nullptr;
    std::vector<uint8_t> tight(level);
    if (!raster->GetPixels(tight.data(), 0))
        return nullptr;
    // Rounds rows up to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes and become 16. At
    // 32 bits and above the row is used as it is.
    const uint32_t padded = bits < 32 ? (row + 3) & ~3u : row;
    const size_t total = size_t(padded) * raster->height;
    auto* out = static_cast<uint8_t*>(AllocateGraphicsBlock(total, 4));
    if (!out)
        return nullptr;
    // Clears the padding, so that the bytes behind each row have a defined value.
    std::memset(out, 0, total);
    for (uint32_t y = 0; y < raster->height; ++y)
        std::memcpy(out + size_t(y) * padded, tight.data() + size_t(y) * row, row);
    if (size)
        *size = total;
    return out;
}

// Lays out a mesh with room for the given counts in one block. The descriptor is optional and is
// written only on success.
tz::collision::KDTreeMesh* CreateCollisionMesh(uint32_t vertices, uint32_t triangles, uint32_t branchNodes,
                                               const tz::collision::BBox& box,
                                               tz::collision::KDTreeMeshEntry* descriptor)
{
    using tz::collision::KDTreeMesh;
    tz::core::MemoryRequirement requirement;
    const auto header = uint32_t(sizeof(KDTreeMesh));
    // The header size given here must equal the one passed to Create, or the measured block and
    // the layout would not agree.
    if (!KDTreeMesh::GetResourceDescriptor(vertices, triangles, branchNodes, &requirement, header))
        return nullptr;
    void* block = AllocateGraphicsBlock(requirement.kinds[0].size, requirement.kinds[0].alignment);
    KDTreeMesh* mesh =
        block ? KDTreeMesh::Create(block, vertices, triangles, branchNodes, box, KDTreeMesh::GetAggregateType(), header)
              : nullptr;
    // Covers both a failed allocation and a failed Create; in the first case the block is null and
    // freeing it does nothing.
    if (!mesh) {
        FreeGraphicsBlock(block);
        return nullptr;
    }
    if (descriptor) {
        descriptor->typeId = tz::collision::kKDTreeMeshTypeId;
        descriptor->mesh = mesh;
        descriptor->memory = tz::core::MemoryBlocks{};
        // Records the block that the mesh lives in and does not add a second owner: free it either
        // through this entry or through DestroyCollisionMesh, not both.
        descriptor->memory.blocks[0] = block;
        descriptor->descriptor = requirement;
    }
    return mesh;
}

void DestroyCollisionMesh(tz::collision::KDTreeMesh* mesh)
{
    // The mesh is laid out from the start of its block.
    FreeGraphicsBlock(mesh);
}

bool CopyRasterToRaster(Raster* source, Raster* destination)
{
    constexpr uint32_t kFilterLinear = 2;
    // The source is scaled when the sizes differ, and the linear filter blends neighbouring pixels
    // then. The result is StretchRaster's own.
    return StretchRaster(source, destination, kFilterLinear);
}
