/*
 * Plays small movie files through the real reader, VP6 decoder and decode thread, and compares the
 * pictures that come out with those ffmpeg decodes from the same data. The fixture wires a player
 * to an output that copies the drawn pictures and to a clock set by hand, so the tests choose
 * which frame is due while decoding runs in real time. Make must come before Start, and Start
 * before ShowFrame, which needs the movie's frame rate. Other tests feed broken files and check
 * that playback is refused or ends instead of hanging.
 */
#include "sharing/movie/MoviePlayer.h"

#include "sharing/movie/VideoDecoderVp6.h"
#include "sharing/movie/VideoRenderableAllocator.h"
#include "sharing/movie/tests/MovieTestSupport.h"
#include "sharing/movie/tests/support/FfmpegFrames.h"
#include "sharing/movie/tests/support/SampleMovie.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/FileSystem.h"
#include "sharing/vp6/tests/support/VP6AviWriter.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace Movie;
using MovieSample::Bytes;

// Keeps a copy of every picture drawn, by frame number, and gives the renderable back.
class cRecordingOutput final : public IMovieVideoOutput
{
public:
    bool Open(Zo::ICoreAllocator*, uint32_t width, uint32_t height) override
    {
        mWidth = width, mHeight = height;
        return true;
    }
    int32_t Latency() override { return 0; }
    void SetReleaseCallback(RenderableReleasedFn callback, void* user) override { mRelease = callback, mpUser = user; }
    void SetOffsetX(float) override {}
    void SetOffsetY(float) override {}
    void SetThirdValue(float) override {}
    void SetScaleX(float) override {}
    void SetScaleY(float) override {}
    void DrawFrame(VideoRenderable* r) override
    {
        // The three planes lie one after another without row padding, with U and V at a quarter of
        // the size of Y. For 64 x 48, Y takes 3072 bytes, U the next 768 and V the last 768, up to
        // 4608.
        const size_t luma = size_t(r->mWidth) * r->mHeight;
        MovieSample::cPicture p;
        p.mY.assign(r->mpData[0], r->mpData[0] + luma);
        p.mU.assign(r->mpData[0] + luma, r->mpData[0] + luma + luma / 4);
        p.mV.assign(r->mpData[0] + luma + luma / 4, r->mpData[0] + luma + luma / 2);
        // Copied before the release below: once the renderable has been given back, its memory may
        // be filled with another frame.
        mDrawn.push_back({r->mFrameNumber, std::move(p)});
        if (mRelease)
            mRelease(r, mpUser);
    }
    uint32_t mWidth = 0, mHeight = 0;
    RenderableReleasedFn mRelease = nullptr;
    void* mpUser = nullptr;
    std::vector<std::pair<uint32_t, MovieSample::cPicture>> mDrawn;
};

class cFixedClock final : public IMovieClock
{
public:
    int64_t TimeMilliseconds() override { return mTime; }
    int64_t mTime = 0;
};

class MoviePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mScratch.Path();
        ASSERT_FALSE(mFolder.empty()) << "no scratch folder could be made";
        tz::core::FileSystemParams params;
        params.Init(0, tz::core::GetAllocator());
        // The file system is one shared object. TearDown destroys it only if it was not there
        // before this test.
        mMadeFileSystem = tz::core::FileSystem::Get() == nullptr;
        ASSERT_NE(tz::core::FileSystem::Create(params), nullptr);
    }
    void TearDown() override
    {
        // The player has a file open and must go before the file system. Its own destructor as a
        // member would run only after TearDown.
        mPlayer.reset();
        if (mMadeFileSystem)
            tz::core::FileSystem::Destroy();
    }
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = (mFolder / name).string();
        EXPECT_TRUE(vp6test::WriteFile(path, bytes));
        return path;
    }
    MoviePlayer& Make(const std::string& path, eMovieContainer container, uint32_t bufferSize = 1u << 20)
    {
        // The new player is built before the assignment destroys the old one. Tests that call Make
        // in a loop therefore stop the old player first, as both use the same decoder and output.
        mPlayer = std::make_unique<MoviePlayer>(Zo::GetDefaultCoreAllocator());
        EXPECT_TRUE(mPlayer->SetContainer(container));
        mPlayer->SetVideoDecoder(&mDecoder);
        mPlayer->SetVideoRenderer(&mOutput);
        mPlayer->SetRenderableAllocator(&mRenderables);
        // No sound is played, so the hand-set clock alone gives the playing time.
        mPlayer->SetAudioRenderer(nullptr, &mClock);
        // Everything is attached before Open and CreateStreams. Open answers 0 for success and -1
        // for a missing file.
        EXPECT_EQ(mPlayer->Open(path.c_str(), 0, 0), 0);
        EXPECT_TRUE(mPlayer->CreateStreams(bufferSize));
        return *mPlayer;
    }
    // Shows the frame at the clock time of frame n, waiting for the decode thread to have it.
    void ShowFrame(MoviePlayer& player, uint32_t n)
    {
        // Valid only after a successful Start, since a rate of 0 would be a division by zero. The
        // cast suits the whole rates used here: frame 7 at 15 fps is 7000 / 15 = 466, plus 1 for
        // the fraction cut off.
        mClock.mTime = int64_t(n) * 1000 / int64_t(player.FrameRate()) + 1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;)
        {
            player.Update();
            const VideoRenderable* shown = player.Shown();
            // Nothing is shown until the first frame has been decoded, hence the null test. The
            // deadline only ends the loop; the test fails at its own checks afterwards.
            if ((shown && shown->mFrameNumber >= n) || std::chrono::steady_clock::now() > deadline)
                break;
            player.Render();
            std::this_thread::yield();
        }
        // The loop leaves before rendering the frame it waited for, so this call draws it.
        player.Render();
    }

    Zo::Test::ScratchDirectory mScratch; // the test's files, removed after every other member
    std::filesystem::path mFolder;
    bool mMadeFileSystem = false;
    VideoDecoder_Vp6 mDecoder;
    VideoRenderableAllocator mRenderables;
    cRecordingOutput mOutput;
    cFixedClock mClock;
    // Declared last and so destroyed first, because it points to the decoder, the allocator, the
    // output and the clock above.
    std::unique_ptr<MoviePlayer> mPlayer;
};

// Every drawn picture is the reference of its frame number; every frame but those in skipped
// was drawn.
void ExpectPicturesMatch(const cRecordingOutput& output, const std::vector<MovieSample::cPicture>& reference,
                         uint32_t frames, const std::vector<uint32_t>& skipped = {})
{
    // The numbers index the reference below, so it has to be long enough.
    ASSERT_GE(reference.size(), frames);
    std::vector<bool> seen(frames, false);
    for (const auto& [number, picture] : output.mDrawn)
    {
        ASSERT_LT(number, frames);
        // A flag and not a count, because the same frame may be drawn more than once while a test
        // waits for the next.
        seen[number] = true;
        EXPECT_EQ(picture.mY, reference[number].mY) << "frame " << number;
        EXPECT_EQ(picture.mU, reference[number].mU) << "frame " << number;
        EXPECT_EQ(picture.mV, reference[number].mV) << "frame " << number;
    }
    // Works both ways: a frame in skipped must not have been drawn, and one outside it must have
    // been.
    for (uint32_t n = 0; n < frames; ++n)
        EXPECT_EQ(seen[n], std::find(skipped.begin(), skipped.end(), n) == skipped.end()) << "frame " << n;
}

