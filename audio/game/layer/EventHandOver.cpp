/*
 * Passes event batches between two threads by exchanging whole buffers. On each leg the sender
 * swaps its filled buffer into the middle one and raises a pending flag; the receiver lowers the
 * flag and swaps the batch out, both under the mutex. The game thread can also flush, which spins
 * until the audio thread reports a batch read.
 */
#include "audio/game/layer/EventHandOver.h"

#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/time/ClockSource.h"

namespace Audio
{

void EventHandOver::ResetGameSide()
{
    mGameOutgoing.Reset(kStartCapacity);
    mToAudio.Reset(kStartCapacity);
    mGameIncoming.Reset(kStartCapacity);
    mToGame.Reset(kStartCapacity);
}

void EventHandOver::ResetAudioSide()
{
    mAudioIncoming.Reset(kStartCapacity);
    mAudioOutgoing.Reset(kStartCapacity);
}

void EventHandOver::ClearGameSide()
{
    mGameOutgoing.Clear();
    mToAudio.Clear();
    mGameIncoming.Clear();
    mToGame.Clear();
}

bool EventHandOver::TakeNotifications()
{
    // A partly read batch must stay in place: a swap now would push its unread notifications back
    // into the to-game buffer.
    if (!mGameIncoming.IsEmpty() || !mToGamePending.load())
        return false;
    mMutex.Lock();
    mToGamePending.store(false);
    mGameIncoming.Swap(mToGame);
    mMutex.Unlock();
    mGameIncoming.Rewind();
    return true;
}

uint32_t EventHandOver::ReadNotifications(uint32_t sliceMicroseconds, NotificationHandler handler, void* context)
{
    if (mGameIncoming.IsEmpty())
        return 0;
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t frequency = clock.PerformanceFrequency();
    const uint64_t deadline = clock.PerformanceCounter() + uint64_t(sliceMicroseconds) * frequency / 1000000u;
    uint32_t handled = 0;
    for (;; ++handled)
    {
        // The clock is read at 3, 7, 11 handled and so on, so up to three notifications are
        // handled even with a slice of 0.
        if (handled % 4 == 3 && clock.PerformanceCounter() >= deadline)
            break;
        if (!mGameIncoming.NextEvent())
            break;
        handler(context, mGameIncoming.View());
    }
    if (mGameIncoming.UnreadCount() == 0)
        mGameIncoming.Clear(); // otherwise the rest waits for the next frame
    return handled;
}

void EventHandOver::SwapToAudio()
{
    // Callers hold the mutex: the audio thread may see the flag before the swap, but cannot take
    // the batch until both are done.
    mToAudioPending.store(true);
    mToAudio.Swap(mGameOutgoing);
}

bool EventHandOver::HandOverToAudio()
{
    if (!CanHandOver())
        return false;
    mMutex.Lock();
    SwapToAudio();
    mMutex.Unlock();
    return true;
}

void EventHandOver::Flush()
{
    if (!mAudioThreadStarted.load())
        return;
    while (mToAudioPending.load())
        Zo::Thread::ThreadSleep(0);
    mMutex.Lock();
    SwapToAudio();
    // Sampled before the unlock: taking this batch needs the mutex, so its BatchRead cannot come
    // before the sample and be missed by the loop below.
    const uint32_t read = mBatchesRead.load();
    mMutex.Unlock();
    while (mBatchesRead.load() == read)
        Zo::Thread::ThreadSleep(0);
}

bool EventHandOver::TakeBatch()
{
    if (!mAudioIncoming.IsEmpty() || !mToAudioPending.load())
        return false;
    mMutex.Lock();
    mToAudioPending.store(false);
    mAudioIncoming.Swap(mToAudio);
    mMutex.Unlock();
    mAudioIncoming.Rewind();
    return true;
}

bool EventHandOver::PostNotifications()
{
    if (mToGamePending.load() || mAudioOutgoing.IsEmpty())
        return false;
    mMutex.Lock();
    mAudioOutgoing.Swap(mToGame);
    mToGamePending.store(true);
    mMutex.Unlock();
    return true;
}

} // namespace Audio
