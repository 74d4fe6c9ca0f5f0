// The HUD's widgets on the data folder's movies, played by the kit and drawn by the game's Flash
// renderer on the Vulkan back end: the action bar's health, the XP bar and the match clock
// follow what the game sets, and two frames of a changing match differ where their bars do.
// The frames are written as PPM files in the test's temporary folder. Skipped where the machine
// has no Vulkan device.

#include "ui/flash/UIState.h"
#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/hud/ActionBar.h"
#include "ui/flash/hud/Buffs.h"
#include "ui/flash/hud/Catalysts.h"
#include "ui/flash/hud/HUDWidgets.h"
#include "ui/flash/hud/NPCBar.h"
#include "ui/flash/hud/PlayerDeck.h"
#include "ui/flash/hud/StatusWidgets.h"
#include "ui/flash/hud/tests/support/HudFakes.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace MoviePixels;

class cHudMoviePixelTest : public cMoviePixelFixture
{
protected:
    // The pixels of the stage rectangle (every other stage pixel) that pass the test.
    template <typename tTest>
    static uint32_t CountPixels(const std::vector<uint32_t>& pixels, uint32_t left, uint32_t top, uint32_t right,
                                uint32_t bottom, tTest test)
    {
        uint32_t count = 0;
        for (uint32_t y = top; y < bottom; y += 2)
            for (uint32_t x = left; x < right; x += 2)
                count += test(At(pixels, x, y)) ? 1u : 0u;
        return count;
    }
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

// The action bar's six slots fill with the active creature's abilities: each slot's icon plate
// (the blank 5A6E8C until the game has the picture) and its name; before the game names them
// the slots show their bare plate 222C3C. A cool-down three quarters gone shades the top quarter
// of each slot (to y 14 of 56), B0000000 over the plate left of the icon: 222C3C x 79/255 =
// (11, 14, 19), and over the icon's top: 5A6E8C x 79/255 = (28, 34, 43), and leaves the icon's
// lower part bare.
// A game whose display name of every ability is "Name of " and the name it is asked for.
void NameOfCallback(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    const std::string name = count >= 1 && arguments[0].GetString() ? arguments[0].GetString() : "";
    static_cast<cFlashUI*>(handler)->SetCallbackResult(FlashValue(("Name of " + name).c_str()));
}

TEST_F(cHudMoviePixelTest, TheActionBarsSlotsShowTheirAbilitiesIconsNamesAndCooldowns)
{
    mUI.RegisterCallback(&mUI, "Global.GetAbilityName", &NameOfCallback);
    cActionBar bar(mUI, mState, &mGame);
    bar.Load(151);
    ASSERT_TRUE(bar.IsLoaded());
    // The slots from x 308, 70 apart, at y 672, each 56 square; the icon at (18, 3)-(38, 23) of
    // the slot, a point of its lower half (28, 18).
    const uint32_t lefts[6] = {308, 378, 448, 518, 588, 658};
    mGame.mHealth = 100;
    bar.Update();
    const std::vector<uint32_t> empty = Frame("action_bar_empty.ppm");
    for (const uint32_t left : lefts)
        EXPECT_TRUE(Near(At(empty, left + 28, 690), 0x222C3C)) << left << " " << std::hex << At(empty, left + 28, 690);

    const int32_t slots[6] = {0, 2, 3, 6, 7, 8};
    for (const int32_t slot : slots)
        mGame.SetSlotAbility(slot, uint32_t(10 + slot));
    mGame.mActive = 1; // the active creature changed: the bar asks for the abilities again
    bar.Update();
    const std::vector<uint32_t> filled = Frame("action_bar_abilities.ppm");
    FlashKit::cMoviePlayer* player = mKit.FindPlayer("HarloActionBar");
    ASSERT_NE(player, nullptr);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(Near(At(filled, lefts[i] + 28, 690), 0x5A6E8C)) << i << " " << std::hex << At(filled, lefts[i] + 28, 690);
        EXPECT_EQ(player->Text("slot" + std::to_string(i) + "/name"), "Name of ability" + std::to_string(10 + slots[i]));
        EXPECT_EQ(player->GetProperty("slot" + std::to_string(i) + "/iconMC", "image").mText,
                  "img://icon" + std::to_string(10 + slots[i]));
    }

