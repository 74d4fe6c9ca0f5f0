/*
 * Maps the sub-messages of the game-mode families to handlers through constant tables, which
 * DispatchFamily takes as template arguments. AddWatchingFamilies ties each family to its table,
 * so a callback needs nothing but the state it was made for.
 */
#include "app/shell/states/LevelState.h"

#include "src/online/GameServerMessageIds.h"

namespace {

// The middle number of a row equals the payload bytes its handler reads: 0 for a plain state
// change, 1 for the round flag, 7 for the score record.
constexpr cSubMessageEntry kChainGame[] = {
    {0, 0, ExitAfterFadeTo<kStateChainVoting>},
    {1, 0, ExitAfterFadeTo<kStateGameOver>},
};
constexpr cSubMessageEntry kChainGameObserved[] = {
    {0, 0, ExitAfterFadeTo<kStateChainVoting>},
    {1, 0, ExitAfterFadeTo<kStateGameOver>},
    {3, 0, SetNextStateTo<kStateInLevel>},
};
constexpr cSubMessageEntry kQuickGame[] = {{0, 0, ExitAfterFadeTo<kStateSpaceship>}};
constexpr cSubMessageEntry kArenaGame[] = {{5, 1, ArenaRoundOver}};
constexpr cSubMessageEntry kArenaGameObserved[] = {
    {5, 1, ArenaRoundOver},
    {8, 0, SetNextStateTo<kStateInLevel>},
};
constexpr cSubMessageEntry kJuggernautGame[] = {
    {3, 7, UpdateScoreboard},
    {4, 0, ExitAfterFadeTo<kStateJuggernautResults>},
};
constexpr cSubMessageEntry kKillRaceGame[] = {
    {7, 7, UpdateScoreboard},
    {8, 0, ExitAfterFadeTo<kStateKillRaceResults>},
};

} // namespace

void cLevelState::AddWatchingFamilies(bool returnsToPlay)
{
    // The observed tables repeat the plain rows and add the return to play, so a change to a
    // shared row belongs in both.
    AddFamily(kGmsChainGameGMSMsgs, returnsToPlay ? DispatchFamily<kChainGameObserved> : DispatchFamily<kChainGame>);
    AddFamily(kGmsQuickGameGMSMsgs, DispatchFamily<kQuickGame>);
    AddFamily(kGmsTutorialGameGMSMsgs, DispatchFamily<kQuickGame>);
    AddFamily(kGmsArenaGameGMSMsgs, returnsToPlay ? DispatchFamily<kArenaGameObserved> : DispatchFamily<kArenaGame>);
    AddFamily(kGmsJuggernautGameGMSMsgs, DispatchFamily<kJuggernautGame>);
    AddFamily(kGmsKillRaceGameGMSMsgs, DispatchFamily<kKillRaceGame>);
}
