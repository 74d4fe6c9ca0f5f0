// The box of a 7-handle part for 100,000 random handle sets beside decoding its 2^7 corner
// samples in a plain loop, loading 5,000 records into the block-data store's stack allocator
// beside one heap allocation per record, and 1,000 parts instanced in 1 ms slices beside the
// same parts in one loop.
#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/BlockDataRecord.h"
#include "bake/blockdata/BlockDataStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t kHandles = 7;
constexpr int32_t kSets = 100000;

// A record of 7 handles of 4 steps with arbitrary offsets (49,188 bytes).
std::vector<uint8_t> SevenHandleRecord()
{
    std::vector<BlockData::sBox> boxes;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(0.0f, 0.5f);
    for (int i = 0; i < 1 << (2 * kHandles); ++i)
        boxes.push_back({{-1 - spread(random), -1 - spread(random), -1 - spread(random)},
                         {1 + spread(random), 1 + spread(random), 1 + spread(random)}});
    return BlockData::BuildBlockDataRecord(boxes, kHandles);
}

std::vector<float> HandleSets()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> sets(size_t(kSets) * kHandles);
    for (float& v : sets)
        v = value(random);
    return sets;
}

void BM_EvaluateSevenHandles(benchmark::State& state)
{
    const std::vector<uint8_t> record = SevenHandleRecord();
    const std::vector<float> sets = HandleSets();
    for (auto _ : state)
    {
        float sum = 0;
        for (int32_t i = 0; i < kSets; ++i)
            sum += BlockData::EvaluateBlockBounds(record.data(), sets.data() + size_t(i) * kHandles, kHandles).mMax[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_EvaluateSevenHandles)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: decode the 128 corner samples of each set straight from the table.
void BM_DecodeCornersPlainLoop(benchmark::State& state)
{
    const std::vector<uint8_t> record = SevenHandleRecord();
    const std::vector<float> sets = HandleSets();
    float minRef[3], maxRef[3], cell;
    std::memcpy(minRef, record.data(), 12);
    std::memcpy(maxRef, record.data() + 12, 12);
    std::memcpy(&cell, record.data() + 24, 4);
    for (auto _ : state)
    {
        float sum = 0;
        for (int32_t i = 0; i < kSets; ++i)
        {
            const float* values = sets.data() + size_t(i) * kHandles;
            uint32_t base = 0;
            for (int32_t h = 0; h < kHandles; ++h)
                base = base * 4 + uint32_t(values[h] * 2.999f);
            for (uint32_t corner = 0; corner < 128; ++corner)
            {
                uint32_t index = base;
                for (int32_t h = 0; h < kHandles; ++h)
                    if (corner >> h & 1u)
                        index += 1u << (2 * (kHandles - 1 - h));
                index %= 1u << (2 * kHandles);
                const uint8_t* sample = record.data() + 36 + 3 * index;
                sum += maxRef[0] + float(sample[0] & 15) * cell;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_DecodeCornersPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int32_t kRecords = 5000;

void BM_LoadRecordsIntoTheStore(benchmark::State& state)
{
    std::vector<uint8_t> record(36 + 3 * 16, 0x21);
    const float head[7] = {-1, -1, -1, 1, 1, 1, 0.1f};
    std::memcpy(record.data(), head, sizeof(head));
    const uint8_t steps[8] = {4, 4, 0, 0, 0, 0, 0, 0};
    std::memcpy(record.data() + 28, steps, 8);
    for (auto _ : state)
    {
        BlockData::cBlockDataStore store;
        for (int32_t i = 0; i < kRecords; ++i)
            store.AddRecord({uint32_t(i + 1), BlockData::kTypeId, 0x40626000u}, record.data(), record.size());
        benchmark::DoNotOptimize(store.GetRecordCount());
    }
}
BENCHMARK(BM_LoadRecordsIntoTheStore)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: one heap allocation per record kept in the same kind of map.
void BM_LoadRecordsOneAllocationEach(benchmark::State& state)
{
    std::vector<uint8_t> record(36 + 3 * 16, 0x21);
    for (auto _ : state)
    {
        std::unordered_map<uint64_t, std::unique_ptr<uint8_t[]>> records;
        for (int32_t i = 0; i < kRecords; ++i)
        {
            auto copy = std::make_unique<uint8_t[]>(record.size());
            std::memcpy(copy.get(), record.data(), record.size());
            records[uint64_t(i + 1) << 32 | 0x40626000u] = std::move(copy);
        }
        benchmark::DoNotOptimize(records.size());
    }
}
BENCHMARK(BM_LoadRecordsOneAllocationEach)->Unit(benchmark::kMillisecond)->Iterations(1);

// A part world that only counts what it is asked.
class CountingWorld final : public BlockData::IPartWorld
{
public:
    void* LoadPart(const Zo::ResourceKey&) override { return &mPart; }
    void SetPartTransform(void*, float scale, const float*, const float*) override { mSum += scale; }
    bool IsInWorld(void*) override { return false; }
    void AddToWorld(void*) override { ++mAdded; }
    int32_t GetHandleCount(void*) override { return 4; }
    bool GetHandleRange(void*, int32_t, float& minimum, float& maximum) override
    {
        minimum = 0.0f;
        maximum = 1.0f;
        return true;
    }
    void SetHandle(void*, int32_t, int32_t, float value, float) override { mSum += value; }
    int mPart = 0;
    int32_t mAdded = 0;
    float mSum = 0.0f;
};

std::vector<BlockData::sInstancePart> ThousandParts()
{
    std::vector<BlockData::sInstancePart> parts(1000);
    for (auto& part : parts)
        part.mHandles = {0.1f, 0.2f, 0.3f, 0.4f};
    return parts;
}

void BM_InstancePartsInSlices(benchmark::State& state)
{
    const auto parts = ThousandParts();
    for (auto _ : state)
    {
        CountingWorld world;
        BlockData::cPartInstancer instancer;
        int32_t steps = 1;
        while (!instancer.Step(parts, world))
            ++steps;
        benchmark::DoNotOptimize(world.mSum);
        state.counters["slices"] = steps;
    }
}
BENCHMARK(BM_InstancePartsInSlices)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: the same calls in one loop, no clock.
void BM_InstancePartsOneLoop(benchmark::State& state)
{
    const auto parts = ThousandParts();
    for (auto _ : state)
    {
        CountingWorld world;
        for (const auto& part : parts)
        {
            void* model = world.LoadPart(part.mKey);
            world.SetPartTransform(model, part.mScale, part.mRotation, part.mPosition);
            if (!world.IsInWorld(model))
                world.AddToWorld(model);
            for (int32_t h = 0; h < 4; ++h)
            {
                float minimum, maximum;
                if (world.GetHandleRange(model, h, minimum, maximum))
                    world.SetHandle(model, h, 3, minimum + (maximum - minimum) * part.mHandles[size_t(h)], 1.0f);
            }
        }
        benchmark::DoNotOptimize(world.mSum);
    }
}
BENCHMARK(BM_InstancePartsOneLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
