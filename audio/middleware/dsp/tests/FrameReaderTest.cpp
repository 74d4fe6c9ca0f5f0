/*
 * Drives FrameReader over a ring of chunks with two scripted codecs, one that honours the
 * requested count and one that always produces 8 frames. Start builds the ring and decoder and
 * attaches the reader, and ReadAll then pulls frames until a read returns none. The sample values
 * encode chunk, frame and channel, so a lost, repeated or misplaced frame shows in the comparison.
 * The tests also watch the ring itself, where a finished entry's frame count drops to zero.
 */
#include "audio/middleware/dsp/FrameReader.h"

#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tz::audio::dsp {
namespace {

using codecs::ChunkEntry;
using codecs::CodecState;
using codecs::DecodeOutput;

// Two scripted codecs over chunks of floats (frame k of a chunk is its k-th float, channel c
// adds 100 c). Both start a chunk at its frames-to-skip value; the block codec always
// produces 8 frames, reading past the chunk's end into padding as a real block codec would.
constexpr uint32_t kBlock = 8;

// Takes chunks until one has frames left after its skip, so a chunk that is skipped whole is
// passed over. Returns false once the ring has nothing to give.
bool EnterChunk(CodecState* state)
{
    while (state->mFramesLeft <= 0) {
        const ChunkEntry* chunk = state->TakeChunk();
        if (!chunk)
            return false;
        // Clamping keeps the start inside the chunk. With 20 frames and a skip of 3, the data
        // begins 12 bytes in and 17 frames remain.
        const int32_t skip = std::clamp(chunk->mStartSkip, 0, chunk->mFrames);
        state->mpData = chunk->mpData + size_t(skip) * sizeof(float);
        state->mFramesLeft = chunk->mFrames - skip;
    }
    return true;
}

// One stored float serves all channels, so the data advances by frames, not by frames times
// channels. The count may pass the chunk's end: 1 frame left less a block of 8 gives -7, which
// EnterChunk treats as finished, so the counter has to be signed.
void Emit(CodecState* state, const DecodeOutput& output, uint32_t frames)
{
    const auto* values = reinterpret_cast<const float*>(state->mpData);
    for (uint32_t c = 0; c < state->mChannels; ++c)
        for (uint32_t k = 0; k < frames; ++k)
            output.Channel(c)[k] = values[k] + 100.0f * float(c);
    state->mpData += frames * sizeof(float);
    state->mFramesLeft -= int32_t(frames);
}

int32_t StreamDecode(CodecState* state, const DecodeOutput& output, uint32_t count)
{
    if (!EnterChunk(state))
        return 0;
    // Stops at the chunk's end, so one call never mixes two chunks. EnterChunk leaves a positive
    // count, which makes the cast to unsigned valid.
    const uint32_t frames = std::min<uint32_t>(count, uint32_t(state->mFramesLeft));
    Emit(state, output, frames);
    return int32_t(frames);
}

int32_t BlockDecode(CodecState* state, const DecodeOutput& output, uint32_t)
{
    if (!EnterChunk(state))
        return 0;
    // Ignores the requested count and reports a full block even when fewer frames remain, which
    // leaves the trimming to the reader.
    Emit(state, output, kBlock);
    return kBlock;
}

uint32_t StateSize(uint32_t, uint32_t* alignment)
{
    *alignment = 8;
    return sizeof(CodecState);
}
bool Init(codecs::DecoderInstance*) { return true; }

// The records differ in their decode function and last field: 0 for the codec that follows the
// count, 8 for the fixed block.
const codecs::CodecRecord kStream{{nullptr, codecs::MakeTag("TstS")}, StateSize, Init, nullptr, StreamDecode, 0};
const codecs::CodecRecord kBlockCodec{{nullptr, codecs::MakeTag("TstB")}, StateSize, Init, nullptr, BlockDecode, kBlock};

class FrameReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { mpSystem = core::System::Create(&mAllocator, 4096); }
    void TearDown() override
    {
        // The decoder was created from the system, so it goes first.
        codecs::DestroyDecoder(mpDecoder);
        mpSystem->Release();
    }
    // A chunk of frames values base + k, padded by a block for the block codec's overrun.
    ChunkEntry Chunk(float base, int32_t frames, int32_t skip)
    {
        // Ring entries point into these floats. When mData grows, its inner vectors are moved and
        // keep their storage, so earlier entries stay valid.
        auto& data = mData.emplace_back(size_t(frames) + kBlock);
        for (size_t k = 0; k < data.size(); ++k)
            data[k] = base + float(k);
        return ChunkEntry{reinterpret_cast<const uint8_t*>(data.data()), nullptr, skip, frames, 0};
    }
    void Start(const codecs::CodecRecord& codec, uint32_t channels, std::vector<ChunkEntry> chunks)
    {
        mRing = std::move(chunks);
        // The empty entry marks the end of the queued data. It is added before Attach because
        // growing the vector afterwards could move the entries the reader was given.
        mRing.push_back(ChunkEntry{nullptr, nullptr, 0, 0, 0});
        mpDecoder = codecs::CreateDecoder(&codec, channels, 1, mpSystem);
        ASSERT_NE(mpDecoder, nullptr);
        mReader.Attach(mpDecoder, mRing.data(), uint32_t(mRing.size()));
    }
    // Reads in calls of step frames until one delivers nothing; returns channel c's frames.
    std::vector<float> ReadAll(uint32_t step, uint32_t channel, std::vector<uint32_t>* counts)
    {
        std::vector<float> all;
        // Step must stay below this stride, so that the sentinel checked just past the returned
        // frames still belongs to the same channel.
        const uint32_t stride = 64;
        std::vector<float> planar(stride * mpDecoder->mChannels);
        // The cap ends the test even if the reader never returns 0. That final 0 is recorded in
        // counts too.
        for (int calls = 0; calls < 100; ++calls) {
            std::fill(planar.begin(), planar.end(), -1.0f);
            const uint32_t got = mReader.ReadFrames(DecodeOutput{planar.data(), stride}, step);
            counts->push_back(got);
            if (got == 0)
                break;
            all.insert(all.end(), planar.begin() + channel * stride, planar.begin() + channel * stride + got);
            EXPECT_EQ(planar[channel * stride + got], -1.0f) << "wrote past the frames it returned";
        }
        return all;
    }

