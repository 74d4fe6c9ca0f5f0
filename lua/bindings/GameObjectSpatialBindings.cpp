/*
 * Measures how two objects lie relative to each other and searches for a place where one object
 * fits near another. The distance, direction and angle bindings share TwoObjects, so a call
 * without exactly two resolvable objects returns nothing. The placement binding instead draws
 * random candidates and returns the first that passes a box overlap test and a ray cast towards
 * the ground. It alone needs the physics world and the random generator, whose state lives on
 * between calls.
 */
#include "lua/bindings/GameObjectSpatialBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/bindings/LuaVectorArguments.h"
#include "lua/bindings/ObjectFootprint.h"

#include "ai/physics/IPhysicsWorld.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/components/GameObjectHelpers.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/time/RandomFloat.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cmath>

namespace {

using OV::cOVVector3;

constexpr float kTwoPi = 6.2831855f;
// Added under the square root so that a zero vector stays zero instead of being divided by zero;
// other results come out a tiny amount shorter than 1.
constexpr float kNormaliseEpsilon = 1e-8f;
// The overlap box gets half sizes of 0.4 times the object's extents: an extent of 2 gives a half
// size of 0.8.
constexpr float kProbeShare = 0.4f;
// Bounds the search, so a call with no free spot still ends.
constexpr int kPlacementTries = 20;
// Compared with a squared length, so it rejects draws shorter than 0.01.
constexpr float kMinimumDrawSquared = 0.0001f;

cOVVector3 Sub(const cOVVector3& a, const cOVVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

cOVVector3 NormaliseVector3(const cOVVector3& v)
{
    const float scale = 1.0f / std::sqrt(Vector3Dot(v, v) + kNormaliseEpsilon);
    return {v.x * scale, v.y * scale, v.z * scale};
}

// The fast generator the placement search draws from (seeded from the time-stamp counter).
float NextRandom()
{
    static uint32_t state = 0;
    return Zo::StdC::RandomFloat(state);
}

// Both objects of a two-argument call, or false (also for any other number of arguments).
bool TwoObjects(lua_State* L, cGameObject*& a, cGameObject*& b)
{
    // a and b are fit for use only when this function returns true; on false either may be null.
    if (lua_gettop(L) != 2)
        return false;
    a = GetObjectFromArgument(L, 1);
    b = GetObjectFromArgument(L, 2);
    return a && b;
}

float TurningAngle(const cGameObject& from, const cGameObject& to)
{
    const cOVVector3 f = cGameObject::GetFacing(&from);
    const cOVVector3 d = NormaliseVector3(Sub(to.mPosition, from.mPosition));
    // An exact match has to be caught here: its cross product is 0, so the last line would answer
    // a full turn instead of 0.
    if (f.x == d.x && f.y == d.y && f.z == d.z)
        return 0.0f;
    // Rounding can push the product slightly outside [-1, 1], where acos gives NaN.
    const float c = std::clamp(Vector3Dot(f, d), -1.0f, 1.0f);
    // The up component of f x d: positive for a counter-clockwise turn.
    const float turn = f.x * d.y - f.y * d.x;
    const float angle = std::acos(c);
    // acos covers only half a turn, so the sign of the cross product picks the side. Facing (1, 0,
    // 0), a target towards +y gives turn = 1 and 1.571, one towards -y gives turn = -1 and 4.712.
    // Straight behind, turn is 0 and both forms give pi.
    return turn > 0.0f ? angle : kTwoPi - angle;
}

int GetObjectDistance(lua_State* L)
{
    cGameObject* a = nullptr;
    cGameObject* b = nullptr;
    if (!TwoObjects(L, a, b))
        return 0;
    const cOVVector3 d = Sub(a->mPosition, b->mPosition);
    // Centres 10 apart with radii 2 and 3 leave a gap of 5. Overlapping footprints make it
    // negative, which is reported as 0. The centre distance includes any difference in height.
    const float gap = std::sqrt(Vector3Dot(d, d)) - (ObjectFootprintRadius(a) + ObjectFootprintRadius(b));
    lua_pushnumber(L, std::max(0.0f, gap));
    return 1;
}

int GetObjectDirection(lua_State* L)
{
    cGameObject* a = nullptr;
    cGameObject* b = nullptr;
    if (!TwoObjects(L, a, b))
        return 0;
    // Points from the first object to the second; two objects at the same position give the zero
    // vector.
    return PushVector3(L, NormaliseVector3(Sub(b->mPosition, a->mPosition)));
}

// The turning angle between the two objects of the call, in radians or degrees; nothing for
// other calls.
int PushTurningAngle(lua_State* L, bool degrees)
{
    cGameObject* a = nullptr;
    cGameObject* b = nullptr;
    if (!TwoObjects(L, a, b))
        return 0;
    const float radians = TurningAngle(*a, *b);
    lua_pushnumber(L, degrees ? radians / kTwoPi * 360.0f : radians);
    return 1;
}

int GetObjectAngleRad(lua_State* L) { return PushTurningAngle(L, false); }
int GetObjectAngleDeg(lua_State* L) { return PushTurningAngle(L, true); }

// A horizontal unit direction, drawn again while too long or too short to normalise.
cOVVector3 RandomHorizontalDirection()
{
    for (;;)
    {
        const float x = NextRandom() * 2.0f - 1.0f;
        const float y = NextRandom() * 2.0f - 1.0f;
        const float squared = x * x + y * y;
        // Dropping points outside the unit circle keeps all directions equally likely, where the
        // full square would favour its diagonals. Very short draws go too, because dividing by
        // their length would magnify rounding.
        if (squared > 1.0f || squared < kMinimumDrawSquared)
            continue;
        const float length = std::sqrt(squared);
        return {x / length, y / length, 0.0f};
    }
}

int GetPositionWithinRangeOfObject(lua_State* L)
{
    if (lua_gettop(L) != 4)
        return 0;
    cGameObject* object = GetObjectFromArgument(L, 1);
    cGameObject* target = GetObjectFromArgument(L, 2);
    IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent());
    if (!object || !target || !physics)
        return 0;
    // A negative range becomes 0, which also keeps the lower bound of the clamps below from
    // exceeding the upper one, as std::clamp requires.
    const float range = std::max(0.0f, float(lua_tonumber(L, 3)));
    const bool randomDistance = lua_toboolean(L, 4) != 0;

    const cOVVector3 extents = Gameplay::GetObjectExtents(*object);
    const float halfExtents[3] = {extents.x * kProbeShare, extents.y * kProbeShare, extents.z * kProbeShare};
    const cOVVector3 facing = cGameObject::GetFacing(object);
    const cOVVector3 up = cGameObject::GetUpVector(object);
    const float forward[3] = {facing.x, facing.y, facing.z};
    const float upArray[3] = {up.x, up.y, up.z};
    float rotation[4];
    // The test box is turned as the object stands now. This and the sizes are worked out once,
    // since only the candidate position changes between tries.
    QuaternionFromLookAt(rotation, forward, upArray);
    const float height = Gameplay::GetObjectHeight(*object);
    // The ray runs against the object's own up axis, which differs from world down when the object
    // is tilted.
    const float down[3] = {-up.x, -up.y, -up.z};

    for (int attempt = 0; attempt < kPlacementTries; ++attempt)
    {
        cOVVector3 candidate;
        if (randomDistance)
        {
            const cOVVector3 direction = RandomHorizontalDirection();
            // The distance itself is drawn evenly, so spots crowd towards the target rather than
            // covering the disc evenly.
            const float t = std::clamp(NextRandom() * range, 0.0f, range);
            candidate = {target->mPosition.x + t * direction.x, target->mPosition.y + t * direction.y,
                         target->mPosition.z};
        }
        else
        {
            // Draws from a square in the target's own axes, so a corner lies further off than the
            // range: with range 10 up to about 14.1. A draw of 0.75 gives 0.75 * 20 - 10 = 5.
            const float x = std::clamp(NextRandom() * 2.0f * range - range, -range, range);
            const float y = std::clamp(NextRandom() * 2.0f * range - range, -range, range);
            const cOVVector3 turned = RotateByQuaternion(target->mOrientation, {x, y, 0.0f});
            candidate = {target->mPosition.x + turned.x, target->mPosition.y + turned.y,
                         target->mPosition.z + turned.z};
        }
        // Raises the point by half the object's height, so that it serves as the centre of the box
        // and not as its foot.
        candidate.z += height * 0.5f;
        const float centre[3] = {candidate.x, candidate.y, candidate.z};
        if (physics->CheckBoxOverlap(centre, halfExtents, rotation))
            continue;
        float hit[3];
        if (!physics->RaycastClosest(centre, down, hit))
            continue;
        const cOVVector3 drop = Sub(candidate, {hit[0], hit[1], hit[2]});
        // Accepts the spot only if the surface found is less than one height below the centre:
        // with height 2, a hit 1.5 below passes as 2.25 < 4. Squares are compared to avoid a root.
        // The script receives the raised centre, not the point on the ground.
        if (Vector3Dot(drop, drop) < height * height)
            return PushVector3(L, candidate);
    }
    // Every try failed, so the script gets no value and has to allow for that.
    return 0;
}

const cLuaNamespaceEntry kEntries[] = {
    {"GetObjectDistance", &GetObjectDistance},
    {"GetObjectDirection", &GetObjectDirection},
    {"GetObjectAngleRad", &GetObjectAngleRad},
    {"GetObjectAngleDeg", &GetObjectAngleDeg},
    {"GetPositionWithinRangeOfObject", &GetPositionWithinRangeOfObject},
};

} // namespace

const cLuaNamespaceEntry* GameObjectSpatialEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddGameObjectSpatialNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = GameObjectSpatialEntries(&count);
    AddSimulatorNamespace("nGameObject", entries, count);
}