TEST_F(MoviePlayerTest, PlaysTheVp6MovieFrameByFrameAsFfmpegDecodesIt)
{
    if (!MovieSample::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const MovieSample::cSampleMovie movie = MovieSample::MakeSampleMovie(64, 48, 30, 15, 15);
    const auto reference = MovieSample::DecodeWithFfmpeg(movie);
    // As the build's sample: its sound chunks go to the audio consumer (dropped here, without
    // a sound decoder), and the movie ends at its last frame once they are gone.
    const auto sound = MovieSample::SampleSound(22050, 2205, 20, 440.0, 8192.0);
    MoviePlayer& player = Make(Write("sample.vp6", MovieSample::WriteVp6Movie(movie, sound)), eMovieContainer::kVp6);
    ASSERT_TRUE(player.Start(true));
    EXPECT_TRUE(player.HasAudioStream());
    EXPECT_EQ(player.Width(), 64u);
    EXPECT_EQ(player.Height(), 48u);
    EXPECT_EQ(player.FrameCount(), 30u);
    EXPECT_FLOAT_EQ(player.FrameRate(), 15.0f);
    for (uint32_t n = 0; n < 30; ++n)
    {
        ShowFrame(player, n);
        EXPECT_EQ(player.LastFrameShown(), int64_t(n));
        // The movie must be finished at frame 29 and at none before it.
        EXPECT_EQ(player.IsFinished(), n == 29) << "frame " << n;
    }
    ExpectPicturesMatch(mOutput, reference, 30);
    player.Stop();
    EXPECT_EQ(player.State(), MoviePlayer::kStopped);
}

TEST_F(MoviePlayerTest, PlaysTheMovieWrappedInAviWithAnEmptyFrameRepeatingThePicture)
{
    if (!MovieSample::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    MovieSample::cSampleMovie movie = MovieSample::MakeSampleMovie(64, 48, 6, 25, 0);
    const auto reference = MovieSample::DecodeWithFfmpeg(movie);
    MovieSample::cSampleMovie withRepeat = movie;
    // An empty frame goes in at index 3 and both lists must grow together. The pictures to expect
    // are then 0, 1, 2, 2, 3, 4, 5 of the reference, seven in all. The frames after the gap build
    // on earlier pictures, so they match only if the empty one leaves the decoder's state alone.
    withRepeat.mFrames.insert(withRepeat.mFrames.begin() + 3, Bytes{});
    withRepeat.mKeys.insert(withRepeat.mKeys.begin() + 3, false);
    MoviePlayer& player = Make(Write("sample.avi", vp6test::WrapInAvi(withRepeat.mFrames, 64, 48, withRepeat.mKeys)),
                               eMovieContainer::kAvi);
    EXPECT_TRUE(player.IsAvi());
    ASSERT_TRUE(player.Start(true));
    EXPECT_EQ(player.FrameCount(), 7u);
    EXPECT_FLOAT_EQ(player.FrameRate(), 25.0f);
    std::vector<MovieSample::cPicture> expected(reference.begin(), reference.begin() + 3);
    expected.push_back(reference[2]);
    expected.insert(expected.end(), reference.begin() + 3, reference.end());
    // The picture before the repeat is renumbered to cover it: at frame 2 it is shown as 3.
    for (uint32_t n = 0; n < 7; ++n)
    {
        ShowFrame(player, n);
        EXPECT_EQ(player.LastFrameShown(), n == 2 ? 3 : int64_t(n));
    }
    // Number 2 is not drawn, as its picture goes out under number 3.
    ExpectPicturesMatch(mOutput, expected, 7, {2});
    EXPECT_TRUE(player.IsFinished());
}

// Movies whose header gives no video, or that end before it, do not start.
TEST_F(MoviePlayerTest, AMovieWithoutVideoDoesNotStart)
{
    const Bytes frame = MovieSample::Chunk("MV0F", Bytes(16, 0));
    // Takes the header by value and adds a frame chunk, so a refusal comes from the header and not
    // from a file without frames.
    auto with = [&](Bytes header) {
        header.insert(header.end(), frame.begin(), frame.end());
        return header;
    };
    Bytes notHeader = MovieSample::Vp6MovieHeader(64, 48, 1, 15, 1);
    notHeader[2] = 'x';
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        {"scale0.vp6", with(MovieSample::Vp6MovieHeader(64, 48, 1, 15, 0))},
        {"width0.vp6", with(MovieSample::Vp6MovieHeader(0, 48, 1, 15, 1))},
        {"height0.vp6", with(MovieSample::Vp6MovieHeader(64, 0, 1, 15, 1))},
        {"rate0.vp6", with(MovieSample::Vp6MovieHeader(64, 48, 1, 0, 1))},
        {"noheader.vp6", with(notHeader)},
        {"short.vp6", Bytes(20, 'M')},
    };
    for (const auto& c : cases)
    {
        MoviePlayer& player = Make(Write(c.name, c.file), eMovieContainer::kVp6);
        EXPECT_FALSE(player.Start(true)) << c.name;
        // A refused header must not leave part of its values behind: the width reads 0 even where
        // the file says 64.
        EXPECT_EQ(player.Width(), 0u) << c.name;
        player.Stop();
    }
}

TEST_F(MoviePlayerTest, OpenRefusesAMissingFileAndTakesOnlyLowerCaseAviAsAvi)
{
    MoviePlayer player(Zo::GetDefaultCoreAllocator());
    EXPECT_EQ(player.Open((mFolder / "missing.vp6").c_str(), 0, 0), -1);
    // 64 zero bytes are no movie, yet Open succeeds: it does not judge the content, which is left
    // to the start.
    const std::string upper = Write("MOVIE.AVI", Bytes(64, 0));
    EXPECT_EQ(player.Open(upper.c_str(), 0, 0), 0);
    EXPECT_FALSE(player.IsAvi());
    // Without an allocator the player can still be constructed but reports itself as unusable.
    MoviePlayer unusable(nullptr);
    EXPECT_EQ(unusable.State(), MoviePlayer::kUnusable);
}

// A chunk that can never advance the stream, or never fit its buffer, ends the movie: the
// frames before it play and the movie finishes instead of waiting.
TEST_F(MoviePlayerTest, AChunkThatCannotBeCutEndsTheMovie)
{
    const MovieSample::cSampleMovie movie = MovieSample::MakeSampleMovie(64, 48, 4, 15, 0);
    const auto prefix = [&](uint32_t frameCount) {
        MovieSample::cSampleMovie first = movie;
        first.mFrames.resize(2);
        first.mKeys.resize(2);
        Bytes b = MovieSample::WriteVp6Movie(first);
        // Two frames are written but the header claims four, so the movie cannot end just because
        // its frame count is reached.
        b[16] = uint8_t(frameCount);
        return b;
    };
    Bytes tooShort = prefix(4);
    // The size of 4 is less than the 8 bytes that tag and size take up themselves.
    const Bytes bad = {'M', 'V', '0', 'F', 4, 0, 0, 0};
    tooShort.insert(tooShort.end(), bad.begin(), bad.end());
    const Bytes rest = MovieSample::Chunk("MV0F", movie.mFrames[2]);
    tooShort.insert(tooShort.end(), rest.begin(), rest.end());
    Bytes tooLarge = prefix(4);
    // 9000 bytes cannot fit the 8192 byte buffer passed to Make below, so waiting for more data
    // would not help.
    const Bytes large = MovieSample::Chunk("MV0F", Bytes(9000, 1));
    tooLarge.insert(tooLarge.end(), large.begin(), large.end());
    // A good chunk follows the bad one in both files. That only two frames are decoded shows that
    // the reader gives up there and does not look for the next chunk.
    tooLarge.insert(tooLarge.end(), rest.begin(), rest.end());
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {{"short.vp6", tooShort}, {"large.vp6", tooLarge}};
    for (const auto& c : cases)
    {
        // The output is shared by both rounds and would still hold the first one's pictures.
        mOutput.mDrawn.clear();
        MoviePlayer& player = Make(Write(c.name, c.file), eMovieContainer::kVp6, 8192);
        ASSERT_TRUE(player.Start(true)) << c.name;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The end is reached in the background, so the test waits in real time, with a deadline in
        // case it does not come.
        while (!player.StreamEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(player.StreamEnded()) << c.name;
        // Frames decoded before the bad chunk must still be shown after the stream has ended.
        ShowFrame(player, 1);
        EXPECT_EQ(player.LastFrameShown(), 1) << c.name;
        EXPECT_EQ(player.Decoder().FramesDecoded(), 2u) << c.name;
        player.Stop();
    }
}

} // namespace
