#include "ui/controls/text/ControlClasses.h"
#include "ui/controls/text/WinText.h"

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/IRenderState.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Zo::AxlWin {
namespace {

// The next id, kStyleId + 1, is taken as well: SetUp registers the same style there with right
// alignment.
constexpr uint32_t kStyleId = 0x5EED0001u;

// Draws what it is given by reading each renderable's commands, as the UI renderer would.
class cReplayRenderState final : public IRenderState
{
public:
    // One draw command. The vertices are copied, so a test can read them without depending on the
    // renderable's own buffer.
    struct Drawn
    {
        uint32_t mKind;
        Image* mpTexture;
        std::vector<Vertex2D> mVertices;
    };
    // The counts are fixed because the fixture owns this object as a member; a Release must not
    // destroy it.
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_IRenderState ? this : nullptr; }
    void BeginRender() override {}
    void DrawRenderable(void*, Zo::COM::IRefCount* renderable) override
    {
        auto* r = static_cast<Renderable2D*>(renderable);
        // Batches are counted from the renderable's batch range, apart from the commands. A plain
        // fill gives a command but no batch.
        mBatches += uint32_t(r->mpBatchesEnd - r->mpBatchesBegin);
        Renderable2DIterator it;
        BeginIteration(it, r);
        CommandInfo info;
        while (NextCommand(it, info, false))
            mDrawn.push_back({info.mKind, info.mpTexture, {info.mpVertices, info.mpVertices + info.mCount}});
    }
    void EndRender() override {}
    bool UsesHalfPixelOffset() override { return false; }

    std::vector<Drawn> mDrawn;
    uint32_t mBatches = 0;
};

class WinTextTest : public ::testing::Test
{
protected:
    // Sets the services up before the windows that use them, then adds two styles and a text 200
    // wide and 50 high at 100, 20.
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        SetRenderServices(&mServices);
        mManager.SetTextLayout(&mFonts.mTypesetter);
        mManager.SetDrawContext(&mDc);
        // The screen size travels as a message, so the queue is run before the root becomes the
        // main window.
        mManager.PostScreenSize(400.0f, 200.0f);
        mManager.ProcessMessages();
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        ZoText::TextStyle style = mFonts.mStyle;
        ZoText::GetStyleManager(true)->AddStyle(kStyleId, style);
        style.mTextAlign = 2;
        ZoText::GetStyleManager(true)->AddStyle(kStyleId + 1, style);
        mpText = WinText::CreateWinText(0xFF123456u, kStyleId);
        ASSERT_NE(mpText, nullptr);
        // The fixture's own reference keeps the text valid until TearDown releases it, also after
        // the manager has shut down.
        mpText->AddRef();
        mpText->SetArea({100, 20, 300, 70});
        ASSERT_TRUE(mpRoot->AddChild(mpText));
        mpText->AddWinProc(&mPaints);
    }
    void TearDown() override
    {
        // The manager goes first, while the windows, styles and render services it may still use
        // exist; the framework's own Shutdown comes last.
        mManager.Shutdown();
        mpText->Release();
        mpRoot->Release();
        ZoText::GetStyleManager(true)->RemoveStyle(kStyleId);
        ZoText::GetStyleManager(true)->RemoveStyle(kStyleId + 1);
        SetRenderServices(nullptr);
        Shutdown();
    }
    void Frame()
    {
        // Cleared before drawing so that a test sees the commands and batches of the latest frame
        // alone.
        mServices.mDrawn.clear();
        mServices.mBatches = 0;
        mManager.Update();
        mManager.Draw({0, 0, 400, 200});
    }
    size_t Paints() const { return size_t(std::count(mPaints.mTypes.begin(), mPaints.mTypes.end(), kMsgPaint)); }
    std::vector<float> PreferredSize()
    {
        // Starts at -1 so that a handler which writes nothing cannot be mistaken for one that
        // answers zero. Slot 3 is where HandleMessage looks for the pointer.
        float size[2] = {-1, -1};
        WinMessage message = MakeMessage(kMsgPreferredSize, mpText, mpText);
        message.SetPointer(3, size);
        EXPECT_TRUE(mpText->HandleMessage(message));
        return {size[0], size[1]};
    }

    // Members are destroyed in reverse order, so the typesetter in mFonts outlives mManager, which
    // holds on to it.
    cReplayRenderState mServices;
    Testing::cTextTestFonts mFonts;
    WindowManager mManager;
    DrawContext2D mDc{&mManager};
    Window* mpRoot = Window::Create(nullptr);
    WinText* mpText = nullptr;
    Testing::cRecordingWinProc mPaints{0, kMaskPaint};
};

