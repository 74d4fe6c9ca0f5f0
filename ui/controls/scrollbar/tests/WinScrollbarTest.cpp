/*
 * Runs a horizontal scroll bar under a real WindowManager on a virtual clock and checks its
 * values, part rectangles, messages, repeat stepping and dragging. The fixture posts mouse input
 * and processes the queue at once, and a recording window procedure on the root collects value
 * changes for the tests to compare. Two further tests check the drawable alone, through its state
 * columns and the vertices it records.
 */
#include "ui/controls/scrollbar/ScrollbarDrawable.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/text/ControlClasses.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zo::AxlWin {
namespace {

// Reports fixed counts and never frees itself, because the test keeps it on the stack.
struct cTexture final : ITexture
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
};

// The three arguments of a value message in order; the defaulted comparison lets whole lists be
// checked at once.
struct Change
{
    uint32_t mId;
    int32_t mOld;
    int32_t mNew;
    bool operator==(const Change&) const = default;
};

class WinScrollbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.PostScreenSize(400.0f, 200.0f);
        mManager.ProcessMessages();
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mNotes.mOnMessage = [this](WinMessage& m) {
            if (m.mType == kMsgScrollbarValue)
                mChanges.push_back({m.GetUInt(0), m.GetInt(1), m.GetInt(2)});
            return false;
        };
        mpRoot->AddWinProc(&mNotes);
        mpBar = WinScrollbar::CreateScrollbar(kScrollHorizontal, 0, 256, 16);
        ASSERT_NE(mpBar, nullptr);
        // CreateScrollbar adds no reference, so the fixture takes one and can still use the bar in
        // TearDown after the manager has shut down.
        mpBar->AddRef();
        // Messages carry this id as long as the bar has no command id.
        mpBar->SetControlID(9);
        // Arrows of 14 at both ends leave a track of 100 from x = 14 to 114.
        mpBar->SetArea({0, 0, 128, 14});
        ASSERT_TRUE(mpRoot->AddChild(mpBar));
        mManager.ProcessMessages();
        // Drops whatever setup recorded, so each test sees its own changes alone.
        mChanges.clear();
    }
    void TearDown() override
    {
        mManager.Shutdown();
        mpBar->Release();
        mpRoot->Release();
    }
    // The held mask describes the buttons after the event, so a release passes 0: OnMouseUp
    // declines one with the primary button still held.
    void Mouse(uint32_t type, float x, float y, uint32_t held)
    {
        WinMessage m = MakeMessage(type);
        m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, held).SetInt(3, kMouseButtonPrimary);
        mManager.PostInput(m);
        mManager.ProcessMessages();
    }
    // The clock jumps once and then stands still while messages are processed, and a step restarts
    // the bar's stopwatch, so one call gives a held button at most one step.
    void Wait(uint64_t ms)
    {
        mTime.mClock.AdvanceMilliseconds(ms);
        mManager.ProcessMessages();
    }

    // Declared first, so the virtual clock is in place before the manager and the bar exist and
    // outlasts the manager.
    Testing::VirtualTime mTime;
    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    WinScrollbar* mpBar = nullptr;
    Testing::cRecordingWinProc mNotes{0, 0xFFFFFFFFu};
    std::vector<Change> mChanges;
};

TEST_F(WinScrollbarTest, DefaultsKeepTheValueBelowMaximumLessPage)
{
    WinScrollbar bar;
    EXPECT_EQ(bar.GetMaximum(), 256);
    EXPECT_EQ(bar.GetPageSize(), 16);
    EXPECT_EQ(bar.GetPageStep(), 15);
    bar.SetValue(1000, false);
    // 1000 is cut to 256 - 16.
    EXPECT_EQ(bar.GetValue(), 240);
    bar.SetValue(-5, false);
    EXPECT_EQ(bar.GetValue(), 0);
    bar.SetPageOverlap(20);
    // 16 - 20 is -4, which the floor raises.
    EXPECT_EQ(bar.GetPageStep(), 1) << "at least 1";
}

TEST_F(WinScrollbarTest, SettingTheCurrentValueSendsNothingAndAClampedOneCarriesOldAndNew)
{
    mpBar->SetValue(0, true);
    EXPECT_TRUE(mChanges.empty());
    // The message carries the clamped 240, not the 300 asked for.
    mpBar->SetValue(300, true);
    EXPECT_EQ(mpBar->GetValue(), 240);
    EXPECT_EQ(mChanges, (std::vector<Change>{{9, 0, 240}}));
    mpBar->SetCommandID(31);
    // A silent change still counts as the old value of the next message.
    mpBar->SetValue(10, false);
    mpBar->SetValue(12, true);
    EXPECT_EQ(mChanges.back(), (Change{31, 10, 12})) << "the command id when there is one";
}

