#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/core/GameObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Objects with hand-made components: combat data with hit points, attributes with values.
class Targeting : public ::testing::Test
{
protected:
    cGameObject* Object(uint8_t team, float hitPoints, bool attributes)
    {
        auto object = std::make_unique<cGameObject>();
        object->mTeam = team;
        auto combat = std::make_unique<OV::cCombatantData>();
        std::memset(static_cast<void*>(combat.get()), 0, sizeof(OV::cCombatantData));
        combat->mHitPoints = hitPoints;
        object->mCombatantData = combat.get();
        if (attributes)
        {
            auto data = std::make_unique<cAttributeData>();
            std::memset(static_cast<void*>(data.get()), 0, sizeof(cAttributeData));
            object->mAttributeData = data.get();
            mAttributes.push_back(std::move(data));
        }
        mCombat.push_back(std::move(combat));
        mObjects.push_back(std::move(object));
        return mObjects.back().get();
    }
    std::vector<std::unique_ptr<cGameObject>> mObjects;
    std::vector<std::unique_ptr<OV::cCombatantData>> mCombat;
    std::vector<std::unique_ptr<cAttributeData>> mAttributes;
};

TEST_F(Targeting, AnObjectWithoutAttributesIsNeverIntangibleOrImmobilized)
{
    cGameObject* bare = Object(1, 10, false);
    EXPECT_TRUE(Gameplay::IsTargetable(bare));
    EXPECT_FALSE(Gameplay::IsImmobilized(bare));
    cGameObject* held = Object(1, 10, true);
    held->mAttributeData->mCachedAttributeValues[kAttribute_Immobilized] = 1;
    held->mAttributeData->mCachedAttributeValues[kAttribute_Intangible] = 0.5f;
    EXPECT_TRUE(Gameplay::IsImmobilized(held));
    EXPECT_FALSE(Gameplay::IsTargetable(held));
    EXPECT_FALSE(Gameplay::IsValidHostileTarget(2, held, true, false));
    bare->mCombatantData = nullptr;
    EXPECT_FALSE(Gameplay::IsTargetable(bare));
}

TEST_F(Targeting, HostileFriendlyAndAliveTests)
{
    struct Case
    {
        uint8_t callerTeam, team;
        float hitPoints;
        bool allowDead, friendlyFire;
        bool hostile, friendly, alive;
    };
    const Case cases[] = {
        {1, 2, 50, false, false, true, false, true},
        {1, 1, 50, false, false, false, true, true},
        {1, 1, 50, false, true, true, true, true},     // friendly fire admits the own team
        {1, 2, 0, false, false, false, false, false},  // dead
        {1, 2, 0, true, false, true, false, false},    // dead, allowed
        {1, 2, 0.00001f, false, false, true, false, false}, // alive for the hostile test only
    };
    for (const Case& c : cases)
    {
        cGameObject* object = Object(c.team, c.hitPoints, false);
        EXPECT_EQ(Gameplay::IsValidHostileTarget(c.callerTeam, object, c.allowDead, c.friendlyFire), c.hostile)
            << c.hitPoints;
        EXPECT_EQ(Gameplay::IsValidFriendlyTarget(c.callerTeam, object, c.allowDead), c.friendly) << c.hitPoints;
        EXPECT_EQ(Gameplay::AliveFilter(object) != nullptr, c.alive) << c.hitPoints;
    }
    EXPECT_FALSE(Gameplay::IsValidHostileTarget(1, nullptr, true, true));
}

TEST_F(Targeting, MovementSpeedByCombatState)
{
    cGameObject* object = Object(1, 10, true);
    float* values = object->mAttributeData->mCachedAttributeValues;
    values[kAttribute_NonCombatSpeed] = 4;
    values[kAttribute_CombatSpeed] = 6;
    values[kAttribute_MovementSpeedBuff] = 0.5f;
    EXPECT_FLOAT_EQ(Gameplay::GetMovementSpeed(object, 3), 6.0f); // no blackboard: non-combat
    cAgentBlackboard blackboard;
    object->mAgentBlackboard = &blackboard;
    EXPECT_FLOAT_EQ(Gameplay::GetMovementSpeed(object, 0), 6.0f);
    EXPECT_FLOAT_EQ(Gameplay::GetMovementSpeed(object, 3), 9.0f);
    blackboard.mbInCombat = true;
    EXPECT_FLOAT_EQ(Gameplay::GetMovementSpeed(object, 0), 9.0f);
    EXPECT_EQ(Gameplay::GetMovementSpeed(Object(1, 10, false), 3), 0.0f);
}

} // namespace
