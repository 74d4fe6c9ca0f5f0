/*
 * Checks the water renderer against a clock that the tests move by hand: its fixed simulation
 * steps, random layer stamps, body and brush pools, point-in-water masks, shader block and draw
 * callback. The fixture installs the manual clock, makes the renderer and selects render pass 1,
 * the pass in which updates step the simulation. Frame advances the clock and then updates, so
 * elapsed time reaches the renderer only through the clock.
 */
#include "graphics/renderers/scene/WaterRenderer.h"

#include "SceneFixture.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/DirectPropertyList.h"
#include "gameplay/SimClock.h"
#include "graphics/core/materials/RenderTime.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/renderers/scene/SceneServices.h"
#include "graphics/world/RenderClock.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class WaterRendererTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The manual clock is in place before the renderer is made and stays until the renderer is
        // gone.
        mScopedClock = std::make_unique<Zo::Time::cScopedClock>(mClock);
        mWater = std::make_unique<WaterRenderer>();
        mViewer.SetRenderPass(1, 0);
    }
    void TearDown() override
    {
        // The renderer goes first, while the clock, the device and the texture manager are still
        // there.
        mWater.reset();
        mScopedClock.reset();
        // The property list belongs to the application and not to the fixture, so the switch is
        // put back for the next test.
        AppPropertyList().SetBool(WaterRenderer::kAppPropRenderWater, false);
        SceneFixture::TearDown();
    }
    void Frame(double seconds)
    {
        // The clock counts whole nanoseconds: a frame of 1/60 s advances it by 16,666,667, rounded
        // and not cut off.
        mClock.Advance(uint64_t(std::llround(seconds * 1e9)));
        mWater->Update(mViewer, nullptr);
    }
    cWaterBody* Body(float sx, float sy, const char* mask = "")
    {
        cWaterBodyDescription d{};
        std::strncpy(d.mMask, mask, sizeof d.mMask);
        d.mEnable = true;
        const float at[3] = {0, 0, 0}, size[2] = {sx, sy};
        return mWater->CreateBody(at, size, 0.0f, d);
    }
    // A 256 x 256 L8 mask texture whose texture rows from first on (to the last) are 255.
    void MaskTexture(const char* name, uint32_t firstRow)
    {
        // A body names its mask by string and the texture is found by that name's id, so the
        // texture has to exist before the body that uses it is created.
        cTexture* t = MakeTexture(SceneRender::NameId(name), 256, 256, WaterRenderer::kMaskFormat);
        ASSERT_NE(t, nullptr);
        tz::graphics::Raster* raster = t->GetRaster();
        tz::graphics::RasterLock lock{};
        ASSERT_NE(raster->Lock(tz::graphics::kLockWrite, 0, &lock), nullptr);
        // Rows lie rowPitch bytes apart, which can be more than the 256 bytes written to each.
        for (uint32_t y = 0; y < 256; ++y)
            std::memset(lock.pixels + y * lock.rowPitch, y >= firstRow ? 255 : 0, 256);
        raster->Unlock(&lock);
    }

    Zo::Time::cManualClock mClock;
    std::unique_ptr<Zo::Time::cScopedClock> mScopedClock;
    std::unique_ptr<WaterRenderer> mWater;
};

TEST_F(WaterRendererTest, TheRenderClockReadsTheClockSeamInSeconds)
{
    const double before = GetRenderClock();
    mClock.Advance(250'000'000);
    EXPECT_NEAR(GetRenderClock() - before, 0.25, 1e-9);
}

TEST_F(WaterRendererTest, UnderAFixedFrameStepTheRenderClockIsTheRenderersPublishedTime)
{
    struct
    {
        float mSeconds;
        uint32_t mFrame;
    } time{3.5f, 0};
    // A reference to the slot itself, so that assigning to it publishes the record's address.
    const void*& slot = tz::graphics::link::ShaderDataPointers()[kShaderDataTime];
    // The step and the record go whatever the test's outcome.
    struct cCleanUp
    {
        // The clean-up object is declared after the record and so destroyed before it: the slot is
        // null again by the time the record leaves the stack.
        const void*& mSlot;
        ~cCleanUp()
        {
            Gameplay::SetFixedWallStep(0);
            mSlot = nullptr;
        }
    } cleanUp{slot};
    slot = &time;
    Gameplay::SetFixedWallStep(10);
    // However far the counter moves, the clock is the published time.
    mClock.Advance(400'000'000);
    EXPECT_DOUBLE_EQ(GetRenderClock(), 3.5);
    // Changing the record in place is enough, as the clock reads through the pointer. 3.51 has no
    // exact float, so the expected value below is the float widened to double.
    time.mSeconds = 3.51f;
    mClock.Advance(400'000'000);
    EXPECT_DOUBLE_EQ(GetRenderClock(), double(3.51f));
    // The step taken off, the counter again.
    Gameplay::SetFixedWallStep(0);
    const double before = GetRenderClock();
    mClock.Advance(250'000'000);
    EXPECT_NEAR(GetRenderClock() - before, 0.25, 1e-9);
}

