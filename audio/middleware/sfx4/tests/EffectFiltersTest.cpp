// The software-effect filter nodes: their records, set-ups and processing, against the
// worked cases and against the float32 model in support/effect_model.py on noise.
#include "audio/middleware/sfx4/EffectFilters.h"

#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "support/ModelFiles.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

using audio::test::FeedNode;
namespace test = audio::test;

// Owns the nodes a test makes and the allocator they come from. Tests create nodes with Make and
// usually drive them with Run; those with several sources or buses call process themselves.
class EffectFilters : public ::testing::Test
{
protected:
    // The destructor body runs before the members are destroyed, so mAllocator is still alive when
    // the nodes go back to it.
    ~EffectFilters() override
    {
        for (FilterNode* node : mNodes)
            DestroyEffectFilter(node, mAllocator);
    }

    // What p1 to p3 mean depends on the type, for example p2 is the delay in ms for an echo. A
    // null node is returned but not listed, so the destructor only sees nodes that exist.
    FilterNode* Make(FilterType type, int16_t p1, int16_t p2 = 0, int16_t p3 = 0, uint32_t rate = 48000)
    {
        FilterRecord record;
        record.type = type;
        record.p1 = p1;
        record.p2 = p2;
        record.p3 = p3;
        FilterNode* node = CreateEffectFilter(record, rate, mAllocator);
        if (node)
            mNodes.push_back(node);
        return node;
    }

    // Runs input through node (fed by a FeedNode) in blocks of block frames.
    std::vector<float> Run(FilterNode* node, const std::vector<float>& input, int32_t block = 256)
    {
        // input.size() must be a multiple of block: a whole block is written at each step, so a
        // shorter last one would run past output. Tests with fewer than 256 samples therefore pass
        // their own block size.
        FeedNode feed(input);
        node->source = &feed;
        std::vector<float> output(input.size());
        std::vector<float> scratch(static_cast<size_t>(block));
        for (size_t at = 0; at < input.size(); at += size_t(block))
            EXPECT_EQ(node->process(node, block, scratch.data(), output.data() + at, 0), block);
        // feed ends with this call, so the node must not keep pointing at it. The node's own
        // history is not reset here, so a second Run on the same node would continue from the
        // first.
        node->source = nullptr;
        return output;
    }

    // Records each live block with its name, size and alignment, and can be told to fail a chosen
    // allocation.
    test::RecordingAllocator mAllocator;
    // The nodes still to be destroyed; a test that destroys one itself must take it out of this
    // list.
    std::vector<FilterNode*> mNodes;
};

TEST(FilterRecords, ReadByTypeWithSignedParameters)
{
    // Byte 0 is the type, byte 1 the routing, then come big-endian signed 16-bit parameters: FF 38
    // is 65336 - 65536 = -200. A 4-byte record has room for p1 alone, an 8-byte one for all three.
    const uint8_t gain[] = {6, 3, 0xFF, 0x38};
    const uint8_t echo[] = {7, 0, 0x00, 0xFE, 0x00, 0x64, 0x80, 0x00};
    FilterRecord r;
    ASSERT_EQ(ReadFilterRecord(gain, sizeof gain, r), 4);
    EXPECT_EQ(r.type, FilterType::Gain);
    EXPECT_EQ(r.routing, 3);
    EXPECT_EQ(r.p1, -200);
    ASSERT_EQ(ReadFilterRecord(echo, sizeof echo, r), 8);
    EXPECT_EQ(r.p1, 254);
    EXPECT_EQ(r.p2, 100);
    EXPECT_EQ(r.p3, -32768);
    const uint8_t lengths[kFilterTypeCount] = {4, 8, 4, 4, 8, 8, 4, 8, 4, 4};
    for (uint8_t type = 0; type < kFilterTypeCount; ++type)
        EXPECT_EQ(FilterRecordLength(type), lengths[type]) << int(type);

    EXPECT_EQ(ReadFilterRecord(echo, 7, r), -1);   // an 8-byte record cut short
    const uint8_t unknown[] = {10, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadFilterRecord(unknown, sizeof unknown, r), -1);
    // With no bytes there is not even a type to look a length up by.
    EXPECT_EQ(ReadFilterRecord(gain, 0, r), -1);

    // Two big-endian 32-bit indices (00 00 01 00 is 256), then the input and slot bytes. The last
    // two bytes carry no checked field but count towards the length, so 11 bytes are refused
    // although every field is present.
    const uint8_t link[] = {0, 0, 0, 2, 0, 0, 1, 0, 1, 2, 0xAA, 0xBB};
    ConnectionRecord c;
    ASSERT_EQ(ReadConnectionRecord(link, sizeof link, c), 12);
    EXPECT_EQ(c.upstream, 2u);
    EXPECT_EQ(c.downstream, 256u);
    EXPECT_EQ(c.input, 1);
    EXPECT_EQ(c.slot, 2);
    EXPECT_EQ(ReadConnectionRecord(link, 11, c), -1);
}

