/*
 * Turns playing time into frame numbers for a frame source and tells the source which one to show.
 * SetSource copies the count, direction, loop mode and cycle from the source, Play starts at the
 * end the direction gives, and repeated Advance calls collect milliseconds and move by whole
 * frames. Advance hands the crossed range to Passed before it shows the new frame, and Passed
 * reports only with a listener and a non-zero key. The flags in mState gate Advance unless the
 * caller forces it.
 */
#include "ui/windows/behaviours/FrameSequencer.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "ui/windows/core/GameWindowClasses.h"

#include <cmath>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

// Keeps a cycle's last frame from ending exactly on the cycle's end.
constexpr float kCountBias = 0.00001f;

tGameWindowClassFactory<cOVUIFrameSequencer> gSequencerFactory(kCID_FrameSequencer, "cOVUIFrameSequencer",
                                                               "AxlWin/cOVUIFrameSequencer", 8,
                                                               kIID_FrameSequencer);

} // namespace

Zo::IClassFactory* FrameSequencerFactory()
{
    return &gSequencerFactory;
}

cOVUIFrameSequencer::~cOVUIFrameSequencer()
{
    if (mpSource)
        mpSource->Release();
}

int32_t cOVUIFrameSequencer::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* cOVUIFrameSequencer::AsInterface(uint32_t id)
{
    // The pointer comes back without an added reference, and the class id is accepted beside the
    // interface ids.
    if (id == kIID_FrameSequencer || id == kIID_RefCounted || id == kCID_FrameSequencer)
        return this;
    return nullptr;
}

void cOVUIFrameSequencer::SetSource(IUIFrameSource* source)
{
    if (source == mpSource)
        return;
    Reset();
    zostl::IntrusivePtrAssign(mpSource, source);
    if (!source) {
        mDirection = kSequenceForward;
        mCycleMs = 1000.0f;
        return;
    }
    mFrameCount = source->GetFrameCount();
    mNoFrames = mFrameCount == 0;
    mInverseCount = mNoFrames ? 0.0f : 1.0f / (float(mFrameCount) - kCountBias);
    mDirection = source->GetDirection();
    mLoopMode = source->GetLoopMode();
    // Needs mFrameCount and mNoFrames already set, as it divides the cycle by the count.
    SetCycleDuration(source->GetCycleDurationMs());
    mCurrent = mDirection == kSequenceBackward && mFrameCount > 0 ? mFrameCount - 1 : 0;
    if (!mNoFrames)
        source->SetFrame(mCurrent);
}

void cOVUIFrameSequencer::SetCycleDuration(float ms)
{
    // Zero, negative and NaN durations become 1 ms; small positive ones such as 0.5 are kept.
    mCycleMs = ms > 0.0f ? ms : 1.0f;
    if (mNoFrames) {
        mFrameMs = 0.0f;
        mInverseFrameMs = 0.0f;
        return;
    }
    // Four frames in 1000 ms last about 250.0006 ms each, so advancing by exactly 1000 ms makes 3
    // steps and rests on the last frame instead of wrapping.
    mFrameMs = mCycleMs / (float(mFrameCount) - kCountBias);
    mInverseFrameMs = 1.0f / mFrameMs;
}

void cOVUIFrameSequencer::Reset()
{
    // Clears the option bits along with playing and paused, so options have to be set again after
    // Play or a change of source. mCurrent stays as it is.
    mState = 0;
    mElapsedMs = 0.0f;
    mLoopsDone = 0;
}

void cOVUIFrameSequencer::Play()
{
    Reset();
    // A source that is not ready leaves the sequencer stopped, and Play has to be called again.
    if (!IsReady())
        return;
    mState |= kSequencePlaying;
    mCurrent = mDirection == kSequenceBackward && mFrameCount > 0 ? mFrameCount - 1 : 0;
    if (!mNoFrames) {
        mpSource->SetFrame(mCurrent);
        Passed(mCurrent, mCurrent);
    }
}

void cOVUIFrameSequencer::Pause()
{
    if (IsPlaying())
        mState |= kSequencePaused;
}

void cOVUIFrameSequencer::Show(uint32_t frame)
{
    mCurrent = frame;
    if (mpSource)
        mpSource->SetFrame(frame);
}

