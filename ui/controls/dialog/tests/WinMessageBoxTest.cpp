#include "ui/controls/button/WinButton.h"
#include "ui/controls/dialog/WinMessageBox.h"
#include "ui/controls/text/WinText.h"

#include "text/layout/StyleManager.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zo::AxlWin {
namespace {

constexpr uint32_t kBoxStyle = 0x5EED0B01u;

class cModalRecord final : public IModalCallback
{
public:
    void OnModalBegin(Window*) override {}
    void OnModalEnd(Window* window, int32_t result) override { mEnds.push_back({window, result}); }
    std::vector<std::pair<Window*, int32_t>> mEnds;
};

// Message boxes of 400 x 200 at the screen's origin; captions and texts in the "Box" font
// (10 per character, lines of 13). The standard look gives a client rect of
// (6, 26, 394, 194) and a close button at (380, 6, 394, 20).
class WinMessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        ZoText::GetStyleManager(true)->AddStyle(kBoxStyle, mFonts.mStyle);
        mManager.SetTextLayout(&mFonts.mTypesetter);
        mManager.PostScreenSize(400.0f, 300.0f);
        mManager.ProcessMessages();
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mNotes.mOnMessage = [this](WinMessage& m) {
            if (m.mType == kMsgMessageBoxResult)
                mResults.push_back(m.GetUInt(1));
            return false;
        };
        mpRoot->AddWinProc(&mNotes);
    }
    void TearDown() override
    {
        mManager.Shutdown();
        for (WinMessageBox* box : mBoxes)
            box->Release();
        mpRoot->Release();
        ZoText::GetStyleManager(true)->RemoveStyle(kBoxStyle);
        Shutdown();
    }
    WinMessageBox* NewBox()
    {
        WinMessageBox* box = NewAllocated<WinMessageBox>("test", nullptr);
        box->AddRef();
        mBoxes.push_back(box);
        box->SetArea({0, 0, 400, 200});
        box->SetButtonTextStyleID(kBoxStyle);
        return box;
    }
    WinMessageBox* Show(WinMessageBox* box)
    {
        EXPECT_TRUE(mpRoot->AddChild(box));
        mManager.ProcessMessages();
        return box;
    }
    void Click(float x, float y)
    {
        for (uint32_t type : {kMsgMouseMove, kMsgMouseDown, kMsgMouseUp})
        {
            WinMessage m = MakeMessage(type);
            m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, type == kMsgMouseDown ? kHeldPrimary : 0u);
            m.SetInt(3, kMouseButtonPrimary);
            mManager.PostInput(m);
            mManager.ProcessMessages();
        }
    }
    static std::vector<std::u16string> Captions(const WinMessageBox& box)
    {
        std::vector<std::u16string> out;
        for (WinButton* b : box.GetButtons())
            out.emplace_back(b->GetCaption());
        return out;
    }

    Testing::cTextTestFonts mFonts;
    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    std::vector<WinMessageBox*> mBoxes;
    Testing::cRecordingWinProc mNotes{0, 0xFFFFFFFFu};
    std::vector<uint32_t> mResults;
};

TEST_F(WinMessageBoxTest, ThreeButtonsTakeTheWidestCaptionAndAreCentred)
{
    WinMessageBox* box = NewBox();
    box->SetButtonSet(kButtonsYesNoCancel);
    box->SetButtonMargins({10, 5, 10, 5});
    Show(box);
    ASSERT_EQ(Captions(*box), (std::vector<std::u16string>{u"Yes", u"No", u"Cancel"}));
    // "Cancel" is 60 + 20 wide, above the minimum of 70; a row of 3 x 80 + 2 x 10 = 260
    // starts at 6 + 5 + (388 - 260 - 10) / 2 = 70; y = 31 + (194 - 31 - 30 - 5) / 2 = 95.
    EXPECT_EQ(box->GetButtonRowWidth(), 260.0f);
    const std::vector<WinRect> expected{{70, 95, 150, 125}, {160, 95, 240, 125}, {250, 95, 330, 125}};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(box->GetButtons()[i]->GetArea(), expected[i]) << i;
    EXPECT_EQ(box->GetButtons()[1]->GetControlID(), kResultNo);
    EXPECT_EQ(box->GetTextWindow(), nullptr) << "no text";
}

TEST_F(WinMessageBoxTest, ChoosingNoPopsAModalBoxWithTwo)
{
    WinMessageBox* box = NewBox();
    box->SetButtonSet(kButtonsYesNoCancel);
    Show(box);
    cModalRecord modal;
    ASSERT_TRUE(mManager.PushModal(box, &modal));
    // Buttons of 70: the row of 230 starts at 11 + (378 - 230) / 2 = 85; "No" at 165 to 235.
    ASSERT_EQ(box->GetButtons()[1]->GetArea().mLeft, 165.0f);
    Click(200, 110);
    ASSERT_EQ(modal.mEnds.size(), 1u);
    EXPECT_EQ(modal.mEnds[0].first, box);
    EXPECT_EQ(modal.mEnds[0].second, int32_t(kResultNo));
    EXPECT_TRUE(mResults.empty()) << "a modal box gives its result to the modal run";
    EXPECT_FALSE(mManager.IsModal(box));
}

