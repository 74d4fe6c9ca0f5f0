/*
 * Drives cActionBar from both ends: the scripted game in mGame supplies slots, health, mana and
 * cooldowns, while the fixture's kit stands for the Flash movie, calling back into the bar and
 * logging what the bar invokes. A test usually loads the bar, makes the ready call, changes the
 * scripted game and compares one Update's invokes, in order, with an exact list. An empty list is
 * a result too: it shows that values already sent are not sent again. That is why many tests spend
 * one Frame() on the first sends before changing anything.
 */
#include "ui/flash/hud/ActionBar.h"

#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

namespace {

class cActionBarTest : public cHudFixture
{
protected:
    void SetUp() override
    {
        cHudFixture::SetUp();
        // The bar is given the fixture's UI, state and game, so it is made after the base SetUp;
        // TearDown unloads and destroys it before the base TearDown for the same reason.
        mBar = std::make_unique<cActionBar>(mUI, mState, &mGame);
    }
    void TearDown() override
    {
        mBar->Unload();
        mBar.reset();
        cHudFixture::TearDown();
    }
    // Loaded, and the movie's ready call made.
    void LoadReady()
    {
        mBar->Load(151);
        // Load alone leaves IsLoaded() false; this call from the movie turns it true. A failed
        // ASSERT leaves only this helper, so the calling test would carry on.
        mKit.CallFromMovie(cActionBar::kAbilitiesLoaded, {});
        ASSERT_TRUE(mBar->IsLoaded());
    }
    std::vector<std::string> Frame()
    {
        // Clearing first keeps the result to this one Update, without the invokes made while
        // loading or by earlier frames.
        mKit.ClearLog();
        mBar->Update();
        return TakeInvokes("HarloActionBar");
    }
    std::unique_ptr<cActionBar> mBar;
};

TEST_F(cActionBarTest, NothingIsSentUntilTheMovieSaysItsAbilitiesLoaded)
{
    // A filled slot gives the bar something to send, so the empty frame below shows the wait for
    // the movie and not a lack of data.
    mGame.SetSlotAbility(0, 10);
    mBar->Load(151);
    EXPECT_FALSE(mBar->IsLoaded());
    EXPECT_TRUE(Frame().empty());
}

TEST_F(cActionBarTest, AfterHideAndShowFullHealthAndManaSendNoPercentAndAbilitiesWaitForAChange)
{
    mGame.SetSlotAbility(0, 10);
    mGame.SetSlotAbility(2, 20);
    LoadReady();
    // Slot 1 has no ability and sends nothing. The icon and name carry the ability id, the last
    // argument the slot.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"SetAbilityData(\"icon10\", \"ability10\", 0)",
                                                 "SetAbilityData(\"icon20\", \"ability20\", 2)"}));
    mBar->SetShown(false);
    mBar->SetShown(true);
    EXPECT_TRUE(mUI.IsRegistered(cActionBar::kAbilityClicked));
    mKit.CallFromMovie(cActionBar::kAbilitiesLoaded, {});
    EXPECT_TRUE(Frame().empty());
    // Health 50 goes out as the fraction 0.5. The second argument is false for a change on the
    // same creature and true when the creature itself changes, as in the next test.
    mGame.mHealth = 50;
    EXPECT_EQ(Frame(), (std::vector<std::string>{"SetHealthPercent(0.5, false)"}));
}

