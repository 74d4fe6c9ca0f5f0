#include "testing/match/MatchResultsTally.h"

#include "data/descriptors/tables/CombatEventFlags.h"
#include "data/descriptors/tables/ServerEvents.h"

namespace Match {

void cResultsTally::CountCombatEvent(const OV::CombatEvent& event, uint8_t sourcePlayer, uint8_t targetPlayer)
{
    cPlayerTally* source = sourcePlayer < kPlayers ? &mPlayers[sourcePlayer] : nullptr;
    cPlayerTally* target = targetPlayer < kPlayers ? &mPlayers[targetPlayer] : nullptr;
    // A hit carries the hit points taken as a positive change, a heal its amount as a negative one.
    if (event.mFlags & OV::kCombatEventHitPointsTaken) {
        if (source) {
            source->mDamageDealt += event.mDeltaHealth;
            if (event.mFlags & OV::kCombatEventKilled)
                ++source->mKills;
        }
        if (target)
            target->mDamageTaken += event.mDeltaHealth;
    }
    if ((event.mFlags & OV::kCombatEventHealed) && source)
        source->mHealingDealt -= event.mDeltaHealth;
}

const cPlayerTally& cResultsTally::Player(uint8_t index) const
{
    static const cPlayerTally kNone;
    return index < kPlayers ? mPlayers[index] : kNone;
}

} // namespace Match
