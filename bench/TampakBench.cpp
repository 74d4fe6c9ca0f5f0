// Tampak against zlib, side by side, on a mixed corpus (text, structured binary records and
// bytes that are already compressed), on the inputs that make hash chains longest (1 MiB
// drawn at random from two letters and from four) and on repetitive data that compresses to
// a few per cent (long runs and repeated blocks, near and far, with random edits, and
// records with counters), where Tampak's bounded search also runs beside a full one.
// Throughput counts uncompressed bytes; "ratio" is compressed size over original size. The
// argument of the encoders selects the data set (0 mixed, 1 two letters, 2 four letters,
// 3-6 repetitive) and, for Tampak, the window.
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

// size bytes drawn at random from the first 'letters' letters of "acgt".
Bytes Letters(size_t size, unsigned letters)
{
    std::mt19937 rng(1977 + letters);
    Bytes out(size);
    for (auto& b : out)
        b = uint8_t("acgt"[rng() % letters]);
    return out;
}

// One byte in about 'every' replaced by a random one.
void Edit(Bytes& data, size_t every, std::mt19937& rng)
{
    for (size_t i = rng() % every; i < data.size(); i += 1 + rng() % (2 * every))
        data[i] = uint8_t(rng());
}

// 256 KiB of runs of one byte, 16 to 2,000 long, from a few values.
Bytes Runs()
{
    std::mt19937 rng(31);
    Bytes out;
    while (out.size() < (256u << 10))
        out.insert(out.end(), 16 + rng() % 1985, uint8_t("ab \0\xff"[rng() % 5]));
    out.resize(256u << 10);
    Edit(out, 400, rng);
    return out;
}

// A random block repeated to 256 KiB (period 4 KiB, or 20 KiB: offsets past the 16 KiB of
// the 3-byte copy and of the small window).
Bytes RepeatedBlock(size_t period, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes block(period);
    for (auto& b : block)
        b = uint8_t(rng());
    Bytes out;
    while (out.size() < (256u << 10))
        out.insert(out.end(), block.begin(), block.end());
    out.resize(256u << 10);
    Edit(out, 1000, rng);
    return out;
}

// Text records whose fields change a little from one to the next.
Bytes CountedRecords()
{
    std::mt19937 rng(77);
    std::string text;
    uint32_t id = 100000, level = 1, x = 5000, y = 7000;
    while (text.size() < (256u << 10)) {
        ++id;
        level += rng() % 50 == 0;
        x += rng() % 3;
        y -= rng() % 2;
        text += "<creature id=\"" + std::to_string(id) + "\" noun=\"forest_guard\" level=\"" +
                std::to_string(level) + "\" pos=\"" + std::to_string(x) + "," + std::to_string(y) +
                "\" team=\"2\" state=\"idle\"/>\n";
    }
    return Bytes(text.begin(), text.begin() + (256 << 10));
}

enum : int64_t
{
    kMixed = 0,
    kTwoLetters = 1,
    kFourLetters = 2,
    kRuns = 3,
    kNearRepeats = 4,
    kFarRepeats = 5,
    kRecords = 6,
};

const Bytes& DataSet(int64_t which)
{
    static const Bytes two = Letters(1 << 20, 2);
    static const Bytes four = Letters(1 << 20, 4);
    static const Bytes runs = Runs();
    static const Bytes near = RepeatedBlock(4096, 41);
    static const Bytes far = RepeatedBlock(20480, 42);
    static const Bytes records = CountedRecords();
    switch (which) {
    case kTwoLetters: return two;
    case kFourLetters: return four;
    case kRuns: return runs;
    case kNearRepeats: return near;
    case kFarRepeats: return far;
    case kRecords: return records;
    default: return Corpus();
    }
}

const char* DataSetName(int64_t which)
{
    static const char* const names[] = {"mixed", "two letters", "four letters", "runs", "repeats 4 KiB apart",
                                        "repeats 20 KiB apart", "counted records"};
    return names[which];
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

void Report(benchmark::State& state, size_t compressed, const Bytes& input = Corpus())
{
    const size_t n = input.size();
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

// Arguments: data set, window flags.
void BM_TampakEncode(benchmark::State& state)
{
    const Bytes& in = DataSet(state.range(0));
    Bytes out(size_t(Tampak::Bound(uint32_t(in.size()))));
    Tampak codec;
    const uint32_t flags = uint32_t(state.range(1));
    int64_t n = 0;
    for (auto _ : state) {
        n = codec.Compress(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()), flags);
        benchmark::DoNotOptimize(n);
    }
    Bytes back(in.size());
    if (n < 0 || codec.Decompress(out.data(), uint32_t(n), back.data(), uint32_t(back.size()), 0) != int64_t(in.size()) ||
        back != in)
        state.SkipWithError("Tampak round trip differs");
    state.SetLabel(std::string(DataSetName(state.range(0))) + (flags ? ", small window, " : ", normal window, ") +
                   std::to_string(n) + " bytes");
    state.counters["bytes"] = double(n);
    Report(state, size_t(n), in);
}

// The same stream with every chain candidate looked at. Arguments: data set, window flags.
void BM_TampakEncodeFullSearch(benchmark::State& state)
{
    const Bytes& in = DataSet(state.range(0));
    Bytes out(size_t(Tampak::Bound(uint32_t(in.size()))));
    const uint32_t flags = uint32_t(state.range(1));
    int64_t n = 0;
    for (auto _ : state) {
        n = Zo::Compression::TampakCompressFullSearch(in.data(), uint32_t(in.size()), out.data(),
                                                      uint32_t(out.size()), flags);
        benchmark::DoNotOptimize(n);
    }
    state.SetLabel(std::string(DataSetName(state.range(0))) + (flags ? ", small window, " : ", normal window, ") +
                   std::to_string(n) + " bytes");
    state.counters["bytes"] = double(n);
    Report(state, size_t(n), in);
}

// Arguments: data set, zlib level.
void BM_ZlibDeflate(benchmark::State& state)
{
    const Bytes& in = DataSet(state.range(0));
    const int level = int(state.range(1));
    size_t n = 0;
    for (auto _ : state) {
        Bytes packed = ZlibCompress(in, level);
        n = packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetLabel(std::string(DataSetName(state.range(0))) + ", level " + std::to_string(level) + ", " +
                   std::to_string(n) + " bytes");
    state.counters["bytes"] = double(n);
    Report(state, n, in);
}

} // namespace

BENCHMARK(BM_TampakDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
// Each data set: Tampak with both windows, then zlib levels 1 and 6, in the same run.
BENCHMARK(BM_TampakEncode)
    ->ArgsProduct({{kMixed, kTwoLetters, kFourLetters, kRuns, kNearRepeats, kFarRepeats, kRecords},
                   {0, Zo::Compression::kTampakCompressSmallWindow}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TampakEncodeFullSearch)
    ->ArgsProduct({{kRuns, kNearRepeats, kFarRepeats, kRecords}, {0, Zo::Compression::kTampakCompressSmallWindow}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)
    ->ArgsProduct({{kMixed, kTwoLetters, kFourLetters, kRuns, kNearRepeats, kFarRepeats, kRecords}, {1, 6}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
