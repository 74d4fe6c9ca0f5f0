// Images of driver objects loaded through the arena loader: each object type comes back
// live with what it references, and an image whose entries are too small for what their
// fix-ups read or write is refused.
#include "CoreFixture.h"
#include "GraphicsFixture.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/ArenaWriter.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/DrawList.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <cstring>
#include <numeric>
#include <vector>

using namespace tz::graphics;
namespace core = tz::core;

namespace {

// Copies the bytes, because an offset into the image need not suit a direct uint32_t load; at + 4
// must not exceed the size.
uint32_t Word(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void SetWord(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The dictionary entries of the image, in the order the objects are added.
enum Entry : uint32_t
{
    // The values double as references: a stored object holds an entry index where a live one holds
    // an address. The order must therefore match the add calls in WriteImage, which compare the
    // returned index with the name.
    kPixels,
    kRaster,
    kDeclaration,
    kVertices,
    kVertexBuffer,
    kIndices,
    kIndexBuffer,
    kGeometry,
    kBlock,
    kDrawList,
    kReferenceList,
    kEntryCount
};

class DriverImageLoadTest : public GraphicsFixture
{
protected:
    // The core comes up first with this fixture's registry, then the graphics fixture, and the
    // object types are registered last, before an image is written or loaded. TearDown goes the
    // other way, so the graphics side is gone before the core shuts down.
    void SetUp() override
    {
        mTable.Init(mSlots, 64);
        ASSERT_TRUE(core::Initialize(mRegistry, sizeof mRegistry, &mTable));
        GraphicsFixture::SetUp();
        RegisterRasterType();
        RegisterBufferTypes();
        RegisterVertexDeclarationType();
        RegisterGeometryType();
        RegisterRenderStateBlockType();
        RegisterDrawListTypes();
    }
    void TearDown() override
    {
        GraphicsFixture::TearDown();
        core::Shutdown();
    }

    // Objects in their stored form (references in place of pointers), written as an image.
    std::vector<uint8_t> WriteImage()
    {
        // The 9 passed to BuildManifest is the length of this list, so the two have to change
        // together.
        const uint32_t types[] = {kRasterType,   kVertexDeclarationType, kVertexBufferType, kIndexBufferType,
                                  kGeometryType, kRenderStateBlockType,  kDrawListType,     kReferenceListType,
                                  kInertType};
        // 4096 bytes that hold the arena itself, with the manifest placed right behind its header;
        // the arena is destroyed before this goes out of scope.
        std::vector<uint32_t> storage(1024);
        uint8_t* manifest = reinterpret_cast<uint8_t*>(storage.data()) + core::kArenaHeaderSize;
        EXPECT_TRUE(core::Arena::BuildManifest(manifest, 9, types, 0, nullptr));
        core::MemoryBlocks arenaBlocks;
        arenaBlocks.blocks[0] = storage.data();
        core::Arena* arena = core::Arena::Create(arenaBlocks, kEntryCount, false, 0x77, manifest, {}, &mTable);
        EXPECT_NE(arena, nullptr);
        if (!arena)
            return {};
        auto add = [&](void* object, uint32_t size, uint32_t alignment, uint32_t type) {
            core::MemoryBlocks b;
            b.blocks[0] = object;
            core::MemoryRequirement r;
            r.kinds[0] = {size, alignment};
            return arena->AddObject(b, r, type);
        };

        // A 4 x 4 texture with three levels: 64 + 16 + 4 bytes of pixels.
        std::iota(mPixels, mPixels + sizeof mPixels, uint8_t(1));
        Raster raster{};
        raster.format = D3DFMT_A8R8G8B8;
        raster.flags = kRasterTexture;
        raster.width = raster.height = 4;
        raster.bitsPerPixel = 32;
        raster.levelCount = 3;
        // An entry index and not an address: the fix-up at load time finds the pixels through it.
        raster.pixels = kPixels;

        // A declaration of one float3 position, in its stored form.
        alignas(4) uint8_t declaration[sizeof(VertexDeclaration) + sizeof(VertexElement)];
        const VertexElementDescription position{0, D3DDECLTYPE_FLOAT3, 0, 0};
        VertexDeclaration* live = VertexDeclaration::Init(declaration, 1, &position);
        EXPECT_NE(live, nullptr);
        if (live)
            live->Release();
        auto* stored = reinterpret_cast<VertexDeclaration*>(declaration);
        // Init above was used to fill in the elements, but it also made a live object; with that
        // released, these slots are zeroed so that no address of this process ends up in the
        // image.
        stored->next = stored->sibling = stored->declaration = 0;

        for (uint32_t i = 0; i < 9; ++i)
            mVertices[i] = float(i) + 0.5f;
        VertexBuffer vertices{};
        vertices.declaration = kDeclaration;
        vertices.count = 3;
        vertices.stride = 12;
        vertices.flags = D3DUSAGE_WRITEONLY;
        vertices.initialData = kVertices;

        mIndices[0] = 0;
        mIndices[1] = 2;
        mIndices[2] = 1;
        // Not part of the triangle, as the count is 3; it rounds the entry up from 6 to 8 bytes.
        mIndices[3] = 0;
        IndexBuffer indices{};
        indices.count = 3;
        indices.flags = D3DUSAGE_WRITEONLY;
        indices.format = 101; // 16-bit
        indices.primitiveType = D3DPT_TRIANGLELIST;
        indices.initialData = kIndices;

        alignas(4) uint8_t geometry[Geometry::SizeFor(1)];
        Geometry* g = Geometry::Init(geometry, 1);
        EXPECT_NE(g, nullptr);
        // Entry indexes are written straight into the fields, because SetIndexBuffer and
        // SetVertexBuffer take live buffers.
        g->indexBuffer = kIndexBuffer;
        g->Streams()[0] = kVertexBuffer;

        // A block with a render state, alone and as the one entry of a draw list whose
        // geometry references the buffers.
        alignas(16) static uint8_t description[sizeof(RenderStateDescription) + 64];
        RenderStateDescription* d = RenderStateDescription::Init(description, 0, 1);
        d->SetRenderState(D3DRS_CULLMODE, 1, true);
        alignas(16) uint8_t block[256] = {};
        RenderStateBlock* b = RenderStateBlock::Compile(block, d);
        EXPECT_NE(b, nullptr);
        // The list: the block alone, then (at the next 16-byte boundary) the block with
        // the geometry.
        alignas(16) uint8_t list[512] = {};
        uint32_t end = kDrawListFirstEntry;
        std::memcpy(list + end, block, b->size);
        // Rounded up to the next multiple of 16, where the walk looks for the next block; the
        // geometry below follows its block without a gap.
        end = (end + b->size + 15) & ~15u;
        std::memcpy(list + end, block, b->size);
        // Set on the copy in the list only, so the block stored as an entry of its own claims no
        // geometry.
        reinterpret_cast<RenderStateBlock*>(list + end)->sections |= kBlockHasGeometry;
        end += b->size;
        std::memcpy(list + end, geometry, sizeof geometry);
        end += uint32_t(sizeof geometry);
        const uint32_t two = 2;
        std::memcpy(list + 4, &two, 4);
        std::memcpy(list + 180, &end, 4);
        mListSize = end;

        const uint32_t references[] = {kRaster, 2, kVertexBuffer, kIndexBuffer};

        EXPECT_EQ(add(mPixels, sizeof mPixels, 4, kInertType), uint32_t(kPixels));
        EXPECT_EQ(add(&raster, sizeof raster, 4, kRasterType), uint32_t(kRaster));
        EXPECT_EQ(add(declaration, sizeof declaration, 4, kVertexDeclarationType), uint32_t(kDeclaration));
        EXPECT_EQ(add(mVertices, sizeof mVertices, 4, kInertType), uint32_t(kVertices));
        EXPECT_EQ(add(&vertices, sizeof vertices, 4, kVertexBufferType), uint32_t(kVertexBuffer));
        EXPECT_EQ(add(mIndices, sizeof mIndices, 4, kInertType), uint32_t(kIndices));
        EXPECT_EQ(add(&indices, sizeof indices, 4, kIndexBufferType), uint32_t(kIndexBuffer));
        EXPECT_EQ(add(geometry, sizeof geometry, 4, kGeometryType), uint32_t(kGeometry));
        EXPECT_EQ(add(block, b->size, 4, kRenderStateBlockType), uint32_t(kBlock));
        // The one entry aligned to 16, since the second block inside is placed at a multiple of 16
        // from the list's start.
        EXPECT_EQ(add(list, mListSize, 16, kDrawListType), uint32_t(kDrawList));
        EXPECT_EQ(add(const_cast<uint32_t*>(references), sizeof references, 4, kReferenceListType),
                  uint32_t(kReferenceList));

        std::vector<uint8_t> out;
        core::ArenaContext c;
        core::ArenaContext::Init(&c);
        // Layout runs to its end first; then the sink is set, and the write steps append the image
        // to out piece by piece.
        EXPECT_TRUE(core::ArenaWriter::Begin(&c, arena, 0));
        while (core::ArenaWriter::LayoutStep(&c))
            ;
        EXPECT_EQ(core::ArenaWriter::SetSinkWithUserData(&c, Sink, &out), 1);
        while (core::ArenaWriter::WriteStep(&c))
            ;
        EXPECT_FALSE(c.failed);
        core::ArenaContext::Finish(&c);
        // The objects above were never live: nothing of theirs is released.
        while (arena->EntryCount())
            arena->PopEntry();
        core::Arena::Destroy(arena);
        return out;
    }

    alignas(16) unsigned char mRegistry[4096] = {};
    core::ArenaIdTable::Slot mSlots[64];
    core::ArenaIdTable mTable;
    // 64 + 16 + 4 bytes for the three levels. WriteImage fills them with 1 to 84, so no two are
    // equal and a level read from the wrong offset shows.
    uint8_t mPixels[84] = {};
    float mVertices[9] = {};
    uint16_t mIndices[4] = {};
    uint32_t mListSize = 0;
};

// Loads an image copied to fresh blocks and keeps the arena live until it goes.
struct Loaded
{
    // Runs the loader's steps in order: read the memory needs, prepare the blocks, begin, then fix
    // up until no step is left. An early return leaves result at 0 and arena null, the same
    // outcome as a load refused during the fix-ups.
    explicit Loaded(const std::vector<uint8_t>& image)
    {
        core::ArenaContext::Init(&context);
        core::MemoryRequirement r;
        if (!core::ArenaLoader::ReadRequirement(image.data(), image.size(), &r) ||
            !core::ArenaLoader::Prepare(image.data(), image.size(), core::GetAllocator(), &blocks))
            return;
        if (!core::ArenaLoader::Begin(&context, blocks, r.kinds[0].size, &result))
            return;
        while (core::ArenaLoader::FixupStep(&context))
            ;
        // After a refused load the release steps are run to their end and arena stays null, which
        // the refusal test checks.
        if (result == 0)
            while (core::ArenaLoader::ReleaseStep(&context))
                ;
        else
            arena = context.arena;
    }
    ~Loaded()
    {
        // The arena goes before the blocks, because it and its objects live inside them. After a
        // refused load arena is null here.
        core::ArenaContext::Finish(&context);
        core::Arena::Destroy(arena);
        core::GetAllocator()->Free(&blocks);
    }
    template <class T>
    T* Object(uint32_t index) const
    {
        // Unchecked: T must be the entry's real type, and the load must have succeeded, since
        // arena is null otherwise.
        return static_cast<T*>(arena->EntryObject(index));
    }
    core::ArenaContext context;
    core::MemoryBlocks blocks;
    int result = 0;
    core::Arena* arena = nullptr;
};

// Takes offset and length in bytes, not elements. A null buffer or a failed lock gives an empty
// vector, so the comparison at the caller fails instead of reading through a bad pointer.
template <class Buffer>
std::vector<uint8_t> Contents(Buffer* buffer, uint32_t offset, uint32_t bytes)
{
    void* p = nullptr;
    if (!buffer || buffer->Lock(offset, bytes, &p, D3DLOCK_READONLY) != D3D_OK)
        return {};
    std::vector<uint8_t> out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + bytes);
    buffer->Unlock();
    return out;
}

TEST_F(DriverImageLoadTest, EveryDriverTypeComesBackLive)
{
    const std::vector<uint8_t> image = WriteImage();
    ASSERT_FALSE(image.empty());
    Loaded loaded(image);
    ASSERT_EQ(loaded.result, 1);
    ASSERT_NE(loaded.arena, nullptr);

    auto* raster = loaded.Object<Raster>(kRaster);
    ASSERT_NE(raster->Texture(), nullptr);
    // Level 1 is 2 x 2 pixels of 4 bytes: 16 bytes that start 64 into the pixels, after level 0.
    std::vector<uint8_t> level1(16);
    ASSERT_EQ(raster->GetPixels(level1.data(), 1), 1);
    EXPECT_EQ(level1, std::vector<uint8_t>(mPixels + 64, mPixels + 80));

    auto* declaration = loaded.Object<VertexDeclaration>(kDeclaration);
    EXPECT_NE(declaration->D3DDeclaration(), nullptr);

    auto* vertices = loaded.Object<VertexBuffer>(kVertexBuffer);
    EXPECT_EQ(SlotAs<VertexDeclaration>(vertices->declaration), declaration);
    const auto* v = reinterpret_cast<const uint8_t*>(mVertices);
    // first is where this buffer's vertices begin in the device buffer, so the byte offset is
    // first x 12.
    EXPECT_EQ(Contents(vertices->D3DBuffer(), vertices->first * 12, 36), std::vector<uint8_t>(v, v + 36));

    auto* indices = loaded.Object<IndexBuffer>(kIndexBuffer);
    const auto* i = reinterpret_cast<const uint8_t*>(mIndices);
    EXPECT_EQ(Contents(indices->D3DBuffer(), indices->first * 2, 6), std::vector<uint8_t>(i, i + 6));

    auto* geometry = loaded.Object<Geometry>(kGeometry);
    EXPECT_EQ(geometry->Stream(0), vertices);
    EXPECT_EQ(geometry->Indices(), indices);

    loaded.Object<RenderStateBlock>(kBlock)->Apply();
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u);

    // The draw list was written from one address and loaded at another: its end is kept
    // as an offset from the list, so the walk reaches both entries and the geometry
    // after the second block.
    auto* list = loaded.Object<uint8_t>(kDrawList);
    uint32_t end;
    std::memcpy(&end, list + 180, 4);
    EXPECT_EQ(end, mListSize);
    std::vector<Geometry*> listed;
    ForEachDrawListEntry(list, [&](RenderStateBlock*, Geometry* g) { listed.push_back(g); });
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], nullptr);
    ASSERT_NE(listed[1], nullptr);
    // The geometry in the list and the one stored alone name the same entries, so both must end up
    // with the same live buffers.
    EXPECT_EQ(listed[1]->Stream(0), vertices);
    EXPECT_EQ(listed[1]->Indices(), indices);

    const auto* words = loaded.Object<uint32_t>(kReferenceList);
    EXPECT_EQ(SlotAs<Raster>(words[0]), raster);
    EXPECT_EQ(SlotAs<VertexBuffer>(words[2]), vertices);
    EXPECT_EQ(SlotAs<IndexBuffer>(words[3]), indices);
}

