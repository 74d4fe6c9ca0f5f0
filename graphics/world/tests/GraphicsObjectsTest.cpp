/*
 * Exercises the functions that create and destroy Direct3D 9 graphics objects: rasters, vertex and
 * index buffers, geometries, lights, collision meshes and the graphics allocator. A typical test
 * creates an object, checks its fields, its pixels read back or the driver state it touched, and
 * then destroys it. Refused arguments, null pointers and shared objects are covered too, as is the
 * layout of memory that other code reads directly. Pixel blocks handed out by ReadRasterPixels
 * belong to the caller and go back through FreeGraphicsBlock.
 */
#include "GraphicsWorldFixture.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>
#include <vector>

using namespace tz::graphics;

namespace {

using GraphicsObjectsTest = GraphicsWorldFixture;

// Describes vertices with a single element, which gives a buffer made from it a stride of 12
// bytes. Callers use the pointer that Finalize returns.
VertexDeclaration* PositionDeclaration()
{
    VertexDeclaration* d = CreateVertexDeclaration(1);
    d->Elements()[0].kind = 0;
    d->flags |= kDeclarationRebuild;
    return d->Finalize();
}

TEST_F(GraphicsObjectsTest, AutomaticMipMapsNeedTheDeviceCapability)
{
    // The stored capabilities are edited directly, so one device can play both parts; they are
    // consulted when a raster is created.
    GetDevice()->caps.Caps2 |= D3DCAPS2_CANAUTOGENMIPMAP;
    Raster* with = CreateRaster(16, 16, 1, 0x208, 21);
    ASSERT_NE(with, nullptr);
    EXPECT_EQ(with->flags & 0x200u, 0x200u);
    GetDevice()->caps.Caps2 &= ~D3DCAPS2_CANAUTOGENMIPMAP;
    Raster* without = CreateRaster(16, 16, 1, 0x208, 21);
    ASSERT_NE(without, nullptr);
    // Without the capability the raster is still made, but the 0x200 flag is dropped from it.
    EXPECT_EQ(without->flags & 0x200u, 0u);
    DestroyRaster(with);
    DestroyRaster(without);
    // Destroying null must be accepted.
    DestroyRaster(nullptr);
}

TEST_F(GraphicsObjectsTest, DestroyingARasterUnbindsItsStages)
{
    Raster* raster = CreateBlackTexture();
    ASSERT_NE(raster, nullptr);
    RequestTexture(3, raster);
    // Written straight into the shadow state, so no drawing is needed to get the raster there.
    // Destruction has to clear both the requested and the shadow textures, or a stage would keep a
    // pointer to freed memory.
    Driver().shadow.textures[5] = raster;
    DestroyRaster(raster);
    EXPECT_EQ(Driver().requested.textures[3], nullptr);
    EXPECT_EQ(Driver().shadow.textures[5], nullptr);
}

TEST_F(GraphicsObjectsTest, SharedVertexBufferIsDestroyedOnce)
{
    // A second destruction would read and free the buffer's freed record: the sanitizer
    // stops the test there.
    VertexBuffer* shared = CreateVertexBuffer(PositionDeclaration(), 4, 0);
    ASSERT_NE(shared, nullptr);
    Geometry* a = CreateTzSlotBlock(1);
    Geometry* b = CreateTzSlotBlock(2);
    ASSERT_TRUE(a && b);
    // The same buffer sits in slot 0 of one geometry and slot 1 of the other, so the duplicate
    // must be noticed across both blocks and slots.
    a->SetVertexBuffer(0, shared);
    b->SetVertexBuffer(1, shared);
    const uint32_t format = 101;
    b->SetIndexBuffer(CreateIndexBuffer(&format, 0, 6, 0, D3DPT_TRIANGLELIST));
    Geometry* blocks[2] = {a, b};
    // The geometries take their vertex buffers with them, so the test must not destroy the shared
    // buffer itself.
    DestroyGeometries(2, blocks);
    EXPECT_EQ(FirstDeclarationGroup(), nullptr); // the buffer's declaration went too
}

TEST_F(GraphicsObjectsTest, VertexBufferUsageThreeIsRefused)
{
    VertexDeclaration* d = PositionDeclaration();
    EXPECT_EQ(CreateVertexBuffer(d, 4, 3), nullptr);
    // 7 has the same two low bits as 3, so it is refused as well, while 2 is accepted below.
    EXPECT_EQ(CreateVertexBuffer(d, 4, 7), nullptr);
    VertexBuffer* plain = CreateVertexBuffer(d, 4, 2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->stride, 12);
    DestroyVertexBuffer(plain);
    DestroyVertexDeclaration(d);
}

// Works only for images 256 pixels wide with 4 bytes per pixel and no row padding: pixel (1, 2)
// starts at byte (2 * 256 + 1) * 4 = 2052. Copying with memcpy avoids reading a uint32_t through a
// byte pointer.
uint32_t PixelAt(const uint8_t* pixels, uint32_t x, uint32_t y)
{
    uint32_t v;
    std::memcpy(&v, pixels + (size_t(y) * 256 + x) * 4, 4);
    return v;
}

TEST_F(GraphicsObjectsTest, MissingTextureIsAWhiteSquareWithARedCross)
{
    Raster* missing = CreateMissingTexture();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->width, 256);
    size_t size = 0;
    uint8_t* pixels = ReadRasterPixels(missing, &size);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(size, 256u * 256 * 4);
    for (uint32_t x = 0; x < 8; ++x)
        EXPECT_EQ(PixelAt(pixels, x, 0), 0xFFFF0000u) << x; // |x - y| < 8
    // At distance 8 from the diagonal the cross has just ended, which fixes its edge: 7 is red and
    // 8 is white.
    EXPECT_EQ(PixelAt(pixels, 8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, 255, 0), 0xFFFF0000u); // |x + y - 256| = 1
    EXPECT_EQ(PixelAt(pixels, 248, 0), 0xFFFFFFFFu); // |x + y - 256| = 8
    EXPECT_EQ(PixelAt(pixels, 128, 0), 0xFFFFFFFFu);
    // The centre lies on both diagonals.
    EXPECT_EQ(PixelAt(pixels, 128, 128), 0xFFFF0000u);
    FreeGraphicsBlock(pixels);
    DestroyRaster(missing);

