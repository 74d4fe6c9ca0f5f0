// One frame of the part drag tool's scored path (400 candidates, the scorer reading its 13
// weights from the property list for every candidate) against the same 400 evaluations by a
// scorer that reads its weights once. Both are far inside the 33 ms frame.

#include "editor/model/handles/EditorChainNode.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/PartDragTool.h"
#include "editor/tools/PlacementScorer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"
#include "editor/tools/tests/support/RecordingRigblockChain.h"

#include "app/kernel/tests/FakePropertyManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The reference: the scorer of the third kind with its weights read on the first candidate only.
class cWeightsOnceScorer final : public cPlacementScorer
{
public:
    // The kind matches the key under which the scene registers its property list, so the base
    // class finds the same weights.
    uint32_t GetKind() const override { return cPlacementScorer3::kKind; }
    void ReadWeights(uint32_t instance) override
    {
        // Later calls return without looking at instance, so one scorer object is good for a
        // single set of weights.
        if (!mbRead)
            cPlacementScorer::ReadWeights(instance);
        mbRead = true;
    }

private:
    bool mbRead = false;
};

// Sets up a drag of the knee, the second segment of a two-part limb, with the weights in a
// property manager and a recording chain in place of a real one.
struct Scene
{
    Scene()
    {
        cPropertyList* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({cPlacementScorer3::kKind, kPropertyListTypeId, kPlacementWeightsGroup});
        // The weight ids are used from index 1, so the loop runs to kFeatureCount inclusive. The
        // values are 0.1, 0.2 and so on, all different from zero, so each feature counts in the
        // score.
        for (int n = 1; n <= cPlacementScorer::kFeatureCount; ++n)
            list->SetProperty(cPlacementScorer::kWeightIds[n], ZoVariant(0.1f * float(n)));
        manager.Add(list);
        list->Release();
        hip = tree.Make({cEditorRigblock::kFlagSegment});
        knee = tree.Make({cEditorRigblock::kFlagSegment});
        hip->AddChild(knee);
        // Has to be set before the tool's Setup below, since the benchmarks take chains.front()
        // straight after construction. The scene keeps the chain and hands out a plain pointer.
        ops.mBuildChain = [this](cEditorRigblock* part, bool) {
            chains.push_back(std::make_unique<RecordingRigblockChain>());
            chains.back()->Add(part, 3);
            return chains.back().get();
        };
        handle = new cEditorPartHandle;
        handle->AddRef();
        // The handle is attached to the knee before Setup, which receives the part to drag through
        // it.
        handle->Attach(knee, false, 0, 0);
        tool = new cPartDragTool(&ops, nullptr, nullptr);
        tool->AddRef();
        tool->Setup(handle, nullptr, nullptr, 0, 0, 0, 0);
    }
    ~Scene()
    {
        // The teardown reverses the setup: the tool ends its drag while the handle is still
        // attached, and only then is the handle detached and released.
        tool->End();
        tool->Release();
        handle->Detach();
        handle->Release();
    }
    KernelTest::FakePropertyManager manager;
    PartTestTree tree;
    RecordingPartOperations ops;
    std::vector<std::unique_ptr<RecordingRigblockChain>> chains;
    cEditorRigblock* hip = nullptr;
    cEditorRigblock* knee = nullptr;
    cEditorPartHandle* handle = nullptr;
    cPartDragTool* tool = nullptr;
};

// The two ends of the sampled path; both benchmarks use the same ones.
const float kNear[3] = {0.3f, -0.2f, 0.6f};
const float kFar[3] = {0.6f, 0.4f, 0.1f};

void BM_SamplePathFrame(benchmark::State& state)
{
    Scene scene;
    const cEditorChainNode* node = scene.chains.front()->GetNode(scene.knee);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.tool->SamplePath(node, kNear, kFar));
}
BENCHMARK(BM_SamplePathFrame);

void BM_WeightsReadOnce(benchmark::State& state)
{
    Scene scene;
    const cEditorChainNode* node = scene.chains.front()->GetNode(scene.knee);
    // The scorer is created outside the loop, so its weights are read once for the whole run and
    // not once per frame.
    cWeightsOnceScorer* scorer = new cWeightsOnceScorer;
    scorer->AddRef();
    const float origin[3] = {0, -5, 1}, direction[3] = {0, 1, 0};
    for (auto _ : state)
    {
        // The lowest score wins, so the search starts from a value far above the expected ones.
        float best = 1e30f;
        for (int k = 0; k < cPartDragTool::kSampleCount; ++k)
        {
            // Dividing by the count less one makes both ends candidates: the first sample is
            // exactly kFar with f = 0, and with 400 samples k = 399 gives f = 1, which is kNear.
            const float f = float(k) / float(cPartDragTool::kSampleCount - 1);
            const float p[3] = {kFar[0] + (kNear[0] - kFar[0]) * f, kFar[1] + (kNear[1] - kFar[1]) * f,
                                kFar[2] + (kNear[2] - kFar[2]) * f};
            best = std::min(best, scorer->Evaluate(node, p, origin, direction));
        }
        benchmark::DoNotOptimize(best);
    }
    scorer->Release();
}
BENCHMARK(BM_WeightsReadOnce);

} // namespace

BENCHMARK_MAIN();
