/*
 * Prepares shots for flight and finds what they hit. The launch functions fill an object's
 * locomotion data with velocity, jink bytes or a lob curve and set the movement type that the
 * per-tick steps act on. ComputeLobCurve turns a lob's ends, apex and speed into a parabola,
 * LobPosition evaluates it, and RescaleLobForSpeed adjusts it in mid-air. The two hit tests query
 * the physics world with volumes from the projectile definition, and creature candidates also pass
 * a filter that remembers refusals in the shot's hit list.
 */
#include "gameplay/rules/Projectiles.h"

#include "ai/physics/IPhysicsWorld.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/ProjectileMaths.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>
#include <cmath>

namespace Gameplay {

using namespace ProjectileMaths;

namespace {

constexpr V3 kUp{0.0f, 0.0f, 1.0f};
constexpr uint32_t kCreatureGroups = 8;
constexpr uint32_t kLevelGroups = 2;
// Sizes the result arrays on the stack; the loops over them check this bound besides the returned
// count.
constexpr uint32_t kMaxQueryResults = 32;

// Rounds halves away from zero, then limits to a byte: 127.5 becomes 128 and 275 becomes 255.
// Clamping before the cast matters, as converting an out-of-range float to uint8_t is undefined.
uint8_t ClampByte(float value)
{
    const float rounded = std::round(value);
    return uint8_t(std::clamp(rounded, 0.0f, 255.0f));
}

// Setting the reflect counter makes the next step re-read its direction and jink bytes whenever
// the last value it saw differs from 1000. The hit point and the hit list are not cleared.
void ClearHits(cLocomotionData& l)
{
    l.mFlight.mCreatureHit = false;
    l.mFlight.mGeometryHit = false;
    l.mFlight.mHitObject = 0;
    l.reflectedLastUpdate = 1000;
}

IPhysicsWorld* Physics()
{
    return cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent());
}

// The noun's projectile definition, read for the length of the call.
struct cProjectileDefReader
{
    explicit cProjectileDefReader(const cGameObject& object) : mReader(object.mNoun)
    {
        const OV::Noun* noun = mReader.Get();
        // Null when the noun cannot be read or has no projectile definition; callers have to test
        // for it.
        mDef = noun ? noun->mProjectile.Get() : nullptr;
    }
    OV::tAssetReader<OV::Noun> mReader;
    const OV::ProjectileDef* mDef = nullptr;
};

// Overlap (counting into handles) and sweep of one collision volume at the object.
uint32_t OverlapVolume(const OV::CollisionVolumeDef& volume, const cGameObject& object, const V3& centre,
                       uint32_t groups, uint32_t* handles, uint32_t capacity)
{
    IPhysicsWorld* physics = Physics();
    if (!physics)
        return 0;
    const float c[3] = {centre.x, centre.y, centre.z};
    // Shape 0 is a sphere and any other value a box. The box turns with the object and takes half
    // extents, in the order width, length, height.
    if (volume.mShape == 0)
        return physics->OverlapSphere(c, volume.mSphereRadius, groups, handles, capacity, nullptr);
    const float half[3] = {volume.mBoxWidth * 0.5f, volume.mBoxLength * 0.5f, volume.mBoxHeight * 0.5f};
    const float q[4] = {object.mOrientation.x, object.mOrientation.y, object.mOrientation.z, object.mOrientation.w};
    return physics->OverlapBox(c, half, q, groups, handles, capacity, nullptr);
}

// Motion is the whole displacement of the step, so its length bounds the sweep. Without a physics
// world there are simply no hits.
uint32_t SweepVolume(const OV::CollisionVolumeDef& volume, const cGameObject& object, const V3& centre,
                     const V3& motion, uint32_t groups, cSweepHit* hits, uint32_t capacity)
{
    IPhysicsWorld* physics = Physics();
    if (!physics)
        return 0;
    const float c[3] = {centre.x, centre.y, centre.z};
    const float m[3] = {motion.x, motion.y, motion.z};
    if (volume.mShape == 0)
        return physics->SweepSphere(c, volume.mSphereRadius, m, groups, hits, capacity);
    const float half[3] = {volume.mBoxWidth * 0.5f, volume.mBoxLength * 0.5f, volume.mBoxHeight * 0.5f};
    const float q[4] = {object.mOrientation.x, object.mOrientation.y, object.mOrientation.z, object.mOrientation.w};
    return physics->SweepBox(c, half, q, m, groups, hits, capacity);
}

float AttributeOf(cGameObject& object, uint32_t k)
{
    return object.mAttributeData ? GetAttributeValue(*object.mAttributeData, k) : 0.0f;
}

} // namespace

