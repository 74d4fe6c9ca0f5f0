// The time-stretch node: the worked segments, and whole random inputs pulled in uneven
// blocks against the float32 model in support/timestretch_model.py.
#include "audio/middleware/sfx4/TimeStretchNode.h"

#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "support/FakeStreamBlocks.h"
#include "support/ModelFiles.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

namespace test = audio::test;

// Builds the node's control data: a zero byte, the half length H, the frame count with its high
// byte first, then one splice byte per segment. 1000 frames become 0, 0, 3, 232. The header is six
// bytes, so a fresh node's cursor is 6, and each splice byte used moves it on by one. A segment is
// L = 2H frames long.
std::vector<uint8_t> Data(uint8_t half, uint32_t frames, const std::vector<uint8_t>& splices)
{
    std::vector<uint8_t> d = {0, half, uint8_t(frames >> 24), uint8_t(frames >> 16), uint8_t(frames >> 8),
                              uint8_t(frames)};
    d.insert(d.end(), splices.begin(), splices.end());
    return d;
}

// Owns a node and all it works with: the control data, a feed that records how many frames were
// asked of it, and the scratch and output buffers. The destructor destroys the node while these
// members still exist, then checks that its memory came back.
struct Rig
{
    test::RecordingAllocator allocator;
    std::vector<uint8_t> data;
    TimeStretchNode node;
    test::FeedNode feed;
    std::vector<float> scratch = std::vector<float>(TimeStretchNode::kScratchBytes / sizeof(float));
    std::vector<float> out = std::vector<float>(4096);

    // The ratio is in 4096ths: 4096 plays at the original length, 5120 is 1.25. With queue -1 and
    // no stream blocks the node does not wait for a stream.
    Rig(std::vector<uint8_t> bytes, std::vector<float> input, int32_t value4096 = 4096, int32_t queue = -1,
        StreamBlocks* streams = nullptr)
        : data(std::move(bytes)), feed(std::move(input))
    {
        EXPECT_TRUE(CreateTimeStretch(node, data.data(), data.size(), queue, streams, allocator));
        SetTimeStretchRatio(node, value4096);
        node.source = &feed;
        node.bus = 2;
    }
    ~Rig()
    {
        node.destroy(&node);
        EXPECT_EQ(allocator.LiveCount(), 0u);
    }
    // Returns the first `frames` samples of the output buffer whatever the node answered. When the
    // result is 0 or negative they may be left over from an earlier pull, so such tests look at
    // the result instead. At most 4096 frames fit.
    std::vector<float> Pull(int32_t frames, int32_t* result = nullptr)
    {
        const int32_t r = node.process(&node, frames, scratch.data(), out.data(), 0);
        if (result)
            *result = r;
        return std::vector<float>(out.begin(), out.begin() + frames);
    }
};

// Takes the half-open range from `from` up to, but not including, `to`.
std::vector<float> Slice(const std::vector<float>& v, size_t from, size_t to)
{
    return std::vector<float>(v.begin() + long(from), v.begin() + long(to));
}

