// A level's tally of each player from its combat events: hits count for their source's and
// target's players, a killing hit as a kill of its source's player, a heal for its healer's;
// objects of no player, revivals and an index past the players count nothing. Figures by hand.

#include "testing/match/MatchResultsTally.h"

#include "data/descriptors/tables/ServerEvents.h"

#include <gtest/gtest.h>

namespace {

using Match::cResultsTally;

OV::CombatEvent Event(uint16_t flags, float delta)
{
    OV::CombatEvent event{};
    event.mFlags = flags;
    event.mDeltaHealth = delta;
    return event;
}

TEST(ResultsTally, HitsHealsAndKillsCountForTheirPlayers)
{
    constexpr uint8_t kNone = cResultsTally::kNoPlayer;
    const struct
    {
        uint16_t mFlags;
        float mDelta;
        uint8_t mSource, mTarget;
    } kEvents[] = {
        {0x1, 11.5f, 0, kNone},   // player 0 hits a creature of no player
        {0x1, 4.25f, kNone, 1},   // a creature of no player hits player 1
        {0x1 | 0x4, 8.0f, 1, 0},  // player 1 kills player 0's creature
        {0x1 | 0x8, 2.0f, 0, 0},  // player 0 hits its own creature, a critical
        {0x2, -25.0f, 1, 0},      // player 1 heals player 0
        {0x2 | 0x400, -3.5f, 1, 1}, // a heal over time of its own
        {0x2, -10.0f, kNone, 1},  // a heal of no player's
        {0x100, 0.0f, 0, 1},      // a revival
        {0x1 | 0x4, 6.0f, 7, 3},  // a source past the players; player 3's creature dies
        {0x0, 5.0f, 0, 1},        // no flag: nothing
    };
    cResultsTally tally;
    for (const auto& e : kEvents)
        tally.CountCombatEvent(Event(e.mFlags, e.mDelta), e.mSource, e.mTarget);
    const struct
    {
        float mDealt, mTaken, mHealed;
        int32_t mKills;
    } kWant[] = {
        {13.5f, 10.0f, 0.0f, 0},
        {8.0f, 4.25f, 28.5f, 1},
        {0.0f, 0.0f, 0.0f, 0},
        {0.0f, 6.0f, 0.0f, 0},
    };
    for (uint8_t p = 0; p < cResultsTally::kPlayers; ++p) {
        SCOPED_TRACE(int(p));
        EXPECT_EQ(tally.Player(p).mDamageDealt, kWant[p].mDealt);
        EXPECT_EQ(tally.Player(p).mDamageTaken, kWant[p].mTaken);
        EXPECT_EQ(tally.Player(p).mHealingDealt, kWant[p].mHealed);
        EXPECT_EQ(tally.Player(p).mKills, kWant[p].mKills);
    }
    EXPECT_EQ(tally.Player(4).mDamageDealt, 0.0f);
    EXPECT_EQ(tally.Player(kNone).mKills, 0);
}

} // namespace
