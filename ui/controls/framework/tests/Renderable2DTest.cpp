/*
 * Follows drawing data from the builder, through a finished renderable, to the iterator that
 * replays its commands. The builder gathers commands, vertices and glyph batches along with
 * references to images and font pages, and Finish moves them into one memory block or drops them
 * all. Replay fills in glyph texture coordinates from the shared atlas, and does so again when the
 * atlas generation changes. Startup has to come before this work and is counted, so each call
 * needs its own Shutdown. The last part checks how that pair opens and closes the render services.
 */
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/IRenderState.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/tests/FreeTypeGlyphPage.h"

#include "text/layout/GlyphCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace Zo::AxlWin {
namespace {

using Testing::cFreeTypeGlyphPage;

struct cCountedTexture final : ITexture
{
    // The texture lives on a test's stack, so Release only counts and never deletes.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
    int32_t mCount = 0;
};

class Renderable2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mCache = std::make_unique<ZoText::MemoryGlyphCache>(nullptr, 8);
        // The atlas size has to be set before Startup, which makes the atlas image from this
        // cache.
        mCache->SetOption(ZoText::GlyphCache::kOptionDefaultSize, int32_t(mAtlasSize));
        ASSERT_TRUE(Startup(mCache.get()));
    }
    void TearDown() override
    {
        Shutdown();
        // The heap hook is static and outlives the fixture, so a test that replaced it would
        // otherwise change the allocations of later tests.
        Renderable2DMemoryManager::sHeapAllocate = [](size_t size) { return std::malloc(size); };
    }
    static Vertex2D V(float x, float y) { return {x, y, 0xFFFFFFFFu, 0.0f, 0.0f}; }
    // One glyph quad of size w x h at (x, y) from page with glyph id.
    void AddGlyph(Renderable2DBuilder& b, ZoText::IFont* page, uint16_t id, float x, float y, float w, float h,
                  float clipLeft = 0.0f, float clipTop = 0.0f)
    {
        b.BeginCommand(kPrimQuads, GetGlyphAtlasImage());
        // The batch owns one reference to its page, taken here because AddGlyphBatch is handed the
        // bare pointer.
        page->AddRef();
        // The counts are read before anything is added, so they are the indexes of this glyph's
        // first vertex and first record. The 1 is the number of glyphs, and the last 0 is the
        // atlas generation, which replay fills in.
        b.AddGlyphBatch({page, b.VertexCount(), b.GlyphRecordCount(), 1, 0});
        b.AddGlyphRecord({id, clipLeft, clipTop});
        // The corners run from top left to top right, bottom right and bottom left. Tests that
        // read the texture coordinates rely on vertex 2 being the far corner.
        b.AddVertex(V(x, y));
        b.AddVertex(V(x + w, y));
        b.AddVertex(V(x + w, y + h));
        b.AddVertex(V(x, y + h));
        b.EndVertices(4);
    }

    // The tests repeat this number as the texel size 1 / 256 and as the expected image width, so
    // they have to change with it.
    uint32_t mAtlasSize = 256;
    std::unique_ptr<ZoText::MemoryGlyphCache> mCache;
};

TEST_F(Renderable2DTest, PackingPutsEveryArrayInOneBlock)
{
    // 5 commands of 16 bytes = 80; + 7 vertices of 20 = 220, rounded to 224; no glyphs.
    const auto p = Renderable2DBuilder::PackingFor(5, 7, 0, 0);
    EXPECT_EQ(p.mVertices, 80u);
    EXPECT_EQ(p.mBatches, 224u);
    EXPECT_EQ(p.mTotal, 224u);
    // Two batches of 24 and three records of 12: 224 + 48 = 272, then 36 more.
    const auto q = Renderable2DBuilder::PackingFor(5, 7, 2, 3);
    EXPECT_EQ(q.mRecords, 272u);
    // The total is not rounded up, unlike the end of the vertices: 272 + 3 * 12 stays 308.
    EXPECT_EQ(q.mTotal, 308u);

    Renderable2DBuilder b;
    // No two neighbours are of the same kind, so nothing merges and five commands remain. The
    // counts add up to 7 vertices, and vertex 3 is the first one of command 2, which is why its x
    // is 2.
    const uint32_t kinds[] = {kPrimLines, kPrimTriangles, kPrimLines, kPrimQuads, kPrimLines};
    const uint32_t counts[] = {2, 1, 2, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        b.BeginCommand(kinds[i], nullptr);
        for (uint32_t k = 0; k < counts[i]; ++k)
            b.AddVertex(V(float(i), float(k)));
        b.EndVertices(counts[i]);
    }
    ASSERT_EQ(b.CommandCount(), 5u);
    Renderable2D* r = b.Finish();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(GetRenderableMemory()->IsLarge(r->mpBlock));
    EXPECT_EQ(r->mpCommandsEnd - r->mpCommandsBegin, 5);
    EXPECT_EQ(r->mpVerticesEnd - r->mpVerticesBegin, 7);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(r->mpVerticesBegin) - static_cast<uint8_t*>(r->mpBlock), 80);
    EXPECT_EQ(r->mpVerticesBegin[3].mX, 2.0f);
    EXPECT_EQ(r->mpCommandsBegin[3].mKind, kPrimQuads);
    EXPECT_EQ(b.CommandCount(), 0u);
    // A finished renderable already has a count of one. Taking a reference and releasing it brings
    // the count back to one, and that is what returns it to the pool.
    r->AddRef();
    r->Release();
}

