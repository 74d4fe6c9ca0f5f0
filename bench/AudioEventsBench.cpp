// Audio events: writing and reading 100,000 start-sound events (three integer and three float
// records) through the event buffer, against a byte vector that appends the same bytes; and
// 1,000,000 allocate/release cycles of a handle ring against a std::deque.

#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/HandleRing.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr uint32_t kEvents = 100000;

void BM_EventBufferStartSounds(benchmark::State& state)
{
    Audio::EventBuffer buffer;
    for (auto _ : state)
    {
        // Every pass starts again from an emptied buffer with the same 5000 the byte vector
        // reserves, far below what 100,000 events take, so growing is part of the measured work.
        buffer.Reset(5000);
        for (uint32_t i = 0; i < kEvents; ++i)
        {
            buffer.BeginEvent(0x03475365);
            buffer.AddInt(0x03475381, int32_t(i));
            buffer.AddInt(0x03475385, 1001);
            buffer.AddInt(0x034753A0, 0);
            buffer.AddFloat(0x03475391, 1.0f);
            buffer.AddFloat(0x03475395, 2.0f);
            buffer.AddFloat(0x03475398, 3.0f);
            buffer.EndEvent();
        }
        int64_t sum = 0;
        // Steps through the events in turn, and View reads from the one reached. The loop ends
        // when NextEvent returns false.
        while (buffer.NextEvent())
        {
            int32_t id = 0;
            float x = 0.0f;
            buffer.View().GetInt(0x03475381, id);
            buffer.View().GetFloat(0x03475391, x);
            // Adds i + 1 per event, 5,000,050,000 in all, which does not fit in 32 bits.
            sum += id + int64_t(x);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEvents);
}
BENCHMARK(BM_EventBufferStartSounds)->Unit(benchmark::kMillisecond);

// Appends one word in the machine's own byte order. memcpy makes the store valid whatever the
// alignment of the position.
void Append(std::vector<uint8_t>& bytes, uint32_t word)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &word, 4);
}

void BM_ByteVectorStartSounds(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    for (auto _ : state)
    {
        bytes.clear();
        // Asks for the old capacity to be given up, so that each pass pays for growing from 5000
        // bytes again.
        bytes.shrink_to_fit();
        bytes.reserve(5000);
        for (uint32_t i = 0; i < kEvents; ++i)
        {
            // Three header words, the event id, 96 payload bytes and 6 records, then four words
            // per record: id, size 4, kind (1 integer, 0 float) and value. That makes 27 words,
            // and 6 * 16 = 96. The floats are given as bit patterns; 0x3F800000 is 1.0.
            const uint32_t words[] = {0x03475365, 96,         6, 0x03475381, 4, 1, i,          0x03475385, 4, 1, 1001,
                                      0x034753A0, 4,          1, 0,          0x03475391, 4, 0, 0x3F800000, 0x03475395,
                                      4,          0,          0x40000000, 0x03475398, 4, 0, 0x40400000};
            for (uint32_t w : words)
                Append(bytes, w);
        }
        // Read back the sound ids and first coordinates, word by word.
        int64_t sum = 0;
        // One event is 27 * 4 = 108 bytes. The sound id is word 6: three header words, then the
        // first record's id, size and kind.
        for (size_t at = 0; at < bytes.size(); at += 27 * 4)
        {
            uint32_t id = 0;
            std::memcpy(&id, bytes.data() + at + 6 * 4, 4);
            sum += id;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEvents);
}
BENCHMARK(BM_ByteVectorStartSounds)->Unit(benchmark::kMillisecond);

constexpr uint32_t kCycles = 1000000;

void BM_HandleRingCycles(benchmark::State& state)
{
    Audio::HandleRing ring(1001);
    ring.Fill();
    // Each cycle puts back the handle it took, so the ring's fill level is the same after any
    // number of passes.
    for (auto _ : state)
        for (uint32_t i = 0; i < kCycles; ++i)
            ring.Push(ring.Pop());
    benchmark::DoNotOptimize(ring.Count());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCycles);
}
BENCHMARK(BM_HandleRingCycles)->Unit(benchmark::kMillisecond);

void BM_DequeCycles(benchmark::State& state)
{
    std::deque<uint32_t> ring;
    // 1000 ids, 1001 to 2000.
    for (uint32_t id = 1001; id <= 2000; ++id)
        ring.push_back(id);
    for (auto _ : state)
        for (uint32_t i = 0; i < kCycles; ++i)
        {
            // Copied before pop_front, which destroys the element that front refers to.
            const uint32_t id = ring.front();
            ring.pop_front();
            ring.push_back(id);
        }
    benchmark::DoNotOptimize(ring.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCycles);
}
BENCHMARK(BM_DequeCycles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