TEST_F(EffectFilters, GainScalesBy256ths)
{
    // Powers of two scale these floats without rounding, so exact equality holds: 256 is a gain of
    // 1 and 128 a half.
    const std::vector<float> in = {1000.0f, -32768.0f, 3.0f, 0.5f};
    EXPECT_EQ(Run(Make(FilterType::Gain, 256), in, 4), in);
    EXPECT_EQ(Run(Make(FilterType::Gain, 128), in, 4), (std::vector<float>{500.0f, -16384.0f, 1.5f, 0.25f}));
}

TEST_F(EffectFilters, EchoRingIsSixteenTimesAPrime)
{
    // floor(100 / 16) = 6, 48000 x 6 / 1000 = 288, next prime 293; 0 ms gives the floor 3;
    // 44100 x 1 / 1000 = 44, next prime 47.
    EXPECT_EQ(EchoLength(100, 48000), 4688u);
    // The results are 16 x the primes 293, 3 and 47. A negative delay ends at the same floor as 0
    // ms.
    EXPECT_EQ(EchoLength(0, 48000), 48u);
    EXPECT_EQ(EchoLength(16, 44100), 752u);
    EXPECT_EQ(EchoLength(-100, 48000), 48u);
    ASSERT_NE(Make(FilterType::Echo, 127, 100), nullptr);
    const auto live = mAllocator.Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].name, "Software Effect Filter State");
    EXPECT_EQ(live[1].name, "Echo Filter Delay Buffer");
    EXPECT_EQ(live[1].size, 4688u * sizeof(float));
    EXPECT_EQ(live[1].alignment, 16u);
    // The node is destroyed by hand to see that both blocks are freed. Without the pop_back the
    // fixture's destructor would destroy it a second time.
    DestroyEffectFilter(mNodes.back(), mAllocator);
    mNodes.pop_back();
    EXPECT_EQ(mAllocator.LiveCount(), 0u);
}

TEST_F(EffectFilters, FirTapsAreNormalisedToUnitGainAtTheirReferenceFrequency)
{
    struct Case
    {
        FilterType type;
        int16_t low, high;
        bool atNyquist;
    };
    // At 48000 Hz, 0.8 of Nyquist is 19200, so 23000 lies above the limit and 8000 below it. The
    // band pass is measured at 0 Hz, like the low passes.
    const Case cases[] = {
        {FilterType::FirLowPass, 0, 4000, false},
        {FilterType::FirLowPass, 0, 20000, false},
        {FilterType::FirHighPass, 8000, 0, true},
        {FilterType::FirHighPass, 23000, 0, true}, // edge above 0.8 of Nyquist is lowered
        {FilterType::FirBandPass, 2000, 6000, false},
    };
    for (const Case& c : cases) {
        // A band pass takes its edges in p2 and p3, the other two types take their single edge in
        // p1.
        FilterNode* node = c.type == FilterType::FirBandPass ? Make(c.type, 0, c.low, c.high)
                                                             : Make(c.type, c.type == FilterType::FirLowPass ? c.high : c.low);
        const auto* fir = static_cast<const FirNode*>(node);
        // Numpy's response of the model's taps is 1; our taps match the model's.
        std::istringstream reply(test::RunModel("effect_model.py", "taps " + std::to_string(int(c.type)) + " " +
                                                                       std::to_string(c.low) + " " +
                                                                       std::to_string(c.high) + " 48000"));
        float taps[5];
        double at0, atNyquist;
        for (float& t : taps)
            reply >> t;
        reply >> at0 >> atNyquist;
        // The model prints five taps and two gains. If it failed or printed less, the stream is in
        // a failed state here and the case stops before unread values are compared.
        ASSERT_TRUE(reply) << int(c.type);
        EXPECT_NEAR(c.atNyquist ? atNyquist : at0, 1.0, 1e-6);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(fir->c[j], taps[j], 2e-7f) << int(c.type) << " tap " << j;
        // And the node's own output for a steady (or alternating) input settles at it.
        std::vector<float> in(16);
        // Alternating signs make a tone at Nyquist, a constant one at 0 Hz. With five taps the
        // history is full from the fifth sample, so sample 15 is settled; its sign depends on the
        // phase, hence the absolute value.
        for (size_t n = 0; n < in.size(); ++n)
            in[n] = c.atNyquist && n % 2 ? -1000.0f : 1000.0f;
        const std::vector<float> out = Run(node, in, 16);
        EXPECT_NEAR(std::fabs(out[15]), 1000.0f, 1e-3f) << int(c.type);
    }
}

