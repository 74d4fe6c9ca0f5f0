/*
 * Answers script questions about the local player and draws the ground reticles of targeted
 * abilities. The queries go to the game client and fall back to 0 or the null handle without one.
 * A reticle function goes through Wait, which stores its arguments in the calling thread, sets a
 * predicate and yields. The predicate then draws one frame at each check through the thread's
 * drawer: returning false keeps the reticle up, returning true ends the wait.
 */
#include "lua/bindings/ClientBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThread.h"
#include "lua/bindings/AgentControl.h"

#include "app/kernel/NeighbourServices.h"
#include "ai/physics/IPhysicsWorld.h"
#include "client/IGameClient.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "graphics/core/maths/Vector.h"

extern "C" {
#include <lua.h>
}

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

IGameClient* Client() { return gNeighbourServices.mGameClient; }

int GetMyPlayerObjectId(lua_State* L)
{
    IGameClient* client = Client();
    const cGameObject* object = client ? client->GetLocalPlayerObject() : nullptr;
    lua_pushlightuserdata(L, HandleToLua(object ? object->mHandle : 0));
    return 1;
}

int GetMyPlayerIndex(lua_State* L)
{
    IGameClient* client = Client();
    lua_pushinteger(L, client ? client->GetLocalTeamIndex() : 0);
    return 1;
}

int GetStackCount(lua_State* L)
{
    IGameClient* client = Client();
    const cGameObject* object = GetObjectFromArgument(L, 1);
    int32_t count = 0;
    // The count is reset on failure because the client call takes it by reference and may have
    // changed it.
    if (!client || !object || !client->FindAgentModifier(object->mHandle, GetHandleFromArgument(L, 2), count))
        count = 0;
    lua_pushinteger(L, count);
    return 1;
}

int GetWeaponDamage(lua_State* L)
{
    IGameClient* client = Client();
    float minimum = 0.0f, maximum = 0.0f;
    const cAttributeData* attributes = nullptr;
    // The local player is asked only when the client shows no creature of its own. If it does show
    // one but hands back null attributes, the lookup by name below is used and not the player's
    // damage.
    if (client && !client->GetDisplayedCreatureAttributes(attributes))
        if (const cGameObject* object = client->GetLocalPlayerObject())
            attributes = object->mAttributeData;
    if (attributes)
    {
        minimum = attributes->mCachedWeaponMinDamage;
        maximum = attributes->mCachedWeaponMaxDamage;
    }
    else if (const char* name = lua_gettop(L) >= 1 ? lua_tolstring(L, 1, nullptr) : nullptr)
    {
        // Both values are cleared on failure, so a partly filled pair cannot reach the script.
        if (!client || !client->GetCatalogWeaponDamage(Zo::StdC::FNV1HashString8NoCase(name), minimum, maximum))
            minimum = maximum = 0.0f;
    }
    lua_createtable(L, 2, 0);
    lua_pushnumber(L, minimum);
    // The new value is on top of the stack and the table just below it at -2; the call pops the
    // value, leaving the table on top for the next push.
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, maximum);
    lua_rawseti(L, -2, 2);
    return 1;
}

// ---- reticles ----

thread_local IReticleDrawer* tReticleDrawer = nullptr;

IReticleDrawer* Drawer() { return tReticleDrawer; }

// Parameter words are 32-bit integers, so floats are stored and read as raw bits. Must be paired
// with SetParameterFloat.
float ParameterFloat(cLuaThread& thread, int index)
{
    float value;
    static_assert(sizeof value == sizeof(uint32_t));
    std::memcpy(&value, &thread.GetParameters()[index], sizeof value);
    return value;
}

void SetParameterFloat(cLuaThread& thread, int index, float value)
{
    std::memcpy(&thread.GetParameters()[index], &value, sizeof value);
}

// Parameters: 0 ability id, 1 the stored argument, 2 and 3 the sizes.
enum : int
{
    kParameterAbility = 0,
    kParameterStored = 1,
    kParameterFirst = 2,
    kParameterSecond = 3,
};

// What every reticle needs: the drawer, the local player and its creature; false (the wait
// ends) when one is missing.
struct cReticleContext
{
    IGameClient* mClient = nullptr;
    IReticleDrawer* mDrawer = nullptr;
    const cSimPlayer* mPlayer = nullptr;
    cGameObject* mObject = nullptr;
    float mPosition[3] = {};
    float mUp[3] = {};
};

