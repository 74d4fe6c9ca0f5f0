// The sample players beside plain references doing the same work:
// - 64 SndPlayer1 voices playing looped RAM "Xas1" samples through the block renderer, 16
//   blocks per iteration, against the same 64 x 16 blocks decoded by the codec in a plain loop;
// - seek look-ups in a 10,000-entry compressed table against a linear scan of the same
//   entries decoded into an array.

#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/codecs/SampleAsset.h"
#include "audio/middleware/codecs/SeekTable.h"
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/SndPlayer1.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace tz::audio;

// A sample has 64 x 128 = 8,192 frames. The renderer works in blocks of 256 frames, so a voice
// uses two codec blocks for each and goes through the sample once in 32 renderer blocks, or two
// iterations.
constexpr uint32_t kVoices = 64;
constexpr uint32_t kBlocksPerIteration = 16;
constexpr uint32_t kSampleBlocks = 64; // 128-frame codec blocks per sample
constexpr uint32_t kEntries = 10000;

// Raises small alignments to the size of a pointer and rounds the size up to a multiple of the
// alignment, as std::aligned_alloc requires: 100 bytes aligned to 16 become 112. Its memory may be
// given back with std::free.
class HeapAllocator final : public core::AudioAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t, uint32_t alignment, uint32_t) override
    {
        const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    void Free(void* pointer, size_t) override { std::free(pointer); }
};

// Writes the highest byte first, the byte order used throughout the asset.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

// Random valid mono "Xas1" blocks (76 bytes, 128 frames each).
std::vector<uint8_t> RandomBlocks(uint32_t blocks)
{
    // The fixed seed makes the voices and the plain decode work on the same bytes.
    std::mt19937 random(1);
    std::vector<uint8_t> data(size_t(blocks) * 76);
    for (uint8_t& b : data)
        b = uint8_t(random());
    // In the first 16 bytes of each block, the low four bits of bytes 0, 4, 8 and 12 are held to 0
    // to 3, and those of bytes 2, 6, 10 and 14 to 0 to 12. The high four bits stay random.
    for (size_t block = 0; block < data.size(); block += 76)
        for (size_t k = 0; k < 4; ++k) {
            data[block + 4 * k] = uint8_t((data[block + 4 * k] & 0xF0) | (random() & 3));
            data[block + 4 * k + 2] = uint8_t((data[block + 4 * k + 2] & 0xF0) | (random() % 13));
        }
    return data;
}

// A looped mono 48000 Hz RAM sample of the blocks, 8 blocks a chunk.
std::vector<uint8_t> Xas1Asset(const std::vector<uint8_t>& blocks)
{
    const uint32_t frames = uint32_t(blocks.size() / 76 * 128);
    std::vector<uint8_t> asset = {0x04, 0x00, 0xBB, 0x80};
    // The flag and the frame count share one word, so the count must stay below the flag's bit.
    // For 64 blocks the word is 0x20002000.
    Put32(asset, 0x20000000u | frames); // RAM, looped, sample count
    Put32(asset, 0);                     // loop start
    for (size_t at = 0; at < blocks.size(); at += 8 * 76) {
        const size_t bytes = std::min<size_t>(8 * 76, blocks.size() - at);
        // The chunk size includes its own two header words. A full chunk has 8 * 76 = 608 bytes of
        // data, so it stores 616 and 1,024 frames.
        Put32(asset, uint32_t(8 + bytes));
        Put32(asset, uint32_t(bytes / 76 * 128));
        asset.insert(asset.end(), blocks.begin() + long(at), blocks.begin() + long(at + bytes));
    }
    return asset;
}

void SndPlayer1Voices(benchmark::State& state)
{
    HeapAllocator allocator;
    core::System* system = core::System::Create(&allocator, 64 * 1024);
    system->SetSampleRate(48000.0f);
    system->RegisterAllDecoders();
    // The renderer is built on the system, so it is reset before the system is released at the
    // end.
    auto renderer = std::make_unique<core::BlockRenderer>(system);
    const std::vector<uint8_t> asset = Xas1Asset(RandomBlocks(kSampleBlocks));
    plugins::SndPlayer1::CreateParams create;
    std::vector<core::PlugIn*> players;
    system->Lock();
    // Each voice holds a single player, so plugIns[0] is the one that later gets the play event. A
    // voice that fails is left out, and the count below then stops the measurement.
    for (uint32_t v = 0; v < kVoices; ++v) {
        const core::VoiceCreationRecord records[] = {{&create, &plugins::SndPlayer1::Descriptor(), 1}};
        core::PlugIn** plugIns = nullptr;
        if (core::Voice::Create(0, 1, records, &plugIns, system))
            players.push_back(plugIns[0]);
    }
    system->Unlock();
    system->ExecuteCommandBuffer();
    if (players.size() != kVoices)
        state.SkipWithError("the voices could not be made");
    system->Lock();
    for (core::PlugIn* p : players) {
        plugins::SndPlayer1::PlayParams play;
        // The players are given a pointer into asset, which is declared outside this loop and
        // outlives the system's release.
        play.pRamData = asset.data();
        play.ramDataBytes = uint32_t(asset.size());
        p->HandleEvent(plugins::SndPlayer1::EVENT_PLAY, &play);
    }
    system->Unlock();
    // Time runs on across iterations in steps of 256 / 48000 s, about 5.33 ms, so the renderer
    // never sees it go back.
    double time = 0.0;
    for (auto _ : state) {
        for (uint32_t b = 0; b < kBlocksPerIteration; ++b) {
            system->ExecuteCommandBuffer();
            core::MixInfo mix;
            mix.mpVoices = system->GetVoiceList();
            mix.mVoiceCount = system->GetVoiceCount();
            mix.mSampleRate = 48000.0f;
            mix.mTime = time;
            time += 256.0 / 48000.0;
            benchmark::DoNotOptimize(renderer->Render(mix));
        }
    }
    renderer.reset();
    system->Release();
    // Items are frames, 64 x 16 x 256 = 262,144 per iteration. Xas1PlainDecode counts 2,048 x 128,
    // the same number, so the two rates can be compared directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kVoices * kBlocksPerIteration * 256);
}
BENCHMARK(SndPlayer1Voices)->Unit(benchmark::kMillisecond);

