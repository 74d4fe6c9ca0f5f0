/*
 * Checks how a render state description is compiled into one contiguous block and what happens
 * when that block is applied, edited, loaded and released. A test fills the description, compiles
 * it into memory of exactly the required size, applies the block and compares the driver's shadow
 * and requested state with the mirror of what the device holds. Overrides outlive Apply: a flush
 * keeps those of the block applied last and puts back the others. The load tests turn a compiled
 * block into its stored form and resolve it through an arena, for which a core must be running.
 */
#include "GraphicsDeviceFixture.h"

#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"

#include <memory>
#include <vector>

using namespace tz::graphics;

namespace {

struct AlignedDeleter
{
    // Memory from aligned_alloc goes back through free, not delete.
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<void, AlignedDeleter>;
// Rounds up to a multiple of 16, as aligned_alloc expects: 84 bytes become 96. The memory is
// filled with 0xAB, so code that counts on zeroed memory shows up.
Buffer Allocate(size_t size)
{
    void* p = std::aligned_alloc(16, (size + 15) & ~size_t(15));
    std::memset(p, 0xAB, (size + 15) & ~size_t(15));
    return Buffer(p);
}

class RenderStateBlockTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        // The registry comes before the shader data, because InitShaderData ends with a default
        // pipeline that can be found in it.
        InitPipelineRegistry();
        InitShaderData();
        ResetDrawState();
        // Room for 4 shader data items; the test that fills them up relies on this number.
        mDescriptionMemory = Allocate(RenderStateDescription::GetSizeRequirements(4).kinds[0].size);
        mDescription = RenderStateDescription::Init(mDescriptionMemory.get(), 0, 4);
    }

    void TearDown() override
    {
        // Blocks are released while the driver still exists, since releasing one also clears the
        // driver's pointers into it.
        for (Buffer& b : mBlocks)
            RenderStateBlock::Release(b.get());
        mDescription->Clear();
        GraphicsDeviceFixture::TearDown();
    }

    // The returned pointer stays good until TearDown: mBlocks owns the memory, and growing the
    // vector moves the owners but not the buffers.
    RenderStateBlock* Compile(const RenderStateDescription* d)
    {
        const uint32_t size = RenderStateBlock::GetSizeRequirements(d).kinds[0].size;
        mBlocks.push_back(Allocate(size));
        RenderStateBlock* b = RenderStateBlock::Compile(mBlocks.back().get(), d);
        // The size computed beforehand must match what Compile wrote exactly; too small an
        // estimate would mean a write past the buffer.
        EXPECT_EQ(b->size, size);
        return b;
    }

    // The value the device holds, as opposed to the value requested from the driver.
    uint32_t DeviceState(uint32_t state) const { return Mirror().renderStates[state]; }

    Buffer mDescriptionMemory;
    RenderStateDescription* mDescription = nullptr;
    std::vector<Buffer> mBlocks;
};

TEST_F(RenderStateBlockTest, ApplySendsOnlyDifferingStatesAndTheNextFlushRestores)
{
    RenderStateDescription* d = mDescription;
    d->SetRenderState(D3DRS_CULLMODE, 1, true);
    d->SetRenderState(D3DRS_ZENABLE, 1, true); // already the device's value
    d->SetPrimitiveType(D3DPT_LINELIST);
    RenderStateBlock* a = Compile(d);
    EXPECT_EQ(a->sections & kSecShaderData, 0u);

    compat::d3d9::ClearCallLog();
    a->Apply();
    // Two states are in the block but one call is made, as ZENABLE already has its value.
    EXPECT_EQ(compat::d3d9::CountCalls("SetRenderState"), 1u);
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), 1u);
    EXPECT_EQ(GetDrawState().primitiveType, int32_t(D3DPT_LINELIST));
    // Bits count from state 7, the lowest render state. CULLMODE is 22, so it is bit 15 of word 0.
    EXPECT_NE(Driver().overrides.render[(D3DRS_CULLMODE - 7) / 32] & (1u << ((D3DRS_CULLMODE - 7) % 32)), 0u);
    EXPECT_NE(Driver().changed & 0x800000u, 0u);
    // This flush follows the block's own Apply, so the override has to survive it.
    FlushRenderStates();
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), 1u);

    // The next block does not override CULLMODE: its flush sends the requested value again.
    Buffer second = Allocate(RenderStateDescription::GetSizeRequirements(1).kinds[0].size);
    RenderStateDescription* d2 = RenderStateDescription::Init(second.get(), 0, 1);
    d2->SetRenderState(D3DRS_ZFUNC, 8, true);
    RenderStateBlock* b = Compile(d2);
    b->Apply();
    EXPECT_EQ(DeviceState(D3DRS_ZFUNC), 8u);
    FlushRenderStates();
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), 2u);
}