// Each lookup depends on the one before, so a creature that is not null implies a client and a
// player too; testing the drawer and the creature covers all four. The position and up vector are
// copied into plain arrays, the form the drawer and Vector3Dot take.
bool GetReticleContext(cReticleContext& context)
{
    context.mClient = Client();
    context.mDrawer = Drawer();
    context.mPlayer = context.mClient ? context.mClient->GetLocalPlayer() : nullptr;
    context.mObject = context.mPlayer ? context.mClient->GetLocalPlayerObject() : nullptr;
    if (!context.mDrawer || !context.mObject)
        return false;
    const cGameObject& object = *context.mObject;
    context.mPosition[0] = object.mPosition.x;
    context.mPosition[1] = object.mPosition.y;
    context.mPosition[2] = object.mPosition.z;
    const OV::cOVVector3 up = cGameObject::GetUpVector(&object);
    context.mUp[0] = up.x;
    context.mUp[1] = up.y;
    context.mUp[2] = up.z;
    return true;
}

constexpr float kReticleAlpha = 0.2f;
constexpr float kReticleRayLength = 1000.0f;

// The admission check for the ability at the point sets the colour; false when the code is
// neither usable (blue) nor out of range (red): the wait ends.
bool CheckReticlePoint(const cReticleContext& context, uint32_t ability, const float point[3])
{
    // Has to run before the reticle is drawn, since it sets the colour that the next shape uses.
    const int32_t code = context.mClient->CheckAbilityUse(ability, context.mObject, nullptr, point,
                                                          context.mPlayer->GetAbilityRankById(ability, -1), 1);
    if (code == -9996)
        context.mDrawer->SetColour(1.0f, 0.0f, 0.0f, kReticleAlpha);
    else if (code == 1)
        context.mDrawer->SetColour(0.0f, 0.0f, 1.0f, kReticleAlpha);
    else
        return false;
    return true;
}

bool PointBlankPredicate(cLuaThread& thread)
{
    cReticleContext context;
    if (!GetReticleContext(context))
        return true;
    context.mDrawer->SetColour(0.0f, 0.0f, 1.0f, kReticleAlpha);
    context.mDrawer->DrawCircle(context.mPosition, ParameterFloat(thread, kParameterFirst), context.mUp);
    // With no ability to check, this wait ends only when the drawer, player or creature is
    // missing.
    return false;
}

bool CirclePredicate(cLuaThread& thread)
{
    cReticleContext context;
    if (!GetReticleContext(context))
        return true;
    float origin[3], direction[3], point[3], normal[3];
    const IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent());
    // No mouse ray, no physics world or no ground under the mouse just skips this frame; the
    // reticle returns once the ray hits again.
    if (!context.mClient->GetCameraMouseRay(origin, direction) || !physics ||
        !physics->RaycastStatic(origin, direction, kReticleRayLength, point, normal, nullptr))
        return false;
    const float offset[3] = {point[0] - context.mPosition[0], point[1] - context.mPosition[1],
                             point[2] - context.mPosition[2]};
    // Squared lengths are compared to avoid a root: the limit is 30 * 30 = 900, so a hit exactly
    // 30 units away is already too far.
    if (Vector3Dot(offset, offset) >= kReticleMaxDistance * kReticleMaxDistance)
        return false;
    // Comes before the slope test, so an ability that cannot be used ends the wait even over
    // ground too steep to draw on.
    if (!CheckReticlePoint(context, thread.GetParameters()[kParameterAbility], point))
        return true;
    // Drawn only on ground no steeper than the largest slope.
    const float length = std::sqrt(Vector3Dot(normal, normal));
    const float worldUp[3] = {0.0f, 0.0f, 1.0f};
    const float limit = std::cos(kReticleMaxSlopeDegrees * 3.14159265f / 180.0f);
    // Scaling the limit by the normal's length avoids normalising it. The cosine of 45 degrees is
    // about 0.707, so a unit normal tilted 30 degrees (0.866) is drawn and one tilted 60 degrees
    // (0.5) is not. A zero normal is rejected first.
    if (length > 0.0f && Vector3Dot(normal, worldUp) >= limit * length)
        context.mDrawer->DrawCircle(point, ParameterFloat(thread, kParameterFirst), normal);
    return false;
}