TEST_F(WaterRendererTest, TheFirstUpdateStepsOnceAndKeepsAThirtiethOfASecond)
{
    mWater->Update(mViewer, nullptr);
    EXPECT_EQ(mWater->GetStepCount(), 1u);
    EXPECT_EQ(mWater->GetCurrent(), 1);
    EXPECT_FLOAT_EQ(mWater->GetAccumulator(), WaterRenderer::kStepSeconds);
}

TEST_F(WaterRendererTest, TwoFramesOfTwentyMillisecondsStepOnceAtTheSecond)
{
    // The last time is set to now and the accumulator emptied, so the first frame measures exactly
    // its own 0.02 s.
    mWater->SetTiming(GetRenderClock(), 0.0f);
    Frame(0.02);
    // 0.02 s is short of a step of 1/30 s and is carried over to the next frame.
    EXPECT_EQ(mWater->GetStepCount(), 0u);
    EXPECT_NEAR(mWater->GetAccumulator(), 0.02f, 1e-6f);
    Frame(0.02);
    EXPECT_EQ(mWater->GetStepCount(), 1u);
    EXPECT_NEAR(mWater->GetAccumulator(), 0.04f - 1.0f / 30.0f, 1e-5f); // 0.0067
}

TEST_F(WaterRendererTest, AHalfSecondFrameStepsOnceAndTheNextStepsAgain)
{
    mWater->SetTiming(GetRenderClock(), 0.0f);
    Frame(0.5);
    EXPECT_EQ(mWater->GetStepCount(), 1u);
    // Half a second holds fifteen steps, but an update takes one and keeps at most one more step's
    // worth, so a long frame leaves no backlog to play out.
    EXPECT_FLOAT_EQ(mWater->GetAccumulator(), WaterRenderer::kStepSeconds);
    // The kept step and this millisecond together exceed 1/30 s, so even a tiny frame steps.
    Frame(0.001);
    EXPECT_EQ(mWater->GetStepCount(), 2u);
    EXPECT_EQ(mWater->GetCurrent(), 2);
}

TEST_F(WaterRendererTest, ANegativeFrameChangesNothing)
{
    mWater->SetLayerFrequency(0, 1e6f); // would stamp in any frame that runs the layers
    // The last time lies 5 s ahead, so after a frame of 0.1 s the elapsed time is about -4.9 s.
    // The 0.01 s already gathered must survive unchanged.
    mWater->SetTiming(GetRenderClock() + 5.0, 0.01f);
    Frame(0.1);
    EXPECT_EQ(mWater->GetStepCount(), 0u);
    EXPECT_EQ(mWater->GetAccumulator(), 0.01f);
    EXPECT_EQ(mWater->GetLayerStampCount(0), 0u);
}

TEST_F(WaterRendererTest, APassOtherThanOneNeverSteps)
{
    for (int pass : {0, 2, 3}) {
        mViewer.SetRenderPass(pass, 0);
        // Half a second is ample for a step, so the pass alone holds the simulation back.
        Frame(0.5);
    }
    EXPECT_EQ(mWater->GetStepCount(), 0u);
}

TEST_F(WaterRendererTest, FrequencyFiveAtSixtyFramesASecondStampsOnceInTwelveFrames)
{
    // Layer 0 keeps its starting frequency. At 5 stamps a second, a frame of 1/60 s stamps with a
    // chance of 5/60 = 1/12.
    for (uint32_t i = 1; i < 4; ++i)
        mWater->SetLayerFrequency(i, 0.0f);
    mWater->SetTiming(GetRenderClock(), 0.0f);
    // Stamping is random, so the test takes many frames and a wide band: 100 either way is more
    // than four standard deviations.
    const int frames = 6000;
    for (int i = 0; i < frames; ++i)
        Frame(1.0 / 60.0);
    // Binomial(6000, 1/12): mean 500, standard deviation 21.4.
    EXPECT_NEAR(double(mWater->GetLayerStampCount(0)), 500.0, 100.0);
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_EQ(mWater->GetLayerStampCount(i), 0u) << "frequency 0, variance 0";
}

