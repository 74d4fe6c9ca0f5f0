/*
 * Connects the path-finding kit to the simulator by handing function pointers and long-lived
 * objects to four setters, and disconnects it by passing null to the same four. Installing starts
 * nothing: StartKit runs only when the start hook is called.
 */
#include "ai/navigation/NavigationInstall.h"

#include "ai/INavigation.h"
#include "ai/navigation/NavPowerKit.h"
#include "ai/navigation/ObjectNavigation.h"
#include "ai/replay/ReplayState.h"
#include "ai/navigation/SimulatorNavigation.h"
#include "gameplay/rules/GameplayGlobals.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TarnAStarSystem.h"

namespace {

// The game mode's per-frame step: the kit simulates once per frame.
class cNavPowerFrameStep final : public INavigation
{
public:
    void UpdateNavigation(float seconds) override { SimulateNavPower(seconds); }
};

// These two are handed out as bare pointers, so they need static storage.
cNavPowerFrameStep gFrameStep;
Navigation::cReplayWriterFactory gReplayWriters;

void StartKit()
{
    // With n = 1 the kit's heap is 1 + 2 = 3 MiB.
    InitNavPower(1);
}

} // namespace

void InstallNavigation()
{
    Gameplay::SetNavigationHooks(&StartKit, &ShutdownNavPower);
    cTarnAStarSystem::SetHooks(&Navigation::GetAStarSystemHooks());
    cGameSimulator::SetDefaultNavigation(&Navigation::cObjectNavigation::Instance());
    cGameSimulator::SetDefaultReplayWriters(&gReplayWriters);
}

void UninstallNavigation()
{
    Gameplay::SetNavigationHooks(nullptr, nullptr);
    cTarnAStarSystem::SetHooks(nullptr);
    cGameSimulator::SetDefaultNavigation(nullptr);
    cGameSimulator::SetDefaultReplayWriters(nullptr);
}

INavigation* NavigationFrameStep()
{
    return &gFrameStep;
}
