/*
 * Follows whole calls of Draw and checks which particle sets are streamed, in what order and into
 * which target or buffer. A RecordingOwner appends its number to a vector when its set is
 * streamed, so that vector shows order, omission and repetition. Other tests read the renderer's
 * statistics, the requested render states or the device call log. Tests that batch, cache or draw
 * lines must create the matching buffer object first and destroy it at the end. Lookups and
 * properties set for the whole program are put back before a test returns.
 */
#include "graphics/objects/effects_renderer/tests/EffectsRendererFixture.h"

namespace {

using namespace Plexa;
using namespace EffectsTest;

TEST_F(EffectsRendererTest, LayersDrawByPriorityThenFarthestFirst)
{
    std::vector<int> order;
    RecordingOwner near(&order, 1), far(&order, 2), high(&order, 3), low(&order, 4), negative(&order, 5);
    AddSet(&near, Textured(0, 0), 10.0f);
    AddSet(&far, Textured(0, 0), 50.0f);
    AddSet(&high, Textured(0, 7), 1.0f);
    // Priority outranks distance: at 1000 this is by far the farthest set, and it still comes
    // last.
    AddSet(&low, Textured(0, -8), 1000.0f);
    DrawSettings offset = Textured(0, 0);
    // The value simplifies to 4 - 3 * d2, which is negative at this distance. The set therefore
    // follows the other two of priority 0 but still precedes the one of priority -8.
    offset.mSortOffset = -2.0f; // v = (2 d2 - 2)(-2) + d2 < 0
    AddSet(&negative, offset, 100.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 5, 4}));
    EXPECT_EQ(mRenderer->GetStatistics().mParticleSets, 5u);
}

TEST_F(EffectsRendererTest, SetsShareABatchUnlessOneChangesShaderData)
{
    ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
    RecordingOwner a(nullptr, 1), b(nullptr, 2);
    // Flags 0x01 and 0x02 together write no box centre: both sets go into one batch.
    const int32_t first = AddSet(&a, Textured(0, 0, 0x03), 1.0f);
    const int32_t second = AddSet(&b, Textured(0, 0, 0x03), 2.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mFlushes, 1u);
    // Without them each set writes its box centre: the next set starts a batch of its own.
    mRenderer->ReleaseTextureParticleSet(first);
    mRenderer->ReleaseTextureParticleSet(second);
    AddSet(&a, Textured(), 1.0f);
    AddSet(&b, Textured(), 2.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mFlushes, 2u);
    Materials::BufferDrawDestroy();
}

TEST_F(EffectsRendererTest, AnInactiveSetLeavesTheListAndReturnsWhenActiveAgain)
{
    std::vector<int> order;
    RecordingOwner a(&order, 1), b(&order, 2);
    AddSet(&a, Textured(), 1.0f);
    const int32_t second = AddSet(&b, Textured(), 2.0f);
    mRenderer->SetTextureParticleSetActive(second, false);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1}));
    // The list holds slot numbers, so the 0 is the first set; the inactive one keeps its slot and
    // handle but is no longer visited.
    EXPECT_EQ(mRenderer->GetActiveTextureSets(), (std::vector<uint16_t>{0}));
    EXPECT_FALSE(mRenderer->GetTextureSets()[1].mListed);
    mRenderer->SetTextureParticleSetActive(second, true);
    order.clear();
    mRenderer->Draw(kPassMain, 0, &mViewer);
    // Back in the list, the set at distance 2 sorts ahead of the one at distance 1 again.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

// The render-target manager's part: one keyed target.
class OneTarget final : public IRenderTargetLookup
{
public:
    tz::graphics::Raster* mRaster = nullptr;
    tz::graphics::Raster* FindTarget(uint32_t key0, uint32_t key1) override
    {
        // A layer target is set with a single key, so the second half of the pair must be 0.
        return key0 == 0x77 && key1 == 0 ? mRaster : nullptr;
    }
    bool GetTargetRect(uint32_t, uint32_t, int32_t rect[4]) override
    {
        rect[0] = rect[1] = 0;
        // Matches the 8 by 8 raster that the test creates.
        rect[2] = rect[3] = 8;
        return true;
    }
};

