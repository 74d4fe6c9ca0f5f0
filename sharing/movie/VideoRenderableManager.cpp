/*
 * Moves pointers to renderables between four lists under one mutex, and chooses which decoded
 * frame to show. SelectFilledFrame collects finished frames, renumbers repeats and passes over
 * outdated ones, which go to the empty list or, while still in use, to the sent-to-renderer list.
 * ReleaseShownRenderable is its counterpart: it lowers the use count that the selection raised and
 * brings a parked renderable back into circulation. Both hold the mutex throughout and call the
 * manager's own locking methods inside it, which works only because the mutex is recursive.
 */
#include "sharing/movie/VideoRenderableManager.h"

#include <vector>

namespace Movie {

namespace {

// Filled frames in ascending frame number; equal numbers compare equal, so they keep their order.
class cByFrameNumber : public ISListComparator
{
public:
    // The list elements are themselves pointers, so each argument is a pointer to a
    // VideoRenderable pointer.
    int Compare(const void* a, const void* b) override
    {
        const VideoRenderable* left = *static_cast<VideoRenderable* const*>(a);
        const VideoRenderable* right = *static_cast<VideoRenderable* const*>(b);
        if (left->mFrameNumber < right->mFrameNumber)
            return -1;
        return left->mFrameNumber == right->mFrameNumber ? 0 : 1;
    }
};

void Prepare(SList& list, Zo::ICoreAllocator* allocator)
{
    list.SetAllocator(allocator);
    // The elements are pointers, so the lists hold no renderables themselves; the objects must
    // stay alive for as long as they are listed.
    list.SetElementSize(sizeof(VideoRenderable*));
}

} // namespace

VideoRenderableManager::VideoRenderableManager(Zo::ICoreAllocator* allocator)
{
    Prepare(mEmpty, allocator);
    Prepare(mFilled, allocator);
    Prepare(mSentToRenderer, allocator);
    Prepare(mSentToDecoder, allocator);
}

VideoRenderableManager::~VideoRenderableManager()
{
    Zo::Thread::AutoMutex lock(mMutex);
    mEmpty.Clear(nullptr);
    mFilled.Clear(nullptr);
    mSentToRenderer.Clear(nullptr);
    mSentToDecoder.Clear(nullptr);
}

VideoRenderable* VideoRenderableManager::Element(SNode* node)
{
    return node == nullptr ? nullptr : *static_cast<VideoRenderable**>(node->GetData());
}

// Does not lock, so the caller must hold the mutex. The pointer is read out before its node is
// removed; an empty list gives null.
VideoRenderable* VideoRenderableManager::PopFront(SList& list)
{
    SNode* head = list.GetHead();
    VideoRenderable* renderable = Element(head);
    if (head != nullptr)
        list.Remove(head, nullptr);
    return renderable;
}

bool VideoRenderableManager::PushEmpty(VideoRenderable* renderable)
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mEmpty.Append(&renderable, nullptr) == 0;
}

VideoRenderable* VideoRenderableManager::PopEmpty()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return PopFront(mEmpty);
}

uint32_t VideoRenderableManager::EmptyCount()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mEmpty.GetCount();
}

bool VideoRenderableManager::InsertFilled(VideoRenderable* renderable)
{
    Zo::Thread::AutoMutex lock(mMutex);
    cByFrameNumber order;
    return mFilled.InsertSorted(&renderable, &order, nullptr) == 0;
}

// The frame stays in the list, so another thread may pop it once the lock is gone; callers that go
// on using it hold GetMutex across the whole sequence, as SelectFilledFrame does.
VideoRenderable* VideoRenderableManager::FirstFilled()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return Element(mFilled.GetHead());
}

VideoRenderable* VideoRenderableManager::FilledAt(uint32_t index)
{
    Zo::Thread::AutoMutex lock(mMutex);
    return Element(mFilled.GetAt(index));
}

VideoRenderable* VideoRenderableManager::PopFilled()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return PopFront(mFilled);
}

uint32_t VideoRenderableManager::FilledCount()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mFilled.GetCount();
}

bool VideoRenderableManager::PushSentToRenderer(VideoRenderable* renderable)
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mSentToRenderer.Append(&renderable, nullptr) == 0;
}

VideoRenderable* VideoRenderableManager::PopSentToRenderer()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return PopFront(mSentToRenderer);
}

uint32_t VideoRenderableManager::SentToRendererCount()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mSentToRenderer.GetCount();
}

