#pragma once
// Where the Flash screens find the Flash UI's own neighbours (the services of the earlier
// subsystems come from the front end's neighbour table). Borrowed pointers, main thread only;
// a null member is an absent neighbour, skipped.

class IGameUIManager;
class ILootTexts;
class IGameplayData;
class IInventoryLootData;

// The sign-in screen as the screens drawn over it reach it: its window shown or hidden, nothing
// when there is no sign-in screen or it has no window.
class ILoginScreenWindow
{
public:
    virtual void SetWindowShown(bool shown) = 0;

protected:
    ~ILoginScreenWindow() = default;
};

struct cFlashScreenServices
{
    IGameUIManager* mGameUI = nullptr;
    ILootTexts* mLootTexts = nullptr;
    IGameplayData* mGameplay = nullptr;
    IInventoryLootData* mInventoryData = nullptr;
    ILoginScreenWindow* mLoginScreen = nullptr;
};

inline cFlashScreenServices gFlashScreenServices;
