/*
 * Reads and writes an object's transform, motion and component values for scripts. Many bindings
 * go through Required, which raises a Lua error if argument 1 names no object; the others look the
 * object up themselves and then return a fixed value or nothing. Setters write straight into the
 * object, and those for position, orientation and scale also set mTransformChanged. Navigation,
 * markers and the game type come from the current simulator, and the code allows for each being
 * absent.
 */
#include "lua/bindings/GameObjectPlacementBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaObjectArguments.h"
#include "lua/bindings/LuaVectorArguments.h"
#include "lua/bindings/ObjectFootprint.h"

#include "ai/navigation/IObjectNavigation.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/TeleporterRecords.h"
#include "gameplay/IGameWorld.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/Targeting.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lua.h>
}

#include <cmath>

namespace {

// The z axis is up throughout these bindings, so a plain heading is a rotation about z.
constexpr float kUp[3] = {0.0f, 0.0f, 1.0f};

// lua_error leaves by a long jump or an exception and does not come back. With a long jump C++
// destructors are skipped, so callers should hold nothing that needs cleaning up at this point.
// The unreachable mark is there because lua_error is declared as returning int.
[[noreturn]] void RaiseNotFound(lua_State* L)
{
    lua_pushstring(L, kObjectNotFoundError);
    lua_error(L);
    __builtin_unreachable();
}

// The object of argument 1; raises the not-found error when there is none.
cGameObject& Required(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        RaiseNotFound(L);
    // Reached only with an object, since RaiseNotFound does not return; callers can use the
    // reference without a null check.
    return *object;
}

float Num(lua_State* L, int index)
{
    // lua_tonumber gives 0 for a missing or non-numeric argument, so coordinates left out by a
    // script become 0 instead of raising an error.
    return float(lua_tonumber(L, index));
}

int GetCenterPoint(lua_State* L)
{
    return PushVector3(L, Gameplay::GetObjectCentrePoint(Required(L)));
}

int GetPosition(lua_State* L)
{
    return PushVector3(L, Required(L).mPosition);
}

int GetGroundPosition(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    OV::cOVVector3 ground = object->mPosition;
    // Only a jumping object needs the search; otherwise its own position is the answer. The block
    // reads mLocomotionData without a test of its own, so it depends on IsJumping being true only
    // for objects that have that record.
    if (cLocomotionData::IsJumping(object))
    {
        // The walkable point nearest the leap's ground track; a failed search keeps the
        // object's own position rather than whatever the search left behind.
        IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation();
        OV::cOVVector3 found{};
        if (navigation &&
            navigation->FindClosestNavPosition(*object, object->mLocomotionData->mJumpStartPosition, found, 0.0f, -1))
            ground = found;
    }
    return PushVector3(L, ground);
}

int SetPosition(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
    {
        object->mPosition = ReadVector3Arguments(L, 2);
        // Set together with each write of position, orientation or scale in these bindings; a new
        // setter for the transform needs it as well.
        object->mTransformChanged = true;
    }
    return 0;
}

int GetOverheadPosition(lua_State* L)
{
    return PushVector3(L, Gameplay::GetObjectTopPoint(Required(L)));
}

int GetOrientation(lua_State* L)
{
    return PushQuaternion(L, Required(L).mOrientation);
}

// The argument count picks the form: five or more is a quaternion in x, y, z, w order, exactly
// four is a facing vector, and anything less is one angle in radians about the z axis.
int SetOrientation(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    const int n = lua_gettop(L);
    float q[4];
    if (n >= 5)
    {
        // Argument 1 is the object, so the components start at index 2. They are stored as given,
        // without being normalised.
        for (int i = 0; i < 4; ++i)
            q[i] = Num(L, 2 + i);
    }
    else if (n == 4)
    {
        const float facing[3] = {Num(L, 2), Num(L, 3), Num(L, 4)};
        QuaternionFromLookAt(q, facing, kUp);
    }
    else
    {
        // A quaternion holds the sine and cosine of half the angle: a quarter turn, 1.5708, gives
        // half = 0.7854 and q = (0, 0, 0.707, 0.707). With no angle passed, Num gives 0 and the
        // result is the identity rotation.
        const float half = Num(L, 2) * 0.5f;
        q[0] = 0.0f, q[1] = 0.0f, q[2] = std::sin(half), q[3] = std::cos(half);
    }
    object->mOrientation = {q[0], q[1], q[2], q[3]};
    object->mTransformChanged = true;
    return 0;
}

// Works without an object: arguments 1 to 3 are a position and the optional fourth is a heading in
// radians.
int GetBaseOrientation(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n < 3)
    {
        lua_pushstring(L, "GetOrientationFromPosition was not passed the correct number of parameters.  Expects 3!\n");
        // Does not return to this function; the return statement only gives the int function a
        // value on this path.
        return lua_error(L);
    }
    // The position only chooses the up vector, which is the world's everywhere.
    const float half = (n == 4 ? Num(L, 4) : 0.0f) * 0.5f;
    return PushQuaternion(L, OV::cOVQuaternion{0.0f, 0.0f, std::sin(half), std::cos(half)});
}