void PrepareStraightFlight(cGameObject& object)
{
    cLocomotionData* l = object.mLocomotionData;
    if (!l)
        return;
    ClearHits(*l);
    // Sweeps the full range once, ahead of time. The impact point stored below spares the straight
    // flight its level query on each tick; mDirection and mRange must be set beforehand.
    const V3 motion = Scale(l->mProjectileParams.mDirection, l->mProjectileParams.mRange);
    cProjectileHit hit{};
    if (TestGeometryHit(object, hit, motion))
        l->mExpectedGeoCollision = {hit.mPoint[0], hit.mPoint[1], hit.mPoint[2]};
}

// Starts a homing flight, even without a target: the flight step then finds none and goes
// straight. The return value is the jink stop distance in tenths of a unit, the third byte of
// mJinkInfo.
uint8_t LaunchProjectile(cGameObject& object, cGameObject* target)
{
    cLocomotionData* l = object.mLocomotionData;
    if (!l)
        return 0;
    OV::ProjectileParams& p = l->mProjectileParams;
    cProjectileFlight& f = l->mFlight;
    ClearHits(*l);
    l->mTargetObjectId = target ? target->mHandle : 0;
    f.mRangeLeft = p.mRange;
    f.mHomingTimer = 0.0f;
    object.mMovementType = kMoveHoming;
    // Eccentricity 0.5 gives amplitude 128 in the low byte, with a random pattern in the byte
    // above. At 0 or less mJinkInfo is left as the caller set it.
    if (p.mEccentricity > 0.0f)
        p.mJinkInfo = uint32_t(ClampByte(p.mEccentricity * 255.0f)) | cGameSimulator::RandomIntCurrent(256) << 8;
    l->mInitialDirection = p.mDirection;
    f.mStoredDirection = p.mDirection;
    if (target) {
        // Measured between centre points, as in the homing step. When both centres coincide there
        // is no direction to normalise, so +y stands in.
        const V3 d = Sub(GetObjectCentrePoint(*target), GetObjectCentrePoint(object));
        const float h = Vector3Length(d);
        const V3 direction = h > 0.0f ? Scale(d, 1.0f / h) : V3{0.0f, 1.0f, 0.0f};
        object.mLinearVelocity = Scale(direction, p.mSpeed);
        // The jink ends when the target is nearer than this. Up to 10 units it is three quarters
        // of the way, beyond that all but 2.5 units: 8 gives 6 and 20 gives 17.5. The byte below
        // holds at most 25.5 units.
        const float stop = 0.25f * h > 2.5f ? h - 2.5f : 0.75f * h;
        p.mJinkInfo |= uint32_t(ClampByte(stop * 10.0f)) << 16;
    } else {
        // Without a target the shot flies level; the flattened direction is stored before
        // PrepareStraightFlight sweeps along it.
        const V3 direction = Normalise({p.mDirection.x, p.mDirection.y, 0.0f});
        object.mLinearVelocity = Scale(direction, p.mSpeed);
        p.mDirection = direction;
        PrepareStraightFlight(object);
    }
    f.mJinkAmplitude = uint8_t(p.mJinkInfo);
    f.mJinkPattern = uint8_t(p.mJinkInfo >> 8);
    f.mJinkStopDistance = float(uint8_t(p.mJinkInfo >> 16)) * 0.1f;
    return uint8_t(p.mJinkInfo >> 16);
}

