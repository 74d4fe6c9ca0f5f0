// The capture events through the real audio system: a running system on the stand-in core
// with a capture submix (0x52DE7B41) whose chain ends in a signal tap. A recording hands the
// tap its 200 buffers and starts it at the capture rate; the stop hands every buffer back
// through the capture callback, and the movie object frees them (the sanitizer sees a leak
// otherwise).
#include "sharing/movie/MovieAudio.h"
#include "sharing/movie/tests/MovieCaptureFixture.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/Submix.h"
#include "audio/game/layer/plugins/SignalTap.h"
#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/tests/support/MiddlewareTypes.h"

using namespace Movie;
using namespace MovieTest;

namespace {

using tz::audio::core::MakeTag;

class cCaptureSystem final : public Audio::AudioSystem
{
public:
    cCaptureSystem()
    {
        AddRef();
        mTypes.Register(mCore, false);
        SetCore(&mCore);
    }
    ~cCaptureSystem() override
    {
        if (mCapture) {
            mCapture->ReleaseResources();
            mCapture->Release();
        }
        ReleaseSubmixes();
        SetCore(nullptr);
    }
    // The capture submix, named by its number.
    bool MakeCaptureSubmix()
    {
        mCapture = new Audio::Submix(*this);
        mCapture->AddRef();
        const Audio::Submix::ChainElement chain[] = {{0, mCore.FindPluginType(MakeTag("Sub0")), 2},
                                                     {0, &Audio::Plugins::SignalTap::kDescriptor, 2}};
        return mCapture->BuildGraphFromChain("capture", nullptr, 255, chain, 2);
    }
    // The capture submix answers its number (a configuration names submixes by text, whose
    // hash is their id; this one's name is not known).
    Audio::Submix* FindSubmix(uint32_t id) override
    {
        return id == IMovieAudio::kCaptureSubmix ? mCapture : AudioSystem::FindSubmix(id);
    }
    bool SendSubmixData(uint32_t id, const void* values, uint32_t count, void (*fallback)(uint32_t, void*),
                        void* user) override
    {
        if (id == IMovieAudio::kCaptureSubmix && mCapture && values && count)
            return mCapture->SendTapData(values, count);
        return AudioSystem::SendSubmixData(id, values, count, fallback, user);
    }
    bool StartSubmixTap(uint32_t id, uint32_t a, uint32_t b, void* callback, void* user) override
    {
        if (id == IMovieAudio::kCaptureSubmix && mCapture && callback)
            return mCapture->StartTap(a, b, callback, user);
        return AudioSystem::StartSubmixTap(id, a, b, callback, user);
    }
    void StopSubmixTap(uint32_t id) override
    {
        if (id == IMovieAudio::kCaptureSubmix && mCapture)
            mCapture->StopTap();
        else
            AudioSystem::StopSubmixTap(id);
    }
    Audio::Plugins::SignalTap* Tap()
    {
        return static_cast<Audio::Plugins::SignalTap*>(
            mCore.Instance(mCapture->Chain().FindPluginByTag(MakeTag("Stp0"))));
    }

    Audio::Testing::MiddlewareTypes mTypes;
    Audio::Testing::cFakeAudioCore mCore;
    Audio::Submix* mCapture = nullptr;
};

using MovieAudioThroughTheSystem = MovieCapture;

TEST_F(MovieAudioThroughTheSystem, TheTapTakesTheBuffersAndGivesThemBack)
{
    cCaptureSystem system;
    ASSERT_TRUE(system.Start());
    MovieAudioEvents audio;
    EXPECT_FALSE(audio.Exists()) << "no capture submix yet";
    ASSERT_TRUE(system.MakeCaptureSubmix());
    EXPECT_TRUE(audio.Exists());
    EXPECT_EQ(audio.OutputRate(), system.SampleRate());
    {
        cMovieManager movies(&mHost, &audio);
        movies.Init();
        EXPECT_EQ(movies.GetCaptureSampleRate(), uint32_t(system.SampleRate()) / 2);
        ASSERT_TRUE(movies.StartRecording(u"mix", Params(32, 24, 15.0f, 0.0f, true)));
        audio.Drain();
        Audio::Plugins::SignalTap* tap = system.Tap();
        ASSERT_NE(tap, nullptr);
        EXPECT_TRUE(tap->IsActive());
        EXPECT_EQ(tap->QueuedBuffers(), cMovieManager::kCaptureBufferCount);
        EXPECT_TRUE(movies.StopRecordingNow());
        audio.Drain();
        EXPECT_FALSE(tap->IsActive());
        EXPECT_EQ(tap->QueuedBuffers(), 0u);
        movies.Shutdown();
    }
    EXPECT_EQ(Le32(ReadAll(Movie("mix")), 56), 2u) << "video and sound streams";
    ASSERT_TRUE(system.Stop());
}

} // namespace
