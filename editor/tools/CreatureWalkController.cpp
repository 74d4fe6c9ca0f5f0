/*
 * Moves one creature's position, heading and look point over time and finds its ground with a
 * vertical ray. SetTarget and SetHeading store goals; Update steps the current values towards them
 * and hands the results to the creature, so it does nothing until Attach has given it a creature
 * and a ground. mPosition and mHeading are the controller's own state: ground height and hover go
 * to the creature but are not written back to mPosition. The look point runs through two fields,
 * mLookTarget for where it should go and mLookGoal for the stepped value. Angles are radians, and
 * heading 0 faces -y.
 */
#include "editor/tools/CreatureWalkController.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "animation/runtime/creatures/CreatureAnimLookup.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kQuarterTurn = kPi / 4;
constexpr float kRayHeight = 500.0f;
constexpr float kLookBehind[3] = {0, -1.5f, 0.5f};
constexpr float kLookAway[3] = {0, -10, 1};
constexpr uint32_t kCreatureFlagBit = 0x80;
constexpr float kNearTarget = 0.1f;
constexpr float kLookBlend = 0.15f;
constexpr float kLookDistance = 5.0f;
const float kFlatZero = std::ldexp(1.0f, -16);

float Length(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// v / |v|, unless v is the zero vector.
void NormaliseUnlessZero(float v[3])
{
    const float length = Length(v);
    if (length == 0)
        return;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

// Rotation by q (x, y, z, w) of v.
void Rotate(const float q[4], const float v[3], float out[3])
{
    // q must have unit length, otherwise the result is scaled as well as turned.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // t = 2 (q.xyz x v); out = v + w t + q.xyz x t
    const float t[3] = {2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])};
    out[0] = v[0] + w * t[0] + (y * t[2] - z * t[1]);
    out[1] = v[1] + w * t[1] + (z * t[0] - x * t[2]);
    out[2] = v[2] + w * t[2] + (x * t[1] - y * t[0]);
}

// A turn about z, counterclockwise seen from above. A heading of pi/2 gives (0, 0, 0.707, 0.707),
// which turns the forward direction (0, -1, 0) into (1, 0, 0).
void HeadingQuaternion(float heading, float q[4])
{
    q[0] = 0;
    q[1] = 0;
    q[2] = std::sin(heading * 0.5f);
    q[3] = std::cos(heading * 0.5f);
}

} // namespace

cModelWorldGround::cModelWorldGround(cModelWorld* world, cModelWorldManager* manager) : mpWorld(world)
{
    // Without a manager, or with a bit outside 0 to 63, the mask stays 0 and CastGround reports no
    // hit; the range test also keeps the shift defined.
    const int32_t bit = manager ? manager->GetTagBit(kWalkGroundTag, "walkGround") : -1;
    if (bit >= 0 && bit < 64)
        mTagMask = uint64_t(1) << bit;
}

bool cModelWorldGround::CastGround(const float start[3], const float end[3], float hit[3])
{
    if (!mpWorld || !mTagMask)
        return false;
    ModelFilter filter;
    filter.includeTags = mTagMask;
    float t = 0;
    if (mpWorld->PickRayDetailed(start, end, &t, hit, nullptr, filter, nullptr, nullptr) == kNoModel)
        return false;
    return true;
}

cCreatureWalkController::~cCreatureWalkController()
{
    Detach();
}

int32_t cCreatureWalkController::Release()
{
    // The count starts at 0, so the creator has to call AddRef before handing the controller on.
    if (--mRefCount > 0)
        return mRefCount;
    mRefCount = 0;
    delete this;
    return 0;
}

void cCreatureWalkController::Attach(ICreatureAnimTracks* creature, IWalkGround* ground)
{
    mpGround = ground;
    // The new creature is counted before the old one is released, so attaching the same creature
    // again cannot drop its last reference.
    if (creature)
        creature->AddRef();
    if (mpCreature)
        mpCreature->Release();
    mpCreature = creature;
    mFlags = 0;
}

