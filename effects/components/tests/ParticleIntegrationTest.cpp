/*
 * Checks the integration of single particles: a fixed start state and a context of drag and
 * downward force go in, and the moved particle and the returned alive flag are compared with known
 * results. The tests cover a short step, a step split into sub-steps, death by age, a registered
 * callback and a collider. Callbacks sit in a registry shared between tests, so the test that
 * fills a slot empties it again.
 */
#include "effects/components/ParticleIntegration.h"

#include <gtest/gtest.h>

using namespace Plexa;

namespace
{

Particle Start()
{
    Particle p;
    p.mLife = 100.0f;
    p.mPosition[0] = 1.0f, p.mPosition[1] = 2.0f, p.mPosition[2] = 3.0f;
    p.mVelocity[0] = 4.0f, p.mVelocity[2] = 5.0f;
    return p;
}

IntegrationContext Gravity(float drag)
{
    IntegrationContext c;
    c.mDrag = drag;
    c.mForce[2] = -9.8f;
    return c;
}

void ExpectState(const Particle& p, const float (&position)[3], const float (&velocity)[3])
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.mPosition[i], position[i], 1e-5f) << i;
        EXPECT_NEAR(p.mVelocity[i], velocity[i], 1e-5f) << i;
    }
}

} // namespace

// Expected values: effects/tests/support/integration_reference.py (numpy, float32).
TEST(ParticleIntegration, InlineOverTenSteps)
{
    Particle p = Start();
    const IntegrationContext c = Gravity(0.5f); // drag x h = 0.025: inline
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(IntegrateParticle(p, 0.05f, c));
    // From a z velocity of 5 the first step gives (5 - 9.8 x 0.05) x (1 - 0.025) = 4.39725: force
    // first, then drag. The position moves by the mean of the old and new velocity.
    ExpectState(p, {2.7669961f, 2.0f, 4.0955682f}, {3.1053193f, 0.0f, -0.3926924f});
    EXPECT_NEAR(p.mAge, 0.5f, 1e-6f);
}

TEST(ParticleIntegration, SubSteppedOverTenSteps)
{
    Particle p = Start();
    const IntegrationContext c = Gravity(2.0f); // drag x h = 0.2: sub-stepped, 1/15 then 1/30
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(IntegrateParticle(p, 0.1f, c));
    // Ten undivided steps would leave the x velocity at 4 x 0.8^10 = 0.43. The two sub-steps scale
    // it by 13/15 x 14/15 = 0.8089 a step, which gives 0.4797.
    ExpectState(p, {2.7601616f, 2.0f, 2.7634957f}, {0.4796769f, 0.0f, -3.2381022f});
}

TEST(ParticleIntegration, AParticleDiesInTheStepItsAgeReachesItsLife)
{
    Particle p = Start();
    p.mLife = 0.3f;
    const IntegrationContext c = Gravity(0.0f);
    EXPECT_TRUE(IntegrateParticle(p, 0.2f, c));
    EXPECT_FALSE(IntegrateParticle(p, 0.1f, c));
    Particle none = Start();
    none.mLife = 0.0f; // a zero life range: dead in its first step
    EXPECT_FALSE(IntegrateParticle(none, 0.01f, c));
}

TEST(ParticleIntegration, GameModesRunTheirSlotAndAnEmptySlotIntegratesAsMode0)
{
    IntegrationContext c = Gravity(0.0f);
    c.mPhysicsMode = 3;
    Particle plain = Start(), moved = Start();
    IntegrationContext zero = Gravity(0.0f);
    IntegrateParticle(plain, 0.1f, zero);
    IntegrateParticle(moved, 0.1f, c);
    EXPECT_EQ(moved.mPosition[2], plain.mPosition[2]);

    // Static, so that the lambda can count without a capture; a capturing lambda would not convert
    // to a function pointer.
    static int calls = 0;
    ASSERT_TRUE(RegisterParticlePhysicsMode(0, [](void* owner, void* particle, float dt) {
        ++calls;
        static_cast<Particle*>(particle)->mPosition[0] = dt * 10.0f;
        return owner != nullptr;
    }));
    int owner = 0;
    c.mOwner = &owner;
    Particle p = Start();
    EXPECT_TRUE(IntegrateParticle(p, 0.5f, c));
    // The callback replaces the built-in motion and gets the whole 0.5 at once: 0.5 x 10 = 5, with
    // no 4 x 0.5 of velocity added.
    EXPECT_EQ(p.mPosition[0], 5.0f);
    EXPECT_EQ(calls, 1);
    RegisterParticlePhysicsMode(0, nullptr);
}

TEST(ParticleIntegration, TheColliderSeesEachSubStepAndMayKill)
{
    struct cFloor final : IParticleCollider
    {
        bool Collide(Particle& particle, const float before[3], float step) override
        {
            ++mSteps;
            mLastStep = step;
            mBeforeZ = before[2];
            return particle.mPosition[2] > 0.0f;
        }
        int mSteps = 0;
        float mLastStep = 0.0f;
        float mBeforeZ = 0.0f;
    } floor;
    IntegrationContext c = Gravity(0.0f);
    c.mPhysicsMode = 1;
    c.mCollider = &floor;
    Particle p = Start();
    EXPECT_TRUE(IntegrateParticle(p, 0.1f, c));
    // Mode 1 sub-steps even without drag: 0.1 is split into 1/15 and the remaining 0.0333.
    EXPECT_EQ(floor.mSteps, 2);
    EXPECT_NEAR(floor.mLastStep, 0.1f - 1.0f / 15.0f, 1e-6f);
    p.mVelocity[2] = -1000.0f;
    EXPECT_FALSE(IntegrateParticle(p, 0.05f, c));
}
