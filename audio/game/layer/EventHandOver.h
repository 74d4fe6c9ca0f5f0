// The hand-over of event batches between the game thread and the audio thread.
//
// Six buffers: the game thread writes events into game outgoing and reads notifications from
// game incoming; the audio thread reads events from audio incoming and writes notifications
// into audio outgoing; two hand-over buffers sit between them. A batch (the whole content of a
// buffer) moves by swapping buffers under the system mutex, never by copying. The to-audio
// hand-over holds a batch exactly while its pending flag is set, and likewise towards the game.
// The flags are also read without the mutex: a stale read only delays a hand-over by one turn.
#pragma once

#include "audio/game/layer/EventBuffer.h"

#include <atomic>
#include <cstdint>

namespace Zo::Thread
{
class Mutex;
}

namespace Audio
{

class EventHandOver
{
public:
    static constexpr uint32_t kStartCapacity = 5000;

    // `mutex` is the audio system's one lock (recursive); it outlives this object.
    explicit EventHandOver(Zo::Thread::Mutex& mutex) : mMutex(mutex) {}

    // Game side: game outgoing, to-audio, game incoming and to-game buffers to 5000 bytes.
    void ResetGameSide();
    // Audio side: audio incoming and audio outgoing to 5000 bytes (done when the thread starts).
    void ResetAudioSide();
    // Empties the four game-side buffers (done when the system stops).
    void ClearGameSide();

    EventBuffer& GameOutgoing() { return mGameOutgoing; }
    EventBuffer& GameIncoming() { return mGameIncoming; }
    EventBuffer& AudioIncoming() { return mAudioIncoming; }
    EventBuffer& AudioOutgoing() { return mAudioOutgoing; }

    // ---- game thread
    // When game incoming is empty and a notification batch waits, takes it; true when taken.
    bool TakeNotifications();
    // Reads notifications until none remain or `sliceMicroseconds` have passed (the clock is
    // read before every fourth one); clears game incoming when all were read. Returns how many
    // were handled.
    using NotificationHandler = void (*)(void* context, EventView& notification);
    uint32_t ReadNotifications(uint32_t sliceMicroseconds, NotificationHandler handler, void* context);
    // Hands game outgoing over when it holds events and the previous batch was taken; true
    // when it did. Otherwise the events stay for a later frame.
    bool CanHandOver() const { return !mGameOutgoing.IsEmpty() && !mToAudioPending.load(); }
    bool HandOverToAudio();
    // Hands game outgoing over at once and waits until the audio thread has read the batch to
    // its end. Returns at once when no audio thread was started.
    void Flush();
    void SetAudioThreadStarted(bool started) { mAudioThreadStarted.store(started); }

    // ---- audio thread
    // When audio incoming is empty and a batch waits, takes it and rewinds it; true when taken.
    bool TakeBatch();
    // Called when a taken batch has been read to its end.
    void BatchRead() { mBatchesRead.fetch_add(1); }
    // Hands audio outgoing to the game when it holds notifications and the previous batch was
    // taken; true when it did.
    bool PostNotifications();

    bool ToAudioPending() const { return mToAudioPending.load(); }
    bool ToGamePending() const { return mToGamePending.load(); }
    uint32_t BatchesRead() const { return mBatchesRead.load(); }

private:
    void SwapToAudio();

    Zo::Thread::Mutex& mMutex;
    EventBuffer mGameOutgoing;
    EventBuffer mToAudio;
    EventBuffer mAudioIncoming;
    EventBuffer mGameIncoming;
    EventBuffer mToGame;
    EventBuffer mAudioOutgoing;
    std::atomic<bool> mToAudioPending{false};
    std::atomic<bool> mToGamePending{false};
    std::atomic<uint32_t> mBatchesRead{0};
    std::atomic<bool> mAudioThreadStarted{false};
};

} // namespace Audio