    // Three quarters of each cool-down gone, 250 of 1000 ms left.
    mGame.mRemainingMs = 250;
    mGame.mTotalMs = 1000;
    mGame.mActive = 2; // slots 6, 7 and 8 are refreshed with the creature; 0, 2 and 3 as changed
    for (const int32_t slot : {0, 2, 3})
        mGame.mChanged.insert(uint32_t(10 + slot) + 3000);
    bar.Update();
    const std::vector<uint32_t> cooling = Frame("action_bar_cooldowns.ppm");
    for (const uint32_t left : lefts)
    {
        EXPECT_TRUE(Near(At(cooling, left + 8, 680), 0x0B0E13)) << left << " " << std::hex << At(cooling, left + 8, 680);
        EXPECT_TRUE(Near(At(cooling, left + 28, 680), 0x1C222B)) << left << " " << std::hex << At(cooling, left + 28, 680);
        EXPECT_TRUE(Near(At(cooling, left + 28, 690), 0x5A6E8C)) << left << " " << std::hex << At(cooling, left + 28, 690);
    }
    mUI.UnregisterCallback("Global.GetAbilityName");
    bar.Unload();
}

// A picture the game gives for a slot's icon is drawn to fill the icon's place in the movie,
// whatever its own size: a 32 x 32 picture of four 16 x 16 quarters (D04020, 20B050 above,
// 3050E0, F0E0A0 below) in the first slot's 20-square place, stage (326, 675)-(346, 695), shows
// each quarter 10 stage pixels square: its colour 2 stage pixels in from each corner (about 3
// texels from the picture's edges) and 4 from the middle (about 6 from the other quarters), and
// the slot's plate 222C3C just outside the place's left, right, top and bottom edges (nothing
// drawn beyond it; above it the plate between the slot's stroke, to y 673, and the place, the
// slot's name empty below it), so the picture is neither magnified nor cut off.
TEST_F(cHudMoviePixelTest, AnIconsPictureFillsTheIconsPlaceWhateverItsSize)
{
    std::vector<uint32_t> texels(32 * 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            texels[y * 32 + x] = y < 16 ? (x < 16 ? 0xFFD04020u : 0xFF20B050u) : (x < 16 ? 0xFF3050E0u : 0xFFF0E0A0u);
    // The scripted game names icon 10 "icon10": the image key of the base name, instance its
    // FNV-1 (0x2232ee1d, by Python), group 0.
    ASSERT_TRUE(AddGameTexture(0x2232ee1du, 0, 32, 32, texels));
    cActionBar bar(mUI, mState, &mGame);
    bar.Load(151);
    ASSERT_TRUE(bar.IsLoaded());
    mGame.mHealth = 100;
    mGame.SetSlotAbility(0, 10);
    bar.Update();
    const std::vector<uint32_t> shown = Frame("action_bar_icon_picture.ppm");
    const struct
    {
        uint32_t x, y, colour;
    } points[] = {{328, 677, 0xD04020}, {344, 677, 0x20B050}, {328, 693, 0x3050E0}, {344, 693, 0xF0E0A0},
                  {332, 681, 0xD04020}, {340, 681, 0x20B050}, {332, 689, 0x3050E0}, {340, 689, 0xF0E0A0},
                  {322, 685, 0x222C3C}, {350, 685, 0x222C3C}, {336, 674, 0x222C3C}, {336, 698, 0x222C3C}};
    for (const auto& p : points)
        EXPECT_TRUE(Near(At(shown, p.x, p.y), p.colour)) << p.x << "," << p.y << ": " << std::hex << At(shown, p.x, p.y);
    bar.Unload();
}

// What the game answers the movie for an ability's display name, by the name the ability is
// registered by: "Basic Attack" for BasicAttack, the fallback "Unknown Ability Name" for
// Nameless (registered without a display name), nothing for a name no ability has.
void AbilityNameCallback(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* ui = static_cast<cFlashUI*>(handler);
    const std::string name = count >= 1 && arguments[0].GetString() ? arguments[0].GetString() : "";
    ui->SetCallbackResult(FlashValue(name == "BasicAttack" ? u"Basic Attack"
                                     : name == "Nameless"  ? u"Unknown Ability Name"
                                                           : u""));
}

// The slots' abilities come by their registered names. The frame is half the stage, so the
// label's 14 is laid out at 7 pixels in a field 27 wide. Steps of its bold face there (DejaVu Sans
// Bold, FreeType's hinted advances, the classic interpreter): "Basic Attack" is 47 wide and breaks
// at its space into two centred lines under the icon, "Basic" and "Attack" (25; "Basic A" ends at
// 27 and the first t crosses); the word "Unknown" (37) is wider than the label by itself and breaks
// at its letters into "Unkno" (26; the w ends at 32) and "wn", and "Ability" ("wn Ability" 37)
// would begin a third line, which is not shown; a name the game does not know shows nothing.
// Slots: the first x 308-364, the third (game slot 3) x 448-504, both y 672-728; the label from
// slot y 22 (frame row 347), its ascent 6 (6.5 rounded) and line 8 (8.15) put the baselines at
// frame rows 353 and 361, stage 706 and 722, with capitals 5 high above them: the first line at
// stage 696-706, the second at 712-722. White ink (the label's FFFFFFFF; every other colour of
// the bar has a channel below 200) lies in the slots below the icon and nowhere in the gaps
// beside them or below them.
TEST_F(cHudMoviePixelTest, AnAbilitysDisplayNameFitsItsSlot)
{
    mUI.RegisterCallback(&mUI, "Global.GetAbilityName", &AbilityNameCallback);
    cActionBar bar(mUI, mState, &mGame);
    bar.Load(151);
    ASSERT_TRUE(bar.IsLoaded());
    mGame.mHealth = 100;
    mGame.SetSlotAbility(0, 10);
    mGame.SetSlotAbility(2, 12);
    mGame.SetSlotAbility(3, 13);
    mGame.mAbilities[1010].mTextId = "BasicAttack"; // the creature at index 0
    mGame.mAbilities[1013].mTextId = "Nameless";
    mGame.mActive = 0;
    bar.Update();
    const std::vector<uint32_t> shown = Frame("action_bar_name.ppm");
    FlashKit::cMoviePlayer* player = mKit.FindPlayer("HarloActionBar");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Text("slot0/name"), "Basic Attack");
    EXPECT_EQ(player->Text("slot1/name"), "") << "a name the game does not know shows nothing";
    EXPECT_EQ(player->Text("slot2/name"), "Unknown Ability Name");
    const auto white = [](uint32_t pixel) { return Red(pixel) > 200 && Green(pixel) > 200 && Blue(pixel) > 200; };
    EXPECT_GT(CountPixels(shown, 310, 696, 362, 710, white), 2u) << "the first line, Basic";
    EXPECT_GT(CountPixels(shown, 310, 710, 362, 726, white), 2u) << "the second line, Attack";
    EXPECT_EQ(CountPixels(shown, 378, 672, 434, 740, white), 0u) << "the unknown name's slot";
    EXPECT_GT(CountPixels(shown, 450, 696, 502, 710, white), 2u) << "the first line, Unkno";
    EXPECT_GT(CountPixels(shown, 450, 710, 502, 726, white), 2u) << "the second line, wn";
    EXPECT_EQ(CountPixels(shown, 364, 672, 378, 740, white), 0u) << "nothing in the gap after the first slot";
    EXPECT_EQ(CountPixels(shown, 434, 672, 448, 740, white), 0u) << "nothing in the gap before the third slot";
    EXPECT_EQ(CountPixels(shown, 504, 672, 518, 740, white), 0u) << "nothing in the gap after the third slot";
    EXPECT_EQ(CountPixels(shown, 300, 728, 520, 740, white), 0u) << "nothing below the slots";
    mUI.UnregisterCallback("Global.GetAbilityName");
    bar.Unload();
}

} // namespace

