/*
 * Each block runs as a series of segments: ReadTap copies the delayed signal into scratch, the
 * processor derives the ring input and the output from it, and Write stores the ring input before
 * the next segment reads. All channels share one write position, which moves on only after the
 * last channel is done, so offsets within a block count from its start. ProcessBlock needs a ring
 * from Allocate or Resize, a processor and scratch. A count of frames written since the reset
 * decides which ring contents are real and which read as zeros.
 */
#include "audio/middleware/dsp/DelayLine.h"

#include "audio/middleware/core/AudioAllocator.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::core {

namespace {

uint32_t Down32(uint32_t n) { return n / 32 * 32; }

void FeedbackProcess(DelaySegmentProcessor* self, uint32_t frames, void*, uint32_t, DelaySegment& s)
{
    const auto* p = static_cast<FeedbackProcessor*>(self);
    const float f = p->mFeedback;
    // Without an old tap the window is null as well, so this path must not touch it.
    if (!s.tapOld) {
        for (uint32_t k = 0; k < frames; ++k) {
            // in[k] is read before out[k] is written, so both may point to the same buffer.
            s.mix[k] = s.in[k] + f * s.tapNew[k];
            s.out[k] = s.tapNew[k];
        }
        return;
    }
    const float fPrev = p->mPreviousFeedback;
    for (uint32_t k = 0; k < frames; ++k) {
        const float w = s.window[k];
        // Each tap keeps the feedback that belonged to it: at w = 0.25 the ring gets 0.75 f of the
        // new tap plus 0.25 fPrev of the old one.
        s.mix[k] = s.in[k] + f * (1.0f - w) * s.tapNew[k] + fPrev * w * s.tapOld[k];
        s.out[k] = (1.0f - w) * s.tapNew[k] + w * s.tapOld[k];
    }
}

void FeedbackReset(DelaySegmentProcessor* self)
{
    auto* p = static_cast<FeedbackProcessor*>(self);
    p->mFeedback = 0.0f;
    p->mPreviousFeedback = 0.0f;
}

} // namespace

FeedbackProcessor::FeedbackProcessor() : DelaySegmentProcessor{&FeedbackProcess, &FeedbackReset} {}

void FeedbackProcessor::SetFeedback(float feedback)
{
    mPreviousFeedback = mFeedback;
    // NaN fails the comparison with itself and becomes 0, since clamp would let it through. A
    // magnitude below 1 makes the recirculating signal die away.
    mFeedback = feedback == feedback ? std::clamp(feedback, -0.99f, 0.99f) : 0.0f;
}

bool DelayLine::Allocate(uint32_t channels, uint32_t maxDelay, uint32_t extraFrames)
{
    // Adding 32 before rounding down gives a multiple of 32 strictly above the delay: 1000 frames
    // give 1024. The floor of extraFrames + 255 gives even tiny delays a ring of 256 frames or
    // more.
    const uint32_t length = Down32(std::max(maxDelay, extraFrames + 255) + 32) + Down32(extraFrames + 30);
    const size_t bytes = size_t(channels) * length * sizeof(float);
    void* memory = mpAllocator ? mpAllocator->Alloc(std::max<size_t>(bytes, 4), kBufferName, 1, 128, 0) : nullptr;
    if (!memory)
        return false;
    // The old rings go only once the new memory exists, so a failed allocation changes nothing.
    Free();
    mpBuffer = static_cast<float*>(memory);
    std::memset(mpBuffer, 0, bytes);
    mChannels = channels;
    mMaxDelay = maxDelay;
    mExtraFrames = extraFrames;
    mRingLength = length;
    mValidLength = length;
    mFramesWritten = 0;
    mWritePos = 0;
    return true;
}

bool DelayLine::Resize(uint32_t newMaxDelay)
{
    if (!mpBuffer)
        return Allocate(mChannels ? mChannels : 1, newMaxDelay, mExtraFrames);
    const uint32_t length = Down32(newMaxDelay + 32);
    if (length > mRingLength) {
        const size_t bytes = size_t(mChannels) * length * sizeof(float);
        auto* fresh = static_cast<float*>(mpAllocator->Alloc(bytes, kBufferName, 1, 128, 0));
        if (!fresh)
            return false;
        std::memset(fresh, 0, bytes);
        // The newest kept frame lands at the end of the new ring and the write position returns to
        // 0, so delay d sits at length - d. mFramesWritten and mValidLength stay as they are and
        // grow with later blocks.
        const uint32_t kept = std::min(mFramesWritten, mRingLength);
        for (uint32_t c = 0; c < mChannels; ++c) {
            const float* oldRing = mpBuffer + size_t(c) * mRingLength;
            float* newRing = fresh + size_t(c) * length;
            for (uint32_t i = 0; i < kept; ++i)
                newRing[length - kept + i] = oldRing[(mWritePos + mRingLength - kept + i) % mRingLength];
        }
        mpAllocator->Free(mpBuffer, 0);
        mpBuffer = fresh;
        mWritePos = 0;
        mRingLength = length;
    }
    mMaxDelay = newMaxDelay;
    return true;
}

void DelayLine::Free()
{
    if (mpBuffer)
        mpAllocator->Free(mpBuffer, 0);
    mpBuffer = nullptr;
}

