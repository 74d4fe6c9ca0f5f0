#pragma once
// VideoRenderableManager: the four lists the decoded frames circulate between — empty, filled
// (decoded, by frame number), sent to the renderer (still held by the video output) and sent to
// the decoder (handed to a decoder that finishes them later). Every operation takes the
// manager's mutex, so the decode thread and the main thread may call it at once.

#include "sharing/movie/SList.h"
#include "sharing/movie/VideoRenderable.h"

#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Movie {

class VideoRenderableManager
{
public:
    explicit VideoRenderableManager(Zo::ICoreAllocator* allocator);
    ~VideoRenderableManager();
    VideoRenderableManager(const VideoRenderableManager&) = delete;
    VideoRenderableManager& operator=(const VideoRenderableManager&) = delete;

    bool PushEmpty(VideoRenderable* renderable);
    VideoRenderable* PopEmpty();
    uint32_t EmptyCount();

    bool InsertFilled(VideoRenderable* renderable);
    VideoRenderable* FirstFilled();
    VideoRenderable* FilledAt(uint32_t index);
    VideoRenderable* PopFilled();
    uint32_t FilledCount();

    bool PushSentToRenderer(VideoRenderable* renderable);
    VideoRenderable* PopSentToRenderer();
    uint32_t SentToRendererCount();

    bool PushSentToDecoder(VideoRenderable* renderable);
    VideoRenderable* SentToDecoderAt(uint32_t index);
    bool RemoveSentToDecoderAt(uint32_t index);
    uint32_t SentToDecoderCount();

    // Walks the filled list from its last element to its first: an element followed by a
    // repeat frame takes that frame's number, so a picture covers the repeats after it.
    void NumberRepeats();

    // The lists' mutex (recursive): held across several operations that must see one state.
    Zo::Thread::Mutex& GetMutex() { return mMutex; }

private:
    static VideoRenderable* Element(SNode* node);
    VideoRenderable* PopFront(SList& list);

    Zo::Thread::Mutex mMutex;
    SList mEmpty;
    SList mFilled;
    SList mSentToRenderer;
    SList mSentToDecoder;
};

// What the frame choice needs of its owner: one more renderable was put on the empty list.
class IEmptyRenderableSignal
{
public:
    virtual ~IEmptyRenderableSignal() = default;
    virtual void RenderableEmptied() = 0;
};

// The frame choice of the main thread for a target frame: finished sent-to-decoder frames join
// the filled list, repeats are numbered, frames before the target are passed over (recycled, or
// parked while the output holds them) as long as a picture remains after them (a repeat has no
// picture of its own to show), and the first filled frame is returned with its use count raised
// (null when none is filled).
VideoRenderable* SelectFilledFrame(VideoRenderableManager& manager, uint32_t target, IEmptyRenderableSignal& signal);

// The output is done with a renderable: its use count falls; once nothing holds it, the first
// parked renderable that nothing holds returns to the empty list.
void ReleaseShownRenderable(VideoRenderableManager& manager, VideoRenderable* renderable, IEmptyRenderableSignal& signal);

} // namespace Movie
