// The verb icon rollover: its rows stacked from the top with 5 between them, the header's texts
// fitted (the value keeping its right edge and widening the rollover), hidden rows taking no
// room, and the window on the tooltip layer while loaded.

#include "ui/windows/widgets/VerbIconRollover.h"

#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/widgets/Tooltips.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/text/WinText.h"

#include <gtest/gtest.h>

namespace {

using namespace Zo::AxlWin;
using OV::UI::cVerbIconRollover;
using UIWindowsTesting::cLayoutStreamBuilder;

// Builds a six-window layout in memory, loads it into the rollover and compares window rectangles
// after a layout pass. The fixture gives the texts a fixed-width box font, so widths and heights
// can be worked out by hand and compared exactly. A test loads the rollover first, then sets
// captions or hides rows, then calls LayoutRows; the lookup of a part goes through the loaded
// window and has nothing to search before that. The last test drives the same widget through the
// interface that cUILayouts hands out.
constexpr uint32_t kStyleId = 0x5EED0101u;

// A 200 x 100 rollover: header {0,0,200,20} with title {4,2,54,15} and value {150,2,196,15},
// body {0,50,200,70}, description {4,80,104,90}.
std::vector<uint8_t> VerbIconLayout()
{
    cLayoutStreamBuilder b;
    // The 6 is the number of windows: six class ids follow, in the order of the Window calls, so
    // index 2 is the title's text window.
    b.Header(3, 0, 0, 0, 6);
    for (uint32_t cls : {kCID_Window, kCID_Window, kCID_WinText, kCID_WinText, kCID_Window, kCID_WinText})
        b.U32(cls);
    b.Window(0, true, cVerbIconRollover::kRolloverWindow, 0, 0, 200, 100);
    // Header, body and description (1, 4 and 5) are siblings under window 0; the 3 counts the
    // indices that follow.
    b.Record(0, 1).Property(kPropWinChildren, 19, 3).U16(1).U16(4).U16(5);
    b.Window(1, false, cVerbIconRollover::kHeaderRow, 0, 0, 200, 20);
    b.Record(1, 1).Property(kPropWinChildren, 19, 2).U16(2).U16(3);
    b.Window(2, false, cVerbIconRollover::kHeaderTitle, 4, 2, 54, 15);
    b.Window(3, false, cVerbIconRollover::kHeaderValue, 150, 2, 196, 15);
    b.Window(4, false, cVerbIconRollover::kBodyRow, 0, 50, 200, 70);
    b.Window(5, false, cVerbIconRollover::kDescription, 4, 80, 104, 90);
    return b.Trailer().Bytes();
}

class VerbIconRollover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnv.mManager.SetTextLayout(&mFonts.mTypesetter);
        ZoText::GetStyleManager(true)->AddStyle(kStyleId, mFonts.mStyle);
        // EnsureLoaded takes no key, so the layout has to be registered under this name before a
        // test loads the rollover.
        mEnv.AddLayout(Zo::HashKeyName(u"RolloverVerbIcon"), VerbIconLayout());
        mpRollover = NewAllocated<cVerbIconRollover>("test", nullptr);
        mpRollover->AddRef();
    }
    void TearDown() override
    {
        // Also runs on a rollover that is not loaded: one test has already unloaded it and another
        // does not load it, so the result is ignored.
        mpRollover->Unload();
        mpRollover->Release();
        ZoText::GetStyleManager(true)->RemoveStyle(kStyleId);
    }
    // Searches below the direct children too, since title and value sit inside the header row. The
    // rollover must be loaded, or there is no window to ask.
    IWindow* Part(uint32_t id) const { return mpRollover->GetWindow()->FindChildByControlID(id, true); }
    // The style makes the size follow from the character count: "Sharp" is 5 x 10 = 50 wide and 13
    // high.
    void Text(uint32_t id, const char16_t* text) const
    {
        Part(id)->SetTextStyleID(kStyleId);
        Part(id)->SetCaption(text);
    }
    static WinRect Area(IWindow* window) { return window->GetRealArea(); }

    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    Testing::cTextTestFonts mFonts; // "Box": every glyph 10 wide, lines 13 high
    cVerbIconRollover* mpRollover = nullptr;
};

void ExpectRect(const WinRect& r, float l, float t, float rt, float b)
{
    EXPECT_EQ(r.mLeft, l);
    EXPECT_EQ(r.mTop, t);
    EXPECT_EQ(r.mRight, rt);
    EXPECT_EQ(r.mBottom, b);
}

TEST_F(VerbIconRollover, LoadsHiddenOnTheTooltipLayerAndLeavesItOnUnload)
{
    EXPECT_EQ(mpRollover->GetWindow(), nullptr);
    ASSERT_TRUE(mpRollover->EnsureLoaded());
    IWindow* window = mpRollover->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), mEnv.mpLayouts->GetLayerWindow(OV::UI::kLayerTooltips));
    EXPECT_FALSE(window->GetFlags() & kWinVisible);
    mpRollover->Show();
    EXPECT_TRUE(window->GetFlags() & kWinVisible);
    // The layer is fetched before the unload and does not belong to the rollover, so it can still
    // be asked for its children afterwards.
    IWindow* layer = mEnv.mpLayouts->GetLayerWindow(OV::UI::kLayerTooltips);
    ASSERT_TRUE(mpRollover->Unload());
    EXPECT_EQ(layer->ChildrenBegin(), layer->ChildrenEnd());
}