TEST_F(DriverImageLoadTest, EntriesTooSmallForTheirFixupsAreRefused)
{
    const std::vector<uint8_t> good = WriteImage();
    ASSERT_FALSE(good.empty());
    {
        // Shows that the unaltered image loads, so a refusal below comes from the one changed
        // size.
        Loaded check(good);
        ASSERT_EQ(check.result, 1);
    }
    const uint32_t dictionary = Word(good, 48);
    // A dictionary entry takes 24 bytes with its size at byte 8: for kVertices, entry 3, that is
    // dictionary + 72 + 8 = dictionary + 80.
    auto sizeAt = [&](uint32_t entry) { return dictionary + 24 * entry + 8; };
    struct Case
    {
        const char* what;
        uint32_t entry;
        uint32_t size;
    };
    // The data entries are cut just short of what their users read: 80 of 84 pixel bytes, 32 of 36
    // vertex bytes, and 4 index bytes where 3 x 2 = 6 are needed.
    const Case cases[] = {
        {"raster record of 4 bytes", kRaster, 4},
        {"pixels short of the last level", kPixels, 80},
        {"vertices short of the count", kVertices, 32},
        {"indices short of the count", kIndices, 4},
        {"vertex buffer record of 4 bytes", kVertexBuffer, 4},
        {"index buffer record of 4 bytes", kIndexBuffer, 4},
        {"declaration of size 0", kDeclaration, 0},
        {"geometry of size 0", kGeometry, 0},
        {"render-state block of size 0", kBlock, 0},
        {"draw list of size 0", kDrawList, 0},
        {"draw list cut inside its geometry", kDrawList, mListSize - 4},
        {"reference list of size 0", kReferenceList, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // Only the recorded size changes; the object's bytes stay in the image, so the loader has
        // to refuse on the size alone.
        SetWord(bad, sizeAt(c.entry), c.size);
        Loaded loaded(bad);
        EXPECT_EQ(loaded.result, 0) << c.what;
        EXPECT_EQ(loaded.arena, nullptr) << c.what;
    }
}

} // namespace
