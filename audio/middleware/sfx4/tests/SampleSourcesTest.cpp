// The sample sources: one-shot, looped and streamed PCM, ADPCM and LPC, with expected samples
// worked out by hand or decoded by the models in support/.
#include "audio/middleware/sfx4/SampleSources.h"

#include "audio/middleware/sfx4/AdpcmDecoder.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "support/FakeStreamBlocks.h"
#include "support/ModelFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

namespace test = audio::test;

// Creates sample sources for PCM, ADPCM and LPC in one-shot, looped and streamed modes, pulls
// frames from them and compares the samples, result codes and reported positions. Input comes from
// small builders or from model scripts that write both a stream and its decoded samples. The
// fixture's Make registers each source it creates, Pull runs the source's process once, and the
// destructor destroys the sources and checks that nothing stays allocated. A source carries its
// place from one Pull to the next, so many tests join several pieces before comparing.
std::vector<uint8_t> Pcm(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// Filter 0, shift 12 blocks: every sample is its code.
std::vector<uint8_t> CodeBlocks(const std::vector<int>& codes)
{
    // A block is 15 bytes: a header byte and 14 bytes of two codes, the earlier one in the high
    // nibble. The last block is filled up with zero codes, so 30 codes take two blocks. Codes run
    // from -8 to 7 and are stored as their low four bits, -3 as 13.
    std::vector<uint8_t> bytes;
    for (size_t b = 0; b * 28 < codes.size(); ++b) {
        const size_t at = bytes.size();
        bytes.resize(at + 15, 0);
        bytes[at] = 0x0C;
        for (size_t i = 0; i < 28 && b * 28 + i < codes.size(); ++i)
            bytes[at + 1 + i / 2] |= uint8_t((codes[b * 28 + i] & 15) << (i % 2 ? 0 : 4));
    }
    return bytes;
}

// What the model wrote for one seed: the coded bytes, the samples they decode to, and where each
// frame ends, so that a test can cut the stream between frames.
struct LpcStream
{
    std::vector<uint8_t> bytes;
    std::vector<float> samples;
    std::vector<uint32_t> frameEnds; // bit positions
};

// Runs the model and collects its output. The reply is the word "made", the marker and half-rate
// flags, then one end position per frame until the text runs out.
LpcStream MakeLpc(int seed, int frames)
{
    test::ModelFolder folder;
    std::istringstream reply(
        test::RunModel("lpc_model.py", std::to_string(seed) + " '" + folder.Path("") + "' " + std::to_string(frames)));
    std::string made;
    int markers = 0, half = 0;
    reply >> made >> markers >> half;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns one.
    EXPECT_EQ(made, "made");
    LpcStream s;
    for (uint32_t end; reply >> end;)
        s.frameEnds.push_back(end);
    s.bytes = compat::dsound::test::ReadWholeFile(folder.Path("stream.bin"));
    s.samples = test::ReadFloats(folder.Path("out.bin"));
    return s;
}

class SampleSources : public ::testing::Test
{
protected:
    // Sources go first, through the allocator that made them; only then does a live count of 0
    // show that each one gave back all it took.
    ~SampleSources() override
    {
        for (FilterNode* node : mNodes)
            DestroySource(node, mAllocator);
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }

    // Takes the descriptor by value, so setting the position pointer leaves the caller's copy
    // alone. Creation stores the source's position query in mPosition, and a later Make may
    // replace it, so tests query a source before making one of another kind. A refused source
    // returns null and is not registered.
    FilterNode* Make(SourceCodec codec, SourceMode mode, SourceDescriptor d)
    {
        d.position = &mPosition;
        FilterNode* node = CreateSource(codec, mode, d, mAllocator);
        if (node)
            mNodes.push_back(node);
        return node;
    }

    // Pulls frames from node; returns the samples and stores the result.
    std::vector<float> Pull(FilterNode* node, int32_t frames, int32_t* result = nullptr)
    {
        // Filled with -1 so that frames the source did not write can be told from zeros it wrote
        // as padding.
        std::vector<float> out(static_cast<size_t>(frames), -1.0f);
        std::vector<float> scratch(static_cast<size_t>(frames));
        const int32_t r = node->process(node, frames, scratch.data(), out.data(), 0);
        if (result)
            *result = r;
        return out;
    }

    test::RecordingAllocator mAllocator;
    std::vector<FilterNode*> mNodes;
    SourcePositionQuery mPosition = nullptr;
};

TEST_F(SampleSources, OneShotPadsTheLastCallThenEnds)
{
    std::vector<int16_t> pcm(100);
    std::vector<int> codes(100);
    for (int i = 0; i < 100; ++i) {
        pcm[size_t(i)] = int16_t(i * 300 - 15000);
        codes[size_t(i)] = i % 16 - 8;
    }
    const std::vector<uint8_t> pcmBytes = Pcm(pcm), adpcmBytes = CodeBlocks(codes);
    const LpcStream lpc = MakeLpc(0, 1);
    struct Case
    {
        SourceCodec codec;
        const std::vector<uint8_t>& bytes;
        int32_t reported;
    };
    // The last partial call reports 1 for PCM but the full 256 for the decoded codecs, though all
    // of them pad alike. The end itself, -1, comes only with the next call.
    const Case cases[] = {
        {SourceCodec::Pcm16, pcmBytes, 1},
        {SourceCodec::Adpcm, adpcmBytes, 256},
        {SourceCodec::Lpc, lpc.bytes, 256},
        {SourceCodec::LpcAlternate, lpc.bytes, 256},
    };
    for (const Case& c : cases) {
        SourceDescriptor d;
        d.data = c.bytes.data();
        d.dataBytes = c.bytes.size();
        // Ends playback at 100 although the ADPCM blocks hold 112 codes and the LPC frame 432
        // samples.
        d.frames = 100;
        FilterNode* node = Make(c.codec, SourceMode::OneShot, d);
        ASSERT_NE(node, nullptr);
        int32_t result = 0;
        const std::vector<float> out = Pull(node, 256, &result);
        EXPECT_EQ(result, c.reported) << int(c.codec);
        for (int i = 0; i < 100; ++i) {
            const float expected = c.codec == SourceCodec::Pcm16   ? float(pcm[size_t(i)])
                                   : c.codec == SourceCodec::Adpcm ? float(codes[size_t(i)])
                                                                   : lpc.samples[size_t(i)];
            ASSERT_EQ(out[size_t(i)], expected) << int(c.codec) << " at " << i;
        }
        EXPECT_EQ(std::vector<float>(out.begin() + 100, out.end()), std::vector<float>(156, 0.0f));
        // Counts sample frames only: the 156 frames of padding are left out.
        EXPECT_EQ(mPosition(node), 100u);
        Pull(node, 256, &result);
        EXPECT_EQ(result, -1);
    }
}

TEST_F(SampleSources, LoopedPcmRepeatsFromLoopStartThroughLoopEnd)
{
    const std::vector<uint8_t> bytes = Pcm({10, 20, 30, 40});
    SourceDescriptor d;
    d.data = bytes.data();
    d.frames = 4;
    // The loop end is inclusive, so equal start and end loop over one sample, here the 30.
    d.loopStart = d.loopEnd = 2;
    int32_t result = 0;
    EXPECT_EQ(Pull(Make(SourceCodec::Pcm16, SourceMode::Looped, d), 6, &result),
              (std::vector<float>{10, 20, 30, 30, 30, 30}));
    EXPECT_EQ(result, 1);
    d.loopStart = 1;
    d.loopEnd = 3;
    FilterNode* node = Make(SourceCodec::Pcm16, SourceMode::Looped, d);
    EXPECT_EQ(Pull(node, 5), (std::vector<float>{10, 20, 30, 40, 20}));
    // Goes on inside the loop: the last pull ended on 20, so this one begins at 30.
    EXPECT_EQ(Pull(node, 4), (std::vector<float>{30, 40, 20, 30}));
    // With an inclusive end, 3 is the last index that four frames allow.
    d.loopEnd = 4; // past the data
    EXPECT_EQ(Make(SourceCodec::Pcm16, SourceMode::Looped, d), nullptr);
}

TEST_F(SampleSources, Revision0AdpcmLoopResumesExactlyAtLoopStart)
{
    test::ModelFolder folder;
    // Five blocks of 28 samples make the 140 frames checked below.
    ASSERT_EQ(test::RunModel("adpcm_model.py", "gen 11 '" + folder.Path("") + "' 5"), "made\n");
    const std::vector<uint8_t> blocks = compat::dsound::test::ReadWholeFile(folder.Path("blocks.bin"));
    const std::vector<float> s = test::ReadFloats(folder.Path("out.bin"));
    ASSERT_EQ(s.size(), 140u);
    SourceDescriptor d;
    d.data = blocks.data();
    d.dataBytes = blocks.size();
    d.frames = 140;
    d.loopStart = 30;
    d.loopEnd = 120;
    FilterNode* node = Make(SourceCodec::Adpcm, SourceMode::Looped, d);
    ASSERT_NE(node, nullptr);
    // 0..120 once, then 30..120 (decoded from the block at 28, 2 frames skipped) each time.
    std::vector<float> expected(s.begin(), s.begin() + 121);
    // One pass is 120 - 30 + 1 = 91 frames. ADPCM predicts from the two samples before, so to
    // match bit for bit the block at 28 must start each pass with the history it had the first
    // time, not the one left by the loop's end.
    for (int pass = 0; pass < 3; ++pass)
        expected.insert(expected.end(), s.begin() + 30, s.begin() + 121);
    std::vector<float> out;
    for (int call = 0; call < 8; ++call) {
        const std::vector<float> piece = Pull(node, 50);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    // Eight pulls give 400 frames, while 121 + 3 x 91 = 394 are expected.
    out.resize(expected.size());
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0);
    // 279 frames after the first 121 are three passes and 6 more, so the position is 36.
    EXPECT_EQ(mPosition(node), 30u + (400u - 121u) % 91u);
}

TEST_F(SampleSources, Revision2LoopsPlayTheSeparateLoopSection)
{
    std::vector<int> intro(56), loop(30);
    for (size_t i = 0; i < intro.size(); ++i)
        intro[i] = int(i % 7) - 3;
    for (size_t i = 0; i < loop.size(); ++i)
        loop[i] = 7 - int(i % 16);
    const std::vector<uint8_t> introBytes = CodeBlocks(intro), loopBytes = CodeBlocks(loop);
    SourceDescriptor d;
    d.data = introBytes.data();
    d.dataBytes = introBytes.size();
    d.loopData = loopBytes.data();
    d.loopDataBytes = loopBytes.size();
    // Frames count the intro up to the loop start plus the loop: 40 + 30. The intro's codes 40 to
    // 55 are coded but must not be heard.
    d.frames = 70;
    d.loopStart = 40;
    d.loopEnd = 69;
    d.revision = 2;
    FilterNode* node = Make(SourceCodec::Adpcm, SourceMode::Looped, d);
    const std::vector<float> out = Pull(node, 100);
    for (int i = 0; i < 100; ++i) {
        const int expected = i < 40 ? intro[size_t(i)] : loop[size_t((i - 40) % 30)];
        ASSERT_EQ(out[size_t(i)], float(expected)) << i;
    }
    // The pull ends exactly on a loop end, after 40 + 2 x 30 frames. The position then reads 70,
    // one past the loop end; it has not yet gone back to 40.
    EXPECT_EQ(mPosition(node), 70u);
    d.loopData = nullptr;
    EXPECT_EQ(Make(SourceCodec::Adpcm, SourceMode::Looped, d), nullptr);
}

TEST_F(SampleSources, LoopedLpcRestartsTheLoopSectionWithItsHeader)
{
    // Markers are on for looped LPC whatever the revision: both streams carry them.
    const LpcStream intro = MakeLpc(1, 1), loop = MakeLpc(3, 2);
    SourceDescriptor d;
    d.data = intro.bytes.data();
    d.dataBytes = intro.bytes.size();
    d.loopData = loop.bytes.data();
    d.loopDataBytes = loop.bytes.size();
    // One intro frame and two loop frames of 432 samples each, with the loop starting where its
    // own section begins.
    d.frames = 432 + 864;
    d.loopStart = 432;
    d.loopEnd = 432 + 863;
    FilterNode* node = Make(SourceCodec::Lpc, SourceMode::Looped, d);
    ASSERT_NE(node, nullptr);
    std::vector<float> expected = intro.samples;
    // Both passes are compared with the same samples, so the restart must clear whatever decoder
    // state the end of the previous pass left.
    for (int pass = 0; pass < 2; ++pass)
        expected.insert(expected.end(), loop.samples.begin(), loop.samples.end());
    std::vector<float> out;
    while (out.size() < expected.size()) {
        const std::vector<float> piece = Pull(node, 256);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), expected.size() * sizeof(float)), 0);
    // Nine pulls of 256 give 2304 frames: 1872 after the intro, two passes of 864 and 144 more, so
    // 576.
    EXPECT_EQ(mPosition(node), 432u + uint32_t(out.size() - 432) % 864u);
}

