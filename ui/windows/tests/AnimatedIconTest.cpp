// The animated icon: its grid from a sprite sheet, the frame it paints, progress, and the cap
// on long gaps between updates (on the clock seam).

#include "ui/windows/behaviours/AnimatedIcon.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OV::UI;
using namespace Zo::AxlWin;

namespace {

cOVUIAnimatedIconWin* NewIcon(int32_t width, int32_t height)
{
    auto* icon = NewAllocated<cOVUIAnimatedIconWin>("test/Icon", nullptr);
    icon->AddRef();
    if (width >= 0)
        icon->SetImage(NewAllocated<Image>("test/Image", nullptr, nullptr, width, height, 0.0f, 0.0f, 1.0f, 1.0f, 0u));
    return icon;
}

TEST(AnimatedIcon, TheGridComesFromTheSheetAndHoldsAtLeastOneFrame)
{
    struct Case
    {
        int32_t width, height;       // the sheet (-1: none)
        int32_t frameWidth, columns; // the properties set
        int32_t outWidth, outHeight, outColumns, outRows, outCount;
    };
    const Case cases[] = {
        {128, 32, 0, 4, 32, 32, 4, 1, 4},   // four columns of a 128 x 32 sheet
        {128, 32, 0, 0, 32, 32, 4, 1, 4},   // square frames
        {128, 32, 200, 0, 200, 32, 1, 1, 1}, // a frame wider than the sheet: still one column
        {-1, 0, 0, 0, 32, 32, 1, 1, 1},     // no sheet
    };
    for (const Case& c : cases) {
        cOVUIAnimatedIconWin* icon = NewIcon(c.width, c.height);
        icon->GetFields().mFrameWidth = c.frameWidth;
        icon->GetFields().mColumns = c.columns;
        icon->Setup();
        EXPECT_EQ(icon->GetFields().mFrameWidth, c.outWidth) << c.width << "/" << c.frameWidth;
        EXPECT_EQ(int32_t(icon->GetFrameHeight()), c.outHeight);
        EXPECT_EQ(icon->GetFields().mColumns, c.outColumns) << c.width << "/" << c.frameWidth;
        EXPECT_EQ(icon->GetFields().mRows, c.outRows);
        EXPECT_EQ(icon->GetFields().mFrameCount, c.outCount);
        float size[2] = {};
        ASSERT_NE(icon->GetDrawable(), nullptr);
        EXPECT_NE(icon->GetDrawable()->AsInterface(kIID_AnimatedIconDrawable), nullptr);
        ASSERT_TRUE(icon->GetDrawable()->GetDimensions(size, 0, 0));
        EXPECT_EQ(size[0], float(c.outWidth));
        icon->Release();
    }
}

TEST(AnimatedIcon, ALongGapAdvancesTenMillisecondsAndTheFramePaintsItsCell)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    Zo::StdC::ResetTimerCalibration(); // the stopwatch measures the manual clock
    cOVUIAnimatedIconWin* icon = NewIcon(128, 32);
    icon->SetArea({0.0f, 0.0f, 32.0f, 32.0f});
    icon->GetFields().mColumns = 4;
    icon->GetFields().mCycleSeconds = 0.4f; // 100.00025 ms a frame
    icon->Setup();
    icon->Play();
    EXPECT_TRUE(icon->GetFlags() & kWinUpdates);
    icon->Update(); // starts the sequence
    EXPECT_TRUE(icon->GetSequencer().IsPlaying());
    clock.AdvanceMilliseconds(250);
    icon->Update(); // 250 ms is a gap: 10 ms
    EXPECT_EQ(icon->GetCurrentFrame(), 0u);
    EXPECT_FLOAT_EQ(icon->GetSequencer().GetElapsed(), 10.0f);
    clock.AdvanceMilliseconds(150);
    icon->Update(); // 160 ms in all: one frame
    EXPECT_EQ(icon->GetCurrentFrame(), 1u);
    clock.AdvanceMilliseconds(100);
    icon->Update();
    EXPECT_EQ(icon->GetCurrentFrame(), 2u);

    DrawContext2D dc;
    icon->PaintInto(dc);
    const Renderable2DBuilder& b = dc.Builder();
    ASSERT_EQ(b.VertexCount(), 4u);
    float u0 = 1.0f, u1 = 0.0f;
    for (uint32_t i = 0; i < 4; ++i) {
        u0 = std::min(u0, b.Vertices()[i].mU);
        u1 = std::max(u1, b.Vertices()[i].mU);
    }
    EXPECT_FLOAT_EQ(u0, 0.5f);
    EXPECT_FLOAT_EQ(u1, 0.75f);
    dc.Builder().Clear();

    // While playing the progress is 0 and cannot be set; stopped, 100 % shows the last frame.
    EXPECT_EQ(icon->GetProgress(), 0.0f);
    icon->GetFields().mPlaying = false;
    icon->SetProgress(100.0f);
    EXPECT_EQ(icon->GetCurrentFrame(), 3u);
    EXPECT_FLOAT_EQ(icon->GetProgress(), 0.75f);
    icon->SetProgress(120.0f);
    EXPECT_EQ(icon->GetCurrentFrame(), 3u);
    icon->Release();
    Zo::StdC::ResetTimerCalibration();
}

} // namespace
