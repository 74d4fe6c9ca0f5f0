/*
 * Runs the NPC bar one frame at a time against a fake game and compares the display calls it logs.
 * The fixture loads the bar and selects a target that can be shown, handle 9; a test edits that
 * target or mTargetId and calls Frame, which returns only what that update logged for the bar. The
 * last test calls the bar's static rules directly, without loading a bar.
 */
#include "ui/flash/hud/NPCBar.h"

#include "ui/flash/hud/HudGame.h"
#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

namespace {

class cNPCBarTest : public cHudFixture
{
protected:
    void SetUp() override
    {
        cHudFixture::SetUp();
        // The bar gets a callback, not a value, so assigning mTargetId in a test changes the
        // target for the next Update.
        mBar = std::make_unique<cNPCBar>(mUI, &mGame, [this] { return mTargetId; });
        mBar->Load(153);
        ASSERT_TRUE(mBar->IsLoaded());
        cHudTarget grub;
        grub.mCombatant = grub.mCombatantByte = true;
        // 30 of 120 hit points is the 0.25 in the expected calls.
        grub.mHealth = 30;
        grub.mMaxHealth = 120;
        grub.mHasNpcData = true;
        grub.mNpcKind = 2;
        grub.mDisplayName = u"Grub";
        grub.mEliteName = u"***Elite (Grub)***";
        grub.mDescription = u"A grub";
        grub.mEliteModifiers = u"Vicious";
        grub.mHasType = true;
        grub.mTypeIndex = 1;
        grub.mIdentifier = 44;
        mGame.mTargets[9] = grub;
        mTargetId = 9;
    }
    void TearDown() override
    {
        mBar->Unload();
        mBar.reset();
        cHudFixture::TearDown();
    }
    // The bar's clip visibility and invokes of one frame.
    std::vector<std::string> Frame()
    {
        mKit.ClearLog();
        mBar->Update();
        std::vector<std::string> out;
        for (const std::string& line : mKit.LogTexts())
            if (line.rfind("HarloNPCBar", 0) == 0)
                out.push_back(line);
        return out;
    }
    cHudTarget& Grub() { return mGame.mTargets[9]; }

    std::unique_ptr<cNPCBar> mBar;
    uint32_t mTargetId = 0;
    const std::string kHidden = "HarloNPCBar.SetDisplayInfo(0, 0, false)";
    const std::string kShown = "HarloNPCBar.SetDisplayInfo(0, 0, true)";
};

TEST_F(cNPCBarTest, AnNPCShowsItsEightValuesWithTheDifficultyLevel)
{
    EXPECT_EQ(Frame(), (std::vector<std::string>{
                           kShown, "HarloNPCBar#movie.SetNPCInfo(u\"Grub\", u\"A grub\", 0.25, true, false, 3, 13, 44)"}));
}

TEST_F(cNPCBarTest, AnEliteShowsItsEliteNameAndModifiersButKind7KeepsItsPlainName)
{
    Grub().mElite = true;
    EXPECT_EQ(Frame().back(),
              "HarloNPCBar#movie.SetNPCInfo(u\"***Elite (Grub)***\", u\"Vicious\", 0.25, true, true, 3, 13, 44)");
    // Kind 7 changes two values: the name falls back to the plain one and the bar size drops from
    // 3 to 2. The modifiers still replace the description.
    Grub().mNpcKind = 7;
    EXPECT_EQ(Frame().back(), "HarloNPCBar#movie.SetNPCInfo(u\"Grub\", u\"Vicious\", 0.25, true, true, 2, 13, 44)");
}

TEST_F(cNPCBarTest, NothingToShowHidesTheBar)
{
    const std::vector<std::string> hidden = {kHidden};
    // The player's own creature.
    mTargetId = mGame.mCreatureHandle;
    // A copy of the showable target goes under the creature's own handle, so the handle is the
    // only reason left to hide.
    mGame.mTargets[mTargetId] = Grub();
    EXPECT_EQ(Frame(), hidden);
    // No target, a stale one, one without combatant data, one at 0 hit points.
    mTargetId = 0;
    EXPECT_EQ(Frame(), hidden);
    mTargetId = 5;
    EXPECT_EQ(Frame(), hidden);
    mTargetId = 9;
    // mCombatantByte stays true: clearing mCombatant alone is enough to hide the bar.
    Grub().mCombatant = false;
    EXPECT_EQ(Frame(), hidden);
    Grub().mCombatant = true;
    Grub().mHealth = 0;
    EXPECT_EQ(Frame(), hidden);
    // An interactive object shows at 0 hit points while its interaction is not used up.
    Grub().mInteractive = Grub().mHasInteraction = true;
    EXPECT_EQ(Frame().front(), kShown);
    Grub().mUsedUp = true;
    EXPECT_EQ(Frame(), hidden);
    // Without a creature.
    Grub().mUsedUp = false;
    // The target itself could show again by now, so the hidden bar is due to the absent creature
    // alone.
    mGame.mCreature = false;
    EXPECT_EQ(Frame(), hidden);
}

TEST_F(cNPCBarTest, APlayerControlledTargetShowsItsPlayersLevelOr0WithoutARecord)
{
    Grub().mPlayerControlled = true;
    // With a maximum of 0 the health fraction is passed as 0, although 30 hit points remain.
    Grub().mMaxHealth = 0;
    EXPECT_EQ(Frame().back(), "HarloNPCBar#movie.SetNPCInfo(u\"Grub\", u\"A grub\", 0, true, false, 3, 0, 44)");
    Grub().mHasPlayerRecord = true;
    Grub().mPlayerLevel = 9;
    EXPECT_EQ(Frame().back(), "HarloNPCBar#movie.SetNPCInfo(u\"Grub\", u\"A grub\", 0, true, false, 3, 9, 44)");
}

TEST(NPCBarRules, BarSizesLevelsAndTypeFlags)
{
    const int32_t sizes[][2] = {{1, 1}, {2, 3}, {7, 2}, {0, 0}, {3, 0}, {-1, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(cNPCBar::BarSize(s[0]), s[1]) << s[0];
    // Both results fit (first - 1) x 10 + second: 10 + 3 = 13 and 0 + 1 = 1.
    EXPECT_EQ(cNPCBar::DifficultyLevel(2, 3), 13);
    EXPECT_EQ(cNPCBar::DifficultyLevel(1, 1), 1);

    cHudTarget target;
    target.mHasType = true;
    target.mTypeIndex = 2;
    target.mHasAttributes = true;
    // A type other than the target's own counts by its attribute: type 4 passes at 0.9, type 3
    // fails at 0.89. Type 2 passes because it equals the target's type, but not when the creature
    // has no type.
    target.mKindAttributes[4] = 0.9f;
    target.mKindAttributes[3] = 0.89f;
    const struct
    {
        bool creatureHasType;
        int32_t creatureType;
        bool expected;
    } cases[] = {{true, 2, true}, {true, 4, true}, {true, 3, false}, {true, 0, false}, {false, 2, false}, {true, 5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(cNPCBar::TypeFlag(target, c.creatureHasType, c.creatureType), c.expected) << c.creatureType;
    target.mHasType = false;
    EXPECT_FALSE(cNPCBar::TypeFlag(target, true, 2));
}

} // namespace
