// Model validation: every test over a 256-block animal (two bodies and 127 twin pairs of legs)
// beside a plain loop that fetches the same part lists and reads the properties the tests
// read, once per block; the difference is what the tests themselves cost.

#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelValidation.h"
#include "editor/parts/tests/support/FakeBlockParts.h"

#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <benchmark/benchmark.h>

using namespace ModelRecordField;
using namespace PartsTest;

namespace {

constexpr uint32_t kBody = 1;
constexpr uint32_t kLeg = 2;
// World itself sets four of these on its parts, 0xafff3a14 on the body alone.
const uint32_t kPartProperties[] = {0x8e31d974, 0x06a96f17, 0x4ff31eec, 0x6ff31f12, 0xafff3a14, 0xf023ed73,
                                    0xf023ed79, 0x02437197, 0x51fa9dfa, 0x3c652302, 0x04460b63, 0x0538a895};

struct World
{
    // Registers the configuration list, then the two parts, then the blocks that refer to those
    // parts by instance id.
    World() : mModel(ModelType::kAnimalCreature)
    {
        InstallModelTypeIdMapping();
        cPropertyList* list = NewList();
        list->SetResourceKey({0x465C50BA, kPropertyListTypeId, kModelConfigurationGroup});
        SetKey(list, 0xf5cbe065, {1, 0, 0});
        SetKey(list, 0x7a926123, {2, 0, 0});
        SetFloat(list, 0x700db77d, 10.0f);
        SetFloat(list, 0x2704959d, 10.0f);
        SetFloat(list, 0x44c7f29f, -10.0f);
        mProperties.Add(list);
        // Drops the reference held here once the list has been handed to mProperties.
        list->Release();
        for (uint32_t instance : {kBody, kLeg})
        {
            cPropertyList* part = mBlocks.Part(instance);
            SetBool(part, 0x8e31d974, true);
            SetFloat(part, 0xf023ed73, 0.5f);
            SetFloat(part, 0xf023ed79, 2.0f);
            SetInt(part, 0x02166464, 10);
            mBlocks.SetBox(instance, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f});
        }
        SetBool(mBlocks.Part(kBody), 0xafff3a14, true);
        mModel.Add(kBody);
        mModel.Add(kBody, 0);
        // Each leg names the index of its twin, so the order of the Add calls matters. The bodies
        // take 0 and 1; pair 0 takes 2 and 3, with block 2 naming 3 and block 3 naming 2; pair 126
        // takes 254 and 255, which makes 256 blocks.
        for (int32_t pair = 0; pair < 127; ++pair)
        {
            const int32_t first = 2 + 2 * pair;
            mModel.Add(kLeg, 0, first + 1, {0.5f, 0, 0});
            mModel.Add(kLeg, 0, first, {-0.5f, 0, 0});
        }
        ValidationMask all;
        for (uint32_t& word : all.mWords)
            word = 0xFFFFFFFFu;
        // Every test is switched on by filling all the words, then the name test alone is taken
        // out again.
        all.mWords[0] &= ~ValidationReason::kName;
        mAllTests = all;
    }
    KernelTest::FakePropertyManager mProperties;
    FakeBlockParts mBlocks;
    ModelBuilder mModel;
    ValidationMask mAllTests;
};

World& TheWorld()
{
    // Built on the first call and shared by both benchmarks, which ask for it ahead of their timed
    // loops.
    static World world;
    return world;
}

void BM_ValidateModelAllTests(benchmark::State& state)
{
    World& world = TheWorld();
    // Checked once outside the timing, since a model that fails would not stand for the intended
    // work. After the error is set the loop below runs no iterations.
    if (ValidateModel(*world.mModel, world.mAllTests, false).mWords[0] != 0)
        state.SkipWithError("the model does not pass");
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidateModel(*world.mModel, world.mAllTests, false));
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ValidateModelAllTests);

void BM_FetchPartsAndProperties(benchmark::State& state)
{
    World& world = TheWorld();
    IBlockDataManager* blocks = &world.mBlocks;
    for (auto _ : state)
    {
        uint32_t seen = 0;
        for (const ModelBlockRecord& block : (*world.mModel).mBlocks)
        {
            // The result is used without a null test, so every block must name a part that World
            // created, as kBody and kLeg do. The reference obtained here is released at the end of
            // each round.
            cPropertyList* part = blocks->FindPartList(block.GetU32(kBlockInstanceId), block.GetU32(kBlockGroupId));
            const ZoVariant* value = nullptr;
            for (uint32_t id : kPartProperties)
                seen += part->GetProperty(id, value) ? 1 : 0;
            float box[6];
            seen += blocks->GetPartBounds(block.GetU32(kBlockInstanceId), block.GetU32(kBlockGroupId), nullptr, 0, box);
            part->Release();
        }
        // Using the sum keeps the compiler from dropping the lookups as dead code.
        benchmark::DoNotOptimize(seen);
    }
    // Must match the block count built in World, 2 + 2 * 127 = 256, for the rates of the two
    // benchmarks to compare.
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_FetchPartsAndProperties);

} // namespace

BENCHMARK_MAIN();
