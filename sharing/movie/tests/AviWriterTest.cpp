// The AVI writer against the file layout: header fields worked out by hand from the layout
// table, the chunk and index arithmetic, and ffprobe/ffmpeg/jpeginfo reading what it wrote.
#include "sharing/movie/AudioEncoderPcm.h"
#include "sharing/movie/MovieEncoderAvi.h"
#include "sharing/movie/VideoEncoderJpeg.h"

#include "sharing/movie/tests/MovieTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Movie;
using namespace MovieTest;

namespace {

// State behind the writer's output callback; it lets a test count the writes and make them fail
// from a chosen point on.
struct FileSink
{
    FILE* mFile = nullptr;
    int mFailAfter = -1; // writes allowed before every write fails
    int mWrites = 0;
};

// A refused call returns before the counter and leaves the file untouched, so mWrites counts the
// calls that were let through, even if the seek or the write then fails.
bool WriteFile(const uint8_t* data, uint32_t size, int64_t offset, uint32_t origin, void* user)
{
    auto* sink = static_cast<FileSink*>(user);
    if (sink->mFailAfter >= 0 && sink->mWrites >= sink->mFailAfter)
        return false;
    ++sink->mWrites;
    const int whence = origin == kOriginStart ? SEEK_SET : origin == kOriginEnd ? SEEK_END : SEEK_CUR;
    // The seek comes first because a call may aim at bytes written earlier; a short write is a
    // failure too.
    return fseeko(sink->mFile, offset, whence) == 0 && fwrite(data, 1, size, sink->mFile) == size;
}

// A video encoder that hands out fixed bytes, for the chunk arithmetic.
class FixedVideo final : public IVideoEncoder
{
public:
    std::vector<uint8_t> mBytes;
    uint32_t mWidth = 320, mHeight = 240, mQuality = 8000;
    float mFps = 15.0f;
    uint32_t mResets = 0;

    bool Init(Zo::ICoreAllocator*) override { return true; }
    void Shutdown() override {}
    void Reset() override { ++mResets; }
    void SetWidth(uint32_t w) override { mWidth = w; }
    uint32_t GetWidth() const override { return mWidth; }
    void SetHeight(uint32_t h) override { mHeight = h; }
    uint32_t GetHeight() const override { return mHeight; }
    void SetFrameRate(float fps) override { mFps = fps; }
    float GetFrameRate() const override { return mFps; }
    uint32_t SetQuality(uint32_t q) override { return mQuality = q; }
    uint32_t GetQuality() const override { return mQuality; }
    // At 320 x 240 this is 115200, the value the video-only header test expects at offsets 60 and
    // 144.
    uint32_t GetMaxFrameSize() const override { return mWidth * mHeight * 3 / 2; }
    // Ignores the picture, which is why tests can pass an empty frame. The result is the output
    // callback's, or 0 when no callback is set.
    int32_t EncodeFrame(const VideoFrame&) override
    {
        return mOutput ? mOutput(mBytes.data(), uint32_t(mBytes.size()), 0, mpOutputUser) : 0;
    }
};

// Collects messages as copies, so comparing the whole list checks the texts, their order and their
// number at once.
struct Errors
{
    std::vector<std::string> mTexts;
    static int32_t Take(const char* text, void* user)
    {
        static_cast<Errors*>(user)->mTexts.emplace_back(text);
        return 0;
    }
};

// Gives each test its own folder, an open file and a writer wired to the file and error sinks. The
// usual test picks encoders, calls Init, Begin and Finish, and then Close before it looks at the
// file.
class AviWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mScratch.Path();
        ASSERT_FALSE(mFolder.empty()) << "no scratch folder could be made";
        mPath = mFolder / "test.avi";
        mSink.mFile = fopen(mPath.c_str(), "wb");
        ASSERT_NE(mSink.mFile, nullptr);
        mWriter.SetOutput(&WriteFile, &mSink);
        mWriter.SetErrorCallback(&Errors::Take, &mErrors);
    }
    void TearDown() override
    {
        // Close leaves a null pointer behind, so the file is closed here only if the test did not
        // get that far.
        if (mSink.mFile)
            fclose(mSink.mFile);
    }
    // Closing first pushes out stdio's buffered bytes; without that, the bytes read back here or
    // by ffprobe could fall short.
    std::vector<uint8_t> Close()
    {
        fclose(mSink.mFile);
        mSink.mFile = nullptr;
        return ReadAll(mPath);
    }
    std::string Probe(const std::string& entries)
    {
        // -count_frames makes ffprobe decode the stream to fill nb_read_frames, and 2>&1 mixes its
        // errors into the text, so a complaint breaks an exact comparison.
        return RunProgram("ffprobe -v error -count_frames -of default=nw=1 -show_entries " + entries + " '" + mPath.string() +
                   "' 2>&1");
    }

    Zo::Test::ScratchDirectory mScratch; // the test's files, removed after every other member
    std::filesystem::path mFolder, mPath;
    FileSink mSink;
    TestAllocator mAllocator;
    Errors mErrors;
    // Declared after the sink, allocator and error list it is given, so it is destroyed before
    // them.
    MovieEncoderAvi mWriter;
    FixedVideo mVideo;
};

