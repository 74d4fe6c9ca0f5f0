#include "ui/controls/button/WinButton.h"
#include "ui/controls/dialog/DialogDrawable.h"
#include "ui/controls/dialog/FrameDrawable.h"
#include "ui/controls/dialog/WinDialog.h"
#include "ui/controls/text/WinText.h"

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/TextureFakes.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Zo::AxlWin {
namespace {

using cTexture = Testing::cStaticTexture;

// A dialog of 200 x 150 at (50, 40) on a 400 x 300 screen. With the standard look the frame
// parts are 3 wide and the title bar 20 high.
class WinDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        mManager.PostScreenSize(400.0f, 300.0f);
        mManager.ProcessMessages();
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mNotes.mOnMessage = [this](WinMessage& m) {
            if (m.mType == kMsgDialogClose)
                mCloses.push_back({m.GetUInt(0), m.GetUInt(1)});
            return false;
        };
        mpRoot->AddWinProc(&mNotes);
        mpDialog = NewAllocated<WinDialog>("test", nullptr);
        ASSERT_NE(mpDialog, nullptr);
        mpDialog->AddRef();
        mpDialog->SetControlID(77);
        mpDialog->SetArea({50, 40, 250, 190});
        ASSERT_TRUE(mpRoot->AddChild(mpDialog));
        mManager.ProcessMessages();
    }
    void TearDown() override
    {
        mManager.Shutdown();
        mpDialog->Release();
        mpRoot->Release();
        Shutdown();
    }
    // (x, y) in screen coordinates.
    void ScreenMouse(uint32_t type, float x, float y, uint32_t held)
    {
        WinMessage m = MakeMessage(type);
        m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, held).SetInt(3, kMouseButtonPrimary);
        mManager.PostInput(m);
        mManager.ProcessMessages();
    }
    // (x, y) in the dialog's own coordinates.
    void Mouse(uint32_t type, float x, float y, uint32_t held)
    {
        ScreenMouse(type, x + mpDialog->GetArea().mLeft, y + mpDialog->GetArea().mTop, held);
    }
    // From (x, y) in the dialog's coordinates by (dx, dy).
    void Drag(float x, float y, float dx, float dy)
    {
        const float sx = x + mpDialog->GetArea().mLeft, sy = y + mpDialog->GetArea().mTop;
        ScreenMouse(kMsgMouseMove, sx, sy, 0);
        ScreenMouse(kMsgMouseDown, sx, sy, kHeldPrimary);
        ScreenMouse(kMsgMouseMove, sx + dx, sy + dy, kHeldPrimary);
        ScreenMouse(kMsgMouseUp, sx + dx, sy + dy, 0);
        mManager.ProcessMessages();
    }

    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    WinDialog* mpDialog = nullptr;
    Testing::cRecordingWinProc mNotes{0, 0xFFFFFFFFu};
    std::vector<std::pair<uint32_t, uint32_t>> mCloses;
};

TEST_F(WinDialogTest, TheStandardLookLaysOutFrameTitleCloseButtonAndClientRect)
{
    EXPECT_EQ(mpDialog->GetPartRect(kDialogTitle), (WinRect{3, 3, 197, 23}));
    EXPECT_EQ(mpDialog->GetPartRect(kDialogBody), (WinRect{3, 3, 197, 147}));
    EXPECT_EQ(mpDialog->GetPartRect(kDialogBottomRight), (WinRect{197, 147, 200, 150}));
    // The client rect starts below the title bar and keeps the client margins of 3.
    EXPECT_EQ(mpDialog->GetClientArea(), (WinRect{6, 26, 194, 144}));
    ASSERT_NE(mpDialog->GetCloseButton(), nullptr);
    // 14 square, 3 in from the title bar's right end and centred in its 20.
    EXPECT_EQ(mpDialog->GetCloseButton()->GetArea(), (WinRect{180, 6, 194, 20}));
    ASSERT_NE(mpDialog->GetCaptionWindow(), nullptr);
    EXPECT_EQ(mpDialog->GetCaptionWindow()->GetArea(), (WinRect{3, 3, 177, 23}));
}

