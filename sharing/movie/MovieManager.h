#pragma once
// cMovieManager: the movie object. Playback: PlayMovie finds a movie resource (a VP6 movie or
// an AVI file of VP6 frames), builds a MoviePlayer for it, fits it to the back buffer (or
// scales it from the top-left corner) and draws it on the renderer's layer 30 ("movie", after
// the scene, before the UI) with a fade and a colour filter; Update stops it once it has played.
// One movie plays at a time. Capture: a recording grabs the back buffer on layer 40
// ("movieRecord", after the UI) or 30 (without UI), compresses the frames as JPEG images at the
// recording's frame rate, takes the mix as 16-bit stereo PCM from the audio system's signal
// tap, and writes both into an AVI file in the "Movies" folder.
//
// Main thread, except OnAudioCaptureBuffer, which the audio system calls on its thread; the
// recording lock serialises them and is never held while a message is sent.

#include "sharing/IMovieManager.h"
#include "sharing/movie/AudioEncoderPcm.h"
#include "sharing/movie/MovieAudio.h"
#include "sharing/movie/MovieEncoderAvi.h"
#include "sharing/movie/MovieHost.h"
#include "sharing/movie/MoviePlayer.h"
#include "sharing/movie/MovieScreen.h"
#include "sharing/movie/VideoEncoderJpeg.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class cPropertyList;
namespace Zo::Messaging {
class IMessageRC;
}
namespace Zo::IO {
class FileStream;
}

namespace Movie {

class cMovieCommand;
class AudioDecoder_Stream;
class AudioRenderer_Mixer;
class VideoDecoder_Vp6;
class VideoRenderer_Texture;
class VideoRenderableAllocator;

// How a movie is shown: the colour filter (0 "standard", 1 "bw", 2 "thresh2", 3 "thresh4",
// 4 "nothing": the texture "Movie" is updated and nothing is drawn), the scale (0: fitted to
// the back buffer), fades in and out and the movie time past which a skip stops it (seconds),
// and whether the target is cleared before the movie is drawn.
struct MoviePlayParams
{
    uint32_t mFilter = 0;
    float mScale = 0.0f;
    float mFadeIn = 0.0f;
    float mFadeOut = 0.0f;
    float mStopTime = 0.0f;
    bool mClearFirst = true;
};

// The front end's request as play params: filter, scale, fade-in, fade-out, the skip delay as
// the stop time, and the second byte as clearFirst.
MoviePlayParams PlayParamsFromRequest(const cMoviePlayRequest& request);

// The recording parameters' defaults: 320 x 240, 15 fps, no duration limit, quality 0.8, with
// sound, with the UI, cropped to the display's aspect, no time stamp.
cMovieCaptureSettings DefaultRecordParams();
inline bool RecordsAudio(const cMovieCaptureSettings& s) { return s.mFlags[0] != 0; }
inline bool RecordsWithoutUI(const cMovieCaptureSettings& s) { return s.mFlags[1] != 0; }
inline bool Crops(const cMovieCaptureSettings& s) { return s.mFlags[2] != 0; }
inline bool AppendsTimestamp(const cMovieCaptureSettings& s) { return s.mFlags[3] != 0; }

class cMovieManager final : public IMovieManager
{
public:
    static constexpr uint32_t kMsgMovieStarted = 0x049731A9;
    static constexpr uint32_t kMsgMovieStopped = 0x049731AD;
    static constexpr uint32_t kMsgMovieSkipped = 0x061D72DE;
    static constexpr uint32_t kMsgRecordingStarted = 0x062FF413;
    static constexpr uint32_t kMsgRecordingStopped = 0x062FF414;
    static constexpr uint32_t kMsgRecordingTimeUp = 0x062FF415;
    static constexpr uint32_t kLayerMovie = 30;
    static constexpr uint32_t kLayerMovieRecord = 40;
    static constexpr uint32_t kCaptureBufferBytes = 2048; // 512 stereo 16-bit sample frames
    static constexpr uint32_t kCaptureBufferCount = 200;
    static constexpr uint32_t kDefaultCaptureRate = 22050;
    static constexpr int32_t kMaxRecordingSide = 16384;
    static constexpr const char* kCommandName = "movie";
    static constexpr uint32_t kMovieTypeAvi = 0x041E19BE;
    static constexpr uint32_t kMovieTypeVp6 = 0x376840D7;
    static constexpr uint32_t kVideoStreamBuffer = 4194304;
    static constexpr uint32_t kLayerFlagClear = 2;
    static constexpr uint32_t kFilterMaterials[4] = {0xBDE3E060, 0x7FC3B06A, 0x27B003AD, 0x27B003AB};

    // App properties read by ApplyRecordingProperties.
    static constexpr uint32_t kPropDuration = 0x0456F974;
    static constexpr uint32_t kPropWidth = 0x0456F975;
    static constexpr uint32_t kPropHeight = 0x0456F976;
    static constexpr uint32_t kPropFps = 0x0456F977;
    static constexpr uint32_t kPropQuality = 0x0456F978;
    static constexpr uint32_t kPropRecordAudio = 0x0456F979;
    static constexpr uint32_t kPropNoUI = 0x0456F97A;

