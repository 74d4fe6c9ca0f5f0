// Fragment selection: a 64-rule list evaluated for 1,000,000 draws against the shader-data
// table, the current declaration and the selection word, side by side with a plain loop
// making the same tests over a local array of id values.
//
// Image data: 1,000 records of 256 x 256 (four bytes a pixel) written and read back through
// the stored form, side by side with memcpy of the same bytes there and back.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/textures/ImageDataCodec.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/ShaderFragmentConditions.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using Materials::cShaderRule;

constexpr uint32_t kRules = 64;
constexpr int64_t kDraws = 1000000;

// Builds a fixed rule list that cycles through three kinds of test and ids 700 to 707. Rule 0
// tests an id that SetIds sets, so it passes and provides bit 0, which every seventh later rule
// requires.
std::vector<cShaderRule> MakeRules()
{
    std::vector<cShaderRule> rules(kRules);
    for (uint32_t i = 0; i < kRules; ++i)
    {
        cShaderRule& r = rules[i];
        r.mKind = uint8_t(i % 3 == 0 ? 1 : (i % 3 == 1 ? 4 : 7));
        r.mArguments[0] = uint16_t(700 + i % 8);
        // Equals the first byte of kValue, so a rule of kind 7 passes wherever its id is set.
        r.mArguments[1] = 3;
        r.mProvidedBits = (i % 5 == 0) ? (1u << (i % 32)) : 0;
        // Rule 0 is left out because it is the one that provides this bit first.
        r.mRequiredBits = (i % 7 == 0 && i > 0) ? 1u : 0;
        // Every fourth rule has no fragment and can only contribute its bits to the selection.
        r.mFragmentId = uint16_t(i % 4 == 0 ? 0 : 100 + i);
    }
    return rules;
}

// Lives as long as the program, since the shader data is given its address.
const uint8_t kValue[4] = {3, 0, 0, 0};

// Sets the even ids only, so the rules on 701, 703, 705 and 707 find nothing and fail.
void SetIds()
{
    for (uint32_t id = 700; id < 708; id += 2)
        SetShaderData(id, kValue);
}

void BM_SelectShaderFragments(benchmark::State& state)
{
    SetIds();
    const std::vector<cShaderRule> rules = MakeRules();
    // One slot per rule is enough, as a rule yields at most one fragment.
    uint16_t out[kRules];
    for (auto _ : state)
        benchmark::DoNotOptimize(SelectShaderFragments(kRules, rules.data(), out));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectShaderFragments)->Iterations(kDraws);

// The reference: the same rules over an array of values (null: unset).
void BM_PlainConditionLoop(benchmark::State& state)
{
    const std::vector<cShaderRule> rules = MakeRules();
    // Plays the part of the shader-data table, with the same even ids filled in.
    const void* values[2048] = {};
    for (uint32_t id = 700; id < 708; id += 2)
        values[id] = kValue;
    uint16_t out[kRules];
    for (auto _ : state)
    {
        uint32_t selection = 0, n = 0;
        for (const cShaderRule& r : rules)
        {
            // All required bits must be present and no excluded bit may be; the test comes first
            // so a rejected rule never reads its value.
            if ((selection & r.mRequiredBits) != r.mRequiredBits || (selection & r.mExcludedBits))
                continue;
            const void* v = values[r.mArguments[0]];
            uint32_t offset = 0;
            bool pass = false;
            switch (r.mKind)
            {
            case 1: pass = v != nullptr; break;
            // Passes when the id is set and adds the value's first byte to the fragment id: rule
            // 10 tests 702, holds fragment 110 and so selects 113.
            case 4: pass = v != nullptr; offset = pass ? *static_cast<const uint8_t*>(v) : 0; break;
            case 7: pass = v && *static_cast<const uint8_t*>(v) == r.mArguments[1]; break;
            default: break;
            }
            if (!pass)
                continue;
            // Takes effect at once, so the order of the rules matters: a rule sees the bits of
            // those before it, not of those after.
            selection |= r.mProvidedBits;
            if (r.mFragmentId)
                out[n++] = uint16_t(r.mFragmentId + offset);
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainConditionLoop)->Iterations(kDraws);

constexpr uint32_t kSide = 256;
constexpr int64_t kRecords = 1000;

void BM_ImageDataWriteRead(benchmark::State& state)
{
    auto* image = new cImageData(2);
    image->AddRef();
    image->mWidth = image->mHeight = kSide;
    image->mPixels.assign(kSide * kSide * 4, 0x5A);
    auto* back = new cImageData(2);
    back->AddRef();
    Zo::IO::MemoryStream stream;
    // Set before the first write, so the stream can grow to hold a record.
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    for (auto _ : state)
    {
        // Rewinding before each write reuses the same storage rather than appending another
        // record; the second rewind puts the reader at the start of what was just written.
        stream.SetPosition(0);
        cImageDataCodec::Get().WriteImageData(5, *image, &stream);
        stream.SetPosition(0);
        benchmark::DoNotOptimize(cImageDataCodec::Get().ReadImageData(&stream, *back));
    }
    // Counts both directions: 262,144 bytes written and as many read, 524,288 per iteration. The
    // size is taken before the image is released.
    state.SetBytesProcessed(state.iterations() * int64_t(image->mPixels.size()) * 2);
    image->Release();
    back->Release();
}
BENCHMARK(BM_ImageDataWriteRead)->Iterations(kRecords);

void BM_MemcpyThereAndBack(benchmark::State& state)
{
    // The copy starts 20 bytes in, so the buffer is 20 bytes longer than the pixels.
    std::vector<uint8_t> pixels(kSide * kSide * 4, 0x5A), stored(pixels.size() + 20), back(pixels.size());
    for (auto _ : state)
    {
        std::memcpy(stored.data() + 20, pixels.data(), pixels.size());
        std::memcpy(back.data(), stored.data() + 20, back.size());
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()) * 2);
}
BENCHMARK(BM_MemcpyThereAndBack)->Iterations(kRecords);

} // namespace

BENCHMARK_MAIN();