// Five segments of 200 frames, pulled in blocks that do not line up with them. At ratio 1 keeping
// a segment adds no drift, so the output must equal the input exactly, whatever the splice bytes
// say.
TEST(TimeStretchNode, RatioOneKeepsEverySegment)
{
    const std::vector<float> in = test::Noise(1000, 5);
    Rig rig(Data(100, 1000, {0, 100, 50, 7, 0}), in);
    std::vector<float> out;
    for (int32_t frames : {256, 256, 256, 232}) {
        const std::vector<float> piece = rig.Pull(frames);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(out, in);
    EXPECT_EQ(rig.node.drift, 0.0f);
    EXPECT_EQ(rig.node.framesLeft, 0u);
}

TEST(TimeStretchNode, RepeatsWhenBothChoicesAreEquallyFar)
{
    // Ratio 1.25, L = 200, off = 0 + 100: keeping drifts by -50, repeating by +50.
    const std::vector<float> in = test::Noise(2000, 6);
    Rig rig(Data(100, 2000, std::vector<uint8_t>(10, 0)), in, 5120);
    // A repeat yields off + L frames, here 100 + 200 = 300, against 200 x 1.25 = 250 wanted: drift
    // +50. A tie goes to the repeat.
    const std::vector<float> out = rig.Pull(300);
    EXPECT_EQ(rig.node.drift, 50.0f);
    EXPECT_EQ(rig.node.cursor, 7u);
    EXPECT_EQ(Slice(out, 0, 100), Slice(in, 0, 100));
    // The weight c falls from 1 to 0 across the cross-fade, from the input that follows on back to
    // the start of the segment. At j = 0 it is exactly 1, so out[100] equals in[100] and the join
    // has no step.
    float c = 1.0f;
    for (size_t j = 0; j < 200; ++j, c -= 1.0f / 200.0f)
        ASSERT_NEAR(out[100 + j], (1.0f - c) * in[j] + c * in[100 + j], 0.02f) << j;
    EXPECT_EQ(out[100], in[100]);
    // The repeat's second segment is held for the next pull; 200 frames were consumed and
    // the cross-fade read 200 more.
    EXPECT_EQ(rig.feed.asked, std::vector<int32_t>{400});
    EXPECT_EQ(rig.node.heldFrames, 200u);
    EXPECT_EQ(rig.node.framesLeft, 1800u);
}

TEST(TimeStretchNode, DropsTwoSegmentsWhenThatStaysCloser)
{
    // Ratio 0.5, L = 200, off = 50 + 100: keeping drifts by 100, dropping by 50.
    const std::vector<float> in = test::Noise(2000, 7);
    Rig rig(Data(100, 2000, std::vector<uint8_t>(10, 50)), in, 2048);
    // Dropping takes in 400 frames and yields 400 - 150 = 250, where 400 x 0.5 = 200 were wanted:
    // drift 50. It uses two splice bytes, hence cursor 8.
    const std::vector<float> out = rig.Pull(250);
    EXPECT_EQ(rig.node.drift, 50.0f);
    EXPECT_EQ(rig.node.cursor, 8u);
    EXPECT_EQ(rig.node.framesLeft, 1600u);
    EXPECT_EQ(rig.feed.asked, std::vector<int32_t>{400});
    EXPECT_EQ(out[0], in[0]); // c = 0: all of A
    // The second segment starts at frame 200, so its part from off = 150 on is input 350 to 400.
    EXPECT_EQ(Slice(out, 200, 250), Slice(in, 350, 400)); // B from off on
}

TEST(TimeStretchNode, RatioTwoRepeatsEverySegmentAndTheDriftFalls)
{
    const std::vector<float> in = test::Noise(4000, 8);
    Rig rig(Data(50, 4000, std::vector<uint8_t>(40, 30)), in, 8192);
    float previous = 0.0f;
    for (int i = 0; i < 6; ++i) {
        // One pull empties exactly one repeat. 180 frames come out where 200 were wanted, so the
        // drift falls by 20 and one splice byte is used each time.
        rig.Pull(180); // each repeat yields 100 + 80
        EXPECT_LT(rig.node.drift, previous);
        previous = rig.node.drift;
        EXPECT_EQ(rig.node.cursor, 7u + uint32_t(i));
    }
}

TEST(TimeStretchNode, ShortRemaindersAreCopiedThenTheSourcePlaysOn)
{
    const std::vector<float> in = test::Noise(300, 9);
    // Fewer than 2L frames: the segment is kept without reading its splice byte, which would
    // ask for a repeat at ratio 2.0; fewer than L are copied and the request zero-filled.
    Rig rig(Data(100, 300, {0}), in, 8192);
    int32_t result = 0;
    const std::vector<float> out = rig.Pull(400, &result);
    // The whole request counts as delivered although only 300 frames carry input.
    EXPECT_EQ(result, 400);
    EXPECT_EQ(rig.node.cursor, 6u);
    EXPECT_EQ(Slice(out, 0, 300), in);
    EXPECT_EQ(Slice(out, 300, 400), std::vector<float>(100, 0.0f));
    // With no frames left, the node passes on the source's own result.
    rig.feed.endResult = -1;
    rig.Pull(10, &result);
    EXPECT_EQ(result, -1);
}

TEST(TimeStretchNode, AStreamVoiceWaitsForItsQueue)
{
    test::FakeStreamBlocks queue;
    // One frame short of the 2L = 400 that a splice may need to read.
    queue.mAvailable = 399;
    const std::vector<float> in = test::Noise(2000, 10);
    Rig rig(Data(100, 2000, std::vector<uint8_t>(10, 0)), in, 5120, 4, &queue);
    // Starts at 1 so that the 0 must come from the node.
    int32_t result = 1;
    rig.Pull(300, &result);
    EXPECT_EQ(result, 0);
    // Waiting must change nothing: no input is read, and neither the frame count nor the cursor
    // moves, so the same segment is decided afresh on the next pull.
    EXPECT_TRUE(rig.feed.asked.empty());
    EXPECT_EQ(rig.node.framesLeft, 2000u);
    EXPECT_EQ(rig.node.cursor, 6u);
    queue.mAvailable = 400;
    const std::vector<float> out = rig.Pull(300, &result);
    EXPECT_EQ(result, 300);
    EXPECT_EQ(Slice(out, 0, 100), Slice(in, 0, 100));
}

TEST(TimeStretchNode, BoundsOfTheData)
{
    EXPECT_EQ(LimitStreamStretch(10000), 8192); // ratio 2.0
    EXPECT_EQ(LimitStreamStretch(1000), 2048);  // 0.5
    EXPECT_EQ(LimitStreamStretch(5000), 5000);
    test::RecordingAllocator allocator;
    TimeStretchNode node;
    // A half length of 0 would give segments without frames, so creation is refused.
    const std::vector<uint8_t> zero = Data(0, 1000, {0, 0});
    EXPECT_FALSE(CreateTimeStretch(node, zero.data(), zero.size(), -1, nullptr, allocator));
    EXPECT_FALSE(CreateTimeStretch(node, zero.data(), 5, -1, nullptr, allocator));
    // A splice byte above H (200 > 10) is clamped to L = 20: the repeat replays all of A.
    const std::vector<float> in = test::Noise(40, 11);
    Rig rig(Data(10, 40, {200}), in, 8192);
    const std::vector<float> out = rig.Pull(80);
    EXPECT_EQ(Slice(out, 0, 20), Slice(in, 0, 20));
    EXPECT_EQ(out[20], in[20]);
    // The repeat makes 40 frames out of the first 20. The last 20 are fewer than 2L, so they are
    // copied as they are, and the rest of the 80-frame request is zero.
    EXPECT_EQ(Slice(out, 40, 60), Slice(in, 20, 40));
    EXPECT_EQ(Slice(out, 60, 80), std::vector<float>(20, 0.0f));
}

// The script writes the control data, the input and the expected output into the folder, and
// replies with the sizes and the final drift. The node then gets the same data and must arrive at
// the same samples and the same drift.
TEST(TimeStretchNode, RandomInputsStretchAsTheModelDoes)
{
    test::ModelFolder folder;
    struct Case
    {
        int seed;
        int32_t value;
        std::vector<int32_t> blocks;
        // Starts with a space because it is appended straight after the quoted folder path.
        const char* shape = ""; // H and frames, random when empty
    };
    const Case cases[] = {
        {1, 5120, {256, 100, 37, 255, 1, 256}}, {2, 2048, {256}},     {3, 8192, {13, 256, 200}},
        {4, 3000, {64, 1000, 7}},               {5, 7000, {256, 99}}, {6, 4096, {1000}},
        {7, 2048, {1000, 1000}, " 100 8000"}, // needs more than the caller's scratch
    };
    for (const Case& c : cases) {
        std::istringstream reply(test::RunModel(
            "timestretch_model.py", std::to_string(c.seed) + " " + std::to_string(c.value) + " '" + folder.Path("") + "'" + c.shape));
        std::string made;
        size_t outputFrames = 0;
        uint32_t half = 0, frames = 0;
        float drift = 0;
        reply >> made >> half >> frames >> outputFrames >> drift;
        // Stops here if the script failed, before its files are read.
        ASSERT_EQ(made, "made") << c.seed;
        const std::vector<float> expected = test::ReadFloats(folder.Path("out.bin"));
        ASSERT_EQ(expected.size(), outputFrames);
        Rig rig(compat::dsound::test::ReadWholeFile(folder.Path("data.bin")), test::ReadFloats(folder.Path("in.bin")),
                c.value);
        std::vector<float> out;
        // The block sizes repeat in turn until enough frames are there. The last pull may
        // overshoot, so only outputFrames samples are compared.
        for (size_t i = 0; out.size() < outputFrames; ++i) {
            const std::vector<float> piece = rig.Pull(c.blocks[i % c.blocks.size()]);
            out.insert(out.end(), piece.begin(), piece.end());
        }
        // Compares bits, not values within a tolerance: reordering the node's float arithmetic can
        // break this even if the result sounds the same.
        EXPECT_EQ(std::memcmp(out.data(), expected.data(), outputFrames * sizeof(float)), 0) << c.seed;
        EXPECT_EQ(rig.node.drift, drift) << c.seed;
        EXPECT_EQ(rig.node.framesLeft, 0u) << c.seed;
        if (c.seed == 7) {
            // Pulls of 1000 frames at ratio 0.5 need about twice as much input, so the node has to
            // allocate a buffer of its own.
            ASSERT_FALSE(rig.allocator.Calls().empty());
            EXPECT_EQ(rig.allocator.Calls()[0].name, "Time Stretch Input Buffer");
        }
    }
}

} // namespace
} // namespace tz::audio::sfx4
