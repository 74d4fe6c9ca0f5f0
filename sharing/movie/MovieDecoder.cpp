/*
 * Decodes a movie's video on its own thread into a fixed set of reused renderables. The decoder
 * and allocator must be set first; Configure then allocates the renderables, starts the thread and
 * waits for the first pictures. DecodeLoop takes renderables from the empty list and moves them to
 * the filled or the sent-to-decoder list, SelectFrame picks one to show, and OnRenderableReleased
 * takes it back. Each renderable put in the empty list here comes with a post of mEmptySignal, on
 * which the thread sleeps.
 */
#include "sharing/movie/MovieDecoder.h"

#include "sharing/movie/MovieChunkStream.h"
#include "sharing/movie/VideoDecoderVp6.h"
#include "sharing/movie/VideoRenderableAllocator.h"

namespace Movie {

MovieDecoder::MovieDecoder(Zo::ICoreAllocator* allocator) : mpAllocator(allocator), mManager(allocator)
{
}

MovieDecoder::~MovieDecoder()
{
    // The thread must be gone before the buffers it decodes into are freed, and the buffers must
    // go before their allocator shuts down.
    Stop();
    if (mpRenderableAllocator != nullptr)
    {
        for (auto& renderable : mRenderables)
            mpRenderableAllocator->FreeBuffers(renderable.get());
        mpRenderableAllocator->Shutdown();
    }
}

bool MovieDecoder::SetVideoDecoder(VideoDecoder_Vp6* decoder, IMovieChunkStream* stream)
{
    if (mState.load() != kNew)
        return false;
    mpVideoDecoder = decoder;
    mpVideoStream = stream;
    return true;
}

bool MovieDecoder::SetRenderableAllocator(VideoRenderableAllocator* allocator)
{
    if (mState.load() != kNew)
        return false;
    mpRenderableAllocator = allocator;
    return true;
}

// mThreadEnded is set as soon as DecodeLoop returns, which may be before the thread's own status
// changes.
bool MovieDecoder::ThreadRunning() const
{
    return mThread.GetStatus() == Zo::Thread::kThreadStatusRunning && !mThreadEnded.load();
}

bool MovieDecoder::Configure(uint32_t width, uint32_t height, uint32_t frameCount, int32_t idealProcessor, uint32_t renderableCount,
                             uint32_t planes)
{
    if (mState.load() != kNew || mpRenderableAllocator == nullptr)
        return false;
    mpRenderableAllocator->Initialise(mpAllocator);
    if (mpVideoDecoder != nullptr)
    {
        if (!mpVideoDecoder->Open(mpAllocator, width, height))
            return false;
        mFrameCount = frameCount;
        mpVideoDecoder->SetStream(mpVideoStream);
        const uint32_t layout = mpVideoDecoder->OutputLayout();
        // Layout 1 gets 96 more in each direction: a 640x480 picture is allocated as 736x576.
        const uint32_t bufferWidth = layout == 1 ? width + 96 : width;
        const uint32_t bufferHeight = layout == 1 ? height + 96 : height;
        for (uint32_t i = 0; i < renderableCount; ++i)
        {
            auto renderable = std::make_unique<VideoRenderable>();
            if (!mpRenderableAllocator->AllocateBuffers(renderable.get(), bufferWidth, bufferHeight, layout, planes))
                return false;
            mRenderables.push_back(std::move(renderable));
        }
        for (auto& renderable : mRenderables)
        {
            mManager.PushEmpty(renderable.get());
            mEmptySignal.Post();
        }
    }
    mState.store(kConfigured);
    if (mpVideoDecoder == nullptr)
        return true;
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "VideoDecodeThread";
    if (mThread.Begin(&MovieDecoder::ThreadMain, this, &parameters) == 0)
        return false;
    if (idealProcessor >= 0)
        mThread.SetProcessor(idealProcessor);
    while (true)
    {
        bool sentDone = false;
        for (uint32_t i = 0; i < mManager.SentToDecoderCount() && !sentDone; ++i)
        {
            VideoRenderable* pending = mManager.SentToDecoderAt(i);
            sentDone = pending != nullptr && pending->mDone != 0;
        }
        // The wait is over once the thread has taken the last empty renderable and at least one
        // picture is ready.
        if (mManager.EmptyCount() == 0 && (mManager.FilledCount() != 0 || sentDone))
            break;
        // A movie of 2 frames with 4 renderables leaves two of them empty, so the test above would
        // never pass; the frame count or the end of the thread ends the wait instead.
        if (mFramesDecoded.load() >= mFrameCount || mThreadEnded.load())
            break;
        Zo::Thread::ThreadSleep(0);
    }
    return true;
}

uint32_t MovieDecoder::ThreadMain(void* context)
{
    auto* self = static_cast<MovieDecoder*>(context);
    self->DecodeLoop();
    self->mThreadEnded.store(true);
    return 0;
}

void MovieDecoder::DecodeLoop()
{
    while (mFramesDecoded.load() < mFrameCount)
    {
        mEmptySignal.Wait();
        if (mState.load() >= 3)
        {
            // The post is given back because no renderable was taken for it.
            mEmptySignal.Post();
            return;
        }
        VideoRenderable* renderable = mManager.PopEmpty();
        if (renderable == nullptr)
            continue;
        renderable->mDone = 0;
        renderable->mRepeat = 0;
        mpRenderableAllocator->Prepare(renderable);
        mpVideoDecoder->DecodeFrame(mFramesDecoded.load(), renderable);
        if (renderable->mDataSize[0] != 0 || renderable->mRepeat != 0)
        {
            // A repeated frame has no picture of its own to wait for and a done one is complete,
            // so both count as filled at once.
            if (renderable->mRepeat != 0 || renderable->mDone != 0)
            {
                mpRenderableAllocator->Finish(renderable);
                mManager.InsertFilled(renderable);
            }
            else
            {
                // The decoder has not finished this picture. Frame numbers stay below mFrameCount,
                // so UINT32_MAX names no frame.
                renderable->mFrameNumber = UINT32_MAX;
                mManager.PushSentToDecoder(renderable);
            }
            mFramesDecoded.fetch_add(1);
        }
        else
        {
            // No chunk was buffered yet: the same frame is tried again after a short pause,
            // unless the stream has ended (a movie with fewer frames than its header says).
            mpRenderableAllocator->Finish(renderable);
            mManager.PushEmpty(renderable);
            mEmptySignal.Post();
            if (mpVideoStream != nullptr && mpVideoStream->Ended())
                return;
            Zo::Thread::ThreadSleep(1);
        }
    }
}

VideoRenderable* MovieDecoder::SelectFrame(uint32_t target)
{
    const uint32_t state = mState.load();
    if (state != kConfigured && state != 2)
        return nullptr;
    if (mpVideoDecoder == nullptr)
        return nullptr;
    return SelectFilledFrame(mManager, target, *this);
}

void MovieDecoder::OnRenderableReleased(VideoRenderable* renderable, void* decoder)
{
    // The pointer is cast unchecked, so it must be the MovieDecoder that owns the renderable.
    auto* self = static_cast<MovieDecoder*>(decoder);
    ReleaseShownRenderable(self->mManager, renderable, *self);
}

void MovieDecoder::Stop()
{
    if (mState.load() == kNew && mThread.GetStatus() == Zo::Thread::kThreadStatusNone)
        return;
    // The state is set before the post: a thread woken earlier would see the old state, go on
    // decoding and then sleep again.
    mState.store(kStopping);
    bool fed = false;
    while (ThreadRunning())
    {
        if (!fed)
        {
            fed = true;
            mEmptySignal.Post();
        }
        Zo::Thread::ThreadSleep(0);
    }
    // The thread uses the decoder and the stream, so they are let go only after it has ended.
    mThread.WaitForEnd();
    if (mpVideoDecoder != nullptr)
        mpVideoDecoder->Close();
    mpVideoStream = nullptr;
}

} // namespace Movie