void cCreatureWalkController::Detach()
{
    mpGround = nullptr;
    if (mpCreature)
    {
        // The member is cleared before the release, so code that runs inside Release no longer
        // finds the creature here.
        ICreatureAnimTracks* creature = mpCreature;
        mpCreature = nullptr;
        creature->Release();
    }
}

bool cCreatureWalkController::IsBusy() const
{
    if (mpCreature && mpCreature->HasActiveAction())
        return true;
    // mbBusy starts at 1: a new controller reports busy until its owner stores 0.
    return mbBusy != 0;
}

void cCreatureWalkController::SetTarget(const float point[3], bool apply, bool flatten)
{
    // The unclamped point is kept as well, because Update turns the look towards it even when it
    // lies outside the walk radius.
    for (int i = 0; i < 3; ++i)
        mRequestedTarget[i] = mTarget[i] = point[i];
    const float length = Length(point);
    // The length includes z and the flattening comes afterwards. Point (3, 4, 12) has length 13,
    // is scaled by 5/13 to (1.15, 1.54, 4.62) and flattened to (1.15, 1.54, 0).
    if (length > kWalkRadius)
        for (int i = 0; i < 3; ++i)
            mTarget[i] = point[i] * kWalkRadius / length;
    if (flatten)
        mTarget[2] = 0;
    if (!apply)
        return;
    for (int i = 0; i < 3; ++i)
        mPosition[i] = mTarget[i];
    if (!mpCreature)
        return;
    float placed[3] = {mTarget[0], mTarget[1], mTarget[2]};
    // The ground height goes into the copy for the creature; mPosition keeps z = 0. If the ray
    // misses, the creature is placed at z = 0 too.
    if (flatten && mpGround)
    {
        const float start[3] = {placed[0], placed[1], kRayHeight};
        const float end[3] = {placed[0], placed[1], -kRayHeight};
        float hit[3];
        if (mpGround->CastGround(start, end, hit))
            placed[2] = hit[2];
    }
    mpCreature->SetPosition(placed);
    mpCreature->RefreshPose(1);
}

void cCreatureWalkController::SetCreatureHeading(float heading)
{
    if (!mpCreature)
        return;
    float q[4];
    HeadingQuaternion(heading, q);
    mpCreature->SetOrientation(q);
}

void cCreatureWalkController::SetHeading(float angle, bool apply)
{
    mTargetHeading = angle;
    if (!apply)
        return;
    mHeading = angle;
    SetCreatureHeading(angle);
}

void cCreatureWalkController::SetFollowMode(bool follow)
{
    if (mpCreature)
    {
        if (follow)
        {
            mpCreature->SetLookMode(2);
            // The look point is reset on the change into follow mode, so repeated calls do not
            // make it jump back.
            if (!mbFollowMode)
                ResetLookTarget();
        }
        else
        {
            mpCreature->SetLookMode(1);
            mpCreature->SetLookPoint(kLookAway);
        }
    }
    mbFollowMode = follow;
}

void cCreatureWalkController::RotateByCreature(const float v[3], float out[3]) const
{
    // The identity rotation, used when no creature is attached.
    float q[4] = {0, 0, 0, 1};
    if (mpCreature)
        mpCreature->GetOrientation(q);
    Rotate(q, v, out);
}

void cCreatureWalkController::ResetLookTarget()
{
    if (!mpCreature)
        return;
    float position[3], offset[3];
    mpCreature->GetPosition(position);
    RotateByCreature(kLookBehind, offset);
    for (int i = 0; i < 3; ++i)
        mLookTarget[i] = mLookGoal[i] = position[i] + offset[i];
}

void cCreatureWalkController::SetCreatureFlag(uint8_t value)
{
    if (!mpCreature)
        return;
    mpCreature->SetControllerByte(value);
    const uint32_t flags = mpCreature->GetFlagWord();
    mpCreature->SetFlagWord(value ? flags | kCreatureFlagBit : flags & ~kCreatureFlagBit);
}

