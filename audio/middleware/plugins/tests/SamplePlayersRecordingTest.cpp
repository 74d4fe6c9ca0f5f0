// Offline recordings of the sample players through the AIFF writer, against a model of the
// formats and the players (data/sample_players_model.py).
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/AiffWriter.h"
#include "audio/middleware/plugins/PacketPlayer.h"
#include "audio/middleware/plugins/SndPlayer1.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using compat::dsound::test::ReadWholeFile;
using compat::dsound::test::RunCommand;

class SamplePlayersRecordingTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        mFolder = Zo::Test::MakeTemporaryFolder("qm_players_");
        ASSERT_FALSE(mFolder.empty());
    }
    void TearDown() override
    {
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
        std::filesystem::remove_all(mFolder);
    }
    // A voice of the source and the AIFF writer.
    void Start(PlugInDescriptor& source, const void* parameters, uint8_t channels)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        ASSERT_TRUE(mSystem->RegisterAllDecoders());
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        const VoiceCreationRecord records[] = {{parameters, &source, channels},
                                               {nullptr, &AiffWriter::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mSource = plugIns[0];
        mWriter = plugIns[1];
    }
    void Event(PlugIn* plugIn, uint32_t index, void* parameters)
    {
        mSystem->Lock();
        plugIn->HandleEvent(index, parameters);
        mSystem->Unlock();
    }
    // Records blocks blocks and returns the file's sound data.
    std::vector<uint8_t> Record(uint32_t blocks)
    {
        const std::string path = mFolder + "/out.aiff";
        AiffWriter::StartParams start{path.c_str()};
        Event(mWriter, AiffWriter::EVENT_START, &start);
        for (uint32_t i = 0; i < blocks; ++i) {
            mSystem->ExecuteCommandBuffer();
            MixInfo mix;
            mix.mpVoices = mSystem->GetVoiceList();
            mix.mVoiceCount = mSystem->GetVoiceCount();
            mix.mSampleRate = 48000.0f;
            mix.mTime = i * 256.0 / 48000.0;
            EXPECT_EQ(mRenderer->Render(mix), 1) << i;
        }
        Event(mWriter, AiffWriter::EVENT_STOP, &start);
        mSystem->ExecuteCommandBuffer();
        const std::vector<uint8_t> file = ReadWholeFile(path);
        for (size_t at = 12; at + 16 <= file.size(); at++)
            if (std::memcmp(file.data() + at, "SSND", 4) == 0)
                return std::vector<uint8_t>(file.begin() + long(at) + 16, file.end());
        ADD_FAILURE() << "no sound data in " << path;
        return {};
    }
    std::string Model(const std::string& arguments)
    {
        return RunCommand("/usr/bin/python3 '" + QmTest::TestPath("QM_PLUGINS_TEST_DATA") + "/sample_players_model.py' " + arguments + " 2>&1");
    }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    Voice* mVoice = nullptr;
    PlugIn* mSource = nullptr;
    PlugIn* mWriter = nullptr;
    std::string mFolder;
};

TEST_F(SamplePlayersRecordingTest, ALoopedXas0RamSampleRecordsAsTheModelPlaysIt)
{
    // 640 frames in chunks of four 32-frame blocks, looped from frame 320: 2048 frames recorded.
    ASSERT_EQ(Model("xas0 '" + mFolder + "' 11 640 320 4 2048"), "");
    const std::vector<uint8_t> asset = ReadWholeFile(mFolder + "/asset.bin");
    const std::vector<uint8_t> expected = ReadWholeFile(mFolder + "/expected.bin");
    ASSERT_EQ(expected.size(), 2048u * 2);
    SndPlayer1::CreateParams create;
    Start(SndPlayer1::Descriptor(), &create, 1);
    SndPlayer1::PlayParams play;
    play.pRamData = asset.data();
    play.ramDataBytes = uint32_t(asset.size());
    Event(mSource, SndPlayer1::EVENT_PLAY, &play);
    const std::vector<uint8_t> recorded = Record(8);
    ASSERT_EQ(recorded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i += 2)
        ASSERT_TRUE(recorded[i] == expected[i] && recorded[i + 1] == expected[i + 1]) << "frame " << i / 2;
}

TEST_F(SamplePlayersRecordingTest, ASeekIntoAnXas0SampleStartsAtItsFrame)
{
    // 1024 frames in chunks of four blocks, not looped; a seek to frame 300 (inside the third
    // chunk's entry); 512 frames recorded.
    ASSERT_EQ(Model("xas0 '" + mFolder + "' 12 1024 -1 4 512 300"), "");
    const std::vector<uint8_t> asset = ReadWholeFile(mFolder + "/asset.bin");
    const std::vector<uint8_t> table = ReadWholeFile(mFolder + "/table.sek");
    const std::vector<uint8_t> expected = ReadWholeFile(mFolder + "/expected.bin");
    SndPlayer1::CreateParams create;
    Start(SndPlayer1::Descriptor(), &create, 1);
    SndPlayer1::PlayParams1 play;
    play.seekTime = 300.0 / 48000.0;
    play.pRamData = asset.data();
    play.ramDataBytes = uint32_t(asset.size());
    play.pSeekTable = table.data();
    play.seekTableBytes = uint32_t(table.size());
    Event(mSource, SndPlayer1::EVENT_PLAY1, &play);
    const std::vector<uint8_t> recorded = Record(2);
    ASSERT_EQ(recorded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i += 2)
        ASSERT_TRUE(recorded[i] == expected[i] && recorded[i + 1] == expected[i + 1]) << "frame " << i / 2;
}