TEST_F(EffectFilters, AFirWhoseGainIsZeroPassesItsInput)
{
    // A low pass at 0 Hz has every tap 0: nothing to normalise by.
    FilterNode* node = Make(FilterType::FirLowPass, 0);
    // Dividing by a tap sum of 0 would give NaN taps, so the node carries a flag and hands its
    // input on bit for bit.
    EXPECT_TRUE(static_cast<const FirNode*>(node)->passThrough);
    const std::vector<float> in = test::Noise(32, 5);
    EXPECT_EQ(Run(node, in, 32), in);
}

TEST_F(EffectFilters, ResonatorOutsideItsRangePassesThrough)
{
    const std::vector<float> in = test::Noise(64, 9);
    // The centre must lie strictly between 0 and Nyquist: 24000 itself already passes through at
    // 48000 Hz.
    const int16_t centres[] = {0, -100, 24000, 30000};
    for (int16_t centre : centres)
        EXPECT_EQ(Run(Make(FilterType::Resonator, centre, 100, 256), in, 64), in) << centre;
    // 48000 x 2 / pi = 30558: a bandwidth of 30558 is not below it; 30557 is.
    EXPECT_EQ(Run(Make(FilterType::Resonator, 1000, 30558, 256), in, 64), in);
    // The unequal result shows that the filter does change this noise, so the equal results above
    // come from the range test.
    EXPECT_NE(Run(Make(FilterType::Resonator, 1000, 30557, 256), in, 64), in);
}

TEST_F(EffectFilters, NodesMatchTheModelOnNoise)
{
    struct Case
    {
        int type;
        int16_t p1, p2, p3;
        uint32_t rate;
    };
    const Case cases[] = {
        {1, 0, 3000, 256, 48000},  {1, 0, 500, 200, 22050},  {2, 5000, 0, 0, 48000},
        {3, 2500, 0, 0, 44100},    {4, 0, 1000, 3000, 48000}, {5, 1000, 200, 256, 48000},
        {5, 6000, 1500, 300, 22050}, {6, -77, 0, 0, 48000},  {7, 200, 20, 0, 48000},
        {7, -127, 100, 0, 22050},
    };
    // 12 blocks of 256 frames, so filter history and ring positions must carry over from one block
    // to the next to match the model's single output.
    const std::vector<float> in = test::Noise(256 * 12, 77);
    test::ModelFolder folder;
    test::WriteFloats(folder.Path("in.bin"), in);
    for (const Case& c : cases) {
        const std::string args = std::to_string(c.type) + " " + std::to_string(c.p1) + " " + std::to_string(c.p2) +
                                 " " + std::to_string(c.p3) + " " + std::to_string(c.rate) + " '" +
                                 folder.Path("in.bin") + "' '" + folder.Path("out.bin") + "'";
        ASSERT_EQ(test::RunModel("effect_model.py", args), "made\n");
        const std::vector<float> expected = test::ReadFloats(folder.Path("out.bin"));
        ASSERT_EQ(expected.size(), in.size());
        // A new node for each case starts without history from the case before.
        const std::vector<float> out = Run(Make(FilterType(c.type), c.p1, c.p2, c.p3, c.rate), in);
        for (size_t n = 0; n < in.size(); ++n)
            ASSERT_NEAR(out[n], expected[n], 1e-3f + std::fabs(expected[n]) * 1e-5f) << c.type << " at " << n;
    }
}

