#pragma once
// The screen ids of the game UI manager's screen switch (DisplayScreenAndHideOthers and
// ShowGamePanel), shared by the screens, the UI time telemetry and whoever asks for a screen;
// -1 is none. Every id names one screen.

#include <cstdint>

enum : int32_t
{
    kScreenNone = -1,
    kScreenFriendsList = 0,
    kScreenInventory = 2,
    kScreenStore = 5,
    kScreenPlayerProfile = 6,
    kScreenOptions = 7,
    kScreenLeaderboards = 10,
    kScreenManual = 11,
    kScreenCreatureProfile = 14,
    kScreenSettings = 15,
    kScreenLevelResults = 16,
    kScreenRewards = 17,
    kScreenArenaResults = 18,
};
