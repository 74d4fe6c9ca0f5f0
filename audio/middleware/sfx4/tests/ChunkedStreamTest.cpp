// Chunk tests, data chunks and the rate arithmetic of legacy streams, against hand values.
#include "audio/middleware/sfx4/ChunkedStream.h"

#include "audio/middleware/sfx4/SampleHeader.h"
#include "audio/middleware/sfx4/StreamQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

// Appends four bytes, lowest first, or highest first when big is set: 10 becomes 0A 00 00 00 or 00
// 00 00 0A. The cast keeps just the low byte of each shifted value.
void Put32(std::vector<uint8_t>& v, uint32_t x, bool big = false)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(big ? x >> (24 - 8 * i) : x >> (8 * i)));
}

// The declared size and the real length are independent, so a chunk can claim more or less than it
// holds. The vector has at least 8 bytes even when actual is 4, so the size field is there in
// memory although the caller reports it as not yet available.
std::vector<uint8_t> Chunk(const char* tag, uint32_t size, size_t actual)
{
    std::vector<uint8_t> v(tag, tag + 4);
    Put32(v, size);
    v.resize(std::max<size_t>(actual, 8), 0);
    return v;
}

TEST(ChunkedStream, TheChunkTestTrustsNoSize)
{
    struct Case
    {
        const char* tag;
        uint32_t declared;
        size_t available;
        ChunkVerdict verdict;
        uint32_t size;
    };
    const Case cases[] = {
        {"SCDl", 100, 4, ChunkVerdict::NotReady, 0},  // not even a header
        {"SCDl", 100, 50, ChunkVerdict::NotReady, 0}, // more to come
        {"SCDl", 100, 120, ChunkVerdict::Complete, 100},
        {"SCHl", 8, 8, ChunkVerdict::Complete, 8},
        {"XXXX", 12, 12, ChunkVerdict::Complete, 12}, // skipped later, cut all the same
        {"SCEl", 8, 30, ChunkVerdict::End, 8},
        {"SCDl", 7, 30, ChunkVerdict::Bad, 8},          // below the header: never a wait
        {"SCDl", 0, 30, ChunkVerdict::Bad, 8},
        {"SCDl", 5000, 30, ChunkVerdict::Bad, 8},       // beyond the read buffer
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Chunk(c.tag, c.declared, c.available);
        // 99 is none of the expected sizes, so a verdict that left size unwritten would fail the
        // second check.
        uint32_t size = 99;
        // The limit here is 4096. A declared 5000 is Bad at once, because waiting could never
        // complete it, while 100 with 50 available is NotReady.
        EXPECT_EQ(TestChunk(bytes.data(), uint32_t(c.available), 4096, size), c.verdict) << c.tag << " " << c.declared;
        EXPECT_EQ(size, c.size) << c.tag << " " << c.declared;
    }
}

// Lays out tag, size, word, offset table and data. Only the offsets follow big; the size and the
// word stay little-endian. The data bytes count up from 0.
std::vector<uint8_t> DataChunk(uint32_t word, std::vector<uint32_t> offsets, uint32_t dataBytes, bool big = false)
{
    std::vector<uint8_t> v = {'S', 'C', 'D', 'l'};
    Put32(v, uint32_t(8 + 4 + 4 * offsets.size() + dataBytes));
    Put32(v, word);
    for (uint32_t o : offsets)
        Put32(v, o, big);
    for (uint32_t i = 0; i < dataBytes; ++i)
        v.push_back(uint8_t(i));
    return v;
}