TEST_F(WinDialogTest, OnlyTheTitleBarMovesADialogThatHasOne)
{
    Drag(100, 100, 10, 5);
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{50, 40, 250, 190})) << "the body is no handle";
    Drag(100, 10, 10, 5);
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{60, 45, 260, 195}));
    mpDialog->SetStyle(0x37);
    mManager.ProcessMessages();
    Drag(100, 100, -20, 15);
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{40, 60, 240, 210})) << "without a title bar the body moves it";
    Drag(1, 100, 5, 0);
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{45, 60, 240, 210})) << "the resize zones still resize";
}

TEST_F(WinDialogTest, ResizingClampsTheMovedEdgesOnly)
{
    mpDialog->SetMinSize(150, 100);
    mpDialog->SetMaxSize(220, 10000);
    mManager.ProcessMessages();
    // The left border dragged 80 to the right stops at the minimum width, the right edge still.
    Drag(1, 100, 80, 0);
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{100, 40, 250, 190}));
    // The bottom-right corner: the width raised past the maximum and the height below the
    // minimum, each clamped on its own.
    Drag(149, 149, 100, -80);
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{100, 40, 320, 140}));
}

TEST_F(WinDialogTest, ANarrowDialogIsWidenedToItsCloseButtonAndGaps)
{
    mpDialog->SetStyle(0x1F);
    mpDialog->SetMinSize(0, 0);
    mpDialog->SetArea({50, 40, 60, 190});
    mManager.ProcessMessages();
    mManager.ProcessMessages();
    EXPECT_EQ(mpDialog->GetArea().Width(), 14.0f + 3.0f + 3.0f);
    float w = 0, h = 0;
    mpDialog->GetMinSize(w, h);
    EXPECT_EQ(w, 20.0f);
    EXPECT_EQ(h, 20.0f) << "the title height";
}

TEST_F(WinDialogTest, TheCaptionNeedsATitleBar)
{
    struct Case
    {
        uint32_t mStyle;
        bool mClose;
        bool mCaption;
    };
    for (const Case& c : {Case{0x18, true, false}, Case{0x14, false, false}, Case{0x0C, false, true},
                          Case{0x3F, true, true}})
    {
        mpDialog->SetStyle(c.mStyle);
        mManager.ProcessMessages();
        EXPECT_EQ(mpDialog->GetCloseButton() != nullptr, c.mClose) << c.mStyle;
        EXPECT_EQ(mpDialog->GetCaptionWindow() != nullptr, c.mCaption) << c.mStyle;
        EXPECT_EQ(mpDialog->FindChildByControlID(kDialogCloseButtonId, false) != nullptr, c.mClose);
    }
}

TEST_F(WinDialogTest, TheCloseButtonTellsTheParentOnly)
{
    mpDialog->SetCommandID(31);
    Mouse(kMsgMouseMove, 187, 13, 0);
    Mouse(kMsgMouseDown, 187, 13, kHeldPrimary);
    Mouse(kMsgMouseUp, 187, 13, 0);
    EXPECT_EQ(mCloses, (std::vector<std::pair<uint32_t, uint32_t>>{{31, kDialogCloseButtonId}}));
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{50, 40, 250, 190})) << "the dialog does not close itself";

    WinDialog alone;
    alone.AddRef();
    Testing::cRecordingWinProc own{0, 0xFFFFFFFFu};
    alone.AddWinProc(&own);
    WinMessage click = MakeMessage(kMsgButtonClick, &alone);
    click.SetUInt(0, kDialogCloseButtonId);
    EXPECT_TRUE(alone.HandleMessage(click)) << "consumed";
    EXPECT_EQ(std::count(own.mTypes.begin(), own.mTypes.end(), kMsgDialogClose), 0);
    alone.RemoveWinProc(&own);
}

TEST_F(WinDialogTest, ResizeZonesShowResizeCursors)
{
    struct Case
    {
        float mX, mY;
        uint32_t mCursor;
    };
    for (const Case& c : {Case{1, 1, kCursorSizeNWSE}, Case{199, 100, kCursorSizeWE}, Case{100, 100, kCursorArrow},
                          Case{100, 149, kCursorSizeNS}, Case{199, 1, kCursorSizeNESW}})
    {
        Mouse(kMsgMouseMove, c.mX, c.mY, 0);
        EXPECT_EQ(mpDialog->GetCursorID(), c.mCursor) << c.mX << ", " << c.mY;
    }
}