TEST_F(EffectsRendererTest, ALayerOneSetWithFlag0x20ClearsItsTargetToTheNormalColour)
{
    OneTarget targets;
    targets.mRaster = CreateRaster(8, 8, 1, tz::graphics::kRasterRenderTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(targets.mRaster, nullptr);
    SetRenderTargetLookup(&targets);
    mRenderer->SetLayerTarget(1, 0x77);
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    AddSet(&owner, Textured(1, 0, 0x20), 0.0f);
    // Adding the set has already requested the clear. The draw carries it out and takes the
    // request back, as the second check shows.
    EXPECT_TRUE(mRenderer->GetClearLayerTarget(1));
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_FALSE(mRenderer->GetClearLayerTarget(1));
    // (0.5, 0.5, 1, 0) as A8R8G8B8: the halves round to 128 (the layer may truncate to 127).
    std::vector<uint32_t> pixels(64);
    ASSERT_TRUE(targets.mRaster->GetPixels(pixels.data(), 0));
    // Index 9 is column 1 of row 1 in the 8 pixel wide raster, a pixel away from the border.
    const uint32_t pixel = pixels[9];
    EXPECT_EQ(pixel >> 24, 0u);
    EXPECT_NEAR(double((pixel >> 16) & 0xFF), 127.5, 0.5);
    EXPECT_NEAR(double((pixel >> 8) & 0xFF), 127.5, 0.5);
    EXPECT_EQ(pixel & 0xFF, 0xFFu);
    // The renderer shuts down while the lookup and the raster still exist; both are taken away
    // right after.
    mRenderer->Shutdown();
    SetRenderTargetLookup(nullptr);
    DestroyRaster(targets.mRaster);
    float colour[4];
    mRenderer->GetLayerClearColor(1, colour);
    // Read as a packed normal, (0.5, 0.5, 1) is the vector (0, 0, 1), since a component n is
    // stored as n / 2 + 0.5. Layer 2 clears to plain zeros.
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.5f, 0.5f, 1.0f, 0.0f}));
    mRenderer->GetLayerClearColor(2, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(EffectsRendererTest, ShadowPassesDrawOnlySetsWithTheShadowFlag)
{
    std::vector<int> order;
    RecordingOwner plain(&order, 1), shadow(&order, 2);
    AddSet(&plain, Textured(), 0.0f);
    AddSet(&shadow, Textured(0, 0, DrawSettings::kFlagShadow), 0.0f);
    // Both pass bits are set, yet the shadow bit decides: the set without the flag is left out
    // although it belongs to the main pass.
    mRenderer->Draw(kPassMain | kPassShadow, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST_F(EffectsRendererTest, NothingIsDrawnWhenDrawingIsOffOrWithoutPassBits)
{
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    AddSet(&owner, Textured(), 0.0f);
    IEffectsStageHook* hook = mRenderer->GetStageHook();
    uint32_t bits = 0xFFFFFFFF;
    ASSERT_TRUE(EffectsStagePassBits("renderEffectsMain", bits));
    EXPECT_EQ(bits, 0xF986u);
    // This property switches effects drawing. It belongs to the program and not to the fixture, so
    // it is set back at once for the tests that follow.
    AppPropertyList().SetBool(3, false);
    hook->Draw(bits, 0, &mViewer);
    AppPropertyList().SetBool(3, true);
    ASSERT_TRUE(EffectsStagePassBits("renderEffectsFramebuffer", bits));
    hook->Draw(bits, 0, &mViewer); // the framebuffer stage passes nothing
    EXPECT_TRUE(order.empty());
    // A stage name must match in full; the common beginning of the two known names is not enough.
    EXPECT_FALSE(EffectsStagePassBits("renderEffects", bits));
    ASSERT_TRUE(EffectsStagePassBits("renderEffectsMain", bits));
    // The same set is drawn once nothing holds it back, so the empty vector above was due to the
    // switch and the missing pass bits.
    hook->Draw(bits, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST_F(EffectsRendererTest, KeepStatesLeavesTheRequestedRenderStatesAlone)
{
    RecordingOwner owner(nullptr, 0);
    AddSet(&owner, Textured(), 0.0f);
    // A copy by value, so the comparisons below see changes made by the draws.
    tz::graphics::RequestedState before = tz::graphics::Driver().requested;
    mRenderer->Draw(kPassMain | kPassKeepStates, 0, &mViewer);
    EXPECT_EQ(std::memcmp(before.renderStates, tz::graphics::Driver().requested.renderStates,
                          sizeof before.renderStates),
              0);
    // Without the keep bit the states do change, which proves that the comparison can detect a
    // difference.
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_NE(std::memcmp(before.renderStates, tz::graphics::Driver().requested.renderStates,
                          sizeof before.renderStates),
              0);
}

TEST_F(EffectsRendererTest, AFullImmediateBufferIsFlushedAndTheReservationRetried)
{
    ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    // Streaming as a layer does: a quad batch in the textured format.
    draw->BeginBatch(Materials::kDrawQuads, 2);
    void* vertices = nullptr;
    uint32_t stride = 0;
    // 3000 quads would need 12,000 vertices. The reservation is cut to 8,184 / 4 = 2,046 quads, so
    // a caller must go by the returned count and come back for the rest.
    EXPECT_EQ(mRenderer->ReserveVertices(3000, &vertices, &stride), 2046u); // 8,184 vertices at most
    EXPECT_EQ(stride, 24u);
    // The first reservation filled the buffer, so this one succeeds only after the pending
    // vertices are flushed.
    EXPECT_GT(mRenderer->ReserveVertices(10, &vertices, &stride), 0u);
    EXPECT_NE(vertices, nullptr);
    draw->EndBatch(nullptr);
    Materials::BufferDrawDestroy();
}

TEST_F(EffectsRendererTest, TheDebugFlagDrawsEveryListedBoxAsTwelveLines)
{
    ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
    RecordingOwner owner(nullptr, 0);
    AddSet(&owner, Textured(), 5.0f);
    EffectsViewCamera record;
    // The renderer remembers the record it filled last: changing the flag in it below affects the
    // next draw without another call. The record must therefore outlive both draws.
    mRenderer->FillViewData(record);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mBoxes, 0u);
    record.mDebugBounds = 1;
    // Drops the calls of the first draw, so a match below can come only from the second.
    compat::d3d9::ClearCallLog();
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mBoxes, 1u);
    // The box (4, -1, -1)-(6, 1, 1): the first edge runs from corner 0 to corner 1 in magenta.
    tz::graphics::VertexBuffer* lines = Materials::GetBufferDraw()->Buffer(0);
    ASSERT_NE(lines, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(lines->Lock(tz::graphics::kBufferRead, 0, 0));
    ASSERT_NE(bytes, nullptr);
    float first[3], second[3];
    uint32_t colour = 0;
    std::memcpy(first, bytes, 12);
    std::memcpy(&colour, bytes + 12, 4);
    // A line vertex is 16 bytes, 12 of position and 4 of colour, so the second one starts at byte
    // 16.
    std::memcpy(second, bytes + 16, 12);
    lines->Unlock();
    EXPECT_EQ(std::vector<float>(first, first + 3), (std::vector<float>{4, -1, -1}));
    EXPECT_EQ(std::vector<float>(second, second + 3), (std::vector<float>{6, -1, -1}));
    EXPECT_EQ(colour, 0xFFFF00FFu);
    bool drawnAsLines = false;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        drawnAsLines |= call.name == "DrawPrimitive" && call.args[0] == D3DPT_LINELIST && call.args[2] == 12;
    EXPECT_TRUE(drawnAsLines);
    Materials::BufferDrawDestroy();
}

TEST_F(EffectsRendererTest, ACachedSetStreamsOnceUntilItsBoundsChange)
{
    ASSERT_TRUE(StaticBufferDraw::CreateStaticBufferDraw());
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    const int32_t handle = AddSet(&owner, Textured(0, 0, DrawSettings::kFlagStaticBuffer), 0.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    // Two draws but one entry: the second draw used the cached buffer and did not ask the owner
    // for vertices.
    EXPECT_EQ(order, (std::vector<int>{1}));
    ASSERT_NE(mRenderer->GetTextureSets()[size_t(handle)].mCachedBuffer, nullptr);
    const float box[6] = {0, 0, 0, 1, 1, 1};
    mRenderer->SetTextureParticleSetBounds(handle, box, 0.0f);
    // New bounds drop the cached buffer at once, not at the next draw, which then streams the set
    // again.
    EXPECT_EQ(mRenderer->GetTextureSets()[size_t(handle)].mCachedBuffer, nullptr);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1, 1}));
    // Kinds other than 0, 2, 3 and 4 stream every frame.
    DrawSettings points = Textured(0, 0, DrawSettings::kFlagStaticBuffer);
    points.mVertexKind = 5;
    RecordingOwner pointOwner(&order, 2);
    AddSet(&pointOwner, points, 0.0f);
    order.clear();
    mRenderer->Draw(kPassMain, 0, &mViewer);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    // Counts the point owner alone; two draws must give two entries in spite of the static buffer
    // flag.
    EXPECT_EQ(std::count(order.begin(), order.end(), 2), 2);
    // The renderer gives up its cached buffers before the object that supplies them is destroyed.
    mRenderer->Shutdown();
    StaticBufferDraw::DestroyStaticBufferDraw();
}

} // namespace
