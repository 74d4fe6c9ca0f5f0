#pragma once
// MovieRenderer: the player's link to its outputs. It keeps the state of a video output and an
// audio output, opens them with the movie's size and wave format, forwards the placement to the
// video output and starts, pauses, resumes and stops the sound. Outputs can be changed only while
// their state is closed.

#include "sharing/movie/VideoRenderable.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Movie {

// Called by the video output once it no longer needs a renderable it was given.
using RenderableReleasedFn = void (*)(VideoRenderable* renderable, void* user);
// The audio output's notifications (the player passes one that does nothing).
using AudioNotificationFn = void (*)(uint32_t event, void* user);

class IMovieVideoOutput
{
public:
    virtual ~IMovieVideoOutput() = default;
    virtual bool Open(Zo::ICoreAllocator* allocator, uint32_t width, uint32_t height) = 0;
    virtual int32_t Latency() = 0;
    virtual void SetReleaseCallback(RenderableReleasedFn callback, void* user) = 0;
    virtual void SetOffsetX(float value) = 0;
    virtual void SetOffsetY(float value) = 0;
    virtual void SetThirdValue(float value) = 0;
    virtual void SetScaleX(float value) = 0;
    virtual void SetScaleY(float value) = 0;
    virtual void DrawFrame(VideoRenderable* renderable) = 0;
};

class IMovieAudioOutput
{
public:
    virtual ~IMovieAudioOutput() = default;
    virtual bool Open(Zo::ICoreAllocator* allocator, const void* waveFormat, uint32_t size) = 0;
    virtual int32_t Latency() = 0;
    virtual void SetNotification(AudioNotificationFn callback, void* user) = 0;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
};

class MovieRenderer
{
public:
    enum eAudioState : uint32_t
    {
        kAudioClosed = 0,
        kAudioOpen = 1,
        kAudioPlaying = 2,
        kAudioPaused = 3,
        kAudioStopped = 5,
    };
    enum eVideoState : uint32_t
    {
        kVideoClosed = 0,
        kVideoOpen = 1,
        kVideoDrawing = 2,
        kVideoStopped = 3,
    };

    explicit MovieRenderer(Zo::ICoreAllocator* allocator) : mpAllocator(allocator) {}

    // False (nothing changed) once the output's state is no longer closed.
    bool SetVideoOutput(IMovieVideoOutput* output);
    bool SetAudioOutput(IMovieAudioOutput* output);
    void SetAudioNotification(AudioNotificationFn callback, void* user);
    void SetReleaseCallback(RenderableReleasedFn callback, void* user);

    void Open(uint32_t width, uint32_t height, const void* waveFormat, uint32_t waveFormatSize);
    // Video latency - audio latency while the video is open or drawing, else 0.
    int32_t StartOffset() const;
    void Start();
    void Pause();
    void Resume();
    void DrawFrame(VideoRenderable* renderable);
    void Stop();

    void SetOffsetX(float value);
    void SetOffsetY(float value);
    void SetScaleX(float value);
    void SetScaleY(float value);
    float OffsetX() const { return mOffsetX; }
    float OffsetY() const { return mOffsetY; }
    float ScaleX() const { return mScaleX; }
    float ScaleY() const { return mScaleY; }

    uint32_t AudioState() const { return mAudioState; }
    uint32_t VideoState() const { return mVideoState; }

private:
    // Whether a placement value is taken, and whether it goes on to the video output.
    bool PlacementTaken() const { return mVideoState <= kVideoDrawing; }
    bool PlacementForwarded() const { return mpVideo != nullptr && (mVideoState == kVideoOpen || mVideoState == kVideoDrawing); }

    Zo::ICoreAllocator* mpAllocator;
    IMovieVideoOutput* mpVideo = nullptr;
    IMovieAudioOutput* mpAudio = nullptr;
    AudioNotificationFn mAudioNotification = nullptr;
    void* mpAudioNotificationUser = nullptr;
    RenderableReleasedFn mRelease = nullptr;
    void* mpReleaseUser = nullptr;
    int32_t mVideoLatency = 0;
    int32_t mAudioLatency = 0;
    int32_t mStartOffset = 0;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    float mThirdValue = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    uint32_t mAudioState = kAudioClosed;
    uint32_t mVideoState = kVideoClosed;
};

} // namespace Movie
