/*
 * Gives Lua scripts access to an object's health, mana, damage, healing, death marks and attribute
 * snapshots. The functions turn script arguments into objects, snapshots and request structures,
 * and the Gameplay functions do the combat arithmetic. TakeDamage and HealDamage share ReadRange
 * and SnapshotArgument, and check their range table before they look at whether the target exists.
 * The corpse, death timer and last-hit functions work directly on the object's combat data, which
 * an object may lack.
 */
#include "lua/bindings/GameObjectHealthBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"
#include "lua/bindings/LuaVectorArguments.h"

#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/Healing.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <iterator>

namespace {

// The first two values of the range table at index, in traversal order (0 for missing ones).
void ReadRange(lua_State* L, int index, float& minimum, float& maximum)
{
    float values[2] = {0.0f, 0.0f};
    int read = 0;
    // A nil key starts the traversal. The pushes move the top of the stack, so index must be a
    // positive position; a negative one would stop pointing at the table.
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        // Entries past the second are still walked, which lets lua_next finish and leave the stack
        // as it was. A table {5, 9} normally gives 5 and 9; {7} gives minimum 7 and maximum 0.
        if (read < 2)
            values[read++] = float(lua_tonumber(L, -1));
        // Pops the value but keeps the key, which the next lua_next call needs.
        lua_pop(L, 1);
    }
    minimum = values[0];
    maximum = values[1];
}

// Null for handle 0 as well as for a handle that finds no snapshot. The damage and heal calls
// receive that null as it is.
const cAttributeSnapshot* SnapshotArgument(lua_State* L, int index)
{
    const uint32_t handle = GetHandleFromArgument(L, index);
    return handle ? Gameplay::FindAttributeSnapshot(handle) : nullptr;
}

int PushNumber(lua_State* L, float value)
{
    lua_pushnumber(L, value);
    return 1;
}

int PushBoolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int GetHitPoints(lua_State* L) { return PushNumber(L, Gameplay::GetHitPoints(GetObjectFromArgument(L, 1))); }

// A missing object answers 1 rather than 0, so a script that divides hit points by the maximum
// does not divide by zero.
int GetMaxHitPoints(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    return PushNumber(L, object ? Gameplay::GetMaxHitPoints(object) : 1.0f);
}

// Returns a two-element table, minimum then maximum, the same shape TakeDamage expects as its
// argument 3. Without attribute data both values are 0, and the script still gets a table.
int GetWeaponDamage(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const cAttributeData* attributes = object ? object->mAttributeData : nullptr;
    lua_createtable(L, 2, 0);
    lua_pushnumber(L, attributes ? attributes->mCachedWeaponMinDamage : 0.0f);
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, attributes ? attributes->mCachedWeaponMaxDamage : 0.0f);
    lua_rawseti(L, -2, 2);
    return 1;
}

// Arguments are the attacker's snapshot, the target, the range, descriptors, damage type,
// coefficient and source, then an optional scale and direction. Returns applied, amount and
// critical.
int TakeDamage(lua_State* L)
{
    const int n = lua_gettop(L);
    const cAttributeSnapshot* snapshot = SnapshotArgument(L, 1);
    cGameObject* target = GetObjectFromArgument(L, 2);
    // luaL_error does not return, so a bad range stops the script even when the target is missing.
    // The type is tested before the length because lua_objlen also accepts strings.
    if (!lua_istable(L, 3))
        return luaL_error(L, "%s", kDamageRangeError);
    if (lua_objlen(L, 3) != 2)
        return luaL_error(L, "%s", kDamageRangeSizeError);
    Gameplay::cDamageRequest request;
    ReadRange(L, 3, request.mMinimum, request.mMaximum);
    request.mDescriptors = uint32_t(LuaToInt32(L, 4));
    request.mDamageType = LuaToInt32(L, 5);
    request.mCoefficient = float(lua_tonumber(L, 6));
    request.mDamageSource = LuaToInt32(L, 7);
    // The scale falls back to 1, which a plain read would turn into 0 for an absent argument.
    request.mScale = n > 7 ? float(lua_tonumber(L, 8)) : 1.0f;
    // The direction keeps the request's default unless a ninth argument is given; after that, a
    // missing component reads as 0.
    if (n > 8)
        for (int i = 0; i < 3; ++i)
            request.mDirection[i] = float(lua_tonumber(L, 9 + i));
    // A missing target gives no results at all, which a script sees as nil rather than false.
    if (!target)
        return 0;
    // A client's damage is the match server's: it answers applied, 0, no critical and changes
    // nothing. A server applies the hit.
    Gameplay::cDamageResult result;
    // Having no current simulator takes the same path as client mode: true, 0 and false, with the
    // target untouched.
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (simulator && !simulator->IsClientMode())
        result = Gameplay::Damage(*target, snapshot, request);
    else
        result.mApplied = true;
    lua_pushboolean(L, result.mApplied ? 1 : 0);
    lua_pushnumber(L, result.mAmount);
    lua_pushboolean(L, result.mCritical ? 1 : 0);
    return 3;
}

