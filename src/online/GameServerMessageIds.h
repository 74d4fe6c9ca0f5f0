#pragma once
// Game-server message ids of the families the front-end states and the game client read and send.

#include <cstdint>

enum : uint32_t
{
    kGmsReconnectPlayer = 2,
    kGmsPlayerStatusUpdate = 9,
    kGmsActionCommandMsgs = 28,
    kGmsChainPlayerMsgs = 40,
    kGmsChainVoteGMSMsgs = 41,
    kGmsChainCashOutGMSMsgs = 43,
    kGmsChainGameGMSMsgs = 44,
    kGmsQuickGameGMSMsgs = 46,
    kGmsArenaPlayerMsgs = 50,
    kGmsArenaLobbyGMSMsgs = 51,
    kGmsArenaGameGMSMsgs = 52,
    kGmsArenaResultsGMSMsgs = 53,
    kGmsJuggernautGameGMSMsgs = 60,
    kGmsKillRaceGameGMSMsgs = 70,
    kGmsTutorialGameGMSMsgs = 72,
    kGmsCinematicGMSMsgs = 73,
};

// The results families of Juggernaut and Kill Race and their player messages.
enum : uint32_t
{
    kGmsJuggernautPlayerMsgs = 58,
    kGmsJuggernautResultsGMSMsgs = 61,
    kGmsKillRacePlayerMsgs = 68,
    kGmsKillRaceLobbyGMSMsgs = 69,
    kGmsKillRaceResultsGMSMsgs = 71,
};
