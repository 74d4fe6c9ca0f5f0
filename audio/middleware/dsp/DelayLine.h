#pragma once
// A multi-channel ring buffer with one read tap per channel (two right after a delay change,
// cross-faded over 128 frames) and a pluggable segment processor that turns the input and
// the taps into the signal stored in the ring and the signal output. The ring can grow
// while running: its contents stay at their delays, and the new room becomes usable as it
// is written (UsableDelay).
// Delays shorter than a block are served in pieces no longer than the delay, so a tap never
// reads a frame the block has not written yet.

#include <cstdint>

namespace tz::audio::core {

class AudioAllocator;

// The pointers a processor works on, advanced together as frames are consumed.
// With extraFrames e > 1, each tap holds e - 1 values beyond the segment's frames:
// tapNew[k + j] is the signal j frames later than tapNew[k].
struct DelaySegment
{
    const float* in;
    const float* tapNew; // the delayed signal at the current delay
    const float* tapOld; // at the previous delay while cross-fading, else null
    const float* window; // cross-fade weights of the old tap, else null
    float* mix;          // what goes into the ring
    float* out;          // what the block outputs
};

// A processor object starts with these two entries, followed by its own data.
struct DelaySegmentProcessor
{
    // Writes frames values to mix and to out.
    void (*process)(DelaySegmentProcessor* self, uint32_t frames, void* argument, uint32_t channel,
                    DelaySegment& segment);
    void (*reset)(DelaySegmentProcessor* self);
};

// The feedback comb: the ring stores input + f x tap, the output is the tap alone.
struct FeedbackProcessor : DelaySegmentProcessor
{
    FeedbackProcessor();
    // Clamped to -0.99..0.99; the former value cross-fades out with the old tap.
    void SetFeedback(float feedback);

    float mFeedback = 0.0f;
    float mPreviousFeedback = 0.0f;
};

class DelayLine
{
public:
    static constexpr uint32_t kCrossfadeFrames = 128;
    static constexpr const char* kBufferName = "tz::audio::core::DelayLine::DelayBuffer";
    // Floats of scratch ProcessBlock needs for 256-frame blocks with extraFrames of 0 or 1.
    static constexpr uint32_t kScratchFrames = 256 + kCrossfadeFrames + 256;
    // The same with extraFrames e: both taps grow by e - 1 values.
    static constexpr uint32_t ScratchFrames(uint32_t extraFrames)
    {
        return kScratchFrames + 2 * (extraFrames > 1 ? extraFrames - 1 : 0);
    }

    explicit DelayLine(AudioAllocator* allocator) : mpAllocator(allocator) {}
    ~DelayLine() { Free(); }
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Allocates channels rings for delays up to maxDelay frames, each tap read carrying
    // extraFrames - 1 values beyond its segment; false (old rings kept) when the allocation
    // fails.
    bool Allocate(uint32_t channels, uint32_t maxDelay, uint32_t extraFrames);
    // Grows the rings for newMaxDelay keeping their contents at their delays; allocates at
    // first use. False (old rings kept) when the allocation fails.
    bool Resize(uint32_t newMaxDelay);
    void Free();
    // Empties the line (its old contents read as zeros) and sets the delay.
    void Reset(uint32_t delay);
    // A different delay cross-fades to it over the next block's first 128 frames.
    void SetDelay(uint32_t frames);
    // The longest delay the ring can serve now.
    uint32_t UsableDelay() const { return mValidLength < mMaxDelay ? mValidLength : mMaxDelay; }
    void SetProcessor(DelaySegmentProcessor* processor) { mpProcessor = processor; }
    void SetScratch(float* scratch, uint32_t capacity)
    {
        mpScratch = scratch;
        mScratchCapacity = capacity;
    }
    // Processes frames (at most 256) of every channel; false, with the outputs silent, when
    // there is no ring, processor or enough scratch.
    bool ProcessBlock(uint32_t frames, const float* const* inputs, float* const* outputs, void* argument);

    uint32_t GetDelay() const { return mDelay; }
    uint32_t GetRingLength() const { return mRingLength; }
    uint32_t GetChannels() const { return mChannels; }
    bool IsAllocated() const { return mpBuffer != nullptr; }

private:
    // Copies n frames of channel c at delay d from block offset o into out, zeros for frames
    // older than what was written since the reset.
    void ReadTap(uint32_t channel, uint32_t offset, uint32_t delay, uint32_t n, float* out) const;
    void Write(uint32_t channel, uint32_t offset, const float* in, uint32_t n);

    AudioAllocator* mpAllocator;
    float* mpBuffer = nullptr;
    DelaySegmentProcessor* mpProcessor = nullptr;
    float* mpScratch = nullptr;
    uint32_t mScratchCapacity = 0;
    uint32_t mChannels = 0;
    uint32_t mMaxDelay = 0;
    uint32_t mExtraFrames = 0;
    uint32_t mRingLength = 0;
    uint32_t mValidLength = 0;
    uint32_t mFramesWritten = 0;
    uint32_t mDelay = 0;
    uint32_t mPreviousDelay = 0;
    uint32_t mWritePos = 0;
    bool mCrossfade = false;
    float mWindow[kCrossfadeFrames] = {};
};

} // namespace tz::audio::core
