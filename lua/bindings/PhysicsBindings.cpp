/*
 * Lets scripts act on an object's physics through three routes: fields of the object itself, the
 * current physics world, and messages to clients. Handlers resolve the object from argument 1,
 * except for the terrain ray, which takes only numbers. Those that need the world fetch it on each
 * call and do without an effect, or answer false or nothing, when there is none.
 */
#include "lua/bindings/PhysicsBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"

#include "ai/messages/SimulatorMessages.h"
#include "ai/physics/IPhysicsWorld.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

// The aim point of a line-of-sight question about a target handle.
constexpr float kTargetAimPoint[3] = {0.0f, 0.0f, 0.0f};

// Null when no systems are current or when they hold no physics world.
IPhysicsWorld* World()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems ? systems->mPhysXWorld : nullptr;
}

// Common body of the add and remove bindings. It only sets a field on the object, so it works
// without a physics world; SetObjectAsCollidable goes through the world instead.
int SetPhysicsFlag(lua_State* L, bool on)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        object->mbHasCollision = on;
    return 0;
}

int AddPhysicsForObject(lua_State* L) { return SetPhysicsFlag(L, true); }
int RemovePhysicsForObject(lua_State* L) { return SetPhysicsFlag(L, false); }

int ApplyImpulse(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    IPhysicsWorld* world = World();
    if (object && world)
    {
        // lua_tonumber reads a missing or non-numeric component as 0, so an impulse given with
        // only x pushes along x alone.
        const float impulse[3] = {float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4))};
        world->ApplyObjectImpulse(*object, impulse);
    }
    return 0;
}

int IsDynamic(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const IPhysicsWorld* world = World();
    lua_pushboolean(L, object && world && world->IsObjectDynamic(*object) ? 1 : 0);
    return 1;
}

int SetObjectAsCollidable(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    IPhysicsWorld* world = World();
    // Lua counts the number 0 as true, so a script must pass false or nil to switch collision off.
    if (object && world)
        world->SetCollisionEnabled(*object, lua_toboolean(L, 2) != 0);
    return 0;
}

// Sends the position, orientation and velocity the object holds at this moment; fields a script
// changes afterwards are not in the message.
int ForceClientUpdate(lua_State* L)
{
    if (const cGameObject* object = GetObjectFromArgument(L, 1))
        nSimMessages::SendForcePhysicsUpdate(object->mHandle, object->mPosition, object->mOrientation,
                                             object->mLinearVelocity);
    return 0;
}

int IsInLineOfSight(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
    {
        lua_pushboolean(L, 0);
        return 1;
    }
    bool clear;
    // The argument count picks the form. Exactly two means a target object; any other count reads
    // a point from arguments 2 to 4, with missing coordinates as 0.
    if (lua_gettop(L) == 2)
        clear = Gameplay::HasClearShot(*object, GetObjectFromArgument(L, 2), kTargetAimPoint);
    else
    {
        const float point[3] = {float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4))};
        clear = Gameplay::HasClearShot(*object, nullptr, point);
    }
    lua_pushboolean(L, clear ? 1 : 0);
    return 1;
}

int DistanceToTerrain(lua_State* L)
{
    const IPhysicsWorld* world = World();
    if (lua_gettop(L) < 6 || !world)
        return 0;
    const float origin[3] = {float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3))};
    const float direction[3] = {float(lua_tonumber(L, 4)), float(lua_tonumber(L, 5)), float(lua_tonumber(L, 6))};
    // The raycast fills the hit point and normal as well, but only the distance goes back to the
    // script.
    float point[3];
    float normal[3];
    float distance = 0.0f;
    // A miss returns no value at all, so a script can tell it from a hit at distance 0 by testing
    // for nil.
    if (!world->RaycastStatic(origin, direction, float(lua_tonumber(L, 7)), point, normal, &distance))
        return 0;
    lua_pushnumber(L, distance);
    return 1;
}

const cLuaNamespaceEntry kEntries[] = {
    {"AddPhysicsForObject", &AddPhysicsForObject},
    {"RemovePhysicsForObject", &RemovePhysicsForObject},
    {"ApplyImpulse", &ApplyImpulse},
    {"IsDynamic", &IsDynamic},
    {"SetObjectAsCollidable", &SetObjectAsCollidable},
    {"ForceClientUpdate", &ForceClientUpdate},
    {"IsInLineOfSight", &IsInLineOfSight},
    {"DistanceToTerrain", &DistanceToTerrain},
};

} // namespace

// The table is static and may be kept by the caller; count may be null.
const cLuaNamespaceEntry* PhysicsEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddPhysicsNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = PhysicsEntries(&count);
    AddSimulatorNamespace(kPhysicsNamespace, entries, count);
}
