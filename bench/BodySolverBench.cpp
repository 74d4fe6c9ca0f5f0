// The body solver on a 64-joint six-legged creature, on its full path (the constraint set
// rebuilt) and on its incremental path, beside a plain loop making the same distance
// projections over the same links; and the jiggle of 32 soft parts beside a plain loop
// integrating as many damped angular springs with the same steps.
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/Jiggle.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace ProceduralAnim;
using namespace SolverTest;

namespace {

// root, a spine of nine joints, and six legs of nine joints each (hip, thigh, shin, ankle, foot
// and four toes): 64 joints; the feet are targeted.
struct SixLegs
{
    RigHandle rig;
    BodyHandle body;
    std::vector<int32_t> feet;

    SixLegs()
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        int32_t spine[9];
        int32_t parent = 0;
        for (int k = 0; k < 9; ++k)
            parent = spine[k] = b.AddPoint("s" + std::to_string(k), parent, 0, -0.2f * float(k + 1), 1, kCapFlagSpin);
        std::vector<int32_t> footIds;
        for (int leg = 0; leg < 6; ++leg)
        {
            const int32_t on = spine[1 + 3 * (leg / 2)];
            const float x = leg % 2 ? -1.0f : 1.0f;
            const float y = -0.2f * float(2 + 3 * (leg / 2));
            int32_t j = b.AddPoint("hip", on, 0.15f * x, y, 1, kCapFlagLimb);
            j = b.AddPoint("thigh", j, 0.35f * x, y, 0.9f, kCapFlagLimb);
            j = b.AddPoint("shin", j, 0.5f * x, y, 0.5f, kCapFlagLimb);
            j = b.AddPoint("ankle", j, 0.55f * x, y, 0.2f, kCapFlagLimb);
            const int32_t foot = b.AddPoint("foot", j, 0.6f * x, y, 0.05f, kCapFlagLimb | kCapFlagFoot);
            footIds.push_back(foot);
            for (int toe = 0; toe < 4; ++toe)
                b.AddPoint("toe", foot, (0.6f + 0.05f * float(toe)) * x, y + 0.05f, 0.02f);
        }
        std::vector<int32_t> index;
        rig = b.Build(&index);
        body = MakeBody(*rig);
        for (int32_t id : footIds)
            feet.push_back(index[size_t(id)]);
        body->solverState.incrementalAllowed = 1;
    }
    void Targets(float phase)
    {
        NewFrame(*body);
        for (size_t k = 0; k < feet.size(); ++k)
        {
            const float* rest = rig->blocks[size_t(feet[k])].position;
            const float p[3] = {rest[0], rest[1] + 0.05f * std::sin(phase + float(k)), rest[2]};
            TargetB(*body, feet[k], p);
        }
    }
};

void BM_SolveFull(benchmark::State& state)
{
    SixLegs c;
    c.body->solverState.incrementalAllowed = 0;
    float phase = 0;
    for (auto _ : state)
    {
        c.Targets(phase += 0.1f);
        benchmark::DoNotOptimize(BodySolver::Solve(*c.body));
    }
}
BENCHMARK(BM_SolveFull);

void BM_SolveIncremental(benchmark::State& state)
{
    SixLegs c;
    float phase = 0;
    c.Targets(phase);
    BodySolver::Solve(*c.body);
    for (auto _ : state)
    {
        c.Targets(phase += 0.1f);
        benchmark::DoNotOptimize(BodySolver::Solve(*c.body));
    }
}
BENCHMARK(BM_SolveIncremental);

// The reference: the same links as index pairs with rest lengths, projected as plain distance
// constraints (both relaxation steps' iteration counts) over an array of particles.
void BM_PlainProjections(benchmark::State& state)
{
    SixLegs c;
    c.Targets(0);
    BodySolver::Solve(*c.body);
    struct Pair
    {
        int32_t a, b;
        float rest;
    };
    std::vector<Pair> pairs;
    auto indexOf = [&](const float* p) {
        for (size_t k = 0; k < c.body->joints.size(); ++k)
            if (p >= c.body->joints[k].solver.particle && p < c.body->joints[k].solver.particle + 3)
                return int32_t(k);
        return int32_t(0);
    };
    for (const BodySolverLink& l : c.body->solverState.links)
        pairs.push_back({indexOf(l.pointA), indexOf(l.pointB), l.restLength});
    std::vector<float> particles;
    for (const CreatureJoint& j : c.body->joints)
        particles.insert(particles.end(), j.solver.particle, j.solver.particle + 3);
    for (auto _ : state)
    {
        for (int it = 0; it < BodySolver::kRelaxIterations + BodySolver::kSecondPassIterations; ++it)
            for (auto p = pairs.rbegin(); p != pairs.rend(); ++p)
            {
                float* a = &particles[size_t(3 * p->a)];
                float* b = &particles[size_t(3 * p->b)];
                const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float q = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                if (q <= 1e-12f)
                    continue;
                const float s = (1 - p->rest / std::sqrt(q)) * 0.25f;
                for (int i = 0; i < 3; ++i)
                {
                    a[i] += d[i] * s;
                    b[i] -= d[i] * s;
                }
            }
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_PlainProjections);

// root and 32 soft parts around it, all left to the jiggle; the root sways.
struct SoftParts
{
    RigHandle rig;
    BodyHandle body;

    SoftParts()
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        for (int k = 0; k < 32; ++k)
        {
            const float a = 6.2831853f * float(k) / 32.0f;
            const int32_t e = b.AddPoint("ear", 0, 0.3f * std::cos(a), 0.3f * std::sin(a), 1.2f);
            b.Spec(e).jigglable = 1;
        }
        rig = b.Build();
        for (size_t k = 1; k < rig->blocks.size(); ++k)
            rig->blocks[k].boneVector[1] = 0.2f;
        PrepareSkeletonJiggle(*rig, true);
        body = MakeBody(*rig);
        body->solverState.jiggleActive = 1;
        for (int k = 0; k < 3; ++k)
        {
            BodySolver::Solve(*body);
            UpdateJiggle(body.get(), 1.0f / 60.0f);
        }
    }
};

void BM_UpdateJiggle(benchmark::State& state)
{
    SoftParts s;
    float phase = 0;
    for (auto _ : state)
    {
        phase += 0.1f;
        JointSolverFields& root = s.body->joints[0].solver;
        root.solvedPosition[0] = 0.1f * std::sin(phase);
        benchmark::DoNotOptimize(UpdateJiggle(s.body.get(), 1.0f / 60.0f));
    }
}
BENCHMARK(BM_UpdateJiggle);

void BM_PlainSprings(benchmark::State& state)
{
    float angle[32][3] = {}, speed[32][3] = {};
    float phase = 0;
    const float h = 1.0f / 60.0f;
    for (auto _ : state)
    {
        phase += 0.1f;
        const float push = 0.1f * std::sin(phase) / (h * h) * 0.11f;
        for (int k = 0; k < 32; ++k)
            for (int i = 0; i < 3; ++i)
            {
                const float a = angle[k][i];
                const float torque = (i == 2 ? push : 0) - (1.6f * std::fabs(a) + 1) * a * 120.0f - 11.5f * speed[k][i];
                speed[k][i] += torque * h;
                angle[k][i] += speed[k][i] * h;
            }
        benchmark::DoNotOptimize(angle);
    }
}
BENCHMARK(BM_PlainSprings);

} // namespace

BENCHMARK_MAIN();