TEST_F(SampleSources, StreamedPcmReleasesWhatItPlayedAndPadsAfterADrySpell)
{
    test::FakeStreamBlocks queue;
    queue.Add(Pcm({1, 2, 3}), 3);
    queue.Add(Pcm({4, 5}), 2);
    // After the five queued samples the queue has nothing ready until the test adds another block.
    queue.AddDrySpell();
    SourceDescriptor d;
    d.streams = &queue;
    d.stream = 7;
    d.channel = 1;
    FilterNode* node = Make(SourceCodec::Pcm16, SourceMode::Streamed, d);
    int32_t result = 0;
    EXPECT_EQ(Pull(node, 4, &result), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(result, 4);
    // Played frames are held until the next call: the 4 from this pull show up as released only
    // after the following one.
    EXPECT_TRUE(queue.mReleased.empty());
    EXPECT_EQ(Pull(node, 4, &result), (std::vector<float>{5, 0, 0, 0}));
    // Only the one real frame is reported; the three zeros after it are padding.
    EXPECT_EQ(result, 1);
    using R = test::FakeStreamBlocks::Released;
    EXPECT_EQ(queue.mReleased, (std::vector<R>{{7, 1, 4}}));
    // Nothing ready: nothing written, nothing delivered.
    EXPECT_EQ(Pull(node, 2, &result), (std::vector<float>{-1, -1}));
    EXPECT_EQ(result, 0);
    // The release still happens in a call that delivers nothing, and it gives back 1 frame,
    // without the padding.
    EXPECT_EQ(queue.mReleased, (std::vector<R>{{7, 1, 4}, {7, 1, 1}}));
    queue.Add(Pcm({6, 7, 8}), 3);
    EXPECT_EQ(Pull(node, 2, &result), (std::vector<float>{6, 7}));
    Pull(node, 1);
    EXPECT_EQ(queue.mReleased.back(), (R{7, 1, 2}));
    // 4 + 1 + 0 + 2 + 1 delivered frames; neither padding nor the dry call moves the position.
    EXPECT_EQ(mPosition(node), 8u);
}

TEST_F(SampleSources, StreamedAdpcmLoadsEachRevision0BlocksHistory)
{
    test::FakeStreamBlocks queue;
    std::vector<uint8_t> block(4);
    // The newer sample comes first: 64 is weighted by 1.796875 and -32 by -0.8125.
    const int16_t history[2] = {64, -32};
    std::memcpy(block.data(), history, 4);
    const std::vector<uint8_t> coded = {0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // filter 2, no codes
    block.insert(block.end(), coded.begin(), coded.end());
    queue.Add(block, 2);
    queue.Add(block, 1);
    SourceDescriptor d;
    d.streams = &queue;
    FilterNode* node = Make(SourceCodec::Adpcm, SourceMode::Streamed, d);
    // 115 + 26 = 141, then 253.359375 - 52 = 201.359375. The third sample comes from the second
    // block and is 141 again, because that block loads its own history; carried on from the first
    // block it would be about 247.3.
    const float first = 1.796875f * 64 - 0.8125f * -32;
    EXPECT_EQ(Pull(node, 3), (std::vector<float>{first, 1.796875f * first - 0.8125f * 64, first}));
}

TEST_F(SampleSources, StreamedLpcContinuesOrStartsSegments)
{
    // Markers off (revision 0): the second block continues the bit stream where the first
    // frame's bits end, mid-byte.
    const LpcStream one = MakeLpc(2, 3);
    // Rounds the bit count up to whole bytes, so 1001 bits give 126. The byte that holds the end
    // of frame 1 goes into the first block, and its remaining bits already belong to frame 2, so
    // the decoder has to keep them across the blocks.
    const size_t split = (one.frameEnds[0] - 1) / 8 + 1;
    test::FakeStreamBlocks queue;
    // Each LPC block has one byte in front of its bit stream. The expected samples match only if
    // the source steps over it.
    std::vector<uint8_t> a = {0x99}, b = {0x99};
    a.insert(a.end(), one.bytes.begin(), one.bytes.begin() + long(split));
    b.insert(b.end(), one.bytes.begin() + long(split), one.bytes.end());
    queue.Add(a, 432);
    // The last argument marks a block that continues the segment before it. This one has no header
    // of its own, so decoding it as a new segment would misread its first bits.
    queue.Add(b, 2 * 432, true);
    // A new segment with its own header follows.
    const LpcStream two = MakeLpc(4, 1);
    std::vector<uint8_t> c = {0x99};
    c.insert(c.end(), two.bytes.begin(), two.bytes.end());
    queue.Add(c, 432);
    SourceDescriptor d;
    d.streams = &queue;
    FilterNode* node = Make(SourceCodec::Lpc, SourceMode::Streamed, d);
    std::vector<float> out;
    // Eight pulls of 216 frames are four frames of 432, two pulls to a frame, so the blocks also
    // meet at pull edges.
    for (int call = 0; call < 8; ++call) {
        const std::vector<float> piece = Pull(node, 216);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    std::vector<float> expected = one.samples;
    expected.insert(expected.end(), two.samples.begin(), two.samples.end());
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0);
}

TEST_F(SampleSources, StreamedLpcWithMarkersContinuesAtAFramesMarker)
{
    // Revision 2 streams carry markers: the continuing block starts with the first frame's
    // marker byte (seed 5 announces no patch after that frame).
    const LpcStream one = MakeLpc(5, 3);
    // A first byte of 0xEE would announce a patch after frame 1. The patch would then stand at the
    // cut, where the second block is meant to begin with the marker.
    ASSERT_NE(one.bytes[0], 0xEE);
    const size_t split = (one.frameEnds[0] + 7) / 8;
    test::FakeStreamBlocks queue;
    std::vector<uint8_t> a = {0x99}, b = {0x99};
    a.insert(a.end(), one.bytes.begin(), one.bytes.begin() + long(split));
    b.insert(b.end(), one.bytes.begin() + long(split), one.bytes.end());
    queue.Add(a, 432);
    queue.Add(b, 2 * 432, true);
    SourceDescriptor d;
    d.streams = &queue;
    d.revision = 2;
    FilterNode* node = Make(SourceCodec::LpcAlternate, SourceMode::Streamed, d);
    std::vector<float> out;
    // Seven pulls of 200 give 1400 frames; only the 1296 of the three frames are compared.
    while (out.size() < one.samples.size()) {
        const std::vector<float> piece = Pull(node, 200);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(std::memcmp(out.data(), one.samples.data(), one.samples.size() * sizeof(float)), 0);
}

TEST_F(SampleSources, BadDescriptorsAndFailedAllocationsMakeNoSource)
{
    const std::vector<uint8_t> bytes = Pcm({1, 2});
    SourceDescriptor d;
    EXPECT_EQ(Make(SourceCodec::Pcm16, SourceMode::OneShot, d), nullptr); // no data
    EXPECT_EQ(Make(SourceCodec::Adpcm, SourceMode::Streamed, d), nullptr); // no queue
    d.data = bytes.data();
    d.frames = 2;
    // A loop end before its start is refused, although both lie inside the two frames.
    d.loopStart = 1;
    d.loopEnd = 0;
    EXPECT_EQ(Make(SourceCodec::Pcm16, SourceMode::Looped, d), nullptr);
    mAllocator.FailNth(2); // the decoder state
    EXPECT_EQ(Make(SourceCodec::Adpcm, SourceMode::OneShot, d), nullptr);
    // What was allocated before the failure must be given back by CreateSource itself, because
    // Make registers no null source for the destructor to destroy.
    EXPECT_EQ(mAllocator.LiveCount(), 0u);
}

} // namespace
} // namespace tz::audio::sfx4
