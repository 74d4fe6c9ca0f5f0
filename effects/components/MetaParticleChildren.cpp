// Meta particle children: the component's own transforms, the per-frame transform, colour,
// alpha and size of every particle's child (swirl, loop box, screen fade, orientation modes),
// the hand-over of dying particles along a particle sequence and the death effects.

#include "effects/components/MetaParticles.h"

#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsWorld.h"
#include "effects/world/GlobalEffectSettings.h"

#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace Plexa
{

namespace
{

// The scale test is exact: a frame scaled by even slightly more than 1 does not count as plain.
bool PlainTranslation(const Transform& t)
{
    return t.mScale == 1.0f && !(t.mFlags & Transform::kFlagRotation);
}

// Heading of the axis in the xy plane, in turns and not radians: (0, 1) gives about 0.25.
float HeadingTurns(const float* axis)
{
    return FastAtan2(axis[1], axis[0]) / kTwoPi;
}

} // namespace

// Splits the emitter's transform in one of two ways. With kRigidFrame the local transform goes
// into mFrame and the placement is reset, so living particles are carried along with the emitter.
// Otherwise local becomes the placement used at birth, and mFrame is just the parent.
void cMetaParticlesRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    // Must be read before mFrame is overwritten below, because the orphan test compares the old
    // frame with the new one.
    const bool wasPlain = PlainTranslation(mFrame);
    mParent.Copy(parent);
    if (mDescription && (SecondFlags() & kRigidFrame)) {
        mPlacement = Transform();
        Transform::Compose(mFrame, local, parent);
    } else {
        mPlacement.Copy(local);
        mFrame.Copy(parent);
    }
    // The emitter position is the placement's origin carried through the new frame, so it has to
    // follow both assignments above.
    std::copy(mPlacement.mPosition, mPlacement.mPosition + 3, mEmitterPosition);
    mFrame.ApplyToPoint(mEmitterPosition);
    mBindingsPrepared = false;
    // Orphans are left with the parent they already have while the frame was and still is a pure
    // translation. Once either frame is rotated or scaled they are given the new parent.
    if (!(wasPlain && PlainTranslation(mFrame)))
        for (const tCountedRef<cVisualEffect>& orphan : mOrphans)
            orphan->SetParentTransform(mParent);
}