void LaunchLobbed(cGameObject& object, const OV::cOVVector3& end, float apexHeight, float flightTime, float speed,
                  bool groundCollisionOnly, int32_t bounces, float restitution, bool stopBounceOnCreatures)
{
    cLocomotionData* l = object.mLocomotionData;
    if (!l)
        return;
    OV::cLobParams& lob = l->lobParams;
    object.mMovementType = kMoveLobbed;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    l->lobStartTime = simulator ? simulator->GetTimeMs64() : 0;
    // The arc starts where the object is now, so callers place it first.
    const V3 start = object.mPosition;
    lob.mStartPosition[0] = start.x, lob.mStartPosition[1] = start.y, lob.mStartPosition[2] = start.z;
    lob.mTargetPosition[0] = end.x, lob.mTargetPosition[1] = end.y, lob.mTargetPosition[2] = end.z;
    lob.mLobUpDir = kUp;
    lob.mFlightTime = flightTime;
    lob.mGroundCollisionOnly = groundCollisionOnly;
    lob.mBounceNum = bounces;
    lob.mBounceRestitution = restitution;
    lob.mStopBounceOnCreatures = stopBounceOnCreatures;
    // The curve is built for unmodified speed; the flight step compares against this 0 and applies
    // a current buff on its first tick.
    l->lobPrevSpeedModifier = 0.0f;

    const V3 d = Sub(end, start);
    const float rise = Vector3Dot(kUp, d);
    const V3 horizontal = Sub(d, Scale(kUp, rise));
    const float g = Vector3Length(horizontal);
    // With no horizontal way to cover, the curve parameter runs over a length of 1 instead, so a
    // timed vertical lob still has a speed to divide.
    const float k = g < kProjectileEpsilon ? 1.0f : g;
    // A given speed wins over flightTime: 20 units at speed 10 take 2 s. Without one the time sets
    // the speed, and 20 units in 4 s need 5.
    if (speed > kProjectileEpsilon) {
        lob.mHorizontalSpeed = speed;
        lob.mFlightTime = g < kProjectileEpsilon ? 1.0f : g / speed;
    } else {
        // A flight of no time lands at its end at once (the flight step puts it there).
        lob.mHorizontalSpeed = flightTime > 0.0f ? k / flightTime : 0.0f;
        if (!(flightTime > 0.0f))
            lob.mFlightTime = 0.0f;
    }
    // The caller's apex counts from the higher of the two ends, while the curve wants it from the
    // start: a target 3 units up and an apex of 2 give 5.
    lob.mApexHeight = Vector3Dot(kUp, end) > Vector3Dot(kUp, start) ? apexHeight + (Vector3Dot(kUp, end) - Vector3Dot(kUp, start)) : apexHeight;
    // Reads the ends, up direction, horizontal speed and apex set above, so it must follow them.
    ComputeLobCurve(lob);
    // A vertical lob has no heading, and the object keeps its orientation.
    if (g >= kProjectileEpsilon) {
        const float forward[3] = {horizontal.x / g, horizontal.y / g, horizontal.z / g};
        const float up[3] = {kUp.x, kUp.y, kUp.z};
        float q[4];
        QuaternionFromLookAt(q, forward, up);
        object.mOrientation = {q[0], q[1], q[2], q[3]};
        object.mTransformChanged = true;
    }
}

