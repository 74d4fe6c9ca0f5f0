// The HUD's widgets on the data folder's movies, played by the kit and drawn by the game's Flash
// renderer on the Vulkan back end: the action bar's health, the XP bar and the match clock
// follow what the game sets, and two frames of a changing match differ where their bars do.
// The frames are written as PPM files in the test's temporary folder. Skipped where the machine
// has no Vulkan device.

#include "ui/flash/UIState.h"
#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/hud/ActionBar.h"
#include "ui/flash/hud/StatusWidgets.h"
#include "ui/flash/hud/tests/support/HudFakes.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace MoviePixels;

class cHudMoviePixelTest : public cMoviePixelFixture
{
protected:
    cUIState mState;
    cScriptedHudGame mGame;
    cScriptedHudMatch mMatch;
};

TEST_F(cHudMoviePixelTest, TheHudsBarsAndClockFollowTheMatch)
{
    cActionBar bar(mUI, mState, &mGame);
    cXPBar xp(mUI, &mMatch);
    cTimer timer(mUI, &mMatch);
    cWarningMessage warning(mUI, &mGame, &mMatch);
    cOverdrive overdrive(mUI, mState, &mGame, &mMatch);
    for (const int32_t slot : {0, 2, 3, 6, 7, 8})
        mGame.SetSlotAbility(slot, uint32_t(10 + slot));
    bar.Load(151);
    xp.Load(152);
    timer.Load(153);
    warning.Load(154);
    overdrive.Load(155);
    ASSERT_TRUE(warning.IsLoaded() && overdrive.IsLoaded());
    ASSERT_TRUE(bar.IsLoaded()) << "the action bar's movie says its abilities loaded";
    ASSERT_TRUE(xp.IsLoaded());
    ASSERT_TRUE(timer.IsLoaded());

    // Full health, a quarter of the level's XP, ten seconds into a five-minute arena round.
    mGame.mHealth = 100;
    mMatch.mLocal.mLevel = 4;
    mMatch.mLocal.mXPFraction = 0.25;
    mMatch.mGameMode = 3;
    mMatch.mElapsedMs = 10000;
    for (cHUDElement* widget : std::initializer_list<cHUDElement*>{&bar, &xp, &timer, &warning, &overdrive})
        widget->Update();
    const std::vector<uint32_t> before = Frame("hud_before.ppm");

    // A minute on: health down to 20 of 100 (below the warning's quarter), three quarters of the
    // level, half the overdrive.
    mGame.mHealth = 20;
    mMatch.mLocal.mOverdrive = 50;
    mMatch.mLocal.mXPFraction = 0.75;
    mMatch.mElapsedMs = 70000;
    for (cHUDElement* widget : std::initializer_list<cHUDElement*>{&bar, &xp, &timer, &warning, &overdrive})
        widget->Update();
    const std::vector<uint32_t> after = Frame("hud_after.ppm");

    // The health bar spans x 308-504 at y 654-668 of the stage: at 70% of it (x 445) it is red
    // at full health and its dark ground at 20%.
    EXPECT_GT(Red(At(before, 446, 661)), 150u);
    EXPECT_LT(Green(At(before, 446, 661)), 120u);
    EXPECT_LT(Red(At(after, 446, 661)), 80u);
    EXPECT_GT(Red(At(after, 340, 661)), 150u) << "the first 20% stays red";
    // The low-health banner (x 362-662, y 300-340) shows only at 20%: red at its middle's top.
    EXPECT_EQ(At(before, 512, 302), 0x303030u);
    EXPECT_GT(Red(At(after, 512, 302)), 150u);
    EXPECT_LT(Green(At(after, 512, 302)), 80u);
    // The overdrive fills from x 456 over 112 pixels at y 642-650: a quarter in (x 484) it is
    // dark at none and purple at half.
    EXPECT_LT(Blue(At(before, 484, 646)), 80u);
    EXPECT_GT(Blue(At(after, 484, 646)), 150u);
    EXPECT_LT(Green(At(after, 484, 646)), 100u);
    // The XP bar spans x 312-712 at y 740-748: at its middle (x 512) it is empty at a quarter
    // and gold at three quarters.
    EXPECT_LT(Red(At(before, 512, 744)), 80u);
    EXPECT_GT(Red(At(after, 512, 744)), 150u);
    EXPECT_GT(Green(At(after, 512, 744)), 100u);
    EXPECT_LT(Blue(At(after, 512, 744)), 100u);
    EXPECT_GT(Red(At(before, 380, 744)), 150u) << "the first quarter is gold";
    // The clock (x 462-562, y 6-34) shows 04:50 and then 03:50: its pixels differ.
    uint32_t changed = 0, lit = 0;
    for (uint32_t y = 6; y < 34; y += 2)
        for (uint32_t x = 462; x < 562; x += 2)
        {
            changed += At(before, x, y) != At(after, x, y) ? 1u : 0u;
            lit += Green(At(after, x, y)) > 200 ? 1u : 0u;
        }
    EXPECT_GT(changed, 10u);
    EXPECT_GT(lit, 10u) << "white digits on the plate";
    // Away from the HUD the ground shows.
    EXPECT_EQ(At(after, 100, 300), 0x303030u);
    bar.Unload();
    xp.Unload();
    timer.Unload();
    warning.Unload();
    overdrive.Unload();
}

} // namespace

