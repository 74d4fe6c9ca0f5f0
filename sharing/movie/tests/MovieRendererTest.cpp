/*
 * Drives MovieRenderer against recording outputs and compares the calls they receive, in order,
 * with an expected list. Both fakes append to one shared log, so the order between sound and video
 * calls is checked as well as the order within each. The renderer is taken through opening,
 * starting, pausing, drawing and stopping, with settings made before, during and after. A second
 * test runs it with no outputs at all, where just the state values can be observed.
 */
#include "sharing/movie/MovieRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Movie;
using Log = std::vector<std::string>;

// Turns each call into a short text in the shared log. Latency is the exception: it goes unlogged,
// so the renderer may ask for it any number of times without changing the expected list. The log
// is held by reference and must outlive the output.
class cRecordingVideo : public IMovieVideoOutput
{
public:
    explicit cRecordingVideo(Log& log) : mLog(log) {}
    bool Open(Zo::ICoreAllocator*, uint32_t width, uint32_t height) override
    {
        mLog.push_back("video open " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    int32_t Latency() override { return mLatency; }
    void SetReleaseCallback(RenderableReleasedFn callback, void*) override { mLog.push_back(callback ? "release set" : "release none"); }
    void SetOffsetX(float value) override { mLog.push_back("x " + std::to_string(int(value))); }
    void SetOffsetY(float value) override { mLog.push_back("y " + std::to_string(int(value))); }
    void SetThirdValue(float) override { mLog.push_back("third"); }
    // Scales are logged in tenths because the text holds whole numbers: 1.5 becomes "sx 15" and an
    // untouched scale of 1.0 becomes "sx 10".
    void SetScaleX(float value) override { mLog.push_back("sx " + std::to_string(int(value * 10))); }
    void SetScaleY(float value) override { mLog.push_back("sy " + std::to_string(int(value * 10))); }
    void DrawFrame(VideoRenderable* renderable) override { mLog.push_back("draw " + std::to_string(renderable->mFrameNumber)); }
    Log& mLog;
    int32_t mLatency = 0;
};

class cRecordingAudio : public IMovieAudioOutput
{
public:
    explicit cRecordingAudio(Log& log) : mLog(log) {}
    bool Open(Zo::ICoreAllocator*, const void*, uint32_t size) override
    {
        mLog.push_back("audio open " + std::to_string(size));
        return true;
    }
    int32_t Latency() override { return mLatency; }
    void SetNotification(AudioNotificationFn, void*) override { mLog.push_back("notification"); }
    void Start() override { mLog.push_back("start"); }
    void Pause() override { mLog.push_back("pause"); }
    void Resume() override { mLog.push_back("resume"); }
    void Stop() override { mLog.push_back("stop"); }
    Log& mLog;
    // Set by the test before opening; together with the video latency it decides StartOffset.
    int32_t mLatency = 0;
};

void Released(VideoRenderable*, void*) {}

TEST(MovieRendererTest, OpensDrawsAndControlsTheSound)
{
    Log log;
    cRecordingVideo video(log);
    cRecordingAudio audio(log);
    // Unequal latencies make the sign of the difference visible: 40 for video less 15 for sound
    // gives a start offset of 25.
    video.mLatency = 40;
    audio.mLatency = 15;
    MovieRenderer renderer(nullptr);
    ASSERT_TRUE(renderer.SetVideoOutput(&video));
    ASSERT_TRUE(renderer.SetAudioOutput(&audio));
    renderer.SetReleaseCallback(&Released, nullptr);
    renderer.SetOffsetX(160.0f);  // closed: kept for the opening
    renderer.SetScaleX(1.5f);
    // The latencies are already set here, yet the offset stays 0 until the renderer is open.
    EXPECT_EQ(renderer.StartOffset(), 0);
    renderer.Open(640, 480, "wave", 16);
    EXPECT_EQ(renderer.StartOffset(), 25);
    // Outputs can be exchanged only while closed: the same setters that succeeded above now
    // refuse, and the later log entries show that the old outputs stay in use.
    EXPECT_FALSE(renderer.SetVideoOutput(nullptr));
    EXPECT_FALSE(renderer.SetAudioOutput(nullptr));
    renderer.Start();
    renderer.Pause();
    renderer.Pause();  // already paused: nothing
    renderer.Resume();
    VideoRenderable frame;
    frame.mFrameNumber = 3;
    renderer.DrawFrame(&frame);
    // The first drawn frame moves the video state to drawing; Start alone logs nothing on the
    // video side.
    EXPECT_EQ(renderer.VideoState(), uint32_t{MovieRenderer::kVideoDrawing});
    renderer.SetOffsetY(20.0f);
    renderer.Stop();
    renderer.SetOffsetY(99.0f);  // stopped: ignored
    // Drawing after Stop is ignored too: "draw 3" appears once in the expected list.
    renderer.DrawFrame(&frame);
    EXPECT_EQ(renderer.OffsetY(), 20.0f);
    EXPECT_EQ(renderer.StartOffset(), 0);
    EXPECT_EQ(renderer.AudioState(), uint32_t{MovieRenderer::kAudioStopped});
    // Opening does the sound first, then the video, and then passes on all kept settings,
    // including those never set: y 0 and scale 10 are the defaults. The second Pause, the late
    // offset and the late draw leave no entry.
    const Log expected = {"audio open 16", "notification", "video open 640x480", "release set", "x 160", "y 0", "third",
                          "sx 15", "sy 10", "start", "pause", "resume", "draw 3", "y 20", "stop"};
    EXPECT_EQ(log, expected);
}

TEST(MovieRendererTest, WithoutOutputsTheStatesStillMove)
{
    // With neither output set, Open, Start, DrawFrame and Stop must work without anything to call
    // and still step through the same states.
    MovieRenderer renderer(nullptr);
    renderer.Open(64, 48, nullptr, 0);
    EXPECT_EQ(renderer.AudioState(), uint32_t{MovieRenderer::kAudioOpen});
    EXPECT_EQ(renderer.VideoState(), uint32_t{MovieRenderer::kVideoOpen});
    renderer.Start();
    EXPECT_EQ(renderer.AudioState(), uint32_t{MovieRenderer::kAudioPlaying});
    VideoRenderable frame;
    renderer.DrawFrame(&frame);
    EXPECT_EQ(renderer.VideoState(), uint32_t{MovieRenderer::kVideoDrawing});
    renderer.Stop();
    EXPECT_EQ(renderer.AudioState(), uint32_t{MovieRenderer::kAudioStopped});
    EXPECT_EQ(renderer.VideoState(), uint32_t{MovieRenderer::kVideoStopped});

    // Stopped before it ever started: the sound output is not asked to stop.
    Log log;
    cRecordingAudio audio(log);
    MovieRenderer unstarted(nullptr);
    unstarted.SetAudioOutput(&audio);
    unstarted.Open(64, 48, nullptr, 0);
    unstarted.Stop();
    // Null sound data of size 0 still opens the output and installs the notification; the absence
    // of "stop" is the point of the check.
    EXPECT_EQ(log, (Log{"audio open 0", "notification"}));
}

} // namespace