TEST_F(WinDialogTest, ClientSizesAndFittingAddTheDecorations)
{
    mpDialog->SetClientSize(100, 50);
    // Borders 3 + 3 and margins 3 + 3 across; borders, title 20 and margins down.
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{50, 40, 162, 122}));
    Window* child = Window::Create(nullptr);
    child->SetArea({40, 30, 90, 60});
    ASSERT_TRUE(mpDialog->AddChild(child));
    mpDialog->FitToChildren();
    EXPECT_EQ(child->GetArea(), (WinRect{6, 26, 56, 56}));
    EXPECT_EQ(mpDialog->GetArea(), (WinRect{50, 40, 112, 102}));
}

// ---- frame drawable -----------------------------------------------------------------------------

std::vector<Testing::QuadOut> FrameQuads(FrameDrawable& frame, const WinRect& r, uint32_t state, uint32_t fill)
{
    DrawContext2D dc;
    frame.PaintInto(dc, r, DrawState{state, 0, fill, 0xFFFFFFFFu});
    return Testing::Quads(Testing::TakeRecorded(dc).AllVertices());
}

TEST(FrameDrawableTest, UnsetEntriesFallBackToRelatedStates)
{
    FrameDrawable frame;
    frame.Entry(3) = {kFrameDashed, 0xFF00FF00u};
    frame.Entry(5) = {kFrameSunken, 0xFF0000FFu};
    struct Case
    {
        uint32_t mState;
        uint32_t mEntry;
    };
    for (const Case& c : {Case{0xB, 3}, Case{0x3, 3}, Case{0x2, 0}, Case{0x9, 5}, Case{0x1, 0}, Case{0x8, 0},
                          Case{0xF, 0}, Case{0x83, 3}})
        EXPECT_EQ(frame.SelectEntry(c.mState), c.mEntry) << c.mState;
}

TEST(FrameDrawableTest, AOneUnitWindowGivesItsWholeWidthToTheRightBand)
{
    ASSERT_TRUE(Startup(nullptr));
    FrameDrawable frame;
    frame.Entry(0) = {kFrameSolid, 0xFF112233u};
    const std::vector<Testing::QuadOut> quads = FrameQuads(frame, {0, 0, 1, 10}, 0, 0);
    // l = min(floor(0.5), 1) = 0 and r = 1: the right band covers x 0 to 1 between the
    // top and bottom bands, the left one nothing.
    bool right = false;
    for (const Testing::QuadOut& q : quads)
    {
        right = right || q.mRect == WinRect{0, 1, 1, 9};
        EXPECT_GE(q.mRect.mLeft, 0.0f);
        EXPECT_LE(q.mRect.mRight, 1.0f);
    }
    EXPECT_TRUE(right);
    Shutdown();
}

TEST(FrameDrawableTest, AClearFillColourDrawsOnlyTheFrame)
{
    ASSERT_TRUE(Startup(nullptr));
    FrameDrawable frame;
    DrawContext2D dc;
    frame.PaintInto(dc, {0, 0, 20, 10}, DrawState{0, 0, 0, 0xFFFFFFFFu});
    std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
    ASSERT_EQ(v.size(), 16u) << "four bands";
    for (const Vertex2D& p : v)
        EXPECT_EQ(p.mColor, 0xFFFFFFFFu);
    frame.PaintInto(dc, {0, 0, 20, 10}, DrawState{0, 0, 0xFF445566u, 0xFFFFFFFFu});
    v = Testing::TakeRecorded(dc).AllVertices();
    ASSERT_EQ(v.size(), 20u);
    EXPECT_EQ(v[0].mColor, 0xFF445566u);
    EXPECT_EQ(Testing::Bounds({v.begin(), v.begin() + 4}), (WinRect{1, 1, 19, 9}));
    Shutdown();
}