    Raster* cube = CreateMissingCubeTexture();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->flags & kRasterCube, kRasterCube);
    DestroyRaster(cube);
}

TEST_F(GraphicsObjectsTest, SixteenBitRowsArePaddedToFourBytes)
{
    Raster* raster = CreateRaster(3, 2, 1, 8, D3DFMT_R5G6B5);
    ASSERT_NE(raster, nullptr);
    const uint16_t source[6] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
    // The source rows are packed, 6 bytes each; the padding appears only in the block that is read
    // back.
    ASSERT_TRUE(raster->SetPixels(source, 0));
    size_t size = 0;
    uint8_t* pixels = ReadRasterPixels(raster, &size);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(size, 16u); // two rows of 6 bytes padded to 8
    uint16_t row1[3];
    // The second row starts at byte 8, not 6. Reading it from the packed offset would begin with
    // the padding.
    std::memcpy(row1, pixels + 8, 6);
    EXPECT_EQ(row1[0], 0x4444);
    EXPECT_EQ(row1[2], 0x6666);
    FreeGraphicsBlock(pixels);
    DestroyRaster(raster);
}

TEST_F(GraphicsObjectsTest, LightsKeepTheirValuesWhereDrawingReadsThem)
{
    // The colour arguments are the bit patterns of floats: 0x3F800000 is 1.0 and 0x40000000 is
    // 2.0.
    Light* directional = CreateLight(1, 2, 3, 0x3F800000u, 0, 0x40000000u);
    ASSERT_NE(directional, nullptr);
    EXPECT_EQ(directional->type, 0);
    EXPECT_EQ(directional->colour[0], 1.0f);
    EXPECT_EQ(directional->colour[2], 2.0f);
    const float expected[4] = {1, 2, 3, 1};
    EXPECT_EQ(std::memcmp(directional->direction, expected, 16), 0);
    DestroyLight(directional);

    struct Case
    {
        float range, stored, reciprocal;
    };
    // A range of 4 has the reciprocal 0.25. A negative range, or one so tiny that its reciprocal
    // reaches the largest float, is stored as 0 with that largest float as reciprocal, so no
    // division by zero or infinity gets into the light.
    for (const Case& c : {Case{4, 4, 0.25f}, Case{2.938736e-39f, 0, 3.4028235e38f}, Case{-1, 0, 3.4028235e38f}})
    {
        Light* point = CreateRangedLight(5, 6, 7, 0, 0, 0, c.range);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->type, 1);
        EXPECT_EQ(point->position[2], 7.0f);
        // The fourth component is expected to equal the first argument, 5.
        EXPECT_EQ(point->position[3], 5.0f);
        EXPECT_EQ(point->range, c.stored);
        EXPECT_EQ(point->reciprocalRange, c.reciprocal);
        DestroyLight(point);
    }
}

