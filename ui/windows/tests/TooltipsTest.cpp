// Tooltips: the hover, fast-switch, detail and time-out times on the manager's clock, the
// placement kept on screen, and a press hiding the tooltip.

#include "ui/windows/widgets/Tooltips.h"

#include "ui/windows/core/ResourceStreams.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"
#include "ui/windows/testing/PropertyListFakes.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/AppServiceTables.h"
#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zo::AxlWin;
using namespace OV::UI;
using UIWindowsTesting::cLayoutStreamBuilder;

// "Tooltips": a plain 100 x 20 window as the text window.
std::vector<uint8_t> TooltipLayout()
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 1).U32(kCID_Window);
    b.Window(0, true, kTooltipTextWindow, 0, 0, 100, 20);
    return b.Trailer().Bytes();
}

class Tooltips : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnv.AddLayout(Zo::HashKeyName(u"Tooltips"), TooltipLayout());
        mTooltips.SetClock([this] { return mNow; });
        mTooltips.Initialize();
    }
    void TearDown() override
    {
        for (auto& [window, proc] : mOwners)
            window->RemoveWinProc(proc);
    }
    // A window under the main window with a tooltip proc of the short and detail texts.
    IWindow* Owner(const WinRect& area, const std::u16string& text, const std::u16string& detail = u"")
    {
        IWindow* window = CreateUIWindow(mEnv.mpMain);
        window->SetArea(area);
        const float offset[2] = {0.0f, 30.0f};
        auto* proc = NewAllocated<cOVUITooltipWinProc>("test", nullptr, u"Tooltips", kTooltipTextWindow, text, offset,
                                                       0u, detail, kTooltipTextWindow);
        window->AddWinProc(proc);
        mOwners.push_back({window, proc});
        return window;
    }
    void Hover(IWindow* window) { mEnv.mManager.SetFocus(1, static_cast<Window*>(window)); }
    void Tick(IWindow* window, float seconds)
    {
        mNow += seconds;
        WinMessage update = MakeMessage(kMsgUpdate, window);
        window->DeliverMessage(update);
    }
    // The caption of the tooltip window when it shows, else empty.
    std::u16string Shown() const
    {
        IWindow* tip = mTooltips.GetTooltipWindow();
        return tip && (tip->GetFlags() & kWinVisible) ? std::u16string(tip->GetCaption()) : std::u16string();
    }

    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    TooltipManager mTooltips;
    float mNow = 100.0f;
    std::vector<std::pair<IWindow*, cOVUITooltipWinProc*>> mOwners;
};

TEST_F(Tooltips, TheSettingsComeFromTheUIList)
{
    UIWindowsTesting::cPropertyListStore properties;
    properties.List(kUIPropertyList).SetProperty(TooltipManager::kSettingHover, ZoVariant(1.5f));
    SetPropertyManager(&properties);
    TooltipManager manager;
    manager.Initialize();
    SetPropertyManager(nullptr);
    EXPECT_EQ(manager.GetSettings().mHoverTime, 1.5f);
    EXPECT_EQ(manager.GetSettings().mTimeoutTime, 20.0f);
    EXPECT_EQ(GetTooltipManager(), &manager);
}

TEST_F(Tooltips, ShortTextAfterTheHoverTimeThenDetailOrTimeOut)
{
    struct Case
    {
        std::u16string detail;
        float at;                // seconds after the short text showed
        std::u16string expected; // empty: hidden
    };
    const Case cases[] = {
        {u"More about it", 2.9f, u"Short"}, {u"More about it", 3.0f, u"More about it"},
        {u"", 19.0f, u"Short"},             {u"", 20.0f, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        IWindow* owner = Owner({100, 100, 200, 150}, u"Short", c.detail);
        Hover(owner);
        Tick(owner, 0.4f);
        EXPECT_EQ(Shown(), u"");
        Tick(owner, 0.2f);
        EXPECT_EQ(Shown(), u"Short");
        // The later times count from entering (0.6 s ago).
        Tick(owner, c.at - 0.6f + 0.05f);
        EXPECT_EQ(Shown(), c.expected);
        Hover(nullptr);
        EXPECT_EQ(Shown(), u"");
        mNow += 10.0f;
    }
}

TEST_F(Tooltips, AQuickSwitchShowsTheNeighboursTooltipAtTheNextTick)
{
    IWindow* first = Owner({100, 100, 200, 150}, u"First");
    IWindow* second = Owner({210, 100, 300, 150}, u"Second");
    Hover(first);
    Tick(first, 0.6f);
    ASSERT_EQ(Shown(), u"First");
    Hover(second); // leaves the first at 100.6
    Tick(second, 0.2f);
    EXPECT_EQ(Shown(), u"Second");
    // Past the fast-switch time the hover time holds again.
    Hover(first);
    mNow += 0.3f;
    Hover(second);
    Tick(second, 0.1f);
    EXPECT_EQ(Shown(), u"");
}

TEST_F(Tooltips, ATooltipPassingTheBottomGoesAboveByItsOwnHeight)
{
    // Too near the top to go above: below at 595 + 5 = 600, which passes 600, so 600 - 20.
    IWindow* owner = Owner({100, 10, 200, 595}, u"Tall");
    Hover(owner);
    Tick(owner, 0.6f);
    ASSERT_EQ(Shown(), u"Tall");
    const WinRect r = GetWindowRootRect(mTooltips.GetTooltipWindow(), false);
    EXPECT_EQ(r.mLeft, 100.0f);
    EXPECT_EQ(r.mTop, 580.0f);
}

TEST_F(Tooltips, APressHidesItAtOnce)
{
    IWindow* owner = Owner({100, 100, 200, 150}, u"Short");
    Hover(owner);
    Tick(owner, 0.6f);
    ASSERT_EQ(Shown(), u"Short");
    WinMessage press = MakeMessage(kMsgMouseDown, owner);
    press.SetUInt(2, kHeldPrimary).SetInt(3, kMouseButtonPrimary);
    owner->DeliverMessage(press);
    EXPECT_EQ(Shown(), u"");
    EXPECT_FALSE(mTooltips.WasRecentlyShown());
}

TEST_F(Tooltips, SetWindowTooltipTextRefreshesAShowingTooltip)
{
    IWindow* owner = Owner({100, 100, 200, 150}, u"Old");
    Hover(owner);
    Tick(owner, 0.6f);
    SetWindowTooltipText(owner, u"New", 3, true);
    EXPECT_EQ(Shown(), u"New");
    SetWindowTooltipText(mEnv.mpMain, u"Nothing", 0, true); // no tooltip proc: nothing
    EXPECT_EQ(Shown(), u"New");
}

} // namespace