int GetLinearVelocity(lua_State* L)
{
    return PushVector3(L, Required(L).mLinearVelocity);
}

int SetInitialDirection(lua_State* L)
{
    cGameObject& object = Required(L);
    cLocomotionData* locomotion = object.mLocomotionData;
    // A missing locomotion record raises the same error as a missing object, unlike
    // SetTargetPosition, which ignores it.
    if (!locomotion)
        RaiseNotFound(L);
    locomotion->mInitialDirection = ReadVector3Arguments(L, 2);
    // This change is noted in the locomotion record's own counter and not through
    // mTransformChanged, as the transform stays as it was.
    locomotion->reflectedLastUpdate += 1;
    return 0;
}

int SetLinearVelocity(lua_State* L)
{
    // Only the velocity is stored; the position is untouched, so mTransformChanged is left alone.
    Required(L).mLinearVelocity = ReadVector3Arguments(L, 2);
    return 0;
}

int GetAngularVelocity(lua_State* L)
{
    return PushVector3(L, Required(L).mAngularVelocity);
}

int SetAngularVelocity(lua_State* L)
{
    Required(L).mAngularVelocity = ReadVector3Arguments(L, 2);
    return 0;
}

int GetCurrentSpeed(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    const OV::cOVVector3& v = object->mLinearVelocity;
    // The length of the full 3D velocity, vertical part included.
    float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The buff is a fraction added to 1: a velocity of (3, 4, 0) has length 5, and a buff of 0.2
    // makes the result 6. Movement type 0 or missing attribute data gives the plain length.
    if (object->mMovementType != 0 && object->mAttributeData)
        speed *= 1.0f + Gameplay::GetAttributeValue(*object->mAttributeData, kAttribute_MovementSpeedBuff);
    lua_pushnumber(L, speed);
    return 1;
}

int GetModifiedMoveSpeed(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // The speed comes from the movement rules, not from the velocity that GetCurrentSpeed
    // measures. The rules are also given the game type, which is 0 when there is no current
    // simulator.
    lua_pushnumber(L, Gameplay::GetMovementSpeed(object, simulator ? int32_t(simulator->GetGameType()) : 0));
    return 1;
}

int GetFacing(lua_State* L)
{
    return PushVector3(L, cGameObject::GetFacing(&Required(L)));
}

int SetTargetPosition(lua_State* L)
{
    cGameObject& object = Required(L);
    // The object is required but the locomotion record is optional: without it the call ends
    // quietly.
    if (object.mLocomotionData)
        object.mLocomotionData->mTargetPosition = ReadVector3Arguments(L, 2);
    return 0;
}

int GetRightDirection(lua_State* L)
{
    return PushVector3(L, cGameObject::GetRightVector(&Required(L)));
}

int GetUpDirection(lua_State* L)
{
    return PushVector3(L, cGameObject::GetUpVector(&Required(L)));
}

int GetFootprintRadius(lua_State* L)
{
    lua_pushnumber(L, ObjectFootprintRadius(GetObjectFromArgument(L, 1)));
    return 1;
}

int GetScale(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    // 1 is the neutral factor, so a script that multiplies by the result is unaffected by a
    // missing object.
    lua_pushnumber(L, object ? object->mScale : 1.0f);
    return 1;
}

int SetScale(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
    {
        object->mScale = Num(L, 2);
        object->mTransformChanged = true;
    }
    return 0;
}

int GetGraphicsScale(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    float scale = 1.0f;
    if (object)
    {
        OV::tAssetReader<OV::Noun> noun(object->mNoun);
        // The asset's scale times the object's own: 1.5 and 2 give 3. If the asset record cannot
        // be read the answer is 1, even when the object's own scale is something else.
        scale = noun.Get() ? noun.Get()->mGraphicsScale * object->mScale : 1.0f;
    }
    lua_pushnumber(L, scale);
    return 1;
}

int SetGravityForce(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    // All three values are overwritten together, and Num turns an argument left out into 0, so a
    // script cannot change just one of them.
    if (object && object->mGravityForce)
    {
        // The record's three force values, in order.
        object->mGravityForce->mRadius = Num(L, 2);
        object->mGravityForce->mForce = Num(L, 3);
        object->mGravityForce->mForceForMover = Num(L, 4);
    }
    return 0;
}

