#pragma once
// Where the Flash screens find the Flash UI's own neighbours (the services of the earlier
// subsystems come from the front end's neighbour table). Borrowed pointers, main thread only;
// a null member is an absent neighbour, skipped.

class IGameUIManager;
class ILootTexts;
class IGameplayData;
class IInventoryLootData;

#include <cstdint>

// The sign-in screen as the screens drawn over it reach it: its window shown or hidden, nothing
// when there is no sign-in screen or it has no window.
class ILoginScreenWindow
{
public:
    virtual void SetWindowShown(bool shown) = 0;

protected:
    ~ILoginScreenWindow() = default;
};

// The new-player flow as the screens move it: the account's step, and a numbered tip to show.
class INewPlayerSteps
{
public:
    virtual int32_t GetNewPlayerStep() = 0;
    virtual void SetNewPlayerStep(int32_t step) = 0;
    virtual void ShowNewPlayerTip(int32_t index) = 0;

protected:
    ~INewPlayerSteps() = default;
};

struct cFlashScreenServices
{
    IGameUIManager* mGameUI = nullptr;
    ILootTexts* mLootTexts = nullptr;
    IGameplayData* mGameplay = nullptr;
    IInventoryLootData* mInventoryData = nullptr;
    ILoginScreenWindow* mLoginScreen = nullptr;
    // Absent: the step reads 0 and nothing moves.
    INewPlayerSteps* mNewPlayer = nullptr;
};

inline cFlashScreenServices gFlashScreenServices;