TEST_F(Renderable2DTest, SameKindAndTextureExtendOneCommandAndEmptyCommandsGo)
{
    cCountedTexture texture;
    Image image(&texture, 8, 8, 0, 0, 1, 1, 0);
    image.AddRef(); // the test's
    Renderable2DBuilder b;
    b.BeginCommand(kPrimQuads, &image);
    b.EndVertices(4);
    b.BeginCommand(kPrimQuads, &image);
    b.EndVertices(4);
    // The second BeginCommand finds the same kind and image, so it extends the open command to 4 +
    // 4 = 8 and keeps no further reference. The image's count is 2: one for the test and one for
    // the command.
    EXPECT_EQ(b.CommandCount(), 1u);
    EXPECT_EQ(b.Commands()[0].mCount, 8u);
    EXPECT_EQ(image.RefCount(), 2);
    b.BeginCommand(kPrimTriangles, &image);
    EXPECT_EQ(image.RefCount(), 3);
    // A command that ends with no vertices is removed, and its image reference goes with it: 3
    // back to 2.
    b.EndVertices(0);
    EXPECT_EQ(b.CommandCount(), 1u);
    EXPECT_EQ(image.RefCount(), 2);
    b.Clear();
    EXPECT_EQ(image.RefCount(), 1);
}

TEST_F(Renderable2DTest, AnEmptyBuilderGivesARenderableWithoutBlock)
{
    Renderable2DBuilder b;
    Renderable2D* r = b.Finish();
    // Empty input still gives a renderable. Null is kept for a block that could not be had.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mpBlock, nullptr);
    EXPECT_EQ(r->mpCommandsBegin, r->mpCommandsEnd);
    EXPECT_EQ(r->mpVerticesBegin, r->mpVerticesEnd);
    EXPECT_EQ(r->mpBatchesBegin, r->mpBatchesEnd);
    EXPECT_EQ(r->mpRecordsBegin, r->mpRecordsEnd);
    Renderable2DIterator it;
    BeginIteration(it, r);
    CommandInfo info;
    EXPECT_FALSE(NextCommand(it, info, false));
    r->AddRef();
    r->Release();
}

TEST_F(Renderable2DTest, ReleasedToTheLastReferenceItIsPooledAndLetsItsTexturesGo)
{
    cCountedTexture texture;
    Image image(&texture, 8, 8, 0, 0, 1, 1, 0);
    image.AddRef();
    Renderable2DBuilder b;
    b.BeginCommand(kPrimQuads, &image);
    for (int i = 0; i < 4; ++i)
        b.AddVertex(V(0, 0));
    b.EndVertices(4);
    Renderable2D* r = b.Finish();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(image.RefCount(), 2) << "the renderable holds the builder's reference";
    const uint32_t pooled = PooledRenderables();
    const uint32_t handedOut = HandedOutRenderables();
    EXPECT_EQ(r->AddRef(), 2); // a display list's
    // The count falls to one, not zero, and this is the point where the image is released and the
    // object goes back to the pool.
    EXPECT_EQ(r->Release(), 1);
    EXPECT_EQ(image.RefCount(), 1);
    EXPECT_EQ(PooledRenderables(), pooled + 1);
    EXPECT_EQ(HandedOutRenderables(), handedOut - 1);
    EXPECT_EQ(r->mpBlock, nullptr);
    // The next batch reuses it.
    Renderable2DBuilder b2;
    // The pool hands out the same object, so r is in use again and has to be returned once more
    // below.
    EXPECT_EQ(b2.Finish(), r);
    r->AddRef();
    r->Release();
}