// Works like TakeDamage but checks only that the range is a table, not its size. Returns the
// amount and whether it was critical, or nothing when there is no healing to do.
int HealDamage(lua_State* L)
{
    const int n = lua_gettop(L);
    const cAttributeSnapshot* snapshot = SnapshotArgument(L, 1);
    cGameObject* target = GetObjectFromArgument(L, 2);
    if (!lua_istable(L, 3))
        return luaL_error(L, "%s", kHealRangeError);
    Gameplay::cHealRequest request;
    ReadRange(L, 3, request.mMinimum, request.mMaximum);
    request.mCoefficient = float(lua_tonumber(L, 4));
    request.mDescriptors = n >= 5 ? uint32_t(LuaToInt32(L, 5)) : 0;
    // The healer's bonus applies unless the script passes false, so older-style short calls with
    // five arguments or fewer get it.
    request.mApplyHealerBonus = n >= 6 ? lua_toboolean(L, 6) != 0 : true;
    const bool deadAllowed = n >= 7 && lua_toboolean(L, 7) != 0;
    // A target at 0 hit points is skipped unless argument 7 is true, so an ordinary heal cannot
    // bring back the dead.
    if (!target || !(deadAllowed || Gameplay::GetHitPoints(target) > 0.0f))
        return 0;
    const Gameplay::cHealResult result = Gameplay::Heal(*target, snapshot, request);
    lua_pushnumber(L, result.mAmount);
    lua_pushboolean(L, result.mCritical ? 1 : 0);
    return 2;
}

int KillObject(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        Gameplay::KillObject(*object);
    return 0;
}

int FullHealObject(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        Gameplay::FullHealObject(*object);
    return 0;
}

int GetManaPoints(lua_State* L) { return PushNumber(L, Gameplay::GetManaPoints(GetObjectFromArgument(L, 1))); }

int SetManaPoints(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    // A player exempt from costs keeps the mana it has, whatever value the script sets.
    if (object && !Gameplay::IsNoCostPlayer(object))
        Gameplay::SetManaPoints(object, float(lua_tonumber(L, 2)));
    return 0;
}

int GetMaxManaPoints(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    return PushNumber(L, object ? Gameplay::GetMaxManaPoints(object) : 1.0f);
}

// Only raises a flag; the object still exists when the call returns, and IsMarkedForDelete can
// report it.
int MarkForDelete(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        object->mPendingDestroy = true;
    return 0;
}

int IsMarkedForDelete(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    return PushBoolean(L, object && object->mPendingDestroy);
}

// Being a combatant means having combat data, whatever the hit points are; IsAlive looks at the
// hit points instead.
int IsCombatant(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    return PushBoolean(L, object && object->mCombatantData);
}

int IsAlive(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    return PushBoolean(L, object && Gameplay::GetHitPoints(object) > 0.0f);
}

// Null both for a missing object and for one without combat data, so callers need a single test.
// The data is writable even though the object is const here.
OV::cCombatantData* CombatDataArgument(lua_State* L, int index)
{
    const cGameObject* object = GetObjectFromArgument(L, index);
    return object ? object->mCombatantData : nullptr;
}

int SetCorpseFadingAway(lua_State* L)
{
    if (OV::cCombatantData* combat = CombatDataArgument(L, 1))
        combat->mCorpseFading = 1;
    return 0;
}

int IsCorpseFadingAway(lua_State* L)
{
    const OV::cCombatantData* combat = CombatDataArgument(L, 1);
    return PushBoolean(L, combat && combat->mCorpseFading != 0);
}

int SetDeathTimer(lua_State* L)
{
    if (OV::cCombatantData* combat = CombatDataArgument(L, 1))
        combat->mDeathTimer = float(lua_tonumber(L, 2));
    return 0;
}

int GetRecentDamage(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const bool includeFlagged = lua_gettop(L) >= 4 && lua_toboolean(L, 4) != 0;
    // The leading :: selects the global function; without it the name would find this binding
    // itself. Argument 4 counts as false when left out.
    return PushNumber(L, object ? ::GetRecentDamage(object, float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)),
                                                    includeFlagged)
                                : 0.0f);
}

