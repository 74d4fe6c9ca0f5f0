// Projectile launches, lob curves, hit filters and the per-tick flight, over a scripted
// physics world: flat ground at z = 0 (a wall's normal beyond x = wallX), level overlaps and
// sweeps against that ground, and creature overlaps and sweeps as the test sets them.

#include "gameplay/rules/ProjectileFlight.h"
#include "gameplay/rules/Projectiles.h"

#include "ai/physics/IGroundQuery.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/Spawning.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/components/tests/RecordingMessageSender.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace Gameplay;
using V3 = OV::cOVVector3;

// Stands in for the physics world and the ground query at once. Level answers are computed from
// flat ground at z = 0; creature answers are lists a test fills in and are returned without any
// check of position or radius.
class cScriptedPhysics final : public SimTest::cRecordingPhysicsWorld, public IGroundQuery
{
public:
    // The cast selects the IGroundQuery part before the type is lost in void*. With two base
    // classes the address can differ, so a caller must cast back to exactly this type.
    void* GetPhysicsInterface() override { return static_cast<IGroundQuery*>(this); }
    float GetGroundHeight(const float[3]) override { return 0.0f; }
    void GetGroundPoint(float out[3], const float p[3]) override { out[0] = p[0], out[1] = p[1], out[2] = 0.0f; }
    void GetGroundNormal(float out[3], const float p[3]) override
    {
        const bool wall = p[0] >= mWallX;
        // The wall's normal is about one unit long and points back along -x with just a little
        // upward, far too steep to count as floor. The wall exists as a normal alone: height and
        // ground point stay those of flat ground.
        const float n[3] = {wall ? -0.995f : 0.0f, 0.0f, wall ? 0.0995f : 1.0f};
        std::memcpy(out, n, sizeof n);
    }
    void GetUpVector(float out[3], const float[3]) override { out[0] = 0.0f, out[1] = 0.0f, out[2] = 1.0f; }
    // Reports no hit and leaves both output arrays unwritten.
    bool RaycastGround(const float[3], const float[3], float[3], float[3], bool) override { return false; }

    uint32_t OverlapSphere(const float c[3], float r, uint32_t groups, uint32_t* out, uint32_t capacity,
                           uint32_t* total) const override
    {
        // Group 2 is the level. The test is strict, so a sphere that just touches the ground does
        // not overlap it; a radius of 0 at z = 0 reports nothing.
        if (groups == 2)
            return Report(c[2] - r < 0.0f ? 1u : 0u, 0u, out, capacity, total);
        return Report(uint32_t(mOverlapCreatures.size()), 0u, out, capacity, total, &mOverlapCreatures);
    }
    uint32_t SweepSphere(const float c[3], float, const float m[3], uint32_t groups, cSweepHit* hits,
                         uint32_t capacity) const override
    {
        // The radius is ignored for the level: the centre's path is tested like a thin line, and
        // the hit is the point where that path crosses z = 0.
        if (groups == 2) {
            const float z1 = c[2] + m[2];
            // From on or above the ground to below it.
            if (capacity == 0 || !(c[2] >= 0.0f && z1 < 0.0f))
                return 0;
            // The fraction of the move done at the ground. From z = 1 with a move of -4, z1 is -3
            // and t = 1 / 4. The condition above keeps the divisor above zero, and a start at z =
            // 0 gives t = 0, a hit on the spot.
            const float t = c[2] / (c[2] - z1);
            hits[0] = cSweepHit{0, {c[0] + m[0] * t, c[1] + m[1] * t, 0.0f}, {0.0f, 0.0f, 1.0f}};
            return 1;
        }
        uint32_t n = 0;
        // Hits keep the order the test gave them, which lets a test put an unwanted candidate
        // first.
        for (const cSweepHit& hit : mSweepCreatures)
            if (n < capacity)
                hits[n++] = hit;
        return n;
    }

    // So far away that no test meets the wall unless it moves it closer.
    float mWallX = 1e9f;
    // Both lists stay in force for later calls until the test changes them.
    std::vector<uint32_t> mOverlapCreatures;
    std::vector<cSweepHit> mSweepCreatures;

private:
    // Writes at most capacity entries but reports the whole count in total: three creatures with
    // room for two write two and report 3. Without a list, the same value fills every entry.
    static uint32_t Report(uint32_t count, uint32_t value, uint32_t* out, uint32_t capacity, uint32_t* total,
                           const std::vector<uint32_t>* values = nullptr)
    {
        if (total)
            *total = count;
        const uint32_t n = std::min(count, capacity);
        for (uint32_t i = 0; i < n; ++i)
            out[i] = values ? (*values)[i] : value;
        return n;
    }
};

// Puts the scripted physics under the chosen rules fixture and adds helpers that make nouns, place
// objects and move the clock. The tests then call the flight functions by hand.
template <class Base>
class tProjectileFixture : public Base
{
protected:
    // Assigned in the constructor so that the pointer is there before SetUp runs.
    tProjectileFixture() { this->mPhysicsWorld = &mPhysics; }

