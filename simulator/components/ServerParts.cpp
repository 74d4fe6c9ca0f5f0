#include "simulator/components/ServerParts.h"

#include "simulator/components/CrystalGrid.h"
#include "simulator/components/ObjectiveManager.h"
#include "simulator/core/GameSimulator.h"

#include <iterator>

namespace {

OV::IObjectiveScripts* gScripts = nullptr;

OV::ObjectiveManager* CreateObjectiveManager(cGameSimulator& simulator)
{
    return gScripts ? new OV::ObjectiveManager(simulator.GetComponentStorage(), *gScripts) : nullptr;
}

void DestroyObjectiveManager(OV::ObjectiveManager* manager)
{
    delete manager;
}

const cServerComponentHooks kHooks = {&CreateObjectiveManager, &DestroyObjectiveManager, &ApplyCrystalDrag};

struct cHooksRegistrar
{
    cHooksRegistrar() { cGameSimulator::SetServerComponentHooks(&kHooks); }
} gRegistrar;

} // namespace

void OV::SetServerObjectiveScripts(IObjectiveScripts* scripts)
{
    gScripts = scripts;
}

// Keeps the server parts in every program that links the library.
extern "C" int qm_server_parts_anchor()
{
    return kHooks.mApplyCrystalDrag != nullptr;
}
