/*
 * Drives a real combo box inside a 400 by 300 main window, using posted mouse messages and direct
 * calls. The fixture builds the window manager, a root window and one unframed box, and collects
 * selection messages that reach the root in mChanges. Tests fill the list with Items, click with
 * Press and look at the open list through Popup. Posted messages take effect only when the queue
 * is processed, so the helpers that post also process it before returning.
 */
#include "ui/controls/combobox/ComboBoxDrawable.h"
#include "ui/controls/combobox/WinComboBox.h"

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/framework/testing/WindowFakes.h"
#include "ui/controls/grid/WinGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zo::AxlWin {
namespace {

constexpr uint32_t kStyleId = 0x6F00A002u;

class WinComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        mManager.SetTextLayout(&mFonts.mTypesetter);
        mManager.PostScreenSize(400.0f, 300.0f);
        mManager.ProcessMessages();
        // The fixture takes its own references to the root and the box, so both pointers stay
        // usable in TearDown even after a test has destroyed the box.
        mpRoot->AddRef();
        mpRoot->SetArea({0, 0, 400, 300});
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        ZoText::GetStyleManager(true)->AddStyle(kStyleId, mFonts.mStyle);
        mNotes.mOnMessage = [this](WinMessage& m) {
            if (m.mType == kMsgComboSelectionChanged)
                mChanges.push_back({m.GetInt(0), m.GetInt(1)});
            return false;
        };
        // The recorder sits on the root, not on the box, because the box reports a new selection
        // to its parent.
        mpRoot->AddWinProc(&mNotes);
        mpBox = NewAllocated<WinComboBox>("test/WinComboBox", nullptr);
        mpBox->AddRef();
        // This id comes back as the first number of each recorded change, hence the 7 in the
        // expected {7, 1}.
        mpBox->SetControlID(7);
        mpBox->SetTextStyleID(kStyleId);
        // Switches off the default frame so that part rectangles start at 0; the button test turns
        // it on again.
        mpBox->SetStyle(0);
        ASSERT_TRUE(mpRoot->AddChild(mpBox));
        Place(100, 120);
    }
    void TearDown() override
    {
        // The manager lets go of its windows first, then the fixture drops its references; the
        // global Shutdown comes last because the style manager is still used before it.
        mManager.Shutdown();
        mpBox->Release();
        mpRoot->Release();
        ZoText::GetStyleManager(true)->RemoveStyle(kStyleId);
        Shutdown();
    }
    // Only top and bottom vary: the box always spans x 10 to 110, which is why each expected list
    // area has those sides.
    void Place(float top, float bottom)
    {
        mpBox->SetArea({10, top, 110, bottom});
        mManager.ProcessMessages();
    }
    // Clears first, so a test can call it repeatedly and have exactly n rows.
    void Items(int n)
    {
        mpBox->ClearItems();
        for (int i = 0; i < n; ++i)
            mpBox->AddItem(u"item");
    }
    // A full click in main window coordinates. The press is handled completely before the release
    // is posted, so a list opened by the press is already there when the release arrives.
    void Press(float x, float y)
    {
        for (uint32_t type : {kMsgMouseDown, kMsgMouseUp})
        {
            WinMessage m = MakeMessage(type);
            m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, type == kMsgMouseDown ? kHeldPrimary : 0u);
            m.SetInt(3, kMouseButtonPrimary);
            mManager.PostInput(m);
            mManager.ProcessMessages();
        }
    }
    Window* Popup() const { return mManager.GetPopup(); }

    Testing::cTextTestFonts mFonts;
    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    WinComboBox* mpBox = nullptr;
    Testing::cRecordingWinProc mNotes{0, 0xFFFFFFFFu};
    std::vector<std::pair<int32_t, int32_t>> mChanges;
};

TEST_F(WinComboBoxTest, ABoxWithoutItemsOpensNothing)
{
    Press(50, 110);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(mpBox->IsPopupOpen());
}

TEST_F(WinComboBoxTest, SelectionsPastTheEndComeBackToTheLastItem)
{
    Items(3);
    // Index 5 with three items becomes 2, the last one.
    mpBox->SetSelection(5, false);
    EXPECT_EQ(mpBox->GetSelection(), 2);
    mpBox->ClearItems();
    mpBox->SetSelection(5, false);
    EXPECT_EQ(mpBox->GetSelection(), -1);
}

TEST_F(WinComboBoxTest, TheListOpensWhereThereIsRoom)
{
    // Room is measured to 4 units from the window edge. For the box at 260 to 280, five rows need
    // 100; below there is 300 - 4 - 280 = 16, so the list ends at the box top and starts at 260 -
    // 100 = 160. When neither side fits 400, the larger one is filled: 120 to 296, or 4 to 180.
    struct Case
    {
        float mTop, mBottom;
        int mItems;
        WinRect mWant;
    };
    // Rows of 20 (the default height beats 13 + 4); the main window is 300 high.
    const Case cases[] = {
        {100, 120, 3, {10, 120, 110, 180}}, // below
        {260, 280, 5, {10, 160, 110, 260}}, // 16 below, 256 above: upward
        {100, 120, 20, {10, 120, 110, 296}}, // 400 high: the larger side below, 4 from the edge
        {180, 200, 20, {10, 4, 110, 180}},   // the larger side above
    };
    for (const Case& c : cases)
    {
        Place(c.mTop, c.mBottom);
        Items(c.mItems);
        Press(50, c.mTop + 5);
        ASSERT_NE(Popup(), nullptr) << c.mTop;
        EXPECT_TRUE(mpBox->IsPopupOpen());
        EXPECT_EQ(Popup()->GetArea(), c.mWant) << c.mTop << " " << c.mItems;
        EXPECT_EQ(Popup()->GetParent(), mpRoot);
        // Closes through the manager, not the box, and so also checks that the box learns of it.
        // The next case then starts with no list open.
        mManager.ClosePopup(Popup());
        EXPECT_FALSE(mpBox->IsPopupOpen());
    }
}

