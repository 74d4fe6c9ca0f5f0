// The movie object's capture half: frame pacing, crop, duration, sound through the capture
// events, its console command and App properties, and the faults it refuses or survives. The
// files are read back with ffprobe.
#include "sharing/movie/tests/MovieCaptureFixture.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/io/FileStream.h"

#include <cstring>

using namespace Movie;
using namespace MovieTest;

namespace {

// The number of frames in the file follows the recorded time, not the number of game frames. Both
// cases last 1000 ms: at 15 fps that gives 1 + 15 = 16 frames, at 30 fps 1 + 30 = 31. In the
// second case there are only 10 game frames to grab from, so pictures have to repeat to fill the
// file.
TEST_F(MovieCapture, FramePacingFollowsTheRecordingRate)
{
    struct Case
    {
        float mFps;
        std::vector<uint32_t> mTicks; // one game frame each
        uint32_t mEncoded;            // frames in the file
        uint32_t mImages;             // distinct grabbed pictures among them
    };
    // 60 game frames a second (17, 17, 16 ms) at 15 fps: the first grab at once, then one
    // image about every fourth frame. 10 game frames a second at 30 fps: each image three times.
    std::vector<uint32_t> sixty, ten(10, 100);
    // 20 rounds of 17 + 17 + 16 = 50 ms make 1000 ms, as long as the ten ticks of 100 ms.
    for (int i = 0; i < 20; ++i)
        sixty.insert(sixty.end(), {17, 17, 16});
    const Case cases[] = {{15.0f, sixty, 16, 16}, {30.0f, ten, 31, 10}};
    for (const Case& c : cases) {
        cMovieManager& movies = Make(false);
        ASSERT_TRUE(movies.StartRecording(u"pace", Params(64, 48, c.mFps, 0.0f, false, false)));
        for (uint32_t ms : c.mTicks)
            Frame(ms);
        EXPECT_EQ(movies.GetFramesEncoded(), c.mEncoded) << c.mFps;
        ASSERT_TRUE(movies.StopRecordingNow());
        // Goes on to the next case instead of skipping the test, so the frame counts of both cases
        // are checked without ffmpeg too.
        if (!HaveProgram("ffmpeg"))
            continue;
        // Equal pictures decode to equal frames.
        const std::string md5 =
            RunProgram("ffmpeg -v error -i '" + Movie("pace").string() + "' -map 0:v -f framemd5 - 2>&1");
        std::set<std::string> distinct;
        uint32_t frames = 0;
        size_t at = 0;
        // framemd5 prints header lines starting with '#', then one line per frame that starts with
        // the stream index and ends with the hash. Looking for a newline followed by "0," passes
        // over the header.
        while ((at = md5.find("\n0,", at)) != std::string::npos) {
            const size_t end = md5.find('\n', at + 1);
            const std::string line = md5.substr(at + 1, end - at - 1);
            // The hash follows the last comma. The whole line would not do as a key, since it also
            // holds the time stamps, which differ between repeated pictures.
            distinct.insert(line.substr(line.rfind(',') + 1));
            ++frames;
            // Stays on the newline rather than after it, because the next search needs that
            // newline as the start of its match.
            at = end;
        }
        EXPECT_EQ(frames, c.mEncoded) << c.mFps;
        EXPECT_EQ(distinct.size(), c.mImages) << c.mFps;
    }
}

// With the crop on, the recorded size is the largest one with the display's aspect that fits the
// requested size. 640 x 480 on a 16:9 display loses height: 640 * 720 / 1280 = 360. 640 x 240 on a
// 4:3 display loses width: 240 * 800 / 600 = 320. A request that already has the aspect is left
// alone, as is any of these sizes with the crop off.
TEST_F(MovieCapture, CropKeepsTheDisplaysAspect)
{
    struct Case
    {
        bool mCrop;
        uint32_t mDisplayW, mDisplayH;
        int32_t mW, mH;
        uint32_t mRecordedW, mRecordedH;
    };
    const Case cases[] = {{true, 1280, 720, 640, 480, 640, 360},
                          {false, 1280, 720, 640, 480, 640, 480},
                          {true, 800, 600, 640, 240, 320, 240},
                          {true, 1280, 960, 640, 480, 640, 480}};
    for (const Case& c : cases) {
        mHost.mDisplayWidth = c.mDisplayW;
        mHost.mDisplayHeight = c.mDisplayH;
        cMovieManager& movies = Make(false);
        ASSERT_TRUE(movies.StartRecording(u"crop", Params(c.mW, c.mH, 15.0f, 0.0f, false, c.mCrop)));
        // The first grab is due at once, so one short frame is enough to learn the grab size.
        Frame(10);
        EXPECT_EQ(mHost.mGrabWidth, c.mRecordedW);
        EXPECT_EQ(mHost.mGrabHeight, c.mRecordedH);
        movies.StopRecordingNow();
        const std::vector<uint8_t> f = ReadAll(Movie("crop"));
        // Offsets 64 and 68 are the width and height in the AVI main header. They must equal the
        // size grabbed, or a reader would cut the pictures wrongly.
        EXPECT_EQ(Le32(f, 64), c.mRecordedW);
        EXPECT_EQ(Le32(f, 68), c.mRecordedH);
    }
}

TEST_F(MovieCapture, DurationStopsOnTheFirstTickPastIt)
{
    cMovieManager& movies = Make(false);
    ASSERT_TRUE(movies.StartRecording(u"timed", Params(32, 24, 15.0f, 10.0f)));
    EXPECT_EQ(mHost.mLayers, std::set<uint32_t>{cMovieManager::kLayerMovieRecord});
    // 100 ms ticks add up, in single precision, to 9.9999... after 99 ticks and 10.000002
    // after 100.
    for (int i = 0; i < 99; ++i)
        Frame(100);
    EXPECT_TRUE(movies.IsRecording());
    Frame(250); // clamped to 100 ms
    EXPECT_FALSE(movies.IsRecording());
    EXPECT_TRUE(mHost.mLayers.empty());
    // The texture is given back once for the whole recording, not once per grab.
    EXPECT_EQ(mHost.mTextureReleases, 1u);
    // Running out of time sends the ordinary stop message first and the time-up message after it,
    // so a listener to the stop alone still learns of this end.
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{cMovieManager::kMsgRecordingStarted,
                                                 cMovieManager::kMsgRecordingStopped,
                                                 cMovieManager::kMsgRecordingTimeUp}));
    EXPECT_EQ(movies.GetRecordingFileName(), nullptr);
    if (!HaveProgram("ffprobe"))
        GTEST_SKIP();
    // 1 at once, then 1.5 a tick: 151 frames of 1,000,000/66,666 s.
    EXPECT_EQ(Probe(Movie("timed"), "stream=codec_name,nb_read_frames"), "codec_name=mjpeg\nnb_read_frames=151\n");
}