namespace {

struct cInventoryCalls
{
    std::vector<std::string> mCalls;
    FlashValue mClip;
    cFlashUI* mpUI = nullptr;
};

void InventoryCallback(void* handler, const char* name, const FlashValue* arguments, uint32_t count)
{
    auto* calls = static_cast<cInventoryCalls*>(handler);
    std::string line = name;
    for (uint32_t i = 0; i < count; ++i)
        line += arguments[i].IsNumber() ? " " + std::to_string(int(arguments[i].GetNumber())) : "";
    calls->mCalls.push_back(line);
    // The tooltip of part 7, its name and level, handed to the tooltip the movie gave, as the
    // game's inventory texts do: through the tooltip's addDataToTooltip.
    FlashValue data;
    if (std::string(name) == "BuildLootTooltip" && count >= 2 && arguments[1].IsObject() && calls->mpUI &&
        calls->mpUI->CreateObject(data))
    {
        data.SetMember("name", FlashValue("Ion Lance"));
        data.SetMember("level", FlashValue("Level 12"));
        arguments[1].Invoke("addDataToTooltip", nullptr, &data, 1);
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
    calls.mpUI = &mUI;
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

namespace {

// The base plate lies under the bottom widgets: 800A0E16 over the ground is
// 0A0E16 x 128/255 + 303030 x 127/255 = (29, 31, 35); beside it the ground shows.
TEST_F(cHudMoviePixelTest, TheBasePlateLiesUnderTheBottomWidgets)
{
    cHUDBase base(mUI);
    base.Load(150);
    ASSERT_TRUE(base.IsLoaded());
    const std::vector<uint32_t> shown = Frame("hud_base.ppm");
    EXPECT_TRUE(Near(At(shown, 284, 700), 0x1D1F23)) << std::hex << At(shown, 284, 700);
    EXPECT_TRUE(Near(At(shown, 740, 640), 0x1D1F23)) << std::hex << At(shown, 740, 640);
    EXPECT_EQ(At(shown, 260, 700), 0x303030u);
    EXPECT_EQ(At(shown, 500, 600), 0x303030u) << "above the plate";
    base.Unload();
}

// The letterbox of a cinematic: black bars over the stage's top and bottom 96 rows (the screen's
// 48 of 384 each), the picture between them untouched.
TEST_F(cHudMoviePixelTest, TheLetterboxBarsCoverTheTopAndBottomRowsOfTheScreen)
{
    cLetterbox* letterbox = cLetterbox::Create(&mUI);
    ASSERT_NE(letterbox, nullptr);
    ASSERT_TRUE(letterbox->IsLoaded());
    const std::vector<uint32_t> shown = Frame("letterbox.ppm");
    for (const uint32_t x : {0u, 512u, 1022u}) {
        for (const uint32_t y : {0u, 94u, 672u, 766u})
            EXPECT_EQ(At(shown, x, y), 0x000000u) << "bar at " << x << ", " << y;
        for (const uint32_t y : {96u, 384u, 670u})
            EXPECT_EQ(At(shown, x, y), 0x303030u) << "picture at " << x << ", " << y;
    }
    cLetterbox::Destroy(letterbox);
    const std::vector<uint32_t> after = Frame("letterbox_gone.ppm");
    EXPECT_EQ(At(after, 512, 0), 0x303030u) << "the bars go with the movie";
}

// A grub at a quarter of its health, of NPC kind 2 (three rank pips) and of the creature's type:
// the bar shows under the clock while the player points at it and goes when nothing is pointed at.
TEST_F(cHudMoviePixelTest, TheNpcBarShowsThePointedAtTargetsHealthRankAndType)
{
    uint32_t pointed = 0;
    cNPCBar bar(mUI, &mGame, [&pointed] { return pointed; });
    bar.Load(153);
    ASSERT_TRUE(bar.IsLoaded());
    cHudTarget grub;
    grub.mCombatant = grub.mCombatantByte = true;
    grub.mHealth = 25;
    grub.mMaxHealth = 100;
    grub.mHasNpcData = true;
    grub.mNpcKind = 2;
    grub.mDisplayName = u"Grub";
    grub.mDescription = u"A grub";
    grub.mHasType = true;
    grub.mTypeIndex = mGame.mCreatureType;
    mGame.mTargets[9] = grub;
    pointed = 9;
    bar.Update();
    const std::vector<uint32_t> shown = Frame("npc_bar.ppm");
    // The health bar spans x 404-656 at y 70-80: red (E04040) over its first quarter (to x 467),
    // its ground (2A1518) beyond.
    EXPECT_TRUE(Near(At(shown, 420, 75), 0xE04040)) << std::hex << At(shown, 420, 75);
    EXPECT_TRUE(Near(At(shown, 600, 75), 0x2A1518)) << std::hex << At(shown, 600, 75);
    // The three pips (gold) and the type marker (9050E0) on the plate's left.
    EXPECT_TRUE(Near(At(shown, 375, 89), 0xE0B030)) << std::hex << At(shown, 375, 89);
    EXPECT_TRUE(Near(At(shown, 375, 99), 0xE0B030)) << std::hex << At(shown, 375, 99);
    EXPECT_TRUE(Near(At(shown, 389, 99), 0x9050E0)) << std::hex << At(shown, 389, 99);
    EXPECT_GT(CountPixels(shown, 404, 48, 656, 66, [](uint32_t p) { return Green(p) > 200 && Blue(p) > 200; }), 8u)
        << "the name in white";
    EXPECT_EQ(mKit.FindPlayer("HarloNPCBar")->Text("npcInfo/levelText"), "13") << "difficulty 2.3";
    pointed = 0;
    bar.Update();
    EXPECT_EQ(At(Frame("npc_bar_gone.ppm"), 420, 75), 0x303030u);
    bar.Unload();
}

// Two modifiers: one of 10 s started 2.5 s ago with three stacks, one without end. The first
// plate's shade covers what is left of its time (three quarters of its 36 pixels, from y 16) and
// runs down between the game's updates; the mouse over the second shows its texts.
TEST_F(cHudMoviePixelTest, TheModifiersShowTheirStacksTimesAndTooltips)
{
    mGame.SetSlotAbility(0, 10);
    cBuffs buffs(mUI, &mGame);
    buffs.Load(152);
    ASSERT_TRUE(buffs.IsLoaded());
    cHudModifier timed;
    timed.mKey = 1;
    timed.mDefinitionId = 1010;
    timed.mDurationMs = 10000;
    timed.mStackCount = 3;
    cHudModifier lasting = timed;
    lasting.mKey = 2;
    lasting.mDurationMs = 0;
    lasting.mStackCount = 1;
    mGame.mModifiers = {timed, lasting};
    mGame.mNowMs = 2500;
    buffs.Update();
    const std::vector<uint32_t> first = Frame("buffs.ppm");
    // The first plate (x 16-52, y 16-52) in 222C3C; under the shade (B0 of black) 0.31 of it,
    // (11, 14, 19), down to y 43.
    EXPECT_TRUE(Near(At(first, 20, 20), 0x0B0E13)) << std::hex << At(first, 20, 20);
    EXPECT_TRUE(Near(At(first, 20, 40), 0x0B0E13)) << std::hex << At(first, 20, 40);
    EXPECT_TRUE(Near(At(first, 20, 48), 0x222C3C)) << std::hex << At(first, 20, 48);
    EXPECT_GT(CountPixels(first, 36, 36, 52, 52, [](uint32_t p) { return Green(p) > 150; }), 2u) << "the stacks' 3";
    // The lasting one has no shade; a third plate does not show.
    EXPECT_TRUE(Near(At(first, 60, 20), 0x222C3C)) << std::hex << At(first, 60, 20);
    EXPECT_EQ(At(first, 100, 20), 0x303030u);
    // Two seconds on (60 frames) 5.5 s are left: the shade ends at y 16 + 36 x 0.55 = 35.8.
    std::vector<uint32_t> later;
    for (int frame = 0; frame < 60; ++frame)
        later = Frame("buffs_later.ppm");
    EXPECT_TRUE(Near(At(later, 20, 32), 0x0B0E13)) << std::hex << At(later, 20, 32);
    EXPECT_TRUE(Near(At(later, 20, 40), 0x222C3C)) << std::hex << At(later, 20, 40);
    // The mouse over the second plate (display 35, 17): its four texts on the tooltip plate
    // (E0101620 over the ground, (20, 25, 34)) under it.
    EXPECT_TRUE(mUI.OnMouseMove(0, 35, 17, 0));
    const std::vector<uint32_t> tip = Frame("buffs_tooltip.ppm");
    EXPECT_EQ(mKit.FindPlayer("HarloHUDBuffs")->Text("tooltipMC/text"), "name2\ntime2\ndesc2\nod2");
    EXPECT_TRUE(Near(At(tip, 290, 116), 0x141922)) << std::hex << At(tip, 290, 116);
    mUI.OnMouseMove(0, 250, 250, 0);
    EXPECT_EQ(At(Frame("buffs_tooltip_gone.ppm"), 290, 116), 0x303030u);
    buffs.Unload();
}

// The deck's three cards at the bottom left: the first in play (gold frame) at full health in
// the colour of its kind, the second at half health with half its swap cool-down left; a press
// on the third asks for it, a blink flashes it, and while swapping is blocked a press does nothing.
TEST_F(cHudMoviePixelTest, TheDeckShowsEachCreaturesVitalsCooldownAndTakesPresses)
{
    mGame.mCards[0].mImage = "creature0";
    mGame.mCards[0].mKind = 1;
    mGame.mCards[1].mHealth = 50;
    mGame.mCards[1].mMana = 25;
    mGame.mCards[1].mSwapEndMs = 15000;
    cPlayerDeck deck(mUI, mState, &mGame);
    deck.Load(154);
    Frame("deck_loading.ppm");
    ASSERT_TRUE(deck.IsLoaded()) << "the movie told the game its cards are ready";
    deck.Update();
    const std::vector<uint32_t> shown = Frame("deck.ppm");
    // Card 0 (x 16-216, y 548-612): its portrait (x 24-72, y 556-604) white times kind 1's
    // (0.25, 0.69, 0.88) = (64, 176, 224); its health bar (x 80-208, y 578-586) full green; the
    // gold frame along its top.
    EXPECT_TRUE(Near(At(shown, 30, 560), 0x40B0E0)) << std::hex << At(shown, 30, 560);
    EXPECT_TRUE(Near(At(shown, 200, 582), 0x30C060)) << std::hex << At(shown, 200, 582);
    EXPECT_TRUE(Near(At(shown, 100, 548), 0xE0B030, 3)) << std::hex << At(shown, 100, 548);
    // Card 1 (y 620-684): health (y 650-658) green to x 144, its ground beyond; the cool-down
    // shade (B0 of black) over the card's left half (to x 116): 30C060 x 0.31 = (15, 59, 30).
    EXPECT_TRUE(Near(At(shown, 130, 654), 0x30C060)) << std::hex << At(shown, 130, 654);
    EXPECT_TRUE(Near(At(shown, 170, 654), 0x0A0E16)) << std::hex << At(shown, 170, 654);
    EXPECT_TRUE(Near(At(shown, 100, 654), 0x0F3B1E)) << std::hex << At(shown, 100, 654);
    // A press on card 2 asks for it; a blink lights it.
    Click(190, 700);
    ASSERT_EQ(mGame.mCalls, std::vector<std::string>{"swap 2"});
    mState.mBlinks.mCreatureBlink[2] = 1;
    deck.Update();
    mState.mBlinks.mCreatureBlink[2] = 0;
    EXPECT_GT(Red(At(Frame("deck_blink.ppm"), 190, 700)), 150u) << "white at 0.74";
    std::vector<uint32_t> after;
    for (int frame = 0; frame < 20; ++frame)
        after = Frame("deck_after_blink.ppm");
    // The flash is gone; the mouse is still over the card (its over state, 243044).
    EXPECT_TRUE(Near(At(after, 190, 700), 0x243044)) << std::hex << At(after, 190, 700);
    // Swapping blocked: the cards fade and take no press.
    mGame.mCanSwap = false;
    deck.Update();
    Frame("deck_blocked.ppm");
    Click(190, 700);
    EXPECT_EQ(mGame.mCalls.size(), 1u);
    deck.Unload();
}

// The swap window: creature 0 is down (faded, takes no press), creature 1 can be chosen,
// creature 2 has no image; the game's 2.2 s count from 3; a press on card 1 asks for it and the
// window plays out.
TEST_F(cHudMoviePixelTest, TheSwapWindowCountsDownAndSwapsToAChosenCreature)
{
    mGame.mCards[0].mImage = "creature0";
    mGame.mCards[0].mSwapTest = 1;
    mGame.mCards[1].mImage = "creature1";
    cCardSelectWindow window(mUI, mState, &mGame);
    mState.mShowCreatureSwap = 1;
    window.Load(165);
    Frame("swap_loading.ppm");
    ASSERT_TRUE(window.AreCardsLoaded());
    mState.mSwapTimerSeconds = 2.2f;
    window.Update();
    const std::vector<uint32_t> shown = Frame("swap.ppm");
    FlashKit::cMoviePlayer* player = mKit.FindPlayer("HarloCardSelect");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Text("swapWindow/timerText"), "3");
    // The panel (x 262-762, y 224-484): E0101620 over the ground, (20, 25, 34).
    EXPECT_TRUE(Near(At(shown, 740, 470), 0x141922)) << std::hex << At(shown, 740, 470);
    // Card 1's portrait (x 462-562, y 296-396) in 4090C0; card 0's faded; card 2 is not there.
    EXPECT_TRUE(Near(At(shown, 470, 300), 0x4090C0)) << std::hex << At(shown, 470, 300);
    EXPECT_LT(Blue(At(shown, 310, 300)), 0xC0u * 6 / 10) << std::hex << At(shown, 310, 300);
    EXPECT_TRUE(Near(At(shown, 630, 300), 0x141922)) << std::hex << At(shown, 630, 300);
    EXPECT_GT(CountPixels(shown, 462, 436, 562, 472, [](uint32_t p) { return Green(p) > 200; }), 5u) << "the 3";
    for (int frame = 0; frame < 30; ++frame)
        Frame("swap_later.ppm");
    EXPECT_EQ(player->Text("swapWindow/timerText"), "2");
    // The down creature takes no press; the chosen one is asked for and the window fades out.
    Click(350, 410);
    EXPECT_TRUE(mGame.mCalls.empty());
    Click(510, 410);
    ASSERT_EQ(mGame.mCalls, std::vector<std::string>{"swap 1"});
    std::vector<uint32_t> gone;
    for (int frame = 0; frame < 12; ++frame)
        gone = Frame("swap_gone.ppm");
    EXPECT_EQ(At(gone, 470, 300), 0x303030u);
    window.Unload();
}

// The crystal grid at the bottom right with five slots open and a crystal of kind 3 in slot 0:
// pressed, then a press on slot 1 asks to move it there; the game's answer moves it; picked
// again, DROP asks to drop it into the world.
TEST_F(cHudMoviePixelTest, TheCrystalGridMovesAndDropsCrystalsAsTheGameAnswers)
{
    mMatch.mUnlocked = 5;
    mMatch.mCrystalSlots[0] = 7.0;
    cCatalysts grid(mUI, mState, &mMatch);
    grid.Load(159);
    ASSERT_TRUE(grid.IsLoaded());
    const std::vector<uint32_t> shown = Frame("crystals.ppm");
    // Slot 0 (x 902-936, y 646-680): the crystal in white times kind 3's (0.19, 0.44, 0.88) =
    // (48, 112, 224) at its middle; slot 1 open and empty (222C3C); slot 5 (x 974-1008,
    // y 682-716) locked: 0A0E16 in its corner, its bar 2A3446 across its middle.
    EXPECT_TRUE(Near(At(shown, 919, 663), 0x3070E0)) << std::hex << At(shown, 919, 663);
    EXPECT_TRUE(Near(At(shown, 955, 663), 0x222C3C)) << std::hex << At(shown, 955, 663);
    EXPECT_TRUE(Near(At(shown, 978, 686), 0x0A0E16)) << std::hex << At(shown, 978, 686);
    EXPECT_TRUE(Near(At(shown, 991, 699), 0x2A3446)) << std::hex << At(shown, 991, 699);
    EXPECT_EQ(At(shown, 862, 748), 0x303030u) << "no DROP while nothing is picked";
    // Slot 0 picked, then slot 1: the move request (source 0, kind 2, destination 1).
    Click(919, 663);
    Frame("crystals_picked.ppm");
    Click(955, 663);
    ASSERT_EQ(mMatch.mSends.size(), 1u);
    const std::vector<uint8_t> move = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(mMatch.mSends[0].mBytes, move);
    // The game accepts it: the crystal is in slot 1.
    cUICrystalMove answer;
    answer.mBytes[0] = 2;
    answer.mBytes[25] = 1;
    mState.mCrystalMoves.push_back(answer);
    grid.Update();
    const std::vector<uint32_t> moved = Frame("crystals_moved.ppm");
    EXPECT_TRUE(Near(At(moved, 955, 663), 0x3070E0)) << std::hex << At(moved, 955, 663);
    EXPECT_TRUE(Near(At(moved, 919, 663), 0x222C3C)) << std::hex << At(moved, 919, 663);
    // Picked again, DROP (x 834-890, y 738-758) asks to drop it (kind 0, no destination). Its
    // word, about 45 stage pixels wide at 14 (3.18 em of DejaVu Sans Bold) and centred, with its
    // outline starts near x 839: the plate shows left of it, at x 836.
    Click(955, 663);
    EXPECT_TRUE(Near(At(Frame("crystals_drop.ppm"), 836, 742), 0x222C3C)) << "DROP shows";
    Click(862, 748);
    ASSERT_EQ(mMatch.mSends.size(), 2u);
    const std::vector<uint8_t> drop = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(mMatch.mSends[1].mBytes, drop);
    grid.Unload();
}

// The overdrive meter's caption, OVERDRIVE in DejaVu Sans Bold 16 centred in stage (456, 622)-
// (568, 642), is 8 pixels high on this half-size display, and its letters stay apart: each V
// is open at its top. FreeType's pen positions of the word at 8 pixels (Pillow's getlength):
// the first V from 6.8 to 13.0, the second from 40.2 to 46.4; rounded, less the pixel the O's
// ink starts right of its pen, they are 6-12 and 39-45 display pixels right of the word's first
// ink. On the top row of the word's ink each V shows the meter's dark plate (green below 90)
// between two pixels of its light ink (green above 150) inside its own columns.
TEST_F(cHudMoviePixelTest, TheOverdriveCaptionsLettersStayApart)
{
    cOverdrive overdrive(mUI, mState, &mGame, &mMatch);
    overdrive.Load(155);
    ASSERT_TRUE(overdrive.IsLoaded());
    overdrive.Update();
    const std::vector<uint32_t> frame = Frame("overdrive_caption.ppm");
    const auto ink = [&](uint32_t x, uint32_t y) { return Green(frame[size_t(y) * kW + x]) > 150; };
    const auto plate = [&](uint32_t x, uint32_t y) { return Green(frame[size_t(y) * kW + x]) < 90; };
    // The caption's box on the display: x 228-284, y 311-321.
    uint32_t left = kW, top = kH;
    for (uint32_t y = 311; y < 321; ++y)
        for (uint32_t x = 228; x < 284; ++x)
            if (ink(x, y))
            {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    ASSERT_LT(left, kW) << "the caption shows";
    for (const auto& [from, to] : {std::pair<uint32_t, uint32_t>{6, 12}, std::pair<uint32_t, uint32_t>{39, 45}})
    {
        bool open = false;
        for (uint32_t x = left + from + 1; x < left + to; ++x)
            if (plate(x, top))
            {
                bool before = false, after = false;
                for (uint32_t l = left + from; l < x; ++l)
                    before = before || ink(l, top);
                for (uint32_t r = x + 1; r <= left + to; ++r)
                    after = after || ink(r, top);
                open = open || (before && after);
            }
        EXPECT_TRUE(open) << "the V " << from << "-" << to << " pixels into the caption is filled in at its top";
    }
    overdrive.Unload();
}

} // namespace