    // A noun with locomotion; volumes: a sphere of that radius for creatures and the level
    // (negative: none).
    OV::cAsset* Noun(const char* name, float creatureRadius, float levelRadius, uint32_t type = 0)
    {
        OV::Noun* noun = nullptr;
        OV::cAsset* asset = this->MakeNoun(name, &noun);
        noun->mHasLocomotion = true;
        noun->mNounType = int32_t(type);
        // Zero is a real volume, a point, and differs from a negative radius, which means none.
        // With both negative the noun gets no projectile definition at all.
        if (creatureRadius >= 0.0f || levelRadius >= 0.0f) {
            auto* def = this->template ArenaRecord<OV::ProjectileDef>();
            // The offset has to be taken now: the arena's last entry is the newest record, and the
            // volumes made below would replace it.
            const uint32_t defOffset = this->mArena.back();
            if (creatureRadius >= 0.0f) {
                auto* volume = this->template ArenaRecord<OV::CollisionVolumeDef>();
                volume->mSphereRadius = creatureRadius;
                def->mCreatureCollisionVolume.SetOffset(this->mArena.back());
            }
            if (levelRadius >= 0.0f) {
                auto* volume = this->template ArenaRecord<OV::CollisionVolumeDef>();
                volume->mSphereRadius = levelRadius;
                def->mOtherCollisionVolume.SetOffset(this->mArena.back());
            }
            noun->mProjectile.SetOffset(defOffset);
        }
        return asset;
    }
    cGameObject* At(OV::cAsset* noun, float x, float y, float z)
    {
        const float p[3] = {x, y, z};
        cGameObject* object = SpawnGameObject(*this->mManager, noun, 0, nullptr, p, nullptr, nullptr);
        // An EXPECT is used since a GoogleTest ASSERT cannot return from a function that returns a
        // value; the null check below covers the failed case.
        EXPECT_NE(object, nullptr);
        // Nouns made without locomotion would leave this null, and the tests write to it directly.
        // Data that creation already added is kept.
        if (object && !object->mLocomotionData)
            cLocomotionData::AddToObject(object);
        return object;
    }
    // Advances the simulator's clock by ms without running a tick's passes.
    void Advance(uint64_t ms)
    {
        // The order matters: the source clock moves first, then the wall time is taken from it,
        // and the simulator's clock is updated last.
        this->mClock.AdvanceMilliseconds(ms);
        Gameplay::AdvanceWallTime();
        this->mSim->UpdateClock();
    }
    static float Speed(const cGameObject& o) { return std::sqrt(o.mLinearVelocity.x * o.mLinearVelocity.x +
                                                                o.mLinearVelocity.y * o.mLinearVelocity.y +
                                                                o.mLinearVelocity.z * o.mLinearVelocity.z); }

    cScriptedPhysics mPhysics;
};

using ProjectileTest = tProjectileFixture<RulesFixture>;

// The same projectile fixture in server mode, for level and creature hits that the tests expect a
// server to decide.
class ServerProjectileTest : public tProjectileFixture<RulesFixture>
{
protected:
    ServerProjectileTest() { mClientMode = false; }
};

TEST_F(ProjectileTest, ALobOfTenUnitsWithApexTwoAndAHalf)
{
    cGameObject* orb = At(Noun("Orb.Noun", -1, -1), 0.0f, 0.0f, 0.0f);
    const float target[3] = {10.0f, 0.0f, 0.0f};
    // Ten units in 0.5 s give a speed of 20. Height over distance d is d - 0.1 * d * d, from 4 *
    // 2.5 / 10 and -4 * 2.5 / 100. At d = 5 that is 5 - 2.5 = 2.5, and at d = 10 it is back to 0.
    mManager->LobObject(*orb, target, 2.5f, 0.5f);
    const OV::cLobParams& lob = orb->mLocomotionData->lobParams;
    EXPECT_EQ(orb->mMovementType, kMoveLobbed);
    EXPECT_FLOAT_EQ(lob.mHorizontalSpeed, 20.0f);
    EXPECT_FLOAT_EQ(lob.mUpLinearParam, 1.0f);
    EXPECT_FLOAT_EQ(lob.mUpQuadraticParam, -0.1f);
    EXPECT_FLOAT_EQ(LobPosition(lob, 0.25f).z, 2.5f);
    EXPECT_FLOAT_EQ(LobPosition(lob, 0.25f).x, 5.0f);
    EXPECT_NEAR(LobPosition(lob, 0.5f).z, 0.0f, 1e-5f);
}