TEST_F(RenderStateBlockTest, SectionsItemsTexturesAndEdits)
{
    RenderStateDescription* d = mDescription;
    const float inlineData[4] = {1, 2, 3, 4};
    const float external[4] = {5, 6, 7, 8};
    // Copied into the block on compiling, at the 16-byte alignment asked for.
    ASSERT_TRUE(d->SetShaderData(100, inlineData, 16, 16, 0, 0));
    // With kItemPointer the block keeps the address alone, so the array has to outlive every use
    // of the block.
    ASSERT_TRUE(d->SetShaderData(101, external, 16, 4, 0, kItemPointer));
    // Colour and lights are plain fields, so the section bit must be set by hand along with the
    // value. Light slot 3 uses the first light bit shifted by 3.
    d->colour[0] = 0.5f;
    d->sections |= kSecColour;
    Light light{};
    InitLight(&light, 1);
    d->lights[3] = &light;
    d->sections |= kSecLight0 << 3;
    d->SetTextureStageState(0, D3DTSS_COLOROP, 4);
    d->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    d->SetRenderState(D3DRS_CULLMODE, 3, false);
    RenderStateBlock* b = Compile(d);

    EXPECT_TRUE(b->HasInlineShaderData(100));
    EXPECT_FALSE(b->HasInlineShaderData(101));
    EXPECT_EQ(b->GetShaderDataPointer(101), external);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b->GetShaderDataPointer(100)) % 16, 0u);

    // Set after compiling: the block was built with linear filtering, and the change to
    // anisotropic is made as it is applied.
    SetAnisotropicFiltering(true);
    b->Apply();
    EXPECT_EQ(Driver().shaderData[100], b->GetShaderDataPointer(100));
    EXPECT_EQ(Driver().shaderData[101], external);
    // Item 100 is bit 4 of word 3, as 100 = 3 * 32 + 4.
    EXPECT_NE(Driver().shaderDataPending[100 / 32] & (1u << (100 % 32)), 0u);
    EXPECT_EQ(Driver().shadow.ff.colour[0], 0.5f);
    EXPECT_EQ(Driver().shadow.ff.lights[3], &light);
    // The light was initialised with 1 and is counted in group 1.
    EXPECT_EQ(GetLightGroups().count[1], 1u);
    EXPECT_EQ(Mirror().stageStates[0][D3DTSS_COLOROP], 4u);
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_MAGFILTER], D3DTEXF_ANISOTROPIC);
    const uint32_t changed = Driver().changed;
    // The whole mask is compared, so one missing bit fails the check.
    EXPECT_EQ(changed & (0x8u | 0x10u | 0x200u | 0x1000000u | 0x2000000u), 0x8u | 0x10u | 0x200u | 0x1000000u | 0x2000000u);

    // Edits in place.
    b->SetRenderState(D3DRS_ZFUNC, 1); // not in the list: nothing changes
    b->SetRenderState(D3DRS_CULLMODE, 1);
    const float replacement[4] = {9, 9, 9, 9};
    // The replacement is 16 bytes long although 64 are announced; the copy stays inside the array
    // because it stops at the item's 16.
    b->SetShaderData(100, replacement, 64); // copies at most the item's length
    float copy[4];
    EXPECT_TRUE(b->CopyShaderData(100, copy));
    EXPECT_EQ(copy[3], 9.0f);
    b->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    compat::d3d9::ClearCallLog();
    Driver().shadow.renderStates[D3DRS_ZFUNC] = 4;
    b->Apply();
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), 1u);
    // Anisotropic filtering is still on, yet point filtering is left as it is.
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_MAGFILTER], D3DTEXF_POINT);
    // The one call is CULLMODE. ZFUNC was refused by the edit above, so Apply does not send it.
    EXPECT_EQ(compat::d3d9::CountCalls("SetRenderState"), 1u);

    // Release clears the current pointers into the block.
    RenderStateBlock::Release(b);
    // Item 100 pointed into the block and would dangle, so it is cleared. Item 101 points at the
    // caller's array and stays.
    EXPECT_EQ(Driver().shaderData[100], nullptr);
    EXPECT_EQ(Driver().shaderData[101], external);
    // Switched off again so that the setting does not carry over into later tests.
    SetAnisotropicFiltering(false);
}

