/*
 * Feeds cBuffs a scripted list of modifiers and checks which of two messages the movie gets: the
 * whole list when a modifier comes or goes, or a single-entry update when only a stack count
 * changes. A new start time is taken over without any message. The buffs' places in the list
 * matter throughout, since both the single updates and the movie's tooltip requests name a buff by
 * its index. The time arithmetic is tested by itself at the end.
 */
#include "ui/flash/hud/Buffs.h"

#include "ui/flash/hud/HudGame.h"
#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

namespace {

class cBuffsTest : public cHudFixture
{
protected:
    void SetUp() override
    {
        cHudFixture::SetUp();
        // Definition 700 gets icon id 0, which keeps its modifier out of the list; 500 and 600 are
        // shown.
        mGame.mAbilities[500].mIconId = 5;
        mGame.mAbilities[600].mIconId = 6;
        mGame.mAbilities[700].mIconId = 0;
        mBuffs = std::make_unique<cBuffs>(mUI, &mGame);
        mBuffs->Load(152);
        ASSERT_TRUE(mBuffs->IsLoaded());
        EXPECT_TRUE(mUI.IsRegistered(cBuffs::kTooltipInfo));
    }
    void TearDown() override
    {
        mBuffs->Unload();
        // Unload must take the tooltip callback away, or the movie's name would still lead to a
        // widget destroyed on the next line.
        EXPECT_FALSE(mUI.IsRegistered(cBuffs::kTooltipInfo));
        mBuffs.reset();
        cHudFixture::TearDown();
    }
    std::vector<std::string> Frame()
    {
        mKit.ClearLog();
        mBuffs->Update();
        return TakeInvokes("HarloHUDBuffs");
    }
    static cHudModifier Modifier(uint32_t key, uint32_t definition, int32_t start, int32_t duration, int32_t stacks)
    {
        cHudModifier modifier;
        modifier.mKey = key;
        modifier.mDefinitionId = definition;
        modifier.mStartMs = start;
        modifier.mDurationMs = duration;
        modifier.mStackCount = stacks;
        return modifier;
    }
    std::unique_ptr<cBuffs> mBuffs;
};

TEST_F(cBuffsTest, MembershipSendsTheListStacksSendOneUpdateAndTimerRefreshesNothing)
{
    mGame.mNowMs = 250;
    // Four modifiers go in and two come out: key 3 has no icon and definition 999 has no ability
    // entry. At 250 ms the first has run 250 of 1000, so 25 percent with 750 left; a duration of 0
    // gives 0 for both.
    mGame.mModifiers = {Modifier(1, 500, 0, 1000, 1), Modifier(2, 600, 0, 0, 2), Modifier(3, 700, 0, 100, 1),
                        Modifier(8, 999, 0, 100, 1)};
    EXPECT_EQ(Frame(), (std::vector<std::string>{
                           "SetBuffData([{stackCount: 1, icon: \"icon5\", cooldownPercent: 25, cooldownRemaining: 750}, "
                           "{stackCount: 2, icon: \"icon6\", cooldownPercent: 0, cooldownRemaining: 0}])"}));
    // Only the timer of the first is refreshed.
    mGame.mModifiers[0].mStartMs = 500;
    EXPECT_TRUE(Frame().empty());
    mGame.mModifiers[1].mStackCount = 3;
    // The arguments are list index, stack count, percent and remaining time; the 1 is the buff's
    // place, not its key.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"SetModifierCooldownPercent(1, 3, 0, 0)"}));
    // One removed and one added in a frame: one list, the new one at the end.
    mGame.mNowMs = 500;
    // Key 4 started at 250 and lasts 500, so at 500 it is half over: 50 percent with 250 left.
    mGame.mModifiers = {Modifier(2, 600, 0, 0, 3), Modifier(4, 500, 250, 500, 1)};
    EXPECT_EQ(Frame(), (std::vector<std::string>{
                           "SetBuffData([{stackCount: 3, icon: \"icon6\", cooldownPercent: 0, cooldownRemaining: 0}, "
                           "{stackCount: 1, icon: \"icon5\", cooldownPercent: 50, cooldownRemaining: 250}])"}));
    // Key 2 moved up from index 1 when key 1 went, so its stored index has to follow or later
    // updates would name the wrong entry.
    EXPECT_EQ(mBuffs->GetBuffs()[0].mIndex, 0);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(mBuffs->GetBuffs()[1].mIndex, 1);
}

TEST_F(cBuffsTest, TooltipsAnswerInsideTheListAndNothingPastItsEnd)
{
    mGame.mModifiers = {Modifier(1, 500, 0, 1000, 1), Modifier(2, 600, 0, 0, 2)};
    Frame();
    // The movie's 1.2 becomes index 1, the second buff. Index 2 is one past the end and -1 lies
    // before the start; both are answered with undefined.
    EXPECT_EQ(mKit.CallFromMovie(cBuffs::kTooltipInfo, {FlashKit::cLoggedValue::Number(1.2)}).Text(),
              "{name: u\"name2\", timeRemaining: u\"time2\", description: u\"desc2\", overdriveDescription: u\"od2\"}");
    EXPECT_EQ(mKit.CallFromMovie(cBuffs::kTooltipInfo, {FlashKit::cLoggedValue::Number(2.0)}).Text(), "undefined");
    EXPECT_EQ(mKit.CallFromMovie(cBuffs::kTooltipInfo, {FlashKit::cLoggedValue::Number(-1.0)}).Text(), "undefined");
}

TEST_F(cBuffsTest, ASeventeenthModifierMovesTheListToTheHeapAndIsShownLikeTheOthers)
{
    // Stack counts equal the keys, so 17 marks the last modifier, and the closing bracket in the
    // text searched for below proves that it ends the list.
    for (uint32_t key = 1; key <= 17; ++key)
        mGame.mModifiers.push_back(Modifier(key, 500, 0, 0, int32_t(key)));
    const std::vector<std::string> sent = Frame();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("{stackCount: 17, icon: \"icon5\", cooldownPercent: 0, cooldownRemaining: 0}]"),
              std::string::npos);
    EXPECT_EQ(mBuffs->GetBuffs().size(), 17u);
    EXPECT_FALSE(mBuffs->GetBuffs().IsInline());
}

TEST(BuffTimes, RemainingAndPercent)
{
    cBuffs::cBuff buff;
    const struct
    {
        int32_t start, duration;
        // Past its end a buff stays at 0 left and 100 percent. A zero duration gives 0 for both
        // and is never divided by. In the last case 1000 + 400 - 1100 = 300 is left and 100/400
        // has run, 25 percent.
        double now, remaining, percent;
    } cases[] = {{0, 1000, 250, 750, 25}, {0, 1000, 1500, 0, 100}, {100, 0, 50, 0, 0}, {1000, 400, 1100, 300, 25}};
    for (const auto& c : cases)
    {
        buff.mStartTime = c.start;
        buff.mDuration = c.duration;
        EXPECT_DOUBLE_EQ(cBuffs::Remaining(buff, c.now), c.remaining);
        EXPECT_DOUBLE_EQ(cBuffs::Percent(buff, c.now), c.percent);
    }
}

} // namespace