// Solves y = a x x + b x + c through three points: (0, 0), (1, 1) and (2, 4) give 1, 0, 0. The
// divisor m is, up to its sign, the product of the differences between the x values, so it is 0
// when two of them coincide; the result is then false and all zeros.
bool FitParabola(const float x[3], const float y[3], float& a, float& b, float& c)
{
    const float x1 = x[0], x2 = x[1], x3 = x[2], y1 = y[0], y2 = y[1], y3 = y[2];
    const float m = x3 * x3 * x2 - x3 * x3 * x1 + x2 * x2 * x1 - x2 * x2 * x3 + x1 * x1 * x3 - x1 * x1 * x2;
    if (m == 0.0f) {
        a = b = c = 0.0f;
        return false;
    }
    a = (y3 * x2 - y2 * x3 - y3 * x1 - y1 * x2 + y1 * x3 + y2 * x1) / m;
    b = -((y2 - y3) * x1 * x1 + x3 * x3 * y1 - x2 * x2 * y1 + x2 * x2 * y3 - x3 * x3 * y2) / m;
    c = ((x1 * x1 * x3 - x3 * x3 * x1) * y2 + x2 * x2 * y3 * x1 - x2 * x2 * y1 * x3 - x1 * x1 * y3 * x2 +
         x3 * x3 * y1 * x2) /
        m;
    return true;
}

// Describes the height as a parabola over s, the horizontal way covered, and not over time. A
// change of speed therefore alters how fast s grows but not the shape of the arc.
void ComputeLobCurve(OV::cLobParams& lob)
{
    const V3 start{lob.mStartPosition[0], lob.mStartPosition[1], lob.mStartPosition[2]};
    const V3 end{lob.mTargetPosition[0], lob.mTargetPosition[1], lob.mTargetPosition[2]};
    const V3 d = Sub(end, start);
    const float l = Vector3Dot(lob.mLobUpDir, d);
    const V3 h = Sub(d, Scale(lob.mLobUpDir, l));
    const float distance = Vector3Length(h);
    lob.mPlaneDir = distance > kProjectileEpsilon ? Scale(h, 1.0f / distance) : h;
    lob.mPlaneDirLinearParam = lob.mHorizontalSpeed;
    const float w = lob.mApexHeight;
    if (w == 0.0f) {
        const float xs[3] = {0.0f, distance * 0.5f, distance};
        // A quarter of the rise at half the distance makes the linear term vanish, so the path
        // leaves the start level. A distance of 10 and a rise of -4 pass through -1 at 5, which
        // gives -0.04 s s.
        const float ys[3] = {0.0f, l * 0.25f, l};
        float a, b, c;
        if (FitParabola(xs, ys, a, b, c)) {
            lob.mUpQuadraticParam = a;
            lob.mUpLinearParam = b;
        } else {
            // No horizontal distance: a straight rise over s from 0 to 1.
            lob.mUpQuadraticParam = 0.0f;
            lob.mUpLinearParam = l;
        }
        return;
    }
    // Halfway is right for ends of equal height; otherwise the apex shifts toward the higher end.
    // With distance 10, rise 3 and apex 4 it lies at 10 x (4 - 2) / 3 = 6.67, and the curve then
    // comes to 12 - 9 = 3 at the end.
    float apexDistance = distance * 0.5f;
    // An apex below the rise has no real root: the apex stays halfway.
    if (std::fabs(l) >= kProjectileEpsilon && w * w - l * w >= 0.0f)
        apexDistance = distance * (w - std::sqrt(w * w - l * w)) / l;
    if (apexDistance > kProjectileEpsilon) {
        lob.mUpLinearParam = 2.0f * w / apexDistance;
        lob.mUpQuadraticParam = -w / (apexDistance * apexDistance);
    } else {
        // Straight up and down: the horizontal direction is dropped and s runs from 0 to 1, with
        // the peak w at 0.5.
        lob.mPlaneDir = {0.0f, 0.0f, 0.0f};
        lob.mUpLinearParam = 4.0f * w;
        lob.mUpQuadraticParam = -4.0f * w;
    }
}