TEST_F(MovieCapture, RecordTimeAdvancesByTheClampedTick)
{
    cMovieManager& movies = Make(false);
    ASSERT_TRUE(movies.StartRecording(u"clock", Params(32, 24, 15.0f)));
    movies.Update(0);
    EXPECT_EQ(movies.GetRecordTime(), 0.0f);
    // A tick counts for at most 100 ms, so a long hitch of the game does not eat up the
    // recording's duration.
    movies.Update(250);
    EXPECT_FLOAT_EQ(movies.GetRecordTime(), 0.1f);
    const char16_t* name = movies.GetRecordingFileName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), u"clock");
    // The refused start must leave the running recording as it was: its name stays and no second
    // file appears.
    EXPECT_FALSE(movies.StartRecording(u"second", Params(32, 24, 15.0f))) << "one recording at a time";
    EXPECT_EQ(std::u16string(movies.GetRecordingFileName()), u"clock");
    EXPECT_FALSE(std::filesystem::exists(Movie("second")));
    EXPECT_TRUE(movies.StopRecordingNow());
    EXPECT_EQ(movies.GetRecordingFileName(), nullptr);
    // A stop with nothing to stop reports false, which tells the caller that no file was finished
    // by it.
    EXPECT_FALSE(movies.StopRecordingNow());
}

