/*
 * Answers script questions about the local player by asking the game client for its player record
 * on each call and pushing one result. Nothing is cached here, so the answers follow the client
 * when the player appears or goes away. A missing player gives a fixed default instead of a Lua
 * error. Ability use is the one question that needs more than the record: it also needs a target
 * object and the client's own check.
 */
#include "lua/bindings/ClientPlayerBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "simulator/components/CrystalGrid.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/SimPlayer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

// Stands in for current and maximum values alike, so without a player a script that divides one by
// the other gets a full ratio of 1 and no division by zero.
constexpr float kDefaultDeckValue = 100.0f;
constexpr uint32_t kCheckFlag = 1;
constexpr int32_t kUsableNow = 1;
constexpr int32_t kOutOfRangePursued = 3;
// The slots of the local player's own abilities: 2-4 of the active creature, 6-8 the slot-4
// abilities of the deck creatures.
constexpr int32_t kOwnAbilitySlots[] = {2, 3, 4, 6, 7, 8};

cSimPlayer* LocalPlayer()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetLocalPlayer() : nullptr;
}

// Returns the number of Lua results, so a binding can push its answer and return in one statement.
int PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

int IsOverdriveActive(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    return PushBool(L, player && player->GetOverdriveState());
}

int CanUseOverdrive(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    return PushBool(L, player && player->CanUseOverdrive());
}

// Compares the id with what each listed slot holds now. kNoAbilityId is refused first, since a
// slot that reports that same value would otherwise count as a match.
bool IsOwnAbility(const cSimPlayer& player, uint32_t ability)
{
    if (ability == kNoAbilityId)
        return false;
    for (int32_t slot : kOwnAbilitySlots)
        if (player.GetCreatureAbilityId(slot, -1) == ability)
            return true;
    return false;
}

int CanUseAbility(lua_State* L)
{
    const char* name = lua_tolstring(L, 1, nullptr);
    const uint32_t ability = Zo::StdC::FNV1HashString8NoCase(name ? name : "");
    cGameObject* target = GetObjectFromArgument(L, 2);
    IGameClient* client = gNeighbourServices.mGameClient;
    const cSimPlayer* player = client ? client->GetLocalPlayer() : nullptr;
    // A non-null player also proves that the client is non-null, which is why the client is used
    // below without another test.
    if (!player || !target || !IsOwnAbility(*player, ability))
        return PushBool(L, false);
    // The target's current position serves as the aimed point, so the check gets the object and a
    // place that agree with each other.
    const float point[3] = {target->mPosition.x, target->mPosition.y, target->mPosition.z};
    const int32_t code = client->CheckAbilityUse(ability, client->GetLocalPlayerObject(), target, point,
                                                 player->GetAbilityRankById(ability, -1), kCheckFlag);
    // Code 3 counts as usable as well as code 1, so a target that is merely too far away does not
    // make the answer false.
    return PushBool(L, code == kUsableNow || code == kOutOfRangePursued);
}

int CanDeployCreatureFromCurrentDeck(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    return PushBool(L, player && player->CanDeployFromDeck());
}

int GetCurrentDeckIndex(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    // Index 0 is also the answer without a player, so a script cannot tell the two cases apart by
    // this value.
    lua_pushinteger(L, player ? player->mCurrentDeckIndex : 0);
    return 1;
}

// Pushes a whole number, unlike the maximum health and mana entries, which go through DeckValue
// and keep their fraction.
int GetHealthOfCreatureAtDeckIndex(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    const float health = player ? player->GetDeckCreatureHealth(LuaToInt32(L, 1)) : kDefaultDeckValue;
    lua_pushinteger(L, LuaNumberToInt32(health));
    return 1;
}

// The getter is a template argument, so one body serves several table entries while each remains a
// plain Lua C function.
template <float (cSimPlayer::*Getter)(int32_t) const> int DeckValue(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    lua_pushnumber(L, player ? (player->*Getter)(LuaToInt32(L, 1)) : kDefaultDeckValue);
    return 1;
}

int IsCrystalSlotAvailable(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    // The leading :: selects the global function that takes a player, not this binding of the same
    // name.
    return PushBool(L, player && ::IsCrystalSlotAvailable(*player));
}

int IsAbilityIndexUnlocked(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    return PushBool(L, player && player->GetAbilitySlotState(LuaToInt32(L, 1)));
}

const cLuaNamespaceEntry kEntries[] = {
    {"IsOverdriveActive", &IsOverdriveActive},
    {"CanUseOverdrive", &CanUseOverdrive},
    {"CanUseAbility", &CanUseAbility},
    {"CanDeployCreatureFromCurrentDeck", &CanDeployCreatureFromCurrentDeck},
    {"GetCurrentDeckIndex", &GetCurrentDeckIndex},
    {"GetHealthOfCreatureAtDeckIndex", &GetHealthOfCreatureAtDeckIndex},
    {"GetMaxHealthOfCreatureAtDeckIndex", &DeckValue<&cSimPlayer::GetDeckCreatureMaxHealth>},
    {"GetManaOfCreatureAtDeckIndex", &DeckValue<&cSimPlayer::GetDeckCreatureMana>},
    {"GetMaxManaOfCreatureAtDeckIndex", &DeckValue<&cSimPlayer::GetDeckCreatureMaxMana>},
    {"IsCrystalSlotAvailable", &IsCrystalSlotAvailable},
    {"IsAbilityIndexUnlocked", &IsAbilityIndexUnlocked},
};

} // namespace

const cLuaNamespaceEntry* ClientPlayerEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}
