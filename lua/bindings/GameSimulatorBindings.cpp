/*
 * Reports the state of the running game to scripts and forwards a few requests to it. Current is
 * asked again on each call, so no binding holds on to a simulator that has since been replaced.
 * Without a simulator the game time and difficulty values are 0 and the chain game questions
 * answer false, whereas SetFirstLootPickedUp answers true.
 */
#include "lua/bindings/GameSimulatorBindings.h"

#include "lua/LuaThreadBase.h"

#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

constexpr uint32_t kFirstLootGame = 1;
constexpr uint32_t kChainGame = 2;

int PushNumber(lua_State* L, double value)
{
    lua_pushnumber(L, lua_Number(value));
    return 1;
}

int PushBoolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

cGameSimulator* Current() { return cGameSimulator::GetCurrent(); }

int GetGameTime(lua_State* L)
{
    const cGameSimulator* simulator = Current();
    // Milliseconds are converted to double before scaling, so the fraction survives: 1500 gives
    // 1.5.
    return PushNumber(L, simulator ? double(simulator->GetTimeMs64()) * 0.001 : 0.0);
}

int GetGameObjectiveCompletionTime(lua_State* L)
{
    return PushNumber(L, double(cGameSimulator::GetObjectiveCompletionTime(Current())) * 0.001);
}

int GetDifficulty(lua_State* L)
{
    const cGameSimulator* simulator = Current();
    lua_pushinteger(L, simulator ? lua_Integer(simulator->GetDifficultyLevel()) : 0);
    return 1;
}

int DifficultyPart(lua_State* L, bool major)
{
    const cGameSimulator* simulator = Current();
    // Both parts start at 0 because the call that fills them is skipped when there is no
    // simulator.
    uint32_t majorPart = 0;
    uint32_t minorPart = 0;
    if (simulator)
        simulator->GetDifficulty(&majorPart, &minorPart);
    lua_pushinteger(L, lua_Integer(major ? majorPart : minorPart));
    return 1;
}

int GetMajorDifficulty(lua_State* L) { return DifficultyPart(L, true); }
int GetMinorDifficulty(lua_State* L) { return DifficultyPart(L, false); }

int SendActionCancelMessage(lua_State* L)
{
    if (cGameSimulator* simulator = Current())
        simulator->SendActionCancelResponse(nullptr, uint8_t(LuaToInt32(L, 1)), uint8_t(LuaToInt32(L, 2)), false);
    return 0;
}

// Stays registered so that a script calling it finds a function rather than nil, which would raise
// an error.
int StartCinematic(lua_State*) { return 0; }

bool PartyLevelsDiffer()
{
    cGameSimulator* simulator = Current();
    if (!simulator || simulator->GetGameType() != kChainGame)
        return false;
    // One slot for each value a uint8_t index can take.
    uint8_t indices[256];
    const uint32_t count = cGameSimulator::ListCurrentPlayerIndices(indices, sizeof indices, true);
    if (count == 0)
        return true;
    // Comparing with the first player is enough: if any two levels differ, at least one differs
    // from the first. Levels 5, 5, 7 are settled at the third. A player who cannot be found is
    // skipped, and if that is the first one no comparison is made and the answer is false.
    const cSimPlayer* first = simulator->FindPlayer(indices[0]);
    for (uint32_t i = 1; i < count; ++i)
    {
        const cSimPlayer* player = simulator->FindPlayer(indices[i]);
        if (first && player && player->mAvatarLevel != first->mAvatarLevel)
            return true;
    }
    return false;
}

int IsGameSidekicking(lua_State* L) { return PushBoolean(L, PartyLevelsDiffer()); }

int IsChainGame(lua_State* L)
{
    const cGameSimulator* simulator = Current();
    return PushBoolean(L, simulator && simulator->GetGameType() == kChainGame);
}

int SetFirstLootPickedUp(lua_State* L)
{
    cGameSimulator* simulator = Current();
    // True makes the loot look already picked up, so outside this game type a script sees no first
    // pickup.
    if (!simulator || simulator->GetGameType() != kFirstLootGame)
        return PushBoolean(L, true);
    // Reading the old mark and setting it happen in this one call, so a repeated call does not
    // report a first pickup again.
    return PushBoolean(L, simulator->TakeFirstLootPickedUp());
}

const cLuaNamespaceEntry kEntries[] = {
    {"GetGameTime", &GetGameTime},
    {"GetGameObjectiveCompletionTime", &GetGameObjectiveCompletionTime},
    {"GetDifficulty", &GetDifficulty},
    {"GetMajorDifficulty", &GetMajorDifficulty},
    {"GetMinorDifficulty", &GetMinorDifficulty},
    {"SendActionCancelMessage", &SendActionCancelMessage},
    {"StartCinematic", &StartCinematic},
    {"IsGameSidekicking", &IsGameSidekicking},
    {"IsChainGame", &IsChainGame},
    {"SetFirstLootPickedUp", &SetFirstLootPickedUp},
};

} // namespace

const cLuaNamespaceEntry* GameSimulatorEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddGameSimulatorNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = GameSimulatorEntries(&count);
    AddSimulatorNamespace(kGameSimulatorNamespace, entries, count);
}