// The writer stores the frame time in whole microseconds. 2,000,000 fps would give 1,000,000 /
// 2,000,000 = 0, while 1,000,000 fps still gives 1 and is accepted below. Zero and negative rates
// or sizes are refused too, as are a width of 16385 and a height of 100000.
TEST_F(MovieCapture, RatesAndSizesTheWriterCannotUseAreRefused)
{
    cMovieManager& movies = Make(false);
    const cMovieCaptureSettings refused[] = {Params(32, 24, 0.0f),       Params(32, 24, -15.0f),
                                             Params(32, 24, 2000000.0f), Params(0, 24, 15.0f),
                                             Params(32, -1, 15.0f),      Params(16385, 24, 15.0f),
                                             Params(32, 100000, 15.0f)};
    for (const cMovieCaptureSettings& p : refused) {
        EXPECT_FALSE(movies.StartRecording(u"bad", p)) << p.mFrameRate << " " << p.mWidth << "x" << p.mHeight;
        EXPECT_FALSE(movies.IsRecording());
    }
    // The settings are refused before anything can be seen outside: no file is made and no message
    // is sent.
    EXPECT_FALSE(std::filesystem::exists(Movie("bad")));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(movies.StartRecording(u"good", Params(32, 24, 1000000.0f))) << "one microsecond a frame";
}

TEST_F(MovieCapture, SoundComesThroughTheCaptureEvents)
{
    mAudio.mRate = 44100.0f;
    cMovieManager& movies = Make(true);
    EXPECT_EQ(movies.GetCaptureSampleRate(), 22050u);
    ASSERT_TRUE(movies.StartRecording(u"sound", Params(32, 24, 15.0f, 0.0f, true)));
    // The mixer runs at 44100 Hz and the capture at half of that. A buffer of 2048 bytes holds
    // 1024 samples of 16 bits, or 512 stereo pairs.
    EXPECT_EQ(mAudio.mEvents, (std::vector<std::string>{"buffers 200", "start 2048 22050"}));
    std::vector<int16_t> sent;
    uint32_t seed = 3;
    for (int frame = 0; frame < 30; ++frame) {
        for (int b = 0; b < 3; ++b) {
            std::vector<int16_t> block(1024);
            // A fixed seed gives the same noise on each run, and noise makes a lost, doubled or
            // swapped block show up in the byte comparison, where silence or a short loop could
            // hide it.
            for (int16_t& s : block)
                s = int16_t((seed = seed * 22695477u + 1u) >> 16);
            ASSERT_TRUE(mAudio.Deliver(block.data()));
            sent.insert(sent.end(), block.begin(), block.end());
        }
        Frame(66);
    }
    // Every returned buffer went back to the mixer one at a time.
    EXPECT_EQ(mAudio.mEvents.size(), 2u + 90u);
    EXPECT_EQ(mAudio.mEvents.back(), "buffers 1");
    // The event count above has to be taken before this, because the stop adds an event of its
    // own.
    movies.StopRecordingNow();
    EXPECT_EQ(mAudio.mEvents.back(), "stop");
    mAudio.ReturnAll(); // freed by the object (the sanitizer sees a leak otherwise)
    if (!HaveProgram("ffmpeg"))
        GTEST_SKIP();
    EXPECT_EQ(Probe(Movie("sound"), "stream=codec_name,sample_rate,channels"),
              "codec_name=mjpeg\ncodec_name=pcm_s16le\nsample_rate=22050\nchannels=2\n");
    const std::filesystem::path raw = mFolder / "sound.raw";
    RunProgram("ffmpeg -v error -i '" + Movie("sound").string() + "' -map 0:a -f s16le '" + raw.string() + "' 2>&1");
    const std::vector<uint8_t> extracted = ReadAll(raw);
    // 90 blocks of 1024 samples are 184320 bytes. That is about 2.09 s of sound against 30 * 66 =
    // 1980 ms of game time, so sound that runs past the pictures must be kept as well.
    ASSERT_EQ(extracted.size(), sent.size() * 2);
    EXPECT_EQ(std::memcmp(extracted.data(), sent.data(), extracted.size()), 0);
}

TEST_F(MovieCapture, WithoutSoundTheFileHasOneStream)
{
    struct Case
    {
        bool mLink, mExists, mAsked;
    };
    // Three separate reasons for a silent file: the movie object has no audio link, the link has
    // no mixer behind it, or the settings do not ask for sound. In each the capture must not be
    // touched and the recording still goes ahead.
    for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{true, true, false}}) {
        mAudio.mExists = c.mExists;
        mAudio.mEvents.clear();
        cMovieManager& movies = Make(c.mLink);
        ASSERT_TRUE(movies.StartRecording(u"mute", Params(32, 24, 15.0f, 0.0f, c.mAsked)));
        Frame(100);
        movies.StopRecordingNow();
        EXPECT_TRUE(mAudio.mEvents.empty());
        EXPECT_EQ(Le32(ReadAll(Movie("mute")), 56), 1u) << "stream count";
    }
}