TEST_F(WaterRendererTest, TheTwoHundredAndFiftySeventhBodyAndBrushAreRefused)
{
    std::vector<cWaterBody*> bodies;
    for (uint32_t i = 0; i < WaterRenderer::kMostBodies; ++i)
        bodies.push_back(Body(4, 2));
    for (cWaterBody* b : bodies)
        ASSERT_NE(b, nullptr);
    EXPECT_EQ(Body(4, 2), nullptr);
    mWater->FreeBody(bodies[5]);
    EXPECT_EQ(Body(4, 2), bodies[5]) << "the freed record comes back";

    const float at[3] = {0, 0, 0}, size[2] = {1, 1};
    // The brushes all go to one body and still fill the queue: the limit is the renderer's as a
    // whole.
    for (uint32_t i = 0; i < WaterRenderer::kMostBrushes; ++i)
        ASSERT_TRUE(mWater->AddStamp(bodies[0], nullptr, at, size, 1.0f, 0.0f));
    EXPECT_FALSE(mWater->AddStamp(bodies[0], nullptr, at, size, 1.0f, 0.0f));
    EXPECT_EQ(mWater->GetBrushCount(), WaterRenderer::kMostBrushes);
    // Applying empties the queue, even with a null argument.
    mWater->ApplyBrushes(nullptr);
    EXPECT_EQ(mWater->GetBrushCount(), 0u);
}

TEST_F(WaterRendererTest, ABodyMapsPointsToItsMaskAndKnowsWhatIsAbove)
{
    MaskTexture("full_mask", 0);
    cWaterBody* b = Body(4, 2, "full_mask");
    ASSERT_NE(b, nullptr);
    // (1, 0.5) in a 4 x 2 body: local (0.5, 0.5), texel trunc(0.75 x 255) = 191 on both axes.
    const float in[3] = {1, 0.5f, -1};
    EXPECT_TRUE(mWater->IsInWater(b, in, false));
    // A mask row is 256 bits in eight 32-bit words, so texel (x, y) is bit x % 32 of word y * 8 +
    // x / 32. For (191, 191) that is bit 31 of word 1528 + 5 = 1533.
    b->mask[191 * 8 + 191 / 32] &= ~(1u << (191 % 32));
    EXPECT_FALSE(mWater->IsInWater(b, in, false)) << "texel (191, 191) decides";
    b->mask[191 * 8 + 191 / 32] |= 1u << (191 % 32);
    // The body reaches from -2 to 2 in x, so x = 3 is outside even when the height is ignored.
    const float outside[3] = {3, 0, 0};
    EXPECT_FALSE(mWater->IsInWater(b, outside, true));
    // Same x and y as the first point but above the surface at z = 0; only the last argument,
    // which drops the height test, lets it count.
    const float above[3] = {1, 0.5f, 1};
    EXPECT_FALSE(mWater->IsInWater(b, above, false));
    EXPECT_TRUE(mWater->IsInWater(b, above, true));
}

TEST_F(WaterRendererTest, APointWithANaNIsNotInWater)
{
    MaskTexture("full_mask", 0);
    cWaterBody* b = Body(4, 2, "full_mask");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN at a time in x, y and z. Comparisons with NaN are false, so a check that only
    // rejects what is too large or too small would let it through. A NaN height is refused even
    // when height is ignored.
    for (const auto& p : {std::array<float, 3>{nan, 0, -1}, std::array<float, 3>{0, nan, -1},
                          std::array<float, 3>{0, 0, nan}})
        for (bool ignore : {false, true})
            EXPECT_FALSE(mWater->IsInWater(b, p.data(), ignore));
    // Finite, but far too large for an integer texel index, so the range has to be tested before
    // the conversion.
    const float huge[3] = {1e30f, 0, -1};
    EXPECT_FALSE(mWater->IsInWater(b, huge, true));
}

