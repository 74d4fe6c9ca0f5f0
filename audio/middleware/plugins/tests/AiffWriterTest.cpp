/*
 * Drives an AiffWriter through a real System, Voice and BlockRenderer and checks the files it
 * leaves on disk, both byte by byte and with outside readers. The fixture puts a looping scripted
 * source in front of the writer; Post sends it events, Step runs one command update and then one
 * block, and Record combines them into a whole recording. Events take effect at
 * ExecuteCommandBuffer, so a stop needs one more update before the file can be read. Several tests
 * need soxi on the machine, and the layout test also needs sndfile-info and a python3 that has
 * aifc.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/AiffWriter.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using compat::dsound::test::ReadWholeFile;
using compat::dsound::test::RunCommand;
using test::ScriptedSource;
using test::ScriptedSourceParams;

uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    // The casts keep a byte of 0x80 or more from being shifted into the sign bit of an int.
    // Nothing checks the bounds here, so callers assert the file size first.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
int16_t Be16(const std::vector<uint8_t>& b, size_t at) { return int16_t(uint16_t(b[at] << 8 | b[at + 1])); }

// soxi's channels, rate and frames, one a line.
std::string Soxi(const std::string& path)
{
    std::string out;
    // Error output is merged into the result, so a missing tool or an unreadable file fails the
    // comparison with its message visible.
    for (const char* option : {"-c", "-r", "-s"})
        out += RunCommand(std::string("soxi ") + option + " '" + path + "' 2>&1");
    return out;
}

class AiffWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = Zo::Test::MakeTemporaryFolder("qm_aiff_");
        ASSERT_FALSE(mFolder.empty());
    }
    // table is interleaved, with channels values per frame. The source parameters point into
    // mTable, so both are members that outlive this call, and mTable must not be resized while the
    // voice plays.
    void Start(float rate, std::vector<float> table, uint8_t channels)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(rate);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        mTable = std::move(table);
        mSource.table = mTable.data();
        mSource.tableFrames = uint32_t(mTable.size() / channels);
        mSource.channels = channels;
        mSource.loop = true;
        // The source comes first so that the writer receives its output; the index in plugIns[1]
        // below depends on this order.
        const VoiceCreationRecord records[] = {{&mSource, &ScriptedSource::Descriptor(), channels},
                                               {nullptr, &AiffWriter::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mWriter = static_cast<AiffWriter*>(plugIns[1]);
    }
    void TearDown() override
    {
        // The renderer was built on the system, so it goes first. mSystem is still null in a test
        // that never calls Start. Live allocations are counted only after Release has had the
        // chance to free everything.
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
        std::filesystem::remove_all(mFolder);
    }
    void Post(uint32_t event, const char* path = nullptr)
    {
        // Both p and, in many calls, the string behind path die when Post returns, before the next
        // update runs. The tests therefore depend on HandleEvent not holding on to either pointer.
        AiffWriter::StartParams p{path};
        mSystem->Lock();
        mWriter->HandleEvent(event, &p);
        mSystem->Unlock();
    }
    // One update, then one block, as an offline mix frame does.
    void Step(bool render = true)
    {
        // The update comes before the block, so a start posted just ahead of a Step is already in
        // force when that Step renders, and its block is the first one recorded.
        mSystem->ExecuteCommandBuffer();
        if (!render)
            return;
        MixInfo mix;
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = mSystem->GetSampleRate();
        mRenderer->Render(mix);
    }
    // Records blocks blocks into path: start, the blocks, stop.
    std::vector<uint8_t> Record(const std::string& path, uint32_t blocks)
    {
        Post(AiffWriter::EVENT_START, path.c_str());
        for (uint32_t i = 0; i < blocks; ++i)
            Step();
        Post(AiffWriter::EVENT_STOP);
        mSystem->ExecuteCommandBuffer(); // writes the last block, then the header
        return ReadWholeFile(path);
    }
    std::string Path(const char* name) const { return mFolder + "/" + name; }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    std::vector<float> mTable;
    ScriptedSourceParams mSource;
    Voice* mVoice = nullptr;
    AiffWriter* mWriter = nullptr;
    std::string mFolder;
};

TEST_F(AiffWriterTest, AThousandStereoBlocksMakeTheFileOfTheLayout)
{
    // The channels differ in slope and sign, so a swap or a lost sign shows. The period of 300
    // frames is no multiple of the 256-frame block, so neighbouring blocks carry different data.
    std::vector<float> table(2 * 300);
    for (uint32_t k = 0; k < 300; ++k) {
        table[2 * k] = float(k) / 300.0f;
        table[2 * k + 1] = -float(k) / 600.0f;
    }
    Start(48000.0f, table, 2);
    const std::string path = Path("mix.aiff");
    const std::vector<uint8_t> file = Record(path, 1000);
    // The header is 12 + 26 + 28 + 16 = 82 bytes, and the data 1000 blocks x 256 frames x 2
    // channels x 2 bytes = 1024000. The FORM size leaves out its own first 8 bytes, giving
    // 1024074; the SSND size includes the two zero words before the samples, giving 1024008.
    ASSERT_EQ(file.size(), 82u + 1024000u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
    EXPECT_EQ(Be32(file, 4), 1024074u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "AIFFCOMM");
    EXPECT_EQ(Be32(file, 16), 18u);
    EXPECT_EQ(Be16(file, 20), 2);
    EXPECT_EQ(Be32(file, 22), 256000u);
    EXPECT_EQ(Be16(file, 26), 16);
    // 0x400E is the exponent 15 plus the bias 16383, and 0xBB80 is 48000, whose top bit already
    // leads the mantissa.
    const std::vector<uint8_t> rate = {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 28, file.begin() + 38), rate);
    const std::vector<uint8_t> inst = {'I', 'N', 'S', 'T', 0, 0, 0, 20, 60, 0, 0, 127, 0, 127,
                                       0,   0,   0,   0,   0, 0, 0, 0,  0,  0, 0, 0,   0, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 38, file.begin() + 66), inst);
    EXPECT_EQ(std::string(file.begin() + 66, file.begin() + 70), "SSND");
    EXPECT_EQ(Be32(file, 70), 1024008u);
    EXPECT_EQ(Be32(file, 74), 0u);
    EXPECT_EQ(Be32(file, 78), 0u);
    // The first block rendered is the first written; frame k of it is table frame k % 300.
    for (uint32_t k : {0u, 1u, 150u, 255u, 299u, 300u, 1000u}) {
        // A stereo frame takes 4 bytes. Frame 1000 is table frame 100: 100 / 300 * 32767 =
        // 10922.33, stored as 10922. Frames 255 and 300 lie in different blocks, and 299 and 300
        // sit on either side of the table's wrap.
        EXPECT_EQ(Be16(file, 82 + 4 * k), int16_t(float(k % 300) / 300.0f * 32767.0f)) << k;
        EXPECT_EQ(Be16(file, 82 + 4 * k + 2), int16_t(-float(k % 300) / 600.0f * 32767.0f)) << k;
    }
    EXPECT_EQ(mWriter->GetStatus(), 0u);
    // The outside readers agree on channels, rate and frames.
    EXPECT_EQ(Soxi(path), "2\n48000\n256000\n");
    const std::string info = RunCommand("sndfile-info '" + path + "' 2>&1");
    EXPECT_NE(info.find("Channels    : 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Sample Rate : 48000"), std::string::npos) << info;
    EXPECT_NE(info.find("Frames      : 256000"), std::string::npos) << info;
    EXPECT_EQ(RunCommand("python3 -W ignore -c \"import aifc; f = aifc.open('" + path +
                         "'); print(f.getnchannels(), f.getframerate(), f.getnframes(), f.getsampwidth())\" 2>&1"),
              "2 48000 256000 2\n");
}

TEST_F(AiffWriterTest, SamplesAreClampedScaledAndTruncated)
{
    // Six values for six channels make a table of one frame, so every recorded frame is the same
    // and checking the first is enough.
    Start(44100.0f, {1.0f, -1.5f, 0.5f, -0.99999f, 2.0f, 0.0f}, 6);
    const std::vector<uint8_t> file = Record(Path("six.aiff"), 3);
    ASSERT_EQ(file.size(), 82u + 3u * 256 * 6 * 2);
    // -1.5 and 2.0 are clamped to full scale before scaling. 0.5 gives 16383.5 and -0.99999 gives
    // about -32766.67; both are cut toward zero, where rounding the latter would give -32767.
    const int16_t expected[] = {32767, -32767, 16383, -32766, 32767, 0};
    for (uint32_t c = 0; c < 6; ++c)
        EXPECT_EQ(Be16(file, 82 + 2 * c), expected[c]) << c;
    EXPECT_EQ(Soxi(Path("six.aiff")), "6\n44100\n768\n");
}

TEST_F(AiffWriterTest, RatesAsEightyBitFloats)
{
    struct Case
    {
        uint32_t rate;
        std::vector<uint8_t> bytes;
    };
    // The mantissa is shifted until its top bit is set: 22050 is 0x5622, which becomes 0xAC44 with
    // the exponent one lower than for 44100. Zero has no bit to shift up, so the expected bytes
    // keep the bare bias 0x3FFF over an empty mantissa.
    const Case cases[] = {
        {48000, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
        {44100, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {22050, {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {1, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {0, {0x3F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(10);
        AiffWriter::EncodeRate(bytes.data(), c.rate);
        EXPECT_EQ(bytes, c.bytes) << c.rate;
    }
}

TEST_F(AiffWriterTest, ASecondStartIsIgnoredAndTheFileKeepsGrowing)
{
    Start(48000.0f, {0.25f}, 1);
    Post(AiffWriter::EVENT_START, Path("first.aiff").c_str());
    Step();
    Step();
    Post(AiffWriter::EVENT_START, Path("second.aiff").c_str());
    Step();
    // While recording the file holds the placeholder under a temporary name.
    EXPECT_FALSE(std::filesystem::exists(Path("first.aiff")));
    EXPECT_EQ(mWriter->GetStatus(), AiffWriter::kStatusRecording);
    Post(AiffWriter::EVENT_STOP);
    mSystem->ExecuteCommandBuffer();
    EXPECT_FALSE(std::filesystem::exists(Path("second.aiff")));
    const std::vector<uint8_t> file = ReadWholeFile(Path("first.aiff"));
    // Three mono blocks of 512 bytes: the block after the second start still went to the first
    // file. The sample is 0.25 * 32767 = 8191.75, cut to 8191.
    ASSERT_EQ(file.size(), 82u + 3u * 512);
    EXPECT_EQ(Be16(file, 82), 8191);
    // Nothing but the finished file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder), {}), 1);
}

TEST_F(AiffWriterTest, WithNoBlockRenderedTheRateIsTheSystemsAndTheDataZeros)
{
    Start(32000.0f, {0.5f, 0.5f}, 2);
    mVoice->mHold = 1; // the voice is not rendered
    Post(AiffWriter::EVENT_START, Path("silent.aiff").c_str());
    Step();
    Step();
    Step();
    Post(AiffWriter::EVENT_STOP);
    mSystem->ExecuteCommandBuffer();
    const std::vector<uint8_t> file = ReadWholeFile(Path("silent.aiff"));
    // Updates alone drive the length: three steps give three blocks of 256 frames x 4 bytes =
    // 1024, all zero. The rate below is 32000 = 0x7D00, shifted once to 0xFA00 with exponent
    // 0x400D.
    ASSERT_EQ(file.size(), 82u + 3u * 1024);
    const std::vector<uint8_t> rate = {0x40, 0x0D, 0xFA, 0x00, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 28, file.begin() + 38), rate);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 82, file.end()), std::vector<uint8_t>(3 * 1024, 0));
    EXPECT_EQ(RunCommand("soxi -r '" + Path("silent.aiff") + "' 2>&1"), "32000\n");
}

TEST_F(AiffWriterTest, AFailedOpenIsReportedAndLeavesNothing)
{
    Start(48000.0f, {0.5f}, 1);
    // The parent folder does not exist, so the open fails during the first Step's update. The
    // further Step and the stop check that a failed recording creates no file later on.
    Post(AiffWriter::EVENT_START, Path("missing/folder.aiff").c_str());
    Step();
    EXPECT_EQ(mWriter->GetStatus(), AiffWriter::kStatusFailed);
    Step();
    Post(AiffWriter::EVENT_STOP);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder), {}), 0);
    // A later recording clears the failure.
    Record(Path("ok.aiff"), 1);
    EXPECT_EQ(mWriter->GetStatus(), 0u);
}

TEST_F(AiffWriterTest, AFailedWriteStopsTheRecordingAndKeepsTheOldFile)
{
    Start(48000.0f, {0.5f, 0.5f}, 2);
    const std::string path = Path("full.aiff");
    { std::ofstream(path) << "old contents"; }
    // A file size limit of 64 KiB makes the writes fail (EFBIG) partway through.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
    // writer can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. The 82 header bytes
    // and 64 stereo blocks of 1024 make 65618, already over 65536, and the loop renders 200.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Post(AiffWriter::EVENT_START, path.c_str());
    for (int i = 0; i < 200; ++i)
        Step();
    // Read before the stop, to show that the failure is noticed while recording; the second check
    // below shows that the stop does not clear it.
    const uint32_t status = mWriter->GetStatus();
    Post(AiffWriter::EVENT_STOP);
    mSystem->ExecuteCommandBuffer();
    // The limit and the signal handler belong to the whole process, so they are put back before
    // the expectations, which may themselves write output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(status, AiffWriter::kStatusFailed);
    EXPECT_EQ(mWriter->GetStatus(), AiffWriter::kStatusFailed);
    EXPECT_EQ(ReadWholeFile(path).size(), 12u); // the old file stays
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder), {}), 1); // no temporary left
}

TEST_F(AiffWriterTest, AnExistingFileIsReplacedOnlyWhenTheRecordingEnds)
{
    Start(48000.0f, {0.5f}, 1);
    const std::string path = Path("old.aiff");
    { std::ofstream(path) << "old contents"; }
    Post(AiffWriter::EVENT_START, path.c_str());
    Step();
    Step();
    // Still the 12 bytes of the old text after two blocks: the recording goes elsewhere until the
    // stop, so an aborted one cannot damage an existing file.
    EXPECT_EQ(ReadWholeFile(path).size(), 12u);
    Post(AiffWriter::EVENT_STOP);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(ReadWholeFile(path).size(), 82u + 2u * 512);
}

TEST_F(AiffWriterTest, ReleasingTheVoiceWhileRecordingFinishesTheFile)
{
    Start(48000.0f, {0.5f}, 1);
    Post(AiffWriter::EVENT_START, Path("released.aiff").c_str());
    Step();
    Step();
    mSystem->Lock();
    // No stop is posted here; the release has to finish the file by itself. The 512 frames are the
    // two rendered blocks, so the last block is not lost, and soxi reading that count shows the
    // header was completed.
    ASSERT_TRUE(mVoice->Release());
    mSystem->Unlock();
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(RunCommand("soxi -s '" + Path("released.aiff") + "' 2>&1"), "512\n");
}

} // namespace
} // namespace tz::audio::plugins