namespace {

struct cInventoryCalls
{
    std::vector<std::string> mCalls;
    FlashValue mClip;
};

void InventoryCallback(void* handler, const char* name, const FlashValue* arguments, uint32_t count)
{
    auto* calls = static_cast<cInventoryCalls*>(handler);
    std::string line = name;
    for (uint32_t i = 0; i < count; ++i)
        line += arguments[i].IsNumber() ? " " + std::to_string(int(arguments[i].GetNumber())) : "";
    calls->mCalls.push_back(line);
    // The tooltip of part 7: its name and level on the object the movie handed over.
    if (std::string(name) == "BuildLootTooltip" && count >= 2 && arguments[1].IsObject())
    {
        arguments[1].SetMember("name", FlashValue("Ion Lance"));
        arguments[1].SetMember("level", FlashValue("Level 12"));
    }
}

void InventoryLoaded(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    if (count >= 1)
        static_cast<cInventoryCalls*>(handler)->mClip = arguments[0];
}

// The inventory's movie with a part in its first slot: the mouse over the slot shows the part's
// tooltip from the game, a press selects the part, the close button asks to close.
TEST_F(cHudMoviePixelTest, TheInventoryShowsAPartsTooltipUnderTheMouseAndClosesWithItsButton)
{
    cInventoryCalls calls;
    for (const char* name : {"BuildLootTooltip", "OnItemSelect", "OnCloseInventoryClicked"})
        mUI.RegisterCallback(&calls, name, &InventoryCallback);
    ASSERT_TRUE(mUI.LoadMovie("Inventory.swf", "HarloInventory", 60, &InventoryLoaded, &calls));
    ASSERT_TRUE(calls.mClip.IsObject());
    FlashValue content, grid, slot;
    ASSERT_TRUE(calls.mClip.GetMember("inventoryContent", &content));
    ASSERT_TRUE(content.GetMember("inventoryMC", &grid));
    ASSERT_TRUE(grid.GetMember("slot0", &slot));
    // Part 7, a rare one (orange 0xE08020).
    const FlashValue part[8] = {FlashValue(7.0),  FlashValue(false), FlashValue(false), FlashValue(false),
                                FlashValue(false), FlashValue(0.0),  FlashValue(double(0xE08020)), FlashValue(0.0)};
    ASSERT_TRUE(slot.Invoke("updateSlot", nullptr, part, 8));
    const std::vector<uint32_t> closed = Frame("inventory.ppm");

    // Slot 0 covers (44, 84)-(108, 148) of the stage: its gem is orange at its middle (76, 116).
    EXPECT_GT(Red(At(closed, 76, 116)), 200u);
    EXPECT_GT(Green(At(closed, 76, 116)), 100u);
    EXPECT_LT(Blue(At(closed, 76, 116)), 60u);
    // The mouse over it (display pixels, half the stage's): the tooltip beside it at (112, 84).
    EXPECT_TRUE(mUI.OnMouseMove(0, 38, 58, 0));
    const std::vector<uint32_t> over = Frame("inventory_tooltip.ppm");
    ASSERT_EQ(calls.mCalls, std::vector<std::string>{"BuildLootTooltip 7 0"}) << "part 7 of list 0";
    uint32_t lit = 0;
    for (uint32_t y = 88; y < 176; y += 2)
        for (uint32_t x = 116; x < 348; x += 2)
            lit += Green(At(over, x, y)) > 200 && Green(At(closed, x, y)) < 100 ? 1u : 0u;
    EXPECT_GT(lit, 20u) << "the tooltip's white text over its plate";
    EXPECT_EQ(mKit.FindPlayer("HarloInventory")->Text("tooltipMC/text"), "Ion Lance\nLevel 12");
    // A press selects the part; the mouse away hides the tooltip.
    EXPECT_TRUE(mUI.OnMouseDown(0, 38, 58, 0));
    EXPECT_TRUE(mUI.OnMouseUp(0, 38, 58, 0));
    EXPECT_EQ(calls.mCalls.back(), "OnItemSelect 7 0");
    mUI.OnMouseMove(0, 250, 250, 0);
    EXPECT_FALSE(mKit.FindPlayer("HarloInventory")->GetProperty("tooltipMC", "visible").mBool);
    // The close button at (968, 16)-(1008, 56).
    EXPECT_TRUE(mUI.OnMouseMove(0, 494, 18, 0));
    EXPECT_TRUE(mUI.OnMouseDown(0, 494, 18, 0));
    EXPECT_TRUE(mUI.OnMouseUp(0, 494, 18, 0));
    EXPECT_EQ(calls.mCalls.back(), "OnCloseInventoryClicked");
    slot.Clear();
    grid.Clear();
    content.Clear();
    calls.mClip.Clear();
    mUI.UnloadMovie("HarloInventory");
    for (const char* name : {"BuildLootTooltip", "OnItemSelect", "OnCloseInventoryClicked"})
        mUI.UnregisterCallback(name);
}

} // namespace