TEST_F(WinScrollbarTest, APageAtLeastTheRangeFillsTheTrackAndPinsTheMinimum)
{
    mpBar->SetMinimum(10, false);
    mpBar->SetValue(100, false);
    // The range is 246, so the page exceeds it; the upper bound becomes 256 - 400 = -144 and the
    // minimum wins over it.
    mpBar->SetPageSize(400, false);
    mpBar->UpdateLayout();
    EXPECT_EQ(mpBar->GetValue(), 10);
    EXPECT_EQ(mpBar->GetPartRect(kPartThumb), mpBar->GetPartRect(kPartTrack));
    EXPECT_EQ(mpBar->GetPartRect(kPartTrack), (WinRect{14, 0, 114, 14}));
}

TEST_F(WinScrollbarTest, ATinyPageGetsTheMinimumThumbAndThumbsFollowTheValue)
{
    mpBar->SetMaximum(10000, false);
    mpBar->SetPageSize(1, false);
    mpBar->UpdateLayout();
    const WinRect tiny = mpBar->GetPartRect(kPartThumb);
    // The page's share of the track is 100 * 1 / 10000 = 0.01 pixels, so the minimum length
    // applies.
    EXPECT_FLOAT_EQ(tiny.Width(), 8.0f);
    // Travel is 10000 - 1 = 9999, and its integer half is 4999.
    EXPECT_NEAR(tiny.mLeft, 14.0f + 4999.0f / 9999.0f, 1e-4f) << "half a step of rounding";
    // Range 256, page 16 on 100 pixels: a thumb of 6.25, raised to 8; value 120 of 240 puts
    // it at 14 + (92 * 120 + 120) / 240 = 60.5.
    mpBar->SetMaximum(256, false);
    mpBar->SetPageSize(16, false);
    mpBar->SetValue(120, false);
    mpBar->UpdateLayout();
    EXPECT_EQ(mpBar->GetPartRect(kPartThumb), (WinRect{60.5f, 0, 68.5f, 14}));
    EXPECT_EQ(mpBar->GetPartRect(kPartPageUp), (WinRect{14, 0, 60.5f, 14}));
    EXPECT_EQ(mpBar->GetPartRect(kPartPageDown), (WinRect{68.5f, 0, 114, 14}));
    EXPECT_EQ(mpBar->GetPartRect(kPartLineUp), (WinRect{0, 0, 14, 14})) << "min(14, 128 / 3)";
    EXPECT_EQ(mpBar->GetPartRect(kPartLineDown), (WinRect{114, 0, 128, 14}));
    EXPECT_EQ(mpBar->HitTestPart(61, 5), int32_t(kPartThumb));
    EXPECT_EQ(mpBar->HitTestPart(70, 5), int32_t(kPartPageDown));
    EXPECT_EQ(mpBar->HitTestPart(128, 5), -1) << "right edges are outside";
}

TEST_F(WinScrollbarTest, ArrowsAreAThirdOfAShortBar)
{
    // A third of 30 is 10, less than the bar's height of 14, so the arrows can't be square.
    mpBar->SetArea({0, 0, 30, 14});
    mManager.ProcessMessages();
    mpBar->UpdateLayout();
    EXPECT_EQ(mpBar->GetPartRect(kPartLineUp).mRight, 0.33333334f * 30.0f);
}

TEST_F(WinScrollbarTest, HoldingThePageDownAreaStepsEvery150MsOnlyOverIt)
{
    // The move comes first because a press doesn't set the hover part, and a held button repeats
    // only while hover and pressed part agree.
    Mouse(kMsgMouseMove, 100, 5, 0);
    Mouse(kMsgMouseDown, 100, 5, kHeldPrimary);
    // The press itself makes the first step, before any waiting.
    EXPECT_EQ(mpBar->GetValue(), 15);
    Wait(150);
    EXPECT_EQ(mpBar->GetValue(), 15) << "not before more than 150 ms";
    Wait(1);
    EXPECT_EQ(mpBar->GetValue(), 30);
    Wait(151);
    EXPECT_EQ(mpBar->GetValue(), 45);
    // Capture still delivers this move from outside the bar, which clears the hover part while the
    // page area stays pressed.
    Mouse(kMsgMouseMove, 300, 100, kHeldPrimary);
    Wait(151);
    Wait(151);
    EXPECT_EQ(mpBar->GetValue(), 45) << "paused while the pointer is off the area";
    // At value 45 the thumb ends at 39.75, so 110 is still in the page-down area, which runs to
    // 114.
    Mouse(kMsgMouseMove, 110, 5, kHeldPrimary);
    Wait(151);
    EXPECT_EQ(mpBar->GetValue(), 60);
    Mouse(kMsgMouseUp, 110, 5, 0);
    EXPECT_FALSE(mpBar->IsRepeating());
    Wait(1000);
    EXPECT_EQ(mpBar->GetValue(), 60);
    EXPECT_EQ(mpBar->GetFlags() & kWinUpdates, 0u) << "no more updates once released and laid out";
}

