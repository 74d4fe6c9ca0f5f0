// The audio thread hands capture buffers to the movie object while the main thread grabs,
// encodes and stops: the recording lock keeps them apart (run under ThreadSanitizer too).
#include "sharing/movie/tests/MovieCaptureFixture.h"

#include <thread>

using namespace Movie;
using namespace MovieTest;

namespace {

using MovieCaptureThreads = MovieCapture;

TEST_F(MovieCaptureThreads, TheAudioThreadDeliversWhileTheGameRecords)
{
    cMovieManager& movies = Make(true);
    ASSERT_TRUE(movies.StartRecording(u"threads", Params(32, 24, 15.0f, 0.0f, true)));
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::thread mixer([&] {
        std::vector<int16_t> block(1024, 7);
        while (!stop.load())
            if (mAudio.Deliver(block.data()))
                delivered.fetch_add(1);
            else
                std::this_thread::yield();
    });
    // Until the mixer has used every buffer at least once over, the game keeps recording.
    for (int i = 0; delivered.load() < 400 && i < 1000000; ++i)
        Frame(16);
    movies.StopRecordingNow();
    stop.store(true);
    mixer.join();
    mAudio.ReturnAll();
    EXPECT_GE(delivered.load(), 400);
    EXPECT_FALSE(movies.IsRecording());
    const std::vector<uint8_t> f = ReadAll(Movie("threads"));
    EXPECT_EQ(Le32(f, 56), 2u);
    EXPECT_EQ(Le32(f, 4), uint32_t(f.size() - 8));
}

} // namespace
