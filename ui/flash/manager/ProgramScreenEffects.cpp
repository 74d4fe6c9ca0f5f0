// The HUD's screen effects handed to the published game graphics.

#include "ui/flash/manager/ProgramScreenEffects.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "graphics/objects/IGameGraphics.h"

namespace ProgramScreenEffects {

namespace {

// The grey scale as last switched on the game graphics (off at first); the HUD switches it
// every frame, the log tells only its changes.
bool sGreyShown = false;

bool Switch(int32_t kind, bool on)
{
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (graphics)
        graphics->SetScreenEffect(kind, on);
    return graphics != nullptr;
}

} // namespace

void SetGrayScale(bool on)
{
    if (!Switch(IGameGraphics::kScreenEffectGrayScale, on) || on == sGreyShown)
        return;
    sGreyShown = on;
    AppLog(on ? "game UI: the player's creature is down: the screen turns grey"
              : "game UI: the screen is in colour again");
}

void SetRedTinge(bool on)
{
    Switch(IGameGraphics::kScreenEffectRedTinge, on);
}

} // namespace ProgramScreenEffects