TEST_F(GraphicsObjectsTest, GraphicsAllocatorServesEveryKindOfARequirement)
{
    // Replaces the process-wide allocator and returns the former one, which must be put back at
    // the end so that later tests do not use this one.
    tz::core::IAllocator* previous = InstallGraphicsAllocator();
    tz::core::IAllocator* allocator = tz::core::GetAllocator();
    EXPECT_NE(allocator, previous);
    tz::core::MemoryRequirement r;
    // Each kind is a size and an alignment. Kind 1 asks for 0 bytes and kind 2 is left at its
    // default; both must come back as null.
    r.kinds[0] = {100, 64};
    r.kinds[1] = {0, 16};
    r.kinds[3] = {8, 4};
    tz::core::MemoryBlocks blocks;
    allocator->Alloc(&blocks, r, 0);
    ASSERT_NE(blocks.blocks[0], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.blocks[0]) % 64, 0u);
    EXPECT_EQ(blocks.blocks[1], nullptr);
    EXPECT_EQ(blocks.blocks[2], nullptr);
    ASSERT_NE(blocks.blocks[3], nullptr);
    // Writes all the requested bytes, so that a block that is too short shows up under the
    // sanitizer.
    std::memset(blocks.blocks[0], 1, 100);
    // Frees the block of kind 3 and clears its pointer, so the Free that follows does not free it
    // again.
    allocator->FreeDisposable(&blocks);
    EXPECT_EQ(blocks.blocks[3], nullptr);
    allocator->Free(&blocks);
    tz::core::SetAllocator(previous);
}

} // namespace

// A 2 x 2 DXT1 raster: one block of red (0xF800) over blue (0x001F), every index 0 but
// pixel (1, 0), index 1. Decoded and cropped to 2 x 2: red everywhere but that blue pixel.
TEST_F(GraphicsObjectsTest, CompressedRastersAreDecodedAndCropped)
{
    Raster* raster = CreateRaster(2, 2, 1, 8, D3DFMT_DXT1);
    ASSERT_NE(raster, nullptr);
    // A DXT1 block is 8 bytes and covers 4 x 4 pixels, so even a 2 x 2 raster needs a whole one.
    // The decoded result must hold 4 pixels, not 16.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x04, 0x00, 0x00, 0x00};
    ASSERT_TRUE(raster->SetPixels(block, 0));
    size_t size = 0;
    uint8_t* pixels = ReadRasterPixels(raster, &size);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(size, 2u * 2 * 4);
    uint32_t v[4];
    std::memcpy(v, pixels, 16);
    EXPECT_EQ(v[0], 0xFFFF0000u);
    EXPECT_EQ(v[1], 0xFF0000FFu);
    EXPECT_EQ(v[2], 0xFFFF0000u);
    EXPECT_EQ(v[3], 0xFFFF0000u);
    FreeGraphicsBlock(pixels);
    DestroyRaster(raster);
}