void cOVUIFrameSequencer::Passed(uint32_t first, uint32_t last)
{
    if (mpSource && mpListener && mKey)
        mpSource->FramesPassed(mpListener, mKey, first, last);
}

void cOVUIFrameSequencer::Stop(uint32_t frame)
{
    mState &= ~(kSequencePlaying | kSequencePaused);
    Show(frame);
}

void cOVUIFrameSequencer::Advance(float ms, bool force)
{
    if (!force && (!IsPlaying() || IsPaused()))
        return;
    // Without frames there is nothing to move through.
    if (mNoFrames || !(mFrameMs > 0.0f))
        return;
    mElapsedMs += ms;
    // Time exactly equal to one frame still waits. What is left after whole frames stays in
    // mElapsedMs for the next call.
    if (!(mElapsedMs > mFrameMs))
        return;
    const double steps = std::floor(double(mElapsedMs) / double(mFrameMs));
    mElapsedMs -= float(steps * double(mFrameMs));
    // With a single frame the ping-pong period below would be 0, and taking n modulo it would
    // divide by zero.
    if (steps <= 0.0 || mFrameCount <= 1)
        return;
    const int64_t count = mFrameCount;
    const int64_t last = count - 1;
    const bool forward = mDirection != kSequenceBackward;
    const int64_t from = mCurrent;
    // A very long step goes round whole cycles first; the cycle of a ping-pong is 2 count - 2.
    const int64_t period = mLoopMode == kSequencePingPong ? 2 * count - 2 : count;
    // The cap keeps the conversion to int64_t defined and from + n far from overflow.
    int64_t n = steps > 1e15 ? int64_t(1e15) : int64_t(steps);
    int64_t d = forward ? from + n : from - n;
    if (d >= 0 && d <= last) {
        Passed(uint32_t(forward ? from + 1 : from - 1), uint32_t(d));
        Show(uint32_t(d));
        return;
    }
    switch (mLoopMode) {
    case kSequenceOnce: {
        const uint32_t end = forward ? uint32_t(last) : 0;
        if (end != uint32_t(from))
            Passed(uint32_t(forward ? from + 1 : from - 1), end);
        Stop(end);
        return;
    }
    case kSequencePingPong: {
        // With 4 frames the period is 6. From frame 1 forward by 5, d is 6 and folds to 6 - 6 = 0
        // going backward, which matches the walk 2, 3, 2, 1, 0.
        n %= period;
        d = forward ? from + n : from - n;
        const int64_t c = 2 * count - 2;
        bool ahead = forward;
        while (d < 0 || d > last) {
            if (ahead) {
                if (d > 2 * count - 1) {
                    d -= c;
                } else {
                    ahead = false;
                    d = c - d;
                }
            } else if (d > -count) {
                ahead = true;
                d = -d;
            } else {
                d += c;
            }
        }
        mDirection = ahead ? kSequenceForward : kSequenceBackward;
        Passed(uint32_t(from), uint32_t(d));
        Show(uint32_t(d));
        return;
    }
    case kSequenceLoopTimes:
        // Counts one loop for an Advance that runs off the end, however many cycles it spans. A
        // limit of 3 wraps twice and stops at the third end; limits 0 and 1 both stop at the
        // first.
        ++mLoopsDone;
        if (mLoopsDone >= mLoopLimit) {
            const uint32_t end = forward ? uint32_t(last) : 0;
            if (end != uint32_t(from))
                Passed(uint32_t(forward ? from + 1 : from - 1), end);
            Stop(end);
            return;
        }
        [[fallthrough]];
    default: {
        // The remainder keeps the sign of d, so -1 with 4 frames needs the added count to become
        // 3.
        const int64_t wrapped = ((d % count) + count) % count;
        // Split at the wrap: to the end of the sheet, then from its other end.
        if (forward) {
            if (from < last)
                Passed(uint32_t(from + 1), uint32_t(last));
            Passed(0, uint32_t(wrapped));
        } else {
            if (from > 0)
                Passed(uint32_t(from - 1), 0);
            Passed(uint32_t(last), uint32_t(wrapped));
        }
        Show(uint32_t(wrapped));
        return;
    }
    }
}

} // namespace OV::UI