TEST_F(WinMessageBoxTest, TheCloseButtonGivesCancelInEverySet)
{
    const size_t counts[] = {0, 1, 2, 2, 3, 0};
    for (uint32_t set : {0u, 1u, 2u, 3u, 4u, 5u})
    {
        WinMessageBox* box = NewBox();
        box->SetButtonSet(set);
        box->SetControlID(40 + set);
        Show(box);
        EXPECT_EQ(box->GetButtons().size(), counts[set]) << set;
        mResults.clear();
        Click(387, 13);
        EXPECT_EQ(mResults, (std::vector<uint32_t>{kResultCancel})) << set;
        mpRoot->RemoveChild(box);
        mManager.ProcessMessages();
    }
}

TEST_F(WinMessageBoxTest, TextNeedsAStyleAndOwnButtonsReplaceTheStandardSet)
{
    WinMessageBox* box = NewBox();
    box->SetText(u"Hello");
    ASSERT_TRUE(box->AddButton(u"Maybe", 7));
    Show(box);
    EXPECT_EQ(box->GetTextWindow(), nullptr) << "text style 0 shows no text";
    EXPECT_EQ(Captions(*box), (std::vector<std::u16string>{u"Maybe"}));
    Click(200, 110);
    EXPECT_EQ(mResults, (std::vector<uint32_t>{7}));
    box->SetMessageStyleID(kBoxStyle);
    mManager.ProcessMessages();
    ASSERT_NE(box->GetTextWindow(), nullptr);
    EXPECT_EQ(box->GetTextWindow()->GetCaption(), u"Hello");
    // The text fills the client rect above the buttons with the margin of 5 around it.
    EXPECT_EQ(box->GetTextWindow()->GetArea(), (WinRect{11, 31, 389, 154}));
    box->SetText(u"");
    mManager.ProcessMessages();
    EXPECT_EQ(box->GetTextWindow()->GetFlags() & kWinVisible, 0u) << "hidden when the text goes";
    box->SetButtonSet(kButtonsOkCancel);
    mManager.ProcessMessages();
    EXPECT_EQ(Captions(*box), (std::vector<std::u16string>{u"OK", u"Cancel"})) << "a new set rebuilds";
}

TEST_F(WinMessageBoxTest, ALongLineNarrowsInStepsOfTenUntilFourTimesItsHeight)
{
    // Seven words of 50 with spaces of 10: 410 wide plus the text margins, in a text area of
    // 23 high (a box of 100). Narrowing 10 at a time wraps it into two lines (36) at once and
    // into three (49) at 230; it stops at 190, the first width not above 4 x 49.
    WinMessageBox* box = NewBox();
    box->SetArea({0, 0, 400, 100});
    box->SetText(u"aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa");
    box->SetMessageStyleID(kBoxStyle);
    Show(box);
    ASSERT_NE(box->GetTextWindow(), nullptr);
    ASSERT_EQ(box->GetTextWindow()->GetArea().Height(), 23.0f);
    box->SizeToContent();
    EXPECT_EQ(box->GetTextWindow()->GetArea().Width(), 190.0f);
    EXPECT_EQ(box->GetTextWindow()->GetArea().Height(), 49.0f);
    // Client 190 + 2 x 5 by 5 + 49 + 30 + 2 x 5, plus frame, title and client margins.
    EXPECT_EQ(box->GetArea(), (WinRect{0, 0, 212, 126}));

    // A maximum client width of 150 - 12 caps the first step; four lines of 62 then stop it.
    WinMessageBox* capped = NewBox();
    capped->SetArea({0, 0, 400, 100});
    capped->SetMaxSize(150, 10000);
    capped->SetText(u"aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa");
    capped->SetMessageStyleID(kBoxStyle);
    Show(capped);
    capped->SizeToContent();
    EXPECT_EQ(capped->GetTextWindow()->GetArea().Width(), 138.0f);
    EXPECT_EQ(capped->GetTextWindow()->GetArea().Height(), 62.0f);

    // A row of one button 300 wide: narrowing stops at the row's width, two lines high.
    WinMessageBox* wide = NewBox();
    wide->SetArea({0, 0, 400, 100});
    wide->SetMinButtonSize(300, 30);
    wide->SetText(u"aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa");
    wide->SetMessageStyleID(kBoxStyle);
    Show(wide);
    ASSERT_EQ(wide->GetButtonRowWidth(), 300.0f);
    wide->SizeToContent();
    EXPECT_EQ(wide->GetTextWindow()->GetArea().Width(), 300.0f);
    EXPECT_EQ(wide->GetTextWindow()->GetArea().Height(), 36.0f);
}

} // namespace
} // namespace Zo::AxlWin
