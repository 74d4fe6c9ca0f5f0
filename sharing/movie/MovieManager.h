#pragma once
// cMovieManager: the movie object. This build holds its capture half: a recording grabs the
// back buffer on the renderer's layer 40 ("movieRecord", after the UI) or 30 ("movie", before
// it, without UI), compresses the frames as JPEG images at the recording's frame rate, takes
// the mix as 16-bit stereo PCM from the audio system's signal tap, and writes both into an AVI
// file in the "Movies" folder. Playing a movie answers false until playback arrives.
//
// Main thread, except OnAudioCaptureBuffer, which the audio system calls on its thread; the
// recording lock serialises them and is never held while a message is sent.

#include "sharing/IMovieManager.h"
#include "sharing/movie/AudioEncoderPcm.h"
#include "sharing/movie/MovieAudio.h"
#include "sharing/movie/MovieEncoderAvi.h"
#include "sharing/movie/MovieHost.h"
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

    // IMovieManager: playback comes with its own issue; nothing plays.
    bool Play(const Zo::ResourceKey& key, const cMoviePlayRequest& request) override;
    bool IsPlaying() override { return false; }
    void Skip() override {}
    void Stop() override {}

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

    // The renderer's layer callback (capture part).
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
};

} // namespace Movie
