/*
 * Tests the bars over objects' heads: whether an object gets a bar or a name, how bar movies are
 * numbered, given slots and freed, and where a frame puts them on the screen. The scripted match
 * supplies objects, settings, names and the camera; cHealthBars reads them and speaks to the
 * movies, and the kit's log shows the outcome. An object is put in mMatch.mObjects before Add is
 * called with its handle, and from then on Update sends the movie only what changed.
 */
#include "ui/flash/hud/HealthBars.h"

#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

namespace {

using FlashKit::cLoggedValue;

class cHealthBarsTest : public cHudFixture
{
protected:
    void SetUp() override
    {
        cHudFixture::SetUp();
        mMatch.mLocal.mTeam = 1;
        // All six settings start on, so a test names only the one it switches off.
        for (const char* name : {"ShowMyHealthAndManaBars", "ShowAllyHealthAndManaBars", "ShowDamagedNPCHealthBars",
                                 "ShowEnemyNames", "ShowMyName", "ShowAllyNames"})
            mMatch.mSettings[name] = 1;
    }
    // An object in front of the scripted camera with graphics and combat data.
    cHudBarObject& Object(uint32_t handle, uint8_t team, bool playerControlled, double health = 100)
    {
        // A fresh object replaces the whole entry, so a handle used twice keeps nothing from
        // before. The online id is ten times the handle: the name for handle 2 is looked up under
        // 20.
        cHudBarObject object;
        object.mHasGraphics = object.mQualifies = object.mCombatantByte = true;
        object.mTeam = team;
        object.mPlayerControlled = playerControlled;
        object.mHasPlayerRecord = playerControlled;
        object.mOnlineId = handle * 10;
        object.mHealth = health;
        object.mMaxHealth = 100;
        object.mManaFraction = 0.5;
        object.mOverheadPoint[1] = 10.0f;
        mMatch.mObjects[handle] = object;
        return mMatch.mObjects[handle];
    }
    // The movie's second callback: the two bar clips and the bar's size.
    void BarsLoaded(const char* movieName, double width, double height)
    {
        mKit.CallFromMovie(std::string(movieName) + ".OnHealthAndManaLoaded",
                           {cLoggedValue::Object({}), cLoggedValue::Object({}), cLoggedValue::Number(width),
                            cLoggedValue::Number(height)});
    }
    std::vector<std::string> Frame(cHealthBars& bars)
    {
        // Cleared first, so the result holds this one Update's calls and an empty list means that
        // nothing was sent.
        mKit.ClearLog();
        bars.Update();
        return mKit.LogTexts();
    }
};

TEST_F(cHealthBarsTest, TheDisplaySettingsDecideBarsAndNames)
{
    cHealthBars bars(mUI, &mMatch);
    cHudLocalStatus local;
    local.mTeam = 1;
    struct Case
    {
        const char* mWhat;
        uint8_t mTeam;
        bool mPlayerControlled, mLocalCreature, mLocalPlayer;
        double mHealth;
        const char* mOff; // the one setting switched off
        bool mBars, mName;
    };
    // The local team is 1, so team 2 is hostile. An enemy player's bar and name hang together on
    // ShowEnemyNames, while for my creature and for allied players the bar and the name each have
    // their own switch. A hostile NPC shows a bar only between dead and full, such as 60 of 100,
    // and an allied one even at full health.
    const Case cases[] = {
        {"a full NPC never", 2, false, false, false, 100, nullptr, false, false},
        {"a hit NPC", 2, false, false, false, 60, nullptr, true, false},
        {"a hit NPC, setting off", 2, false, false, false, 60, "ShowDamagedNPCHealthBars", false, false},
        {"a dead NPC", 2, false, false, false, 0, nullptr, false, false},
        {"an enemy player", 2, true, false, false, 100, nullptr, true, true},
        {"an enemy player, names off", 2, true, false, false, 100, "ShowEnemyNames", false, false},
        {"an enemy player, damaged NPC bars off", 2, true, false, false, 50, "ShowDamagedNPCHealthBars", true, true},
        {"my creature", 1, true, true, true, 100, "ShowAllyHealthAndManaBars", true, true},
        {"my creature, my bars off", 1, true, true, true, 100, "ShowMyHealthAndManaBars", false, true},
        {"my creature, my name off", 1, true, true, true, 100, "ShowMyName", true, false},
        {"an ally", 1, true, false, false, 100, "ShowMyHealthAndManaBars", true, true},
        {"an ally, ally names off", 1, true, false, false, 100, "ShowAllyNames", true, false},
        {"an ally NPC", 1, false, false, false, 100, nullptr, true, false},
    };
    for (const Case& c : cases)
    {
        // Puts all six settings back to 1, or the one switched off by the case before would stay
        // off.
        SetUp();
        if (c.mOff)
            mMatch.mSettings[c.mOff] = 0;
        // A copy: the flags set below reach ShowBars and ShowName but not the match's own object.
        cHudBarObject object = Object(1, c.mTeam, c.mPlayerControlled, c.mHealth);
        object.mIsLocalCreature = c.mLocalCreature;
        object.mIsLocalPlayer = c.mLocalPlayer;
        EXPECT_EQ(bars.ShowBars(object, &local), c.mBars) << c.mWhat;
        EXPECT_EQ(bars.ShowName(object, &local), c.mName) << c.mWhat;
    }
    // Without a local player only damaged NPCs show bars, and nobody a name.
    cHudBarObject npc = Object(1, 2, false, 60);
    EXPECT_TRUE(bars.ShowBars(npc, nullptr));
    cHudBarObject player = Object(2, 2, true, 60);
    EXPECT_FALSE(bars.ShowBars(player, nullptr));
    EXPECT_FALSE(bars.ShowName(player, nullptr));
    // A kind-2 NPC never wants a bar; a hit NPC does.
    Object(3, 2, false, 60).mHasNpcData = true;
    // WantsBar goes by handle and reads the match's objects, so the kind is changed in the map
    // itself; handle 99 has no entry and wants nothing.
    EXPECT_TRUE(bars.WantsBar(3));
    mMatch.mObjects[3].mNpcKind = 2;
    EXPECT_FALSE(bars.WantsBar(3));
    EXPECT_FALSE(bars.WantsBar(99));
}

TEST_F(cHealthBarsTest, AThirtyThirdBarWaitsUntilOneIsFreedAndNumbersAreNeverReused)
{
    cHealthBars bars(mUI, &mMatch);
    uint32_t handles[32] = {};
    for (uint32_t i = 0; i < 32; ++i)
    {
        Object(i + 1, 2, false, 50);
        handles[i] = bars.Add(i + 1);
        ASSERT_NE(handles[i], 0u) << i;
        EXPECT_EQ(bars.Find(handles[i])->mMovieName, std::to_string(i) + "_HealthBar");
    }
    Object(33, 2, false, 50);
    // The refused Add uses up no number: the next bar is 32_HealthBar, not 33.
    EXPECT_EQ(bars.Add(33), 0u);
    const uint32_t freedSlot = handles[4] & 0xFFFF;
    bars.Remove(handles[4]);
    EXPECT_FALSE(mKit.IsMovieLoaded("4_HealthBar"));
    bars.Remove(handles[4]);
    mKit.ClearLog();
    const uint32_t later = bars.Add(33);
    ASSERT_NE(later, 0u);
    EXPECT_EQ(bars.Find(later)->mMovieName, std::string("32_HealthBar"));
    // The low 16 bits of a handle give the slot, and the slot sets the depth, 100 + slot. The new
    // bar sits in the old one's slot, yet the old handle finds nothing, so the upper bits have to
    // differ when a slot is taken again.
    EXPECT_EQ(later & 0xFFFF, freedSlot);
    EXPECT_EQ(bars.Find(handles[4]), nullptr);
    EXPECT_EQ(mKit.LogTextsOf("LoadMovie"),
              (std::vector<std::string>{"gContainer.LoadMovie(\"HUD_HeadOverlay_NPCBar.swf\", \"32_HealthBar\", " +
                                        std::to_string(100 + freedSlot) + ")"}));
    bars.RemoveAll();
    EXPECT_EQ(bars.GetCount(), 0u);
    EXPECT_FALSE(mKit.IsMovieLoaded("32_HealthBar"));
}

TEST_F(cHealthBarsTest, APlayersBarCarriesItsNameColouredByTeam)
{
    cHealthBars bars(mUI, &mMatch);
    Object(1, 2, true);
    // Object 1's online id is 10. Id 20 has both a recorded and a live name, and the recorded one
    // wins; id 30 has neither and reads Unknown.
    mMatch.mNames[10] = "rival";
    Object(2, 1, true);
    mMatch.mReplayNames[20] = "recorded";
    mMatch.mNames[20] = "live";
    Object(3, 2, true);
    cHudBarObject& npc = Object(4, 2, false, 40);
    npc.mHasNpcData = true;
    npc.mNpcKind = 7;
    mKit.ClearLog();
    for (uint32_t handle = 1; handle <= 4; ++handle)
        bars.Add(handle);
    EXPECT_EQ(mKit.ReadMember("0_HealthBar/playerNameMC/playerName", "text").Text(), "\"rival\"");
    EXPECT_EQ(mKit.ReadMember("1_HealthBar/playerNameMC/playerName", "text").Text(), "\"recorded\"");
    EXPECT_EQ(mKit.ReadMember("2_HealthBar/playerNameMC/playerName", "text").Text(), "\"Unknown\"");
    const std::vector<std::string> log = mKit.LogTexts();
    auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    // The second argument is true for a player of the other team and false for one of the local
    // team.
    EXPECT_TRUE(has("0_HealthBar#movie.SetPlayerControlled(true, true)"));
    EXPECT_TRUE(has("1_HealthBar#movie.SetPlayerControlled(true, false)"));
    EXPECT_TRUE(has("3_HealthBar#movie.SetBarSize(2)"));
    EXPECT_EQ(mKit.LogTextsOf("LoadMovie")[3], "gContainer.LoadMovie(\"HUD_HeadOverlay_NPCBar.swf\", \"3_HealthBar\", 103)");
    bars.RemoveAll();
}

TEST_F(cHealthBarsTest, ABarSitsFifteenPixelsAboveTheProjectedHeadAndHidesOffScreen)
{
    // A camera at height 8 looking down the y axis, tilted: forward (0, 0.6, -0.8), up
    // (0, 0.8, 0.6). A footprint of 1 lifts the head point by 0.64 along up; the point is
    // 12.4 ahead, at x 1/12.4 and y 3.84/12.4, so on an 800 x 600 screen at (432.26, 207.10).
    // A 60 x 20 bar goes to (432 - 30, 207 - 20 - 15) (worked out by a small script).
    mMatch.mEye[2] = 8.0f;
    mMatch.mForward[1] = 0.6f, mMatch.mForward[2] = -0.8f;
    mMatch.mUp[1] = 0.8f, mMatch.mUp[2] = 0.6f;
    cHealthBars bars(mUI, &mMatch);
    cHudBarObject& enemy = Object(1, 2, false, 50);
    enemy.mFootprintRadius = 1.0f;
    enemy.mOverheadPoint[0] = 1.0f;
    const uint32_t bar = bars.Add(1);
    ASSERT_NE(bar, 0u);
    BarsLoaded("0_HealthBar", 59.6, 20.2);
    // argument0 and argument1 are the two clips handed over in BarsLoaded. Both read 0.5, from a
    // health of 50 of 100 and from the mManaFraction that Object sets.
    EXPECT_EQ(Frame(bars), (std::vector<std::string>{"0_HealthBar.SetDisplayInfo(402, 172, true)",
                                                      "0_HealthBar#movie.SetBarsVisible(true)",
                                                      "gContainer/argument0.setPercent(0.5)",
                                                      "gContainer/argument1.setPercent(0.5)"}));
    // Moved 2 along x: x grows by 2/12.4 of half the width, 64.5 pixels.
    mMatch.mObjects[1].mOverheadPoint[0] = 3.0f;
    // 432.26 + 64.5 is about 497, and 497 - 30 = 467. Visibility and both percentages are as
    // before, so only the position is sent.
    EXPECT_EQ(Frame(bars), (std::vector<std::string>{"0_HealthBar.SetDisplayInfo(467, 172, true)"}));
    // Behind the camera, then off the side: hidden, the movie kept.
    mMatch.mObjects[1].mOverheadPoint[1] = -30.0f;
    EXPECT_EQ(Frame(bars), (std::vector<std::string>{"0_HealthBar#movie.SetBarsVisible(false)"}));
    mMatch.mObjects[1].mOverheadPoint[1] = 10.0f;
    mMatch.mObjects[1].mOverheadPoint[0] = 40.0f;
    // Still out of sight, only for another reason: the bars were hidden the frame before, so
    // nothing is sent.
    EXPECT_TRUE(Frame(bars).empty());
    EXPECT_TRUE(mKit.IsMovieLoaded("0_HealthBar"));
    // Back in view at full health: an NPC at full health shows no bar.
    mMatch.mObjects[1].mOverheadPoint[0] = 1.0f;
    mMatch.mObjects[1].mHealth = 100;
    EXPECT_TRUE(Frame(bars).empty());
    bars.RemoveAll();
}

} // namespace