namespace {

TEST_F(GraphicsObjectsTest, CollisionMeshesAreLaidOutInAnEngineBlockWithTheirDescriptor)
{
    // 4 vertices, 2 triangles, 1 branch node: the 80-byte header, 64 bytes of vertices, 32 of
    // triangles, one word of edge flags (4 bits each), the 48-byte tree header from the next
    // 16-byte boundary (192) and one 32-byte node: 272 bytes, 16-aligned.
    const tz::collision::BBox box{{0, 0, 0, 0}, {1, 1, 1, 0}};
    tz::collision::KDTreeMeshEntry descriptor;
    tz::collision::KDTreeMesh* mesh = CreateCollisionMesh(4, 2, 1, box, &descriptor);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->NumVertices(), 4u);
    EXPECT_EQ(mesh->NumTriangles(), 2u);
    EXPECT_EQ(descriptor.typeId, 0x80003u);
    EXPECT_EQ(descriptor.mesh, mesh);
    // The mesh header stands at the very start of its block, so the mesh pointer is also the
    // address of the allocation.
    EXPECT_EQ(descriptor.memory.blocks[0], static_cast<void*>(mesh));
    EXPECT_EQ(descriptor.descriptor.kinds[0].size, 272u);
    EXPECT_EQ(descriptor.descriptor.kinds[0].alignment, 16u);
    EXPECT_EQ(descriptor.descriptor.kinds[1].size, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mesh) % 16, 0u);
    // 80 + 64 + 32 + 4 = 180, rounded up to 192; the tree header and its node then end at 192 + 48
    // + 32 = 272.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(mesh->Tree()) - reinterpret_cast<uint8_t*>(mesh), 192);
    DestroyCollisionMesh(mesh);
    // Counts whose block would not fit 32 bits make nothing.
    EXPECT_EQ(CreateCollisionMesh(0x10000000, 0x10000000, 1, box, nullptr), nullptr);
    DestroyCollisionMesh(nullptr);
}

TEST_F(GraphicsObjectsTest, RasterToRasterCopiesStretchWithTheLinearFilter)
{
    Raster* source = CreateRaster(4, 4, 1, kRasterTexture, 21);
    Raster* destination = CreateRaster(4, 4, 1, kRasterTexture, 21);
    Raster* other = CreateRaster(4, 4, 1, kRasterTexture, 50);
    ASSERT_TRUE(source && destination && other);
    std::vector<uint32_t> pixels(16);
    // Each pixel gets its own colour, so one that was moved or lost would show in the comparison.
    for (uint32_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | i * 0x010203u;
    ASSERT_NE(source->SetPixels(pixels.data(), 0), 0);
    // Cleared just before the copy, so that calls made while creating and filling the rasters are
    // not counted.
    compat::d3d9::ClearCallLog();
    ASSERT_TRUE(CopyRasterToRaster(source, destination));
    const std::vector<compat::d3d9::Call> calls = compat::d3d9::CallsNamed("StretchRect");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.back(), 2u) << "D3DTEXF_LINEAR";
    std::vector<uint32_t> copied(16);
    ASSERT_NE(destination->GetPixels(copied.data(), 0), 0);
    // The rasters have the same size, so even the linear filter must reproduce the pixels exactly.
    EXPECT_EQ(copied, pixels);
    EXPECT_FALSE(CopyRasterToRaster(source, other)) << "formats differ";
    EXPECT_FALSE(CopyRasterToRaster(nullptr, destination));
    for (Raster* r : {source, destination, other})
        DestroyRaster(r);
}

} // namespace
