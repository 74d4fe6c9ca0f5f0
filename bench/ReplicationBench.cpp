// Field replication: writing and reading the delta body of a game object (22 fields) and of a
// locomotion record (17 fields), complete and with one field, beside a memcpy of the same
// number of bytes.

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameObjectType.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/RecordDelta.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct cSetup
{
    cSetup()
    {
        OV::InitTypeDescriptors();
        object->InitDefaults();
        object->mTeam = 2;
        object->mPosition = {1.0f, 2.0f, 3.0f};
    }
    std::unique_ptr<cGameObject> object = std::make_unique<cGameObject>();
    std::unique_ptr<cLocomotionData> locomotion = std::make_unique<cLocomotionData>();
};

cSetup& Setup()
{
    static cSetup setup;
    return setup;
}

void* RecordOf(int which)
{
    return which == 0 ? static_cast<void*>(Setup().object.get()) : static_cast<void*>(Setup().locomotion.get());
}

const OV::TypeDescriptor& TypeOf(int which)
{
    return which == 0 ? OV::gorveltarnObjectType : OV::gcLocomotionDataType;
}

// The delta of one field: mTeam of the object, mGoalFlags of the locomotion record.
OV::RecordDelta OneField(int which)
{
    OV::RecordDelta delta;
    delta.Init();
    const uint8_t index = which == 0 ? 0 : 4;
    delta.mFieldCount = TypeOf(which).mFieldCount;
    delta.mValueBytes = static_cast<uint32_t>(OV::FieldWireSize(TypeOf(which).mFields[index]));
    delta.mChangedMask = 1u << index;
    delta.Append(index, 0);
    return delta;
}

// The body that WriteRecordDelta makes: complete (range(1) 0) or one field (1).
std::vector<uint8_t> Body(int which, bool complete)
{
    std::vector<uint8_t> bytes(1024);
    OV::cDeltaWriteBuffer out(bytes.data(), bytes.size());
    const OV::RecordDelta delta = OneField(which);
    OV::WriteRecordDelta(RecordOf(which), nullptr, TypeOf(which), out, complete ? nullptr : &delta);
    bytes.resize(out.Size());
    return bytes;
}

// range(0): 0 game object, 1 locomotion; range(1): 0 complete, 1 one field.
void BM_WriteDelta(benchmark::State& state)
{
    const int which = int(state.range(0));
    const bool complete = state.range(1) == 0;
    const OV::RecordDelta delta = OneField(which);
    uint8_t buffer[1024];
    for (auto _ : state)
    {
        OV::cDeltaWriteBuffer out(buffer, sizeof buffer);
        benchmark::DoNotOptimize(
            OV::WriteRecordDelta(RecordOf(which), nullptr, TypeOf(which), out, complete ? nullptr : &delta));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Body(which, complete).size()));
}

void BM_ReadDelta(benchmark::State& state)
{
    const int which = int(state.range(0));
    const std::vector<uint8_t> body = Body(which, state.range(1) == 0);
    for (auto _ : state)
    {
        OV::cDeltaReadContext context{body.data(), body.size(), 0};
        benchmark::DoNotOptimize(OV::ReadRecordDelta(RecordOf(which), context, TypeOf(which)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

// The floor: copying the same number of bytes as the body.
void BM_MemcpySameBytes(benchmark::State& state)
{
    const std::vector<uint8_t> body = Body(int(state.range(0)), state.range(1) == 0);
    std::vector<uint8_t> target(body.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), body.data(), body.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

const std::vector<std::vector<int64_t>> kCases = {{0, 1}, {0, 1}};

} // namespace

BENCHMARK(BM_WriteDelta)->ArgsProduct(kCases)->ArgNames({"locomotion", "oneField"});
BENCHMARK(BM_ReadDelta)->ArgsProduct(kCases)->ArgNames({"locomotion", "oneField"});
BENCHMARK(BM_MemcpySameBytes)->ArgsProduct(kCases)->ArgNames({"locomotion", "oneField"});

BENCHMARK_MAIN();
