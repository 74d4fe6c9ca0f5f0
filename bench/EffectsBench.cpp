// The effects data: reading a collection of 1,000 effects and 5,000 descriptions through the
// collection resource factory, against a plain loop reading the same bytes as big-endian
// words; and 1,000,000 curve samples, against a plain linear interpolation loop over the same
// keys.

#include "effects/components/EffectsRegistration.h"
#include "effects/components/SmallDescriptions.h"
#include "effects/core/CollectionResource.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectMaths.h"

#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kEffects = 1000;
// Shared out evenly, this gives each effect five descriptions.
constexpr uint32_t kDescriptions = 5000;
constexpr uint32_t kSamples = 1000000;

// A database record over a block of memory.
class cMemoryRecord final : public IDatabaseRecord
{
public:
    explicit cMemoryRecord(std::vector<uint8_t>& bytes) : mStream(bytes.data(), uint32_t(bytes.size()), true, false) {}
    // The record lives on the benchmark's stack, so the counts are constant and Release never
    // deletes it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return &mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}
    // A read leaves the stream at the end of what it consumed, so each iteration has to go back to
    // the start.
    void Rewind() { mStream.SetPosition(0); }

private:
    Zo::IO::MemoryStream mStream;
    Zo::ResourceKey mKey{1, Plexa::kCollectionType, Plexa::kCollectionGroup};
};

// Builds a collection in memory, writes it and returns the bytes, so both readers work on
// identical data without a file.
std::vector<uint8_t> BuildCollectionBytes()
{
    // The component types are registered before the collection is filled. The factory benchmark
    // calls this function first, so they are registered before it reads as well.
    Plexa::RegisterEffectsTypes();
    auto* collection = new Plexa::cEffectCollection;
    collection->AddRef();
    for (uint32_t i = 0; i < kDescriptions; ++i) {
        auto* decal = new Plexa::DecalDescription;
        // A different value for each description, so the written records are not all alike.
        decal->mLife = float(i);
        collection->AddDescription(Plexa::DecalDescription::kComponentType, decal);
    }
    for (uint32_t i = 0; i < kEffects; ++i) {
        Plexa::EffectRecord record;
        for (uint32_t j = 0; j < kDescriptions / kEffects; ++j) {
            Plexa::EffectComponentEntry entry;
            entry.mType = Plexa::DecalDescription::kComponentType;
            // Each effect refers to five descriptions in a row: effect 3 uses 15 to 19, and effect
            // 999 ends at 4999, the last one.
            entry.mDescriptionIndex = int32_t(i * (kDescriptions / kEffects) + j);
            record.mComponents.push_back(entry);
        }
        // AddEffect returns what SetEffectName needs to identify the effect, so the effect is
        // added before it is named.
        collection->SetEffectName(("effect_" + std::to_string(i)).c_str(), collection->AddEffect(record));
    }
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    collection->Write(stream);
    collection->Release();
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    // The bytes are copied out because the stream and its buffer end with this function.
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

void CollectionThroughTheFactory(benchmark::State& state)
{
    // This vector stays alive beside the record, whose stream is built on its data.
    std::vector<uint8_t> bytes = BuildCollectionBytes();
    IResourceFactory* factory = Plexa::MakeCollectionResourceFactory();
    cMemoryRecord record(bytes);
    for (auto _ : state) {
        record.Rewind();
        // Starting from null in each iteration means that a failed read leaves no object of the
        // previous one to be released twice.
        IResourceObject* object = nullptr;
        if (!factory->CreateResource(&record, &object, nullptr, Plexa::kCollectionType))
            state.SkipWithError("the collection did not read");
        benchmark::DoNotOptimize(object);
        // The object is released inside the loop, so the time covers taking the collection down as
        // well as reading it, and memory does not pile up.
        if (object)
            object->Release();
    }
    factory->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void PlainBigEndianLoop(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = BuildCollectionBytes();
    for (auto _ : state) {
        uint32_t sum = 0;
        // Writing the test as i + 4 <= size avoids a wrap for inputs shorter than four bytes. One
        // to three bytes at the end are left unread: of 10 bytes, the words at 0 and 4 are summed.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            sum += Zo::IO::LoadBig32(bytes.data() + i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Eight keys at even spacing make seven segments over the range 0..1.
const std::vector<float> kCurve = {0.0f, 2.0f, 1.0f, 5.0f, 3.0f, 4.0f, 0.5f, 1.5f};

void SampleCurveCalls(benchmark::State& state)
{
    for (auto _ : state) {
        float sum = 0.0f;
        // The sample positions run from 0 to just below 1, so the curve's end itself is not
        // sampled.
        for (uint32_t i = 0; i < kSamples; ++i)
            sum += Plexa::SampleCurve(kCurve, float(i) * (1.0f / kSamples));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void PlainInterpolationLoop(benchmark::State& state)
{
    const float* keys = kCurve.data();
    const float last = float(kCurve.size() - 1);
    for (auto _ : state) {
        float sum = 0.0f;
        for (uint32_t i = 0; i < kSamples; ++i) {
            // Stretches the position over the seven segments. Sample 500,000 gives x = 3.5, so k =
            // 3, f = 0.5, and the value is 5 + (3 - 5) * 0.5 = 4.
            const float x = float(i) * (1.0f / kSamples) * last;
            // x stays below 7, so k is at most 6 and keys[k + 1] never passes the last key.
            const uint32_t k = uint32_t(x);
            const float f = x - float(k);
            sum += keys[k] + (keys[k + 1] - keys[k]) * f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

} // namespace

BENCHMARK(CollectionThroughTheFactory)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBigEndianLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(SampleCurveCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainInterpolationLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