void DelayLine::Reset(uint32_t delay)
{
    mValidLength = mRingLength;
    // The ring memory is not cleared: with this count at 0, ReadTap returns zeros in place of the
    // old contents.
    mFramesWritten = 0;
    mWritePos = 0;
    mDelay = delay;
    mPreviousDelay = delay;
    mCrossfade = false;
}

void DelayLine::SetDelay(uint32_t frames)
{
    if (frames == mDelay)
        return;
    mPreviousDelay = mDelay;
    mDelay = frames;
    mCrossfade = true;
}

void DelayLine::ReadTap(uint32_t channel, uint32_t offset, uint32_t delay, uint32_t n, float* out) const
{
    // Frames from before the reset (or never written) read as zeros.
    const uint64_t written = uint64_t(mFramesWritten) + offset;
    // With 100 frames written, offset 0 and a delay of 130, the first 30 values are zeros and
    // copying starts 30 frames further on.
    const uint32_t missing = delay > written ? uint32_t(std::min<uint64_t>(delay - written, n)) : 0;
    std::fill(out, out + missing, 0.0f);
    const float* ring = mpBuffer + size_t(channel) * mRingLength;
    // The ring length is added before the delay is taken off, so the unsigned sum cannot go below
    // zero.
    uint32_t at = uint32_t((uint64_t(mWritePos) + offset + mRingLength - delay % mRingLength + missing) % mRingLength);
    for (uint32_t done = missing; done < n;) {
        const uint32_t piece = std::min(n - done, mRingLength - at);
        std::memcpy(out + done, ring + at, piece * sizeof(float));
        done += piece;
        at = 0;
    }
}

void DelayLine::Write(uint32_t channel, uint32_t offset, const float* in, uint32_t n)
{
    if (n >= mRingLength)
        return;
    float* ring = mpBuffer + size_t(channel) * mRingLength;
    uint32_t at = (mWritePos + offset) % mRingLength;
    for (uint32_t done = 0; done < n;) {
        const uint32_t piece = std::min(n - done, mRingLength - at);
        std::memcpy(ring + at, in + done, piece * sizeof(float));
        done += piece;
        at = 0;
    }
}

bool DelayLine::ProcessBlock(uint32_t frames, const float* const* inputs, float* const* outputs, void* argument)
{
    frames = std::min<uint32_t>(frames, 256);
    const uint32_t extra = mExtraFrames > 1 ? mExtraFrames - 1 : 0; // tap values beyond a segment
    const bool ready = mpBuffer && mpProcessor && mpScratch && mScratchCapacity >= ScratchFrames(mExtraFrames);
    if (!ready) {
        for (uint32_t c = 0; c < mChannels; ++c)
            std::memset(outputs[c], 0, frames * sizeof(float));
        return false;
    }
    // The weights fall from 127/128 to exactly 0, so the 128th frame is already the new tap alone
    // and the fade ends without a jump.
    if (mCrossfade)
        for (uint32_t i = 0; i < kCrossfadeFrames; ++i)
            mWindow[i] = 0.9921875f - float(i) * 0.0078125f;
    // A delay is at least one frame beyond the extra values and at most the ring.
    const uint32_t delay = std::clamp<uint32_t>(mDelay, extra + 1, mRingLength);
    const uint32_t previous = std::clamp<uint32_t>(mPreviousDelay, extra + 1, mRingLength);
    // tapNew takes 256 + extra floats, tapOld 128 + extra and mix 256, together the total of
    // ScratchFrames.
    float* tapNew = mpScratch;
    float* tapOld = tapNew + 256 + extra;
    float* mix = tapOld + kCrossfadeFrames + extra;
    for (uint32_t c = 0; c < mChannels; ++c) {
        for (uint32_t o = 0; o < frames;) {
            const bool fading = mCrossfade && o < kCrossfadeFrames;
            // A tap never reaches a frame this block has not written yet.
            uint32_t n = std::min(frames - o, delay - extra);
            // A delay of 100 fading from 300 with no extra values splits 256 frames into 100, 28,
            // 100 and 28. The clamps above keep both differences at 1 or more, so the loop always
            // advances.
            if (fading)
                n = std::min({n, kCrossfadeFrames - o, previous - extra});
            ReadTap(c, o, delay, n + extra, tapNew);
            if (fading)
                ReadTap(c, o, previous, n + extra, tapOld);
            DelaySegment segment = {
                inputs[c] + o, tapNew, fading ? tapOld : nullptr, fading ? mWindow + o : nullptr, mix, outputs[c] + o};
            mpProcessor->process(mpProcessor, n, argument, c, segment);
            // This must precede the next segment, whose taps may read these very frames.
            Write(c, o, mix, n);
            o += n;
        }
    }
    mWritePos = (mWritePos + frames) % mRingLength;
    // No tap is given a delay beyond the ring length, so the count can stop there without a full
    // ring reading as partly missing.
    mFramesWritten = std::min(mFramesWritten + frames, mRingLength);
    mValidLength = std::min(mValidLength + frames, mRingLength);
    mCrossfade = false;
    return true;
}

} // namespace tz::audio::core
