/*
 * Checks how model particle sets reach the device, first through static helpers with plain numbers
 * and then through whole draws. In the fixture tests a RecordingOwner streams its instances during
 * Draw, and the results are read from the statistics, from mUsedInstances and from the recorded
 * Direct3D calls. The call log and the injected failures are shared state, so a test clears the
 * log right before the draws it wants to inspect.
 */
#include "graphics/objects/effects_renderer/tests/EffectsRendererFixture.h"

namespace {

using namespace Plexa;
using namespace EffectsTest;

// With the second coordinate at 0, the first one passes through three zones: red at 10, opaque
// white at 40 and transparent white at 128.
TEST(EffectsRendererSystemTest, ThePlaceholderIsARedCrossOnATransparentGround)
{
    EXPECT_EQ(cEffectsRendererSystem::PlaceholderPixel(128, 128), 0xFFFF0000u);
    EXPECT_EQ(cEffectsRendererSystem::PlaceholderPixel(128, 0), 0x00FFFFFFu);
    EXPECT_EQ(cEffectsRendererSystem::PlaceholderPixel(40, 0), 0xFFFFFFFFu); // a = 40, b = 216
    EXPECT_EQ(cEffectsRendererSystem::PlaceholderPixel(10, 0), 0xFFFF0000u);
}

// Each matrix cell holds row * 10 + column, so a value tells where it came from: column 2 must
// read 2, 12, 22, 32.
TEST(EffectsRendererSystemTest, InstancesPackTheirMatrixColumnsAndColour)
{
    ModelInstanceRecord record{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            record.mMatrix[r][c] = float(r * 10 + c);
    record.mColor[0] = 1.0f, record.mColor[1] = 0.5f, record.mColor[2] = 0.0f, record.mColor[3] = 0.25f;
    const InstanceVertex vertex = cEffectsRendererSystem::PackInstance(record);
    EXPECT_EQ(std::vector<float>(vertex.mColumns[0], vertex.mColumns[0] + 4), (std::vector<float>{0, 10, 20, 30}));
    EXPECT_EQ(std::vector<float>(vertex.mColumns[2], vertex.mColumns[2] + 4), (std::vector<float>{2, 12, 22, 32}));
    // Channels are rounded, not cut off: 0.25 * 255 = 63.75 becomes 64 and 0.5 * 255 = 127.5
    // becomes 128.
    EXPECT_EQ(vertex.mColor, 0x40FF8000u); // alpha 64, red 255, green 128, blue 0
}

// The arguments are the batch size, the instances already used and whether appending is allowed.
// 1000 after 1500 ends at 2500 and still fits, while 1500 after 1500 would end at 3000 and goes
// back to 0. Without appending the start is 0 however much room is left.
TEST(EffectsRendererSystemTest, TheRingRestartsWhenABatchWouldOverflowIt)
{
    EXPECT_EQ(cEffectsRendererSystem::BatchStart(1500, 0, true), 0u);
    EXPECT_EQ(cEffectsRendererSystem::BatchStart(1500, 1500, true), 0u);
    EXPECT_EQ(cEffectsRendererSystem::BatchStart(1000, 1500, true), 1500u);
    EXPECT_EQ(cEffectsRendererSystem::BatchStart(10, 100, false), 0u);
}

TEST_F(EffectsRendererTest, TwoBatchesOf1500BothStartAtVertexZero)
{
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    owner.mInstances = 1500;
    // The default cube has 24 vertices in an instanceable format.
    DrawSettings settings = Textured();
    settings.mFirstKey = kBuiltInResourceKey;
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateModelParticleSet(&owner, settings, handle));
    EXPECT_EQ(mRenderer->GetModelSets()[size_t(handle)].mInstancing, 9);
    mRenderer->SetModelParticleSetActive(handle, true);
    // Cleared after the set was created, so that only locks made by the two draws are counted.
    compat::d3d9::ClearCallLog();
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mSystem.mUsedInstances, 1500u);
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mSystem.mUsedInstances, 1500u); // restarted at 0
    // Two draws have run, yet the count is 1: the statistics cover the latest Draw only.
    EXPECT_EQ(mRenderer->GetStatistics().mInstancedDraws, 1u);
    // Both locks start at byte 0 and discard: 1,500 + 1,500 instances do not fit the ring.
    std::vector<compat::d3d9::Call> locks;
    // An instance takes 52 bytes, so a batch locks 1500 * 52 = 78,000. Matching that size leaves
    // out locks of other buffers.
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "VB.Lock" && call.args[2] == 1500 * 52)
            locks.push_back(call);
    ASSERT_EQ(locks.size(), 2u);
    for (const compat::d3d9::Call& lock : locks) {
        EXPECT_EQ(lock.args[1], 0u);
        // Discarding gives the caller fresh memory, so the first batch is not overwritten while
        // the device may still be reading it.
        EXPECT_EQ(lock.args[3] & D3DLOCK_DISCARD, uint64_t(D3DLOCK_DISCARD));
    }
}

