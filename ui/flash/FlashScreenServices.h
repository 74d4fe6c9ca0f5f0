#pragma once
// Where the Flash screens find the Flash UI's own neighbours (the services of the earlier
// subsystems come from the front end's neighbour table). Borrowed pointers, main thread only;
// a null member is an absent neighbour, skipped.

class IGameUIManager;
class ILootTexts;
class IGameplayData;
class IInventoryLootData;

struct cFlashScreenServices
{
    IGameUIManager* mGameUI = nullptr;
    ILootTexts* mLootTexts = nullptr;
    IGameplayData* mGameplay = nullptr;
    IInventoryLootData* mInventoryData = nullptr;
};

inline cFlashScreenServices gFlashScreenServices;