TEST_F(WinScrollbarTest, SmoothArrowsMoveLineStepUnitsASecondInWholeUnits)
{
    mpBar->SetStyleFlag(kScrollSmooth, true);
    mpBar->SetLineStep(40);
    mpBar->SetValue(100, false);
    // 120 lies in the down arrow, from 114 to 128.
    Mouse(kMsgMouseMove, 120, 5, 0);
    Mouse(kMsgMouseDown, 120, 5, kHeldPrimary);
    EXPECT_EQ(mpBar->GetValue(), 100) << "no step on the press";
    Wait(1000);
    EXPECT_EQ(mpBar->GetValue(), 140);
    Wait(20);
    EXPECT_EQ(mpBar->GetValue(), 140) << "0.8 of a unit waits";
    // The wait of 20 ms didn't restart the stopwatch, so this makes 30 ms in all.
    Wait(10);
    EXPECT_EQ(mpBar->GetValue(), 141) << "1.2 units move one";
    // 100 ms at 40 units a second are 4 units.
    Wait(100);
    EXPECT_EQ(mpBar->GetValue(), 145);
}

TEST_F(WinScrollbarTest, DraggingTheThumbToTheEndGivesMaximumLessPage)
{
    mpBar->UpdateLayout();
    Mouse(kMsgMouseMove, 16, 5, 0);
    Mouse(kMsgMouseDown, 16, 5, kHeldPrimary);
    ASSERT_EQ(mpBar->GetPressedPart(), kPartThumb);
    // The thumb starts at 14.5: offset 16 - 14.5 + 14 = 15.5; 46 pixels of a span of 92 is
    // half of 240.
    Mouse(kMsgMouseMove, 61.5f, 5, kHeldPrimary);
    EXPECT_EQ(mpBar->GetValue(), 120);
    // 374.5 pixels past the offset work out to 976, which SetValue cuts to 240.
    Mouse(kMsgMouseMove, 390, 5, kHeldPrimary);
    EXPECT_EQ(mpBar->GetValue(), 240);
    EXPECT_EQ(mChanges.back(), (Change{9, 120, 240}));
    Mouse(kMsgMouseUp, 390, 5, 0);
    EXPECT_EQ(mpBar->GetPressedPart(), kNoPart);
}