// Lobs that would divide by zero get defined curves: no horizontal distance, an apex below the
// rise, and a flight of no time.
TEST_F(ProjectileTest, DegenerateLobsStayFinite)
{
    // Each case gives the end point, apex and flight time, then a time t to sample and the
    // position expected there. In the last one the height at half time is the rise of 4 plus the
    // apex of -1, that is 3.
    struct Case
    {
        V3 end;
        float apex, time;
        float t;
        V3 expected;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 3.0f, 1.0f, 0.5f, {0.0f, 0.0f, 3.0f}},    // straight up to the apex at half time
        {{0.0f, 0.0f, 0.0f}, 3.0f, 1.0f, 1.0f, {0.0f, 0.0f, 0.0f}},    // and back down at the end
        {{0.0f, 0.0f, -4.0f}, 0.0f, 1.0f, 0.5f, {0.0f, 0.0f, -2.0f}},  // no apex, no distance: a straight fall
        {{10.0f, 0.0f, 4.0f}, -1.0f, 0.5f, 0.25f, {5.0f, 0.0f, 3.0f}}, // apex 3 below the rise 4: apex halfway
    };
    OV::cAsset* noun = Noun("Orb.Noun", -1, -1);
    for (const Case& c : cases) {
        // A new orb per case, so no curve is left over from the launch before.
        cGameObject* orb = At(noun, 0.0f, 0.0f, 0.0f);
        LaunchLobbed(*orb, c.end, c.apex, c.time, 0.0f, false, 0, 0.0f, false);
        const V3 p = LobPosition(orb->mLocomotionData->lobParams, c.t);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.end.z << " " << c.apex;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.end.z << " " << c.apex;
    }
    cGameObject* orb = At(noun, 1.0f, 1.0f, 0.0f);
    // Start and end differ on both axes while the time is 0, so the horizontal speed cannot be
    // distance over time. The first update, itself of 0 seconds, must already put the orb on its
    // end.
    LaunchLobbed(*orb, {4.0f, 5.0f, 0.0f}, 2.0f, 0.0f, 0.0f, false, 0, 0.0f, false);
    UpdateProjectileMotion(*orb, 0.0f);
    EXPECT_EQ(orb->mPosition.x, 4.0f) << "a flight of no time lands at once";
    EXPECT_EQ(orb->mPosition.y, 5.0f);
    EXPECT_EQ(orb->mMovementType, kMoveStopped);
}

TEST_F(ProjectileTest, ASpeedModifierKeepsTheFractionFlown)
{
    OV::cLobParams lob{};
    lob.mTargetPosition[0] = 10.0f;
    lob.mLobUpDir = {0.0f, 0.0f, 1.0f};
    lob.mHorizontalSpeed = 10.0f;
    lob.mApexHeight = 2.0f;
    lob.mFlightTime = 1.0f;
    // Works out the curve from the fields set above; LobPosition needs it to have run.
    ComputeLobCurve(lob);
    const V3 before = LobPosition(lob, 0.5f);
    uint64_t start = 1000;
    // At 1500 the lob has flown 500 of 1000 ms, one half. Doubling the speed cuts the flight to
    // 500 ms, so the start moves to 1250: 250 of 500 ms is again one half.
    RescaleLobForSpeed(1.0f, 0.0f, lob, start, 1500);
    EXPECT_FLOAT_EQ(lob.mFlightTime, 0.5f);
    EXPECT_FLOAT_EQ(lob.mHorizontalSpeed, 20.0f);
    EXPECT_EQ(start, 1250u) << "a quarter second flown of half a second";
    // A quarter second at speed 20 and half a second at speed 10 are both 5 units, so the shot
    // does not jump when its speed changes.
    const V3 after = LobPosition(lob, 0.25f);
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.z, before.z, 1e-4f);
}

TEST_F(ProjectileTest, JinkStopDistancesFollowTheRangeToTheTarget)
{
    OV::cAsset* noun = Noun("Bolt.Noun", -1, -1);
    // The byte is the stop distance in tenths of a metre: 175 means 17.5. The longest range
    // reaches 255, the largest value a byte holds.
    struct Case
    {
        float range;
        uint8_t byte;
        float metres;
    } cases[] = {{20.0f, 175, 17.5f}, {8.0f, 60, 6.0f}, {40.0f, 255, 25.5f}};
    for (const Case& c : cases) {
        cGameObject* shooter = At(noun, 0.0f, 0.0f, 0.0f);
        cGameObject* target = At(noun, 0.0f, c.range, 0.0f);
        // Set before the launch, which turns it into a velocity along the line to the target, here
        // +y.
        shooter->mLocomotionData->mProjectileParams.mSpeed = 10.0f;
        EXPECT_EQ(LaunchProjectile(*shooter, target), c.byte) << c.range;
        EXPECT_FLOAT_EQ(shooter->mLocomotionData->mFlight.mJinkStopDistance, c.metres);
        EXPECT_EQ(shooter->mMovementType, kMoveHoming);
        EXPECT_FLOAT_EQ(shooter->mLinearVelocity.y, 10.0f);
    }
    // Both objects share one point, so the direction has no length to normalise and a fixed one
    // takes its place.
    cGameObject* a = At(noun, 3.0f, 3.0f, 0.0f);
    cGameObject* b = At(noun, 3.0f, 3.0f, 0.0f);
    a->mLocomotionData->mProjectileParams.mSpeed = 2.0f;
    LaunchProjectile(*a, b);
    EXPECT_EQ(a->mLinearVelocity.y, 2.0f) << "a target on the shooter: along (0, 1, 0)";
}

