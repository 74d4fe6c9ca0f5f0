#include "gameplay/rules/Targeting.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/core/GameObject.h"

namespace Gameplay {
namespace {

constexpr float kAliveThreshold = 1.0f / 65536.0f;

float Attribute(const cGameObject& object, uint32_t k)
{
    return object.mAttributeData ? object.mAttributeData->GetValue(k) : 0.0f;
}

bool TargetableAndAlive(const cGameObject* object, bool allowDead)
{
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

bool IsValidHostileTarget(uint8_t team, const cGameObject* object, bool allowDead, bool friendlyFire)
{
    return TargetableAndAlive(object, allowDead) && (object->mTeam != team || friendlyFire);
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
    const bool combat = object->mAgentBlackboard && (object->mAgentBlackboard->mbInCombat || gameMode == 3);
    const float speed = Attribute(*object, combat ? kAttribute_CombatSpeed : kAttribute_NonCombatSpeed);
    return speed * (1.0f + Attribute(*object, kAttribute_MovementSpeedBuff));
}

} // namespace Gameplay