// Nothing limits t to the flight time; a later time continues the parabola past the target.
OV::cOVVector3 LobPosition(const OV::cLobParams& lob, float t)
{
    const float s = lob.mPlaneDirLinearParam * t;
    const V3 start{lob.mStartPosition[0], lob.mStartPosition[1], lob.mStartPosition[2]};
    return Add(Add(start, Scale(lob.mPlaneDir, s)),
               Scale(lob.mLobUpDir, lob.mUpLinearParam * s + lob.mUpQuadraticParam * s * s));
}

void RescaleLobForSpeed(float newModifier, float oldModifier, OV::cLobParams& lob, uint64_t& startTimeMs,
                        uint64_t nowMs)
{
    if (!(oldModifier > -1.0f) || !(newModifier > -1.0f))
        return; // a frozen flight keeps its curve
    // From modifier 0 to 0.5 the factor is 1.5: speed 10 becomes 15 and a flight of 3 s becomes 2
    // s.
    const float k = (newModifier + 1.0f) / (oldModifier + 1.0f);
    lob.mHorizontalSpeed *= k;
    const float oldTime = lob.mFlightTime;
    lob.mFlightTime = oldTime / k;
    ComputeLobCurve(lob);
    if (!(oldTime > 0.0f))
        return;
    const double elapsed = double(nowMs >= startTimeMs ? nowMs - startTimeMs : 0);
    // Keeps the fraction of the flight already done. After 1.5 s of 3 s, with the flight now 2 s
    // long, 1000 ms count as elapsed, and both before and after the change the object is 15 units
    // along.
    const uint64_t newElapsed = uint64_t(double(lob.mFlightTime) * (elapsed * 0.001 / double(oldTime)) * 1000.0);
    startTimeMs = nowMs >= newElapsed ? nowMs - newElapsed : 0;
}

// A zero marks the first free slot, so entries sit without gaps. A handle already present is not
// added twice. When all eight slots are taken the result is 8 and the handle is not stored.
uint32_t AddToHitList(uint32_t handle, uint32_t list[8])
{
    uint32_t i = 0;
    for (; i < 8; ++i) {
        if (list[i] == handle)
            return i;
        if (list[i] == 0) {
            list[i] = handle;
            return i;
        }
    }
    return i;
}

// Not a pure test: it may draw a random number and add the candidate to the shot's hit list, so
// call it once per real contact. Without locomotion data nothing passes.
bool PassesHitFilter(cGameObject& candidate, cGameObject& projectile)
{
    cLocomotionData* l = projectile.mLocomotionData;
    if (!l)
        return false;
    uint32_t* list = l->mFlight.mHitList;
    for (uint32_t i = 0; i < 8 && list[i] != 0; ++i)
        if (list[i] == candidate.mHandle)
            return false;
    if (candidate.mAttributeData) {
        const float incorporeal = AttributeOf(candidate, kAttribute_Incorporeal);
        // At 0.25 about one shot in four goes through the creature. The refusal is stored, since
        // otherwise the draw would be repeated on each tick of overlap and a slow shot would
        // nearly always hit in the end.
        if (incorporeal > 0.0f && cGameSimulator::RandomFloat() < incorporeal) {
            AddToHitList(candidate.mHandle, list);
            return false;
        }
        if (AttributeOf(candidate, kAttribute_Intangible) != 0.0f) {
            AddToHitList(candidate.mHandle, list);
            return false;
        }
    }
    // Checked before owner and team, so a shot aimed at its own owner or at a team mate can hit
    // it.
    if (candidate.mHandle == l->mTargetObjectId)
        return true;
    if (candidate.mHandle == projectile.mOwnerID)
        return false;
    const cProjectileDefReader reader(projectile);
    // Without a definition the type counts as 0, which lets through creatures of other teams. An
    // unknown type hits nothing but the target accepted above.
    switch (reader.mDef ? reader.mDef->mTargetType : 0) {
    case 0:
        return candidate.mTeam != projectile.mTeam;
    case 1:
        return candidate.mTeam == projectile.mTeam;
    case 2:
        return true;
    default:
        return false;
    }
}