    test::RecordingAllocator mAllocator;
    core::System* mpSystem = nullptr;
    codecs::DecoderInstance* mpDecoder = nullptr;
    std::vector<std::vector<float>> mData;
    std::vector<ChunkEntry> mRing;
    FrameReader mReader;
};

std::vector<float> Range(float from, float to)
{
    std::vector<float> values;
    for (float v = from; v < to; v += 1.0f)
        values.push_back(v);
    return values;
}

TEST_F(FrameReaderTest, AnEmptyRingDeliversNothing)
{
    for (const codecs::CodecRecord* codec : {&kStream, &kBlockCodec}) {
        std::vector<ChunkEntry> none;
        Start(*codec, 2, none);
        float out[2 * 16];
        EXPECT_EQ(mReader.ReadFrames(DecodeOutput{out, 16}, 16), 0u);
        // Start overwrites mpDecoder on the next pass, so the old decoder is destroyed here;
        // clearing the pointer keeps TearDown from destroying it again.
        codecs::DestroyDecoder(mpDecoder);
        mpDecoder = nullptr;
    }
}

TEST_F(FrameReaderTest, ABlockCodecDeliversExactlyEachChunksFramesCarryingLeftovers)
{
    // 20 frames from frame 3 (17 frames) then 13: 30 frames, blocks of 8 cut at each chunk's end.
    Start(kBlockCodec, 2, {Chunk(1000.0f, 20, 3), Chunk(2000.0f, 13, 0)});
    std::vector<uint32_t> counts;
    const std::vector<float> right = ReadAll(7, 1, &counts);
    // Channel 1 adds 100, so the first chunk runs from 1103 to 1119. Its 17 frames decode as 8 + 8
    // + 1, and the 7 padding values of the third block must be dropped.
    std::vector<float> expected = Range(1103.0f, 1120.0f);
    const std::vector<float> second = Range(2100.0f, 2113.0f);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(right, expected);
    // The third read takes the last 3 frames of the first chunk and 4 of the second, so a chunk
    // boundary does not shorten a read; only the end of the data does.
    EXPECT_EQ(counts, (std::vector<uint32_t>{7, 7, 7, 7, 2, 0}));
    // Both chunks were released as they were read.
    EXPECT_EQ(mRing[0].mFrames, 0);
    EXPECT_EQ(mRing[1].mFrames, 0);
    EXPECT_EQ(mReader.GetEntryIndex(), 2u);
    EXPECT_EQ(mReader.GetLeftover(), 0u);
}