bool cCreatureWalkController::IsFiniteVector(const float v[3])
{
    for (int i = 0; i < 3; ++i)
        if (v[i] != 0.0f && !std::isnormal(v[i]))
            return false;
    return true;
}

float cCreatureWalkController::SignedAngleAboutZ(const float u[3], const float v[3])
{
    // From (0, 1) to (1, 0) the cross product is -1 and the dot product 0, so atan2 gives -pi/2
    // and the result is +pi/2. The orbit look relies on this sign when it rebuilds x from the sine
    // and y from the cosine.
    const float cross = u[0] * v[1] - u[1] * v[0];
    const float dot = u[0] * v[0] + u[1] * v[1];
    return -std::atan2(cross, dot);
}

void cCreatureWalkController::Update(float elapsedMs)
{
    if (!mpCreature || !mpGround)
        return;
    const float dt = elapsedMs * 0.001f;

    // 1. How much the current animation lets the creature move.
    float pace = 1, turn = 1;
    uint32_t animId = 0;
    float animTime = 0;
    const bool playing = mpCreature->GetCurrentAnimation(animId, animTime);
    if (ICreatureAnimLookup* manager = CurrentCreatureAnimLookup(); manager && playing)
    {
        const cCreatureAnimation* record = manager->FindAnimation(animId);
        if (record && !record->mbAllowsMovement)
        {
            pace = turn = 0;
            ResetLookTarget();
        }
        // This test comes second, so for an animation that both forbids and paces movement the
        // progress replaces the zero set above.
        if (manager->PacesMovement(animId))
        {
            float part = 0, total = 0;
            // Progress stays 0, which holds the creature still, when none is reported or the total
            // is not positive. Part 30 of 120 gives 0.25, a quarter of the normal speed.
            float progress = 0;
            if (mpCreature->GetProgress(animTime, part, total) && total > 0)
                progress = std::clamp(part / total, 0.0f, 1.0f);
            pace = turn = progress;
        }
    }

    // 2. Walk and turn.
    float moved[3];
    // At the default speed of 2.5, a 16 ms frame at full pace allows a step of 0.04 units.
    MoveTowards(mPosition, mTarget, mWalkSpeed * pace * dt, moved);
    const float length = Length(moved);
    for (int i = 0; i < 3; ++i)
        mPosition[i] = length > kWalkRadius ? moved[i] * kWalkRadius / length : moved[i];
    mHeading = StepAngleTowards(mHeading, mTargetHeading, mTurnRate * turn * dt);

    // 3. The look goal.
    float a[3], g[3];
    for (int i = 0; i < 3; ++i)
    {
        // Both directions are taken from the position just reached, so walking alone already
        // changes them.
        a[i] = mLookTarget[i] - mPosition[i];
        g[i] = mLookGoal[i] - mPosition[i];
    }
    NormaliseUnlessZero(a);
    NormaliseUnlessZero(g);
    if (mbOrbitLook)
    {
        const float up[3] = {0, 1, 0};
        const float theta = StepAngleTowards(SignedAngleAboutZ(up, g), SignedAngleAboutZ(up, a), 10 * dt);
        mLookGoal[0] = mPosition[0] + std::sin(theta) * kLookDistance;
        mLookGoal[1] = mPosition[1] + std::cos(theta) * kLookDistance;
        mLookGoal[2] = mPosition[2];
    }
    else
    {
        float stepped[3];
        // The direction moves in a straight line between unit vectors and is not normalised again
        // here; the next frame does that before it steps on.
        MoveTowards(g, a, 2 * dt, stepped);
        for (int i = 0; i < 3; ++i)
            mLookGoal[i] = mPosition[i] + stepped[i] * kLookDistance;
    }
    if (mbFollowMode)
    {
        const float down[3] = {0, -1, 0};
        const float flat[3] = {a[0], a[1], 0};
        // phi is the heading that would face the look target, with the same zero and sense as
        // mHeading.
        const float phi = -SignedAngleAboutZ(down, flat);
        const float delta = WrapAngle(WrapAngle(mHeading) - WrapAngle(phi));
        if (std::fabs(delta) > kQuarterTurn)
        {
            float position[3], q[4], offset[3];
            mpCreature->GetPosition(position);
            // The look is held 45 degrees from the heading, on the target's side. With heading 0
            // and the target at +x, phi is 90 degrees and delta -90, so the offset is turned by
            // +45 degrees to (1.06, -1.06, 0.5).
            HeadingQuaternion(mHeading - (delta > 0 ? kQuarterTurn : -kQuarterTurn), q);
            Rotate(q, kLookBehind, offset);
            for (int i = 0; i < 3; ++i)
                mLookGoal[i] = position[i] + offset[i];
        }
    }

    // 4. Place the creature.
    mpCreature->SetPosition(mPosition);
    SetCreatureHeading(mHeading);

    // 5. The look point.
    if (!mpCreature->IsLookCapable(animId) || !mpCreature->IsLookControlOn())
    {
        mpCreature->SetLookPoint(mLookGoal);
        if (mbOrbitLook)
            for (int i = 0; i < 3; ++i)
                mLookTarget[i] = mLookGoal[i];
    }
    else
    {
        float d[3] = {mRequestedTarget[0] - mPosition[0], mRequestedTarget[1] - mPosition[1], 0};
        float direction[3];
        const float dLength = Length(d);
        if (dLength > kNearTarget)
        {
            for (int i = 0; i < 3; ++i)
                direction[i] = d[i] / dLength;
        }
        else
        {
            // Too close to the requested point its direction is unreliable, so the creature's own
            // forward direction is used, or plain -y if its orientation yields unusable numbers.
            const float ahead[3] = {0, -1, 0};
            RotateByCreature(ahead, direction);
            if (!IsFiniteVector(direction))
                for (int i = 0; i < 3; ++i)
                    direction[i] = ahead[i];
        }
        float look[3];
        mpCreature->GetLookPoint(look);
        // Each call covers 15% of the remaining way, whatever the elapsed time.
        for (int i = 0; i < 3; ++i)
            look[i] = (1 - kLookBlend) * look[i] + kLookBlend * (mPosition[i] + direction[i] * kLookDistance);
        // With the creature at z = 0 the height shrinks by a factor of 0.85 a call without soon
        // reaching 0, so values below 2^-16 are set to 0.
        if (std::fabs(look[2]) < kFlatZero)
            look[2] = 0;
        mpCreature->SetLookPoint(look);
        for (int i = 0; i < 3; ++i)
            mLookTarget[i] = mLookGoal[i] = look[i];
    }

    // 6. Stand on the ground.
    if (mbNoGroundTrace)
        return;
    const float start[3] = {mPosition[0], mPosition[1], kRayHeight};
    const float end[3] = {mPosition[0], mPosition[1], -kRayHeight};
    float hit[3];
    if (!mpGround->CastGround(start, end, hit))
        return;
    // The delay runs down only in frames whose ray hits ground; until it has run out the creature
    // stays at mPosition.
    if (mGroundDelay > 0)
    {
        mGroundDelay -= dt;
        return;
    }
    float placed[3];
    mpCreature->GetPosition(placed);
    // The current hover is applied before it is stepped, so the value given to SetHover is seen
    // for one frame. The min and max below stop the step from passing the target.
    placed[2] = hit[2] + mHover;
    mpCreature->SetPosition(placed);
    const float step = mHoverRate * dt;
    if (mHover < mHoverTarget)
        mHover = std::min(mHover + step, mHoverTarget);
    else
        mHover = std::max(mHover - step, mHoverTarget);
}
