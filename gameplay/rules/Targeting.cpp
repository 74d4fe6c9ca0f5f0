/*
 * Answers short questions about one game object from its combat data, attributes, hit points, team
 * and player record, and tests shots against the physics world. The hostile and friendly tests
 * share one check that settles targetability before it reads hit points, and the two player tests
 * share one record lookup. A null object gives false, null or 0, while a null shot target means
 * that the given point is aimed at. Only PlaceObject changes an object.
 */
#include "gameplay/rules/Targeting.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/CombatData.h"
#include "ai/physics/IPhysicsWorld.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/TarnAStarSystem.h"

namespace Gameplay {
namespace {

// About 0.000015. Only AliveFilter uses it; the target tests compare with 0, so 0.00001 hit points
// count as alive there but not in the filter.
constexpr float kAliveThreshold = 1.0f / 65536.0f;

float Attribute(const cGameObject& object, uint32_t k)
{
    return object.mAttributeData ? object.mAttributeData->GetValue(k) : 0.0f;
}

bool TargetableAndAlive(const cGameObject* object, bool allowDead)
{
    // The order matters: IsTargetable rejects null, so the hit points and the callers' team
    // comparison are reached only with a real object.
    return IsTargetable(object) && (allowDead || GetHitPoints(object) > 0.0f);
}

} // namespace

bool IsImmobilized(const cGameObject* object)
{
    return object && object->mAttributeData && Attribute(*object, kAttribute_Immobilized) > 0.0f;
}

bool IsTargetable(const cGameObject* object)
{
    return object && object->mCombatantData &&
           (!object->mAttributeData || Attribute(*object, kAttribute_Intangible) <= 0.0f);
}

namespace {

// The player record of an object that has combat data and is player-controlled, or null.
const cSimPlayer* CombatantPlayer(const cGameObject* object)
{
    if (!object || !object->mCombatantData || !object->IsPlayerControlled())
        return nullptr;
    return cGameSimulator::FindCurrentPlayer(object->mPlayerIdx);
}

} // namespace

bool IsNoCostPlayer(const cGameObject* object)
{
    const cSimPlayer* player = CombatantPlayer(object);
    return player && player->HasUnlimitedVitals();
}

bool IsOverdriveActive(const cGameObject* object)
{
    const cSimPlayer* player = CombatantPlayer(object);
    return player && player->GetOverdriveState();
}

bool IsValidHostileTarget(uint8_t team, const cGameObject* object, bool allowDead)
{
    return TargetableAndAlive(object, allowDead) && (object->mTeam != team || GetTuningBool(Tuning::kFriendlyFire));
}

bool IsValidFriendlyTarget(uint8_t team, const cGameObject* object, bool allowDead)
{
    return TargetableAndAlive(object, allowDead) && object->mTeam == team;
}

const cGameObject* AliveFilter(const cGameObject* object)
{
    return object && GetHitPoints(object) > kAliveThreshold ? object : nullptr;
}

float GetMovementSpeed(const cGameObject* object, int32_t gameMode)
{
    if (!object || !object->mAttributeData)
        return 0.0f;
    // Without a blackboard the object moves at its non-combat speed, even in game mode 3.
    const bool combat = object->mAgentBlackboard && (object->mAgentBlackboard->mbInCombat || gameMode == 3);
    const float speed = Attribute(*object, combat ? kAttribute_CombatSpeed : kAttribute_NonCombatSpeed);
    // The buff is a fraction added to 1: speed 8 with buff 0.25 gives 10, and a buff of -1 gives
    // 0.
    return speed * (1.0f + Attribute(*object, kAttribute_MovementSpeedBuff));
}

bool HasClearShotIn(const IPhysicsWorld& physics, const cGameObject& caster, const cGameObject* target,
                    const float point[3])
{
    const OV::cOVVector3 half = GetObjectHalfExtents(caster);
    // The half extents are halved again, so a half extent of 1 becomes 0.5.
    const float extents[3] = {half.x * 0.5f, half.y * 0.5f, half.z * 0.5f};
    const OV::cOVVector3 centre = GetObjectCentrePoint(caster);
    const float c[3] = {centre.x, centre.y, centre.z};
    float aim[3] = {point[0], point[1], point[2]};
    if (target)
        aim[0] = target->mPosition.x, aim[1] = target->mPosition.y, aim[2] = target->mPosition.z;
    // Lifts the aim by the height of the caster's centre above its position, which keeps the sweep
    // level between equal heights: position z 10, centre 11, aim 10 becomes 11.
    aim[2] += centre.z - caster.mPosition.z;
    const float rotation[4] = {caster.mOrientation.x, caster.mOrientation.y, caster.mOrientation.z,
                               caster.mOrientation.w};
    uint32_t handle = 0, total = 0;
    physics.OverlapBox(c, extents, rotation, 2, &handle, 1, &total);
    // Only the total is read, so room for one handle is enough. Returning here skips the sweep for
    // a caster already touching something.
    if (total > 0)
        return true;
    const float motion[3] = {aim[0] - c[0], aim[1] - c[1], aim[2] - c[2]};
    cSweepHit hit{};
    return physics.SweepBox(c, extents, rotation, motion, 2, &hit, 1) == 0;
}

bool HasClearShot(const cGameObject& caster, const cGameObject* target, const float point[3])
{
    const IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent());
    return physics ? HasClearShotIn(*physics, caster, target, point) : true;
}

void PlaceObject(cGameObject& object, const float position[3], const float orientation[4])
{
    cGameObject::SetObjectTransform(object, position, orientation);
}

} // namespace Gameplay
