/*
 * Walks a particle through its component's surface bindings after a step and edits its position,
 * velocity and orientation in place. Each binding starts from what the one before it left, so the
 * order of the bindings matters. A bounce may start effects through SpawnEffectAt, and a kill ends
 * the walk at once with false. The short entry point forwards to the full one with null for what
 * it lacks.
 */
#include "effects/world/SurfaceReactions.h"

#include "effects/core/EffectMaths.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsWorld.h"

#include "graphics/core/maths/Transform.h"

namespace Plexa
{

namespace
{

constexpr uint32_t kBounce = 0x1;
constexpr uint32_t kStick = 0x2;
constexpr uint32_t kSlide = 0x4;
constexpr uint32_t kKeepOrientation = 0x10;
constexpr uint32_t kOrient = 0x20;

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A surface with no data gets null instead of a pointer into its neighbour's part of the block.
uint8_t* Part(uint8_t* block, int32_t size, int32_t offset)
{
    return block && size > 0 ? block + offset : nullptr;
}

} // namespace

void SpawnEffectAt(int32_t collection, int32_t index, cEffectsWorld* world, const float position[3], bool hidden,
                   SpawnedEffects* spawned, const Transform* parent, const EffectParams* params)
{
    if (!world)
        return;
    cVisualEffect* effect = world->CreateEffectByIndex(index, collection, params);
    if (!effect)
        return;
    tCountedRef<cVisualEffect> hold(effect);
    Transform placement;
    placement.SetPosition(position);
    effect->SetPlacement(placement);
    if (parent)
        effect->SetParentTransform(*parent);
    effect->SetHidden(hidden);
    // Starting comes last, so that the effect is already placed, parented and hidden or shown when
    // its components start.
    effect->Start(0);
    if (spawned)
        spawned->push_back(hold);
}

bool ReactToSurfacesFull(int32_t collection, cEffectsWorld* world, const std::vector<SurfaceBinding>& bindings,
                         uint8_t* data, uint8_t* aux, float size, const float oldPos[3], float pos[3], float vel[3],
                         float* orientation, bool hidden, SpawnedEffects* spawned, const Transform* parent,
                         const EffectParams* params)
{
    for (const SurfaceBinding& binding : bindings) {
        ISurface* surface = binding.mSurface.Get();
        const SurfaceReference* reference = binding.mReference;
        if (!surface || !reference)
            continue;
        uint8_t* own = Part(data, binding.mDataSize, binding.mDataOffset);
        uint8_t* particle = Part(aux, binding.mAuxSize, binding.mAuxOffset);
        const uint32_t flags = reference->mFlags;
        float normal[3] = {0.0f, 0.0f, 1.0f};
        if (flags & kStick) {
            if (surface->ClosestPoint(pos, pos, normal, orientation, own, particle)) {
                // Velocity into the surface is cancelled and motion away from it kept: (1, 0, -3)
                // on normal (0, 0, 1) gives k = 3 and leaves (1, 0, 0).
                const float k = -Dot(vel, normal);
                if (k > 0.0f)
                    for (int i = 0; i < 3; ++i)
                        vel[i] += k * normal[i];
            }
        } else if (flags & kSlide) {
            surface->Slide(oldPos, pos, vel, orientation, own, particle);
        } else if (flags & kBounce) {
            if (!surface->Collide(reference->mRadius * size, oldPos, pos, normal, own, particle))
                continue;
            const float p = reference->mKillProbability;
            // The values 0 and 1 are settled without a random draw; 0.25 kills when the draw is at
            // most 0.25.
            if (p == 1.0f || (p != 0.0f && p >= RandomUnit())) {
                if (reference->mDeathEffect >= 0)
                    SpawnEffectAt(collection, reference->mDeathEffect, world, pos, hidden, spawned, parent, params);
                return false;
            }
            if (reference->mCollisionEffect >= 0)
                SpawnEffectAt(collection, reference->mCollisionEffect, world, pos, hidden, spawned, parent, params);
            const float vn = Dot(vel, normal);
            const float keep = 1.0f - reference->mTangentialRetention;
            float change[3];
            // The normal part is reversed and scaled by mBounce, the tangential part scaled by
            // mTangentialRetention. Velocity (2, 0, -4) on normal (0, 0, 1) with 0.5 and 0.75 has
            // change (0.5, 0, -6) and leaves (1.5, 0, 2).
            for (int i = 0; i < 3; ++i)
                change[i] = (1.0f + reference->mBounce) * vn * normal[i] + keep * (vel[i] - vn * normal[i]);
            for (int i = 0; i < 3; ++i)
                vel[i] -= change[i];
        } else if (orientation && (flags & kOrient) && !(flags & kKeepOrientation)) {
            // Scratch outputs keep the particle where it is; the orientation alone is wanted.
            float scratch[3], scratchNormal[3];
            surface->ClosestPoint(pos, scratch, scratchNormal, orientation, own, particle);
        }
    }
    return true;
}

bool ReactToSurfaces(int32_t collection, cEffectsWorld* world, const std::vector<SurfaceBinding>& bindings,
                     uint8_t* data, float size, const float oldPos[3], float pos[3], float vel[3], bool hidden,
                     const Transform* parent, const EffectParams* params)
{
    // Without aux data a random-level surface finds no closest point, so it leaves the particle
    // alone here.
    return ReactToSurfacesFull(collection, world, bindings, data, nullptr, size, oldPos, pos, vel, nullptr, hidden,
                               nullptr, parent, params);
}

} // namespace Plexa
