// The movie object's playback: placement, fades, refusals, one movie at a time, the skip's stop
// time, the messages of a movie's start and stop, and the end of a finished movie.
#include "sharing/movie/MovieManager.h"

#include "sharing/movie/VideoRendererTexture.h"
#include "sharing/movie/tests/MovieTestSupport.h"
#include "sharing/movie/tests/support/FakeMovieScreen.h"
#include "sharing/movie/tests/support/SampleMovie.h"

#include "app/script/tests/support/ConsoleTestSupport.h"
#include "sharing/vp6/tests/support/VP6AviWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

using namespace Movie;
using MovieSample::Bytes;

constexpr uint32_t kVp6 = cMovieManager::kMovieTypeVp6;

// The manager's view of the game: a fixed 1280 x 720 display, a table of movies, and a record of
// the layers and flags that it sets, which the tests read back.
class cPlaybackHost final : public IMovieHost
{
public:
    bool GetDisplaySize(uint32_t& width, uint32_t& height) override
    {
        width = 1280, height = 720;
        return true;
    }
    void RegisterLayer(cMovieManager&, uint32_t layer) override { mLayers.insert(layer); }
    void UnregisterLayer(cMovieManager&, uint32_t layer) override { mLayers.erase(layer); }
    bool GrabBackBuffer(uint8_t*, uint32_t, uint32_t) override { return false; }
    std::u16string MoviesFolder() override { return {}; }
    bool LocateMovie(const Zo::ResourceKey& key, cMovieLocation& out) override
    {
        // Looks only at the instance, not at the type. A key of the wrong type is therefore found
        // here, and refusing it is left to the manager.
        auto it = mMovies.find(key.mInstance);
        if (it == mMovies.end())
            return false;
        out = it->second;
        return true;
    }
    IMovieScreen* Screen() override { return &mScreen; }
    void SetLayerFlags(uint32_t layer, uint32_t bits, bool on) override
    {
        // Even clearing bits makes an entry for the layer. An empty map thus means the flags were
        // not touched, while an entry of 0 means they were set and taken back.
        mFlags[layer] = on ? mFlags[layer] | bits : mFlags[layer] & ~bits;
    }
    std::set<uint32_t> mLayers;
    std::map<uint32_t, uint32_t> mFlags;
    std::map<uint32_t, cMovieLocation> mMovies;
    MovieTest::cFakeMovieScreen mScreen;
};

// Time moves only when a test sets it, so the frame that is due does not depend on the speed of
// the machine.
class cFixedClock final : public IMovieClock
{
public:
    int64_t TimeMilliseconds() override { return mTime; }
    int64_t mTime = 0;
};

class MoviePlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mScratch.Path();
        for (uint32_t id : {cMovieManager::kMsgMovieStarted, cMovieManager::kMsgMovieStopped, cMovieManager::kMsgMovieSkipped})
            mServer.Listen(id);
        mMovies.Init();
        ASSERT_FALSE(mFolder.empty()) << "no scratch folder could be made";
    }
    // The manager holds a pointer to the host, and its player one to the clock. The clock is
    // declared after the manager and is destroyed before it, so playback has to be shut down here,
    // while all of them still exist.
    void TearDown() override
    {
        mMovies.Shutdown();
    }
    // A movie file known to the host under the instance.
    Zo::ResourceKey AddMovie(uint32_t instance, const Bytes& file, bool compressed = false)
    {
        const std::string path = (mFolder / (std::to_string(instance) + ".vp6")).string();
        EXPECT_TRUE(vp6test::WriteFile(path, file));
        cMovieLocation location;
        location.mPath = path;
        location.mSize = file.size();
        // Only marks the location as compressed; the bytes in the file are the same as for a plain
        // movie.
        location.mCompressed = compressed;
        mHost.mMovies[instance] = location;
        return Zo::ResourceKey{instance, kVp6, 0};
    }
    Zo::ResourceKey AddSample(uint32_t instance, uint32_t width, uint32_t height, uint32_t frames)
    {
        return AddMovie(instance, MovieSample::WriteVp6Movie(MovieSample::MakeSampleMovie(width, height, frames, 15, 0)));
    }
    bool Play(const Zo::ResourceKey& key, const MoviePlayParams& params = {})
    {
        const bool played = mMovies.PlayMovie(key, params);
        // The player exists only after a successful start, so the test clock can be set no
        // earlier, and a refused movie leaves nothing to set it on.
        if (played)
            mMovies.Player()->Timer().SetClock(&mClock);
        return played;
    }
    // Renders layer 30 until the frame for the clock at frame n is shown.
    void ShowFrame(uint32_t n)
    {
        // The division cuts off the fraction, and the added millisecond puts the clock past the
        // start of the frame again. Frame 1 starts at 66.67 ms: 1000 / 15 = 66, plus 1 is 67.
        mClock.mTime = int64_t(n) * 1000 / 15 + 1;
        // Real time, unlike the movie's clock: the decode thread needs some of it to deliver the
        // frame. At the deadline the helper just returns, so the caller's checks have to notice a
        // missing frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            mMovies.DrawLayer(cMovieManager::kLayerMovie);
            const VideoRenderable* shown = mMovies.Player() ? mMovies.Player()->Shown() : nullptr;
            // Also returns when there is no player, for example after the movie was stopped. A
            // later frame than n is accepted, so a test that needs exactly n must check the
            // number.
            if (!mMovies.Player() || (shown && shown->mFrameNumber >= n))
                return;
            std::this_thread::yield();
        }
    }
    size_t Count(uint32_t id) { return mServer.Recorder().Count(id); }

    Zo::Test::ScratchDirectory mScratch; // the test's files, removed after every other member
    std::filesystem::path mFolder;
    testsupport::ScopedMessageServer mServer;
    cPlaybackHost mHost;
    cMovieManager mMovies{&mHost, nullptr};
    cFixedClock mClock;
};

