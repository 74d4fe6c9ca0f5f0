/*
 * Lets level scripts question and steer the current simulator's level director. The director is
 * looked up again on each call, so the bindings hold no pointer that could outlive a simulator.
 * The two working spawn entries share one function and differ in the kind they pass.
 */
#include "lua/bindings/GameDirectorBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"

#include "ai/director/DirectorSpawning.h"
#include "ai/director/ILevelDirector.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

constexpr int32_t kMinionSpawn = 0;
constexpr int32_t kLieutenantSpawn = 1;

// Null when no simulator systems are current or when they have no director; callers handle both
// alike.
ILevelDirector* Director()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems ? systems->mAIDirector : nullptr;
}

int IsBossDead(lua_State* L)
{
    const ILevelDirector* director = Director();
    lua_pushboolean(L, director && director->IsBossDead() ? 1 : 0);
    return 1;
}

int SetBossId(lua_State* L)
{
    if (ILevelDirector* director = Director())
        director->SetBossId(GetHandleFromArgument(L, 1));
    return 0;
}

int GetKillPercent(lua_State* L)
{
    ILevelDirector* director = Director();
    lua_pushnumber(L, director ? director->GetKillPercent() : 0.0f);
    return 1;
}

int ActivateHordeSpawn(lua_State*) { return 0; }

// Takes a marker object, the id of a level configuration asset and a flag. It needs a director,
// the marker and a readable configuration; if one is missing, no spawn is tried.
int Spawn(lua_State* L, int32_t kind)
{
    const cGameObject* marker = GetObjectFromArgument(L, 1);
    OV::tAssetReader<OV::LevelConfig> config(OV::AssetCatalog::FindAsset(GetHandleFromArgument(L, 2)));
    // The director is only tested here, not passed on. Director() calls the lookup above, while
    // Director:: names the namespace, since a name before :: is not looked up as a function.
    const cGameObject* spawned = Director() && marker && config.Get()
                                     ? Director::SpawnAtMarker(marker, config.Get(), kind, lua_toboolean(L, 3) != 0)
                                     : nullptr;
    // Pushes a handle in every case, so a script can test the result against the null id instead
    // of counting results.
    lua_pushlightuserdata(L, HandleToLua(spawned ? spawned->mHandle : 0));
    return 1;
}

int ActivateMinionSpawn(lua_State* L) { return Spawn(L, kMinionSpawn); }
int ActivateLieutenantSpawn(lua_State* L) { return Spawn(L, kLieutenantSpawn); }

const cLuaNamespaceEntry kEntries[] = {
    {"IsBossDead", &IsBossDead},
    {"SetBossId", &SetBossId},
    {"GetKillPercent", &GetKillPercent},
    {"ActivateHordeSpawn", &ActivateHordeSpawn},
    {"ActivateMinionSpawn", &ActivateMinionSpawn},
    {"ActivateLieutenantSpawn", &ActivateLieutenantSpawn},
};

} // namespace

const cLuaNamespaceEntry* GameDirectorEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddGameDirectorNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = GameDirectorEntries(&count);
    AddSimulatorNamespace(kGameDirectorNamespace, entries, count);
}
