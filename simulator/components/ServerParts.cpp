/*
 * Installs the server-mode hooks in cGameSimulator during static initialisation, through the
 * constructor of gRegistrar. The hooks make and delete a simulator's objective manager and pass
 * crystal drags to ApplyCrystalDrag.
 */
#include "simulator/components/ServerParts.h"

#include "simulator/components/CrystalGrid.h"
#include "simulator/components/ObjectiveManager.h"
#include "simulator/core/GameSimulator.h"

#include <iterator>

namespace {

// Without the scripting layer no objective has a live script thread.
class cNoObjectiveScripts final : public OV::IObjectiveScripts
{
public:
    bool ThreadExists(uint32_t) override { return false; }
    bool CallTableFunction(uint32_t, const char*, int32_t, void*, const OV::cScriptArgument*, uint32_t,
                           OV::cScriptArgument*, uint32_t) override
    {
        return false;
    }
};

cNoObjectiveScripts gNoScripts;
OV::IObjectiveScripts* gScripts = nullptr;

OV::ObjectiveManager* CreateObjectiveManager(cGameSimulator& simulator)
{
    // The manager keeps a reference to the scripts chosen here, so a later
    // SetServerObjectiveScripts does not reach it and the installed object must outlive it.
    // gNoScripts stands in when none are installed.
    return new OV::ObjectiveManager(simulator.GetComponentStorage(), gScripts ? *gScripts : gNoScripts);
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