TEST_F(EffectFilters, SplitterFeedsTwoBranchesFromOnePull)
{
    FilterNode* splitter = Make(FilterType::Splitter, 0);
    FeedNode feed(test::Noise(32, 3));
    splitter->source = &feed;
    std::vector<float> scratch(16), first(16), second(16), third(16);
    EXPECT_EQ(splitter->process(splitter, 16, scratch.data(), first.data(), 1), 16);
    // Bus 2 gets the frames bus 1 has just pulled. Pulling again would advance the source and put
    // the branches 16 frames apart; asked still holds one request.
    EXPECT_EQ(splitter->process(splitter, 16, scratch.data(), second.data(), 2), 16);
    EXPECT_EQ(first, second);
    EXPECT_EQ(feed.asked.size(), 1u);
    EXPECT_EQ(std::vector<float>(feed.samples.begin(), feed.samples.begin() + 16), first);
    // Bus 1 asking again starts a new round, so the source is pulled a second time and yields
    // frames 16 to 31.
    EXPECT_EQ(splitter->process(splitter, 16, scratch.data(), third.data(), 1), 16);
    EXPECT_EQ(feed.asked.size(), 2u);
    EXPECT_EQ(std::vector<float>(feed.samples.begin() + 16, feed.samples.end()), third);
}

TEST_F(EffectFilters, MixerAddsItsSecondSourceAndPassesBusValues)
{
    FilterNode* mixer = Make(FilterType::Mixer, 0);
    FeedNode a({1, 2, 3, 4}), b({10, 20, 30, 40});
    mixer->source = &a;
    mixer->source2 = &b;
    std::vector<float> scratch(4), out(4);
    // The caller's bus, 5, does not reach the sources: the first is pulled on bus 1 and the second
    // on bus 2, so a splitter upstream can tell the two pulls apart.
    EXPECT_EQ(mixer->process(mixer, 4, scratch.data(), out.data(), 5), 4);
    EXPECT_EQ(out, (std::vector<float>{11, 22, 33, 44}));
    EXPECT_EQ(a.buses, std::vector<uint8_t>{1});
    EXPECT_EQ(b.buses, std::vector<uint8_t>{2});
    EXPECT_EQ(mAllocator.Live().back().name, "Mixer Filter Buffer");
    // An upstream end is handed on.
    a.endResult = -1;
    a.samples.clear();
    EXPECT_EQ(mixer->process(mixer, 4, scratch.data(), out.data(), 0), -1);
}

TEST_F(EffectFilters, InputReaderCopiesAndAdvances)
{
    auto* reader = static_cast<InputReaderNode*>(Make(FilterType::InputReader, 0));
    // The reader has no source and needs no scratch; read must be set before the first call. It
    // moves on by the frames taken, 3 + 3 = 6, so whoever fills the buffer has to set it again for
    // a new one.
    const float send[6] = {1, 2, 3, 4, 5, 6};
    reader->read = send;
    float out[3];
    EXPECT_EQ(reader->process(reader, 3, nullptr, out, 0), 3);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(reader->process(reader, 3, nullptr, out, 0), 3);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(reader->read, send + 6);
}

TEST_F(EffectFilters, AFailedAllocationMakesNoNode)
{
    // The node's state is allocated first and the ring second. When the ring fails, creation must
    // give the state back as well, since the caller gets no node to destroy.
    mAllocator.FailNth(2); // the echo's ring
    EXPECT_EQ(Make(FilterType::Echo, 100, 100), nullptr);
    EXPECT_EQ(mAllocator.LiveCount(), 0u);
}

} // namespace
} // namespace tz::audio::sfx4
