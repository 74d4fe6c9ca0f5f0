/*
 * Gives scripts three functions for affixes: one registers a definition, the other two read and
 * clear the validity of an affix point held by the current simulator's objective manager.
 */
#include "lua/bindings/AffixBindings.h"

#include "lua/bindings/DefinitionRegistration.h"

#include "simulator/components/ObjectiveManager.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/globaldata/TarnGlobalData.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

// Looked up again on each call, so a change of the current simulator is followed. Null without a
// simulator or when it has no manager, which both callers have to test.
OV::ObjectiveManager* AffixPoints()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetObjectiveManager() : nullptr;
}

int RegisterAffix(lua_State* L) { return RegisterDefinitionFromLua(L, &OV::RegisterAffix); }

int IsAffixPointValid(lua_State* L)
{
    const OV::ObjectiveManager* points = AffixPoints();
    // The null test comes first, so a missing manager answers false instead of being dereferenced.
    lua_pushboolean(L, points && points->HasAffixPoint(GetHandleFromArgument(L, 1)) ? 1 : 0);
    return 1;
}

int SetAffixPointInvalid(lua_State* L)
{
    if (OV::ObjectiveManager* points = AffixPoints())
        points->SetAffixPointValidity(GetHandleFromArgument(L, 1), false);
    return 0;
}

const cLuaNamespaceEntry kEntries[] = {
    {"RegisterAffix", &RegisterAffix},
    {"IsAffixPointValid", &IsAffixPointValid},
    {"SetAffixPointInvalid", &SetAffixPointInvalid},
};

} // namespace

const cLuaNamespaceEntry* AffixEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddAffixNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = AffixEntries(&count);
    AddSimulatorNamespace(kAffixNamespace, entries, count);
}
