// Material containers from arena images in a package: an image made with the core's own
// arena writer comes back as elements in dictionary order whose states apply; saved
// states load again in their order; anything that is not a whole image loads nothing.
#include "graphics/core/materials/ArenaContainerSource.h"

#include "graphics/core/materials/tests/CompiledBlock.h"
#include "graphics/core/materials/tests/MemoryPackage.h"

#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/ArenaWriter.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <cstring>
#include <vector>

using namespace Materials;
using MaterialTest::cBlock;
using MaterialTest::cMemoryPackage;

namespace {

constexpr uint32_t kInertType = 0x20021; // no callbacks: its bytes load as they are

// One key serves all the tests: images are placed under it by hand or by SaveStates, then loaded
// from it.
const Zo::ResourceKey kKey{3, kContainerType, 0x40212001u};

// Joins a container source to a package held in memory, so a test can place any bytes under a key
// and see what loads. Mirror() from the device fixture shows which render states an applied block
// has set.
class ArenaContainerSourceTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(EnsureArenaCore());
        // The type must be registered before an image that names it is built or loaded.
        ASSERT_NE(tz::core::TypeRegistry::FindOrAdd(kInertType), nullptr);
        mSource.mPackage = &mPackage;
    }

    // An arena of id 0x51 holding a 4-byte inert object, then a block setting the cull
    // mode to 3, written by the core's writer.
    std::vector<uint8_t> HandImage()
    {
        cBlock block(D3DRS_CULLMODE, 3);
        EXPECT_NE(block.mBlock, nullptr);
        // Static, so the object the arena points to does not depend on the stack frame. The
        // alignment matches the 4 that add() states.
        alignas(4) static uint32_t word = 0xA1B2C3D4u;
        std::vector<uint32_t> storage(256);
        // The manifest is built inside the arena's own storage, directly behind the header, so the
        // 1024 bytes must hold the header, the manifest and the dictionary for two entries.
        uint8_t* manifest = reinterpret_cast<uint8_t*>(storage.data()) + tz::core::kArenaHeaderSize;
        // Both types that are added below have to be listed here.
        const uint32_t types[] = {kInertType, tz::graphics::kRenderStateBlockType};
        EXPECT_TRUE(tz::core::Arena::BuildManifest(manifest, 2, types, 0, nullptr));
        tz::core::ArenaIdTable::Slot slots[4];
        tz::core::ArenaIdTable table(slots, 4);
        tz::core::MemoryBlocks arenaBlocks;
        arenaBlocks.blocks[0] = storage.data();
        tz::core::Arena* arena = tz::core::Arena::Create(arenaBlocks, 2, false, 0x51, manifest, {}, &table);
        EXPECT_NE(arena, nullptr);
        if (!arena || !block.mBlock)
            return {};
        // Lists an existing object at its present address and returns its entry index.
        auto add = [&](void* object, uint32_t size, uint32_t type) {
            tz::core::MemoryBlocks b;
            b.blocks[0] = object;
            tz::core::MemoryRequirement r;
            r.kinds[0] = {size, 4};
            return arena->AddObject(b, r, type);
        };
        // The order of these two calls is the dictionary order that the load test checks: inert
        // object at 0, state at 1.
        EXPECT_EQ(add(&word, 4, kInertType), 0u);
        EXPECT_EQ(add(block.mBlock, block.mBlock->size, tz::graphics::kRenderStateBlockType), 1u);
        std::vector<uint8_t> out;
        tz::core::ArenaContext c;
        tz::core::ArenaContext::Init(&c);
        // The writer runs in two phases, each stepped until it returns false: the layout first,
        // then the output through the sink. The failed flag is read before Finish closes the
        // context.
        EXPECT_TRUE(tz::core::ArenaWriter::Begin(&c, arena, 0));
        while (tz::core::ArenaWriter::LayoutStep(&c))
            ;
        EXPECT_EQ(tz::core::ArenaWriter::SetSinkWithUserData(
                      &c,
                      [](const void* data, uint32_t length, uint32_t filler, void* user) {
                          // The filler counts zero bytes that go in front of the data: filler 12
                          // with length 4 appends 16 bytes. A call may carry filler alone, and
                          // then the data pointer is not touched.
                          auto* o = static_cast<std::vector<uint8_t>*>(user);
                          o->insert(o->end(), filler, uint8_t(0));
                          if (length)
                              o->insert(o->end(), static_cast<const uint8_t*>(data),
                                        static_cast<const uint8_t*>(data) + length);
                      },
                      &out),
                  1);
        while (tz::core::ArenaWriter::WriteStep(&c))
            ;
        EXPECT_FALSE(c.failed);
        tz::core::ArenaContext::Finish(&c);
        // The arena lists objects that it did not create, so its entries are taken out before it
        // is destroyed.
        while (arena->EntryCount())
            arena->PopEntry();
        tz::core::Arena::Destroy(arena);
        return out;
    }

    // Declared before mSource, which points to it, so that the package is destroyed after the
    // source.
    cMemoryPackage mPackage;
    cArenaContainerSource mSource;
};