TEST_F(ProjectileTest, AnIncorporealCreatureIsPassedThroughAndNeverHitAgain)
{
    OV::cAsset* noun = Noun("Bolt.Noun", -1, -1);
    cGameObject* shot = At(noun, 0.0f, 0.0f, 0.0f);
    cGameObject* ghost = At(noun, 1.0f, 0.0f, 0.0f);
    ghost->mTeam = 2;
    ASSERT_TRUE(CreateAttributeData(*ghost));
    // Writes the cached value directly, so no modifier is needed to make the creature incorporeal.
    ghost->mAttributeData->mCachedAttributeValues[kAttribute_Incorporeal] = 1.0f;
    // Repeats more often than the hit list has room for, so adding the same handle again would
    // show in the second entry.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(PassesHitFilter(*ghost, *shot));
    EXPECT_EQ(shot->mLocomotionData->mFlight.mHitList[0], ghost->mHandle);
    EXPECT_EQ(shot->mLocomotionData->mFlight.mHitList[1], 0u) << "listed once";
    // Solid again, so the refusal that follows comes from the list alone.
    ghost->mAttributeData->mCachedAttributeValues[kAttribute_Incorporeal] = 0.0f;
    EXPECT_FALSE(PassesHitFilter(*ghost, *shot)) << "still on the hit list";

    cGameObject* enemy = At(noun, 2.0f, 0.0f, 0.0f);
    enemy->mTeam = 2;
    EXPECT_TRUE(PassesHitFilter(*enemy, *shot)) << "enemies by default";
    // Keeps its default team, the same as the shot's, unlike the enemy on team 2.
    cGameObject* friendly = At(noun, 2.0f, 0.0f, 0.0f);
    EXPECT_FALSE(PassesHitFilter(*friendly, *shot));
    uint32_t list[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The result is an index: 4 for a handle already in fifth place, and 8, one past the end, for
    // a full list with no match.
    EXPECT_EQ(AddToHitList(9, list), 8u);
    EXPECT_EQ(AddToHitList(5, list), 4u);
}

TEST_F(ProjectileTest, AStraightShotKeepsItsSpeedAndAJinkingOneSpeedsUpAfterTwoSeconds)
{
    OV::cAsset* noun = Noun("Bolt.Noun", -1, -1);
    cGameObject* plain = At(noun, 0.0f, 0.0f, 1.0f);
    cGameObject* jinking = At(noun, 0.0f, 0.0f, 1.0f);
    for (cGameObject* shot : {plain, jinking}) {
        // The flight state is filled in by hand instead of launching, so the two shots differ in
        // nothing but the jink value set below.
        shot->mLocomotionData->mProjectileParams.mDirection = {1.0f, 0.0f, 0.0f};
        shot->mLocomotionData->mProjectileParams.mSpeed = 10.0f;
        shot->mLocomotionData->mProjectileParams.mRange = 100.0f;
        shot->mMovementType = kMoveStraight;
        shot->mLinearVelocity = {10.0f, 0.0f, 0.0f};
        shot->mLocomotionData->reflectedLastUpdate = 1000;
    }
    jinking->mLocomotionData->mProjectileParams.mJinkInfo = 100;
    // Periods end on ticks 1, 6, 11, ..., 36 (0.05 s each): the eighth at 1.8 s, and from then
    // on 30 x 0.05 = 1.5 more per tick.
    for (int tick = 1; tick <= 40; ++tick) {
        UpdateProjectileMotion(*plain, 0.05f);
        UpdateProjectileMotion(*jinking, 0.05f);
        // The last tick before the eighth period ends; the speed must still be the launch speed.
        if (tick == 35) {
            EXPECT_NEAR(Speed(*jinking), 10.0f, 1e-3f);
        }
    }
    EXPECT_EQ(plain->mLinearVelocity.x, 10.0f);
    EXPECT_EQ(plain->mLinearVelocity.y, 0.0f);
    // 40 ticks of 0.05 s at speed 10 make 20 units in a straight line.
    EXPECT_NEAR(plain->mPosition.x, 20.0f, 1e-3f);
    // Ticks 36 to 40 add 1.5 each: 10 + 5 * 1.5 = 17.5.
    EXPECT_NEAR(Speed(*jinking), 17.5f, 1e-3f);
    EXPECT_EQ(jinking->mLocomotionData->mFlight.mJinkCount, 8);
}

TEST_F(ProjectileTest, AJinkTurnsOneAndAHalfRadiansToEitherSide)
{
    cGameObject* shot = At(Noun("Bolt.Noun", -1, -1), 0.0f, 0.0f, 0.0f);
    cProjectileFlight& f = shot->mLocomotionData->mFlight;
    // The largest amplitude byte gives the full turn of 1.5 radians.
    f.mJinkAmplitude = 255;
    f.mJinkCount = 4;
    // Much longer than the step of 0.01 s, so the period does not end during the call and the
    // state set in the loop stays in force.
    f.mJinkTimer = 1.0f;
    for (uint8_t state : {uint8_t(2), uint8_t(1), uint8_t(0)}) {
        f.mJinkState = state;
        V3 direction{1.0f, 0.0f, 0.0f};
        ApplyJink(*shot, direction, 0.01f);
        // State 2 turns towards +y, state 1 towards -y by the same angle, and state 0 leaves the
        // direction alone.
        const float side = state == 0 ? 0.0f : state == 2 ? 1.0f : -1.0f;
        EXPECT_NEAR(direction.x, state == 0 ? 1.0f : std::cos(1.5f), 1e-6f) << int(state);
        EXPECT_NEAR(direction.y, side * std::sin(1.5f), 1e-6f) << int(state);
    }
}

TEST_F(ProjectileTest, AHomingShotWhoseTargetDiesFliesStraightOnOnce)
{
    OV::Noun* record = nullptr;
    OV::cAsset* creatureNoun = MakeNoun("Target.Noun", &record);
    record->mHasCombatantComponent = true;
    record->mHasLocomotion = true;
    cGameObject* target = At(creatureNoun, 0.0f, 20.0f, 0.0f);
    ASSERT_NE(target->mCombatantData, nullptr);
    cGameObject* shot = At(Noun("Bolt.Noun", -1, -1), 0.0f, 0.0f, 0.0f);
    shot->mLocomotionData->mProjectileParams.mSpeed = 10.0f;
    LaunchProjectile(*shot, target);
    // A tenth of a second at speed 10 moves the shot one unit towards the target.
    UpdateProjectileMotion(*shot, 0.1f);
    EXPECT_NEAR(shot->mPosition.y, 1.0f, 1e-4f) << "homing toward the target";
    EXPECT_EQ(shot->mLocomotionData->mTargetObjectId, target->mHandle);

    // Zero hit points are enough to count as dead here; the target object itself still exists and
    // its handle still works.
    target->mCombatantData->mHitPoints = 0.0f;
    // The horizontal part (6, 8) has length 10, so the new heading is (0.6, 0.8, 0). The upward 3
    // is dropped, and the speed becomes 10 again rather than the length of all three.
    shot->mLinearVelocity = {6.0f, 8.0f, 3.0f};
    UpdateProjectileMotion(*shot, 0.1f);
    // A reference to the live data, so the check at the end sees what later updates write.
    const cLocomotionData& l = *shot->mLocomotionData;
    EXPECT_TRUE(l.mFlight.mTargetLost);
    EXPECT_EQ(l.mTargetObjectId, 0u);
    EXPECT_NEAR(l.mProjectileParams.mDirection.x, 0.6f, 1e-4f) << "its horizontal heading";
    EXPECT_NEAR(l.mProjectileParams.mDirection.z, 0.0f, 1e-6f);
    EXPECT_NEAR(Speed(*shot), 10.0f, 1e-3f);
    // Plants a direction that the turn to straight flight would overwrite if it ran a second time.
    shot->mLocomotionData->mProjectileParams.mDirection = {0.0f, 0.0f, 1.0f};
    UpdateProjectileMotion(*shot, 0.1f);
    EXPECT_EQ(l.mProjectileParams.mDirection.z, 1.0f) << "turned into a straight shot once";
}

TEST_F(ProjectileTest, AHomingShotsCallbackMayNameANewTarget)
{
    OV::Noun* record = nullptr;
    OV::cAsset* creatureNoun = MakeNoun("Target.Noun", &record);
    record->mHasCombatantComponent = true;
    cGameObject* first = At(creatureNoun, 0.0f, 20.0f, 0.0f);
    cGameObject* second = At(creatureNoun, 20.0f, 0.0f, 0.0f);
    cGameObject* shot = At(Noun("Bolt.Noun", -1, -1), 0.0f, 0.0f, 0.0f);
    shot->mLocomotionData->mProjectileParams.mSpeed = 10.0f;
    LaunchProjectile(*shot, first);
    cLocomotionData& l = *shot->mLocomotionData;
    // With a thread and a function set, the script is called on each update here and its answer
    // can replace the target.
    l.mFlight.mCallbackThread = 3;
    l.mFlight.mCallbackFunction = 9;
    // Answering nothing, or the same target, changes nothing.
    UpdateProjectileMotion(*shot, 0.1f);
    // The script now answers with the target the shot already has, which must not count as a
    // change.
    mNeighbours.mScript.mReturnedHandle = first->mHandle;
    UpdateProjectileMotion(*shot, 0.1f);
    EXPECT_EQ(l.mTargetObjectId, first->mHandle);
    EXPECT_NEAR(shot->mPosition.y, 2.0f, 1e-3f);
    // Another handle becomes the target: the shot turns to it the same tick.
    mNeighbours.mScript.mReturnedHandle = second->mHandle;
    // The third step. The shot already stands at y = 2, so its new course to (20, 0) starts from
    // there.
    UpdateProjectileMotion(*shot, 0.1f);
    EXPECT_EQ(l.mTargetObjectId, second->mHandle);
    EXPECT_EQ(l.mFlight.mLastTarget, second->mHandle);
    EXPECT_GT(shot->mPosition.x, 0.1f) << "turning towards (20, 0) (it flew along x = 0 so far)";
    // The logged call holds thread, function, shot and the target at the time of the call. All
    // three calls name the first target, as the third was made before its answer took effect.
    const std::string call = "call 3 9 " + SimTest::Hex(shot->mHandle) + " " + SimTest::Hex(first->mHandle);
    EXPECT_EQ(std::count(mNeighbours.mScript.mLog.begin(), mNeighbours.mScript.mLog.end(), call), 3);
}

TEST_F(ProjectileTest, AHomingDelayFliesThenHoversThenReAims)
{
    OV::Noun* record = nullptr;
    OV::cAsset* creatureNoun = MakeNoun("Target.Noun", &record);
    record->mHasCombatantComponent = true;
    cGameObject* target = At(creatureNoun, 0.0f, 50.0f, 0.0f);
    cGameObject* shot = At(Noun("Seeker.Noun", -1, -1), 0.0f, 0.0f, 0.0f);
    OV::ProjectileParams& p = shot->mLocomotionData->mProjectileParams;
    p.mSpeed = 10.0f;
    p.mHomingDelay = 0.5f;
    // Used during the delay, before the shot takes its aim from the target.
    p.mDirection = {0.0f, 1.0f, 0.0f};
    LaunchProjectile(*shot, target);
    std::vector<float> speeds;
    for (int tick = 0; tick < 11; ++tick) {
        UpdateProjectileMotion(*shot, 0.1f);
        speeds.push_back(Speed(*shot));
    }
    // Half a second along its aim, half a second hovering, then on at full speed.
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_NEAR(speeds[tick], 10.0f, 1e-3f) << tick;
    // The hover leaves a speed of about 0.0001 rather than a true zero, so the check is an upper
    // limit.
    for (int tick = 5; tick < 10; ++tick)
        EXPECT_LE(speeds[tick], 1.0001e-4f) << tick; // hovering (the 1e-8 of the normalisation shrinks it)
    EXPECT_NEAR(speeds[10], 10.0f, 1e-3f);
    EXPECT_NEAR(shot->mLocomotionData->mFlight.mStoredDirection.y, 1.0f, 1e-5f) << "re-aimed at the target";
    EXPECT_NEAR(shot->mPosition.y, 6.0f, 1e-2f) << "five tenths at 10, five hovering, one more tenth at 10";
}

TEST_F(ServerProjectileTest, ALobbedCrystalLandsOnItsEndEvenThroughAWall)
{
    cGameObject* crystal = At(Noun("Crystal.Noun", -1, -1, 0xcd482419u), 0.0f, 0.0f, 0.0f);
    // The lob passes x = 5 at half time, beyond this wall, and must not be stopped by it.
    mPhysics.mWallX = 3.0f;
    // The overlap answer names the crystal itself, which must not count as something it hit.
    mPhysics.mOverlapCreatures = {crystal->mHandle};
    const float target[3] = {10.0f, 0.0f, 0.0f};
    mManager->LobObject(*crystal, target, 2.5f, 0.5f);
    // The clock and the step are moved by the same 250 ms, so the launch time on the clock and the
    // elapsed time given to the update agree.
    Advance(250);
    UpdateProjectileMotion(*crystal, 0.25f);
    EXPECT_NEAR(crystal->mPosition.z, 2.5f, 1e-4f);
    Advance(250);
    UpdateProjectileMotion(*crystal, 0.25f);
    // Compared exactly: the landing puts the crystal on its end point instead of wherever the
    // curve's arithmetic finishes.
    EXPECT_EQ(crystal->mPosition.x, 10.0f);
    EXPECT_EQ(crystal->mPosition.z, 0.0f);
    EXPECT_EQ(crystal->mMovementType, kMoveStopped);
}

TEST_F(ServerProjectileTest, ABouncingShotMakesArcsOfHalfTheApexThenLands)
{
    cRecordingMessageSender sender;
    IGameMessageSender* previous = GetGameMessageSender();
    // The sender is a local, so the previous one is put back before this test can return normally;
    // a later message would otherwise reach a destroyed object.
    SetGameMessageSender(&sender);
    ASSERT_NE(OV::AssetCatalog::CreateAsset("bounce_effect.ServerEventDef"), nullptr);
    // A level volume of radius 0 makes the shot a point that meets the ground exactly at z = 0. It
    // has no volume for creatures.
    cGameObject* shot = At(Noun("Bouncer.Noun", -1, 0.0f), 0.0f, 0.0f, 0.0f);
    // Two bounces at a factor of 0.5 from an apex of 2 give arcs of 1 and 0.5, after which the
    // shot lands.
    LaunchLobbed(*shot, {10.0f, 0.0f, 0.0f}, 2.0f, 0.5f, 0.0f, true, 2, 0.5f, false);
    std::vector<float> apexes;
    // The limit of 200 ticks, four seconds in all, ends the test even if the shot never lands.
    for (int tick = 0; tick < 200 && shot->mMovementType == kMoveLobbed; ++tick) {
        const float apex = shot->mLocomotionData->lobParams.mApexHeight;
        Advance(20);
        UpdateProjectileMotion(*shot, 0.02f);
        // A bounce starts a new curve with a lower apex, so a changed apex marks one bounce.
        if (shot->mLocomotionData->lobParams.mApexHeight != apex)
            apexes.push_back(shot->mLocomotionData->lobParams.mApexHeight);
    }
    SetGameMessageSender(previous);
    EXPECT_EQ(apexes, (std::vector<float>{1.0f, 0.5f}));
    EXPECT_EQ(shot->mMovementType, kMoveStopped);
    EXPECT_TRUE(shot->mLocomotionData->mFlight.mGeometryHit);
    EXPECT_NEAR(shot->mPosition.z, 0.0f, 1e-4f);
    ASSERT_EQ(sender.mEvents.size(), 2u) << "one bounce effect per bounce";
    EXPECT_EQ(sender.mEvents[0].mObjectId, shot->mHandle);
    EXPECT_EQ(sender.mEventPlayers[0], 255);
}

TEST_F(ServerProjectileTest, AGroundShotStopsAtTheGroundPointAheadOfAWall)
{
    cGameObject* shot = At(Noun("Roller.Noun", -1, -1), 5.0f, 0.0f, 0.0f);
    // The shot already stands at x = 5, where the wall's normal begins, so its first step meets
    // ground too steep to follow.
    mPhysics.mWallX = 5.0f;
    shot->mMovementType = kMoveGroundFollowing;
    shot->mLinearVelocity = {4.0f, 0.0f, 0.0f};
    UpdateProjectileMotion(*shot, 0.5f);
    const cProjectileFlight& f = shot->mLocomotionData->mFlight;
    EXPECT_TRUE(f.mGeometryHit);
    EXPECT_EQ(shot->mPosition.z, 0.0f);
    EXPECT_EQ(shot->mPosition.x, f.mHitPoint.x);
    // The normal is nearly level, a case where a division along the slope could fail to give a
    // number.
    EXPECT_FALSE(std::isnan(shot->mPosition.x));

    cGameObject* roller = At(Noun("Flat.Noun", -1, -1), 0.0f, 0.0f, 0.0f);
    roller->mMovementType = kMoveGroundFollowing;
    roller->mLinearVelocity = {4.0f, 0.0f, 0.0f};
    // 4 * 0.5 = 2 units over flat ground, short of the wall that still stands at 5.
    UpdateProjectileMotion(*roller, 0.5f);
    EXPECT_NEAR(roller->mPosition.x, 2.0f, 1e-4f);
    // If the velocity were worked out as distance over time, this step would divide by zero.
    UpdateProjectileMotion(*roller, 0.0f);
    EXPECT_NEAR(roller->mLinearVelocity.x, 4.0f, 1e-4f) << "a step of no time keeps the velocity";
}

TEST_F(ServerProjectileTest, CreatureHitsTakeTheFirstCandidateThatPassesTheFilter)
{
    OV::cAsset* creatureNoun = Noun("Beast.Noun", -1, -1);
    cGameObject* owner = At(creatureNoun, 0.0f, -1.0f, 0.0f);
    owner->mTeam = 2; // of the enemy's team: only being the owner keeps it safe
    cGameObject* enemy = At(creatureNoun, 4.0f, 0.0f, 0.0f);
    enemy->mTeam = 2;
    // A creature volume and no level volume, so only creature sweeps and overlaps can stop the
    // bolt.
    OV::cAsset* boltNoun = Noun("Bolt.Noun", 0.3f, -1);
    struct Case
    {
        bool piercing;
        float expectedX;
    } cases[] = {{false, 4.0f}, {true, 1.0f}};
    for (const Case& c : cases) {
        cGameObject* bolt = At(boltNoun, 0.0f, 0.0f, 1.5f);
        bolt->mOwnerID = owner->mHandle;
        bolt->mMovementType = kMoveStraight;
        bolt->mLinearVelocity = {10.0f, 0.0f, 0.0f};
        bolt->mLocomotionData->mProjectileParams.mPiercing = c.piercing;
        // Takes the ground out of the test, leaving the creature hit as the one reason to stop.
        bolt->mLocomotionData->mProjectileParams.mIgnoreGroundCollide = true;
        // The owner comes first in the sweep and is passed over.
        mPhysics.mSweepCreatures = {cSweepHit{owner->mHandle, {0.5f, 0.0f, 0.0f}, {}},
                                    cSweepHit{enemy->mHandle, {4.0f, 0.0f, 0.2f}, {}}};
        // The step covers 10 * 0.1 = 1 unit, so a piercing bolt ends at 1. The other is placed at
        // the reported hit at 4, which the scripted sweep returns however short the move is.
        UpdateProjectileMotion(*bolt, 0.1f);
        const cProjectileFlight& f = bolt->mLocomotionData->mFlight;
        EXPECT_TRUE(f.mCreatureHit) << c.piercing;
        EXPECT_EQ(f.mHitObject, enemy->mHandle);
        EXPECT_EQ(f.mHitPoint.x, 4.0f);
        // The scripted hit has z = 0.2; the recorded point takes the bolt's 1.5 instead.
        EXPECT_EQ(f.mHitPoint.z, 1.5f) << "the shot's own height";
        EXPECT_FLOAT_EQ(bolt->mPosition.x, c.expectedX) << "a piercing shot flies on";
    }

    // A creature already overlapping the shot is hit where the shot is.
    mPhysics.mSweepCreatures.clear();
    // With the sweep list empty, the overlap is what can produce a hit, and no path point exists
    // to report.
    mPhysics.mOverlapCreatures = {enemy->mHandle};
    cGameObject* bolt = At(boltNoun, 3.9f, 0.0f, 1.0f);
    cProjectileHit hit{};
    ASSERT_TRUE(TestCreatureHit(*bolt, {1.0f, 0.0f, 0.0f}, hit));
    EXPECT_EQ(hit.mHandle, enemy->mHandle);
    EXPECT_EQ(hit.mPoint[0], 3.9f);
    // The enemy still overlaps the bolt, so the flag alone turns the hit off.
    bolt->mLocomotionData->mProjectileParams.mIgnoreCreatureCollide = true;
    EXPECT_FALSE(TestCreatureHit(*bolt, {1.0f, 0.0f, 0.0f}, hit));
}

TEST_F(ProjectileTest, AStraightShotStopsWhereItExpectedTheLevelEvenInAClient)
{
    cGameObject* bolt = At(Noun("Bolt.Noun", -1, 0.0f), 0.0f, 0.0f, 1.0f);
    OV::ProjectileParams& p = bolt->mLocomotionData->mProjectileParams;
    // From z = 1, falling 0.8 per unit flown, the line meets the ground after 1 / 0.8 = 1.25
    // units, at x = 0.6 * 1.25 = 0.75.
    p.mDirection = {0.6f, 0.0f, -0.8f};
    p.mRange = 10.0f;
    // Needs the direction and the range already set: it finds the meeting point with the level
    // once, before the flight, and stores it.
    PrepareStraightFlight(*bolt);
    const OV::cOVVector3& expected = bolt->mLocomotionData->mExpectedGeoCollision;
    EXPECT_NEAR(expected.x, 0.75f, 1e-5f) << "the range's line meets the ground at z = 0";
    EXPECT_EQ(expected.z, 0.0f);
    bolt->mMovementType = kMoveStraight;
    bolt->mLinearVelocity = {6.0f, 0.0f, -8.0f};
    UpdateProjectileMotion(*bolt, 0.05f);
    EXPECT_FALSE(bolt->mLocomotionData->mFlight.mGeometryHit) << "half a unit flown, the ground still ahead";
    // Another full unit makes 1.5 flown, beyond the 1.25 to the ground, so the shot is set back on
    // the stored point.
    UpdateProjectileMotion(*bolt, 0.1f);
    EXPECT_TRUE(bolt->mLocomotionData->mFlight.mGeometryHit);
    EXPECT_NEAR(bolt->mPosition.x, 0.75f, 1e-5f);
    EXPECT_EQ(bolt->mPosition.z, 0.0f);
}

TEST_F(ProjectileTest, BallisticAndOrbitingFlights)
{
    cGameObject* rock = At(Noun("Rock.Noun", -1, -1), 0.0f, 0.0f, 10.0f);
    rock->mMovementType = kMoveBallistic;
    rock->mLinearVelocity = {1.0f, 0.0f, 0.0f};
    // Gravity of 9.8 changes the velocity first: 9.8 * 0.5 = 4.9. The new velocity then moves the
    // rock by 4.9 * 0.5 = 2.45, not by the average of old and new.
    UpdateProjectileMotion(*rock, 0.5f);
    EXPECT_FLOAT_EQ(rock->mLinearVelocity.z, -4.9f);
    EXPECT_FLOAT_EQ(rock->mPosition.z, 10.0f - 2.45f);

    // The speed is along the circle: 2 * 0.5 s = 1 unit of arc, which at radius 2 is an angle of
    // 0.5. At radius 0 there is no angle to compute, and the moon stays above its owner at 3 + 1.5
    // = 4.5.
    struct Case
    {
        float radius;
        V3 expected;
    } cases[] = {{0.0f, {1.0f, 2.0f, 4.5f}}, {2.0f, {1.0f + 2.0f * std::cos(0.5f), 2.0f + 2.0f * std::sin(0.5f), 4.5f}}};
    for (const Case& c : cases) {
        OV::Noun* record = nullptr;
        // The radius goes into the name so that each case makes its own asset.
        OV::cAsset* noun = MakeNoun(("Moon" + std::to_string(int(c.radius)) + ".Noun").c_str(), &record);
        auto* orbit = ArenaRecord<OV::OrbitDef>();
        orbit->mOrbitHeight = 1.5f;
        orbit->mOrbitRadius = c.radius;
        orbit->mOrbitSpeed = 2.0f;
        // Read straight after the orbit record is made, while that record is still the arena's
        // last entry.
        record->mOrbit.SetOffset(mArena.back());
        cGameObject* owner = At(Noun(("Planet" + std::to_string(int(c.radius)) + ".Noun").c_str(), -1, -1), 1.0f,
                                2.0f, 3.0f);
        cGameObject* moon = At(noun, 2.0f, 2.0f, 3.0f);
        // The orbit's centre is found through the owner's handle, so it must be set before the
        // update.
        moon->mOwnerID = owner->mHandle;
        moon->mMovementType = kMoveOrbit;
        UpdateProjectileMotion(*moon, 0.5f);
        EXPECT_NEAR(moon->mPosition.x, c.expected.x, 1e-4f) << c.radius;
        EXPECT_NEAR(moon->mPosition.y, c.expected.y, 1e-4f) << c.radius;
        EXPECT_NEAR(moon->mPosition.z, c.expected.z, 1e-4f) << c.radius;
    }
}

} // namespace