TEST_F(MovieCapture, AppPropertiesOverrideOnlyWithTheirOwnType)
{
    // The list is reference counted: AddRef takes the test's reference and Release gives it back.
    cPropertyList& list = *new cPropertyList;
    list.AddRef();
    list.SetProperty(cMovieManager::kPropWidth, ZoVariant(800.0f)); // wrong type: ignored
    list.SetProperty(cMovieManager::kPropHeight, ZoVariant(int32_t(600)));
    list.SetProperty(cMovieManager::kPropFps, ZoVariant(int32_t(30))); // wrong type: ignored
    list.SetProperty(cMovieManager::kPropDuration, ZoVariant(12.5f));
    list.SetProperty(cMovieManager::kPropNoUI, ZoVariant(true));
    list.SetProperty(cMovieManager::kPropRecordAudio, ZoVariant(int32_t(0))); // wrong type: ignored
    cMovieCaptureSettings params = DefaultRecordParams();
    cMovieManager::ApplyRecordingProperties(&list, params);
    list.Release();
    // Values that were set with the wrong type, or not set at all, keep their defaults. An integer
    // 0 for the sound therefore does not turn it off.
    EXPECT_EQ(params.mWidth, 320);
    EXPECT_EQ(params.mHeight, 600);
    EXPECT_EQ(params.mFrameRate, 15.0f);
    EXPECT_EQ(params.mMaxSeconds, 12.5f);
    EXPECT_EQ(params.mQuality, 0.8f);
    EXPECT_TRUE(RecordsAudio(params));
    EXPECT_TRUE(RecordsWithoutUI(params));
}

// A recording with the UI registers the record layer. Without the UI it registers the movie layer
// instead and grabs when that one is drawn.
TEST_F(MovieCapture, WithoutUITheCaptureRunsOnTheMovieLayer)
{
    cMovieManager& movies = Make(false);
    cMovieCaptureSettings params = Params(32, 24, 15.0f);
    params.mFlags[1] = 1;
    ASSERT_TRUE(movies.StartRecording(u"noui", params));
    EXPECT_EQ(mHost.mLayers, std::set<uint32_t>{cMovieManager::kLayerMovie});
    // No Update has run yet, so this also shows that the first picture does not wait for time to
    // pass.
    movies.DrawLayer(cMovieManager::kLayerMovie);
    EXPECT_EQ(mHost.mGrabs, 1u);
    movies.StopRecordingNow();
    EXPECT_TRUE(mHost.mLayers.empty());
}

TEST_F(MovieCapture, TheTimeStampIsAppendedToTheName)
{
    cMovieManager& movies = Make(false);
    cMovieCaptureSettings params = Params(32, 24, 15.0f);
    params.mFlags[3] = 1;
    ASSERT_TRUE(movies.StartRecording(u"Movie", params));
    // Month, day and time are padded to two digits, so names sort by time. The name reported
    // carries the stamp but neither folder nor extension.
    EXPECT_EQ(std::u16string(movies.GetRecordingFileName()), u"Movie_2026-12-28_09-05-07");
    movies.StopRecordingNow();
    EXPECT_TRUE(std::filesystem::exists(Movie("Movie_2026-12-28_09-05-07")));
}

TEST_F(MovieCapture, AFailedWriteStopsTheRecordingWithOneLine)
{
    cMovieManager& movies = Make(false);
    ASSERT_TRUE(movies.StartRecording(u"full", Params(64, 48, 15.0f)));
    // Switched on after the start, so that only lines from the failure onwards are counted.
    AppLogCapture(true);
    // Set after the file has been opened, so it is a write during the recording that fails and not
    // the start.
    Zo::IO::FileStream::SetWriteFailureAfter(0); // the disk is full from now on
    for (int i = 0; i < 40 && movies.IsRecording(); ++i)
        Frame(100);
    // The setting is static and outlives this test; left at 0 it would make the writes of later
    // tests fail.
    Zo::IO::FileStream::SetWriteFailureAfter(-1);
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(false);
    EXPECT_FALSE(movies.IsRecording());
    // One line for the failure, then the stop's own.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("full.avi failed, the recording stops"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("movie: recording stopped"), std::string::npos) << lines[1];
    EXPECT_EQ(Messages().back(), cMovieManager::kMsgRecordingStopped);
}