TEST_F(Renderable2DTest, FinishWithoutABlockDropsEverythingAndMakesNothing)
{
    cCountedTexture texture;
    Image image(&texture, 8, 8, 0, 0, 1, 1, 0);
    image.AddRef();
    cFreeTypeGlyphPage page(12);
    Renderable2DMemoryManager::sHeapAllocate = [](size_t) -> void* { return nullptr; };
    Renderable2DBuilder b;
    // More than the large blocks hold, so only the heap could give the block.
    b.BeginCommand(kPrimQuads, &image);
    for (int i = 0; i < 200; ++i)
        b.AddVertex(V(float(i), 0));
    // With the glyph's four there are 204 vertices, and at 20 bytes each they take 4080 bytes, far
    // past the 2048 that already goes to the heap.
    b.EndVertices(200);
    AddGlyph(b, &page, page.GlyphOf(u'A'), 0, 0, 8, 8);
    EXPECT_EQ(page.mCount, 2);
    const uint32_t handedOut = HandedOutRenderables();
    // The failure undoes everything: image and page are back to the test's own reference, and no
    // renderable stays handed out.
    EXPECT_EQ(b.Finish(), nullptr);
    EXPECT_EQ(image.RefCount(), 1);
    EXPECT_EQ(page.mCount, 1);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(HandedOutRenderables(), handedOut);
}

TEST_F(Renderable2DTest, MemoryBlocksComeFromTheStacksBySize)
{
    Renderable2DMemoryManager m;
    EXPECT_EQ(m.Allocate(0), nullptr);
    // 127 and 128 sit on either side of the limit between small and large blocks. Free gets no
    // size, only the pointer, and still has to return each block to where it came from.
    void* small = m.Allocate(127);
    void* large = m.Allocate(128);
    void* heap = m.Allocate(2048);
    EXPECT_TRUE(m.IsSmall(small));
    EXPECT_TRUE(m.IsLarge(large));
    EXPECT_FALSE(m.IsSmall(heap) || m.IsLarge(heap));
    m.Free(small);
    m.Free(large);
    m.Free(heap);
    EXPECT_EQ(m.FreeSmall(), Renderable2DMemoryManager::kSmallCount);
    EXPECT_EQ(m.FreeLarge(), Renderable2DMemoryManager::kLargeCount);
    // With the small stack empty a small request takes a large block.
    std::vector<void*> taken;
    for (size_t i = 0; i < Renderable2DMemoryManager::kSmallCount; ++i)
        taken.push_back(m.Allocate(16));
    void* next = m.Allocate(16);
    EXPECT_TRUE(m.IsLarge(next));
    m.Free(next);
    for (void* p : taken)
        m.Free(p);
}

TEST_F(Renderable2DTest, AnUncachedGlyphWaitsWhileTheAtlasIsBusyAndResolvesOnTheRetry)
{
    cFreeTypeGlyphPage page(12);
    ASSERT_TRUE(page.IsOpen());
    Renderable2DBuilder b;
    const uint16_t glyph = page.GlyphOf(u'W');
    AddGlyph(b, &page, glyph, 10, 20, 11, 9, 2.0f, 1.0f);
    Renderable2D* r = b.Finish();
    ASSERT_NE(r, nullptr);
    Renderable2DIterator it;
    BeginIteration(it, r);
    CommandInfo info;
    // The last argument says the atlas is busy. The glyph is not cached yet, so the iterator stops
    // without rendering and stays on this command, and the next call with the same iterator picks
    // it up.
    EXPECT_FALSE(NextCommand(it, info, true));
    EXPECT_EQ(page.mRenders, 0);
    ASSERT_TRUE(NextCommand(it, info, false));
    EXPECT_EQ(info.mFlags, kCommandGlyphsResolved | kCommandBlend);
    EXPECT_EQ(info.mKind, kPrimQuads);
    EXPECT_EQ(info.mCount, 4u);
    EXPECT_EQ(info.mpTexture, GetGlyphAtlasImage());
    EXPECT_EQ(page.mRenders, 1);
    EXPECT_EQ(page.mUnlocks, 1);
    ZoText::CachedGlyph entry;
    // Entries are found by page address and glyph id together.
    ASSERT_TRUE(mCache->GetGlyph(reinterpret_cast<uintptr_t>(&page), glyph, &entry));
    // u = clipLeft * texel + u0; u' = quad width * texel + u.
    const float t = 1.0f / 256.0f;
    EXPECT_FLOAT_EQ(info.mpVertices[0].mU, 2.0f * t + entry.mUMin);
    EXPECT_FLOAT_EQ(info.mpVertices[0].mV, 1.0f * t + entry.mVMin);
    EXPECT_FLOAT_EQ(info.mpVertices[2].mU, 11.0f * t + 2.0f * t + entry.mUMin);
    EXPECT_FLOAT_EQ(info.mpVertices[2].mV, 9.0f * t + 1.0f * t + entry.mVMin);
    EXPECT_EQ(info.mpVertices[1].mU, info.mpVertices[2].mU);
    EXPECT_EQ(info.mpVertices[3].mV, info.mpVertices[2].mV);
    EXPECT_FALSE(NextCommand(it, info, false));
    r->AddRef();
    r->Release();
}