TEST(FrameDrawableTest, TheOutlinedBevelStartsOnePixelInside)
{
    ASSERT_TRUE(Startup(nullptr));
    FrameDrawable frame;
    frame.Entry(0) = {kFrameRaisedOutlined, 0xFF808080u};
    DrawContext2D dc;
    frame.PaintInto(dc, {0, 0, 20, 20}, DrawState{0, 0, 0, 0xFFFFFFFFu});
    const std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
    std::vector<Vertex2D> bevel, outline;
    for (const Vertex2D& p : v)
        (p.mColor == 0xFF000000u ? outline : bevel).push_back(p);
    ASSERT_FALSE(bevel.empty());
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(Testing::Bounds(bevel), (WinRect{1, 1, 19, 19}));
    EXPECT_EQ(Testing::Bounds(outline), (WinRect{0, 0, 20, 20}));
    // Light1 of grey 0x80: 128 + (255 - 128) * 0.2 = 153.4, truncated to 0x99.
    bool light = false;
    for (const Vertex2D& p : bevel)
        light = light || p.mColor == 0xFF999999u;
    EXPECT_TRUE(light);
    Shutdown();
}

TEST(FrameDrawableTest, DashesAreThreeThicknessesAndTheLastRunsToTheEdge)
{
    ASSERT_TRUE(Startup(nullptr));
    FrameDrawable frame;
    frame.Entry(0) = {kFrameDashed, 0xFF00FF00u};
    // Bands without thickness have no dash length and draw nothing.
    frame.Thickness() = {0, 2, 0, 0};
    const std::vector<Testing::QuadOut> quads = FrameQuads(frame, {0, 0, 40, 10}, 0, 0);
    std::vector<WinRect> rects;
    for (const Testing::QuadOut& q : quads)
        rects.push_back(q.mRect);
    EXPECT_EQ(rects, (std::vector<WinRect>{{0, 0, 6, 2}, {12, 0, 18, 2}, {24, 0, 30, 2}, {36, 0, 40, 2}}));
    frame.Entry(0).mStyle = kFrameDotted;
    frame.Thickness() = {1, 0, 0, 0};
    rects.clear();
    for (const Testing::QuadOut& q : FrameQuads(frame, {0, 0, 10, 7}, 0, 0))
        rects.push_back(q.mRect);
    // Dots of 1 down the left band from one dot below the inner top; the dash at 5 does not
    // run to the edge, since the next would start at 7, still inside.
    EXPECT_EQ(rects, (std::vector<WinRect>{{0, 1, 1, 2}, {0, 3, 1, 4}, {0, 5, 1, 6}}));
    Shutdown();
}

TEST(DialogDrawableTest, TheTitleImageIsCutIntoCapsAndAMiddle)
{
    ASSERT_TRUE(Startup(nullptr));
    cTexture texture;
    Image title{&texture, 42, 18, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    title.AddRef();
    DialogDrawable look;
    look.AddRef();
    look.SetImage(1, &title);
    float size[2] = {-1, -1};
    EXPECT_TRUE(look.GetDimensions(size, 0, 1));
    EXPECT_EQ(size[1], 18.0f);
    EXPECT_EQ(size[0], -1.0f) << "the width is left as it was";
    DrawContext2D dc;
    look.PaintInto(dc, {0, 0, 100, 18}, DrawState{0, 1, 0, 0xFFFFFFFFu});
    const std::vector<Testing::QuadOut> quads = Testing::Quads(Testing::TakeRecorded(dc).AllVertices());
    ASSERT_EQ(quads.size(), 3u);
    // q = 42 div 4 = 10.
    EXPECT_EQ(quads[0].mRect, (WinRect{0, 0, 10, 18}));
    EXPECT_EQ(quads[1].mRect, (WinRect{90, 0, 100, 18}));
    EXPECT_EQ(quads[2].mRect, (WinRect{10, 0, 90, 18}));
    look.PaintInto(dc, {0, 0, 3, 50}, DrawState{0, 2, 0, 0xFFFFFFFFu});
    const std::vector<Vertex2D> border = Testing::TakeRecorded(dc).AllVertices();
    ASSERT_EQ(border.size(), 4u);
    EXPECT_EQ(border[0].mColor, 0xFFACA899u);
    look.PaintInto(dc, {0, 0, 3, 3}, DrawState{0, 6, 0, 0xFFFFFFFFu});
    EXPECT_TRUE(Testing::TakeRecorded(dc).mCommands.empty()) << "corners draw nothing";
    look.SetImage(1, nullptr);
    Shutdown();
}

} // namespace
} // namespace Zo::AxlWin