TEST_F(WinTextTest, TheCaptionIsPaintedInTheTextColourInsideTheMargins)
{
    mpText->SetCaption(u"AB");
    mpText->SetMargins(4, 3, 0, 0);
    Frame();
    ASSERT_EQ(mServices.mDrawn.size(), 1u);
    const auto& drawn = mServices.mDrawn[0];
    EXPECT_EQ(drawn.mpTexture, GetGlyphAtlasImage());
    // Two glyphs with four vertices each. Positions are relative to the control, so its place at
    // 100, 20 does not show up in them.
    ASSERT_EQ(drawn.mVertices.size(), 8u);
    EXPECT_EQ(drawn.mVertices[0].mColor, 0xFF123456u);
    // "Box" glyphs: bearing x 1, bearing y 9 on a baseline 10 below the line's top.
    EXPECT_EQ(drawn.mVertices[0].mX, 4.0f + 1.0f);
    EXPECT_EQ(drawn.mVertices[0].mY, 3.0f + 10.0f - 9.0f);
    // The second glyph starts one advance further on: margin 4, advance 10 and bearing 1 give 15.
    EXPECT_EQ(drawn.mVertices[4].mX, 4.0f + 10.0f + 1.0f);
    EXPECT_EQ(mServices.mBatches, 1u);
}

