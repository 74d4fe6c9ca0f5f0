// Solving a part chain side by side with a plain loop over the same targets:
// - cEditorChain::Solve of a ten-segment limb (each segment docked at its parent's end) ending in
//   two end parts, the chain built once, its root target nudged every pass;
// - a plain loop that spreads the same eleven targets along the root-to-end line and writes them
//   back as part positions (the floor of any solver that moves every node once).

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorChain.h"
#include "editor/parts/EditorRigblock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSegments = 10;

struct Limb
{
    Limb()
    {
        model = new cEditorModel;
        model->AddRef();
        model->SetBoundsWidth(10);
        model->SetMirrorEdits(0);
        cEditorRigblock* parent = nullptr;
        for (int i = 0; i < kSegments + 2; ++i)
        {
            auto* part = new cEditorRigblock;
            part->AddRef();
            part->SetModel(model);
            part->SetFlag(cEditorRigblock::kFlagChainMember, true);
            if (i < kSegments)
                part->SetFlag(cEditorRigblock::kFlagSegment, true);
            else
                part->SetFlag(45, true);
            const float p[3] = {0.3f + 0.1f * float(i < kSegments ? i : kSegments), 0.05f * float(i), 1.0f - 0.08f * float(i)};
            part->SetPosition(p);
            if (parent)
                parent->AddChild(part);
            if (i < kSegments)
                parent = part;
            parts.push_back(part);
            model->AddRigblock(part);
        }
    }
    ~Limb()
    {
        for (cEditorRigblock* part : parts)
            part->Shutdown();
        for (cEditorRigblock* part : parts)
            part->Release();
        model->Release();
    }
    cEditorModel* model = nullptr;
    std::vector<cEditorRigblock*> parts;
};

void BM_ChainSolve(benchmark::State& state)
{
    Limb limb;
    cEditorChain chain;
    chain.Build(limb.parts.front(), true, false);
    float nudge = 0;
    for (auto _ : state)
    {
        nudge = nudge > 0.1f ? 0 : nudge + 0.001f;
        chain.MoveEndTo(chain.mEnds45.front(), 1.4f + nudge, 0.5f, 0.2f);
        chain.Solve();
        benchmark::DoNotOptimize(limb.parts.back()->mPosition[0]);
    }
    chain.Clear();
}
BENCHMARK(BM_ChainSolve);

void BM_PlainTargetLoop(benchmark::State& state)
{
    Limb limb;
    const size_t count = limb.parts.size();
    std::vector<float> targets(3 * count);
    float nudge = 0;
    for (auto _ : state)
    {
        nudge = nudge > 0.1f ? 0 : nudge + 0.001f;
        const float* root = limb.parts.front()->mPosition;
        const float end[3] = {1.4f + nudge, 0.5f, 0.2f};
        for (size_t i = 0; i < count; ++i)
        {
            const float t = float(i) / float(count - 1);
            for (int k = 0; k < 3; ++k)
                targets[3 * i + k] = root[k] + t * (end[k] - root[k]);
        }
        for (size_t i = 1; i < count; ++i)
            limb.parts[i]->SetPosition(&targets[3 * i]);
        benchmark::DoNotOptimize(limb.parts.back()->mPosition[0]);
    }
}
BENCHMARK(BM_PlainTargetLoop);

} // namespace

BENCHMARK_MAIN();