TEST_F(Renderable2DTest, ANewAtlasGenerationResolvesEveryBatchAgain)
{
    cFreeTypeGlyphPage page(12);
    Renderable2DBuilder b;
    AddGlyph(b, &page, page.GlyphOf(u'a'), 0, 0, 6, 8);
    AddGlyph(b, &page, page.GlyphOf(u'b'), 8, 0, 6, 9);
    Renderable2D* r = b.Finish();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->mpBatchesEnd - r->mpBatchesBegin, 2);
    // Replays the whole renderable as a new frame would and combines the flags of its commands, so
    // one resolved batch is enough to show.
    auto replay = [&] {
        Renderable2DIterator it;
        BeginIteration(it, r);
        CommandInfo info;
        uint32_t flags = 0;
        while (NextCommand(it, info, false))
            flags |= info.mFlags;
        return flags;
    };
    EXPECT_TRUE(replay() & kCommandGlyphsResolved);
    EXPECT_EQ(page.mRenders, 2);
    EXPECT_EQ(r->mpBatchesBegin[0].mGeneration, mCache->GetTexture(0)->mGeneration);
    EXPECT_EQ(r->mpBatchesBegin[1].mGeneration, mCache->GetTexture(0)->mGeneration);
    // Both batches now carry the atlas's current generation, so replay takes their stored
    // coordinates and renders nothing.
    EXPECT_FALSE(replay() & kCommandGlyphsResolved) << "nothing changed";
    mCache->ClearTexture(mCache->GetTexture(0));
    const uint32_t generation = mCache->GetTexture(0)->mGeneration;
    EXPECT_TRUE(replay() & kCommandGlyphsResolved);
    // Clearing the atlas gave it a new generation, so both glyphs are rendered again: 2 + 2 = 4.
    EXPECT_EQ(page.mRenders, 4);
    EXPECT_EQ(r->mpBatchesBegin[0].mGeneration, generation);
    EXPECT_EQ(r->mpBatchesBegin[1].mGeneration, generation);
    r->AddRef();
    r->Release();
}

TEST_F(Renderable2DTest, AGlyphTooLargeForAnEmptyAtlasGetsTheOriginAndTheBatchGoesOn)
{
    cFreeTypeGlyphPage page(12);
    Renderable2DBuilder b;
    b.BeginCommand(kPrimQuads, GetGlyphAtlasImage());
    page.AddRef();
    // One batch covers three glyphs of four vertices each, so vertex 4 belongs to the huge glyph
    // and vertex 8 to the one after it. With the huge glyph in the middle, the test sees what
    // happens on both sides of it.
    b.AddGlyphBatch({&page, 0, 0, 3, 0});
    const uint16_t ids[] = {page.GlyphOf(u'x'), cFreeTypeGlyphPage::kHugeGlyph, page.GlyphOf(u'y')};
    for (int i = 0; i < 3; ++i)
    {
        b.AddGlyphRecord({ids[i], 0, 0});
        b.AddVertex(V(float(10 * i), 0));
        b.AddVertex(V(float(10 * i + 5), 0));
        b.AddVertex(V(float(10 * i + 5), 7));
        b.AddVertex(V(float(10 * i), 7));
    }
    b.EndVertices(12);
    Renderable2D* r = b.Finish();
    ASSERT_NE(r, nullptr);
    Renderable2DIterator it;
    BeginIteration(it, r);
    CommandInfo info;
    ASSERT_TRUE(NextCommand(it, info, false));
    // x, the huge one, a reset, x again, the huge one again (origin 0, 0), then y.
    EXPECT_EQ(page.mRenders, 5);
    EXPECT_EQ(info.mpVertices[4].mU, 0.0f);
    EXPECT_EQ(info.mpVertices[4].mV, 0.0f);
    ZoText::CachedGlyph entry;
    EXPECT_TRUE(mCache->GetGlyph(reinterpret_cast<uintptr_t>(&page), ids[0], &entry));
    EXPECT_TRUE(mCache->GetGlyph(reinterpret_cast<uintptr_t>(&page), ids[2], &entry));
    // entry holds the last glyph looked up, ids[2], so the two lookups above must stay in this
    // order.
    EXPECT_FLOAT_EQ(info.mpVertices[8].mU, entry.mUMin);
    // A later replay does not reset the atlas again.
    BeginIteration(it, r);
    ASSERT_TRUE(NextCommand(it, info, false));
    // The huge glyph's zero coordinates count as resolved. Otherwise every frame would reset the
    // atlas and render the batch again.
    EXPECT_EQ(page.mRenders, 5);
    r->AddRef();
    r->Release();
}