TEST_F(ArenaContainerSourceTest, ImageLoadsAsElementsInDictionaryOrder)
{
    mPackage.mRecords[kKey] = HandImage();
    ASSERT_FALSE(mPackage.mRecords[kKey].empty());
    IMaterialContainer* container = mSource.LoadContainer(kKey);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetKey(), kKey);
    ASSERT_EQ(container->GetElementCount(), 2u);
    uint32_t type = 0;
    void* object = nullptr;
    ASSERT_TRUE(container->GetElement(0, type, object));
    EXPECT_EQ(type, kInertType);
    // The inert type has no callbacks, so its four bytes must come back exactly as HandImage
    // stored them.
    EXPECT_EQ(*static_cast<const uint32_t*>(object), 0xA1B2C3D4u);
    ASSERT_TRUE(container->GetElement(1, type, object));
    EXPECT_EQ(type, kCompiledStateType);
    static_cast<tz::graphics::RenderStateBlock*>(object)->Apply();
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 3u);
    // Index 2 equals the element count, the first index past the end.
    EXPECT_FALSE(container->GetElement(2, type, object));
    // A result of 0 shows that the test held the last reference, so the container and its arena
    // are gone before the second load.
    EXPECT_EQ(container->Release(), 0);
    // The arena's id is free again: the same image loads a second time.
    container = mSource.LoadContainer(kKey);
    ASSERT_NE(container, nullptr);
    container->Release();
}

TEST_F(ArenaContainerSourceTest, WhatIsNotAWholeImageLoadsNothing)
{
    const std::vector<uint8_t> good = HandImage();
    // The cases below cut and change this image; at more than 200 bytes, the 152-byte prefix is
    // sure to be an incomplete part of it.
    ASSERT_GT(good.size(), 200u);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 152)},
        {"last byte missing", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"first byte changed", good},
        {"zeros", std::vector<uint8_t>(good.size(), 0)},
    };
    // Flipping all the bits makes the byte differ whatever its value was. The index is the
    // position of "first byte changed" in the list, so a case inserted before it must move the
    // index too.
    cases[3].bytes[0] ^= 0xFF;
    for (const Case& c : cases)
    {
        mPackage.mRecords[kKey] = c.bytes;
        IMaterialContainer* container = mSource.LoadContainer(kKey);
        EXPECT_EQ(container, nullptr) << c.what;
        // Gives back a container that loaded against expectation, so that one failing case does
        // not hold its arena while the next runs.
        if (container)
            container->Release();
    }
    // A missing record is a different case from the empty record tried above.
    mPackage.mRecords.clear();
    EXPECT_EQ(mSource.LoadContainer(kKey), nullptr) << "no record";
}

TEST_F(ArenaContainerSourceTest, SavedStatesLoadInTheirOrder)
{
    // The two blocks set different render states, so applying one does not hide the effect of the
    // other in the mirror.
    cBlock wire(D3DRS_FILLMODE, 2);
    cBlock cull(D3DRS_CULLMODE, 1);
    void* states[] = {wire.mBlock, cull.mBlock};
    ASSERT_TRUE(mSource.SaveStates(kKey, &mPackage, states, 2));
    IMaterialContainer* container = mSource.LoadContainer(kKey);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetElementCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        uint32_t type = 0;
        void* object = nullptr;
        ASSERT_TRUE(container->GetElement(i, type, object));
        EXPECT_EQ(type, kCompiledStateType);
        // The container must hold its own copy, not the pointer that was saved.
        EXPECT_NE(object, states[i]);
        static_cast<tz::graphics::RenderStateBlock*>(object)->Apply();
    }
    EXPECT_EQ(Mirror().renderStates[D3DRS_FILLMODE], 2u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u);
    container->Release();

    // No states make an empty container; a null state is refused.
    ASSERT_TRUE(mSource.SaveStates(kKey, &mPackage, nullptr, 0));
    container = mSource.LoadContainer(kKey);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetElementCount(), 0u);
    container->Release();
    // One null among valid states refuses the whole save.
    void* withNull[] = {wire.mBlock, nullptr};
    EXPECT_FALSE(mSource.SaveStates(kKey, &mPackage, withNull, 2));
}