    // Neither is owned; the audio link may be null (then no sound is recorded).
    cMovieManager(IMovieHost* host, IMovieAudio* audio);
    ~cMovieManager();
    cMovieManager(const cMovieManager&) = delete;
    cMovieManager& operator=(const cMovieManager&) = delete;

    bool Init();
    bool Shutdown();
    void Update(uint32_t ms);

    // IMovieManager: play with the request's values, skip once its delay has passed, stop.
    bool Play(const Zo::ResourceKey& key, const cMoviePlayRequest& request) override;
    bool IsPlaying() override { return mpPlayer != nullptr; }
    void Skip() override { StopMovieIfPast(); }
    void Stop() override { StopMovie(); }

    bool PlayMovie(const Zo::ResourceKey& key, const MoviePlayParams& params);
    void PauseMovie();
    void ResumeMovie();
    bool StopMovie();
    bool SkipMovie();
    bool StopMovieIfPast();
    // The playing movie's player and params, for callers that inspect them.
    MoviePlayer* Player() { return mpPlayer.get(); }
    const MoviePlayParams& PlayParams() const { return mPlayParams; }
    float PlayTime() const { return mPlayTime; }
    // The alpha the movie is drawn with now.
    float MovieAlpha() const;
    VideoRenderer_Texture* VideoRenderer() { return mpVideoRenderer.get(); }

    bool IsRecording() override;
    void StopRecording() override { StopRecordingNow(); }
    void ConfigureRecording(const cPropertyList* appProperties, cMovieCaptureSettings& settings) override
    {
        ApplyRecordingProperties(appProperties, settings);
    }
    bool StartRecording(const char16_t* name, const cMovieCaptureSettings& settings) override;

    static void ApplyRecordingProperties(const cPropertyList* list, cMovieCaptureSettings& params);
    bool StopRecordingNow();
    // The file name while recording, else null.
    const char16_t* GetRecordingFileName();
    // The recording's path and size (after the crop), for callers that log them.
    std::u16string GetRecordingPath();
    uint32_t GetRecordingWidth() const { return mParams.mWidth > 0 ? uint32_t(mParams.mWidth) : 0; }
    uint32_t GetRecordingHeight() const { return mParams.mHeight > 0 ? uint32_t(mParams.mHeight) : 0; }
    float GetRecordTime();
    uint32_t GetCaptureSampleRate() const { return mCaptureRate; }
    uint32_t GetFramesEncoded();

    // The renderer's layer callback: the playing movie on layer 30, then the capture part.
    void DrawLayer(uint32_t layer);
    int32_t EncodeFrames(int32_t count);
    // The audio thread's hand-back of a filled capture buffer.
    void OnAudioCaptureBuffer(void* buffer);
    static bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message, void* context);

    // Tests: a lower RIFF size limit for the writer of the next recording.
    void SetSizeLimitForTests(uint64_t limit) { mSizeLimit = limit; }

private:
    static void CaptureCallback(void* buffer, void* user);
    static bool WriteToFile(const uint8_t* data, uint32_t size, int64_t offset, uint32_t origin, void* user);
    static int32_t WriterError(const char* message, void* user);
    uint32_t CaptureRateFromMixer();
    // Ends the recording under the lock; the caller sends the stopped message.
    void EndRecordingLocked();
    bool WriterStopped();
    void DrawMovie();
    bool FailPlay(const char* why);

    IMovieHost* mpHost;
    IMovieAudio* mpAudio;
    std::mutex mLock;
    bool mInitialised = false;
    bool mRecording = false;
    std::u16string mFileName;
    std::u16string mPath;
    cMovieCaptureSettings mParams;
    std::unique_ptr<Zo::IO::FileStream> mpFile;
    std::unique_ptr<MovieEncoderAvi> mpWriter;
    std::unique_ptr<VideoEncoderJpeg> mpJpeg;
    std::unique_ptr<AudioEncoderPcm> mpPcm;
    std::vector<uint8_t> mPixels;
    uint32_t mFramesGrabbed = 0;
    uint32_t mFramesEncoded = 0;
    float mRecordTime = 0.0f;
    float mFrameCredit = 0.0f;
    bool mAudioCapture = false;
    std::vector<void*> mFreeCaptureBuffers;
    uint32_t mCaptureRate = kDefaultCaptureRate;
    uint64_t mSizeLimit = 0xFFFFFFFFull;
    bool mWriteFailed = false;
    cMovieCommand* mpCommand = nullptr;

    // Playback.
    std::unique_ptr<VideoDecoder_Vp6> mpVideoDecoder;
    std::unique_ptr<VideoRenderer_Texture> mpVideoRenderer;
    std::unique_ptr<VideoRenderableAllocator> mpRenderableAllocator;
    std::unique_ptr<AudioDecoder_Stream> mpAudioDecoder;
    std::unique_ptr<AudioRenderer_Mixer> mpAudioRenderer;
    bool mMovieSoundStarted = false;
    cMovieMaterial* mFilters[5] = {};
    std::unique_ptr<MoviePlayer> mpPlayer;
    MoviePlayParams mPlayParams;
    float mPlayTime = 0.0f;
    bool mFirstFrameDrawn = false;
};

} // namespace Movie
