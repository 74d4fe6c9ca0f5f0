// A tooltip added to a layout's window through its view: the real mouse over the window tree,
// the window manager's ticks and the tooltip manager on a test clock.

#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"
#include "ui/windows/widgets/Tooltips.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zo::AxlWin;
using namespace OV::UI;
using UIWindowsTesting::cLayoutStreamBuilder;

constexpr uint32_t kButtonsLayout = 0x77;
constexpr uint32_t kButton = 0x500;

// "Tooltips": a plain 100 x 20 text window.
std::vector<uint8_t> TooltipLayout()
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 1).U32(kCID_Window);
    b.Window(0, true, kTooltipTextWindow, 0, 0, 100, 20);
    return b.Trailer().Bytes();
}

// One 100 x 50 window.
std::vector<uint8_t> ButtonLayout()
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 1).U32(kCID_Window);
    b.Window(0, true, kButton, 100, 100, 200, 150);
    return b.Trailer().Bytes();
}

WinMessage MouseMove(float x, float y)
{
    WinMessage message = MakeMessage(kMsgMouseMove);
    message.SetFloat(0, x).SetFloat(1, y);
    return message;
}

class UIWindowTooltip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnv.AddLayout(Zo::HashKeyName(u"Tooltips"), TooltipLayout());
        mEnv.AddLayout(kButtonsLayout, ButtonLayout());
        mTooltips.SetClock([this] { return mNow; });
        mTooltips.Initialize();
        mpLayout = mLayouts.CreateLayout("OV_UI");
        ASSERT_TRUE(mpLayout->Load(kButtonsLayout, kLayoutResourceType, kLayoutGroup, true, kLayerGeneric));
        mpButton = mpLayout->FindWindowByID(kButton, true);
        ASSERT_NE(mpButton, nullptr);
        // The layout sits at the origin; the button goes to (100, 100)-(200, 150).
        const float area[4] = {100.0f, 100.0f, 200.0f, 150.0f};
        mpButton->SetArea(area);
    }
    void TearDown() override
    {
        mTooltips.Clear();
        mpLayout->Unload();
        mpLayout->Release();
    }
    // The pointer moves to (x, y) at the current time and the window manager runs a frame.
    void PointAt(float x, float y)
    {
        mEnv.mManager.PostInput(MouseMove(x, y));
        mEnv.mManager.ProcessMessages();
    }
    // Time passes and the window manager runs a frame (its ticks reach the tooltip).
    void Frame(float seconds)
    {
        mNow += seconds;
        mEnv.mManager.ProcessMessages();
    }
    std::u16string Shown() const
    {
        IWindow* tip = mTooltips.GetTooltipWindow();
        return tip && (tip->GetFlags() & kWinVisible) ? std::u16string(tip->GetCaption()) : std::u16string();
    }
    IWindow* Framework() const { return static_cast<cUIWindowView*>(mpButton)->GetWindow(); }
    int TooltipProcs() const
    {
        int count = 0;
        for (IWinProc* p = Framework()->GetNextWinProc(nullptr); p; p = Framework()->GetNextWinProc(p))
            count += p->AsInterface(kIID_TooltipWinProc) != nullptr;
        return count;
    }

    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    TooltipManager mTooltips;
    cUILayouts mLayouts;
    IUILayout* mpLayout = nullptr;
    IUIWindow* mpButton = nullptr;
    float mNow = 100.0f;
};

TEST_F(UIWindowTooltip, TheTextShowsWhenThePointerRestsOnTheWindowAndHidesWhenItLeaves)
{
    ASSERT_TRUE(mpButton->AddTooltip(u"Body parts"));
    PointAt(150.0f, 125.0f);
    Frame(0.4f);
    EXPECT_EQ(Shown(), u"");
    Frame(0.2f);
    EXPECT_EQ(Shown(), u"Body parts");
    // Near the window: above it by its height and a gap of 5, from its left edge.
    const WinRect r = GetWindowRootRect(mTooltips.GetTooltipWindow(), false);
    EXPECT_EQ(r.mLeft, 100.0f);
    EXPECT_EQ(r.mTop, 75.0f);
    PointAt(500.0f, 500.0f);
    EXPECT_EQ(Shown(), u"");
}

TEST_F(UIWindowTooltip, ASecondTooltipChangesTheTextOfTheFirstAtOnce)
{
    ASSERT_TRUE(mpButton->AddTooltip(u"Share"));
    PointAt(150.0f, 125.0f);
    Frame(0.6f);
    ASSERT_EQ(Shown(), u"Share");
    ASSERT_TRUE(mpButton->AddTooltip(u"Shared already"));
    EXPECT_EQ(Shown(), u"Shared already");
    EXPECT_EQ(TooltipProcs(), 1);
}

TEST_F(UIWindowTooltip, APlacedTooltipStandsWhereItsPlacementPutsIt)
{
    struct Case
    {
        sUITooltipPlace place;
        float left, top;
    };
    // Owner (100, 100)-(200, 150), tooltip 100 x 20: 1 centres it just below (150 - 50, 125 + 25);
    // 2 moves the near place (100, 75) by the offset.
    const Case cases[] = {
        {{0.0f, 10.0f, 1u}, 100.0f, 150.0f},
        {{20.0f, 10.0f, 2u}, 120.0f, 85.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.place.mPlacement);
        while (IWinProc* before = FindWinProc(Framework(), kIID_TooltipWinProc))
            Framework()->RemoveWinProc(before);
        ASSERT_TRUE(mpButton->AddPlacedTooltip(u"Paint", c.place));
        PointAt(150.0f, 125.0f);
        Frame(0.6f);
        ASSERT_EQ(Shown(), u"Paint");
        const WinRect r = GetWindowRootRect(mTooltips.GetTooltipWindow(), false);
        EXPECT_EQ(r.mLeft, c.left);
        EXPECT_EQ(r.mTop, c.top);
        PointAt(500.0f, 500.0f);
        Frame(10.0f);
    }
}

} // namespace