TEST(ChunkedStream, DataChunksPointInsideThemselves)
{
    std::vector<uint8_t> chunk = DataChunk(0x80000100u, {0, 10}, 20);
    QueueEntry e;
    ASSERT_TRUE(ReadDataChunk(chunk.data(), uint32_t(chunk.size()), 2, false, e));
    EXPECT_EQ(e.frames, 0x80000100u); // 256 frames, continued
    // Offsets count from the end of the table: 8 + 4 + 2 x 4 = 20, so offset 10 is byte 30. A
    // channel's byte count runs to the end of the 40-byte chunk, not to the next channel's offset,
    // hence 20 and 10.
    EXPECT_EQ(e.data[0], chunk.data() + 20);
    EXPECT_EQ(e.bytes[0], 20u);
    EXPECT_EQ(e.data[1], chunk.data() + 30);
    EXPECT_EQ(e.bytes[1], 10u);

    std::vector<uint8_t> big = DataChunk(4, {0, 10}, 20, true);
    ASSERT_TRUE(ReadDataChunk(big.data(), uint32_t(big.size()), 2, true, e));
    EXPECT_EQ(e.data[1], big.data() + 30);

    struct Bad
    {
        std::vector<uint8_t> chunk;
        uint32_t channels;
    };
    // In 32 bits 20 + 0xFFFFFFF0 wraps to 4, which would look like a place inside the chunk. In
    // the third case the second offset would come from the data bytes 00 01 02 03, that is
    // 0x03020100.
    const Bad bad[] = {
        {DataChunk(4, {0, 20}, 20), 2},       // offset at the end
        {DataChunk(4, {0, 0xFFFFFFF0u}, 20), 2}, // far outside
        {DataChunk(4, {0}, 20), 2},           // the table runs into the data... of a one-channel chunk
        {DataChunk(4, {0}, 0), 1},            // no data at all
        {DataChunk(4, {0}, 4), 7},            // more than six channels
    };
    for (const Bad& b : bad)
        EXPECT_FALSE(ReadDataChunk(b.chunk.data(), uint32_t(b.chunk.size()), b.channels, false, e));
    // The size field says 36 (8 + 4 + 4 + 20) but 35 is passed.
    std::vector<uint8_t> lying = DataChunk(4, {0}, 20);
    EXPECT_FALSE(ReadDataChunk(lying.data(), uint32_t(lying.size() - 1), 1, false, e)); // size field disagrees
}

TEST(ChunkedStream, BytesPerSecondAndBufferedTime)
{
    struct Case
    {
        uint16_t rate;
        uint8_t channels, kind;
        uint32_t bps;
    };
    // The division drops the fraction. The last row gives 8 per channel (2 give 16, 6 give 48) and
    // 0 for an unknown kind.
    const Case cases[] = {
        {22050, 1, 8, 44100},  // 22050 x 512 / 256
        {48000, 2, 10, 51000}, // 96000 x 136 / 256
        {22050, 1, 4, 4392},   // 1124550 / 256 = 4392.8
        {22050, 1, 22, 8785},  // 2249100 / 256 = 8785.5
        {44100, 2, 23, 16},    {44100, 6, 16, 48}, {44100, 2, 99, 0},
    };
    for (const Case& c : cases) {
        CodecParameters codec{c.rate, c.channels, c.kind};
        EXPECT_EQ(BytesPerSecond(codec), c.bps) << int(c.kind);
    }
    EXPECT_EQ(BufferedMilliseconds(1000, 0), 0u); // an unknown codec: no division
    EXPECT_EQ(BufferedMilliseconds(44100, 44100), 1000u);
    // 4000000 x 1000 still fits in 32 unsigned bits, 9000000 x 1000 would not; 4000000000 / 44100
    // = 90702.9, cut to 90702.
    EXPECT_EQ(BufferedMilliseconds(9000000, 44100), 90702u); // at most 4000000 bytes count
    EXPECT_TRUE(PlayableHeader(CodecParameters{22050, 1, 8}));
    EXPECT_FALSE(PlayableHeader(CodecParameters{22050, 0, 8}));
    EXPECT_FALSE(PlayableHeader(CodecParameters{22050, 7, 8}));
    EXPECT_FALSE(PlayableHeader(CodecParameters{0, 2, 8}));
}

} // namespace
} // namespace tz::audio::sfx4