TEST_F(MoviePlayback, AMovieIsFittedToTheBackBufferUnlessAScaleIsGiven)
{
    const Zo::ResourceKey vga = AddSample(1, 640, 480, 2);
    ASSERT_TRUE(Play(vga));
    MovieRenderer& placed = mMovies.Player()->Renderer();
    // The smaller of 1280 / 640 = 2 and 720 / 480 = 1.5 is used for both axes, which keeps the
    // aspect. The picture is then 960 wide and centred: (1280 - 960) / 2 = 160.
    EXPECT_FLOAT_EQ(placed.ScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(placed.ScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(placed.OffsetX(), 160.0f);
    EXPECT_FLOAT_EQ(placed.OffsetY(), 0.0f);
    EXPECT_EQ(mHost.mLayers, std::set<uint32_t>{cMovieManager::kLayerMovie});
    EXPECT_EQ(mHost.mFlags[cMovieManager::kLayerMovie], cMovieManager::kLayerFlagClear);
    ShowFrame(0);
    ASSERT_FALSE(mHost.mScreen.mQuads.empty());
    // The bottom right corner: 160 + 960 = 1120 and 720, each less half a pixel.
    EXPECT_FLOAT_EQ(mHost.mScreen.mQuads.back().mVertices[3].mX, 1119.5f);
    EXPECT_FLOAT_EQ(mHost.mScreen.mQuads.back().mVertices[3].mY, 719.5f);
    EXPECT_GE(mHost.mScreen.mClears, 1);
    ASSERT_TRUE(mMovies.StopMovie());
    EXPECT_TRUE(mHost.mLayers.empty());
    // The stop clears the bit, but the layer's entry stays in the map with 0.
    EXPECT_EQ(mHost.mFlags[cMovieManager::kLayerMovie], 0u);

    // 1920 x 1080 at 0.5: from the top-left corner, 960 x 540.
    Bytes full = MovieSample::Vp6MovieHeader(1920, 1080, 1, 15, 1);
    // Placement uses the size in the movie header, so a 16 x 16 frame will do and no full-size
    // picture has to be encoded.
    const Bytes frame = MovieSample::Chunk("MV0F", MovieSample::MakeSampleMovie(16, 16, 1, 15, 0).mFrames[0]);
    full.insert(full.end(), frame.begin(), frame.end());
    MoviePlayParams half;
    half.mScale = 0.5f;
    ASSERT_TRUE(Play(AddMovie(2, full), half));
    MovieRenderer& topLeft = mMovies.Player()->Renderer();
    // A given scale is taken as it is, without fitting or centring, so the offsets stay 0.
    EXPECT_FLOAT_EQ(topLeft.ScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(topLeft.OffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(topLeft.OffsetY(), 0.0f);
    EXPECT_EQ(mMovies.VideoRenderer()->FrameWidth() / 2, 960u);
    EXPECT_EQ(mMovies.VideoRenderer()->FrameHeight() / 2, 540u);
}

// fadeIn 2 and fadeOut 2 on 150 frames at 15 fps: alpha = play time / 2, then frames left / 15 / 2.
TEST_F(MoviePlayback, FadesRiseOverTheFirstAndFallOverTheLastTwoSeconds)
{
    MoviePlayParams params;
    params.mFadeIn = 2.0f;
    params.mFadeOut = 2.0f;
    params.mFilter = 1;
    ASSERT_TRUE(Play(AddSample(3, 16, 16, 150), params));
    EXPECT_FLOAT_EQ(mMovies.MovieAlpha(), 0.0f);
    // Ticks count up to 100 ms each.
    mMovies.Update(1000);
    // The tick of 1000 ms counts as 100, which gives 0.1 / 2 = 0.05. Nine more make 1.0 s and 0.5.
    // Eleven after that make 2.1 s, which is past the fade and held at 1.
    EXPECT_NEAR(mMovies.MovieAlpha(), 0.05f, 1e-6);
    for (int i = 0; i < 9; ++i)
        mMovies.Update(100);
    EXPECT_NEAR(mMovies.MovieAlpha(), 0.5f, 1e-5);
    for (int i = 0; i < 11; ++i)
        mMovies.Update(100);
    EXPECT_FLOAT_EQ(mMovies.MovieAlpha(), 1.0f);
    const struct
    {
        uint32_t frame;
        float alpha;
    } cases[] = {{60, 1.0f}, {120, 29.0f / 30.0f}, {135, 14.0f / 30.0f}, {149, 0.0f}};
    // The fade in runs on the ticks given to Update, the fade out on the frame shown. Update is
    // not called in this loop, so only the frame moves the alpha. With 149 as the last frame,
    // frame 120 has 29 left: 29 / 15 / 2 = 29 / 30. Frame 60 has 89 left, which would be nearly 3
    // and is held at 1.
    for (const auto& c : cases)
    {
        ShowFrame(c.frame);
        // ShowFrame may stop at a later frame, and the expected alpha holds for this one only.
        ASSERT_EQ(mMovies.Player()->Shown()->mFrameNumber, c.frame);
        EXPECT_NEAR(mMovies.MovieAlpha(), c.alpha, 1e-5) << "frame " << c.frame;
    }
    // The filter material (1, "bw") is drawn with the alpha as its colour.
    const cMovieMaterial* bw = mHost.mScreen.FindMaterial(cMovieManager::kFilterMaterials[1]);
    EXPECT_EQ(mHost.mScreen.mQuads.back().mpMaterial, bw);
}

// Four ways to be refused: a compressed file, a key of another type, a header that gives no video,
// and an instance the host does not know. The third file can be opened and fails only later, yet
// it must not leave a layer or a flag behind either.
TEST_F(MoviePlayback, RefusedMoviesLeaveNothingBehind)
{
    const Zo::ResourceKey compressed = AddMovie(4, MovieSample::WriteVp6Movie(MovieSample::MakeSampleMovie(16, 16, 2, 15, 0)), true);
    Zo::ResourceKey otherType = AddSample(5, 16, 16, 2);
    otherType.mType = 0x12345678;
    Bytes scaleZero = MovieSample::Vp6MovieHeader(16, 16, 1, 15, 0);
    const Zo::ResourceKey noVideo = AddMovie(6, scaleZero);
    for (const Zo::ResourceKey& key : {compressed, otherType, noVideo, Zo::ResourceKey{99, kVp6, 0}})
    {
        EXPECT_FALSE(mMovies.PlayMovie(key, {})) << key.mInstance;
        EXPECT_FALSE(mMovies.IsPlaying());
        EXPECT_TRUE(mHost.mLayers.empty());
        EXPECT_TRUE(mHost.mFlags.empty());
    }
    EXPECT_FALSE(mMovies.StopMovie());
    // No movie was started, so no stop may be announced.
    EXPECT_EQ(Count(cMovieManager::kMsgMovieStopped), 0u);
}

TEST_F(MoviePlayback, OneMovieAtATimeStartedAndStoppedOnce)
{
    ASSERT_TRUE(Play(AddSample(7, 16, 16, 30)));
    MoviePlayer* first = mMovies.Player();
    EXPECT_FALSE(mMovies.PlayMovie(AddSample(8, 16, 16, 2), {}));
    EXPECT_EQ(mMovies.Player(), first);
    // Several frames are shown because the start message belongs to the movie and must not be
    // repeated with each frame.
    for (uint32_t n = 0; n < 4; ++n)
        ShowFrame(n);
    EXPECT_EQ(Count(cMovieManager::kMsgMovieStarted), 1u);
    EXPECT_TRUE(mMovies.StopMovie());
    EXPECT_FALSE(mMovies.StopMovie());
    EXPECT_EQ(Count(cMovieManager::kMsgMovieStopped), 1u);
    // An ordinary stop is not reported as a skip.
    EXPECT_EQ(Count(cMovieManager::kMsgMovieSkipped), 0u);
}

// The front end's skip stops the movie once its skip delay (the stop time) has passed.
TEST_F(MoviePlayback, ASkipStopsTheMovieOncePastItsStopTime)
{
    const Zo::ResourceKey key = AddSample(9, 16, 16, 30);
    cMoviePlayRequest request;
    request.mSkipDelay = 1.0f;
    ASSERT_TRUE(mMovies.Play(key, request));
    mMovies.Player()->Timer().SetClock(&mClock);
    // Frame 3 puts the clock at 200 + 1 = 201 ms, before the stop time of 1 s, so the skip has no
    // effect. Frame 15 puts it at 1001 ms, just past it.
    ShowFrame(3);
    mMovies.Skip();
    EXPECT_TRUE(mMovies.IsPlaying());
    ShowFrame(15);
    mMovies.Skip();
    EXPECT_FALSE(mMovies.IsPlaying());
    // With a delay of 0 the movie can be stopped straight away, before a frame has been shown.
    request.mSkipDelay = 0.0f;
    ASSERT_TRUE(mMovies.Play(key, request));
    EXPECT_TRUE(mMovies.StopMovieIfPast());
    EXPECT_FALSE(mMovies.IsPlaying());
    EXPECT_FALSE(mMovies.StopMovieIfPast());
    // Each skip that took effect sends both messages. The early one sent neither, or the count
    // would be 3.
    EXPECT_EQ(Count(cMovieManager::kMsgMovieSkipped), 2u);
    EXPECT_EQ(Count(cMovieManager::kMsgMovieStopped), 2u);
}

// A recording with the UI also calls in on layer 40: the movie is drawn on layer 30 only, under
// the UI, once a frame.
TEST_F(MoviePlayback, TheMovieIsDrawnOnTheMovieLayerOnly)
{
    ASSERT_TRUE(Play(AddSample(11, 16, 16, 30)));
    ShowFrame(0);
    // Waiting for the frame may have drawn any number of quads, so the checks below compare with
    // this count.
    const size_t quads = mHost.mScreen.mQuads.size();
    ASSERT_GT(quads, 0u);
    mMovies.DrawLayer(cMovieManager::kLayerMovieRecord);
    EXPECT_EQ(mHost.mScreen.mQuads.size(), quads);
    mMovies.DrawLayer(cMovieManager::kLayerMovie);
    EXPECT_EQ(mHost.mScreen.mQuads.size(), quads + 1);
}

TEST_F(MoviePlayback, UpdateStopsAFinishedMovieOnItsNextTick)
{
    ASSERT_TRUE(Play(AddSample(10, 16, 16, 3)));
    ShowFrame(2);
    mMovies.DrawLayer(cMovieManager::kLayerMovie);
    // Drawing the last frame only marks the player as finished. The manager goes on playing until
    // Update sees the mark, so drawing does not take the player away.
    ASSERT_TRUE(mMovies.Player()->IsFinished());
    EXPECT_TRUE(mMovies.IsPlaying());
    mMovies.Update(33);
    EXPECT_FALSE(mMovies.IsPlaying());
    EXPECT_EQ(Count(cMovieManager::kMsgMovieStopped), 1u);
}

TEST(MoviePlayRequest, MapsOntoThePlayParams)
{
    cMoviePlayRequest request;
    // Each value differs from the others, so two fields swapped in the mapping would be caught.
    request.mFlags = 3;
    request.mValue1 = 0.5f;
    request.mValue2 = 1.0f;
    request.mValue3 = 1.5f;
    request.mSkipDelay = 4.0f;
    request.mByte0 = 0;
    request.mByte1 = 0;
    const MoviePlayParams p = PlayParamsFromRequest(request);
    EXPECT_EQ(p.mFilter, 3u);
    EXPECT_FLOAT_EQ(p.mScale, 0.5f);
    EXPECT_FLOAT_EQ(p.mFadeIn, 1.0f);
    EXPECT_FLOAT_EQ(p.mFadeOut, 1.5f);
    EXPECT_FLOAT_EQ(p.mStopTime, 4.0f);
    EXPECT_FALSE(p.mClearFirst);
    EXPECT_TRUE(PlayParamsFromRequest(cMoviePlayRequest{}).mClearFirst);
}

} // namespace
