#pragma once
// cOVUIFrameSequencer: plays the frames of a frame source (an animated icon's sprite sheet)
// over a cycle duration: forward or backward, looping, ping-ponging, once, or looping a number
// of times. The sequencer takes the frame count, direction, cycle and loop mode from its
// source when given one, and tells the source each frame it moves to.
//
// Main thread only.

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/WinObjects.h"

#include <cstdint>

namespace Zo {
class IClassFactory;
}

namespace OV::UI {

inline constexpr uint32_t kCID_FrameSequencer = 0x0106F61Eu;
inline constexpr uint32_t kIID_FrameSequencer = 0x0105A94Bu;
inline constexpr uint32_t kIID_FrameSource = 0x0105A93Du;

// Loop modes and directions.
inline constexpr uint32_t kSequenceLoop = 0, kSequencePingPong = 1, kSequenceOnce = 2, kSequenceLoopTimes = 3;
inline constexpr uint32_t kSequenceForward = 0, kSequenceBackward = 1;

// State flags.
inline constexpr uint32_t kSequencePlaying = 0x1, kSequencePaused = 0x2, kSequenceOptionA = 0x4,
                          kSequenceOptionB = 0x8;

// What a sequencer plays.
class IUIFrameSource
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual uint32_t GetFrameCount() = 0;
    virtual void SetFrame(uint32_t frame) = 0;
    virtual uint32_t GetCurrentFrame() = 0;
    virtual float GetCycleDurationMs() = 0;
    virtual uint32_t GetLoopMode() = 0;
    virtual uint32_t GetDirection() = 0;
    virtual bool IsSourceReady() = 0;
    // The frames first to last (in playing order) were passed; for the listener and key
    // given to the sequencer.
    virtual void FramesPassed(void* listener, uint32_t key, uint32_t first, uint32_t last)
    {
        (void)listener, (void)key, (void)first, (void)last;
    }

protected:
    ~IUIFrameSource() = default;
};

class cOVUIFrameSequencer final : public Zo::IClassObject
{
public:
    cOVUIFrameSequencer() = default;
    ~cOVUIFrameSequencer() override;
    cOVUIFrameSequencer(const cOVUIFrameSequencer&) = delete;
    cOVUIFrameSequencer& operator=(const cOVUIFrameSequencer&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;

    // The same source again changes nothing; another resets and takes it (with a reference).
    void SetSource(IUIFrameSource* source);
    IUIFrameSource* GetSource() const { return mpSource; }
    bool IsReady() const { return mpSource && mpSource->IsSourceReady(); }
    float GetCycleDuration() const { return mCycleMs; }
    // At least 1 ms.
    void SetCycleDuration(float ms);
    // From the first frame (the last when backward), when ready.
    void Play();
    // State flags and times to 0.
    void Reset();
    void Pause();
    void Resume() { mState &= ~kSequencePaused; }
    bool IsPaused() const { return (mState & kSequencePaused) != 0; }
    bool IsPlaying() const { return (mState & kSequencePlaying) != 0; }
    // Moves on by ms of playing time (also when stopped or paused with force).
    void Advance(float ms, bool force = false);

    uint32_t GetLoopMode() const { return mLoopMode; }
    void SetLoopMode(uint32_t mode) { mLoopMode = mode; }
    uint32_t GetDirection() const { return mDirection; }
    void SetDirection(uint32_t direction) { mDirection = direction; }
    uint32_t GetLoopLimit() const { return mLoopLimit; }
    void SetLoopLimit(uint32_t limit) { mLoopLimit = limit; }
    uint32_t GetLoopsDone() const { return mLoopsDone; }
    void SetLoopsDone(uint32_t loops) { mLoopsDone = loops; }
    bool GetOptionA() const { return (mState & kSequenceOptionA) != 0; }
    void SetOptionA(bool on) { mState = on ? (mState | kSequenceOptionA) : (mState & ~kSequenceOptionA); }
    bool GetOptionB() const { return (mState & kSequenceOptionB) != 0; }
    void SetOptionB(bool on) { mState = on ? (mState | kSequenceOptionB) : (mState & ~kSequenceOptionB); }
    // Who hears of the frames passed (both set: Play and Advance tell the source).
    void SetSourceKey(void* listener, uint32_t key)
    {
        mpListener = listener;
        mKey = key;
    }

    uint32_t GetFrameCount() const { return mFrameCount; }
    uint32_t GetCurrentFrame() const { return mCurrent; }
    float GetFrameDuration() const { return mFrameMs; }
    float GetElapsed() const { return mElapsedMs; }

private:
    void Show(uint32_t frame);
    void Passed(uint32_t first, uint32_t last);
    void Stop(uint32_t frame);

    float mElapsedMs = 0.0f;
    float mCycleMs = 1000.0f;
    float mInverseCount = 0.0f;
    bool mNoFrames = true;
    float mFrameMs = 0.0f;
    float mInverseFrameMs = 0.0f;
    uint32_t mDirection = kSequenceForward;
    uint32_t mLoopMode = kSequenceLoop;
    uint32_t mFrameCount = 0;
    uint32_t mCurrent = 0;
    uint32_t mLoopLimit = 0;
    uint32_t mLoopsDone = 0;
    uint32_t mState = 0;
    IUIFrameSource* mpSource = nullptr;
    void* mpListener = nullptr;
    uint32_t mKey = 0;
    Zo::AxlWin::tRefCount<false> mCount;
};

// The sequencer's factory for the game's class table.
Zo::IClassFactory* FrameSequencerFactory();

} // namespace OV::UI
