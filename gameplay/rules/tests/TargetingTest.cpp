/*
 * Tests the rules that decide whom a unit may target, how fast it moves and whether a shot is
 * clear, and the call that places an object. The targeting part works on bare objects with zeroed
 * components, so that a missing component is itself a case. The clear-shot part swaps the physics
 * world for one with scripted answers, and the placement part uses the shared rules fixture, since
 * it needs a navigation system to be told of the move.
 */
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/GameplayTuning.h"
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
    // The fixture owns everything and the caller gets a plain pointer. The raw pointers stored in
    // the object stay good when the unique_ptrs move into the vectors, since only ownership moves,
    // and growing the vectors does not relocate what they point to.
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
            // Zeroed after construction, so an attribute that a test does not set reads 0.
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
    // A value of 0.5 is enough to count as intangible. That also overrules the hostile test below,
    // although the teams differ and the dead are allowed.
    held->mAttributeData->mCachedAttributeValues[kAttribute_Intangible] = 0.5f;
    EXPECT_TRUE(Gameplay::IsImmobilized(held));
    EXPECT_FALSE(Gameplay::IsTargetable(held));
    EXPECT_FALSE(Gameplay::IsValidHostileTarget(2, held, true));
    bare->mCombatantData = nullptr;
    EXPECT_FALSE(Gameplay::IsTargetable(bare));
}

TEST_F(Targeting, HostileFriendlyAndAliveTests)
{
    // The first five fields are inputs, the last three the expected answers.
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
        // Friendly fire is a global tuning value, so every case sets it, and the reset after the
        // loop puts the default back for later tests.
        ASSERT_TRUE(Gameplay::SetTuningBool(Gameplay::Tuning::kFriendlyFire, c.friendlyFire));
        EXPECT_EQ(Gameplay::IsValidHostileTarget(c.callerTeam, object, c.allowDead), c.hostile) << c.hitPoints;
        EXPECT_EQ(Gameplay::IsValidFriendlyTarget(c.callerTeam, object, c.allowDead), c.friendly) << c.hitPoints;
        EXPECT_EQ(Gameplay::AliveFilter(object) != nullptr, c.alive) << c.hitPoints;
    }
    EXPECT_FALSE(Gameplay::IsValidHostileTarget(1, nullptr, true));
    Gameplay::ResetGameplayTuning();
    EXPECT_FALSE(Gameplay::GetTuningBool(Gameplay::Tuning::kFriendlyFire)) << "off unless the tuning sets it";
}

TEST_F(Targeting, MovementSpeedByCombatState)
{
    cGameObject* object = Object(1, 10, true);
    float* values = object->mAttributeData->mCachedAttributeValues;
    values[kAttribute_NonCombatSpeed] = 4;
    values[kAttribute_CombatSpeed] = 6;
    values[kAttribute_MovementSpeedBuff] = 0.5f;
    // Speed is the base value times 1 + buff: 4 x 1.5 = 6 out of combat, 6 x 1.5 = 9 in combat.
    // With a blackboard, either its flag or the argument 3 picks the combat value; without one the
    // 3 has no effect.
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

#include "ai/physics/IPhysicsWorld.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/core/TarnAStarSystem.h"

namespace {

// Answers the overlap with a set total and the sweep with a set hit count; keeps the motion.
class ScriptedPhysics : public SimTest::cRecordingPhysicsWorld
{
public:
    uint32_t OverlapBox(const float[3], const float[3], const float[4], uint32_t mask, uint32_t*, uint32_t,
                        uint32_t* total) const override
    {
        mOverlapMask = mask;
        *total = mOverlapTotal;
        // The hit buffer stays unwritten even when 1 is returned, so code under test may rely on
        // the counts only.
        return mOverlapTotal ? 1 : 0;
    }
    uint32_t SweepBox(const float[3], const float[3], const float[4], const float motion[3], uint32_t, cSweepHit*,
                      uint32_t) const override
    {
        ++mSweeps;
        // sizeof takes the member array, 12 bytes; the parameter, though written as an array, is
        // only a pointer.
        std::memcpy(mMotion, motion, sizeof mMotion);
        return mSweepHits;
    }
    uint32_t mOverlapTotal = 0;
    uint32_t mSweepHits = 0;
    mutable uint32_t mOverlapMask = 0;
    mutable int mSweeps = 0;
    mutable float mMotion[3] = {0, 0, 0};
};

TEST(ClearShot, EmbeddedCasterWinsElseTheSweepDecides)
{
    cGameObject caster{};
    caster.mPosition = {1, 2, 3};
    caster.mOrientation = {0, 0, 0, 1};
    cGameObject target{};
    target.mPosition = {11, 2, 5};
    const float point[3] = {0, 0, 0};
    ScriptedPhysics physics;

    physics.mOverlapTotal = 1;
    physics.mSweepHits = 1;
    // Both answers are set to blocking, yet the shot is clear: a caster already overlapping
    // something is let through before any sweep is made.
    EXPECT_TRUE(Gameplay::HasClearShotIn(physics, caster, &target, point));
    EXPECT_EQ(physics.mSweeps, 0);
    EXPECT_EQ(physics.mOverlapMask, 2u);

    physics.mOverlapTotal = 0;
    // With no overlap a single sweep hit blocks the shot. The motion is target minus caster: 11 -
    // 1 = 10 in x and 5 - 3 = 2 in z.
    EXPECT_FALSE(Gameplay::HasClearShotIn(physics, caster, &target, point));
    // Towards the target's position (a caster of no size: its centre is its position).
    EXPECT_EQ(physics.mMotion[0], 10.0f);
    EXPECT_EQ(physics.mMotion[2], 2.0f);
    physics.mSweepHits = 0;
    EXPECT_TRUE(Gameplay::HasClearShotIn(physics, caster, nullptr, point));
    EXPECT_EQ(physics.mMotion[0], -1.0f); // towards the point when there is no target
}

class PlaceObject : public RulesFixture
{
};

struct MovedRecord
{
    // The callback is a static function without a context of its own, so what it sees goes into
    // static members.
    static inline cGameObject* object = nullptr;
    static inline float oldX = 0;
    static void Moved(cGameObject& o, const float oldPosition[3], const float[4])
    {
        object = &o;
        oldX = oldPosition[0];
    }
};

TEST_F(PlaceObject, MovesTheObjectAndTellsTheNavigation)
{
    cGameObject* object = Spawn();
    ASSERT_NE(object, nullptr);
    object->mPosition = {1, 0, 0};
    ASSERT_NE(mSim->GetAStarSystem(), nullptr);
    // Installed after the spawn and the direct write of the position, so the record comes from
    // PlaceObject.
    mSim->GetAStarSystem()->Callbacks().mObjectMoved = &MovedRecord::Moved;
    const float to[3] = {5, 6, 7}, quarter[4] = {0, 0, 0.70710677f, 0.70710677f};
    Gameplay::PlaceObject(*object, to, quarter);
    EXPECT_EQ(object->mPosition.y, 6.0f);
    EXPECT_EQ(object->mOrientation.z, 0.70710677f);
    EXPECT_EQ(MovedRecord::object, object);
    // The callback is given the place the object left, not the one it was moved to.
    EXPECT_EQ(MovedRecord::oldX, 1.0f);
    mSim->GetAStarSystem()->Callbacks().mObjectMoved = nullptr;
}

} // namespace