int GetHitDescriptors(lua_State* L)
{
    const OV::cCombatantData* combat = CombatDataArgument(L, 1);
    // These are the flags SetAnimationStateToDeath uses to choose a death animation.
    lua_pushinteger(L, combat ? lua_Integer(combat->mHitDescriptors) : 0);
    return 1;
}

int GetHitDirection(lua_State* L)
{
    const OV::cCombatantData* combat = CombatDataArgument(L, 1);
    if (!combat)
        return PushVector3(L, {0.0f, 0.0f, 0.0f});
    return PushVector3(L, {combat->mHitDirection[0], combat->mHitDirection[1], combat->mHitDirection[2]});
}

int SetAttributeSnapshot(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    const cAttributeSnapshot* snapshot = SnapshotArgument(L, 2);
    // Both the object and the snapshot must be found. An unknown or zero handle leaves the
    // object's present snapshot in place, so this call cannot clear it.
    if (object && snapshot)
        Gameplay::SetObjectAttributeSnapshot(*object, snapshot->mHandle);
    return 0;
}

int GetAttributeSnapshot(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const uint32_t snapshot = object ? Gameplay::GetObjectAttributeSnapshot(*object) : 0;
    // Returns nothing instead of a zero handle, so a script can test the result against nil.
    if (snapshot == 0)
        return 0;
    lua_pushlightuserdata(L, HandleToLua(snapshot));
    return 1;
}

int SetAttributeDelegate(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    if (object && object->mAttributeData)
        Gameplay::SetAttributeDelegate(*object->mAttributeData, GetHandleFromArgument(L, 2));
    return 0;
}

// The object keeps the share of its health it had; a maximum of 0 counts as full health.
int MirrorBaseAttributes(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    cAttributeData* attributes = object ? object->mAttributeData : nullptr;
    if (!attributes)
        return 0;
    // A missing source is allowed and sets the mirror parent to 0.
    const cGameObject* source = GetObjectFromArgument(L, 2);
    float share = 1.0f;
    if (object->mCombatantData)
    {
        // The old maximum has to be read before SetMirrorParent, because the same attribute is
        // read again afterwards for the new one. With 50 of 200 hit points the share is 0.25, and
        // a new maximum of 400 gives 100.
        const float maximum = Gameplay::GetAttributeValue(*attributes, cAttributeData::kMaxHealth);
        if (maximum != 0.0f)
            share = object->mCombatantData->mHitPoints / maximum;
    }
    Gameplay::SetMirrorParent(*attributes, source ? source->mHandle : 0);
    // Runs only with combat data, as the share was only measured then. An object at 0 hit points
    // with a nonzero old maximum has share 0 and stays at 0.
    if (object->mCombatantData)
        object->mCombatantData->mHitPoints =
            Gameplay::GetAttributeValue(*attributes, cAttributeData::kMaxHealth) * share;
    return 0;
}

// Scripts reach only what is listed here, under the name in the first column.
const cLuaNamespaceEntry kEntries[] = {
    {"GetHitPoints", &GetHitPoints},
    {"GetMaxHitPoints", &GetMaxHitPoints},
    {"GetWeaponDamage", &GetWeaponDamage},
    {"TakeDamage", &TakeDamage},
    {"HealDamage", &HealDamage},
    {"KillObject", &KillObject},
    {"FullHealObject", &FullHealObject},
    {"GetManaPoints", &GetManaPoints},
    {"SetManaPoints", &SetManaPoints},
    {"GetMaxManaPoints", &GetMaxManaPoints},
    {"MarkForDelete", &MarkForDelete},
    {"IsMarkedForDelete", &IsMarkedForDelete},
    {"IsCombatant", &IsCombatant},
    {"IsAlive", &IsAlive},
    {"SetCorpseFadingAway", &SetCorpseFadingAway},
    {"IsCorpseFadingAway", &IsCorpseFadingAway},
    {"SetDeathTimer", &SetDeathTimer},
    {"GetRecentDamage", &GetRecentDamage},
    {"GetHitDescriptors", &GetHitDescriptors},
    {"GetHitDirection", &GetHitDirection},
    {"SetAttributeSnapshot", &SetAttributeSnapshot},
    {"GetAttributeSnapshot", &GetAttributeSnapshot},
    {"SetAttributeDelegate", &SetAttributeDelegate},
    {"MirrorBaseAttributes", &MirrorBaseAttributes},
};

} // namespace

// The count may be null when a caller wants just the array, which is static and must not be freed.
const cLuaNamespaceEntry* GameObjectHealthEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddGameObjectHealthNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = GameObjectHealthEntries(&count);
    AddSimulatorNamespace("nGameObject", entries, count);
}
