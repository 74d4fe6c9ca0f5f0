#include "ui/flash/manager/ProgramHudMatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Without a game client, a viewer or a configuration manager the match widgets see no player,
// no players, no objects, no camera and every display setting off; the tuning is its default.
TEST(ProgramHudMatch, WithoutTheGameEveryAnswerIsNone)
{
    cProgramHudMatch match;
    cHudLocalStatus status;
    EXPECT_FALSE(match.GetLocalStatus(status));
    EXPECT_EQ(match.GetOverdriveMaximum(), 100.0);
    EXPECT_EQ(match.GetLowHealthThreshold(), 0.25);
    EXPECT_EQ(match.GetMatchSeconds(), 300.0);
    EXPECT_FALSE(match.CanOverdrive());
    EXPECT_EQ(match.GetGameMode(), 0);
    EXPECT_EQ(match.GetCurrentState(), -1);
    EXPECT_EQ(match.GetElapsedMs(), 0);
    std::vector<uint8_t> players = {1};
    match.GetPlayerIndices(players);
    EXPECT_TRUE(players.empty());
    cHudBarObject object;
    EXPECT_FALSE(match.GetBarObject(5, object));
    cHudLootItem loot;
    EXPECT_FALSE(match.GetLootItem(5, loot));
    double value = 0;
    EXPECT_FALSE(match.GetCrystalSlot(0, value));
    int32_t unlocked = 7;
    bool diagonal = true;
    match.GetCrystalUnlocks(unlocked, diagonal);
    EXPECT_EQ(unlocked, 0);
    EXPECT_FALSE(diagonal);
    float eye[3], forward[3], up[3], right[3];
    EXPECT_FALSE(match.GetCameraAxes(eye, forward, up, right));
    EXPECT_EQ(match.GetDisplaySetting("ShowEnemyNames"), 0);
    EXPECT_TRUE(match.IsFadeFinished());
}

// The beam-out request holds once per level.
TEST(ProgramHudMatch, TheBeamOutRequestStartsOverWithEachLevel)
{
    cProgramHudMatch match;
    EXPECT_FALSE(match.IsBeamOutRequested());
    match.SetBeamOutRequested();
    EXPECT_TRUE(match.IsBeamOutRequested());
    match.BeginLevel();
    EXPECT_FALSE(match.IsBeamOutRequested());
}

} // namespace