TEST_F(WinTextTest, AShortWordStillSizesToFourteenSquare)
{
    mpText->SetCaption(u"i");
    const std::vector<float> size = PreferredSize();
    // One glyph advancing 10 and a line of 13: both raised to 14.
    EXPECT_EQ(size, (std::vector<float>{14.0f, 14.0f}));
    mpText->SetMargins(3, 2, 5, 1);
    // With the margins added, 10 + 3 + 5 = 18 and 13 + 2 + 1 = 16 both exceed the minimum, so
    // nothing is raised.
    EXPECT_EQ(PreferredSize(), (std::vector<float>{18.0f, 16.0f}));
    mpText->SetCaption(u"");
    // The margins are still set here, yet an empty caption answers zero.
    EXPECT_EQ(PreferredSize(), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(WinTextTest, RightAlignedTextSizedAnchoredKeepsItsRightEdge)
{
    mpText->SetTextStyleID(kStyleId + 1);
    mpText->SetCaption(u"ABC");
    mpText->SizeToTextAnchored(false);
    // Three glyphs of 10 are 30 wide, so the left edge moves to 300 - 30 = 270 while the height
    // stays.
    EXPECT_EQ(mpText->GetArea(), (WinRect{270, 20, 300, 70}));
    mpText->SetArea({100, 20, 300, 70});
    mpText->SizeToText(false);
    EXPECT_EQ(mpText->GetArea(), (WinRect{100, 20, 130, 70})) << "without the anchor it keeps the left";
    // The area is now just 30 wide, which still holds the three glyphs on one line; only the
    // bottom moves, to 20 + 13 = 33.
    mpText->SizeToText(true);
    EXPECT_EQ(mpText->GetArea(), (WinRect{100, 20, 130, 33})) << "one line of 13";
}

TEST_F(WinTextTest, WithFitToTextOnTheHeightFollowsTheCaptionAndTheWidthStays)
{
    mpText->SetCaption(u"ABC");
    EXPECT_FALSE(mpText->GetFitToText());
    EXPECT_EQ(mpText->GetArea(), (WinRect{100, 20, 300, 70})) << "off: the area is left alone";
    mpText->SetFitToText(true);
    EXPECT_EQ(mpText->GetArea(), (WinRect{100, 20, 300, 33})) << "one line of 13";
    // 29 glyphs of 10 in a width of 200: "AAAA BBBB CCCC DDDD" on the first line, the rest on
    // a second one.
    mpText->SetCaption(u"AAAA BBBB CCCC DDDD EEEE FFFF");
    EXPECT_EQ(mpText->GetArea(), (WinRect{100, 20, 300, 46})) << "two lines of 13";
    mpText->SetFitToText(false);
    mpText->SetCaption(u"A");
    EXPECT_EQ(mpText->GetArea(), (WinRect{100, 20, 300, 46})) << "off again: the caption no longer sizes it";
}

TEST_F(WinTextTest, AFittingTextOutsideTheTreeFitsWhenItJoinsIt)
{
    WinText* text = WinText::CreateWinText(0xFFFFFFFFu, kStyleId);
    ASSERT_NE(text, nullptr);
    text->AddRef();
    text->SetCaption(u"ABC");
    text->SetArea({0, 0, 200, 50});
    text->SetFitToText(true);
    // Refit returns early without a host, so the switch is remembered but the area is not touched.
    EXPECT_EQ(text->GetArea(), (WinRect{0, 0, 200, 50})) << "no manager yet: not measured";
    ASSERT_TRUE(mpRoot->AddChild(text));
    EXPECT_EQ(text->GetArea(), (WinRect{0, 0, 200, 13})) << "one line of 13 once in the tree";
    mpRoot->RemoveChild(text);
    text->Release();
}

TEST_F(WinTextTest, TheSameColourTwiceInvalidatesOnce)
{
    mpText->SetCaption(u"AB");
    Frame();
    const size_t first = Paints();
    mpText->SetTextColor(0xFF00FF00u);
    Frame();
    EXPECT_EQ(Paints(), first + 1);
    // These three calls repeat values the control already has, so each setter returns before
    // Invalidate and the frame adds no paint message.
    mpText->SetTextColor(0xFF00FF00u);
    mpText->SetFontSize(0.0f);
    mpText->SetMargins(0, 0, 0, 0);
    Frame();
    EXPECT_EQ(Paints(), first + 1);
    // The frame was cleared and drawn again without a new paint, so the colour comes from what the
    // earlier paint left behind.
    EXPECT_EQ(mServices.mDrawn.at(0).mVertices.at(0).mColor, 0xFF00FF00u);
}

TEST_F(WinTextTest, FontSizeZeroPaintsAtTheStylesSizeAndTheNaturalSizeIgnoresIt)
{
    mpText->SetCaption(u"AB");
    Frame();
    ZoText::LineLayout reference;
    // The reference uses the control's own size, 200 by 50, and the style as registered, so equal
    // positions and fonts show that size zero changes nothing.
    mFonts.mTypesetter.LayoutInRect(u"AB", 2, 0, 0, 200, 50, &mFonts.mStyle, &reference,
                                    ZoText::LineLayout::kAppendAll);
    ASSERT_EQ(mpText->LayoutResult().GlyphCount(), 2u);
    EXPECT_EQ(mpText->LayoutResult().mPositions[1].mLeft, reference.mPositions[1].mLeft);
    EXPECT_EQ(mpText->LayoutResult().mPositions[1].mFont, reference.mPositions[1].mFont);
    const std::vector<float> natural = PreferredSize();
    mpText->SetFontSize(30.0f);
    // The preferred size is measured with the style's size, so the override of 30 must not alter
    // it.
    EXPECT_EQ(PreferredSize(), natural);
}

TEST_F(WinTextTest, AnEmptyCaptionPaintsOnlyTheFill)
{
    mpText->SetFillColor(0xFF202020u);
    Frame();
    ASSERT_EQ(mServices.mDrawn.size(), 1u);
    // The fill is a single quad without a texture; text would have added a command with the glyph
    // atlas and a batch.
    EXPECT_EQ(mServices.mDrawn[0].mpTexture, nullptr);
    EXPECT_EQ(mServices.mDrawn[0].mVertices.size(), 4u);
    EXPECT_EQ(mServices.mBatches, 0u);
}

TEST_F(WinTextTest, TheClassIsMadeByIdWithItsViews)
{
    EXPECT_EQ(mpText->AsInterface(kIID_IWinText), mpText);
    EXPECT_NE(mpText->AsInterface(kIID_IWindow), nullptr);
    EXPECT_EQ(WinText::Record().mClassId, kCID_WinText);
    // The colour and style id are those SetUp passed to CreateWinText.
    EXPECT_EQ(mpText->GetTextColor(), 0xFF123456u);
    EXPECT_EQ(mpText->GetTextStyleID(), kStyleId);
}

} // namespace
} // namespace Zo::AxlWin
