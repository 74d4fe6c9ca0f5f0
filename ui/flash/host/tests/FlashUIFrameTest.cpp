/*
 * Checks that the interface moves its container movie by the difference between successive render
 * times, and that view queries work with and without a container. Init creates the view in the
 * kit, and the tests read the recorded advances and displays back from it. Render takes a time
 * directly or, without an argument, uses the published shader time. That time sits in a shared
 * pointer table, so tests that fill a slot must empty it again.
 */
#include "ui/flash/host/FlashUI.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "gameplay/SimClock.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/RenderTime.h"

#include <gtest/gtest.h>

using namespace FlashKit;

namespace {

TEST(FlashUIFrameTest, InitSetsTheContainerViewUp)
{
    cMovieStore kit;
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 1280, 720));
    const cMovieView& view = kit.View();
    // Init itself advances once by zero, so every list of advances in these tests starts with 0.
    EXPECT_EQ(view.Advances(), std::vector<float>{0.0f});
    EXPECT_EQ(view.GetBackgroundAlpha(), 0.0f);
    EXPECT_EQ(view.GetViewport(), (cViewport{0, 0, 1280, 720}));
    EXPECT_EQ(view.GetScaleMode(), 2u);
    EXPECT_EQ(view.GetAlignment(), 5u);
    EXPECT_TRUE(ui.IsAdvancing());
    // Starting at -1 proves that the zeros below were really written.
    int32_t left = -1, top = -1, width = 0, height = 0;
    EXPECT_TRUE(ui.GetViewport(&left, &top, &width, &height));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // Callers may pass null for the values they do not want.
    EXPECT_TRUE(ui.GetViewport(nullptr, nullptr, nullptr, &height));
}

TEST(FlashUIFrameTest, TheFirstFrameAdvancesByZeroAndLaterOnesByTheRenderTimeStep)
{
    cMovieStore kit;
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 800, 600));
    ui.Render(10.0f);
    ui.Render(10.25f);
    ui.Render(10.75f);
    // Advancing off: the view is displayed but stands still; the time still moves on.
    ASSERT_TRUE(ui.DisableAdvance());
    EXPECT_FALSE(ui.IsAdvancing());
    ui.Render(11.0f);
    ASSERT_TRUE(ui.EnableAdvance());
    ui.Render(11.5f);
    // Init gives the first 0 and the first frame the second, as it has no earlier time. Then come
    // 0.25 and 0.5. The frame at 11.0 advances nothing but is remembered, so the last step is 11.5
    // - 11.0 = 0.5 and not 0.75. These values are exact in binary, so plain equality works.
    EXPECT_EQ(kit.View().Advances(), (std::vector<float>{0.0f, 0.0f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(kit.View().Displays(), 5);
}

TEST(FlashUIFrameTest, ContainerSlotsAnswerFalseWithoutAContainer)
{
    cFlashUI ui;
    EXPECT_FALSE(ui.EnableAdvance());
    EXPECT_FALSE(ui.DisableAdvance());
    EXPECT_FALSE(ui.SetContainerScalar(1.0f));
    EXPECT_FALSE(ui.IsAdvancing());
    EXPECT_FALSE(ui.HitTest(1.0f, 1.0f));
    float point[2] = {1.0f, 2.0f};
    EXPECT_FALSE(ui.LocalToScreen(point));
    EXPECT_FALSE(ui.GetViewport(nullptr, nullptr, nullptr, nullptr));
    ui.Render(1.0f); // nothing to draw
}

TEST(FlashUIFrameTest, HitTestsUseTheBoundsOfTheContentAndPointsStayOnScreen)
{
    cMovieStore kit;
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 800, 600));
    kit.View().AddShape({10.0f, 10.0f, 20.0f, 20.0f, false, false, "shape"});
    kit.View().AddShape({50.0f, 50.0f, 60.0f, 60.0f, true, false, "shape"});
    // The point (30, 30) lies between the two shapes and in neither. It hits because their joint
    // bounds run from 10 to 60, and 61 falls outside.
    EXPECT_TRUE(ui.HitTest(30.0f, 30.0f));
    EXPECT_FALSE(ui.HitTest(61.0f, 30.0f));
    EXPECT_EQ(kit.View().HitTests().back(), kHitTestBounds);
    float point[2] = {3.5f, -4.0f};
    EXPECT_TRUE(ui.LocalToScreen(point));
    EXPECT_EQ(point[0], 3.5f);
    EXPECT_EQ(point[1], -4.0f);
    EXPECT_TRUE(ui.SetContainerScalar(0.5f));
}

} // namespace

namespace {

TEST(FlashUIFrameTest, TheRenderTimeIsTheOnePublishedForTheShaders)
{
    cMovieStore kit;
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 800, 600));
    // A reference into the shared table, so assigning to it publishes the record. With the slot
    // empty, the render time reads as 0.
    const void*& slot = tz::graphics::link::ShaderDataPointers()[kShaderDataTime];
    ASSERT_EQ(slot, nullptr);
    EXPECT_EQ(GetRenderTimeSeconds(), 0.0f);
    struct
    {
        float mSeconds;
        uint32_t mFrame;
    } time{2.0f, 7};
    slot = &time;
    ui.Render();
    time.mSeconds = 2.125f;
    ui.Render();
    // The record is a local variable, so the table must not keep its address after the test.
    slot = nullptr;
    EXPECT_EQ(kit.View().Advances(), (std::vector<float>{0.0f, 0.0f, 0.125f}));
}

TEST(FlashUIFrameTest, UnderAFixedFrameStepTheTimelineAdvancesByTheStepNotTheFramesLength)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    cMovieStore kit;
    cFlashUI ui;
    ASSERT_TRUE(ui.Init(kit, 800, 600));
    // The step, the published records and the manager go whatever the test's outcome.
    struct cCleanUp
    {
        Materials::cMaterialManager* mMaterials = new Materials::cMaterialManager();
        ~cCleanUp()
        {
            Gameplay::SetFixedWallStep(0);
            tz::graphics::link::ShaderDataPointers()[kShaderDataTime] = nullptr;
            tz::graphics::link::ShaderDataPointers()[Materials::kShaderDataScreen] = nullptr;
            mMaterials->Release();
        }
    } cleanUp;
    Materials::cMaterialManager* materials = cleanUp.mMaterials;
    ASSERT_TRUE(materials->Initialize());
    Gameplay::SetFixedWallStep(10);
    // Frames that take 0.4 s each: the published time, and the movies with it, move 0.01 s a
    // frame.
    for (int frame = 0; frame < 4; ++frame)
    {
        // The order matters: the clock moves, Update publishes the new time, and Render reads it.
        clock.AdvanceMilliseconds(400);
        materials->Update();
        ui.Render();
    }
    // The step taken off, the next frame goes by the counter's 0.4 s again.
    Gameplay::SetFixedWallStep(0);
    clock.AdvanceMilliseconds(400);
    materials->Update();
    ui.Render();
    const std::vector<float> advances = kit.View().Advances();
    // Init and the first frame give the two zeros, the other three stepped frames 0.01 each, and
    // the frame after the step is removed 0.4.
    const std::vector<float> expected{0.0f, 0.0f, 0.01f, 0.01f, 0.01f, 0.4f};
    // Fatal, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(advances.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(advances[i], expected[i], 1e-6) << i;
}

} // namespace