TEST_F(Renderable2DTest, ASecondStartupOnlyCountsAndItsShutdownLeavesEverything)
{
    Renderable2DMemoryManager* memory = GetRenderableMemory();
    ASSERT_NE(memory, nullptr);
    ZoText::MemoryGlyphCache other(nullptr, 8);
    EXPECT_TRUE(Startup(&other));
    EXPECT_EQ(StartupCount(), 2u);
    EXPECT_EQ(GetGlyphCache(), mCache.get()) << "the first cache stays";
    Shutdown();
    EXPECT_EQ(StartupCount(), 1u);
    EXPECT_EQ(GetRenderableMemory(), memory);
    EXPECT_EQ(GetGlyphCache(), mCache.get());
    EXPECT_NE(GetGlyphAtlasImage()->GetTexture(), nullptr);
    EXPECT_EQ(GetGlyphAtlasImage()->Fields().mWidth, 256);
    // The second Startup never took this cache over, so the test shuts it down itself.
    other.Shutdown();
}

} // namespace
} // namespace Zo::AxlWin

namespace Zo::AxlWin {
namespace {

// A render-services object whose renderer may not be ready.
class cServices final : public IRenderState, public IRenderServicesOpen
{
public:
    // The object lives on the test's stack, so the counts are fixed values and nothing is ever
    // freed by them.
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override
    {
        // The class has two interface bases at different addresses, so each id needs its own cast
        // before the pointer becomes untyped.
        if (id == kIID_RenderServicesOpen)
            return static_cast<IRenderServicesOpen*>(this);
        return id == kIID_IRenderState ? static_cast<IRenderState*>(this) : nullptr;
    }
    void BeginRender() override {}
    void DrawRenderable(void*, Zo::COM::IRefCount*) override {}
    void EndRender() override {}
    bool UsesHalfPixelOffset() override { return false; }
    bool Open() override
    {
        ++mOpens;
        return mbReady;
    }
    void Close() override { ++mCloses; }
    bool mbReady = true;
    int mOpens = 0;
    int mCloses = 0;
};

TEST(Renderable2DStartupTest, TheRenderServicesAreOpenedAndClosed)
{
    cServices services;
    // Startup opens whatever services are set at that moment, so they must be set first. Shutdown
    // forgets them, and the second half has to set them again.
    SetRenderServices(&services);
    ZoText::MemoryGlyphCache cache(nullptr, 8);
    ASSERT_TRUE(Startup(&cache));
    EXPECT_EQ(services.mOpens, 1);
    Shutdown();
    EXPECT_EQ(services.mCloses, 1);
    EXPECT_EQ(GetRenderServices(), nullptr) << "let go at shutdown";
    EXPECT_EQ(StartupCount(), 0u);
    // Not ready: the start-up fails (and still counts, for its Shutdown).
    services.mbReady = false;
    SetRenderServices(&services);
    EXPECT_FALSE(Startup(&cache));
    // The failed Startup was still counted, so it needs this call too. Close is reached even
    // though Open returned false, which makes it the second close.
    Shutdown();
    EXPECT_EQ(services.mCloses, 2);
}

} // namespace
} // namespace Zo::AxlWin