// Builds the child's transform in the order scale, orientation mode, particle quaternion, rotation
// curves, position. It also writes p.mHeading when smoothing is on, so an additional call in a
// frame would advance the smoothing twice.
void cMetaParticlesRuntime::ChildTransform(MetaParticle& p, float t, float size, const float position[3],
                                           Transform& out)
{
    const MetaParticlesDescription& d = *mDescription;
    const bool oriented = (SecondFlags() & kOriented) != 0;
    out = Transform();
    out.SetScale(size);
    const uint8_t mode = mTuning.mOrientationMode;
    // Modes 2, 3 and 4 align the x, y or z axis with the direction of travel; the other modes turn
    // about z by the stored heading.
    if (mode >= 2 && mode <= 4) {
        const int axis = mode - 2;
        float dir[3];
        const float speed = std::sqrt(p.mVelocity[0] * p.mVelocity[0] + p.mVelocity[1] * p.mVelocity[1] +
                                      p.mVelocity[2] * p.mVelocity[2]);
        if (speed > 0.0001f) {
            for (int i = 0; i < 3; ++i)
                dir[i] = p.mVelocity[i] / speed;
        } else {
            // Slower than the threshold: blend towards the mode's own axis.
            for (int i = 0; i < 3; ++i)
                dir[i] = p.mVelocity[i] * 10000.0f;
            // The velocity part has length speed * 10000 and the axis gets the rest. At speed
            // 0.00005 each has a weight of one half, at rest the axis alone remains, and at the
            // threshold the result meets the normalised velocity without a jump.
            dir[axis] += 1.0f - speed * 10000.0f;
            NormaliseSoft(dir);
        }
        if (oriented) {
            // The particle's quaternion is applied to the whole rotation further down, so the
            // direction is first taken back through its conjugate. Without this the orientation
            // would turn the direction of travel a second time.
            const float inverse[4] = {-p.mOrientation[0], -p.mOrientation[1], -p.mOrientation[2], p.mOrientation[3]};
            float turned[3];
            QuaternionRotateVector3(turned, inverse, dir);
            std::copy(turned, turned + 3, dir);
        }
        Matrix3 basis;
        if (axis == 0)
            AlignX(basis, dir);
        else if (axis == 1)
            AlignY(basis, dir);
        else
            AlignZ(basis, dir);
        out.SetRotation(basis);
        if (mTuning.mHeadingSmoothing > 0.0f) {
            const float h = HeadingTurns(basis.Row(0));
            float heading = h;
            // A newly born particle has no earlier heading and takes the present one without
            // easing.
            if (p.mHeading != kHeadingUnset) {
                float previous = p.mHeading;
                // Shifts the old heading by whole turns until it lies within half a turn of h.
                // From 0.95 to 0.05 it becomes -0.05, so the child turns 0.1 forwards and not 0.9
                // back.
                previous += std::round(h - previous);
                // Closes a fixed share of the gap per call, independent of the frame time: a
                // smoothing of 1 covers one fifteenth, a smoothing of 2 one thirtieth.
                heading = previous + (h - previous) / mTuning.mHeadingSmoothing * (1.0f / 15.0f);
            }
            // The basis already contains heading h, so the remaining difference is what gets
            // added.
            out.PostRotateZ((heading - h) * kTwoPi);
            p.mHeading = heading;
        }
        if (mTuning.mSpinFromTurning != 0.0f) {
            // mSpin is the angle that TurningSpin builds up; it turns the child about the axis
            // that was just aligned.
            if (axis == 0)
                out.RotateX(p.mSpin);
            else if (axis == 1)
                out.RotateY(p.mSpin);
            else
                out.RotateZ(p.mSpin);
        }
    } else {
        out.RotateZ(p.mHeading * kTwoPi);
    }
    if (oriented) {
        Matrix3 q;
        QuaternionToMatrix3(q, p.mOrientation);
        Matrix3 rotation = out.mRotation;
        rotation *= q;
        out.SetRotation(rotation);
    }
    // The curve scales the particle's own factor and the offset is added unscaled, in turns: 0.5 *
    // 0.5 + 0.25 is half a turn. The order y, x, z matters, since rotations about different axes
    // do not commute.
    out.RotateY((p.mRotation[1] * SampleCurve(d.mRotationCurves[1], t) + mTuning.mRotationOffset[1]) * kTwoPi);
    out.RotateX((p.mRotation[0] * SampleCurve(d.mRotationCurves[0], t) + mTuning.mRotationOffset[0]) * kTwoPi);
    out.RotateZ((p.mRotation[2] * SampleCurve(d.mRotationCurves[2], t) + mTuning.mRotationOffset[2]) * kTwoPi);
    float at[3] = {position[0], position[1], position[2]};
    // Waves run on the emitter's elapsed time and not on the particle's age, so particles at one
    // place move together.
    if (!d.mWaves.empty())
        ApplyWaveOffsets(d.mWaves, float(mElapsed), mPlacement.mPosition, at);
    out.SetPosition(at);
}