bool TestCreatureHit(cGameObject& projectile, const OV::cOVVector3& motion, cProjectileHit& hit)
{
    cLocomotionData* l = projectile.mLocomotionData;
    if (!l || l->mProjectileParams.mIgnoreCreatureCollide)
        return false;
    const cProjectileDefReader reader(projectile);
    const OV::CollisionVolumeDef* volume = reader.mDef ? reader.mDef->mCreatureCollisionVolume.Get() : nullptr;
    if (!volume)
        return false;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    const V3 centre = GetObjectBoxCentre(projectile);
    uint32_t handles[kMaxQueryResults];
    // The overlap comes first to catch creatures the volume already touches; the hit point is then
    // the projectile's own position.
    const uint32_t n = OverlapVolume(*volume, projectile, centre, kCreatureGroups, handles, kMaxQueryResults);
    for (uint32_t i = 0; i < n && i < kMaxQueryResults; ++i) {
        cGameObject* candidate = simulator ? simulator->FindObject(handles[i]) : nullptr;
        // The filter stands last in the condition because of its side effects. The first candidate
        // to pass wins, in the order the physics world returns them.
        if (candidate && candidate != &projectile && PassesHitFilter(*candidate, projectile)) {
            hit.mHandle = candidate->mHandle;
            hit.mPoint[0] = projectile.mPosition.x, hit.mPoint[1] = projectile.mPosition.y;
            hit.mPoint[2] = projectile.mPosition.z;
            return true;
        }
    }
    cSweepHit hits[kMaxQueryResults];
    const uint32_t m = SweepVolume(*volume, projectile, centre, motion, kCreatureGroups, hits, kMaxQueryResults);
    for (uint32_t i = 0; i < m && i < kMaxQueryResults; ++i) {
        cGameObject* candidate = simulator ? simulator->FindObject(hits[i].mHandle) : nullptr;
        if (candidate && candidate != &projectile && PassesHitFilter(*candidate, projectile)) {
            hit.mHandle = candidate->mHandle;
            hit.mPoint[0] = hits[i].mPoint[0], hit.mPoint[1] = hits[i].mPoint[1];
            // The height stays that of the projectile, so a shot placed at the hit point does not
            // jump up or down on the creature's body.
            hit.mPoint[2] = projectile.mPosition.z;
            return true;
        }
    }
    return false;
}

// Uses a volume of its own, separate from the one for creatures. On false the hit is left
// unwritten, so callers must not read a point from it.
bool TestGeometryHit(cGameObject& projectile, cProjectileHit& hit, const OV::cOVVector3& motion)
{
    const cProjectileDefReader reader(projectile);
    const OV::CollisionVolumeDef* volume = reader.mDef ? reader.mDef->mOtherCollisionVolume.Get() : nullptr;
    if (!volume)
        return false;
    const V3 centre = GetObjectBoxCentre(projectile);
    uint32_t handles[1];
    // One slot is enough, as the question is just whether the volume already touches the level.
    // Such a hit has handle 0 and lies at the projectile's position.
    if (OverlapVolume(*volume, projectile, centre, kLevelGroups, handles, 1) > 0) {
        hit.mHandle = 0;
        hit.mPoint[0] = projectile.mPosition.x, hit.mPoint[1] = projectile.mPosition.y;
        hit.mPoint[2] = projectile.mPosition.z;
        return true;
    }
    cSweepHit sweep[1];
    if (SweepVolume(*volume, projectile, centre, motion, kLevelGroups, sweep, 1) == 0)
        return false;
    hit.mHandle = sweep[0].mHandle;
    // Here the point is taken whole, height included, unlike the sweep against creatures.
    hit.mPoint[0] = sweep[0].mPoint[0], hit.mPoint[1] = sweep[0].mPoint[1], hit.mPoint[2] = sweep[0].mPoint[2];
    return true;
}

} // namespace Gameplay
