/*
 * Checks a page counter that shows the palette's current page as text and turns pages on arrow
 * clicks. The fixture builds a host window with an arrow window and a text window, and the counter
 * is given only the host and the palette. A click changes the page in the fake palette straight
 * away, but the caption follows only when UpdateText runs.
 */
#include "ui/windows/editor/PalettePageCounter.h"

#include "editor/ui/IPaletteView.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"

#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zo::AxlWin;
using OV::Editor::cPalettePageCounter;

// Has three pages and adds the direction without limiting it, so mPage shows exactly which turns
// the counter asked for.
class cPaletteFake final : public IPaletteView
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t GetCategoryCount() const override { return 0; }
    sPaletteCategoryView GetCategory(int32_t) const override { return {}; }
    int32_t GetCurrentPage() const override { return mPage; }
    int32_t GetPageCount() const override { return 3; }
    void TurnPage(int32_t direction) override { mPage += direction; }
    IPaletteCategoryPage* CreateCategoryPage() override { return nullptr; }
    int32_t mRefs = 1;
    int32_t mPage = 0;
};

// A text window that counts how often its caption is written.

class PalettePageCounter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpHost = CreateUIWindow(mEnv.mpMain);
        mpArrows = CreateUIWindow(mpHost);
        // The ids have to be set before Init, because the counter receives only the host and has
        // to find these two children by their ids.
        mpArrows->SetControlID(cPalettePageCounter::kCounterChild);
        mpText = CreateUITextWindow(mpHost);
        mpText->SetControlID(cPalettePageCounter::kTextWindow);
        mpCounter = NewAllocated<cPalettePageCounter>("test", nullptr);
        mpCounter->AddRef();
        mpCounter->Init(mpHost, &mPalette);
    }
    void TearDown() override
    {
        mpCounter->Shutdown();
        mpCounter->Release();
    }
    // The click comes from the arrow window and carries the command in both value slots.
    void Click(uint32_t command)
    {
        WinMessage m = MakeMessage(kMsgButtonClick, mpArrows);
        m.SetUInt(0, command).SetUInt(1, command);
        mEnv.mManager.SendMessage(m, false);
    }

    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    cPaletteFake mPalette;
    IWindow* mpHost = nullptr;
    IWindow* mpArrows = nullptr;
    IWindow* mpText = nullptr;
    cPalettePageCounter* mpCounter = nullptr;
};

} // namespace

TEST_F(PalettePageCounter, ShowsThePageAndWritesOnlyOnChange)
{
    EXPECT_EQ(mpCounter->GetCounterWindow(), mpArrows);
    // One reference is the fake's own starting count and the other is held by the counter until
    // Shutdown.
    EXPECT_EQ(mPalette.mRefs, 2);
    mpCounter->UpdateText();
    // Pages count from 0 in the palette but from 1 in the caption.
    EXPECT_EQ(std::u16string(mpText->GetCaption()), u"1/3");
    // Not rewritten while the page stays: a caption set meanwhile survives the next update.
    mpText->SetCaption(u"marker");
    mpCounter->UpdateText();
    EXPECT_EQ(std::u16string(mpText->GetCaption()), u"marker");
    Click(cPalettePageCounter::kNextPage);
    EXPECT_EQ(mPalette.mPage, 1);
    mpCounter->UpdateText();
    EXPECT_EQ(std::u16string(mpText->GetCaption()), u"2/3");
    Click(cPalettePageCounter::kPreviousPage);
    // An unknown command must turn nothing, so the page stays at the 0 that the previous click
    // restored.
    Click(0x1234u);
    EXPECT_EQ(mPalette.mPage, 0);
    mpCounter->UpdateText();
    EXPECT_EQ(std::u16string(mpText->GetCaption()), u"1/3");
}

// Hiding the counter has to hide the arrow window. After Shutdown a click must no longer reach the
// palette, whose reference has been returned; TearDown then calls Shutdown a second time.
TEST_F(PalettePageCounter, ShutdownLetsGo)
{
    mpCounter->SetVisible(false);
    EXPECT_FALSE(mpArrows->GetFlags() & kWinVisible);
    mpCounter->Shutdown();
    EXPECT_EQ(mPalette.mRefs, 1);
    Click(cPalettePageCounter::kNextPage);
    EXPECT_EQ(mPalette.mPage, 0);
}

TEST_F(PalettePageCounter, TheBusHandlerTakesEveryMessageAndCountsOnTheCounter)
{
    Zo::Messaging::IHandler* bus = mpCounter->GetBusHandler();
    EXPECT_TRUE(bus->HandleMessage(0x12345678u, nullptr));
    // The fixture and the counter window hold one reference each.
    EXPECT_EQ(bus->AddRef(), 3);
    // Drops through the counter the reference taken through the bus handler, which leaves the two
    // that existed before the test.
    EXPECT_EQ(mpCounter->Release(), 2);
}
