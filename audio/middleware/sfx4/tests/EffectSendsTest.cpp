// Effect sends: graphs built from effect data, the routing map and its copies, the idle
// count, the 16-frame gain ramp ((j + 1)/17 of the way at frame j) and refused data.
#include "audio/middleware/sfx4/EffectSends.h"

#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "support/ModelFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace tz::audio::sfx4 {
namespace {

struct Record
{
    uint8_t type, routing;
    int16_t p1;
};
struct Link
{
    uint32_t up, down;
    uint8_t input, slot;
};

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// Effect data with one configuration of c channels (4-byte records only).
std::vector<uint8_t> EffectData(uint32_t c, const std::vector<Record>& records, const std::vector<Link>& links)
{
    std::vector<uint8_t> v(8, 0);
    for (uint32_t i = 1; i <= 6; ++i)
        Put32(v, i == c ? uint32_t(records.size()) : 0);
    for (uint32_t i = 1; i <= 6; ++i)
        Put32(v, i == c ? uint32_t(links.size()) : 0);
    for (const Record& r : records)
        v.insert(v.end(), {r.type, r.routing, uint8_t(uint16_t(r.p1) >> 8), uint8_t(r.p1)});
    for (const Link& l : links) {
        Put32(v, l.up);
        Put32(v, l.down);
        v.insert(v.end(), {l.input, l.slot, 0, 0});
    }
    return v;
}

class EffectSendsTest : public ::testing::Test
{
protected:
    void Make(uint32_t outputs)
    {
        mSends.Initialise(outputs, 48000, mAllocator);
        for (auto& o : mOut)
            o.assign(256, 0.0f);
    }
    void TearDown() override
    {
        mSends.Shutdown();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    // Fills send 0 with value and renders n frames into cleared outputs.
    void Render(float value, uint32_t n = 256)
    {
        if (float* bus = mSends.SendBuffer(0))
            std::fill(bus, bus + 256, value);
        float* outputs[6];
        for (uint32_t c = 0; c < 6; ++c) {
            std::fill(mOut[c].begin(), mOut[c].end(), 0.0f);
            outputs[c] = mOut[c].data();
        }
        mSends.Render(n, mScratch.data(), mTemp.data(), outputs);
    }
    size_t Live(const std::string& name)
    {
        size_t n = 0;
        for (const auto& a : mAllocator.Live())
            n += a.name == name;
        return n;
    }

    test::RecordingAllocator mAllocator;
    EffectSends mSends;
    std::vector<float> mOut[6];
    std::vector<float> mScratch = std::vector<float>(1100), mTemp = std::vector<float>(1100);
};

TEST_F(EffectSendsTest, AMonoEffectIsHeardOnAllSixOutputsAndRunsOnlyAfterInput)
{
    Make(6);
    const std::vector<uint8_t> data = EffectData(1, {{0, 1, 0}}, {});
    Effect* effect = mSends.AddEffect(0, data.data(), data.size());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->configuration, 1u);
    Render(1000.0f);
    EXPECT_EQ(mOut[0][0], 0.0f); // no voice has sent yet
    EXPECT_EQ(mSends.SendBuffer(0)[0], 1000.0f); // nor is the bus cleared
    mSends.NoteInput();
    Render(1000.0f);
    for (uint32_t c = 0; c < 6; ++c)
        EXPECT_EQ(mOut[c][100], 1000.0f) << c;
    EXPECT_EQ(mSends.SendBuffer(0)[0], 0.0f);
    // The piece with input and 2998 more run; the next does not.
    for (int i = 0; i < 2997; ++i)
        Render(0.0f);
    Render(7.0f);
    EXPECT_EQ(mOut[3][0], 7.0f);
    Render(7.0f);
    EXPECT_EQ(mOut[3][0], 0.0f);
}

TEST_F(EffectSendsTest, AGainChangeRampsAndCopiesFollowTheirSourceChannel)
{
    Make(6);
    const std::vector<uint8_t> data = EffectData(1, {{0, 1, 0}}, {});
    Effect* effect = mSends.AddEffect(0, data.data(), data.size());
    ASSERT_NE(effect, nullptr);
    mSends.NoteInput();
    // Channel 1 only receives copies of channel 0: its own gain does not apply to them.
    mSends.SetEffectGain(effect, 1, 0.25f);
    mSends.SetEffectGain(effect, 0, 0.0f);
    Render(1.0f);
    for (uint32_t j = 0; j < 16; ++j) {
        EXPECT_NEAR(mOut[0][j], 1.0f - float(j + 1) / 17.0f, 1e-6f) << j;
        EXPECT_NEAR(mOut[2][j], mOut[0][j], 1e-6f) << j;
    }
    EXPECT_NEAR(mOut[0][15], 1.0f / 17.0f, 1e-6f); // 16/17 of the way
    EXPECT_EQ(mOut[0][16], 0.0f);
    mSends.SetEffectGain(effect, 0, 0.5f);
    Render(1.0f);
    Render(1.0f);
    for (uint32_t c = 0; c < 6; ++c)
        EXPECT_EQ(mOut[c][200], 0.5f) << c;
}

TEST_F(EffectSendsTest, AThreeChannelConfigurationOnFourOutputsDropsRoutingTwo)
{
    Make(4);
    // Routing 1: the reader; 2: the reader at 0.5 and 3: the reader at 0.25, both through a
    // splitter.
    const std::vector<uint8_t> data = EffectData(3, {{0, 1, 0}, {9, 0, 0}, {6, 2, 128}, {6, 3, 64}},
                                                 {{0, 1, 1, 1}, {1, 2, 1, 1}, {1, 3, 1, 1}});
    ASSERT_NE(mSends.AddEffect(0, data.data(), data.size()), nullptr);
    mSends.NoteInput();
    Render(8.0f);
    EXPECT_EQ(mOut[0][5], 8.0f);
    EXPECT_EQ(mOut[1][5], 8.0f); // a copy of channel 0
    EXPECT_EQ(mOut[2][5], 2.0f);
    EXPECT_EQ(mOut[3][5], 2.0f); // a copy of channel 2
}

TEST_F(EffectSendsTest, GeneratedDataPicksTheLargestConfigurationTheOutputsAllow)
{
    // The generator's configuration c plays routing k at gain 2^-(k - 1) through a chain of
    // splitters. With all six, o outputs take configuration o; with only 2 and 5, four
    // outputs take 2 (routings at 1 and 3, copies 0 -> 1 and 2 -> 3) and one output none.
    test::ModelFolder folder;
    const auto make = [&](const std::string& configurations) {
        const std::string path = folder.Path("fx" + std::to_string(configurations.size()) + ".bin");
        EXPECT_EQ(test::RunModel("effect_data.py", "'" + path + "' " + configurations), "");
        return compat::dsound::test::ReadWholeFile(path);
    };
    const std::vector<uint8_t> all = make("1 2 3 4 5 6"), some = make("2 5");
    ASSERT_FALSE(all.empty());
    ASSERT_FALSE(some.empty());
    struct Case
    {
        const std::vector<uint8_t>* data;
        uint32_t outputs;
        uint32_t configuration; // 0: refused
        float heard[6];
    };
    const Case cases[] = {
        {&all, 1, 1, {256}},
        {&all, 2, 2, {256, 128}},
        {&all, 3, 3, {256, 128, 64}},
        {&all, 4, 4, {256, 128, 64, 32}},
        {&all, 5, 5, {256, 128, 64, 32, 16}},
        {&all, 6, 6, {256, 128, 64, 32, 16, 8}},
        {&some, 4, 2, {256, 256, 128, 128}},
        {&some, 1, 0, {}},
    };
    for (const Case& c : cases) {
        Make(c.outputs);
        Effect* effect = mSends.AddEffect(0, c.data->data(), c.data->size());
        if (c.configuration == 0) {
            EXPECT_EQ(effect, nullptr) << c.outputs;
            continue;
        }
        ASSERT_NE(effect, nullptr) << c.outputs;
        EXPECT_EQ(effect->configuration, c.configuration);
        mSends.NoteInput();
        for (int block = 1; block <= 2; ++block) { // the splitters serve every block afresh
            Render(256.0f * float(block));
            for (uint32_t k = 0; k < 6; ++k)
                EXPECT_EQ(mOut[k][100], c.heard[k] * float(block)) << c.outputs << " " << k;
        }
    }
}

TEST_F(EffectSendsTest, TwoEffectsOnASendAndTheirRemoval)
{
    Make(6);
    const std::vector<uint8_t> data = EffectData(1, {{0, 1, 0}}, {});
    Effect* a = mSends.AddEffect(1, data.data(), data.size());
    Effect* b = mSends.AddEffect(1, data.data(), data.size());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->nodes, b->nodes);
    EXPECT_EQ(Live("Software Effect Send Buffer"), 1u);
    EXPECT_EQ(Live("Software Effect (pfilterlist)"), 2u);
    mSends.RemoveEffect(a);
    EXPECT_NE(mSends.SendBuffer(1), nullptr);
    mSends.RemoveEffect(b);
    EXPECT_EQ(mSends.SendBuffer(1), nullptr);
    EXPECT_EQ(mAllocator.LiveCount(), 0u);
}

