#pragma once
// Each player's figures of a level as a game server keeps them for its results: the hit
// points its creatures took from others and lost, what they healed and the hits that killed,
// counted from the combat events the level sends.

#include <array>
#include <cstdint>

namespace OV {
struct CombatEvent;
}

namespace Match {

struct cPlayerTally
{
    float mDamageDealt = 0.0f;
    float mDamageTaken = 0.0f;
    float mHealingDealt = 0.0f;
    int32_t mKills = 0;
};

class cResultsTally
{
public:
    static constexpr uint8_t kPlayers = 4;
    static constexpr uint8_t kNoPlayer = 255;

    // One combat event, its source's and its target's players (kNoPlayer, or any index from
    // kPlayers on, for an object of no player). A hit (hit points taken) counts as damage
    // dealt by the source's player and taken by the target's, and as a kill of the source's
    // player when it killed; a heal counts as healing dealt by the source's player. Others
    // (a revival, an immunity) count nothing.
    void CountCombatEvent(const OV::CombatEvent& event, uint8_t sourcePlayer, uint8_t targetPlayer);

    // A zero tally for an index from kPlayers on.
    const cPlayerTally& Player(uint8_t index) const;

private:
    std::array<cPlayerTally, kPlayers> mPlayers{};
};

} // namespace Match
