// Record storage: appending 100,000 record elements to an array field and finding each
// element's owner field from its address, beside std::vector::push_back and std::map
// look-ups of the same number of elements.

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/RecordBlockRegistry.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/tests/TestFields.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Registers two small record types, then times building a holder record, appending to its array
// and asking for the owner of an address inside each element. The type registry is built once and
// reused, while the block registry is created and destroyed around each run of the record
// benchmark. The second benchmark does comparable work with standard containers. Both report
// kElements items per iteration, so their rates compare directly.
constexpr int kElements = 100000;

using OV::testing::Id;

OV::FieldDescriptor Field(const char* type, const char* name, uint32_t offset, const char* subType = "0",
                          uint32_t subSize = 0, int32_t companion = 0)
{
    return OV::testing::MakeField(type, name, offset, 4, subType, subSize, companion);
}

struct Types
{
    Types()
    {
        element[0] = Field("char*", "name", 0);
        element[1] = Field("float", "value", 4);
        // 0x3f800000 is the bit pattern of 1.0f, the same value the vector benchmark pushes.
        element[1].mDefault.mBits = 0x3f800000u;
        element[2] = Field("nullable", "sub", 8, "cBenchElement", 12);
        element[2].mCompanionOffset = 0;
        // The 12 must agree with the element size registered below and with the stride in the
        // look-up loop.
        holder[0] = Field("array", "items", 0, "cBenchElement", 12, 4);
        registry.Register(elementType, "cBenchElement", Id("cBenchElement"), element, 3, 12, &OV::kSharedTypeHooks);
        registry.Register(holderType, "cBenchHolder", Id("cBenchHolder"), holder, 1, 8, &OV::kSharedTypeHooks);
        registry.Init();
    }
    OV::cTypeRegistry registry;
    OV::FieldDescriptor element[3];
    OV::FieldDescriptor holder[1];
    OV::TypeDescriptor elementType, holderType;
};

Types& GetTypes()
{
    // Built on the first call only, so a benchmark function entered several times registers the
    // types once.
    static Types types;
    return types;
}

void BM_RecordArrayAppendAndFindOwner(benchmark::State& state)
{
    Types& types = GetTypes();
    OV::CreateRecordBlockRegistry(&types.registry);
    for (auto _ : state)
    {
        void* holder = OV::CreateDefaultRecord(Id("cBenchHolder"));
        for (int i = 0; i < kElements; ++i)
            benchmark::DoNotOptimize(OV::AppendArrayElement(holder, nullptr));
        uint32_t slot;
        // The array field sits at offset 0, so the holder's first four bytes are its slot. It is
        // resolved after the last append, because an address taken earlier would be stale if
        // growth moved the elements.
        std::memcpy(&slot, holder, 4);
        auto* elements = static_cast<uint8_t*>(OV::cRecordArena::Global().Resolve(slot));
        // Byte 8 of an element is its "sub" field, so element 2 is looked up at byte 2 * 12 + 8 =
        // 32.
        for (int i = 0; i < kElements; ++i)
            benchmark::DoNotOptimize(OV::FindOwnerField(elements + size_t(i) * 12 + 8));
        OV::FreeRecord(holder);
    }
    OV::DestroyRecordBlockRegistry();
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_RecordArrayAppendAndFindOwner)->Unit(benchmark::kMillisecond);

struct PlainElement
{
    uint32_t name;
    float value;
    uint32_t sub;
};

void BM_VectorPushBackAndMapLookup(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<PlainElement> elements;
        std::map<const void*, int> owners;
        for (int i = 0; i < kElements; ++i)
            elements.push_back({0, 1.0f, 0});
        // Addresses are taken in a second pass because push_back may reallocate and leave earlier
        // pointers dangling.
        for (int i = 0; i < kElements; ++i)
            owners.emplace(&elements[size_t(i)], i);
        for (int i = 0; i < kElements; ++i)
            benchmark::DoNotOptimize(owners.find(&elements[size_t(i)]));
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_VectorPushBackAndMapLookup)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
