// Selecting blocks of a 254-block rig with 1,000 selectors (scopes, side and range tests, picks
// and relations), beside a plain loop over the same blocks that tests only each block's
// capability for every selector.
#include "animation/runtime/rigs/BlockSelection.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// A spine of 16 blocks, 14 of them with a limb chain of 17 blocks (a foot at its end), numbered as
// the finishing step would (every block's children together, then their subtrees).
cCreatureRig* MakeRig()
{
    // The reference taken here passes to the caller, and both benchmarks give it back with
    // Release.
    cCreatureRig* rig = new cCreatureRig;
    rig->AddRef();
    std::vector<RigBlock>& blocks = rig->blocks;
    // Appends one block and returns its index, which the next call in a chain takes as its parent,
    // so a parent stands before its children. The reference from emplace_back is used only within
    // the call, because a later append may move the vector's storage.
    auto add = [&](int32_t parent, uint32_t cap, float x, float y, float z) {
        RigBlock& block = blocks.emplace_back();
        block.index = int32_t(blocks.size() - 1);
        block.parentIndex = parent;
        block.capabilities.Set(cap, 1);
        block.position[0] = x;
        block.position[1] = y;
        block.position[2] = z;
        for (float& h : block.halfExtents)
            h = 0.1f;
        block.roleFlags = cap == kCapabilitySpin ? 0x200 : 0x100;
        return block.index;
    };
    int32_t previous = add(-1, kCapabilitySpin, 0, 0, 1);
    for (int32_t s = 1; s < 16; ++s)
        previous = add(previous, kCapabilitySpin, 0, float(s) * 0.1f, 1);
    // Chain s hangs on spine block s and takes the indices 16 + 17s to 32 + 17s, so the foot of
    // chain 2 is block 66. Even chains reach out along +x and odd ones along -x.
    for (int32_t s = 0; s < 14; ++s)
    {
        int32_t parent = s;
        for (int32_t k = 0; k < 17; ++k)
            parent = add(parent, k == 16 ? kCapabilityFoot : kCapabilityLimb, (s % 2 ? -0.3f : 0.3f) * float(k + 1),
                         float(s) * 0.1f, 1.0f - 0.05f * float(k));
    }
    // The root's parent index is -1 and must not be used as an index. Spine blocks 0 to 13 count
    // two children, block 14 one, and block 15 and the feet none.
    for (RigBlock& block : blocks)
        if (block.parentIndex >= 0)
            ++blocks[size_t(block.parentIndex)].childCount;
    rig->footBlockCount = 14;
    rig->isPlant = 1;
    if (!rig->Finish())
        std::fprintf(stderr, "the benchmark rig did not finish\n");
    return rig;
}

// The index i is read as mixed digits: i = 100 gives sides[4], picks[2] and relations[2], so flags
// 0x28800, with caps[1]. The 320 flag sets and 3 capabilities make 960 different selectors, and
// the last 40 repeat the first 40.
std::vector<BlockSelector> MakeSelectors()
{
    const uint32_t sides[] = {0, 4, 8, 12, 0x20000, 0x20008, 0x40010, 0x80040};
    const uint32_t picks[] = {0, 0x2000, 0x8000, 0xC000, 0xE000};
    const uint32_t relations[] = {0, 0x400, 0x800, 0xC00, 0x1000, 0x1400, 0x1800, 0x800000};
    const uint32_t caps[] = {kCapabilityFoot, kCapabilityLimb, kCapabilitySpin};
    std::vector<BlockSelector> selectors;
    for (uint32_t i = 0; selectors.size() < 1000; ++i)
        selectors.push_back({sides[i % 8] | picks[i / 8 % 5] | relations[i / 40 % 8], caps[i % 3], kCapabilityFoot, 0});
    return selectors;
}

void BM_SelectBlocks(benchmark::State& state)
{
    cCreatureRig* rig = MakeRig();
    const std::vector<BlockSelector> selectors = MakeSelectors();
    int32_t out[kMaxSelectedBlocks];
    for (auto _ : state)
    {
        int64_t total = 0;
        for (const BlockSelector& selector : selectors)
            total += SelectBlocks(out, kMaxSelectedBlocks, *rig, selector, false, false);
        benchmark::DoNotOptimize(total);
    }
    state.counters["blocks"] = double(rig->blocks.size());
    rig->Release();
}
BENCHMARK(BM_SelectBlocks);

// Reference: the capability test alone.
void BM_CapabilityLoop(benchmark::State& state)
{
    cCreatureRig* rig = MakeRig();
    const std::vector<BlockSelector> selectors = MakeSelectors();
    int32_t out[kMaxSelectedBlocks];
    for (auto _ : state)
    {
        int64_t total = 0;
        for (const BlockSelector& selector : selectors)
        {
            int32_t count = 0;
            // The limb capability fills the most entries, 14 x 16 = 224, and out has to hold them
            // all.
            for (const RigBlock& block : rig->blocks)
                if (block.capabilities.GetLevel(selector.capabilityId, 0) != 0)
                    out[count++] = block.index;
            total += count;
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(out);
    }
    rig->Release();
}
BENCHMARK(BM_CapabilityLoop);

} // namespace

BENCHMARK_MAIN();
