#pragma once
// MoviePlayer: plays one movie from a file region. The region is read in the background
// through the platform's stream buffer, cut into container chunks and handed to three
// consumers (video, audio, everything else); the picture size, frame count and rate come from
// the container header; the video is decoded ahead on the MovieDecoder's thread, and every
// frame the player picks the decoded frame that matches its clock and hands it to the outputs.
//
// States: 0 created, 1 streams created, 2 started, 3 rendering, 5 finished, 6 stopped,
// 7 unusable (made without an allocator). Main thread only; the stream reads in the
// background and the decoding runs on "VideoDecodeThread".

#include "sharing/movie/AviContainer.h"
#include "sharing/movie/MovieChunkStream.h"
#include "sharing/movie/MovieDecoder.h"
#include "sharing/movie/MovieEndCheck.h"
#include "sharing/movie/MovieRenderer.h"
#include "sharing/movie/MovieTimer.h"
#include "sharing/movie/Vp6Container.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tz::core {
class StreamReader;
struct StreamChunk;
}
namespace Zo {
class ICoreAllocator;
}

namespace Movie {

class AudioDecoder_Stream;

enum class eMovieContainer : uint32_t
{
    kNone = 0,
    kVp6 = 1,
    kAvi = 2,
};

// One consumer of the movie stream: a numbered reader of the stream buffer.
class cMovieStreamConsumer final : public IMovieChunkStream
{
public:
    bool NextChunk(MovieChunk& chunk) override;
    void ReleaseChunk(const MovieChunk& chunk) override;
    bool Ended() const override;
    // Takes one chunk, if any, and releases it unread.
    void DrainOne();
    // Bytes of cut chunks waiting for this consumer.
    uint64_t Buffered() const { return mCut.load() - mTaken.load(); }
    // The stream's reader cut a chunk of size bytes for this consumer (under the buffer's lock).
    void ChunkCut(uint32_t size) { mCut.fetch_add(size); }
    void Reset(tz::core::StreamReader* reader, uint32_t requestId);

    tz::core::StreamReader* mpReader = nullptr;
    uint32_t mRequestId = 0;

private:
    std::atomic<uint64_t> mCut{0};
    std::atomic<uint64_t> mTaken{0};
};

class MoviePlayer
{
public:
    enum eState : uint32_t
    {
        kCreated = 0,
        kStreamsCreated = 1,
        kStarted = 2,
        kRendering = 3,
        kFinished = 5,
        kStopped = 6,
        kUnusable = 7,
    };
    static constexpr int32_t kIdealProcessor = 2;
    static constexpr uint32_t kRenderables = 8;

    explicit MoviePlayer(Zo::ICoreAllocator* allocator);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Only in state 0.
    bool SetContainer(eMovieContainer container);
    // Only in states 0 and 1.
    bool SetVideoDecoder(VideoDecoder_Vp6* decoder);
    bool SetVideoRenderer(IMovieVideoOutput* renderer);
    bool SetRenderableAllocator(VideoRenderableAllocator* allocator);
    // The sound's decoder (it takes the audio consumer's chunks; without one they are dropped).
    bool SetAudioDecoder(AudioDecoder_Stream* decoder);
    // The audio output; its clock, when given, becomes the movie's clock.
    bool SetAudioRenderer(IMovieAudioOutput* renderer, IMovieClock* clock);
    // Placement, in states up to 4 (also forwarded to the outputs).
    void SetOffsetX(float value);
    void SetOffsetY(float value);
    void SetScaleX(float value);
    void SetScaleY(float value);

    // 0 when the file exists (size 0: the rest of the file from offset), else -1.
    int32_t Open(const char* path, uint64_t offset, uint64_t size);
    // The stream buffer of bufferSize bytes and its consumers; the reading starts.
    bool CreateStreams(uint32_t bufferSize);
    // Reads the container header and starts the decoding, returning once the first frames are
    // decoded. Without wait, false while the header is not buffered yet (try again). False for
    // a movie without video or a header that cannot be read.
    bool Start(bool wait);

    void Update();
    void Render();
    void Pause();
    void Resume();
    void Stop();
    bool IsFinished() const { return mState == kFinished || mState == kStopped; }

    uint32_t State() const { return mState; }
    uint32_t Width() const { return mInfo.mWidth; }
    uint32_t Height() const { return mInfo.mHeight; }
    uint32_t FrameCount() const { return mInfo.mFrameCount; }
    float FrameRate() const { return mFrameRate; }
    // Whether the opened path names an AVI file; playback goes by the container set instead.
    bool IsAvi() const { return mIsAvi; }
    bool HasAudioStream() const { return mAudio.mpReader != nullptr; }
    // The renderable chosen by the last Update, or null.
    const VideoRenderable* Shown() const { return mpShown; }
    int64_t LastFrameShown() const { return mLastShown; }
    uint32_t TargetFrameNumber() const { return mTarget; }
    MovieTimer& Timer() { return mTimer; }
    MovieRenderer& Renderer() { return mRenderer; }
    MovieDecoder& Decoder() { return mDecoder; }
    // Whether the stream has read its whole region (or stopped reading it).
    bool StreamEnded() const;

private:
    static int ChunkFunction(uint8_t* data, uint32_t available, uint32_t requestId, void* requestUserData,
                             void* ruleFunction, uint32_t ruleValue, uint32_t* chunkSize);
    int Split(uint8_t* data, uint32_t available, uint32_t consumer, uint32_t* chunkSize);
    bool ReadHeader(bool wait, bool& ready);
    cMovieStreamConsumer& Consumer(uint32_t index);
    bool AcceptsChunk(uint32_t consumer, const uint8_t* data) const;
    void CloseStream();

    Zo::ICoreAllocator* mpAllocator;
    MovieDecoder mDecoder;
    MovieRenderer mRenderer;
    MovieTimer mTimer;
    eMovieContainer mContainer = eMovieContainer::kNone;
    VideoDecoder_Vp6* mpVideoDecoder = nullptr;
    IMovieVideoOutput* mpVideoRenderer = nullptr;
    IMovieAudioOutput* mpAudioRenderer = nullptr;
    AudioDecoder_Stream* mpAudioDecoder = nullptr;
    bool mAudioDecoderOpen = false;
    VideoRenderableAllocator* mpRenderableAllocator = nullptr;
    std::string mPath;
    uint64_t mOffset = 0;
    uint64_t mSize = 0;
    bool mIsAvi = false;
    MovieVideoInfo mInfo;
    float mFrameRate = 0.0f;
    AviHeaders mAviHeaders;
    uint8_t* mpStreamBuffer = nullptr;
    uint32_t mStreamBufferSize = 0;
    Vp6ChunkLimit mLimit;
    uint64_t mAviConsumed = 0;
    cMovieStreamConsumer mVideo;
    cMovieStreamConsumer mAudio;
    cMovieStreamConsumer mRest;
    int64_t mStartOffset = 0;
    uint32_t mTarget = 0;
    int64_t mLastShown = -1;
    VideoRenderable* mpShown = nullptr;
    MovieEndCheck mEndCheck;
    uint32_t mState = kCreated;
};

} // namespace Movie
