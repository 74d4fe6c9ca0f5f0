// Meta particles and their maps and surfaces: the bindings and their per-component and
// per-particle state, placement of new particles on the emission map, colour from the colour
// map, projection onto surfaces at birth, and the collision map's slide, bounce, kill, repel,
// advect and force responses.
//
// A map that says it is world-space is asked in world coordinates: particle-frame points go
// through the particle frame (placement points through the placement first) and the answers
// come back by the inverse transforms.

#include "effects/components/MetaParticles.h"

#include "effects/IMapInfo.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsManager.h"

#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace Plexa
{

namespace
{

// Indices into mMaps. Move tests entry 0 directly before calling CollideWithMap, so the collision
// map has to keep that number.
enum eMap
{
    kCollisionMap = 0,
    kEmissionMap = 1,
    kColourMap = 2,
};

constexpr uint32_t kProjectionBits = 0x2 | 0x4 | 0x8;

float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// Rebuilds the bindings and the two kinds of state behind them: one block shared by the emitter
// and one slot per particle. Everything is cleared first, so an early return leaves no binding or
// state from an earlier description.
void cMetaParticlesRuntime::BindSurfaces()
{
    mBindings.clear();
    mEmitterState.clear();
    mSlotSize = 0;
    mParticleState.clear();
    mFreeSlots.clear();
    mProjection = false;
    mBindingsPrepared = false;
    if (!mDescription || mDescription->mSurfaces.empty() || !mManager)
        return;
    int32_t data = 0, aux = 0;
    bool constraint = false;
    BuildSurfaceBindings(*mManager, mDescription->mSurfaces, mBindings, &data, &aux, &constraint);
    // A negative size would turn into a huge one when converted to size_t, hence the lower bound
    // of zero.
    mEmitterState.assign(size_t(std::max(data, 0)), 0);
    mSlotSize = std::max(aux, 0);
    mProjection = constraint;
}

// Finds the particle's slot in the shared byte array: slot 2 with 16 bytes per slot covers bytes
// 32 to 47 and needs an array of at least 48. The pointer goes stale when mParticleState is
// resized, so it should be fetched again and not stored.
uint8_t* cMetaParticlesRuntime::AuxOf(const MetaParticle& p)
{
    if (p.mSurfaceSlot < 0 || mSlotSize <= 0)
        return nullptr;
    const size_t at = size_t(p.mSurfaceSlot) * size_t(mSlotSize);
    return at + size_t(mSlotSize) <= mParticleState.size() ? mParticleState.data() + at : nullptr;
}

void cMetaParticlesRuntime::InitAux(MetaParticle& p)
{
    uint8_t* aux = AuxOf(p);
    if (!aux)
        return;
    // The cast holds for type 0 children alone; surfaces receive null for other types. Birth
    // creates the child first so that it can be handed over here.
    cVisualEffect* effect =
        p.mChild && mDescription->mChildType == 0 ? static_cast<cVisualEffect*>(p.mChild) : nullptr;
    for (const SurfaceBinding& binding : mBindings)
        if (binding.mSurface && binding.mAuxSize > 0)
            binding.mSurface->InitAux(binding.mReference, aux + binding.mAuxOffset, effect);
}

// Tries the bindings in order and stops at the first surface that yields a point. If none does,
// the position and the oriented flag stay as they were, and Birth falls back to the placement's
// rotation.
void cMetaParticlesRuntime::ProjectOntoSurface(MetaParticle& p, bool& oriented)
{
    const bool wantOrientation = (SecondFlags() & kOriented) != 0;
    uint8_t* aux = AuxOf(p);
    for (const SurfaceBinding& binding : mBindings) {
        if (!binding.mSurface || !binding.mReference || !(binding.mReference->mFlags & kProjectionBits))
            continue;
        float normal[3] = {0.0f, 0.0f, 1.0f};
        uint8_t* data = binding.mDataSize > 0 && !mEmitterState.empty() ? mEmitterState.data() + binding.mDataOffset
                                                                        : nullptr;
        if (!binding.mSurface->ClosestPoint(p.mPosition, p.mPosition, normal, wantOrientation ? p.mOrientation : nullptr,
                                            data, aux && binding.mAuxSize > 0 ? aux + binding.mAuxOffset : nullptr))
            continue;
        // Moves the particle off the surface along its normal; a negative value moves it to the
        // other side.
        const float offset = binding.mReference->mValue;
        if (offset != 0.0f)
            for (int i = 0; i < 3; ++i)
                p.mPosition[i] += normal[i] * offset;
        if (wantOrientation) {
            oriented = true;
            // The placement's rotation replaces the orientation that the surface supplied, while
            // oriented stays true.
            if (SecondFlags() & kPlacementOrientation)
                Matrix3ToQuaternion(p.mOrientation, mPlacement.mRotation, 0.0f);
        }
        return;
    }
}

// Returns false to refuse the birth. The work is done on a copy, so a refused position is left
// unchanged. Without a map the position is accepted as it is.
bool cMetaParticlesRuntime::PlaceOnEmissionMap(float position[3])
{
    IMapInfo* map = mMaps[kEmissionMap];
    if (!map)
        return true;
    const bool world = mMaps.InWorld(kEmissionMap);
    float q[3] = {position[0], position[1], position[2]};
    if (world) {
        mPlacement.ApplyToPoint(q);
        mFrame.ApplyToPoint(q);
    }
    if (!map->Contains(q[0], q[1]))
        return false;
    const float h = map->SampleValue(q);
    const uint32_t flags = Flags();
    if (flags & kMapHeightRange) {
        // The height range takes precedence: when both flags are set, the density test is skipped.
        // Heights equal to a bound are accepted.
        if (h < mHeightRange[0] || h > mHeightRange[1])
            return false;
    } else if (flags & kMapDensity) {
        // The sampled value is a probability, so 0.3 keeps about three births in ten.
        if (!(RandomUnit() < h))
            return false;
    }
    if (flags & kMapHeight)
        q[2] = h + RandomBetween(mEmissionVolume[2], mEmissionVolume[5]);
    if (world) {
        // The inverses run in reverse order, frame first and then placement, to undo the two steps
        // above.
        mFrame.InverseTransformPoint(q);
        mPlacement.InverseTransformPoint(q);
    }
    std::copy(q, q + 3, position);
    return true;
}

void cMetaParticlesRuntime::SampleColourMap(MetaParticle& p)
{
    IMapInfo* map = mMaps[kColourMap];
    if (!map)
        return;
    float q[3] = {p.mPosition[0], p.mPosition[1], p.mPosition[2]};
    if (mMaps.InWorld(kColourMap)) {
        // Birth calls this before it applies the placement to the particle, so the placement has
        // to be applied here. Moving the call later in Birth would apply it twice.
        mPlacement.ApplyToPoint(q);
        mFrame.ApplyToPoint(q);
    }
    if (!map->Contains(q[0], q[1]))
        return;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    map->SampleColor(q, colour);
    // Multiplies the random variation already stored, so Birth must set those factors first.
    // Outside the map they are kept.
    p.mRed *= colour[0];
    p.mGreen *= colour[1];
    p.mBlue *= colour[2];
    p.mAlpha *= colour[3];
}

// Returns false when the particle is to die, and in that case its record is not written. The
// caller checks that the map exists. Advection and force can combine with the later responses, but
// repelling replaces the slide and bounce branches.
bool cMetaParticlesRuntime::CollideWithMap(MetaParticle& p, float step)
{
    IMapInfo* map = mMaps[kCollisionMap];
    const bool world = mMaps.InWorld(kCollisionMap);
    const uint32_t flags = Flags();
    // Everything below happens in the map's space; the results are carried back at the end.
    float q[3] = {p.mPosition[0], p.mPosition[1], p.mPosition[2]};
    float v[3] = {p.mVelocity[0], p.mVelocity[1], p.mVelocity[2]};
    if (world) {
        // Living particles are already past the placement, so the frame alone is applied. The
        // velocity goes through the vector form, which leaves out the translation.
        mFrame.ApplyToPoint(q);
        TransformVector(mFrame, v);
    }
    if (!map->Contains(q[0], q[1]))
        return !(flags & kKillOutsideMap);
    const float strength = mTuning.mMapStrength;
    // Advection replaces the velocity outright, while the force below adds to it in proportion to
    // the step.
    if (flags & kAdvect) {
        float field[3];
        map->SampleVector(q, field);
        for (int i = 0; i < 3; ++i)
            v[i] = field[i] * strength;
    }
    if (flags & kMapForce) {
        float field[3];
        map->SampleVector(q, field);
        for (int i = 0; i < 3; ++i)
            v[i] += field[i] * strength * step;
    }
    if (flags & kRepel) {
        const float speed = std::sqrt(Dot3(v, v));
        // Above speed 10 the probe lies a fixed mLookAhead in front; below that the distance
        // shrinks with speed, and the two agree at 10. With a look-ahead of 2, speed 5 probes 1
        // unit ahead. A particle at rest probes its own position, with no division by zero.
        const float scale = speed > 10.0f ? mTuning.mLookAhead / speed : mTuning.mLookAhead * 0.1f;
        const float probe[3] = {q[0] + v[0] * scale, q[1] + v[1] * scale, q[2] + v[2] * scale};
        if (map->Contains(probe[0], probe[1])) {
            const float clearance = probe[2] - map->SampleValue(probe);
            if (clearance < mTuning.mKillClearance)
                return false;
            if (clearance < mTuning.mRepelClearance) {
                const float depth = mTuning.mRepelClearance - clearance;
                // The push grows with the square of the depth: a repel clearance of 3 and an
                // actual clearance of 1 give depth 2 and a factor of 4.
                const float k = depth * depth * strength * step;
                float push[3];
                map->SampleDirection(probe, push);
                push[2] *= mTuning.mRepelVertical;
                for (float& c : push)
                    c *= k;
                if (!(flags & kParticleWalk)) {
                    for (int i = 0; i < 3; ++i)
                        v[i] += push[i];
                } else {
                    // A walking particle is turned and not pushed: the push is added to the unit
                    // vector of its heading and the angle taken again. The stride and climb limits
                    // avoid dividing by almost nothing.
                    WalkState& walker = p.mWalkers[0];
                    if (walker.mStride > 0.001f)
                        walker.mHeading = std::atan2(push[1] / walker.mStride + std::sin(walker.mHeading),
                                                     push[0] / walker.mStride + std::cos(walker.mHeading));
                    if (walker.mClimb > 0.001f)
                        walker.mPitch =
                            std::acos(std::clamp(std::cos(walker.mPitch) + push[2] / walker.mClimb, -1.0f, 1.0f));
                }
            }
        }
    } else if (mTuning.mRestitution == 0.0f) {
        const float h = map->SampleValue(q);
        if ((flags & kGlueToMap) || q[2] < h) {
            q[2] = h;
            float n[3];
            map->SampleDirection(q, n);
            // Removes just the part of the velocity that points into the surface. With v = (1, 0,
            // -2) and an upright normal, into is 2 and (1, 0, 0) remains; motion away from the
            // surface is kept.
            const float into = std::max(0.0f, -Dot3(v, n));
            for (int i = 0; i < 3; ++i)
                v[i] += n[i] * into;
        }
    } else {
        const float h = map->SampleValue(q);
        if (q[2] < h) {
            const float k = mTuning.mKillProbability;
            // A probability of 1 or more kills without drawing a random number, and 0 or less
            // skips the draw too.
            if (k >= 1.0f || (k > 0.0f && RandomUnit() <= k))
                return false;
            q[2] = h;
            float n[3];
            map->SampleDirection(q, n);
            // With restitution 0.5 and an approach speed of 2 along the normal, vn is -3, so the
            // particle leaves at speed 1.
            const float vn = Dot3(v, n) * (mTuning.mRestitution + 1.0f);
            for (int i = 0; i < 3; ++i)
                v[i] -= n[i] * vn;
        }
    }
    if (world) {
        mFrame.InverseTransformPoint(q);
        InverseTransformVector(mFrame, v);
    }
    std::copy(q, q + 3, p.mPosition);
    std::copy(v, v + 3, p.mVelocity);
    return true;
}

} // namespace Plexa