// With no frames the file is the fixed 2048 bytes plus an empty index of 8, so every field sits at
// a constant offset.
TEST_F(AviWriter, StoppedBeforeAnyFrameKeepsTheFixedLayout)
{
    mWriter.SetVideoEncoder(&mVideo);
    ASSERT_TRUE(mWriter.Init(&mAllocator));
    mWriter.Begin();
    mWriter.Finish();
    const std::vector<uint8_t> f = Close();
    ASSERT_EQ(f.size(), 2048u + 8u);
    // mAt is a byte offset. The sizes tie the blocks together: the list at 12 ends at 12 + 8 + 192
    // = 212, where JUNK begins, and JUNK ends at 220 + 1816 = 2036, where the movie list begins.
    struct Field
    {
        size_t mAt;
        uint32_t mValue;
    };
    // 320 x 240 at 15 fps, video only.
    const Field fields[] = {{4, 2048},    {16, 192},    {28, 56},      {32, 66666},  {36, 0},     {44, 0x20010},
                            {48, 0},      {56, 1},      {60, 115200},  {64, 320},    {68, 240},   {92, 116},
                            {104, 56},    {128, 66666}, {132, 1000000}, {140, 0},    {144, 115200}, {148, 8000},
                            {168, 40},    {172, 40},    {176, 320},    {180, 240},   {192, 230400}, {216, 1816},
                            {2040, 4},    {2052, 0}};
    for (const Field& field : fields)
        EXPECT_EQ(Le32(f, field.mAt), field.mValue) << "offset " << field.mAt;
    const std::pair<size_t, const char*> codes[] = {{0, "RIFF"},   {8, "AVI "},   {12, "LIST"}, {20, "hdrl"},
                                                    {24, "avih"},  {88, "LIST"},  {96, "strl"}, {100, "strh"},
                                                    {108, "vids"}, {112, "mjpg"}, {164, "strf"}, {188, "MJPG"},
                                                    {212, "JUNK"}, {2036, "LIST"}, {2044, "movi"}, {2048, "idx1"}};
    for (const auto& [at, code] : codes)
        EXPECT_EQ(Code(f, at), code) << "offset " << at;
    EXPECT_EQ(Le16(f, 184), 1);
    EXPECT_EQ(Le16(f, 186), 24);
    EXPECT_EQ(Le16(f, 160), 320);
    EXPECT_EQ(Le16(f, 162), 240);
    for (size_t at = 220; at < 2036; ++at)
        ASSERT_EQ(f[at], 0) << "JUNK byte " << at;
    EXPECT_EQ(mVideo.mResets, 1u);

    // The byte checks above have already run, so a machine without ffprobe loses only the outside
    // reading.
    if (!HaveProgram("ffprobe"))
        GTEST_SKIP() << "ffprobe missing";
    EXPECT_EQ(Probe("stream=codec_type,codec_name,width,height"),
              "codec_name=mjpeg\ncodec_type=video\nwidth=320\nheight=240\n");
    // A stream without frames: ffprobe counts none.
    const std::string frames = Probe("stream=nb_read_frames");
    EXPECT_TRUE(frames == "nb_read_frames=N/A\n" || frames == "nb_read_frames=0\n") << frames;
}