// A state with a texture stage is saved with no texture in it (the drawing code sets its
// raster); it loads with none, not with whatever the arena's first entry is, and applied it
// empties the stage. A state holding a live texture cannot be saved: the texture would not be
// found again on loading.
TEST_F(ArenaContainerSourceTest, SavedTexturesLoadAsReferences)
{
    // Takes entry 0, so a texture reference wrongly resolved to the first entry would give a
    // non-null pointer and be noticed.
    cBlock first(D3DRS_FILLMODE, 2);
    // Vector elements of this type give storage aligned to 16 bytes. Dividing by 16 and adding one
    // rounds up: 40 bytes take 3 chunks, or 48 bytes, and an exact 48 takes 4.
    struct alignas(16) cChunk
    {
        uint8_t mBytes[16];
    };
    std::vector<cChunk> description(tz::graphics::RenderStateDescription::GetSizeRequirements(2).kinds[0].size / 16 + 1);
    auto* d = tz::graphics::RenderStateDescription::Init(description.data(), 0, 2);
    ASSERT_NE(d, nullptr);
    d->SetRenderState(D3DRS_CULLMODE, 1, true);
    // Setting a null texture makes stage 0 part of the state; that is why applying it empties the
    // stage instead of leaving it alone.
    d->SetTexture(0, nullptr);
    std::vector<cChunk> storage(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size / 16 + 1);
    tz::graphics::RenderStateBlock* textured = tz::graphics::RenderStateBlock::Compile(storage.data(), d);
    ASSERT_NE(textured, nullptr);
    // A byte copy of the block, compared after the save to show that saving did not alter the
    // source while dealing with its texture.
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(textured),
                                      reinterpret_cast<const uint8_t*>(textured) + textured->size);

    void* states[] = {first.mBlock, textured};
    ASSERT_TRUE(mSource.SaveStates(kKey, &mPackage, states, 2));
    EXPECT_EQ(std::memcmp(before.data(), textured, before.size()), 0) << "the saved state itself is not changed";
    IMaterialContainer* container = mSource.LoadContainer(kKey);
    ASSERT_NE(container, nullptr);
    uint32_t type = 0;
    void* object = nullptr;
    ASSERT_TRUE(container->GetElement(1, type, object));
    auto* loaded = static_cast<tz::graphics::RenderStateBlock*>(object);
    EXPECT_EQ(loaded->GetTexture(0), nullptr);

    alignas(4) unsigned char rasterStorage[32];
    tz::graphics::Raster* raster =
        tz::graphics::Raster::Init(rasterStorage, 4, 4, 1, tz::graphics::kRasterTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(raster, nullptr);
    // Stage 0 must hold a texture before Apply, or finding it empty afterwards would prove
    // nothing.
    tz::graphics::ForceTexture(0, raster);
    ASSERT_NE(Mirror().textures[0], nullptr);
    loaded->Apply();
    EXPECT_EQ(Mirror().textures[0], nullptr);
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u);
    container->Release();

    // The states array already points to this block, so the same save is now tried with a live
    // texture. The records are cleared first, so a count of 0 shows that the refused save wrote
    // nothing.
    textured->SetTexture(0, raster);
    mPackage.mRecords.clear();
    EXPECT_FALSE(mSource.SaveStates(kKey, &mPackage, states, 2));
    EXPECT_EQ(mPackage.mRecords.count(kKey), 0u);
    EXPECT_EQ(textured->GetTexture(0), raster);
    // The block lets go of the raster before the raster is released, so it keeps no pointer to it.
    textured->SetTexture(0, nullptr);
    raster->Release();
}

} // namespace