TEST_F(WaterRendererTest, TheMaskIsReadFlippedOnceAndANewMaskLeavesNoneOfTheOld)
{
    // The read turns the image upside down: texture row 255 becomes mask row 0, which makes mask
    // rows run upwards with local y.
    MaskTexture("bottom_row", 255);
    MaskTexture("full_mask", 0);
    cWaterBody* b = Body(4, 2, "bottom_row");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(mWater->GetMaskReads(), 1u);
    for (uint32_t w = 0; w < 8; ++w)
        EXPECT_EQ(b->mask[w], 0xFFFFFFFFu) << "mask row 0";
    // Word 8 is the first of mask row 1, which stays clear.
    EXPECT_EQ(b->mask[8], 0u);
    const float bottom[3] = {0, -1, -1}; // local y -1: mask row 0
    EXPECT_TRUE(mWater->IsInWater(b, bottom, false));
    mWater->SetBodyMask(b, SceneRender::NameId("bottom_row"));
    EXPECT_EQ(mWater->GetMaskReads(), 1u) << "the same id reads nothing";
    MaskTexture("top_row", 0);
    {
        // Only texture row 0 set: mask row 255.
        cTexture* t = MakeTexture(SceneRender::NameId("top_only"), 256, 256, WaterRenderer::kMaskFormat);
        tz::graphics::RasterLock lock{};
        ASSERT_NE(t->GetRaster()->Lock(tz::graphics::kLockWrite, 0, &lock), nullptr);
        // The texels are 7 and not 255, so the bits expected below show that a small value counts
        // as set too.
        for (uint32_t y = 0; y < 256; ++y)
            std::memset(lock.pixels + y * lock.rowPitch, y == 0 ? 7 : 0, 256);
        t->GetRaster()->Unlock(&lock);
    }
    mWater->SetBodyMask(b, SceneRender::NameId("top_only"));
    EXPECT_EQ(b->mask[0], 0u) << "none of the old bits";
    EXPECT_EQ(b->mask[255 * 8], 0xFFFFFFFFu);
    // A mask of another size or format leaves the mask empty and holds no texture.
    MakeTexture(SceneRender::NameId("small_mask"), 16, 16, WaterRenderer::kMaskFormat);
    mWater->SetBodyMask(b, SceneRender::NameId("small_mask"));
    EXPECT_EQ(b->maskTexture, nullptr);
    // The refused texture still clears the bits of the mask before it.
    EXPECT_EQ(b->mask[255 * 8], 0u);
}

TEST_F(WaterRendererTest, StampsNeedStrengthAndTakeTheBodysModeAndFrame)
{
    cWaterBodyDescription d{};
    d.mSimulation = 7;
    const float at[3] = {0, 0, 0}, size[2] = {4, 2};
    cWaterBody* b = mWater->CreateBody(at, size, 0.0f, d);
    EXPECT_EQ(b->mode, 0) << "mode 7 is out of range";
    d.mSimulation = 2;
    cWaterBody* c = mWater->CreateBody(at, size, 0.0f, d);
    EXPECT_EQ(c->mode, 2);
    const float p[3] = {1, 0.5f, 0}, s[2] = {2, 1};
    EXPECT_FALSE(mWater->AddStamp(c, nullptr, p, s, 0.0f, 0.0f));
    // NaN is not above zero, so it is refused like a strength of 0.
    EXPECT_FALSE(mWater->AddStamp(c, nullptr, p, s, std::nanf(""), 0.0f));
    EXPECT_EQ(mWater->GetBrushCount(), 0u);
    ASSERT_TRUE(mWater->AddStamp(c, nullptr, p, s, 0.5f, 0.0f));
    const WaterBrush& brush = mWater->GetBrush(0);
    // e = 2 x 1/4 x 0.5 = 0.25, f = 1 x 1/2 x 0.5 = 0.25; local (0.5, 0.5).
    EXPECT_FLOAT_EQ(brush.u, 0.625f);
    // Local 0.5 lies at (0.5 + 1) / 2 = 0.75 of the map; less half the extent, 0.125, that is
    // 0.625. So u and v give the brush's corner and not its centre. The extent of 0.25 is 64 of
    // 256 texels.
    EXPECT_FLOAT_EQ(brush.v, 0.625f);
    EXPECT_FLOAT_EQ(brush.width, 64.0f);
    EXPECT_FLOAT_EQ(brush.height, 64.0f);
    EXPECT_EQ(brush.channel, 2);
    EXPECT_EQ(brush.cosine, 1.0f);
}