// Recomputes what is shown from the particle records. Swirl, waves, loop box and edge fade alter
// the child's transform and parameters but leave the particle's stored position alone, so they do
// not feed back into Move.
void cMetaParticlesRuntime::UpdateChildren(float dt, float blend, FrameStatistics* counters)
{
    const MetaParticlesDescription& d = *mDescription;
    const uint32_t second = SecondFlags();
    const float* origin = mPlacement.mPosition;
    for (MetaParticle* p = mParticles.Head(); p; p = p->mNext) {
        float shown[3] = {p->mPosition[0], p->mPosition[1], p->mPosition[2]};
        if (mTuning.mSwirlRate != 0.0f) {
            const float dx = p->mPosition[0] - origin[0], dy = p->mPosition[1] - origin[1];
            // The angle depends on where the particle is, not on time. A rate of 0.5 at height 2
            // above the origin turns it by 1 radian about the vertical axis through the origin.
            const float angle = (second & kSwirlByRadius) ? mTuning.mSwirlRate * std::sqrt(dx * dx + dy * dy)
                                                          : mTuning.mSwirlRate * (p->mPosition[2] - origin[2]);
            const float c = std::cos(angle), s = std::sin(angle);
            shown[0] = origin[0] + dx * c - dy * s;
            shown[1] = origin[1] + dx * s + dy * c;
        }
        // A particle without a lifetime reads its curves at the start instead of dividing by zero.
        const float t = p->mLife > 0.0f ? p->mAge / p->mLife : 0.0f;
        const float size = p->mSize * mSizeMultiplier * SampleCurve(d.mSizeCurve, t);
        Transform child;
        // Runs before the child is tested, so heading smoothing goes on for particles whose child
        // is missing or inactive.
        ChildTransform(*p, t, size, shown, child);
        if (!p->mChild || !p->mChild->IsActive())
            continue;
        const Float3 curve = SampleColorCurve(d.mColorCurve, t);
        float colour[3] = {curve[0] * p->mRed * mColourMultiplier[0], curve[1] * p->mGreen * mColourMultiplier[1],
                           curve[2] * p->mBlue * mColourMultiplier[2]};
        float alpha = p->mAlpha * mAlphaMultiplier * SampleCurve(d.mAlphaCurve, t);
        if (second & kLoopBox) {
            float u[3];
            float at[3] = {child.mPosition[0], child.mPosition[1], child.mPosition[2]};
            for (int i = 0; i < 3; ++i) {
                const float lo = mEmissionVolume[i], extent = mEmissionVolume[3 + i] - lo;
                // Wraps the shown position into the box. With lo -1 and extent 2, an offset of 1.5
                // gives f = 1.25, u = 0.25 and a new offset of -0.5. The floor handles negative f
                // as well, and an axis of no extent collapses onto lo.
                const float f = extent != 0.0f ? (at[i] - origin[i] - lo) / extent : 0.0f;
                u[i] = f - std::floor(f);
                at[i] = origin[i] + lo + u[i] * extent;
            }
            child.SetPosition(at);
            // Depth through the box is measured along the placement's y axis, with 0.5 at the
            // centre. For an unrotated placement it equals u[1]; along a diagonal the sum can
            // leave 0 to 1, hence the clamp.
            const float* row = mPlacement.mRotation.Row(1);
            const float depth =
                std::clamp((u[0] - 0.5f) * row[0] + (u[1] - 0.5f) * row[1] + (u[2] - 0.5f) * row[2] + 0.5f, 0.0f, 1.0f);
            if (!d.mLoopBoxColorCurve.empty()) {
                const Float3 c = SampleColorCurve(d.mLoopBoxColorCurve, depth);
                for (int i = 0; i < 3; ++i)
                    colour[i] *= c[i];
            }
            if (!d.mLoopBoxAlphaCurve.empty())
                alpha *= SampleCurve(d.mLoopBoxAlphaCurve, depth);
        }
        const uint8_t alphaSlope = d.mEdgeFade[0], alphaFloor = d.mEdgeFade[1];
        const uint8_t sizeSlope = d.mEdgeFade[2], sizeFloor = d.mEdgeFade[3];
        // With both slopes at zero there is no fade and the floors are ignored.
        if ((alphaSlope != 0 || sizeSlope != 0) && mSettings) {
            float world[3] = {child.mPosition[0], child.mPosition[1], child.mPosition[2]};
            mFrame.ApplyToPoint(world);
            float projected[3];
            ProjectPoint(mSettings->mView.mViewer, world, projected);
            // e is 1 in the middle of the view, 0 where a projected coordinate reaches 1 in
            // magnitude, and negative beyond that, where the floors alone apply.
            const float e = 1.0f - std::max(std::fabs(projected[0]), std::fabs(projected[1]));
            float alphaScale = float(alphaFloor) / 255.0f, sizeScale = float(sizeFloor) / 255.0f;
            if (e > 0.0f) {
                // A slope byte of 51 with floor 0 gives 3.2 * e, so full alpha is reached at e =
                // 0.3125.
                alphaScale = std::min(e * float(alphaSlope) * 16.0f / 255.0f + alphaScale, 1.0f);
                sizeScale = std::min(e * float(sizeSlope) * 16.0f / 255.0f + sizeScale, 1.0f);
            }
            alpha *= alphaScale;
            child.SetScale(child.mScale * sizeScale);
        }
        p->mChild->SetFloatParam(4, &alpha, 1);
        p->mChild->SetFloatParam(5, colour, 3);
        // In this mode mFrame contains the emitter's local transform, while children are given
        // mParent as their parent. The child is therefore carried through mFrame and back through
        // the inverse parent; otherwise the local transform would be lost.
        if (second & kRigidFrame) {
            Transform inverseParent;
            inverseParent.Copy(mParent);
            inverseParent.Invert();
            Transform placed, relative;
            Transform::Compose(placed, child, mFrame);
            Transform::Compose(relative, placed, inverseParent);
            child.Copy(relative);
        }
        p->mChild->SetTransforms(child, mParent);
        // Type 0 children are visual effects and are not updated from here; the other types are
        // stepped and counted by the particle's owner.
        if (d.mChildType > 0) {
            p->mChild->Update(dt, blend, counters);
            if (counters)
                ++(*counters)[FrameStatistics::kActiveComponents];
        }
    }
}