// The first draw uses instances 0 to 999 and the second appends from 1000, as 2000 in total still
// fit. The failed third draw must leave the used count as it was.
TEST_F(EffectsRendererTest, ASmallerBatchIsAppendedWithoutOverwritingAndAFailedLockDrawsNothing)
{
    RecordingOwner owner(nullptr, 0);
    owner.mInstances = 1000;
    DrawSettings settings = Textured();
    settings.mFirstKey = kBuiltInResourceKey;
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateModelParticleSet(&owner, settings, handle));
    mRenderer->SetModelParticleSetActive(handle, true);
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    compat::d3d9::ClearCallLog();
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mSystem.mUsedInstances, 2000u);
    bool appended = false;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "VB.Lock" && call.args[2] == 1000 * 52) {
            // The lock begins right behind the first batch, at byte 1000 * 52 = 52,000.
            EXPECT_EQ(call.args[1], 1000u * 52);
            // This flag promises the driver that data already in use stays untouched, so it need
            // not wait for the device.
            EXPECT_EQ(call.args[3] & D3DLOCK_NOOVERWRITE, uint64_t(D3DLOCK_NOOVERWRITE));
            appended = true;
        }
    EXPECT_TRUE(appended);
    // Makes the next vertex buffer lock fail, which is the one the third batch needs.
    compat::d3d9::FailNth("VB.Lock", 1);
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mInstancedDraws, 0u);
    EXPECT_EQ(mSystem.mUsedInstances, 2000u);
    // The failure setup is global and would otherwise carry over into later tests.
    compat::d3d9::ClearFailures();
}

// Pins the threshold from both sides: nine instances cost nine draws, ten cost one.
TEST_F(EffectsRendererTest, NineInstancesDrawOneByOneAndTenInOneInstancedDraw)
{
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    DrawSettings settings = Textured();
    settings.mFirstKey = kBuiltInResourceKey;
    settings.mDrawFlags = DrawSettings::kFlagNoCull;
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateModelParticleSet(&owner, settings, handle));
    mRenderer->SetModelParticleSetActive(handle, true);
    // The owner reads this count while it streams, so the batch size can change without making a
    // new set.
    owner.mInstances = 9;
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mInstancedDraws, 0u);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 9u);
    owner.mInstances = 10;
    compat::d3d9::ClearCallLog();
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mInstancedDraws, 1u);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 0u);
    // One indexed draw of the cube's 12 triangles for all ten instances.
    uint32_t draws = 0;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "DrawIndexedPrimitive")
            ++draws;
    EXPECT_EQ(draws, 1u);
    // An instance whose alpha equals the cut is not drawn.
    owner.mInstances = 5;
    // Five instances stay below the instancing threshold, so they would show as five single draws
    // if the cut let them through.
    owner.mAlpha = 0.5f;
    AppPropertyList().SetFloat(56, 0.5f);
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 0u);
}

// Reads the real texture back, so it covers the upload as well as the pixel function. Pixels are
// indexed as row * 256 + column, which puts the centre at 128 * 256 + 128.
TEST_F(EffectsDeviceTest, ThePlaceholderTextureHoldsTheCrossPixels)
{
    cEffectsRendererSystem system;
    ASSERT_TRUE(system.Create());
    ASSERT_NE(system.GetPlaceholder(), nullptr);
    std::vector<uint32_t> pixels(256 * 256);
    ASSERT_TRUE(system.GetPlaceholder()->GetPixels(pixels.data(), 0));
    EXPECT_EQ(pixels[128 * 256 + 128], 0xFFFF0000u);
    EXPECT_EQ(pixels[0 * 256 + 128], 0x00FFFFFFu);
    ASSERT_NE(system.GetInstanceBuffer(), nullptr);
    system.Destroy();
    ClearVertexDeclarationCache();
}

} // namespace