TEST_F(EffectSendsTest, DataReachingOutsideItselfIsRefused)
{
    Make(6);
    std::vector<std::vector<uint8_t>> bad = {
        EffectData(1, {{0, 1, 0}}, {{0, 5, 1, 1}}),                // a node index past the list
        EffectData(2, {{0, 1, 0}, {6, 2, 256}}, {{0, 1, 1, 3}}),   // slot 3
        EffectData(2, {{0, 1, 0}, {6, 2, 256}}, {{0, 1, 1, 1}, {0, 1, 1, 1}}), // input taken twice
        EffectData(2, {{6, 1, 256}, {6, 2, 256}}, {{0, 1, 1, 1}, {1, 0, 1, 1}}), // a loop
        EffectData(1, {{0, 0, 0}, {8, 1, 0}}, {{0, 1, 1, 1}, {0, 1, 2, 2}}),    // one reader into both inputs
        EffectData(1, {{12, 1, 0}}, {}),                           // an unknown type
        EffectData(6, {}, {}),                                      // no configuration at all
        std::vector<uint8_t>(20, 0),                                // no header
    };
    std::vector<uint8_t> counts = EffectData(1, {{0, 1, 0}}, {});
    counts[11] = 200; // 200 records of which one is there
    bad.push_back(counts);
    std::vector<uint8_t> links = EffectData(1, {{0, 1, 0}}, {});
    links[35] = 9; // nine connection records, none there
    bad.push_back(links);
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(mSends.AddEffect(0, bad[i].data(), bad[i].size()), nullptr) << i;
        EXPECT_EQ(mAllocator.LiveCount(), 0u) << i;
    }
    const std::vector<uint8_t> good = EffectData(1, {{0, 1, 0}}, {});
    EXPECT_EQ(mSends.AddEffect(2, good.data(), good.size()), nullptr); // no such send
}

} // namespace
} // namespace tz::audio::sfx4
