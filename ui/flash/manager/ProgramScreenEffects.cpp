// The HUD's screen effects handed to the published game graphics.

#include "ui/flash/manager/ProgramScreenEffects.h"

#include "app/kernel/NeighbourServices.h"
#include "graphics/objects/IGameGraphics.h"

namespace ProgramScreenEffects {

namespace {

void Switch(int32_t kind, bool on)
{
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetScreenEffect(kind, on);
}

} // namespace

void SetGrayScale(bool on)
{
    Switch(IGameGraphics::kScreenEffectGrayScale, on);
}

void SetRedTinge(bool on)
{
    Switch(IGameGraphics::kScreenEffectRedTinge, on);
}

} // namespace ProgramScreenEffects