// A block's textures reach the device when it is applied, and become the stages' newest words,
// which is what a shader's "texture bound" condition reads; a stage the block sets to no
// texture is emptied on the device too.
TEST_F(RenderStateBlockTest, ApplyBindsItsTexturesOnTheDevice)
{
    // Raw storage in which Init builds the raster records; the device textures live elsewhere.
    alignas(4) unsigned char storage[2][32];
    Raster* kept = Raster::Init(storage[0], 4, 4, 1, kRasterTexture, D3DFMT_A8R8G8B8);
    Raster* tiles = Raster::Init(storage[1], 8, 8, 1, kRasterTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(tiles, nullptr);
    // Puts a texture on stage 0 first, so that there is something for the block to remove.
    ForceTexture(0, kept);
    ASSERT_EQ(Mirror().textures[0], kept->Texture());

    RenderStateDescription* d = mDescription;
    // Setting null is an override of its own, different from leaving the stage out of the
    // description.
    d->SetTexture(0, nullptr);
    d->SetTexture(2, tiles);
    RenderStateBlock* b = Compile(d);
    ASSERT_EQ(b->GetTexture(2), tiles);

    compat::d3d9::ClearCallLog();
    b->Apply();
    EXPECT_EQ(compat::d3d9::CountCalls("SetTexture"), 2u);
    EXPECT_EQ(Mirror().textures[2], tiles->Texture());
    EXPECT_EQ(Mirror().textures[0], nullptr);
    EXPECT_EQ(Driver().shadow.textures[2], tiles);
    EXPECT_EQ(Driver().requested.textures[2], tiles);
    EXPECT_EQ(Driver().requested.textures[0], nullptr);
    // Stages 0 and 2 are bits 0 and 2, together 0x5; the emptied stage counts as overridden too.
    EXPECT_EQ(Driver().overrides.textures & 0x5u, 0x5u);

    // Applied again, nothing differs from what the device holds: no call.
    compat::d3d9::ClearCallLog();
    b->Apply();
    EXPECT_EQ(compat::d3d9::CountCalls("SetTexture"), 0u);
    // The flush after the draw keeps the block's texture bound.
    FlushRenderStates();
    EXPECT_EQ(Mirror().textures[2], tiles->Texture());
    kept->Release();
    tiles->Release();
}

TEST_F(RenderStateBlockTest, VisitShaderDataIdsWalksTheListAndReturnsItsEnd)
{
    RenderStateBlock* plain = Compile(mDescription);
    std::vector<uint32_t> ids;
    // The lambda captures nothing, so the vector reaches it through the context pointer.
    auto collect = [](void* context, uint32_t id) { static_cast<std::vector<uint32_t>*>(context)->push_back(id); };
    // With no shader data there is no list to walk, and the block's own address comes back instead
    // of an end.
    EXPECT_EQ(plain->VisitShaderDataIds(collect, &ids), reinterpret_cast<const uint8_t*>(plain));
    EXPECT_TRUE(ids.empty());

    const float inlineData[4] = {1, 2, 3, 4};
    const float external[4] = {5, 6, 7, 8};
    ASSERT_TRUE(mDescription->SetShaderData(100, inlineData, 16, 16, 0, 0));
    ASSERT_TRUE(mDescription->SetShaderData(101, external, 16, 4, 0, kItemPointer));
    RenderStateBlock* b = Compile(mDescription);
    // Items from byte 32: head 32-39, inline data aligned to 48-63, head 64-71, pointer word
    // 72-75, end record 76-83.
    EXPECT_EQ(b->VisitShaderDataIds(collect, &ids), reinterpret_cast<const uint8_t*>(b) + 84);
    EXPECT_EQ(ids, (std::vector<uint32_t>{100, 101}));
}

TEST_F(RenderStateBlockTest, DescriptionItemsReuseOrReplaceTheirCopies)
{
    RenderStateDescription* d = mDescription;
    const uint8_t bytes[32] = {1};
    ASSERT_TRUE(d->SetShaderData(7, bytes, 16, 4, 0, 0));
    // The item owns this copy; its address shows below whether the copy was reused.
    void* first = d->Items()[0].data;
    ASSERT_TRUE(d->SetShaderData(7, bytes, 8, 4, 0, 0)); // shorter: reused
    EXPECT_EQ(d->Items()[0].data, first);
    EXPECT_EQ(d->Items()[0].length, 8);
    ASSERT_TRUE(d->SetShaderData(7, bytes, 6, 4, 0, kItemPointer)); // a pointer over a copy
    // The item now holds the caller's address, so bytes must stay alive while the description uses
    // it.
    EXPECT_EQ(d->Items()[0].data, bytes);
    // Together with item 7 these three fill the four places.
    for (uint32_t id = 8; id < 11; ++id)
        EXPECT_TRUE(d->SetShaderData(id, bytes, 4, 4, 0, kItemPointer));
    EXPECT_FALSE(d->SetShaderData(20, bytes, 4, 4, 0, kItemPointer)); // no free item

    d->SetRenderState(D3DRS_CULLMODE, 1, true);
    // Setting the state again with false clears its flag bit but keeps it in the mask, so it
    // remains part of the description.
    d->SetRenderState(D3DRS_CULLMODE, 1, false);
    const uint32_t bit = 1u << ((D3DRS_CULLMODE - 7) % 32);
    EXPECT_NE(d->renderStateMask[0] & bit, 0u);
    EXPECT_EQ(d->renderStateFlags[0] & bit, 0u);
}

TEST_F(RenderStateBlockTest, EqualDeclarationByValueMarksNoChange)
{
    const VertexElementDescription elements[2] = {{0, 2, 0, 0}, {1, 1, 0, 0}};
    Buffer m1 = Allocate(VertexDeclaration::SizeFor(2));
    VertexDeclaration* current = VertexDeclaration::Init(m1.get(), 2, elements);
    ASSERT_NE(current, nullptr);
    mDescription->SetDeclaration(current, 1);
    RenderStateBlock* b = Compile(mDescription); // compiling forgets a current source
    // Bound after compiling, because compiling would have made the driver forget it.
    BindVertexDeclaration(current);
    Driver().changed = 0;
    b->Apply();
    EXPECT_EQ(Driver().changed & 0x100004u, 0u);
    // The block's copy becomes current even though no change is marked, so from here on the driver
    // points into the block.
    EXPECT_EQ(Driver().shadow.declaration, reinterpret_cast<VertexDeclaration*>(reinterpret_cast<uint8_t*>(b) + kBlockDataOffset));

    const VertexElementDescription other[1] = {{0, 2, 0, 0}};
    Buffer m2 = Allocate(VertexDeclaration::SizeFor(1));
    VertexDeclaration* different = VertexDeclaration::Init(m2.get(), 1, other);
    BindVertexDeclaration(different);
    Driver().changed = 0;
    b->Apply();
    // A declaration that differs in content marks both bits.
    EXPECT_EQ(Driver().changed & 0x100004u, 0x100004u);
    // The order matters: the block is released before its buffer is freed, and clearing mBlocks
    // leaves TearDown nothing to release twice. The current declaration is then forgotten before
    // both originals go.
    RenderStateBlock::Release(b);
    mBlocks.clear();
    ForgetVertexDeclaration();
    different->Release();
    current->Release();
}

// Loading a stored block: references resolve through the arena being loaded.
class RenderStateBlockLoadTest : public RenderStateBlockTest
{
protected:
    void SetUp() override
    {
        mTable.Init(mSlots, 64);
        ASSERT_TRUE(tz::core::Initialize(mRegistry, sizeof mRegistry, &mTable));
        RenderStateBlockTest::SetUp();
        // Gives the arena 1024 zeroed words; mArena lives inside this vector, which must not be
        // resized afterwards.
        std::vector<uint32_t>(1024).swap(mArenaStorage);
        void* manifest = reinterpret_cast<uint8_t*>(mArenaStorage.data()) + tz::core::kArenaHeaderSize;
        ASSERT_TRUE(tz::core::Arena::BuildManifest(manifest, 0, nullptr, 0, nullptr));
        tz::core::MemoryBlocks b;
        b.blocks[0] = mArenaStorage.data();
        mArena = tz::core::Arena::Create(b, 4, false, 9, manifest, {}, &mTable);
        ASSERT_NE(mArena, nullptr);
        InitLight(&mLight, 1);
        tz::core::MemoryBlocks object;
        object.blocks[0] = &mLight;
        tz::core::MemoryRequirement r;
        r.kinds[0] = {sizeof mLight, 4};
        // Stored blocks name the light by this reference, and loading has to turn it back into the
        // address of mLight.
        mLightReference = mArena->AddObject(object, r, 0);
        mContext.arena = mArena;
    }
    void TearDown() override
    {
        // Blocks are released first, then the arena whose objects they may refer to, and the core
        // last.
        RenderStateBlockTest::TearDown();
        tz::core::Arena::Destroy(mArena);
        tz::core::Shutdown();
    }

    alignas(16) unsigned char mRegistry[4096] = {};
    tz::core::ArenaIdTable::Slot mSlots[64];
    tz::core::ArenaIdTable mTable;
    std::vector<uint32_t> mArenaStorage;
    tz::core::Arena* mArena = nullptr;
    Light mLight{};
    uint32_t mLightReference = 0;
    tz::core::ArenaContext mContext;
};

TEST_F(RenderStateBlockLoadTest, UnresolvableLightKeepsTheFollowingSectionsInPlace)
{
    Pipeline pipeline{};
    InitPipeline(&pipeline, 0x4242, 0, 0, 0, 0, 0x300, 0, 0x300);
    // Stands in for both lights while compiling, so that the block is laid out with two light
    // words to overwrite.
    Light placeholder{};
    RenderStateDescription* d = mDescription;
    d->lights[0] = &placeholder;
    d->lights[1] = &placeholder;
    d->sections |= kSecLight0 | kSecLight0 << 1 | kSecColour | kSecPipeline;
    d->pipeline = &pipeline;
    d->colour[1] = 0.25f;
    d->SetRenderState(D3DRS_CULLMODE, 1, true);
    RenderStateBlock* b = Compile(d);

    // Turn the live block into its stored form: references and a stored pipeline id.
    // The light words follow the 16 bytes of the colour.
    auto* words = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(b) + kBlockDataOffset + 16);
    // Compiling put live slots in these words. They are released before being overwritten, since
    // their numbers are lost afterwards.
    ReleaseSlot(words[0]);
    ReleaseSlot(words[1]);
    words[0] = 0x3FFFFF; // resolves to nothing
    words[1] = mLightReference;
    ReleaseSlot(b->pipeline);
    b->pipeline = 0x4242;
    mContext.currentSize = b->size;

    // A light that cannot be resolved does not fail the load; it becomes null.
    ASSERT_EQ(RenderStateBlock::Load(b, &mContext), 1);
    b->Apply();
    EXPECT_EQ(Driver().shadow.ff.lights[0], nullptr);
    // Light 0 still takes up its word. If it were skipped, light 1 and the sections behind it
    // would be read one word off.
    EXPECT_EQ(Driver().shadow.ff.lights[1], &mLight);
    EXPECT_EQ(Driver().shadow.ff.colour[1], 0.25f);
    EXPECT_EQ(Driver().shadow.ff.pipeline, &pipeline);
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u);

    // A stored block whose size runs past its entry is refused.
    mContext.currentSize = b->size - 4;
    EXPECT_EQ(RenderStateBlock::Load(b, &mContext), 0);
    // The pipeline is a local variable, so it is taken out of the current state and the registry
    // before it goes out of scope.
    SetPipeline(nullptr);
    RemovePipeline(0x4242);
}

} // namespace