TEST_F(WinScrollbarTest, PreferredSizesAreNeverBelowFourteen)
{
    float size[2] = {-1, -1};
    WinMessage m = MakeMessage(kMsgPreferredSize, mpBar);
    m.SetPointer(3, size);
    EXPECT_FALSE(mpBar->HandleMessage(m)) << "no part has a size without images";
    cTexture texture;
    // Arrow and thumb images are strips of four columns, so their widths count as 24 / 4 = 6 and
    // 16 / 4 = 4.
    Image arrow{&texture, 24, 6, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    Image thumb{&texture, 16, 5, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    // The images live on the stack, so the test holds a reference of its own to each and the
    // drawable's is never the last.
    arrow.AddRef();
    thumb.AddRef();
    auto* drawable = static_cast<ScrollbarDrawable*>(mpBar->GetDrawable()->AsInterface(kIID_IScrollbarDrawable));
    ASSERT_NE(drawable, nullptr);
    drawable->SetImage(kPartLineUp, &arrow);
    drawable->SetImage(kPartThumb, &thumb);
    EXPECT_TRUE(mpBar->HandleMessage(m));
    // Arrow 6 wide, thumb 4: 10 along and 6 across, both raised to 14.
    EXPECT_EQ(size[0], 14.0f);
    EXPECT_EQ(size[1], 14.0f);
    drawable->SetImage(kPartLineDown, &arrow);
    Image track{&texture, 40, 20, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    track.AddRef();
    drawable->SetImage(kPartTrack, &track);
    EXPECT_TRUE(mpBar->HandleMessage(m));
    // Thumb and track share the same stretch, so only the longer, the track's 40, is added to the
    // arrows.
    EXPECT_EQ(size[0], 6.0f + 6.0f + 40.0f);
    EXPECT_EQ(size[1], 20.0f);
    // The drawable outlives this function, so its slots are emptied before the images go out of
    // scope.
    for (uint32_t part : {kPartLineUp, kPartLineDown, kPartThumb, kPartTrack})
        drawable->SetImage(part, nullptr);
}

TEST_F(WinScrollbarTest, AThumbAsLongAsTheTrackDragsToTheMinimum)
{
    // Twice the track's 100 pixels, which makes the drag span -100.
    mpBar->SetMinThumbLength(200);
    mpBar->SetMinimum(5, false);
    mpBar->UpdateLayout();
    Mouse(kMsgMouseMove, 60, 5, 0);
    Mouse(kMsgMouseDown, 60, 5, kHeldPrimary);
    ASSERT_EQ(mpBar->GetPressedPart(), kPartThumb);
    // A 30 pixel drag has no span to be measured against, so the value is set to the minimum.
    Mouse(kMsgMouseMove, 90, 5, kHeldPrimary);
    EXPECT_EQ(mpBar->GetValue(), 5);
}

TEST_F(WinScrollbarTest, TheClassesAreMadeByName)
{
    ClassFactoryRegistry registry;
    // The previous registry is kept and put back at the end, because this one is local to the
    // test.
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterControlClasses());
    auto* window = static_cast<IWindow*>(registry.CreateInterfaceByName("WinScrollbar", kIID_IWindow, nullptr));
    ASSERT_NE(window, nullptr);
    window->AddRef();
    EXPECT_NE(window->AsInterface(kIID_IWinScrollbar), nullptr);
    window->Release();
    auto* d = static_cast<IDrawable*>(registry.CreateInterfaceByName("ScrollbarDrawable", kIID_IDrawable, nullptr));
    ASSERT_NE(d, nullptr);
    d->AddRef();
    EXPECT_NE(d->AsInterface(kIID_IScrollbarDrawable), nullptr);
    d->Release();
    SetClassFactoryRegistry(before);
}

TEST(ScrollbarDrawableTest, StateColumnsOfTheStrips)
{
    struct Case
    {
        uint32_t mState;
        uint32_t mColumn;
    };
    // Columns don't follow the order of states: 0 takes column 1 and 1 takes column 0. 0x82 gives
    // the same column as 2, so the vertical mark makes no difference there.
    for (const Case& c : {Case{0, 1}, Case{0x8, 3}, Case{1, 0}, Case{2, 2}, Case{3, 3}, Case{4, 0}, Case{0x86, 0},
                          Case{0x82, 2}})
        EXPECT_EQ(StateColumn(c.mState), c.mColumn) << c.mState;
}

TEST(ScrollbarDrawableTest, WithoutImagesTheTrackIsGreyAndArrowsPointAlongTheBar)
{
    ASSERT_TRUE(Startup(nullptr));
    ScrollbarDrawable drawable;
    drawable.AddRef();
    {
        // The inner scopes end each drawing context before Shutdown runs.
        DrawContext2D dc;
        drawable.PaintInto(dc, {0, 14, 14, 114}, DrawState{0x80, kPartTrack, 0, 0xFFFFFFFFu});
        const std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0].mColor, 0xFFACA899u);
        EXPECT_EQ(Testing::Bounds(v), (WinRect{0, 14, 14, 114}));
    }
    {
        // A 14 x 14 up arrow of a vertical bar: the apex at the top, 4 in from it.
        DrawContext2D dc;
        drawable.PaintInto(dc, {0, 0, 14, 14}, DrawState{0x80, kPartLineUp, 0, 0xFFFFFFFFu});
        const std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
        ASSERT_GE(v.size(), 4u);
        // The arrow is drawn after the button face, so its four vertices are the last ones.
        const std::vector<Vertex2D> triangle(v.end() - 4, v.end());
        EXPECT_EQ(triangle[0].mColor, 0xFF000000u);
        // 14 * 0.2857143 is about 4, so the apex is at (7, 4) and the base at y = 10.
        const float a = 14.0f * 0.2857143f;
        EXPECT_EQ(triangle[2].mX, 7.0f);
        EXPECT_EQ(triangle[2].mY, a);
        EXPECT_EQ(triangle[0].mY, 14.0f - a);
    }
    {
        DrawContext2D dc;
        drawable.PaintInto(dc, {0, 0, 14, 14}, DrawState{0, kPartPageUp, 0, 0xFFFFFFFFu});
        EXPECT_TRUE(Testing::TakeRecorded(dc).mCommands.empty()) << "page areas draw nothing";
    }
    Shutdown();
}

} // namespace
} // namespace Zo::AxlWin
