// Vertical scroll frames: the bar shows only for content taller than the clip window, the
// wheel scrolls by two line steps a notch, and a reset returns the bar to its minimum.

#include "ui/windows/widgets/ScrollFrameVertical.h"

#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/scrollbar/WinScrollbar.h"

#include <gtest/gtest.h>

namespace {

using namespace Zo::AxlWin;
using namespace OV::UI;
using UIWindowsTesting::cLayoutStreamBuilder;

// A 200 x 100 frame: the clip window at (5, 5, 175, 95) holding the content, the 15-wide bar
// at (180, 5, 195, 95). Margins 5 all round, bar gap 5.
std::vector<uint8_t> FrameLayout()
{
    cLayoutStreamBuilder b;
    // The 4 that ends the header matches the four class ids. Their order gives the object indices
    // used below: 0 to 2 are plain windows and 3 is the scrollbar.
    b.Header(3, 0, 0, 0, 4).U32(kCID_Window).U32(kCID_Window).U32(kCID_Window).U32(kCID_WinScrollbar);
    b.Window(0, true, kScrollFrameWindow, 0, 0, 200, 100);
    // The frame has two children, objects 1 and 3: the clip window and the bar. The content is not
    // among them, because it hangs under the clip window.
    b.Record(0, 1).Property(kPropWinChildren, 19, 2).U16(1).U16(3);
    b.Window(1, false, kScrollFrameClip, 5, 5, 175, 95);
    b.Record(1, 1).Property(kPropWinChildren, 19, 1).U16(2);
    // The 10 x 10 size is only a start; a relayout sets the content's width from the clip window.
    b.Window(2, false, kScrollFrameContent, 0, 0, 10, 10);
    b.Window(3, false, kScrollFrameBar, 180, 5, 195, 95);
    return b.Trailer().Bytes();
}

class ScrollFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnv.AddLayout(Zo::HashKeyName(u"ScrollFrameTest"), FrameLayout());
        // The call fills mpContent as well as returning the frame, and the fixture releases that
        // content reference itself in TearDown.
        mpFrame = CreateVerticalScrollFrame(u"ScrollFrameTest", mpContent, true);
        ASSERT_NE(mpFrame, nullptr);
        ASSERT_NE(mpContent, nullptr);
        mEnv.mpMain->AddChild(mpFrame);
        // The tests never size the content directly. They change the height of this child, and the
        // relayout works out the rest from it.
        mpChild = CreateUIWindow(mpContent);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp has failed, so either pointer may still be
        // null here.
        if (mpFrame) {
            EXPECT_TRUE(DestroyScrollFrame(mpFrame));
        }
        if (mpContent)
            mpContent->Release();
    }
    WinScrollbar* Bar() const
    {
        return static_cast<WinScrollbar*>(mpFrame->FindChildByControlID(kScrollFrameBar, true)->AsInterface(kIID_IWinScrollbar));
    }
    void ContentHeight(float height)
    {
        mpChild->SetArea({0, 0, 50, height});
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(RelayoutScrollFrame(mpFrame, false));
    }
    void Wheel(int32_t delta)
    {
        WinMessage m = MakeMessage(kMsgMouseWheel, mpFrame);
        // Parameter 3 carries the wheel delta: 120 a notch, negative for scrolling down.
        m.SetInt(3, delta);
        mpFrame->DeliverMessage(m);
    }

    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    IWindow* mpFrame = nullptr;
    IWindow* mpContent = nullptr;
    IWindow* mpChild = nullptr;
};

TEST_F(ScrollFrames, TheBarShowsOnlyForContentTallerThanTheClip)
{
    struct Case
    {
        float height;
        bool bar;
        float clipRight; // 195, or 195 - 15 - 5 with the bar
    };
    // The clip window is 95 - 5 = 90 high, so 90 still fits and 91 does not. The third case goes
    // back to 90 to see the bar hide and the clip window get its width back.
    for (const Case c : {Case{90, false, 195}, Case{91, true, 175}, Case{90, false, 195}}) {
        SCOPED_TRACE(c.height);
        ContentHeight(c.height);
        EXPECT_EQ((Bar()->GetFlags() & kWinVisible) != 0, c.bar);
        const WinRect& clip = mpFrame->FindChildByControlID(kScrollFrameClip, true)->GetArea();
        EXPECT_EQ(clip, (WinRect{5, 5, c.clipRight, 95}));
        // The content is as wide as the clip window, 190 without the bar and 170 with it.
        EXPECT_EQ(mpContent->GetArea().Width(), c.clipRight - 5);
    }
}

TEST_F(ScrollFrames, TheWheelScrollsTwoLineStepsANotchAndAResetGoesBack)
{
    ContentHeight(300);
    Bar()->SetLineStep(10);
    Wheel(-120);
    EXPECT_EQ(Bar()->GetValue(), 20);
    Wheel(-120);
    Wheel(-120);
    // Two more notches down bring the value from 20 to 60, and 240 is two notches up in one
    // message, 40 back to 20.
    Wheel(240);
    EXPECT_EQ(Bar()->GetValue(), 20);
    // The content moves against the bar: its top is the negative of the bar's value.
    EXPECT_EQ(mpContent->GetArea().mTop, -20.0f);
    // Without the reset flag a relayout keeps the scroll position.
    ASSERT_TRUE(RelayoutScrollFrame(mpFrame, false));
    EXPECT_EQ(Bar()->GetValue(), 20);
    ASSERT_TRUE(RelayoutScrollFrame(mpFrame, true));
    EXPECT_EQ(Bar()->GetValue(), 0);
    EXPECT_EQ(mpContent->GetArea().mTop, 0.0f);
}

TEST_F(ScrollFrames, AMissingLayoutOrPartGivesNoFrame)
{
    IWindow* content = nullptr;
    EXPECT_EQ(CreateVerticalScrollFrame(u"NoSuchLayout", content, true), nullptr);
    EXPECT_EQ(content, nullptr);
    // The main window is no scroll frame and lacks the parts, so both calls report false.
    EXPECT_FALSE(RelayoutScrollFrame(mEnv.mpMain, false));
    EXPECT_FALSE(DestroyScrollFrame(mEnv.mpMain));
}

} // namespace