void Xas1PlainDecode(benchmark::State& state)
{
    HeapAllocator allocator;
    core::System* system = core::System::Create(&allocator, 1024);
    const std::vector<uint8_t> data = RandomBlocks(kSampleBlocks);
    const uint32_t tag = uint32_t('X') << 24 | uint32_t('a') << 16 | uint32_t('s') << 8 | uint32_t('1');
    codecs::DecoderInstance* decoder = codecs::CreateDecoder(codecs::FindBuiltInCodec(tag), 1, 1, system);
    std::vector<float> out(128);
    // The same frames as the voices: 64 voices x 16 blocks of 256 frames.
    const uint32_t codecBlocks = kVoices * kBlocksPerIteration * 2;
    for (auto _ : state) {
        uint32_t done = 0;
        while (done < codecBlocks) {
            // The ring has one chunk with all 64 blocks and an empty entry to end it. When Decode
            // has no more frames, the outer loop sets the ring again, 32 times for 2,048 blocks.
            // The blocks are passed bare, without the asset's headers.
            codecs::ChunkEntry ring[2] = {{data.data(), nullptr, 0, int32_t(kSampleBlocks * 128), 0}, {}};
            decoder->SetChunkRing(ring, 2);
            while (done < codecBlocks && decoder->Decode(codecs::DecodeOutput{out.data(), 128}, 128) > 0) {
                benchmark::DoNotOptimize(out.data());
                ++done;
            }
        }
    }
    codecs::DestroyDecoder(decoder);
    system->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * codecBlocks * 128);
}
BENCHMARK(Xas1PlainDecode)->Unit(benchmark::kMillisecond);

struct Entry
{
    int32_t bytes, extra, frames, last;
};

std::vector<Entry> Entries()
{
    std::mt19937 random(2);
    std::vector<Entry> entries(kEntries);
    // Sizes vary from 300 to 499 bytes while each entry has 1,152 frames. Only the final entry has
    // last set, and that stops the linear scan.
    for (uint32_t i = 0; i < kEntries; ++i)
        entries[i] = {int32_t(300 + random() % 200), 0, 1152, i + 1 == kEntries ? 1 : 0};
    return entries;
}

// The compressed layout: each column one literal run per 40 entries.
std::vector<uint8_t> CompressedTable(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> table = {0, 0x10, 0, 0, 0, 0, 0, 0};
    // Columns are stored as differences from the entry before. Sizes 320 and 350 are written as
    // 320 and 30, and a constant column gives zeros after its first value. The running values
    // carry on from one run to the next.
    int32_t running[4] = {};
    uint8_t buffer[5];
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t values[4] = {entries[i].bytes, entries[i].extra, entries[i].frames, entries[i].last};
        for (int c = 0; c < 4; ++c) {
            if (i % 40 == 0) {
                // A literal run of n values is announced by 1 - n, so 40 values give -39. The four
                // columns start their runs at the same entry and then take turns, one value each.
                // With 10,000 entries there are 250 full runs, and the shorter last run is needed
                // only for other counts.
                const int32_t run = int32_t(std::min<size_t>(40, entries.size() - i));
                table.insert(table.end(), buffer, buffer + codecs::WriteSeekNumber(1 - run, buffer));
            }
            table.insert(table.end(), buffer, buffer + codecs::WriteSeekNumber(values[c] - running[c], buffer));
            running[c] = values[c];
        }
    }
    return table;
}

void SeekLookupCompressed(benchmark::State& state)
{
    const std::vector<Entry> entries = Entries();
    const std::vector<uint8_t> table = CompressedTable(entries);
    const int32_t total = int32_t(kEntries * 1152);
    // SeekLookupDecodedArray uses the same seed, so both look up the same sequence of targets,
    // from 0 to 11,519,999.
    std::mt19937 random(3);
    for (auto _ : state) {
        codecs::SeekResult r;
        benchmark::DoNotOptimize(codecs::SeekLookup(table.data(), table.size(), int32_t(random() % total), total, r));
        benchmark::DoNotOptimize(r.mByteOffset);
    }
}
BENCHMARK(SeekLookupCompressed);

void SeekLookupDecodedArray(benchmark::State& state)
{
    const std::vector<Entry> entries = Entries();
    const int32_t total = int32_t(kEntries * 1152);
    std::mt19937 random(3);
    for (auto _ : state) {
        const int32_t target = int32_t(random() % total);
        int64_t start = 0, offset = 0;
        // Adds up frames and bytes until the entry holding the target is found. Target 3,000 stops
        // at the third entry, which starts at 2,304, and offset is then the size of the first two.
        // For random targets this takes about 5,000 steps on average.
        for (const Entry& e : entries) {
            if (target < start + e.frames || e.last)
                break;
            start += e.frames;
            offset += e.bytes;
        }
        benchmark::DoNotOptimize(offset);
    }
}
BENCHMARK(SeekLookupDecodedArray);

} // namespace

BENCHMARK_MAIN();