bool VideoRenderableManager::PushSentToDecoder(VideoRenderable* renderable)
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mSentToDecoder.Append(&renderable, nullptr) == 0;
}

VideoRenderable* VideoRenderableManager::SentToDecoderAt(uint32_t index)
{
    Zo::Thread::AutoMutex lock(mMutex);
    return Element(mSentToDecoder.GetAt(index));
}

bool VideoRenderableManager::RemoveSentToDecoderAt(uint32_t index)
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mSentToDecoder.Remove(mSentToDecoder.GetAt(index), nullptr) == 0;
}

uint32_t VideoRenderableManager::SentToDecoderCount()
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mSentToDecoder.GetCount();
}

// The walk goes backwards so that a number passes through a run of repeats. Picture 5, repeats 6
// and 7 and picture 8 become 7, 7, 7, 8; going forwards, the picture would only get 6. The list
// stays in ascending order, since an element only takes the number of the one after it.
void VideoRenderableManager::NumberRepeats()
{
    Zo::Thread::AutoMutex lock(mMutex);
    // The nodes are followed forwards here, so the pointers are gathered first to be walked from
    // the back.
    std::vector<VideoRenderable*> filled;
    for (SNode* at = mFilled.GetHead(); at != nullptr; at = at->GetNext())
        filled.push_back(Element(at));
    for (size_t i = filled.size(); i-- > 1;)
        if (filled[i]->mRepeat != 0)
            filled[i - 1]->mFrameNumber = filled[i]->mFrameNumber;
}

VideoRenderable* SelectFilledFrame(VideoRenderableManager& manager, uint32_t target, IEmptyRenderableSignal& signal)
{
    // One state throughout: a frame the decode thread files meanwhile would not be numbered.
    Zo::Thread::AutoMutex lock(manager.GetMutex());
    // The index advances only past entries that stay: after a removal the next entry has moved to
    // the same index.
    for (uint32_t i = 0; i < manager.SentToDecoderCount();)
    {
        VideoRenderable* pending = manager.SentToDecoderAt(i);
        if (pending != nullptr && pending->mDone != 0)
        {
            manager.RemoveSentToDecoderAt(i);
            manager.InsertFilled(pending);
        }
        else
        {
            ++i;
        }
    }
    manager.NumberRepeats();
    // The last filled frame is never passed over, so there is still something to show when
    // decoding falls behind. With 7, 7, 7, 8 from pictures 5 and 8, target 7 keeps picture 5,
    // while target 8 passes over three entries and leaves picture 8.
    while (manager.FilledCount() > 1)
    {
        VideoRenderable* first = manager.FirstFilled();
        if (first->mFrameNumber >= target)
            break;
        // A repeat holds no picture of its own: the frame before it stays until a later
        // picture can take its place.
        bool laterPicture = false;
        for (uint32_t i = 1; i < manager.FilledCount() && !laterPicture; ++i)
            laterPicture = manager.FilledAt(i)->mRepeat == 0;
        if (!laterPicture)
            break;
        manager.PopFilled();
        if (first->mUseCount != 0)
        {
            manager.PushSentToRenderer(first);
        }
        else
        {
            manager.PushEmpty(first);
            // Runs with the manager's mutex held, so an implementation must not wait for a thread
            // that needs these lists.
            signal.RenderableEmptied();
        }
    }
    VideoRenderable* current = manager.FirstFilled();
    // Counts every selection, even of the same frame again, so each returned frame needs its own
    // ReleaseShownRenderable.
    if (current != nullptr)
        ++current->mUseCount;
    return current;
}

void ReleaseShownRenderable(VideoRenderableManager& manager, VideoRenderable* renderable, IEmptyRenderableSignal& signal)
{
    Zo::Thread::AutoMutex lock(manager.GetMutex());
    if (renderable->mUseCount > 0)
        --renderable->mUseCount;
    if (renderable->mUseCount > 0)
        return;
    // The count is taken once, so each parked entry is looked at no more than once, although held
    // ones go back to the end. With A held, B free and C held, A moves behind C, B is recycled,
    // and C, A remain.
    for (uint32_t n = manager.SentToRendererCount(); n > 0; --n)
    {
        VideoRenderable* parked = manager.PopSentToRenderer();
        if (parked->mUseCount == 0)
        {
            manager.PushEmpty(parked);
            signal.RenderableEmptied();
            return;
        }
        manager.PushSentToRenderer(parked);
    }
}

} // namespace Movie
