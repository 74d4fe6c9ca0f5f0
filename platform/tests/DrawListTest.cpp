/*
 * Builds a small draw list by hand in aligned storage and checks that validation accepts it, that
 * the walk pairs its blocks with their geometries, and that damaged copies are refused. Build lays
 * out a header, a block, and a second block followed directly by its geometry, then writes the
 * entry count and the end offset into the header. It must run before Valid, which judges the list
 * by the size Build stored.
 */
#include "GraphicsDeviceFixture.h"

#include "platform/src/graphics/core/device/target/dx9/DrawList.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <vector>

using namespace tz::graphics;

namespace {

class DrawListTest : public GraphicsDeviceFixture
{
protected:
    // A list of two entries: a block with render states, then a block with a texture stage
    // and sampler states followed by a geometry of two streams.
    static RenderStateDescription* First(void* memory)
    {
        RenderStateDescription* d = RenderStateDescription::Init(memory, 0, 1);
        d->SetRenderState(D3DRS_CULLMODE, 1, true);
        return d;
    }
    static RenderStateDescription* Second(void* memory)
    {
        RenderStateDescription* d = RenderStateDescription::Init(memory, 0, 1);
        d->SetTexture(0, nullptr);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        return d;
    }

    void Build()
    {
        // One description buffer serves both blocks: the first is compiled before Second writes
        // over it.
        alignas(16) static uint8_t memory[sizeof(RenderStateDescription) + 64];
        uint8_t* base = Base();
        uint32_t pos = kDrawListFirstEntry;
        RenderStateBlock* a = RenderStateBlock::Compile(base + pos, First(memory));
        // The second entry starts on a 16-byte boundary: a block ending at offset 300 would move
        // it to 304. The geometry gets no such rounding and follows its block directly.
        pos = (pos + a->size + 15) & ~15u;
        mSecond = pos;
        RenderStateBlock* b = RenderStateBlock::Compile(base + pos, Second(memory));
        b->sections |= kBlockHasGeometry;
        pos += b->size;
        Geometry::Init(base + pos, 2);
        pos += uint32_t(Geometry::SizeFor(2));
        const uint32_t count = 2;
        std::memcpy(base + 4, &count, 4);
        std::memcpy(base + 180, &pos, 4);
        mSize = pos;
    }

    // Rounds up, using at most 15 of the 1024 bytes, so the list is aligned even if the fixture
    // object itself was allocated on a smaller boundary.
    uint8_t* Base() { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mStorage) + 15) & ~uintptr_t(15)); }
    bool Valid() { return ValidateDrawList(Base(), mSize); }

    size_t mSize = 0;
    alignas(16) uint8_t mStorage[1024] = {};
    uint32_t mSecond = 0;
};

TEST_F(DrawListTest, ValidListWalksBlocksAndGeometry)
{
    Build();
    ASSERT_TRUE(Valid());
    std::vector<bool> geometry;
    ForEachDrawListEntry(Base(), [&](RenderStateBlock*, Geometry* g) { geometry.push_back(g != nullptr); });
    EXPECT_EQ(geometry, (std::vector<bool>{false, true}));
    ReleaseDrawList(Base());
    uint32_t count;
    std::memcpy(&count, Base() + 4, 4);
    EXPECT_EQ(count, 0u);
}

TEST_F(DrawListTest, MalformedListsAreRefused)
{
    struct Case
    {
        const char* what;
        void (*spoil)(uint8_t* base, uint32_t second, size_t size);
    };
    const Case cases[] = {
        {"size word 0", [](uint8_t* b, uint32_t second, size_t) { std::memset(b + second, 0, 4); }},
        {"count too small", [](uint8_t* b, uint32_t, size_t) { b[4] = 1; }},
        {"count too large", [](uint8_t* b, uint32_t, size_t) { b[4] = 3; }},
        {"end past the bytes", [](uint8_t* b, uint32_t, size_t size) { const uint32_t e = uint32_t(size) + 16; std::memcpy(b + 180, &e, 4); }},
        {"geometry of too many streams", [](uint8_t* b, uint32_t second, size_t) {
             // The block's first word is its size, which leads to the geometry behind it; the
             // stream count is at byte 16 there.
             uint32_t s;
             std::memcpy(&s, b + second, 4);
             const uint32_t n = 1000;
             std::memcpy(b + second + s + 16, &n, 4);
         }},
        {"render-state word index 7", [](uint8_t* b, uint32_t, size_t) {
             // The first block's list starts after its 28 bytes of override masks.
             const uint32_t w = 7;
             std::memcpy(b + kDrawListFirstEntry + kBlockDataOffset + 28, &w, 4);
         }},
    };
    for (const Case& c : cases)
    {
        // Rebuilt per case and found valid first, so a refusal can come only from the one spoiled
        // field.
        std::memset(mStorage, 0, sizeof mStorage);
        Build();
        ASSERT_TRUE(Valid());
        c.spoil(Base(), mSecond, mSize);
        EXPECT_FALSE(Valid()) << c.what;
    }
    // 100 bytes do not even reach the end offset at byte 180.
    EXPECT_FALSE(ValidateDrawList(Base(), 100));
    EXPECT_FALSE(ValidateDrawList(nullptr, 400));
}

} // namespace