TEST_F(VerbIconRollover, ALongerValueKeepsItsRightEdgeAndWidensTheRollover)
{
    ASSERT_TRUE(mpRollover->EnsureLoaded());
    Text(cVerbIconRollover::kHeaderTitle, u"Sword");  // 50: as wide as before
    Text(cVerbIconRollover::kHeaderValue, u"1234567"); // 70: 24 wider than 46
    Text(cVerbIconRollover::kDescription, u"Sharp");
    mpRollover->LayoutRows();

    // The right edge stays at 196, so the left one moves to 196 - 70 = 126.
    ExpectRect(Area(Part(cVerbIconRollover::kHeaderValue)), 126, 2, 196, 15);
    ExpectRect(Area(Part(cVerbIconRollover::kHeaderRow)), 0, 0, 200, 20);         // 15 + 5
    ExpectRect(Area(Part(cVerbIconRollover::kBodyRow)), 0, 25, 200, 45);          // 20 + 5
    ExpectRect(Area(Part(cVerbIconRollover::kDescription)), 4, 50, 104, 63);      // one line of 13
    // The 24 units the value gained go to the window, 200 + 24, while the rows stay 200 wide. The
    // height is the description's bottom, 63, plus a gap of 5.
    ExpectRect(Area(mpRollover->GetWindow()), 0, 0, 224, 68);
}

TEST_F(VerbIconRollover, HiddenRowsTakeNoRoomAndAHiddenHeaderIsNotFitted)
{
    ASSERT_TRUE(mpRollover->EnsureLoaded());
    // At 90 wide this would outgrow the 50 wide title, so an unchanged title rectangle shows that
    // the hidden header was skipped.
    Text(cVerbIconRollover::kHeaderTitle, u"Swordfish");
    Text(cVerbIconRollover::kDescription, u"Sharp");
    mpRollover->SetRowShown(cVerbIconRollover::kHeaderRow, false);
    mpRollover->LayoutRows();
    ExpectRect(Area(Part(cVerbIconRollover::kHeaderTitle)), 4, 2, 54, 15);
    ExpectRect(Area(Part(cVerbIconRollover::kBodyRow)), 0, 0, 200, 20);
    ExpectRect(Area(Part(cVerbIconRollover::kDescription)), 4, 25, 104, 38);
    // Body 0 to 20, gap 5, description 25 to 38, and a last gap of 5 give 43.
    ExpectRect(Area(mpRollover->GetWindow()), 0, 0, 200, 43);

    // The second pass starts from the already moved rows, so it also shows that positions are
    // worked out afresh: 13 + 5 = 18 in the end.
    mpRollover->SetRowShown(cVerbIconRollover::kBodyRow, false);
    mpRollover->LayoutRows();
    ExpectRect(Area(Part(cVerbIconRollover::kDescription)), 4, 0, 104, 13);
    ExpectRect(Area(mpRollover->GetWindow()), 0, 0, 200, 18);
}

TEST_F(VerbIconRollover, TheWindowLayerHandsItOutToItsNeighbours)
{
    Zo::AxlWin::cUILayouts layouts;
    IVerbIconRollover* rollover = layouts.CreateVerbIconRollover("test");
    ASSERT_NE(rollover, nullptr);
    auto* view = static_cast<OV::UI::cVerbIconRolloverView*>(rollover);
    cVerbIconRollover* inner = view->GetRollover();
    // No load is asked for before this call, yet the window and the caption must be there right
    // after it.
    rollover->SetFieldText(cVerbIconRollover::kHeaderTitle, u"Sword");
    IWindow* window = inner->GetWindow();
    ASSERT_NE(window, nullptr);
    IWindow* title = window->FindChildByControlID(cVerbIconRollover::kHeaderTitle, true);
    EXPECT_EQ(title->GetCaption(), u"Sword");
    // A mode is the row of that id shown.
    inner->SetRowShown(cVerbIconRollover::kBodyRow, false);
    rollover->SelectMode(cVerbIconRollover::kBodyRow);
    EXPECT_TRUE(window->FindChildByControlID(cVerbIconRollover::kBodyRow, true)->GetFlags() & kWinVisible);
    // The rollover is loaded already; the window pointer taken above is used further on, so this
    // call must keep the same window.
    ASSERT_TRUE(rollover->LoadAndLayout());
    float width = 0.0f;
    ASSERT_TRUE(rollover->GetWindowWidth(width));
    EXPECT_EQ(width, 200.0f);
    // The last two numbers are added to the position: 100 + 10 = 110 and 100 + 5 = 105.
    rollover->ShowAt(100, 100, 10, 5);
    EXPECT_TRUE(window->GetFlags() & kWinVisible);
    EXPECT_EQ(window->GetRealArea().mLeft, 110.0f);
    EXPECT_EQ(window->GetRealArea().mTop, 105.0f);
    rollover->Hide();
    EXPECT_FALSE(window->GetFlags() & kWinVisible);
    // Unload drops the window but not the object, so inner can still be asked until the Release
    // below.
    rollover->Unload();
    EXPECT_EQ(inner->GetWindow(), nullptr);
    rollover->Release();
}

} // namespace