// The pad byte is written but not counted: five bytes take 8 + 5 + 1 = 14 in the file, while the
// chunk header and the index both say 5.
TEST_F(AviWriter, OddChunksArePaddedWithFFAndTheIndexKeepsTheirSize)
{
    mWriter.SetVideoEncoder(&mVideo);
    ASSERT_TRUE(mWriter.Init(&mAllocator));
    mWriter.Begin();
    mVideo.mBytes = {1, 2, 3, 4, 5};
    mWriter.EncodeVideo({});
    mVideo.mBytes = {6, 7};
    mWriter.EncodeVideo({});
    mWriter.Finish();
    const std::vector<uint8_t> f = Close();
    // Chunks: 8 + 6 and 8 + 2 bytes; movie list 4 + 24; index 2 entries.
    ASSERT_EQ(f.size(), 2048u + 24u + 8u + 32u);
    EXPECT_EQ(Code(f, 2048), "00dc");
    EXPECT_EQ(Le32(f, 2052), 5u);
    EXPECT_EQ(f[2060], 5);
    EXPECT_EQ(f[2061], 0xFF);
    EXPECT_EQ(Code(f, 2062), "00dc");
    EXPECT_EQ(Le32(f, 2066), 2u);
    // The list size counts the "movi" code and both padded chunks: 4 + 14 + 10.
    EXPECT_EQ(Le32(f, 2040), 28u);
    EXPECT_EQ(Le32(f, 4), uint32_t(f.size() - 8));
    EXPECT_EQ(Le32(f, 48), 2u);
    EXPECT_EQ(Le32(f, 140), 2u);
    const size_t idx = 2072;
    EXPECT_EQ(Code(f, idx), "idx1");
    EXPECT_EQ(Le32(f, idx + 4), 32u);
    // The words are code, flags, offset and size; the first is a placeholder, as the code is
    // compared separately. Offsets count from the "movi" code at 2044, so the chunk at 2048 is 4
    // and the one at 2062 is 18.
    const uint32_t entries[2][4] = {{0, 0x10, 4, 5}, {0, 0x10, 18, 2}};
    for (size_t e = 0; e < 2; ++e) {
        EXPECT_EQ(Code(f, idx + 8 + 16 * e), "00dc");
        for (size_t k = 1; k < 4; ++k)
            EXPECT_EQ(Le32(f, idx + 8 + 16 * e + 4 * k), entries[e][k]) << "entry " << e << " word " << k;
    }
}

// 900 entries are 15 frames x 60 seconds, and the frame time is 1000000 / 15 cut down to 66666.
// Frame 901 is the first to need a second block.
TEST_F(AviWriter, AtFifteenFpsAnIndexBlockHoldsOneMinuteOfFrames)
{
    mWriter.SetVideoEncoder(&mVideo);
    ASSERT_TRUE(mWriter.Init(&mAllocator));
    EXPECT_EQ(mWriter.MicrosecondsPerFrame(), 66666u);
    EXPECT_EQ(mWriter.EntriesPerIndexBlock(), 900u);
    mWriter.Begin();
    mVideo.mBytes = {9, 9, 9, 9};
    for (int i = 0; i < 900; ++i)
        mWriter.EncodeVideo({});
    EXPECT_EQ(mWriter.IndexBlockCount(), 1u);
    mWriter.EncodeVideo({});
    EXPECT_EQ(mWriter.IndexBlockCount(), 2u);
    mWriter.Finish();
    const std::vector<uint8_t> f = Close();
    // Each 4-byte payload makes a 12-byte chunk, so the index starts at 2048 + 10812 = 12860.
    const size_t idx = 2048 + 901 * 12;
    ASSERT_EQ(Code(f, idx), "idx1");
    EXPECT_EQ(Le32(f, idx + 4), 901u * 16);
    EXPECT_EQ(Le32(f, idx + 8 + 16 * 900 + 8), 4u + 900u * 12) << "the 901st entry, read from the second block";
    EXPECT_EQ(f.size(), idx + 8 + 901u * 16);
}

