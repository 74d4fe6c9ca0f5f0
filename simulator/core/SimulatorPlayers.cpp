// The simulator's player map.

#include "simulator/core/GameSimulator.h"

#include "ai/replay/IReplayState.h"
#include "simulator/core/SimPlayer.h"

// Looks up, adds, lists, counts and removes a match's players, keyed by their 8-bit index. The
// player map owns each record, so a pointer handed out here dies when its player is removed.
// Persona names sit in a second map under the same index, and adding or removing a player clears
// the name there. On a simulator that is not a client, single additions and removals also go to
// the replay state, if there is one.
cSimPlayer* cGameSimulator::FindPlayer(uint8_t index)
{
    auto it = mPlayers.find(index);
    return it == mPlayers.end() ? nullptr : it->second.get();
}

cSimPlayer* cGameSimulator::FindCurrentPlayer(uint8_t index)
{
    cGameSimulator* simulator = GetCurrent();
    return simulator ? simulator->FindPlayer(index) : nullptr;
}

cSimPlayer* cGameSimulator::FindPlayerByOnlineId(uint64_t onlineId)
{
    for (auto& [index, player] : mPlayers)
        if (player->mPlayerOnlineId == onlineId)
            return player.get();
    return nullptr;
}

uint32_t cGameSimulator::ListPlayerIndices(uint8_t* buffer, uint32_t capacity, bool skipFlagged) const
{
    uint32_t count = 0;
    for (const auto& [index, player] : mPlayers) {
        // Stops at a full buffer, so the result is the number written: four players with capacity
        // 2 give 2.
        if (count >= capacity)
            break;
        if (skipFlagged && player->IsObserving())
            continue;
        buffer[count++] = player->mPlayerIndex;
    }
    return count;
}

uint32_t cGameSimulator::ListCurrentPlayerIndices(uint8_t* buffer, uint32_t capacity, bool skipFlagged)
{
    cGameSimulator* simulator = GetCurrent();
    return simulator ? simulator->ListPlayerIndices(buffer, capacity, skipFlagged) : 0;
}

// With four players, one of them observing, the stored count is 4 and the other 3; without a
// simulator the answer is 1, not 0.
uint32_t cGameSimulator::CountPlayers(const cGameSimulator* simulator, bool useStoredCount)
{
    if (!simulator)
        return 1;
    if (useStoredCount)
        return uint32_t(simulator->mPlayers.size());
    uint32_t count = 0;
    for (const auto& [index, player] : simulator->mPlayers)
        if (!(player->mStatus & cSimPlayer::kStatusNotCounted))
            ++count;
    return count;
}

uint32_t cGameSimulator::CountCurrentPlayers(bool useStoredCount)
{
    return CountPlayers(GetCurrent(), useStoredCount);
}

cSimPlayer* cGameSimulator::AddPlayer(uint8_t index, int32_t mode)
{
    std::unique_ptr<cSimPlayer>& slot = mPlayers[index];
    // An index already in use keeps its record, which is only reset, so pointers to it stay valid.
    if (!slot)
        slot = std::make_unique<cSimPlayer>();
    slot->Reset(mode);
    slot->mPlayerIndex = index;
    mPersonaNames.erase(index);
    if (!mClient && mReplayState)
        mReplayState->RecordPlayerPresent(index);
    return slot.get();
}

void cGameSimulator::RemovePlayer(uint8_t index)
{
    auto it = mPlayers.find(index);
    if (it == mPlayers.end())
        return;
    // Must come before the erase, which destroys the record.
    if (!mClient)
        it->second->MarkCreatureForRemoval();
    mPlayers.erase(it);
    mPersonaNames.erase(index);
    if (!mClient && mReplayState)
        mReplayState->RecordPlayerRemoved(index);
}

// Unlike RemovePlayer, marks no creatures for removal and records nothing for the replay.
void cGameSimulator::RemoveAllPlayers(cGameSimulator* simulator)
{
    if (!simulator)
        return;
    simulator->mPlayers.clear();
    simulator->mPersonaNames.clear();
}

void cGameSimulator::SetPlayerPersonaName(uint8_t index, const std::string& name)
{
    if (!mPlayers.count(index))
        return;
    if (name.empty())
        mPersonaNames.erase(index);
    else
        mPersonaNames[index] = name;
}

const std::string& cGameSimulator::GetPlayerPersonaName(uint8_t index) const
{
    // Static, so the reference returned for a nameless player stays valid after the call.
    static const std::string kNone;
    const auto found = mPersonaNames.find(index);
    return found == mPersonaNames.end() ? kNone : found->second;
}