// A stereo "ZL31" sample in chunks of 8 granule steps (the fourth entry starts at frame
// 3 x 4,608 - 1,105 = 12,719), its table of one entry a chunk with each chunk's step sizes as
// extra data and a pre-roll of 1,728 frames, sought to target: the recording starts at the
// entry start plus the skip, 1,728 frames before the target, and crosses into the fifth chunk.
// The decoder starts from empty histories: its first granule lacks the overlap of the one
// before it (and a second granule of a frame lacks the scale factors it reuses), whose output
// feeds the next granule and the synthesis window of the one after. Three granules (1,728
// frames) settle them all, so from the target on the samples are mpg123's to the stream
// core's precision (about 80 dB: a few steps of 16 bits).
void ExpectZL31Seek(SamplePlayersRecordingTest& test, int32_t target)
{
    constexpr int32_t kPreRoll = 1728, kFrames = 4096;
    ASSERT_EQ(test.Model("zl31 '" + test.mFolder + "' 8 " + std::to_string(kPreRoll) + " " + std::to_string(target) +
                         " " + std::to_string(kFrames)),
              "");
    const std::vector<uint8_t> asset = ReadWholeFile(test.mFolder + "/asset.bin");
    const std::vector<uint8_t> table = ReadWholeFile(test.mFolder + "/table.sek");
    const std::vector<uint8_t> expected = ReadWholeFile(test.mFolder + "/expected.bin");
    ASSERT_EQ(expected.size(), size_t(kFrames) * 2 * 2);
    SndPlayer1::CreateParams create;
    test.Start(SndPlayer1::Descriptor(), &create, 2);
    SndPlayer1::PlayParams1 play;
    play.seekTime = target / 48000.0;
    play.pRamData = asset.data();
    play.ramDataBytes = uint32_t(asset.size());
    play.pSeekTable = table.data();
    play.seekTableBytes = uint32_t(table.size());
    test.Event(test.mSource, SndPlayer1::EVENT_PLAY1, &play);
    const std::vector<uint8_t> recorded = test.Record(kFrames / 256);
    ASSERT_EQ(recorded.size(), expected.size());
    auto sample = [](const std::vector<uint8_t>& data, int32_t i) {
        return int32_t(int16_t(uint16_t(data[2 * size_t(i)] << 8 | data[2 * size_t(i) + 1])));
    };
    // The largest difference from the target on, with the recording moved by shift frames.
    auto largest = [&](int32_t shift) {
        int32_t worst = 0;
        for (int32_t f = kPreRoll + 1; f < kFrames - 1; ++f)
            for (int32_t c = 0; c < 2; ++c)
                worst = std::max(worst, std::abs(sample(recorded, 2 * (f + shift) + c) - sample(expected, 2 * f + c)));
        return worst;
    };
    constexpr int32_t kTolerance = 8;
    EXPECT_LE(largest(0), kTolerance);
    // A seek one frame off is seen.
    EXPECT_GT(largest(-1), 20 * kTolerance);
    EXPECT_GT(largest(1), 20 * kTolerance);
}

TEST_F(SamplePlayersRecordingTest, ASeekIntoAZL31SampleStartsAtItsEntryAndSkip)
{
    // 15,147 - 1,728 is 700 frames into the fourth entry.
    ExpectZL31Seek(*this, 15147);
}

TEST_F(SamplePlayersRecordingTest, ASeekToTheStartOfALaterZL31EntryDropsNoLeadIn)
{
    // 14,447 - 1,728 is the fourth entry's first frame: nothing to skip.
    ExpectZL31Seek(*this, 14447);
}

TEST_F(SamplePlayersRecordingTest, PacketPlayerRecordsItsPacketsAsTheModelPlaysThem)
{
    const std::vector<uint32_t> sizes = {100, 37, 120, 255, 1, 111};
    std::string arguments = "packets '" + mFolder + "' 7 2";
    for (uint32_t s : sizes)
        arguments += " " + std::to_string(s);
    ASSERT_EQ(Model(arguments), "");
    const std::vector<uint8_t> data = ReadWholeFile(mFolder + "/packets.bin");
    const std::vector<uint8_t> expected = ReadWholeFile(mFolder + "/expected.bin");
    ASSERT_EQ(expected.size(), 624u * 2 * 2);
    Start(PacketPlayer::Descriptor(), nullptr, 2);
    PacketPlayer::PlayParams play{0.0f, 48000.0f, 2.0f};
    Event(mSource, PacketPlayer::EVENT_PLAY, &play);
    std::vector<PacketPlayer::Packet> packets(sizes.size());
    size_t at = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        packets[i].frameCount = sizes[i];
        packets[i].data = data.data() + at;
        at += sizes[i] * 2 * 2;
        PacketPlayer::SubmitParams submit{&packets[i]};
        Event(mSource, PacketPlayer::EVENT_SUBMIT, &submit);
    }
    // 624 frames: two whole blocks and 112 frames of a third, whose rest is silence.
    std::vector<uint8_t> recorded = Record(3);
    ASSERT_EQ(recorded.size(), 768u * 2 * 2);
    for (size_t i = 0; i < expected.size(); i += 2)
        ASSERT_TRUE(recorded[i] == expected[i] && recorded[i + 1] == expected[i + 1]) << "sample " << i / 2;
    for (size_t i = expected.size(); i < recorded.size(); ++i)
        ASSERT_EQ(recorded[i], 0) << i;
}

} // namespace
} // namespace tz::audio::plugins