// The audio stream adds a 100-byte list at 212, so the header list grows from 192 to 292 and JUNK
// shrinks from 1816 to 1716. The total therefore stays at 2056.
TEST_F(AviWriter, AudioStreamHeadersAt22050HzStereo)
{
    AudioEncoderPcm pcm;
    pcm.SetSampleRate(22050);
    pcm.SetChannels(2);
    mWriter.SetVideoEncoder(&mVideo);
    mWriter.SetAudioEncoder(&pcm);
    ASSERT_TRUE(mWriter.Init(&mAllocator));
    mWriter.Begin();
    mWriter.Finish();
    const std::vector<uint8_t> f = Close();
    ASSERT_EQ(f.size(), 2056u);
    // One sample pair is 2 x 2 = 4 bytes and a second is 22050 x 4 = 88200; rate over scale, 88200
    // / 4, gives back 22050. Offset 60 now holds 176400, the larger of the two streams' buffer
    // sizes.
    const std::pair<size_t, uint32_t> fields[] = {{16, 292},     {44, 0x20110}, {56, 2},     {60, 176400}, {216, 92},
                                                  {228, 56},     {236, 0},      {252, 4},    {256, 88200}, {264, 0},
                                                  {268, 176400}, {272, 10000},  {276, 4},    {292, 16},    {300, 22050},
                                                  {304, 88200},  {316, 1716}};
    for (const auto& [at, value] : fields)
        EXPECT_EQ(Le32(f, at), value) << "offset " << at;
    EXPECT_EQ(Code(f, 232), "auds");
    EXPECT_EQ(Code(f, 312), "JUNK");
    EXPECT_EQ(Le16(f, 296), 1);
    EXPECT_EQ(Le16(f, 298), 2);
    EXPECT_EQ(Le16(f, 308), 4);
    EXPECT_EQ(Le16(f, 310), 16);
}

TEST_F(AviWriter, RealEncodersMakeAFileFfmpegDecodes)
{
    if (!HaveProgram("ffprobe") || !HaveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg missing";
    VideoEncoderJpeg jpeg;
    jpeg.SetWidth(64);
    jpeg.SetHeight(48);
    jpeg.SetFrameRate(15.0f);
    jpeg.SetQuality(8000);
    ASSERT_TRUE(jpeg.Init(&mAllocator));
    AudioEncoderPcm pcm;
    pcm.SetSampleRate(22050);
    pcm.SetChannels(2);
    mWriter.SetVideoEncoder(&jpeg);
    mWriter.SetAudioEncoder(&pcm);
    ASSERT_TRUE(mWriter.Init(&mAllocator));
    mWriter.Begin();
    std::vector<uint8_t> pixels(64 * 48 * 4);
    std::vector<int16_t> sound;
    uint32_t seed = 7;
    for (int frame = 0; frame < 6; ++frame) {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 3 + frame * 40);
        mWriter.EncodeVideo({kPixelBGRA, 64, 48, pixels.data()});
        // The writer decides the interleaving: sound is fed for as long as it names stream 1 as
        // the next one.
        while (mWriter.NextStream() == 1) {
            std::vector<int16_t> block(512 * 2);
            // Pseudo-random samples make a lost, repeated or swapped block show up in the byte
            // comparison at the end.
            for (int16_t& s : block)
                s = int16_t((seed = seed * 1103515245u + 12345u) >> 16);
            mWriter.EncodeAudio({kSampleSigned16, 22050, 2, 512, block.data()});
            sound.insert(sound.end(), block.begin(), block.end());
        }
    }
    mWriter.Finish();
    Close();
    EXPECT_EQ(mErrors.mTexts.size(), 0u);
    // 500000/33333 is 1000000/66666 reduced by 2. One sound block holds 512 x 2 = 1024 values and
    // is expected to read back as one frame, hence the division.
    EXPECT_EQ(Probe("stream=codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate,channels"),
              "codec_name=mjpeg\nwidth=64\nheight=48\nr_frame_rate=500000/33333\nnb_read_frames=6\n"
              "codec_name=pcm_s16le\nsample_rate=22050\nchannels=2\nr_frame_rate=0/0\nnb_read_frames=" +
                  std::to_string(sound.size() / 1024) + "\n");
    int status = 0;
    const std::string md5 = RunProgram("ffmpeg -v error -i '" + mPath.string() + "' -map 0:v -f framemd5 - 2>&1", &status);
    EXPECT_EQ(status, 0) << md5;
    size_t frames = 0;
    // framemd5 prints one line per picture that starts with the stream number, and its header
    // lines start with '#', so counting lines that begin with "0," counts pictures.
    for (size_t at = md5.find("\n0,"); at != std::string::npos; at = md5.find("\n0,", at + 1))
        ++frames;
    EXPECT_EQ(frames, 6u) << md5;
    const std::filesystem::path raw = mFolder / "sound.raw";
    RunProgram("ffmpeg -v error -i '" + mPath.string() + "' -map 0:a -f s16le -c:a pcm_s16le '" + raw.string() + "' 2>&1", &status);
    const std::vector<uint8_t> extracted = ReadAll(raw);
    ASSERT_EQ(extracted.size(), sound.size() * 2);
    EXPECT_EQ(std::memcmp(extracted.data(), sound.data(), extracted.size()), 0);
}

