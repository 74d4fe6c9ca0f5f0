#pragma once
// The front end's new-player flow as the program hands it to the screens, for the collection
// room's tests (which link the shell the library does not).

#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "ui/flash/FlashScreenServices.h"

class cShellNewPlayerSteps final : public INewPlayerSteps
{
public:
    cShellNewPlayerSteps() : mSaved(gFlashScreenServices.mNewPlayer) { gFlashScreenServices.mNewPlayer = this; }
    ~cShellNewPlayerSteps() { gFlashScreenServices.mNewPlayer = mSaved; }
    cShellNewPlayerSteps(const cShellNewPlayerSteps&) = delete;
    cShellNewPlayerSteps& operator=(const cShellNewPlayerSteps&) = delete;

    int32_t GetNewPlayerStep() override { return ::GetNewPlayerStep(); }
    void SetNewPlayerStep(int32_t step) override { ::SetNewPlayerStep(step); }
    void ShowNewPlayerTip(int32_t index) override { ::ShowNewPlayerTip(index); }

private:
    INewPlayerSteps* mSaved;
};
