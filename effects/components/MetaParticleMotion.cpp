// Birth and motion of meta particles: where a particle starts and how fast, its variations and
// child, the cheap or sub-stepped integration under forces, walks, the attractor and paths, the
// spin from turning, and the emitter-wide steering (walkers, aiming at a target point).

#include "effects/components/MetaParticles.h"

#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsWorld.h"

#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace Plexa
{

namespace
{

float Length3(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Heading of a direction in turns, by the fast arc tangent.
float HeadingTurns(const float* axis)
{
    return FastAtan2(axis[1], axis[0]) / kTwoPi;
}

// Treats v as a row vector, so (1, 0, 0) comes out as the matrix's first row. The copy is needed
// because v is overwritten while it is being read.
void RotateByMatrix(float v[3], const Matrix3& m)
{
    const float in[3] = {v[0], v[1], v[2]};
    for (int c = 0; c < 3; ++c)
        v[c] = in[0] * m.m[c] + in[1] * m.m[3 + c] + in[2] * m.m[6 + c];
}

} // namespace

// Fills the record in emitter space, carries it through the placement, then makes the child,
// projects onto surfaces and starts the child last. Returns false when the emission map refuses
// the place, which happens before a child is created.
bool cMetaParticlesRuntime::Birth(MetaParticle& p)
{
    const MetaParticlesDescription& d = *mDescription;
    const uint32_t flags = Flags();
    p.mAge = 0.0f;
    p.mLife = RandomBetween(d.mLife[0], d.mLife[1]) * mLifeScale;

    bool pathBirth = false;
    if (flags & kPathMode) {
        // Keys given at run time take the place of the description's.
        const std::vector<PathKey>& keys = mPositions.empty() ? d.mPathKeys : mPositions;
        p.mPath.mLife = p.mLife;
        // If the path cannot be started, the particle gets an ordinary birth below.
        if (StartOnPath(p.mPath, keys.data(), uint32_t(keys.size()))) {
            pathBirth = true;
            std::copy(p.mPath.mPosition.begin(), p.mPath.mPosition.end(), p.mPosition);
            std::copy(p.mPath.mVelocity.begin(), p.mPath.mVelocity.end(), p.mVelocity);
            p.mLife = p.mPath.mLife;
        }
    }
    float direction[3] = {0.0f, 0.0f, 1.0f};
    float speed = 0.0f;
    if (!pathBirth) {
        const float* lo = mEmissionVolume;
        const float* hi = mEmissionVolume + 3;
        // A source index takes precedence over the ellipsoid flag; the plain box is the fallback.
        if (mTuning.mSourceIndex >= 0)
            RandomPointInRing(p.mPosition, lo, hi, mTuning.mRingTube);
        else if (flags & kEllipsoid)
            RandomPointInInscribedEllipsoid(p.mPosition, lo, hi);
        else
            for (int i = 0; i < 3; ++i)
                p.mPosition[i] = RandomBetween(lo[i], hi[i]);
        if ((flags & (kMapHeight | kMapHeightRange | kMapDensity)) && !PlaceOnEmissionMap(p.mPosition))
            return false;
        speed = RandomBetween(d.mSpeed[0], d.mSpeed[1]) * mEmitStrength;
        for (int i = 0; i < 3; ++i)
            direction[i] = RandomBetween(d.mEmitDirMin[i], d.mEmitDirMax[i]);
        // The small term keeps a zero direction from dividing by zero; such a particle starts at
        // rest. The direction itself stays unnormalised and is passed on to WalkStart.
        const float k = speed / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                          direction[2] * direction[2] + 1e-8f);
        for (int i = 0; i < 3; ++i)
            p.mVelocity[i] = direction[i] * k;
        if (mTuning.mRadialStrength != 0.0f) {
            float away[3];
            for (int i = 0; i < 3; ++i)
                away[i] = p.mPosition[i] - d.mVector11[i];
            const float squared = away[0] * away[0] + away[1] * away[1] + away[2] * away[2];
            // Close to the centre there is no usable outward direction, so the radial speed is
            // left out.
            if (squared > 1e-6f) {
                const float length = std::sqrt(squared);
                for (int i = 0; i < 3; ++i)
                    p.mVelocity[i] += away[i] / length * mTuning.mRadialStrength;
            }
        }
    }
    // An amount of 0.2 gives a factor between 0.8 and 1.2, and 0 gives exactly 1.
    const auto vary = [](float amount) { return RandomBetween(1.0f - amount, 1.0f + amount); };
    p.mSize = vary(mTuning.mSizeVariation);
    p.mAlpha = vary(d.mAlphaVariation);
    p.mRed = vary(d.mColorVariation[0]);
    p.mGreen = vary(d.mColorVariation[1]);
    p.mBlue = vary(d.mColorVariation[2]);
    SampleColourMap(p);
    for (int i = 0; i < 3; ++i) {
        const float amount = mTuning.mRotationAmount[i];
        // Without a random amount the factor is 1, so ChildTransform uses the rotation curve as it
        // stands.
        p.mRotation[i] = amount > 0.0f ? RandomBetween(-amount, amount) : 1.0f;
    }
    if (flags & kSizeByScale)
        p.mSize *= mPlacement.mScale;
    // From here on the position is in the particle frame, where Move also works. The emission and
    // colour maps above apply the placement themselves and so must come before this line.
    mPlacement.ApplyToPoint(p.mPosition);

    // The order matters: InitAux passes the new child to the surfaces, and the projection below
    // reads the state that InitAux sets up.
    CreateChild(p);
    InitAux(p);

    // Starts as no rotation, since the projection may leave the quaternion alone.
    p.mOrientation[0] = p.mOrientation[1] = p.mOrientation[2] = 0.0f;
    p.mOrientation[3] = 1.0f;
    bool oriented = false;
    if (mProjection)
        ProjectOntoSurface(p, oriented);
    // The velocity is turned by the surface's orientation or by the placement, not by both.
    if (oriented) {
        float v[3];
        QuaternionRotateVector3(v, p.mOrientation, p.mVelocity);
        std::copy(v, v + 3, p.mVelocity);
    } else if (mPlacement.mFlags & Transform::kFlagRotation) {
        RotateByMatrix(p.mVelocity, mPlacement.mRotation);
    }
    // Moves the particle ahead by half the first size value, so a size of 2 shifts it about one
    // unit. The speed test protects the division.
    if ((flags & kPushForward) && !pathBirth && speed != 0.0f && !d.mSizeCurve.empty())
        for (int i = 0; i < 3; ++i)
            p.mPosition[i] += p.mVelocity[i] / speed * 0.5f * d.mSizeCurve[0];
    const float h = HeadingTurns(mPlacement.mRotation.Row(0));
    if (mTuning.mOrientationMode == 1 && !oriented)
        for (float& factor : p.mRotation)
            factor += h;
    // ChildTransform then takes the first heading directly instead of easing from an old one.
    if (mTuning.mOrientationMode >= 2 && mTuning.mOrientationMode <= 4)
        p.mHeading = kHeadingUnset;
    else if (!oriented)
        p.mHeading = h;

    if (p.mChild) {
        IComponent& child = *p.mChild;
        if (mObjectParameter)
            child.SetObjectParam(0, mObjectParameter);
        // Overrides are passed on before Start, and -1 in both entries means there is none.
        if (mModelOverride[0] != -1 || mModelOverride[1] != -1)
            child.SetIntParam(0, mModelOverride, 1);
        if (mTextureOverride[0] != -1 || mTextureOverride[1] != -1)
            child.SetIntParam(1, mTextureOverride, 1);
        if (mSelectedFrame != -1)
            child.SetIntParam(2, &mSelectedFrame, 1);
        Transform at;
        at.SetPosition(p.mPosition);
        // The position is relative to mFrame, so that is the parent here. UpdateChildren later
        // gives the child mParent and converts the transform to match.
        child.SetTransforms(at, mFrame);
        if (!mVisible)
            child.SetVisible(false);
        child.Start(0);
    }
    if ((flags & kParticleWalk) && !pathBirth)
        for (int i = 0; i < 2; ++i)
            WalkStart(p.mWalkers[i], d.mWalks[i], direction, (flags & kWalkStartMode) != 0);
    return true;
}

// The particle owns one reference to its child, and an earlier child is released first. Without a
// world, or with a negative child index, the particle simply has none.
void cMetaParticlesRuntime::CreateChild(MetaParticle& p)
{
    if (p.mChild) {
        p.mChild->Release();
        p.mChild = nullptr;
    }
    if (!mWorld || mDescription->mChildIndex < 0)
        return;
    p.mChild = mWorld->CreateComponent(int32_t(mDescription->mChildType), mDescription->mChildIndex, mCollection,
                                       mOwnerParams);
}

// Turns a change of direction into spin. It needs the velocity from before the change and must run
// after p.mVelocity is updated.
void cMetaParticlesRuntime::TurningSpin(MetaParticle& p, const float before[3], float dt) const
{
    const float s = mTuning.mSpinFromTurning;
    if (s == 0.0f)
        return;
    p.mSpin -= mTuning.mSpinDamping * p.mSpin * dt;
    // Vertical part of the cross product of old and new velocity, divided by the old speed. From
    // (2, 0) to (2, 1) it gives 2 / 2 = 1; a turn the other way gives a negative value, and motion
    // in a straight line gives 0.
    float c = p.mVelocity[1] * before[0] - p.mVelocity[0] * before[1];
    const float speed = Length3(before);
    if (speed > 0.0f)
        c /= speed;
    p.mSpin -= s * c * dt;
}

// Advances one particle and returns false when it should die. There are three ways: fully along a
// path, one cheap step, or a loop of short steps for forces and collisions that need them.
bool cMetaParticlesRuntime::Move(MetaParticle& p, float dt)
{
    const MetaParticlesDescription& d = *mDescription;
    const uint32_t flags = Flags();
    const std::vector<PathKey>& keys = mPositions.empty() ? d.mPathKeys : mPositions;
    if (flags & kPathMode) {
        float start[3], startVelocity[3];
        for (int i = 0; i < 3; ++i) {
            start[i] = (d.mSourceBoxMin[i] + d.mSourceBoxMax[i]) * 0.5f;
            startVelocity[i] = d.mSpeed[0] * (d.mEmitDirMin[i] + d.mEmitDirMax[i]) * 0.5f;
        }
        const float before[3] = {p.mVelocity[0], p.mVelocity[1], p.mVelocity[2]};
        // The path keeps its own clock: age and life go in before the call, and the age is read
        // back after it.
        p.mPath.mTime = p.mAge;
        p.mPath.mLife = p.mLife;
        if (!FollowPath(p.mPath, dt, keys, start, startVelocity, Transform()))
            return false;
        p.mAge = p.mPath.mTime;
        std::copy(p.mPath.mPosition.begin(), p.mPath.mPosition.end(), p.mPosition);
        std::copy(p.mPath.mVelocity.begin(), p.mPath.mVelocity.end(), p.mVelocity);
        TurningSpin(p, before, dt);
        return true;
    }
    const float drag = d.mDrag;
    // Drag is applied as 1 - drag * dt, which is close to true decay for small products and would
    // reverse the velocity past 1. A drag of 2 over 0.04 seconds gives 0.08 and is therefore
    // split.
    const bool subStepped =
        (flags & (kCollideSurfaces | kSubStep | kParticleWalk | kAttractorField | kFollowPath)) || drag * dt > 0.05f;
    // A particle that reaches its lifetime dies here without moving again.
    p.mAge += dt;
    if (p.mAge >= p.mLife)
        return false;
    if (!subStepped) {
        const float before[3] = {p.mVelocity[0], p.mVelocity[1], p.mVelocity[2]};
        for (int i = 0; i < 3; ++i) {
            // The position uses the mean of old and new velocity. From rest with acceleration 10,
            // no drag and dt 0.1, v becomes 1 and the particle moves 0.05, the exact result.
            // Surfaces, the collision map and mVector7 act in the loop below and not here.
            const float v = (p.mVelocity[i] + mAcceleration[i] * dt) * (1.0f - drag * dt);
            p.mPosition[i] += (p.mVelocity[i] + v) * dt * 0.5f;
            p.mVelocity[i] = v;
        }
        TurningSpin(p, before, dt);
        return true;
    }
    const bool oriented = (SecondFlags() & kOriented) != 0;
    float remaining = dt;
    while (remaining > 0.0f) {
        // The last step takes whatever is left, which brings remaining to exactly zero and ends
        // the loop.
        const float step = std::min(remaining, kSubStepLength);
        // Kept because the surface reaction is given both ends of the step.
        const float start[3] = {p.mPosition[0], p.mPosition[1], p.mPosition[2]};
        if (flags & kFollowPath) {
            p.mPath.mTime = p.mAge;
            p.mPath.mLife = p.mLife;
            std::copy(p.mPosition, p.mPosition + 3, p.mPath.mPosition.begin());
            std::copy(p.mVelocity, p.mVelocity + 3, p.mPath.mVelocity.begin());
            SeekPath(p.mPath, step, keys, mTuning.mPathParameter, mPlacement);
            std::copy(p.mPath.mPosition.begin(), p.mPath.mPosition.end(), p.mPosition);
            std::copy(p.mPath.mVelocity.begin(), p.mPath.mVelocity.end(), p.mVelocity);
        } else {
            for (int i = 0; i < 3; ++i)
                p.mPosition[i] += p.mVelocity[i] * step;
        }
        // Begun afresh for each step, since the walkers add their offsets to it.
        float a[3] = {mAcceleration[0], mAcceleration[1], mAcceleration[2]};
        if (flags & kParticleWalk)
            for (int w = 0; w < 2; ++w) {
                p.mWalkers[w].mTimer -= step;
                if (p.mWalkers[w].mTimer < 0.0f)
                    WalkStep(p.mWalkers[w], d.mWalks[w]);
                WalkOffset(p.mWalkers[w], a);
            }
        // The common acceleration and the walk offsets are turned with the particle's orientation;
        // mVector7 is added afterwards and keeps its direction in the particle frame.
        if (oriented) {
            float turned[3];
            QuaternionRotateVector3(turned, p.mOrientation, a);
            std::copy(turned, turned + 3, a);
        }
        for (int i = 0; i < 3; ++i)
            a[i] += d.mVector7[i];
        if (flags & kAttractorField) {
            const float toward[3] = {mAttractor[0] - p.mPosition[0], mAttractor[1] - p.mPosition[1],
                                     mAttractor[2] - p.mPosition[2]};
            // The attractor can also end the particle's life.
            if (!AttractorPull(d.mAttractor, toward, mAttractorIntensity, a))
                return false;
        }
        // Taken after the path has steered, so the spin below reflects the turns made by forces
        // and collisions in this step.
        const float before[3] = {p.mVelocity[0], p.mVelocity[1], p.mVelocity[2]};
        for (int i = 0; i < 3; ++i)
            p.mVelocity[i] = (p.mVelocity[i] + a[i] * step) * (1.0f - drag * step);
        if (flags & kCollideSurfaces) {
            const float size =
                mFrame.mScale * p.mSize * SampleCurve(d.mSizeCurve, p.mLife > 0.0f ? p.mAge / p.mLife : 0.0f);
            if (!ReactToSurfacesFull(mCollection, mWorld, mBindings, mEmitterState.empty() ? nullptr : mEmitterState.data(),
                                     AuxOf(p), size, start, p.mPosition, p.mVelocity,
                                     oriented ? p.mOrientation : nullptr, !mVisible, &mOrphans, &mFrame, mOwnerParams))
                return false;
        }
        // The map comes after the surfaces and works on the position and velocity they may have
        // corrected.
        if (mMaps[0] && !CollideWithMap(p, step))
            return false;
        // Last in the step, so that the turn from a bounce counts towards the spin.
        TurningSpin(p, before, step);
        remaining -= step;
    }
    return true;
}

void cMetaParticlesRuntime::AdvanceEmitterWalkers(float dt)
{
    for (int w = 0; w < 2; ++w) {
        WalkState& walker = mEmitterWalkers[w];
        walker.mTimer -= dt;
        // A segment of no length cannot catch up: a bounded number of new segments.
        for (int guard = 0; walker.mTimer < 0.0f && guard < 1000; ++guard)
            WalkStep(walker, mDescription->mWalks[w]);
    }
}

// Turns the placement and sets the emission strength so that a particle of average speed and life
// reaches the target at the end of its life. Drag is not taken into account.
void cMetaParticlesRuntime::AimAtTarget(const float target[3])
{
    const MetaParticlesDescription& d = *mDescription;
    float local[3] = {target[0], target[1], target[2]};
    // The target is brought into the particle frame, where the placement and the acceleration are
    // expressed.
    mFrame.InverseTransformPoint(local);
    const float life = (d.mLife[0] + d.mLife[1]) * 0.5f;
    float to[3];
    for (int i = 0; i < 3; ++i)
        to[i] = local[i] - mPlacement.mPosition[i] - mAcceleration[i] * life * life * 0.5f;
    const float distance = Length3(to);
    float along[3];
    for (int i = 0; i < 3; ++i)
        along[i] = to[i] / (distance + 1e-6f);
    float centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = (d.mEmitDirMin[i] + d.mEmitDirMax[i]) * 0.5f;
    NormaliseSoft(centre);
    Matrix3 toTarget, fromCentre, rotation;
    AlignX(toTarget, along);
    AlignX(fromCentre, centre);
    // The transpose undoes the alignment with the mean emission direction, and the product then
    // carries that direction onto the line to the target.
    Matrix3::Transpose(rotation, fromCentre);
    rotation *= toTarget;
    mPlacement.SetRotation(rotation);
    const float speed = (d.mSpeed[0] + d.mSpeed[1]) * 0.5f;
    // Birth multiplies its speed by this. A distance of 10 with mean speed 2 and mean life 2.5
    // gives a strength of 2. The small term keeps the result finite when speed or life is zero.
    mEmitStrength = distance / (speed * life + 1e-6f);
}

} // namespace Plexa