TEST_F(cActionBarTest, AnotherDeckCreatureResendsSixSlotsAndForcesOnlySlots678)
{
    // Ids are slot + 1, so icon7 in the list below belongs to slot 6.
    for (int32_t slot = 0; slot < 9; ++slot)
        mGame.SetSlotAbility(slot, uint32_t(slot + 1));
    LoadReady();
    Frame();
    mGame.mActive = 1;
    mGame.mHealth = 25;
    // Slots 1, 4 and 5 are absent although they hold abilities. The forced cooldowns come after
    // all the ability data, and the following frame is empty because the switch is handled once.
    EXPECT_EQ(Frame(), (std::vector<std::string>{
                           "SetHealthPercent(0.25, true)",
                           "SetAbilityData(\"icon1\", \"ability1\", 0)",
                           "SetAbilityData(\"icon3\", \"ability3\", 2)",
                           "SetAbilityData(\"icon4\", \"ability4\", 3)",
                           "SetAbilityData(\"icon7\", \"ability7\", 6)",
                           "SetAbilityData(\"icon8\", \"ability8\", 7)",
                           "SetAbilityData(\"icon9\", \"ability9\", 8)",
                           "SetAbilityCooldownPercent(6, 0, 0, true)",
                           "SetAbilityCooldownPercent(7, 0, 0, true)",
                           "SetAbilityCooldownPercent(8, 0, 0, true)",
                       }));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(cActionBarTest, CooldownsFollowTheGlobalFlagAndTheAbilitysOwnRecord)
{
    mGame.SetSlotAbility(0, 10);
    mGame.SetSlotAbility(2, 20);
    mGame.mAbilities[1010].mGlobalCooldown = true;
    mGame.mAbilities[1020].mGlobalCooldown = true;
    mGame.mAbilities[1020].mFlagMask = 2;
    LoadReady();
    Frame();
    // With 250 of 1000 ms left, the percent sent is the elapsed part, 1 - 250/1000 = 0.75,
    // followed by the remaining 250 as it is.
    mGame.mRemainingMs = 250;
    mGame.mTotalMs = 1000;
    mGame.mCooldownsChanged = true;
    // The global refresh reaches slot 0 only (slot 2's mask is 2), its record unchanged.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"SetAbilityCooldownPercent(0, 0.75, 250, true)"}));
    // The bar takes the flag down itself once it has handled it; left up, the global refresh would
    // repeat each frame.
    EXPECT_FALSE(mGame.mCooldownsChanged);
    // A change to the ability's own record reaches slot 2 in spite of its mask, and the last
    // argument is then false.
    mGame.mChanged = {1020};
    EXPECT_EQ(Frame(), (std::vector<std::string>{"SetAbilityCooldownPercent(2, 0.75, 250, false)"}));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(cActionBarTest, AStopBlinkForSlot4StopsAllNineAndBlinksAreSentWhileRequested)
{
    LoadReady();
    Frame();
    mState.mBlinks.mAbilityBlinkStop[4] = 1;
    mState.mBlinks.mAbilityBlink[2] = 1;
    mState.mBlinks.mHealthBlink = 1;
    mState.mBlinks.mManaBlink = 1;
    // Only entry 4 of the stop array is set, yet slots 0 to 8 all get a stop. Stops go out after
    // the blinks, so slot 2 is started and stopped within the same frame.
    EXPECT_EQ(Frame(), (std::vector<std::string>{
                           "PlayHealthBlink()", "PlayManaBlink()", "PlayAbilityBlink(2)", "StopAbilityBlink(0)",
                           "StopAbilityBlink(1)", "StopAbilityBlink(2)", "StopAbilityBlink(3)", "StopAbilityBlink(4)",
                           "StopAbilityBlink(5)", "StopAbilityBlink(6)", "StopAbilityBlink(7)", "StopAbilityBlink(8)",
                       }));
}

TEST_F(cActionBarTest, ClicksSelectOrUseAtOnceByActivationKind)
{
    mGame.SetSlotAbility(2, 20, cActionBar::kUseAtOnce);
    mGame.SetSlotAbility(3, 30, 1);
    LoadReady();
    // The movie passes numbers as doubles and the bar cuts the fraction off, so 3.9 is slot 3.
    // Slot -1 and the empty slot 5 have no ability that could be used at once, so they fall
    // through to a selection.
    struct Case
    {
        double slot;
        const char* expected;
    } cases[] = {{2.0, "use 2"}, {3.9, "select 3"}, {-1.0, "select -1"}, {5.0, "select 5"}};
    for (const Case& c : cases)
    {
        mGame.mCalls.clear();
        mKit.CallFromMovie(cActionBar::kAbilityClicked, {FlashKit::cLoggedValue::Number(c.slot)});
        EXPECT_EQ(mGame.mCalls, (std::vector<std::string>{c.expected})) << c.slot;
    }
    // Without a player the click is dropped, even on slot 2, which would otherwise be used at
    // once.
    mGame.mPlayer = false;
    mGame.mCalls.clear();
    mKit.CallFromMovie(cActionBar::kAbilityClicked, {FlashKit::cLoggedValue::Number(2.0)});
    EXPECT_TRUE(mGame.mCalls.empty());
}

TEST_F(cActionBarTest, VisibilityAndEnabledGoOutOnlyOnChangeAndSlots4And5AreNeverTouched)
{
    for (int32_t slot = 0; slot < 9; ++slot)
        mGame.SetSlotAbility(slot, uint32_t(slot + 1));
    LoadReady();
    Frame();
    // Slots 4 and 5 are hidden and 5 is unavailable as well, but only slots 1 and 3 produce a
    // message.
    mGame.mHiddenSlots = {1, 4, 5};
    mGame.mUnavailable = {3, 5};
    EXPECT_EQ(Frame(), (std::vector<std::string>{"SetAbilityVisibility(1, false)", "SetAbilityEnabled(3, false)"}));
    EXPECT_TRUE(Frame().empty());
    // Not being able to act disables the remaining slots. Slot 3 is missing from the list since it
    // was already sent as disabled; slot 1 is hidden but still gets its message.
    mGame.mCanAct = false;
    EXPECT_EQ(Frame(),
              (std::vector<std::string>{"SetAbilityEnabled(0, false)", "SetAbilityEnabled(1, false)",
                                        "SetAbilityEnabled(2, false)", "SetAbilityEnabled(6, false)",
                                        "SetAbilityEnabled(7, false)", "SetAbilityEnabled(8, false)"}));
}

TEST_F(cActionBarTest, ACreatureWithoutManaShowsManaZeroOnceNeverNaN)
{
    // Zero over zero would be NaN, which compares unequal even to itself and so would look like a
    // change on every frame. The bar sends 0 instead, and the second frame stays empty.
    mGame.mMana = 0;
    mGame.mMaxMana = 0;
    LoadReady();
    EXPECT_EQ(Frame(), (std::vector<std::string>{"SetManaPercent(0, true)"}));
    EXPECT_TRUE(Frame().empty());
}

} // namespace