TEST_F(MovieCapture, AFileAtTheSizeLimitIsFinishedAsAtItsDuration)
{
    cMovieManager& movies = Make(false);
    movies.SetSizeLimitForTests(2048 + 20000);
    ASSERT_TRUE(movies.StartRecording(u"limit", Params(64, 48, 15.0f)));
    for (int i = 0; i < 200 && movies.IsRecording(); ++i)
        Frame(100);
    EXPECT_FALSE(movies.IsRecording());
    const std::vector<uint8_t> f = ReadAll(Movie("limit"));
    // Also guards the header reads below against a file too short for them.
    ASSERT_GT(f.size(), 2048u);
    EXPECT_LE(f.size(), 2048u + 20000u + 8u);
    // The RIFF size at offset 4 leaves out the 8 bytes of tag and size. It is right only if the
    // header was patched when the file was finished.
    EXPECT_EQ(Le32(f, 4), uint32_t(f.size() - 8));
    // Offset 48 is the header's total frame count, which must agree with what ffprobe can really
    // read.
    const uint32_t frames = Le32(f, 48);
    EXPECT_GT(frames, 0u);
    if (!HaveProgram("ffprobe"))
        GTEST_SKIP();
    EXPECT_EQ(Probe(Movie("limit"), "stream=nb_read_frames"), "nb_read_frames=" + std::to_string(frames) + "\n");
}

TEST_F(MovieCapture, TheConsoleCommandRecordsAndStops)
{
    cMovieManager& movies = Make(false);
    ASSERT_NE(mCheats->FindCommand("movie"), nullptr);
    mConsole.mText.clear();
    EXPECT_TRUE(mCheats->ExecuteLine("movie"));
    EXPECT_EQ(mConsole.mText, "") << "neither playing nor recording: nothing to say";
    EXPECT_TRUE(mCheats->ExecuteLine("movie -record Test 2 -size 64 48 -noAudio -noCrop"));
    EXPECT_TRUE(movies.IsRecording());
    EXPECT_EQ(mConsole.mText, "");
    // 25 ticks are 2.5 s, enough to pass the 2 seconds given after the name.
    for (int i = 0; i < 25 && movies.IsRecording(); ++i)
        Frame(100);
    EXPECT_FALSE(movies.IsRecording()) << "2 seconds";
    EXPECT_EQ(Messages().back(), cMovieManager::kMsgRecordingTimeUp);
    EXPECT_TRUE(mCheats->ExecuteLine("movie -record Again"));
    // The bare command stops whatever is running, and only then prints a line.
    EXPECT_TRUE(mCheats->ExecuteLine("movie"));
    EXPECT_EQ(mConsole.mText, "Stopped recording movie 'Again'\n");
    EXPECT_FALSE(movies.IsRecording());
    const std::vector<uint8_t> f = ReadAll(Movie("Test"));
    EXPECT_EQ(Le32(f, 64), 64u);
    EXPECT_EQ(Le32(f, 68), 48u);
    EXPECT_EQ(Le32(f, 56), 1u);
    // Shutdown takes the command out of the console, so it cannot be run on a manager that is
    // gone.
    movies.Shutdown();
    EXPECT_EQ(mCheats->FindCommand("movie"), nullptr);
}

TEST_F(MovieCapture, PlayingAnswersFalseUntilPlaybackExists)
{
    cMovieManager& movies = Make(false);
    // The refusal shows as a plain false, with no movie left playing.
    EXPECT_FALSE(movies.Play(Zo::ResourceKey{1, 2, 3}, cMoviePlayRequest{}));
    EXPECT_FALSE(movies.IsPlaying());
    // Only the id differs between the two calls, so the id alone decides whether the message is
    // handled.
    EXPECT_TRUE(cMovieManager::HandleMessage(0x044EDD9C, nullptr, nullptr));
    EXPECT_FALSE(cMovieManager::HandleMessage(0x044EDD9D, nullptr, nullptr));
}

} // namespace