bool ConePredicate(cLuaThread& thread)
{
    cReticleContext context;
    if (!GetReticleContext(context))
        return true;
    float origin[3], direction[3];
    if (!context.mClient->GetCameraMouseRay(origin, direction))
        return false;
    // The ray meets the plane through the creature across its up direction, in front of the camera.
    const float across = Vector3Dot(direction, context.mUp);
    // A ray parallel to the plane never meets it, and the division below would be by zero.
    if (across == 0.0f)
        return false;
    const float toPlane[3] = {context.mPosition[0] - origin[0], context.mPosition[1] - origin[1],
                              context.mPosition[2] - origin[2]};
    // With the creature at (0, 0, 0), up (0, 0, 1), the camera at (0, 0, 10) and direction (0,
    // 0.6, -0.8), across is -0.8 and the other product is -10. That gives t = 12.5 and the point
    // (0, 7.5, 0).
    const float t = Vector3Dot(toPlane, context.mUp) / across;
    // Written as a negation so that a NaN is rejected together with points behind the camera.
    if (!(t > 0.0f))
        return false;
    const float point[3] = {origin[0] + t * direction[0], origin[1] + t * direction[1], origin[2] + t * direction[2]};
    if (!CheckReticlePoint(context, thread.GetParameters()[kParameterAbility], point))
        return true;
    float axis[3] = {point[0] - context.mPosition[0], point[1] - context.mPosition[1], point[2] - context.mPosition[2]};
    const float length = std::sqrt(Vector3Dot(axis, axis));
    // If the mouse points exactly at the creature, the axis stays zero instead of being divided by
    // zero.
    if (length > 0.0f)
        for (float& component : axis)
            component /= length;
    context.mDrawer->DrawCone(context.mPosition, axis, context.mUp, ParameterFloat(thread, kParameterFirst),
                              ParameterFloat(thread, kParameterSecond));
    return false;
}

// Shared end of the reticle functions. The caller must return its result directly, as lua_yield
// requires. Without a calling thread there is nothing to suspend, so a Lua error is raised, which
// does not return here.
int Wait(lua_State* L, cLuaThread::Predicate predicate, uint32_t ability, uint32_t stored, float first, float second)
{
    cLuaThread* thread = CallingLuaThread(L);
    if (!thread)
    {
        lua_pushstring(L, cLuaThreadBase::kNoBaseError);
        return lua_error(L);
    }
    thread->GetParameters()[kParameterAbility] = ability;
    thread->GetParameters()[kParameterStored] = stored;
    SetParameterFloat(*thread, kParameterFirst, first);
    SetParameterFloat(*thread, kParameterSecond, second);
    thread->SetPredicate(predicate);
    return lua_yield(L, 0);
}

// Keeps the number as the bits of a float, so 1.0 is stored as 0x3F800000.
uint32_t StoredArgument(lua_State* L, int index)
{
    const float value = float(lua_tonumber(L, index));
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

int DrawReticleCircle(lua_State* L)
{
    return Wait(L, &CirclePredicate, GetHandleFromArgument(L, 1), StoredArgument(L, 2), float(lua_tonumber(L, 3)),
                0.0f);
}

int DrawReticlePointBlankCircle(lua_State* L)
{
    // The radius is read from argument 3, as for the other circle, so scripts pass it in the same
    // place. The ability and stored words are 0 because PointBlankPredicate reads neither.
    return Wait(L, &PointBlankPredicate, 0, 0, float(lua_tonumber(L, 3)), 0.0f);
}

int DrawReticleCone(lua_State* L)
{
    // Arguments 3 and 4 become the length and width that ConePredicate hands to DrawCone.
    return Wait(L, &ConePredicate, GetHandleFromArgument(L, 1), StoredArgument(L, 2), float(lua_tonumber(L, 3)),
                float(lua_tonumber(L, 4)));
}

const cLuaNamespaceEntry kEntries[] = {
    {"GetMyPlayerObjectId", &GetMyPlayerObjectId},
    {"GetMyPlayerIndex", &GetMyPlayerIndex},
    {"DrawReticle_Circle", &DrawReticleCircle},
    {"DrawReticle_PointBlankCircle", &DrawReticlePointBlankCircle},
    {"DrawReticle_Cone", &DrawReticleCone},
    {"GetStackCount", &GetStackCount},
    {"GetWeaponDamage", &GetWeaponDamage},
};

} // namespace

// The pointer is kept per native thread, so it has to be set on the thread that runs the
// predicates. Ownership stays with the caller, who must set null or another drawer before
// destroying this one, or the next predicate would use a dead object.
void SetReticleDrawer(IReticleDrawer* drawer)
{
    tReticleDrawer = drawer;
}

const cLuaNamespaceEntry* ClientEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}
