#pragma once
// Moving one particle by a time step, by the description's physics mode: 0 the built-in
// integration (inline while drag x h <= 0.05, else sub-stepped), 1 always sub-stepped, 2 path
// following (through the context's hook), 3 and 4 the game's registered modes (an empty slot
// integrates as 0).
//
// Inline: age += h (dead at its life); v' = (v + force h)(1 - drag h); p += (v + v') h / 2.
// Sub-stepped: age += h (dead at its life), then in steps of at most 1/15 s: p += v step; the
// attractor's pull (when on) joins the force; v = (v + acceleration step)(1 - drag step); then
// the collider (surfaces and the collide map) may change or kill the particle.

#include "effects/components/ParticlePool.h"
#include "effects/core/EffectMaths.h"

#include <cstdint>

namespace Plexa
{

class IParticleCollider
{
public:
    // One sub-step of the particle from before; false kills it.
    virtual bool Collide(Particle& particle, const float before[3], float step) = 0;

protected:
    ~IParticleCollider() = default;
};

struct IntegrationContext
{
    static constexpr float kInlineDragLimit = 0.05f;
    static constexpr float kSubStep = 1.0f / 15.0f;

    uint8_t mPhysicsMode = 0;
    float mDrag = 0.0f;
    float mForce[3] = {0.0f, 0.0f, 0.0f};
    const AttractorSettings* mAttractor = nullptr; // null: no attractor
    float mAttractionPoint[3] = {0.0f, 0.0f, 0.0f};
    float mAttractionWeight = 0.0f;
    IParticleCollider* mCollider = nullptr;
    // Mode 2; null integrates as mode 0.
    bool (*mFollowPath)(void* owner, Particle& particle, float h) = nullptr;
    void* mOwner = nullptr; // handed to the path hook and the game's modes
};

// False when the particle died in the step.
bool IntegrateParticle(Particle& particle, float h, const IntegrationContext& context);

} // namespace Plexa