TEST_F(WinComboBoxTest, FindItemIsExactInCaseAndLength)
{
    mpBox->AddItem(u"Apple");
    mpBox->AddItem(u"apple pie");
    EXPECT_EQ(mpBox->FindItem(u"Apple"), 0);
    EXPECT_EQ(mpBox->FindItem(u"apple"), -1);
    EXPECT_EQ(mpBox->FindItem(u"Apple "), -1);
    EXPECT_EQ(mpBox->FindItem(u"apple pie"), 1);
    EXPECT_EQ(mpBox->FindItem(nullptr), -1);
    // With two items, 3 is refused while 2 appends. The list then has three items, so index 3 has
    // no text.
    EXPECT_FALSE(mpBox->InsertItem(3, u"x"));
    EXPECT_TRUE(mpBox->InsertItem(2, u"x"));
    EXPECT_EQ(mpBox->GetItemText(3), nullptr);
}

TEST_F(WinComboBoxTest, ThePreferredSizeWithoutItemsIs54By16)
{
    float size[2] = {};
    ASSERT_TRUE(mpBox->GetPreferredSize(0, size));
    EXPECT_EQ(size[0], 54.0f) << "40 + 10 + 4";
    EXPECT_EQ(size[1], 16.0f);
}

TEST_F(WinComboBoxTest, RemovingTheSelectedItemKeepsTheIndexAndShowsNoText)
{
    mpBox->AddItem(u"a");
    mpBox->AddItem(u"b");
    mpBox->AddItem(u"c");
    // Counts painted characters: only commands with a texture are taken, and four vertices make
    // one glyph. The one-letter items therefore give 1 when text is shown and 0 when it is not.
    auto glyphs = [this] {
        DrawContext2D dc(&mManager);
        PaintContext paint(&dc);
        mpBox->Paint(&paint);
        size_t n = 0;
        for (const auto& command : Testing::TakeRecorded(dc).mCommands)
            if (command.mpTexture)
                n += command.mVertices.size() / 4;
        return n;
    };
    mpBox->SetSelection(2, false);
    EXPECT_EQ(glyphs(), 1u);
    ASSERT_TRUE(mpBox->RemoveItem(2));
    EXPECT_EQ(mpBox->GetSelection(), 2);
    EXPECT_EQ(glyphs(), 0u);
}

TEST_F(WinComboBoxTest, ChoosingARowAppliesItOnceWhenThePopupCloses)
{
    Items(3);
    Press(50, 110);
    ASSERT_NE(Popup(), nullptr);
    ASSERT_EQ(Popup()->GetArea(), (WinRect{10, 120, 110, 180}));
    // AsInterface returns an untyped pointer, so the cast is valid only for the id that belongs to
    // WinGrid.
    auto* grid = static_cast<WinGrid*>(Popup()->AsInterface(kIID_IWinGrid));
    ASSERT_NE(grid, nullptr);
    std::u16string text;
    EXPECT_TRUE(grid->GetCellText(0, 2, text));
    EXPECT_TRUE(grid->IsSelected(0, 0)) << "the current item";
    // The list starts at y 120 with rows of 20, so 150 is 30 down and falls in the second row.
    Press(50, 150); // row 1
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(mpBox->GetSelection(), 1);
    // Exactly one entry: the press and release together must not report the choice twice.
    EXPECT_EQ(mChanges, (std::vector<std::pair<int32_t, int32_t>>{{7, 1}}));
    EXPECT_EQ(mpRoot->GetChildren().size(), 1u) << "the list went with its pop-up";
}

TEST_F(WinComboBoxTest, DisposingAnOpenBoxClosesItsPopup)
{
    Items(2);
    Press(50, 110);
    ASSERT_NE(Popup(), nullptr);
    // Destroys the box while its list, a separate child of the root, is still open; both must be
    // gone afterwards.
    mpRoot->DestroyChild(mpBox);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(mpRoot->GetChildren().empty());
}

TEST_F(WinComboBoxTest, TheButtonSitsAtTheChosenSide)
{
    // Nothing is painted in this test, so the layout is brought up to date by hand before the
    // rectangles are read. They are relative to the box, not to the window.
    mpBox->UpdateLayout();
    // 100 x 20: a button of min(20, 33.3) = 20.
    EXPECT_EQ(mpBox->GetPartRect(kComboPartButton), (WinRect{80, 0, 100, 20}));
    EXPECT_EQ(mpBox->GetPartRect(kComboPartText), (WinRect{0, 0, 80, 20}));
    mpBox->SetStyle(kComboFramed);
    mpBox->SetButtonSide(0);
    mpBox->UpdateLayout();
    EXPECT_EQ(mpBox->GetPartRect(kComboPartButton), (WinRect{1, 0, 21, 20}));
    EXPECT_EQ(mpBox->GetPartRect(kComboPartText), (WinRect{21, 0, 100, 20}));
    EXPECT_EQ(mpBox->HitTestPart(5, 5), int32_t(kComboPartButton));
    // The right edge is exclusive: x 100 in a box 100 wide is already outside.
    EXPECT_EQ(mpBox->HitTestPart(100, 5), -1);
}

} // namespace
} // namespace Zo::AxlWin