// An effect child reports the transforms it holds. For other children, or none, the particle's
// position without rotation or scale stands in.
void cMetaParticlesRuntime::ReadChildTransforms(const MetaParticle& p, Transform& local, Transform& parent) const
{
    if (p.mChild && mDescription && mDescription->mChildType == 0) {
        const auto* effect = static_cast<const cVisualEffect*>(p.mChild);
        effect->GetTargetTransform(local);
        effect->GetSourceTransform(parent);
        return;
    }
    local = Transform();
    local.SetPosition(p.mPosition);
    parent.Copy(mParent);
}

// Moves a particle to the next component of the sequence. mNext and its description must be set,
// and p must already be off this component's list, because it is linked into the next one at the
// end.
void cMetaParticlesRuntime::HandOver(MetaParticle* p)
{
    cMetaParticlesRuntime& next = *mNext;
    const MetaParticlesDescription& n = *next.mDescription;
    p->mAge = 0.0f;
    // The range belongs to the next component, the scale to this one. A rebirth below draws the
    // life again with the next component's own scale.
    p->mLife = RandomBetween(n.mLife[0], n.mLife[1]) * mLifeScale;
    // The child is replaced when the next component names a different one and wants an effect;
    // otherwise the present child travels on with the particle.
    if (n.mChildIndex >= 0 && n.mChildIndex != mDescription->mChildIndex && n.mChildType == 0) {
        // Read before the old child is released, so that its successor starts where it was.
        Transform local, parent;
        ReadChildTransforms(*p, local, parent);
        if (p->mChild) {
            IComponent* old = std::exchange(p->mChild, nullptr);
            old->Stop(mHardStop);
            if (mDescription->mChildType > 0)
                old->Detach();
            old->Release();
        }
        if (mWorld)
            p->mChild = mWorld->CreateComponent(int32_t(n.mChildType), n.mChildIndex, mCollection, mOwnerParams);
        if (p->mChild) {
            p->mChild->SetTransforms(local, parent);
            if (mObjectParameter)
                p->mChild->SetObjectParam(0, mObjectParameter);
            p->mChild->SetVisible(mVisible);
            p->mChild->Start(mStartArgument);
        }
    }
    // The record keeps its surface slot index only within its own component.
    if (p->mSurfaceSlot >= 0) {
        mFreeSlots.push_back(p->mSurfaceSlot);
        p->mSurfaceSlot = -1;
    }
    if (!next.mRunning)
        next.Start(0);
    if (uint32_t(n.mFlags) & kRebornOnHandOver) {
        // Birth calls CreateChild, which releases whatever mChild holds, so the carried child is
        // lifted out first and put back afterwards.
        IComponent* child = std::exchange(p->mChild, nullptr);
        next.Birth(*p);
        if (p->mChild) {
            // Born again, the particle keeps the child it came with.
            p->mChild->Stop(1);
            if (n.mChildType > 0)
                p->mChild->Detach();
            p->mChild->Release();
        }
        p->mChild = child;
    }
    next.mParticles.PushFront(p);
}

// Starts an effect where the particle died. The particle may disappear afterwards, since the
// effect takes copies of its placement from here and is kept in mOrphans.
void cMetaParticlesRuntime::SpawnDeathEffect(MetaParticle& p, const Transform* childLocal)
{
    if (!mWorld)
        return;
    cVisualEffect* effect = mWorld->CreateEffectByIndex(mTuning.mDeathEffect, mCollection, mOwnerParams);
    if (!effect)
        return;
    tCountedRef<cVisualEffect> hold(effect);
    Transform placement;
    // A child's transform, when given, already includes curves and waves; without it the
    // particle's bare position and orientation are used.
    if (childLocal) {
        placement.Copy(*childLocal);
    } else {
        if (SecondFlags() & kOriented) {
            Matrix3 rotation;
            QuaternionToMatrix3(rotation, p.mOrientation);
            placement.SetRotation(rotation);
        }
        placement.SetPosition(p.mPosition);
    }
    // Both transforms are set before Start, so the effect begins at the place of death.
    effect->SetPlacement(placement);
    effect->SetParentTransform(mParent);
    if (mObjectParameter)
        effect->SetObjectParam(0, mObjectParameter);
    effect->SetHidden(false);
    effect->Start(0);
    // From here on the list holds the effect, and SetTransforms passes parent changes on to it.
    mOrphans.push_back(hold);
}

} // namespace Plexa
