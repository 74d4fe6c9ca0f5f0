#pragma once
// MovieDecoder: decodes a movie's video ahead of time on its own thread, "VideoDecodeThread",
// into a fixed set of renderables, and lets the main thread pick the decoded frame that matches
// the clock. A semaphore holds one count for every renderable in the empty list; the thread
// waits on it, decodes into the first empty renderable and files it as filled.
//
// Start-up waits until every renderable holds a frame, or until the thread has decoded every
// frame of the movie or has ended (a movie with fewer frames than renderables). The thread
// also ends when the video stream has ended before the header's frame count was reached.

#include "sharing/movie/VideoRenderableManager.h"

#include "Core/AxlKernel/thread/Semaphore.h"
#include "Core/AxlKernel/thread/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zo {
class ICoreAllocator;
}

namespace Movie {

class IMovieChunkStream;
class VideoDecoder_Vp6;
class VideoRenderableAllocator;

class MovieDecoder : private IEmptyRenderableSignal
{
public:
    enum eState : uint32_t
    {
        kNew = 0,
        kConfigured = 1,
        kStopping = 4,
    };

    explicit MovieDecoder(Zo::ICoreAllocator* allocator);
    ~MovieDecoder() override;
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Only before Configure.
    bool SetVideoDecoder(VideoDecoder_Vp6* decoder, IMovieChunkStream* stream);
    bool SetRenderableAllocator(VideoRenderableAllocator* allocator);

    // Opens the video decoder, makes the renderables and starts the thread; returns once the
    // first frames are decoded. False when the decoder or a renderable's buffers cannot be had.
    bool Configure(uint32_t width, uint32_t height, uint32_t frameCount, int32_t idealProcessor, uint32_t renderableCount,
                   uint32_t planes);

    // The renderable for the target frame (its use count raised), or null.
    VideoRenderable* SelectFrame(uint32_t target);
    // The release callback of the video output.
    static void OnRenderableReleased(VideoRenderable* renderable, void* decoder);

    // Ends the thread and closes the video decoder.
    void Stop();

    uint32_t State() const { return mState.load(); }
    uint32_t FramesDecoded() const { return mFramesDecoded.load(); }
    // True once the thread has ended (every frame decoded, the stream ended, or stopped).
    bool ThreadEnded() const { return mThreadEnded.load(); }
    VideoRenderableManager& Renderables() { return mManager; }

private:
    static uint32_t ThreadMain(void* context);
    void DecodeLoop();
    void RenderableEmptied() override { mEmptySignal.Post(); }
    bool ThreadRunning() const;

    Zo::ICoreAllocator* mpAllocator;
    VideoDecoder_Vp6* mpVideoDecoder = nullptr;
    IMovieChunkStream* mpVideoStream = nullptr;
    VideoRenderableAllocator* mpRenderableAllocator = nullptr;
    Zo::Thread::Thread mThread;
    Zo::Thread::Semaphore mEmptySignal{0};
    VideoRenderableManager mManager;
    std::vector<std::unique_ptr<VideoRenderable>> mRenderables;
    std::atomic<uint32_t> mFramesDecoded{0};
    uint32_t mFrameCount = 0;
    std::atomic<uint32_t> mState{kNew};
    std::atomic<bool> mThreadEnded{false};
};

} // namespace Movie
