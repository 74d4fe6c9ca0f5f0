// Tampak against zlib on one mixed corpus: text, structured binary records and bytes that
// are already compressed. Throughput counts uncompressed bytes; "ratio" is compressed size
// over original size.
#include "Core/AxlKernel/io/Tampak.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using Zo::Compression::Tampak;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes TextPart(size_t size, std::mt19937& rng)
{
    static const char* words[] = {"the", "quest", "of", "and", "sword", "village", "merchant", "to", "a",
                                  "dragon", "gold", "return", "with", "forest", "ancient", "<item", "id=",
                                  "/>", "level", "\n", "health", "mana", "in", "stone", "guard"};
    std::string text;
    while (text.size() < size) {
        text += words[rng() % 25];
        text += (rng() % 9 == 0) ? ", " : " ";
        if (rng() % 40 == 0)
            text += std::to_string(rng() % 10000);
    }
    return Bytes(text.begin(), text.begin() + size);
}

Bytes StructuredPart(size_t size, std::mt19937& rng)
{
    // Vertex-like records: a position that drifts, a normal, an id and flags.
    Bytes out;
    float x = 0, y = 0, z = 0;
    uint32_t id = 1000;
    while (out.size() < size) {
        x += float(rng() % 100) * 0.01f;
        y += 0.5f;
        z = float(rng() % 8);
        const float normal[3] = {0.0f, 1.0f, 0.0f};
        uint32_t flags = (rng() % 4 == 0) ? 3 : 1;
        ++id;
        uint8_t record[32];
        std::memcpy(record, &x, 4);
        std::memcpy(record + 4, &y, 4);
        std::memcpy(record + 8, &z, 4);
        std::memcpy(record + 12, normal, 12);
        std::memcpy(record + 24, &id, 4);
        std::memcpy(record + 28, &flags, 4);
        out.insert(out.end(), record, record + 32);
    }
    out.resize(size);
    return out;
}

Bytes CompressedPart(size_t size, std::mt19937& rng)
{
    Bytes out(size);
    for (auto& b : out)
        b = uint8_t(rng());
    return out;
}

const Bytes& Corpus()
{
    static const Bytes corpus = [] {
        std::mt19937 rng(2005);
        Bytes all;
        for (int round = 0; round < 4; ++round) {
            Bytes t = TextPart(400 * 1024, rng), s = StructuredPart(400 * 1024, rng), c = CompressedPart(200 * 1024, rng);
            all.insert(all.end(), t.begin(), t.end());
            all.insert(all.end(), s.begin(), s.end());
            all.insert(all.end(), c.begin(), c.end());
        }
        return all;
    }();
    return corpus;
}

Bytes TampakCompress(const Bytes& in)
{
    Tampak codec;
    Bytes out(size_t(Tampak::Bound(uint32_t(in.size()))));
    out.resize(size_t(codec.Compress(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()), 0)));
    return out;
}

Bytes ZlibCompress(const Bytes& in, int level)
{
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

void Report(benchmark::State& state, size_t compressed)
{
    const size_t n = Corpus().size();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
    state.counters["ratio"] = double(compressed) / double(n);
}

void BM_TampakDecode(benchmark::State& state)
{
    const Bytes packed = TampakCompress(Corpus());
    Bytes out(Corpus().size());
    Tampak codec;
    for (auto _ : state) {
        int64_t n = codec.Decompress(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size()), 0);
        benchmark::DoNotOptimize(n);
    }
    if (out != Corpus())
        state.SkipWithError("Tampak round trip differs");
    Report(state, packed.size());
}

void BM_ZlibInflate(benchmark::State& state)
{
    const Bytes packed = ZlibCompress(Corpus(), 6);
    Bytes out(Corpus().size());
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        int rc = uncompress(out.data(), &size, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(rc);
    }
    if (out != Corpus())
        state.SkipWithError("zlib round trip differs");
    Report(state, packed.size());
}

void BM_TampakEncode(benchmark::State& state)
{
    const Bytes& in = Corpus();
    Bytes out(size_t(Tampak::Bound(uint32_t(in.size()))));
    Tampak codec;
    const uint32_t flags = uint32_t(state.range(0));
    int64_t n = 0;
    for (auto _ : state) {
        n = codec.Compress(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()), flags);
        benchmark::DoNotOptimize(n);
    }
    Report(state, size_t(n));
}

void BM_ZlibDeflate(benchmark::State& state)
{
    const Bytes& in = Corpus();
    const int level = int(state.range(0));
    size_t n = 0;
    for (auto _ : state) {
        Bytes packed = ZlibCompress(in, level);
        n = packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
    Report(state, n);
}

} // namespace

BENCHMARK(BM_TampakDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TampakEncode)->Arg(0)->Arg(Zo::Compression::kTampakCompressSmallWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
