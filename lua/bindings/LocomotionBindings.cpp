/*
 * Gives Lua scripts movement orders and navigation queries on game objects. A binding reads its
 * object and numbers from the Lua stack, hands the work to cLocomotionData or to the current
 * simulator's navigation or physics, and pushes plain booleans and numbers back. Orders that go
 * through ControlledObject go ahead only if the calling thread gets control of the agent. Where an
 * order also sends a simulator message, the message comes after the change. The table at the end
 * ties script names to functions, and AddLocomotionNamespace registers it.
 */
#include "lua/bindings/LocomotionBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThread.h"
#include "lua/bindings/AgentControl.h"
#include "lua/bindings/LuaVectorArguments.h"
#include "lua/bindings/ObjectFootprint.h"

#include "ai/messages/SimulatorMessages.h"
#include "ai/navigation/IObjectNavigation.h"
#include "ai/physics/IGroundQuery.h"
#include "ai/physics/IPhysicsWorld.h"
#include "data/descriptors/level/LocomotionData.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/Targeting.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/components/GameObjectHelpers.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lua.h>
}

#include <cmath>
#include <iterator>

namespace {

using OV::cOVVector3;

// Share of the object's extents used as half sizes of the box MeleeSpot tests: extents of (1, 1,
// 2) give half sizes of (0.4, 0.4, 0.8).
constexpr float kProbeShare = 0.4f;
constexpr float kObstacleProbeDistance = 1000.0f;
constexpr float kWalkingSearchDistance = 150.0f;
// Lift of a found melee spot above the ground hit: ground at z = 3 gives a spot at z = 3.1.
constexpr float kMeleeGroundClearance = 0.1f;
constexpr float kEighthTurn = 0.78539816f; // pi / 4
// Eight steps of kEighthTurn make one full circle, so the two constants have to change together.
constexpr int kMeleeTurns = 8;
const cOVVector3 kWorldUp = {0.0f, 0.0f, 1.0f};

cOVVector3 Add(const cOVVector3& a, const cOVVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
cOVVector3 Sub(const cOVVector3& a, const cOVVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
cOVVector3 Scale(const cOVVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Looked up on each call rather than kept; callers treat null as having no navigation.
IObjectNavigation* Navigation() { return cGameSimulator::GetCurrentNavigation(); }

IPhysicsWorld* Physics() { return cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent()); }

// The orientation facing along forward; false when forward has no part across up.
bool LookAt(const cOVVector3& forward, const cOVVector3& up, float out[4])
{
    const float f[3] = {forward.x, forward.y, forward.z};
    const float u[3] = {up.x, up.y, up.z};
    float across[3];
    Vector3Cross(across, f, u);
    // A zero cross product means forward is zero or parallel to up, which leaves the sideways
    // direction open. out then stays as the caller filled it, and TeleportAndFace and MeleeSpot
    // rely on that for their fallback rotation.
    if (Vector3Length(across) <= 0.0f)
        return false;
    QuaternionFromLookAt(out, f, u);
    return true;
}

// Sends no message itself: the teleport bindings do that afterwards, from the position and
// orientation the object then holds.
void Place(cGameObject& object, const cOVVector3& position, const float orientation[4])
{
    const float at[3] = {position.x, position.y, position.z};
    Gameplay::PlaceObject(object, at, orientation);
}

// The object of argument 1 when the calling thread may move it, else null.
cGameObject* ControlledObject(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    // The null test has to come first, because the control call takes the object by reference. A
    // refused object looks the same to the caller as a missing one.
    return object && TakeControlOfAgent(CallingLuaThread(L), *object) ? object : nullptr;
}

// Returns the count of pushed values, so a binding can end by returning this call.
int PushVerdict(lua_State* L, bool verdict)
{
    lua_pushboolean(L, verdict ? 1 : 0);
    return 1;
}

// Sets the flag but never clears it: with fast false the old state stays. Callers run it after
// giving the order, so the bit lands on the goal flags the order left behind.
void SetInstantAcceleration(cGameObject& object, bool fast)
{
    if (fast && object.mLocomotionData)
        object.mLocomotionData->mGoalFlags |= kGoalInstantAcceleration;
}

// Follows Lua truth: a missing argument, nil and false mean not fast, while the number 0 counts as
// true.
bool FastArgument(lua_State* L, int index) { return lua_gettop(L) >= index && lua_toboolean(L, index) != 0; }

// The count is tested because a missing number would read as 0 and hide the default. An explicit
// nil counts as present and does read as 0.
float ExtraArgument(lua_State* L, int index)
{
    return lua_gettop(L) >= index ? float(lua_tonumber(L, index)) : kDefaultExtraDistance;
}

int TeleportAndFace(lua_State* L)
{
    // Position in arguments 2 to 4, facing direction in 5 to 7. There is no control check here,
    // and nothing is returned to the script.
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    float orientation[4] = {object->mOrientation.x, object->mOrientation.y, object->mOrientation.z,
                            object->mOrientation.w};
    // A direction straight up or down (or none) faces nowhere: the orientation is kept.
    LookAt(ReadVector3Arguments(L, 5), kWorldUp, orientation);
    Place(*object, ReadVector3Arguments(L, 2), orientation);
    nSimMessages::SendObjectTeleport(object->mHandle, object->mPosition, object->mOrientation);
    return 0;
}

int TeleportObject(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    // Destination in arguments 2 to 4; argument 5 asks for the object to turn the way it was
    // moved.
    const cOVVector3 to = ReadVector3Arguments(L, 2);
    // Has to be taken before Place, while the object still holds its old position.
    const cOVVector3 delta = Sub(to, object->mPosition);
    // The movement under way is stopped before the object is placed, so that its goal does not
    // carry over to the new position.
    cLocomotionData::Stop(object);
    const float orientation[4] = {object->mOrientation.x, object->mOrientation.y, object->mOrientation.z,
                                  object->mOrientation.w};
    Place(*object, to, orientation);
    nSimMessages::SendObjectTeleport(object->mHandle, object->mPosition, object->mOrientation);
    // Faces a point as far beyond the destination as the destination was from the start: going
    // from (1, 0, 0) to (4, 0, 0) gives the offset (3, 0, 0) and the point (7, 0, 0).
    if (FastArgument(L, 5))
        cLocomotionData::TurnToFace(object, Add(object->mPosition, delta));
    return 0;
}

int JumpInDirection(lua_State* L)
{
    cGameObject* object = ControlledObject(L);
    if (!object)
        return PushVerdict(L, false);
    IObjectNavigation* navigation = Navigation();
    // The tests run left to right, so the jump is tried only with locomotion data, a mover and at
    // least four arguments, and the message goes out only when the jump is accepted. Numbers
    // missing from the later arguments read as 0.
    if (object->mLocomotionData && navigation && navigation->HasMover(*object) && lua_gettop(L) > 3 &&
        cLocomotionData::JumpInDirection(object, ReadVector3Arguments(L, 2), float(lua_tonumber(L, 5)),
                                         float(lua_tonumber(L, 6)), ReadVector3Arguments(L, 7),
                                         float(lua_tonumber(L, 10)), float(lua_tonumber(L, 11)),
                                         float(lua_tonumber(L, 12)), true))
        nSimMessages::SendObjectJump(object->mHandle);
    // True says that the thread controls the agent, not that a jump began.
    return PushVerdict(L, true);
}

int SlideToPoint(lua_State* L)
{
    // The target point is in arguments 2 to 4. No verdict is pushed, so a script cannot tell a
    // refused slide from one that began.
    if (cGameObject* object = ControlledObject(L))
        if (cLocomotionData::SlideToPoint(object, ReadVector3Arguments(L, 2), float(lua_tonumber(L, 5))))
            nSimMessages::SendObjectJump(object->mHandle);
    return 0;
}

int MoveToPointExact(lua_State* L)
{
    cGameObject* object = ControlledObject(L);
    if (!object)
        return PushVerdict(L, false);
    // Needs the object and all three coordinates; with fewer arguments no order is given, yet the
    // verdict is still true. Argument 5 is the optional fast flag.
    if (lua_gettop(L) > 3)
    {
        cLocomotionData::MoveToPoint(object, ReadVector3Arguments(L, 2));
        SetInstantAcceleration(*object, FastArgument(L, 5));
        nSimMessages::SendObjectPlayerMove(object->mHandle);
    }
    return PushVerdict(L, true);
}

// The move to the edge of a circle, when there are arguments enough; whether it was ordered.
bool MoveToCircle(lua_State* L, cGameObject& object)
{
    // Five arguments are required: the object, the centre in 2 to 4 and the radius in 5. The fast
    // flag in 6 is optional.
    if (lua_gettop(L) <= 4)
        return false;
    cLocomotionData::MoveToPointWithinRange(&object, ReadVector3Arguments(L, 2), float(lua_tonumber(L, 5)));
    SetInstantAcceleration(object, FastArgument(L, 6));
    nSimMessages::SendObjectPlayerMove(object.mHandle);
    return true;
}

int MoveToCircleEdge(lua_State* L)
{
    // The verdict speaks of control alone. The answer of MoveToCircle is dropped, so a call with
    // too few arguments still gives true.
    cGameObject* object = ControlledObject(L);
    if (object)
        MoveToCircle(L, *object);
    return PushVerdict(L, object != nullptr);
}

int MoveToPointWithinRange(lua_State* L)
{
    cGameObject* object = ControlledObject(L);
    if (!object)
        return PushVerdict(L, false);
    cLuaThread* thread = CallingLuaThread(L);
    // The main state cannot wait.
    if (!MoveToCircle(L, *object) || !thread)
        return PushVerdict(L, true);
    // Reads the same centre and radius as the order did, so the wait is for the circle the agent
    // was sent to. The result goes straight back to Lua as the binding's own.
    return WaitForAgentAtPoint(L, *thread, *object, ReadVector3Arguments(L, 2), float(lua_tonumber(L, 5)));
}

int MoveToObject(lua_State* L)
{
    cGameObject* object = ControlledObject(L);
    if (!object)
        return PushVerdict(L, false);
    // A missing target gives no order, but the verdict stays true because control was gained.
    cGameObject* target = lua_gettop(L) >= 2 ? GetObjectFromArgument(L, 2) : nullptr;
    if (target)
    {
        // The stopping distance is counted from the target's centre: a footprint of 2 with an
        // extra of 0.5 stops at 2.5. Without argument 3 the tiny default extra is added instead.
        cLocomotionData::MoveToObject(object, target, ObjectFootprintRadius(target) + ExtraArgument(L, 3), false,
                                      false);
        SetInstantAcceleration(*object, FastArgument(L, 4));
        nSimMessages::SendObjectPlayerMove(object->mHandle);
    }
    return PushVerdict(L, true);
}

int FollowAsPet(lua_State* L)
{
    cGameObject* object = ControlledObject(L);
    if (!object)
        return PushVerdict(L, false);
    // The distance is built as in MoveToObject, from the target's footprint plus the extra in
    // argument 3. There is no fast flag here.
    if (cGameObject* target = GetObjectFromArgument(L, 2))
        cLocomotionData::FollowAsPet(object, target, ObjectFootprintRadius(target) + ExtraArgument(L, 3), false);
    return PushVerdict(L, true);
}

int ApplyExternalVelocity(lua_State* L)
{
    cGameObject* object = ControlledObject(L);
    if (!object)
        return PushVerdict(L, false);
    // The velocity takes arguments 2 to 4, so at least four must be present. Without them, or
    // without locomotion data, nothing changes and true is still returned.
    if (lua_gettop(L) > 3 && object->mLocomotionData)
    {
        cLocomotionData::ApplyExternalVelocity(object, ReadVector3Arguments(L, 2));
        nSimMessages::SendObjectPlayerMove(object->mHandle);
    }
    return PushVerdict(L, true);
}

int ClearExternalVelocity(lua_State* L)
{
    cGameObject* object = ControlledObject(L);
    if (!object)
        return PushVerdict(L, false);
    // Without locomotion data there is no velocity to clear, and no message is sent.
    if (object->mLocomotionData)
    {
        cLocomotionData::ClearExternalVelocity(object);
        nSimMessages::SendObjectPlayerMove(object->mHandle);
    }
    return PushVerdict(L, true);
}

int ClearTargetObject(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object || !object->mLocomotionData)
        return 0;
    // Undoes FaceObjectDuringMove by dropping both the target and the face-only flag, and ends a
    // hold as well. The other goal flags are kept.
    object->mLocomotionData->mTargetObjectId = 0;
    object->mLocomotionData->mGoalFlags &= ~(cLocomotionData::kGoalHold | cLocomotionData::kGoalFaceTargetOnly);
    nSimMessages::SendObjectPlayerMove(object->mHandle);
    return 0;
}

int FaceObjectDuringMove(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    const cGameObject* target = GetObjectFromArgument(L, 2);
    if (!object || !object->mLocomotionData || !target)
        return 0;
    // The target is stored as a handle, not a pointer. The handle and the flag belong together,
    // and ClearTargetObject resets both.
    object->mLocomotionData->mTargetObjectId = target->mHandle;
    object->mLocomotionData->mGoalFlags |= cLocomotionData::kGoalFaceTargetOnly;
    nSimMessages::SendObjectPlayerMove(object->mHandle);
    return 0;
}

int Stop(lua_State* L)
{
    cGameObject* object = ControlledObject(L);
    if (!object)
        return PushVerdict(L, false);
    // The message follows the stop, so it is sent for an object that has already been halted.
    cLocomotionData::Stop(object);
    nSimMessages::SendObjectPlayerMove(object->mHandle);
    return PushVerdict(L, true);
}

int RaiseText(lua_State* L, const char* text)
{
    // Raises the text as it is, without the script position luaL_error would add. lua_error does
    // not return; the int return type lets bindings write it as a return statement. Callers should
    // hold no locals that need a destructor at that point, since the jump may skip them.
    lua_pushstring(L, text);
    return lua_error(L);
}

int GetClosestPosition(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    IObjectNavigation* navigation = Navigation();
    cOVVector3 out{};
    // A missing object, missing navigation and a failed search all raise the same error, so a
    // script that wants to go on has to use pcall. out is read only after a search that succeeded.
    if (!object || !navigation ||
        !navigation->FindClosestNavPosition(*object, ReadVector3Arguments(L, 2), out, 0.0f, -1))
        return RaiseText(L, kNoClosestPositionError);
    return PushVector3(L, out);
}

int GetClosestPositionFromPoint(lua_State* L)
{
    IObjectNavigation* navigation = Navigation();
    cOVVector3 out{};
    // The same search without an object, so the point starts at argument 1 instead of 2.
    if (!navigation || !navigation->FindClosestNavPositionFromPoint(ReadVector3Arguments(L, 1), out, 0.0f))
        return RaiseText(L, kNoClosestPositionError);
    return PushVector3(L, out);
}

int GetClosestSpawnPosition(lua_State* L)
{
    IObjectNavigation* navigation = Navigation();
    // Searches on behalf of an asset rather than a live object, so a script can ask before it
    // spawns anything.
    OV::cAsset* noun = OV::AssetCatalog::FindAsset(GetHandleFromArgument(L, 1));
    cOVVector3 out{};
    if (!navigation || !navigation->FindClosestNavPositionForAsset(noun, ReadVector3Arguments(L, 2), out, 0.0f))
        return RaiseText(L, kNoClosestSpawnPositionError);
    return PushVector3(L, out);
}

// Shared body of the two reachability bindings, which differ only in exact. A missing object or
// missing navigation answers false rather than raising an error.
int Reachable(lua_State* L, bool exact)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    IObjectNavigation* navigation = Navigation();
    return PushVerdict(L, object && navigation &&
                              navigation->IsPositionReachable(*object, ReadVector3Arguments(L, 2), exact));
}

int IsPositionReachable(lua_State* L) { return Reachable(L, false); }
int IsPositionReachableExact(lua_State* L) { return Reachable(L, true); }

// Pushes four values in either case, the flag and then x, y, z. Zeros replace the position on
// failure, so whatever a failed search left in it does not reach the script.
int PushFound(lua_State* L, bool found, const cOVVector3& at)
{
    lua_pushboolean(L, found ? 1 : 0);
    return 1 + PushVector3(L, found ? at : cOVVector3{0.0f, 0.0f, 0.0f});
}

int FindBallRollPosition(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    IObjectNavigation* navigation = Navigation();
    cOVVector3 out{};
    // The chain stops at the first missing part, so the search runs only with both an object and
    // navigation.
    const bool found =
        object && navigation && navigation->FindBallRollPosition(*object, ReadVector3Arguments(L, 2), true, out);
    return PushFound(L, found, out);
}

// A free, grounded and reachable spot at the target's footprint for an approach along v.
bool MeleeSpot(const cGameObject& object, const cGameObject& target, const cOVVector3& v, const cOVVector3& up,
               float distance, const float halfExtents[3], float height, cOVVector3& spot)
{
    IPhysicsWorld* physics = Physics();
    IObjectNavigation* navigation = Navigation();
    if (!physics || !navigation)
        return false;
    // Steps back from the target against the approach direction and raises the point by half the
    // object's height, to the middle of its body. With the target at (10, 0, 0), v = (1, 0, 0),
    // distance 2 and height 2, the candidate is (8, 0, 1).
    cOVVector3 candidate = Sub(target.mPosition, Scale(v, distance));
    candidate.z += height * 0.5f;
    // Starts as no rotation, which stays in force when v runs along up and LookAt refuses.
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    LookAt(v, up, rotation);
    const float centre[3] = {candidate.x, candidate.y, candidate.z};
    // The spot must be free: any overlap of the box with the physics world rejects it.
    if (physics->CheckBoxOverlap(centre, halfExtents, rotation))
        return false;
    const float down[3] = {-up.x, -up.y, -up.z};
    float hit[3];
    // Looks for ground from the box centre, against the target's up direction. No hit means there
    // is nothing to stand on.
    if (!physics->RaycastClosest(centre, down, hit))
        return false;
    // Ground a full height or more below the centre is too far down. In the example above, ground
    // at z = 0 gives a drop of 1, which is less than 2 and passes.
    const cOVVector3 drop = Sub(candidate, {hit[0], hit[1], hit[2]});
    if (Vector3Length(drop) >= height || !navigation->IsPositionReachable(object, candidate, false))
        return false;
    // Keeps the candidate's x and y but takes z from the ground hit, so the example ends at (8, 0,
    // 0.1). spot is written only on success.
    spot = {candidate.x, candidate.y, hit[2] + kMeleeGroundClearance};
    return true;
}

int FindGoodMeleePosition(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    const cGameObject* target = GetObjectFromArgument(L, 2);
    cOVVector3 spot{};
    if (!object || !target)
        return PushFound(L, false, spot);
    // The two footprints just touch at this distance: radii of 1.5 and 0.5 put the centres 2
    // apart.
    const float distance = ObjectFootprintRadius(target) + ObjectFootprintRadius(object);
    const cOVVector3 extents = Gameplay::GetObjectExtents(*object);
    const float halfExtents[3] = {extents.x * kProbeShare, extents.y * kProbeShare, extents.z * kProbeShare};
    const float height = Gameplay::GetObjectHeight(*object);
    const cOVVector3 facing = cGameObject::GetFacing(object);
    const cOVVector3 up = cGameObject::GetUpVector(target);
    // The object's own facing is tried first, so a free spot straight ahead wins over the turned
    // ones.
    if (MeleeSpot(*object, *target, facing, up, distance, halfExtents, height, spot))
        return PushFound(L, true, spot);
    // The eight turns 0, 45, ... 315 degrees about the target's up direction.
    for (int step = 0; step < kMeleeTurns; ++step)
    {
        // Builds a quaternion from the half angle, which takes up to be of unit length. Step 2 is
        // a quarter turn: the half angle is pi / 4, so s and the last component are both about
        // 0.7071. The first spot that passes ends the search.
        const float angle = float(step) * kEighthTurn;
        const float s = std::sin(angle * 0.5f);
        const OV::cOVQuaternion turn = {up.x * s, up.y * s, up.z * s, std::cos(angle * 0.5f)};
        if (MeleeSpot(*object, *target, RotateByQuaternion(turn, facing), up, distance, halfExtents, height, spot))
            return PushFound(L, true, spot);
    }
    return PushFound(L, false, spot);
}

int DistanceToObstacle(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    IObjectNavigation* navigation = Navigation();
    cOVVector3 end{};
    float distance = 0.0f;
    // The distance runs from the object's position to the point the probe reports. It stays 0 when
    // the object or navigation is missing or the probe answers false.
    if (object && navigation &&
        navigation->ProbeFromObject(*object, ReadVector3Arguments(L, 2), kObstacleProbeDistance, end))
        distance = Vector3Length(Sub(end, object->mPosition));
    lua_pushnumber(L, distance);
    return 1;
}

int GetTerrainHeight(lua_State* L)
{
    IPhysicsWorld* physics = Physics();
    // The cast is unchecked, so the physics interface must really be an IGroundQuery. Null is
    // handled below.
    auto* ground = physics ? static_cast<IGroundQuery*>(physics->GetPhysicsInterface()) : nullptr;
    const cOVVector3 point = ReadVector3Arguments(L, 1);
    const float at[3] = {point.x, point.y, point.z};
    // Without a ground query the answer is 0, which a script cannot tell from ground at height 0.
    lua_pushnumber(L, ground ? ground->GetGroundHeight(at) : 0.0f);
    return 1;
}

int TurnToFace(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    // The order comes before the fast flag, as with the moves. The point is in arguments 2 to 4
    // and the flag in 5.
    cLocomotionData::TurnToFace(object, ReadVector3Arguments(L, 2));
    SetInstantAcceleration(*object, FastArgument(L, 5));
    return 0;
}

int TurnToFaceTargetObject(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    cGameObject* target = GetObjectFromArgument(L, 2);
    if (object && target)
        cLocomotionData::TurnToFaceTargetObject(object, target);
    return 0;
}

int MoveToPointWhileFacingTarget(lua_State* L)
{
    // Takes exactly five arguments: the object, the point in 2 to 4 and the target in 5. Any other
    // count is ignored without an error.
    if (lua_gettop(L) != 5)
        return 0;
    cGameObject* object = ControlledObject(L);
    cGameObject* target = GetObjectFromArgument(L, 5);
    if (!object || !target)
        return 0;
    cLocomotionData::MoveToPointWhileFacingTarget(object, ReadVector3Arguments(L, 2), target);
    nSimMessages::SendObjectPlayerMove(object->mHandle);
    return 0;
}

int WalkingDistance(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    IObjectNavigation* navigation = Navigation();
    // kWalkingSearchDistance is handed to the search as its limit. A missing object or missing
    // navigation gives 0, the same number as no distance at all.
    lua_pushnumber(L, object && navigation ? navigation->GetWalkingDistance(*object, ReadVector3Arguments(L, 2),
                                                                            kWalkingSearchDistance)
                                           : 0.0f);
    return 1;
}

// The strings are the names scripts call, so renaming one breaks scripts even when the function
// stays. The table has static storage, which lets LocomotionEntries hand out a pointer to it.
const cLuaNamespaceEntry kEntries[] = {
    {"TeleportAndFace", &TeleportAndFace},
    {"TeleportObject", &TeleportObject},
    {"JumpInDirection", &JumpInDirection},
    {"SlideToPoint", &SlideToPoint},
    {"MoveToPointExact", &MoveToPointExact},
    {"MoveToCircleEdge", &MoveToCircleEdge},
    {"MoveToPointWithinRange", &MoveToPointWithinRange},
    {"MoveToObject", &MoveToObject},
    {"FollowAsPet", &FollowAsPet},
    {"ApplyExternalVelocity", &ApplyExternalVelocity},
    {"ClearExternalVelocity", &ClearExternalVelocity},
    {"ClearTargetObject", &ClearTargetObject},
    {"FaceObjectDuringMove", &FaceObjectDuringMove},
    {"Stop", &Stop},
    {"GetClosestPosition", &GetClosestPosition},
    {"GetClosestPositionFromPoint", &GetClosestPositionFromPoint},
    {"GetClosestSpawnPosition", &GetClosestSpawnPosition},
    {"IsPositionReachable", &IsPositionReachable},
    {"IsPositionReachableExact", &IsPositionReachableExact},
    {"FindBallRollPosition", &FindBallRollPosition},
    {"FindGoodMeleePosition", &FindGoodMeleePosition},
    {"DistanceToObstacle", &DistanceToObstacle},
    {"GetTerrainHeight", &GetTerrainHeight},
    {"TurnToFace", &TurnToFace},
    {"TurnToFaceTargetObject", &TurnToFaceTargetObject},
    {"MoveToPointWhileFacingTarget", &MoveToPointWhileFacingTarget},
    {"WalkingDistance", &WalkingDistance},
};

} // namespace

const cLuaNamespaceEntry* LocomotionEntries(uint32_t* count)
{
    // count may be null for a caller that wants just the table. Its value comes from the array
    // itself, so a new entry needs no other change.
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddLocomotionNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = LocomotionEntries(&count);
    AddSimulatorNamespace(kLocomotionNamespace, entries, count);
}