// 1000000 / 2000000 is half a microsecond, which leaves no whole one; 0 and a negative rate give
// no usable frame time either.
TEST_F(AviWriter, FrameRatesWithoutAWholeMicrosecondAreRefused)
{
    for (float fps : {0.0f, -15.0f, 2000000.0f}) {
        MovieEncoderAvi writer;
        FixedVideo video;
        video.mFps = fps;
        writer.SetVideoEncoder(&video);
        Errors errors;
        writer.SetErrorCallback(&Errors::Take, &errors);
        EXPECT_FALSE(writer.Init(&mAllocator)) << fps;
        EXPECT_EQ(errors.mTexts, std::vector<std::string>{MovieEncoderAvi::kNoFrameRate}) << fps;
    }
}

// The limit is measured like the RIFF size, without the first 8 bytes: 2112 here for a file of
// 2120. A third frame would need 16 more bytes of chunk and 16 of index, so it returns 0 and is
// left out of the header's count.
TEST_F(AviWriter, ANearlyFullFileStopsTakingChunksAndStillFinishes)
{
    mWriter.SetVideoEncoder(&mVideo);
    ASSERT_TRUE(mWriter.Init(&mAllocator));
    // Room for exactly two 8-byte chunks with their entries: 2040 + 2 x 16 + 8 + 2 x 16.
    mWriter.SetSizeLimit(2040 + 32 + 8 + 32);
    mWriter.Begin();
    mVideo.mBytes.assign(8, 1);
    EXPECT_EQ(mWriter.EncodeVideo({}), 1);
    EXPECT_EQ(mWriter.EncodeVideo({}), 1);
    EXPECT_FALSE(mWriter.Full());
    EXPECT_EQ(mWriter.EncodeVideo({}), 0);
    EXPECT_TRUE(mWriter.Full());
    mWriter.Finish();
    const std::vector<uint8_t> f = Close();
    EXPECT_EQ(f.size(), 2040u + 32 + 8 + 32 + 8);
    EXPECT_EQ(Le32(f, 4), uint32_t(f.size() - 8));
    EXPECT_EQ(Le32(f, 48), 2u);
    EXPECT_EQ(Code(f, 2080), "idx1");
}

// More frames and Finish follow the failure, yet the error list has to hold a single text.
TEST_F(AviWriter, TheFirstFailedWriteIsReportedOnceAndEndsTheWriting)
{
    MovieEncoderAvi writer(64);
    writer.SetOutput(&WriteFile, &mSink);
    writer.SetErrorCallback(&Errors::Take, &mErrors);
    writer.SetVideoEncoder(&mVideo);
    ASSERT_TRUE(writer.Init(&mAllocator));
    mSink.mFailAfter = 40; // the headers pass, chunks soon fail
    writer.Begin();
    EXPECT_FALSE(writer.Failed());
    mVideo.mBytes.assign(100, 3);
    int written = 0;
    for (int i = 0; i < 20; ++i)
        written += writer.EncodeVideo({});
    EXPECT_TRUE(writer.Failed());
    EXPECT_LT(written, 20);
    writer.Finish();
    EXPECT_EQ(mErrors.mTexts, std::vector<std::string>{MovieEncoderAvi::kWriteFailed});
    // Refused calls are not counted, so 40 means that the allowance was used up exactly.
    EXPECT_EQ(mSink.mWrites, 40);
}

} // namespace
