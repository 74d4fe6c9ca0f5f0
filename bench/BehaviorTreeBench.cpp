// One behaviour-tree update for each of 1,000 agents over a six-level tree (each level a
// priority composite that scores a resting sibling before it descends, a running leaf at the
// bottom), against a plain loop that calls the same leaf functions directly.

#include "ai/behavior/BehaviorTree.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kAgents = 1000;
constexpr int kLevels = 6;

float Resting(cGameObject*, double, uint32_t flags, void*, bool*, const cBehaviorTreeNode*, cBehaviorSelection*)
{
    return (flags & 0x100) ? 1.0f : 0.0f;
}
bool Keep(cGameObject*, double, uint32_t, int32_t parameter, void* context, void*, float dt)
{
    *static_cast<float*>(context) += dt * float(parameter);
    return true;
}
const cBehaviorAction kRun{1, nullptr, &Keep, nullptr};

struct cTree
{
    // levels[i]: {resting leaf, next level's composite}; the last level holds the running leaf.
    std::vector<cBehaviorTreeNode> mLevels[kLevels];
    cBehaviorTreeNode mRoot;

    cTree()
    {
        cBehaviorTreeNode leaf;
        leaf.mId = 100;
        leaf.mAction = &kRun;
        leaf.mDefaultParam = 1;
        mLevels[kLevels - 1] = {leaf};
        for (int level = kLevels - 2; level >= 0; --level) {
            cBehaviorTreeNode resting;
            resting.mId = uint32_t(200 + level);
            resting.mEvaluate = &Resting;
            cBehaviorTreeNode composite;
            composite.mId = uint32_t(10 + level);
            composite.mKind = kBehaviorComposite;
            composite.mPolicy = kPolicyPriority;
            composite.mChildCount = uint32_t(mLevels[level + 1].size());
            composite.mChildren = mLevels[level + 1].data();
            mLevels[level] = {resting, composite};
        }
        mRoot = mLevels[0][1];
        ValidateBehaviorTree(mRoot);
    }
};

void BM_BehaviorTreeUpdate(benchmark::State& state)
{
    cTree tree;
    std::vector<cBehaviorRunState> agents(kAgents);
    for (cBehaviorRunState& s : agents)
        ResetBehaviorRunState(s);
    const uint32_t masks[2] = {0, 0};
    SeedBehaviorTreeRandom(1);
    double now = 0.0;
    for (auto _ : state) {
        now += 0.1;
        for (cBehaviorRunState& s : agents)
            benchmark::DoNotOptimize(RunBehaviorTree(0.1f, now, tree.mRoot, nullptr, s, nullptr, 0, masks));
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_BehaviorTreeUpdate);

// The reference: the calls a walk ends up making, without the walk.
void BM_PlainLeafCalls(benchmark::State& state)
{
    std::vector<float> contexts(kAgents * 32, 0.0f);
    for (auto _ : state) {
        for (int agent = 0; agent < kAgents; ++agent) {
            float score = 0.0f;
            for (int level = 0; level < kLevels - 1; ++level)
                score += Resting(nullptr, 0.0, 0, nullptr, nullptr, nullptr, nullptr);
            benchmark::DoNotOptimize(score);
            benchmark::DoNotOptimize(Keep(nullptr, 0.0, 0, 1, &contexts[size_t(agent) * 32], nullptr, 0.1f));
        }
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_PlainLeafCalls);

} // namespace

BENCHMARK_MAIN();
