// One controller frame (motion tracking to the gait advance) of 1,000 hexapods, beside a plain
// loop that advances the same group phases and moves the same feet along straight lines.
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace LocomotionTest;

namespace {

// Times a herd of hexapods that share one skeleton, each with its own body and controller, against
// a loop over bare phases and foot positions. Herd does all the setup outside the timed loop. In
// both benchmarks the state carries over from one pass to the next, so the creatures keep walking,
// and the rate is given in creatures per second.
constexpr int kCreatures = 1000;

struct Herd
{
    // Bodies point at the skeleton inside this builder, so a Herd must stay where it was built.
    // Being declared first, the builder is also destroyed last.
    SkeletonBuilder builder;
    std::vector<std::unique_ptr<LocomotionBody>> bodies;
    std::vector<std::unique_ptr<cLocomotionController>> controllers;

    Herd()
    {
        Hexapod(builder);
        builder.skeleton.ComputeAttachJoints();
        for (int i = 0; i < kCreatures; ++i)
        {
            auto body = std::make_unique<LocomotionBody>();
            body->skeleton = &builder.skeleton;
            // The skeleton pointer is set before the joints are reset, and the weights are written
            // afterwards so that the reset cannot undo them.
            body->ResetJoints();
            for (LocomotionJointState& j : body->joints)
                j.proceduralWeight = 1;
            body->moveRequest = true;
            auto controller = std::make_unique<cLocomotionController>();
            controller->Initialise(*body);
            bodies.push_back(std::move(body));
            controllers.push_back(std::move(controller));
        }
    }
};

void BM_LocomotionFrame(benchmark::State& state)
{
    Herd herd;
    const float v[3] = {0.3f, 1.5f, 0};
    const float a[3] = {0, 0.2f, 0};
    for (auto _ : state)
    {
        // Controller i always goes with body i, the one it was initialised on.
        for (int i = 0; i < kCreatures; ++i)
            herd.controllers[size_t(i)]->Frame(*herd.bodies[size_t(i)], 1.0f / 30, v, 0.2f, true, 1.0f, a, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_LocomotionFrame)->Unit(benchmark::kMillisecond);

// The reference: each group's phase advanced and each foot moved along a straight line.
void BM_PlainPhaseAndLines(benchmark::State& state)
{
    struct Foot
    {
        float position[3];
        float phaseOffset;
    };
    struct Creature
    {
        float phases[2] = {0, 0};
        Foot feet[6] = {};
    };
    std::vector<Creature> creatures(kCreatures);
    const float v[3] = {0.3f, 1.5f, 0};
    const float dt = 1.0f / 30;
    for (auto _ : state)
    {
        for (Creature& c : creatures)
        {
            for (float& phase : c.phases)
            {
                // Adds 1.2 / 30 = 0.04 a frame, so a cycle takes 25 frames. Subtracting the floor
                // keeps the phase in [0, 1): 0.98 becomes 1.02, then 0.02.
                phase += 1.2f * dt;
                phase -= std::floor(phase);
            }
            for (int f = 0; f < 6; ++f)
            {
                Foot& foot = c.feet[f];
                // Feet 0 to 3 follow phase 0, feet 4 and 5 phase 1.
                const float w = c.phases[f / 4] + foot.phaseOffset;
                // A foot moves against the velocity in the first half of its cycle and along it in
                // the second.
                const float s = (w - std::floor(w)) < 0.5f ? -1.0f : 1.0f;
                for (int k = 0; k < 3; ++k)
                    foot.position[k] += s * v[k] * dt;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_PlainPhaseAndLines)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