TEST_F(WaterRendererTest, TheLevelRecordFillsTheShaderBlockInItsOrder)
{
    cWaterBodyDescription d{};
    // The inputs are numbered from 1 to 24, so two swapped fields show up in the comparison.
    d.mDiffuseTint = {1, 2, 3};
    d.mSpecularTint = {4, 5, 6};
    d.mDepthFogColor = {7, 8, 9};
    d.mTile = {10, 11};
    d.mNormalLevel = 12;
    d.mSpecExponent = 13;
    d.mFresnel_bias = 14;
    d.mFresnel_power = 15;
    d.mRefract_level = 16;
    d.mReflect_level = 17;
    d.mDepth_fog = 18;
    d.mRefract_cue_bias = 19;
    d.mRefract_cue_scale = 20;
    d.mReflect_cue_bias = 21;
    d.mReflect_cue_scale = 22;
    d.mNormal_cue_bias = 23;
    d.mNormal_cue_scale = 24;
    d.mSoft_edges = true;
    d.mDisplay_volume = true;
    const float at[3] = {0, 0, 0}, size[2] = {4, 2};
    const cWaterBody* b = mWater->CreateBody(at, size, 0.0f, d);
    const float* block = b->colourA;
    // The 1 after each tint is a filled-in fourth component. Entries 12 to 15 are the size 4 x 2
    // and its reciprocals 0.25 and 0.5. The reflect cue (21, 22) comes before the refract cue (19,
    // 20), unlike in the record.
    const float expected[32] = {1,  2,  3,  1,  4,  5,  6,  1,    10,   11, 12, 13, 4,  2,  0.25f, 0.5f,
                                14, 15, 16, 17, 7,  8,  9,  18,   21,   22, 19, 20, 23, 24, 0,     0};
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(block[i], expected[i]) << i;
    EXPECT_EQ(b->reserved[0], 0u);
    EXPECT_EQ(b->flags, 4u | 2u) << "soft edges, display volume, not enabled";
    // Local coordinates run from -1 to 1, so the world matrix scales by half the size, 2 and 1,
    // and the inverse by 1/2.
    EXPECT_FLOAT_EQ(b->world[0], 2.0f);
    EXPECT_FLOAT_EQ(b->world[5], 1.0f);
    EXPECT_FLOAT_EQ(b->inverseWorld[0], 0.5f);
}

TEST_F(WaterRendererTest, FreeingABodyTwiceLeavesTheLiveBodiesInPlace)
{
    cWaterBody* a = Body(4, 2);
    cWaterBody* b = Body(4, 2);
    cWaterBody* c = Body(4, 2);
    mWater->FreeBody(a);
    ASSERT_EQ(mWater->GetBodyCount(), 2u);
    mWater->FreeBody(a);
    EXPECT_EQ(mWater->GetBodyCount(), 2u);
    // The last live body fills the gap: c moves to position 0 and b keeps position 1.
    EXPECT_EQ(mWater->GetBody(0), c);
    EXPECT_EQ(mWater->GetBody(1), b);
    EXPECT_EQ(c->poolPosition, 0);
    EXPECT_EQ(b->poolPosition, 1);
    // An int is far smaller than a body, so the refusal has to rest on the address and not on
    // fields read through it.
    int outsider = 0;
    mWater->FreeBody(reinterpret_cast<cWaterBody*>(&outsider));
    EXPECT_EQ(mWater->GetBodyCount(), 2u);
}

TEST_F(WaterRendererTest, VisibleBodiesInViewAreDrawnWithTheRippleMaps)
{
    AppPropertyList().SetBool(WaterRenderer::kAppPropRenderWater, true);
    DrawableMaterial(WaterRenderer::kWaterMaterial);
    // The viewer looks along +y from the origin with clip planes at 1 and 100, so y = 10 is in
    // view and y = -10 is behind it.
    const float front[3] = {0, 10, 0}, behind[3] = {0, -10, 0}, size[2] = {4, 2};
    cWaterBodyDescription d{};
    d.mEnable = true;
    mWater->CreateBody(front, size, 0.0f, d);
    mWater->CreateBody(behind, size, 0.0f, d);
    // The third body is in view but not enabled, which leaves one of three to draw.
    d.mEnable = false;
    mWater->CreateBody(front, size, 0.0f, d);
    mWater->RenderWaterCallback(0, 0, mViewers, nullptr);
    EXPECT_EQ(mWater->GetBodiesDrawn(), 1u);
    AppPropertyList().SetBool(WaterRenderer::kAppPropRenderWater, false);
    mWater->RenderWaterCallback(0, 0, mViewers, nullptr);
    EXPECT_EQ(mWater->GetBodiesDrawn(), 1u) << "switched off: nothing runs";
}

} // namespace
