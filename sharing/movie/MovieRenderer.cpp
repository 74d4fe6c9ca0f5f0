/*
 * Keeps one state for the sound and one for the picture, and lets a call through to an output only
 * when its state allows. Callbacks, placement and outputs are stored first; Open passes them on
 * and computes the start offset from the two latencies. The states advance even when an output is
 * null, so a movie can run without sound or picture.
 */
#include "sharing/movie/MovieRenderer.h"

namespace Movie {

bool MovieRenderer::SetVideoOutput(IMovieVideoOutput* output)
{
    if (mVideoState != kVideoClosed)
        return false;
    mpVideo = output;
    return true;
}

bool MovieRenderer::SetAudioOutput(IMovieAudioOutput* output)
{
    if (mAudioState != kAudioClosed)
        return false;
    mpAudio = output;
    return true;
}

// Only stored here; the audio output receives it in Open, so a later change does not reach it.
void MovieRenderer::SetAudioNotification(AudioNotificationFn callback, void* user)
{
    mAudioNotification = callback;
    mpAudioNotificationUser = user;
}

void MovieRenderer::SetReleaseCallback(RenderableReleasedFn callback, void* user)
{
    mRelease = callback;
    mpReleaseUser = user;
}

void MovieRenderer::Open(uint32_t width, uint32_t height, const void* waveFormat, uint32_t waveFormatSize)
{
    if (mAudioState == kAudioClosed)
    {
        if (mpAudio != nullptr)
        {
            mpAudio->Open(mpAllocator, waveFormat, waveFormatSize);
            mAudioLatency = mpAudio->Latency();
            mpAudio->SetNotification(mAudioNotification, mpAudioNotificationUser);
        }
        mAudioState = kAudioOpen;
    }
    // Each side opens on its own state, so a repeated Open skips a side that has left closed.
    if (mVideoState == kVideoClosed)
    {
        if (mpVideo != nullptr)
        {
            mpVideo->Open(mpAllocator, width, height);
            mVideoLatency = mpVideo->Latency();
            mpVideo->SetReleaseCallback(mRelease, mpReleaseUser);
            // Placement set while the output was closed is sent now; later changes go straight
            // through the setters.
            mpVideo->SetOffsetX(mOffsetX);
            mpVideo->SetOffsetY(mOffsetY);
            mpVideo->SetThirdValue(mThirdValue);
            mpVideo->SetScaleX(mScaleX);
            mpVideo->SetScaleY(mScaleY);
        }
        mVideoState = kVideoOpen;
    }
    // Latencies of 40 for video and 15 for audio give 25. A missing output counts as 0.
    mStartOffset = mVideoLatency - mAudioLatency;
}

int32_t MovieRenderer::StartOffset() const
{
    return mVideoState == kVideoOpen || mVideoState == kVideoDrawing ? mStartOffset : 0;
}

void MovieRenderer::Start()
{
    if (mAudioState != kAudioOpen)
        return;
    if (mpAudio != nullptr)
        mpAudio->Start();
    mAudioState = kAudioPlaying;
}

void MovieRenderer::Pause()
{
    if (mAudioState != kAudioOpen && mAudioState != kAudioPlaying)
        return;
    if (mpAudio != nullptr)
        mpAudio->Pause();
    mAudioState = kAudioPaused;
}

void MovieRenderer::Resume()
{
    if (mAudioState != kAudioPaused)
        return;
    if (mpAudio != nullptr)
        mpAudio->Resume();
    mAudioState = kAudioPlaying;
}

// The first frame moves the video from open to drawing. Frames given before Open or after Stop are
// dropped.
void MovieRenderer::DrawFrame(VideoRenderable* renderable)
{
    if (mVideoState == kVideoOpen)
        mVideoState = kVideoDrawing;
    if (mVideoState == kVideoDrawing && mpVideo != nullptr)
        mpVideo->DrawFrame(renderable);
}

void MovieRenderer::Stop()
{
    // The audio output is stopped only if it was started or paused, but the state becomes stopped
    // in either case. A renderer stopped while still closed therefore cannot be opened afterwards.
    if ((mAudioState == kAudioPlaying || mAudioState == kAudioPaused) && mpAudio != nullptr)
        mpAudio->Stop();
    if (mAudioState <= 4)
        mAudioState = kAudioStopped;
    if (mVideoState <= kVideoDrawing)
        mVideoState = kVideoStopped;
}

void MovieRenderer::SetOffsetX(float value)
{
    // After Stop the value is ignored; before Open it is stored without being forwarded. The other
    // placement setters follow the same two checks.
    if (!PlacementTaken())
        return;
    mOffsetX = value;
    if (PlacementForwarded())
        mpVideo->SetOffsetX(value);
}

void MovieRenderer::SetOffsetY(float value)
{
    if (!PlacementTaken())
        return;
    mOffsetY = value;
    if (PlacementForwarded())
        mpVideo->SetOffsetY(value);
}

void MovieRenderer::SetScaleX(float value)
{
    if (!PlacementTaken())
        return;
    mScaleX = value;
    if (PlacementForwarded())
        mpVideo->SetScaleX(value);
}

void MovieRenderer::SetScaleY(float value)
{
    if (!PlacementTaken())
        return;
    mScaleY = value;
    if (PlacementForwarded())
        mpVideo->SetScaleY(value);
}

} // namespace Movie
