/*
 * Offers scripts geometry on plain numbers, without touching game objects or the simulator. Read
 * copies consecutive arguments into small arrays, the shared maths helpers or the arc test here do
 * the work, and Push returns the values one by one. Missing arguments read as 0.
 */
#include "lua/bindings/MathUtilBindings.h"

#include "lua/LuaBindings.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/world/GeometryHelpers.h"
#include "simulator/components/GameObjectHelpers.h"

#include "data/descriptors/RecordTypes.h"

extern "C" {
#include <lua.h>
}

#include <cmath>

namespace {

constexpr float kUp[3] = {0.0f, 0.0f, 1.0f};

float Num(lua_State* L, int index)
{
    return float(lua_tonumber(L, index));
}

void Read(lua_State* L, int first, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = Num(L, first + i);
}

int Push(lua_State* L, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        lua_pushnumber(L, values[i]);
    return count;
}

// Common end of both rotation bindings: one builds q from an axis and an angle, the other reads it
// from the script.
int PushTurned(lua_State* L, const float v[3], const float q[4])
{
    const OV::cOVVector3 turned = RotateByQuaternion({q[0], q[1], q[2], q[3]}, {v[0], v[1], v[2]});
    const float out[3] = {turned.x, turned.y, turned.z};
    return Push(L, out, 3);
}

int RotateVectorByAxisAngle(lua_State* L)
{
    float v[3], axis[3];
    Read(L, 1, v, 3);
    Read(L, 4, axis, 3);
    // A quaternion holds half the angle: a half turn of pi about (0, 0, 1) gives s = 1 and a last
    // component of about 0. The axis is not normalised, so scripts should pass a unit one.
    const float half = Num(L, 7) * 0.5f;
    const float s = std::sin(half);
    const float q[4] = {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half)};
    return PushTurned(L, v, q);
}

int TransformVector(lua_State* L)
{
    float v[3], q[4];
    Read(L, 1, v, 3);
    Read(L, 4, q, 4);
    return PushTurned(L, v, q);
}

// Whether the circle (centre c, radius r) meets the arc around o of radius arcRadius, centred on
// the direction d (used as given) and spanning arcAngle radians.
bool CircleIntersectsArc(const float c[2], float r, const float o[2], const float d[2], float arcRadius,
                         float arcAngle)
{
    const float k[2] = {c[0] - o[0], c[1] - o[1]};
    const float dist = std::hypot(k[0], k[1]);
    // Too far away even for the nearest point of the arc. Touching does not count: r = 1 and
    // arcRadius = 5 at distance 6 is a miss.
    if (r + arcRadius <= dist)
        return false;
    // At the arc's centre the direction is undefined: only the edges decide.
    if (dist > 0.0f && std::acos(std::fmax(-1.0f, std::fmin(1.0f, (k[0] * d[0] + k[1] * d[1]) / dist))) < arcAngle * 0.5f)
        return true;
    // The centre lies outside the angle, so the circle can still reach in over one of the two
    // straight edges.
    const float reach[2] = {d[0] * arcRadius, d[1] * arcRadius};
    for (const float sign : {1.0f, -1.0f})
    {
        // Half the angle goes to each side of d: an arc of pi / 2 has its edges at plus and minus
        // pi / 4.
        const float angle = sign * arcAngle * 0.5f;
        const float cs = std::cos(angle), sn = std::sin(angle);
        const float edge[2] = {o[0] + reach[0] * cs - reach[1] * sn, o[1] + reach[0] * sn + reach[1] * cs};
        // The edge is a segment from o. A circle centred on o has distance 0 to it, so any
        // positive r counts as a hit.
        if (DistanceToSegment2D(c, o, edge) < r)
            return true;
    }
    return false;
}

// Works in the plane with nine numbers: circle centre in 1 and 2, its radius in 3, arc centre in 4
// and 5, direction in 6 and 7, arc radius in 8, arc angle in 9.
int CircleIntersectsArcLua(lua_State* L)
{
    float c[2], o[2], d[2];
    Read(L, 1, c, 2);
    Read(L, 4, o, 2);
    Read(L, 6, d, 2);
    lua_pushboolean(L, CircleIntersectsArc(c, Num(L, 3), o, d, Num(L, 8), Num(L, 9)));
    return 1;
}

int GetQuaternionFromFacingAndPosition(lua_State* L)
{
    float facing[3], q[4];
    Read(L, 1, facing, 3);
    QuaternionFromLookAt(q, facing, kUp);
    return Push(L, q, 4);
}

// Shared argument layout: the point in 1 to 3 and the segment's ends in 4 to 6 and 7 to 9.
void ReadSegment(lua_State* L, float p[3], float a[3], float b[3], float closest[3])
{
    Read(L, 1, p, 3);
    Read(L, 4, a, 3);
    Read(L, 7, b, 3);
    ClosestPointOnSegment(p, a, b, closest);
}

int DistanceToLine(lua_State* L)
{
    float p[3], a[3], b[3], c[3];
    ReadSegment(L, p, a, b, c);
    lua_pushnumber(L, DistanceToSegment(p, a, b));
    return 1;
}

int ClosestPointOnLine(lua_State* L)
{
    float p[3], a[3], b[3], c[3];
    ReadSegment(L, p, a, b, c);
    return Push(L, c, 3);
}

const cLuaNamespaceEntry kEntries[] = {
    {"RotateVectorByAxisAngle", &RotateVectorByAxisAngle},
    {"TransformVector", &TransformVector},
    {"CircleIntersectsArc", &CircleIntersectsArcLua},
    {"GetQuaternionFromFacingAndPosition", &GetQuaternionFromFacingAndPosition},
    {"DistanceToLine", &DistanceToLine},
    {"ClosestPointOnLine", &ClosestPointOnLine},
};

} // namespace

void AddMathUtilNamespace()
{
    AddSimulatorNamespace("nMathUtil", kEntries, uint32_t(sizeof kEntries / sizeof kEntries[0]));
}