// Makes the flight record look as though the object had just struck geometry where it stands.
// Nothing is resolved here; the call only leaves the values for whatever reads mFlight later.
int TriggerFalseCollision(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (object && object->mLocomotionData)
    {
        cProjectileFlight& flight = object->mLocomotionData->mFlight;
        flight.mGeometryHit = true;
        flight.mHitPoint = object->mPosition;
        // 0 stands for no object, so the hit reads as one on geometry and any earlier hit object
        // is cleared.
        flight.mHitObject = 0;
    }
    return 0;
}

int SetNavCollision(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (object && object->mLocomotionData)
    {
        // The script says whether collision is on while the field says whether repulsion is off,
        // hence the negation. A missing argument reads as false and so disables repulsion.
        object->mDisableRepulsion = !lua_toboolean(L, 2);
        // Must follow the write above, so that the mover settings are refreshed from the new flag.
        // Without navigation the flag is still stored.
        if (IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation())
            navigation->UpdateNavMoverSettings(*object);
    }
    return 0;
}

// Null when there is no simulator, no game world or no marker with that id, so callers need just
// one test.
const OV::cTarnMarker* FindMarker(uint32_t markerId)
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IGameWorld* world = simulator ? simulator->GetGameWorld() : nullptr;
    return world ? static_cast<const OV::cTarnMarker*>(world->FindMarker(markerId)) : nullptr;
}

int GetTeleporterDestination(lua_State* L)
{
    OV::cOVVector3 destination{0.0f, 0.0f, 0.0f};
    if (const cGameObject* object = GetObjectFromArgument(L, 1))
    {
        // Two lookups in a chain: the marker the object came from holds the teleporter definition,
        // and that names the destination marker. If any link is missing the result stays (0, 0,
        // 0), which a script cannot tell from a marker placed at the origin.
        const OV::cTarnMarker* own = FindMarker(object->mSourceMarkerId);
        const OV::TeleporterDef* teleporter = own ? own->mComponentData.mTeleporter.Get() : nullptr;
        const OV::cTarnMarker* target = teleporter ? FindMarker(teleporter->mDestinationMarkerId) : nullptr;
        if (target)
            destination = target->mPos;
    }
    return PushVector3(L, destination);
}

int GetSharedAbilityOffset(lua_State* L)
{
    // No argument, no object or no class record: no offset.
    OV::cOVVector3 offset{0.0f, 0.0f, 0.0f};
    // The count is checked first, so a call without arguments never reaches the object lookup.
    const cGameObject* object = lua_gettop(L) >= 1 ? GetObjectFromArgument(L, 1) : nullptr;
    if (object && object->mPlayerClass)
    {
        OV::tAssetReader<OV::PlayerClass> record(object->mPlayerClass);
        if (record.Get())
            offset = record.Get()->mSharedAbilityOffset;
    }
    return PushVector3(L, offset);
}

// A binding becomes visible to scripts only through a row here. Other binding sets add to the same
// "nGameObject" table, so a name should not be used in two of them.
const cLuaNamespaceEntry kEntries[] = {
    {"GetCenterPoint", &GetCenterPoint},
    {"GetPosition", &GetPosition},
    {"GetGroundPosition", &GetGroundPosition},
    {"SetPosition", &SetPosition},
    {"GetOverheadPosition", &GetOverheadPosition},
    {"GetOrientation", &GetOrientation},
    {"SetOrientation", &SetOrientation},
    {"GetBaseOrientation", &GetBaseOrientation},
    {"GetLinearVelocity", &GetLinearVelocity},
    {"SetInitialDirection", &SetInitialDirection},
    {"SetLinearVelocity", &SetLinearVelocity},
    {"GetAngularVelocity", &GetAngularVelocity},
    {"SetAngularVelocity", &SetAngularVelocity},
    {"GetCurrentSpeed", &GetCurrentSpeed},
    {"GetModifiedMoveSpeed", &GetModifiedMoveSpeed},
    {"GetFacing", &GetFacing},
    {"SetTargetPosition", &SetTargetPosition},
    {"GetRightDirection", &GetRightDirection},
    {"GetUpDirection", &GetUpDirection},
    {"GetFootprintRadius", &GetFootprintRadius},
    {"GetScale", &GetScale},
    {"SetScale", &SetScale},
    {"GetGraphicsScale", &GetGraphicsScale},
    {"SetGravityForce", &SetGravityForce},
    {"TriggerFalseCollision", &TriggerFalseCollision},
    {"GetTeleporterDestination", &GetTeleporterDestination},
    {"SetNavCollision", &SetNavCollision},
    {"GetSharedAbilityOffset", &GetSharedAbilityOffset},
};

} // namespace

void AddGameObjectPlacementNamespace()
{
    // The count is worked out from the array, so adding a row needs no other change.
    AddSimulatorNamespace("nGameObject", kEntries, uint32_t(sizeof kEntries / sizeof kEntries[0]));
}
