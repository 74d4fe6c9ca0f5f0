/*
 * Advances one particle by a time step and tells the caller whether it still lives. The physics
 * mode selects sub-steps, the context's path hook or a registered game function, and in the
 * remaining cases the amount of drag decides between the two built-in integrators. Both of these
 * age the particle first and leave its position alone when it dies of age.
 */
#include "effects/components/ParticleIntegration.h"

#include <algorithm>

namespace Plexa
{

namespace
{

// Reads neither mAttractor nor mCollider; mode 1 is the one that applies them at any drag.
bool Inline(Particle& p, float h, const IntegrationContext& c)
{
    p.mAge += h;
    if (p.mAge >= p.mLife)
        return false;
    const float damping = 1.0f - c.mDrag * h;
    for (int i = 0; i < 3; ++i) {
        const float v = (p.mVelocity[i] + c.mForce[i] * h) * damping;
        p.mPosition[i] += (p.mVelocity[i] + v) * h * 0.5f;
        p.mVelocity[i] = v;
    }
    return true;
}

bool SubStepped(Particle& p, float h, const IntegrationContext& c)
{
    p.mAge += h;
    if (p.mAge >= p.mLife)
        return false;
    float left = h;
    while (left > 0.0f) {
        // A step of 0.1 runs as 1/15 and then about 0.033.
        const float step = std::min(left, IntegrationContext::kSubStep);
        left -= step;
        const float before[3] = {p.mPosition[0], p.mPosition[1], p.mPosition[2]};
        for (int i = 0; i < 3; ++i)
            p.mPosition[i] += p.mVelocity[i] * step;
        float acceleration[3] = {c.mForce[0], c.mForce[1], c.mForce[2]};
        if (c.mAttractor) {
            const float toPoint[3] = {c.mAttractionPoint[0] - p.mPosition[0], c.mAttractionPoint[1] - p.mPosition[1],
                                      c.mAttractionPoint[2] - p.mPosition[2]};
            if (!AttractorPull(*c.mAttractor, toPoint, c.mAttractionWeight, acceleration))
                return false;
        }
        const float damping = 1.0f - c.mDrag * step;
        for (int i = 0; i < 3; ++i)
            p.mVelocity[i] = (p.mVelocity[i] + acceleration[i] * step) * damping;
        if (c.mCollider && !c.mCollider->Collide(p, before, step))
            return false;
    }
    return true;
}

} // namespace

bool IntegrateParticle(Particle& particle, float h, const IntegrationContext& context)
{
    switch (context.mPhysicsMode) {
    case 1: return SubStepped(particle, h, context);
    case 2:
        if (context.mFollowPath)
            return context.mFollowPath(context.mOwner, particle, h);
        break;
    case 3:
    case 4:
        if (PhysicsModeFunction mode = PhysicsModes()[context.mPhysicsMode])
            return mode(context.mOwner, &particle, h);
        break;
    default: break;
    }
    // Drag 1 with h 0.02 gives 0.02 and stays inline; drag 6 gives 0.12 and is sub-stepped.
    if (context.mDrag * h <= IntegrationContext::kInlineDragLimit)
        return Inline(particle, h, context);
    return SubStepped(particle, h, context);
}

} // namespace Plexa
