/*
 * Owns the single master instance behind gMaster, but not the script system it is given: Destroy
 * shuts that down before deleting the master and leaves its memory to the caller.
 */
#include "simulator/core/MasterGameSimulator.h"

#include "lua/IScriptSystem.h"

namespace {
cMasterGameSimulator* gMaster = nullptr;
constexpr uint32_t kMiB = 1024u * 1024u;
} // namespace

cMasterGameSimulator* cMasterGameSimulator::Create(uint32_t n, IScriptSystem* scriptSystem)
{
    if (gMaster)
        return gMaster;
    gMaster = new cMasterGameSimulator();
    gMaster->mScriptSystem = scriptSystem;
    if (scriptSystem) {
        // With n = 1 the heap is (1 + 3) x 2 = 8 MiB; the byte count fits 32 bits up to n = 2044.
        scriptSystem->Init(1024, 60, (n + 3) * 2 * kMiB);
        scriptSystem->RegisterSimulatorBindings();
    }
    return gMaster;
}

void cMasterGameSimulator::Destroy()
{
    if (!gMaster)
        return;
    if (gMaster->mScriptSystem)
        gMaster->mScriptSystem->Shutdown();
    delete gMaster;
    gMaster = nullptr;
}

cMasterGameSimulator* cMasterGameSimulator::Get()
{
    return gMaster;
}

IScriptSystem* cMasterGameSimulator::GetScriptSystem()
{
    return gMaster ? gMaster->mScriptSystem : nullptr;
}