TEST_F(FrameReaderTest, AStreamCodecStopsAtEachChunksEndAndMovesOn)
{
    Start(kStream, 1, {Chunk(1000.0f, 10, 0), Chunk(2000.0f, 6, 2)});
    std::vector<uint32_t> counts;
    const std::vector<float> mono = ReadAll(4, 0, &counts);
    std::vector<float> expected = Range(1000.0f, 1010.0f);
    const std::vector<float> second = Range(2002.0f, 2006.0f);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(mono, expected);
    // The codec returns just 2 frames at the end of the first chunk, and the reader calls it again
    // within the same read to fill up to 4. The total is 10 + (6 - 2) = 14.
    EXPECT_EQ(counts, (std::vector<uint32_t>{4, 4, 4, 2, 0}));
    EXPECT_EQ(mRing[0].mFrames, 0);
    EXPECT_EQ(mRing[1].mFrames, 0);
}

TEST_F(FrameReaderTest, AChunkQueuedLaterIsReadFromItsSkip)
{
    // With the entry Start appends, the ring has three entries, and after 5 frames the reader
    // waits at index 1. The test later fills that entry in place, so the attached array does not
    // move.
    Start(kBlockCodec, 1, {Chunk(1000.0f, 5, 0), ChunkEntry{}});
    std::vector<uint32_t> counts;
    EXPECT_EQ(ReadAll(16, 0, &counts), Range(1000.0f, 1005.0f));
    // The player fills the entry the reader now waits at.
    mRing[1] = Chunk(3000.0f, 12, 9);
    counts.clear();
    // 12 frames less a skip of 9 leave 3, the values 3009 to 3011.
    EXPECT_EQ(ReadAll(16, 0, &counts), Range(3009.0f, 3012.0f));
}

TEST_F(FrameReaderTest, AdvanceWrapsAtTheRingSize)
{
    Start(kStream, 1, {Chunk(1000.0f, 4, 0), Chunk(2000.0f, 4, 0)});
    mRing[2] = Chunk(3000.0f, 4, 1); // no empty entry: the ring wraps to entry 0
    mReader.AdvanceFrames(4);
    mReader.AdvanceFrames(4);
    EXPECT_EQ(mReader.GetEntryIndex(), 2u);
    // The skip of 1 leaves 3 frames in the last entry. Advancing by 2 stays inside it; one more
    // finishes it, which releases the entry and takes the index from 2 to 0.
    mReader.AdvanceFrames(2);
    EXPECT_EQ(mReader.GetEntryIndex(), 2u);
    mReader.AdvanceFrames(1);
    EXPECT_EQ(mReader.GetEntryIndex(), 0u);
    EXPECT_EQ(mRing[2].mFrames, 0);
}

} // namespace
} // namespace tz::audio::dsp
