/*
 * Convolves blocks of audio with a partitioned impulse response, spreading each period's work over
 * several calls. While one input buffer collects the current period, Process transforms the
 * previous one into a ring of spectra, accumulates the products with the partition records and
 * transforms the sums back. At the period's last call it overlap-adds the result and swaps both
 * buffer pairs, so a frame comes out 2B - A frames after it went in. SetChannels must precede
 * SetUp, which sizes everything from the channel counts, and SetUp must succeed before Process
 * runs.
 */
#include "audio/middleware/dsp/PartitionedConvolver.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::dsp {

namespace {

// Rounds up to the next whole exponent: 1 gives 0, 512 gives 9 and 513 gives 10.
uint32_t Log2(uint32_t n)
{
    uint32_t l = 0;
    while ((1u << l) < n)
        ++l;
    return l;
}

// Room for 2B samples or, after the in-place transform, B + 1 complex bins, rounded up to 16
// floats: B = 256 needs 514 and gets 528.
uint32_t Stride(uint32_t partitionLength) { return (2 * partitionLength + 2 + 15) & ~15u; }

} // namespace

uint64_t PartitionedConvolver::BufferBytes(uint32_t inputs, uint32_t outputs, const Layout& layout)
{
    const uint64_t b = layout.mPartitionLength;
    const uint64_t m = Stride(layout.mPartitionLength);
    const uint64_t f = (uint64_t(layout.mIrLength) + b - 1) / b;
    const uint64_t k = b / kFramesPerCall;
    // The terms are accumulators, two input buffers, schedule, two output buffers and the ring.
    // One input, one output, B = 256, S = 514 and an IR of 1000 frames (4 partitions) give 2112 +
    // 4224 + 12 + 2048 + 8224 = 16620 bytes.
    return outputs * m * 4 + 2 * inputs * m * 4 + 12 * k + 8 * b * outputs + 4 * inputs * f * layout.mSpectrumValues;
}

bool PartitionedConvolver::SetUp(core::AudioAllocator& allocator, const Layout& layout, int16_t* records)
{
    Reset(allocator);
    const uint32_t b = layout.mPartitionLength;
    mFrames = kFramesPerCall;
    mPartitionLength = b;
    mPartitions = uint32_t((uint64_t(layout.mIrLength) + b - 1) / b);
    // An IR that is an exact multiple of B ends in a full partition, not one of length 0.
    mLastPartitionLength = layout.mIrLength % b ? layout.mIrLength % b : b;
    mStride = Stride(b);
    mCalls = b / mFrames;
    mSpectrumValues = layout.mSpectrumValues;
    mRecordLength = layout.mSpectrumValues + kRecordHead;
    mIrChannels = layout.mIrChannels;
    mDroppedPercent = float(b - layout.mRetainedBins) / float(b) * 100.0f;
    mpRecords = records;

    mBlockBytes = BufferBytes(mInputs, mOutputs, layout);
    mpBlock = allocator.Alloc(size_t(mBlockBytes), "Reverb IR Buffer", 1, 16, 0);
    if (!mpBlock) {
        Reset(allocator);
        return false;
    }
    // The block is carved up in sequence, and the regions must add up to what BufferBytes counts;
    // a new region has to be added in both places. Process also relies on mpOutput[1] directly
    // following mpOutput[0].
    float* p = static_cast<float*>(mpBlock);
    mpInput[0] = p;
    p += size_t(mInputs) * mStride;
    mpInput[1] = p;
    p += size_t(mInputs) * mStride;
    mpRing = p;
    p += size_t(mInputs) * mPartitions * mSpectrumValues;
    mpAccumulators = p;
    p += size_t(mOutputs) * mStride;
    mpOutput[0] = p;
    p += size_t(mOutputs) * b;
    mpOutput[1] = p;
    p += size_t(mOutputs) * b;
    mpSchedule = reinterpret_cast<ScheduleEntry*>(p);
    std::memset(mpSchedule, 0, sizeof(ScheduleEntry) * mCalls);

    if (!mFft.mpInstance) {
        // The transform is twice the partition length, so B samples convolved with a B-sample
        // partition fit without wrapping round.
        if (CreateFftInstance(allocator, Log2(2 * b), false, &mFft) != 0) {
            Reset(allocator);
            return false;
        }
        InitFftInstance(mFft.mpInstance);
    }
    // Comes last because it reads the channel counts, partition count, call count and dropped
    // percentage set above.
    BuildSchedule();
    return true;
}

void PartitionedConvolver::Reset(core::AudioAllocator& allocator)
{
    if (mpBlock)
        allocator.Free(mpBlock, 0);
    mpBlock = nullptr;
    mBlockBytes = 0;
    DestroyFftInstance(allocator, &mFft);
    mpInput[0] = mpInput[1] = mpRing = mpAccumulators = mpOutput[0] = mpOutput[1] = nullptr;
    mpSchedule = nullptr;
    mpRecords = nullptr;
    // With mPeriods back at 0, Process ignores old ring slots, which are not cleared; mStarted at
    // 0 makes it silence the other buffers.
    mStep = mFftDone = mMacDone = mIfftDone = mPeriods = mNewest = 0;
    mStarted = mInputSelect = mOutputSelect = 0;
}

void PartitionedConvolver::BuildSchedule()
{
    // Costs are counted in transforms: one transform is 1, one partition over all outputs is g,
    // and h is the cost still to be spread. One input, one output, B = 512, 4 partitions and no
    // dropped bins give g = 0.139 and h = 2.624. The first call then takes the forward transform
    // and 2 partitions, the second the other 2 and the inverse transform.
    const float d = 18.09f * float(Log2(2 * mPartitionLength) - 1);
    const float f = float(mOutputs) * float(mPartitions) * (1.0f - mDroppedPercent * 0.01f) * 22.65f / d;
    const float g = f / float(mPartitions);
    float h = float(mOutputs) + float(mOutputs) * 10.97f / d + float(mInputs) + f;
    // Items in order: the forward transforms, the partitions, the inverse transforms.
    const uint32_t total = mInputs + mPartitions + mOutputs;
    uint32_t next = 0;
    auto cost = [&](uint32_t item) { return item >= mInputs && item < mInputs + mPartitions ? g : 1.0f; };
    for (uint32_t l = 0; l < mCalls; ++l) {
        ScheduleEntry& entry = mpSchedule[l];
        entry = {};
        const float o = h / float(mCalls - l);
        float r = o;
        // An item is taken when at least half its cost still fits, so r may drop below 0; h then
        // shrinks by the overrun too, and later calls get a smaller share.
        while (next < total && r >= cost(next) * 0.5f) {
            if (next < mInputs)
                ++entry.mFft;
            else if (next < mInputs + mPartitions)
                ++entry.mMac;
            else
                ++entry.mIfft;
            r -= cost(next);
            ++next;
        }
        if (next == total)
            r = 0.0f;
        h -= o - r;
    }
    // Whatever rounding left over goes to the last call, so every period completes.
    ScheduleEntry& last = mpSchedule[mCalls - 1];
    for (; next < total; ++next) {
        if (next < mInputs)
            ++last.mFft;
        else if (next < mInputs + mPartitions)
            ++last.mMac;
        else
            ++last.mIfft;
    }
}

void PartitionedConvolver::ComplexMultiplyAccumulate(const float* spectrum, const int16_t* record, float* acc,
                                                     uint32_t count)
{
    // A divisor of 0 gives no usable spectrum: the record contributes nothing.
    if (record[0] == 0)
        return;
    const float scale = 1.0f / float(record[0]);
    const int16_t* h = record + kRecordHead;
    for (uint32_t i = 0; i < count; ++i) {
        const float xr = spectrum[2 * i], xi = spectrum[2 * i + 1];
        const float hr = float(h[2 * i]) * scale, hi = float(h[2 * i + 1]) * scale;
        acc[2 * i] += xr * hr - xi * hi;
        acc[2 * i + 1] += xi * hr + xr * hi;
    }
}

// Swapping twice restores the old order, so each partition must pass through here only once; the
// progress word sees to that.
void PartitionedConvolver::SwapPartitionBytes(int16_t* values, uint32_t count)
{
    auto* v = reinterpret_cast<uint16_t*>(values);
    for (uint32_t i = 0; i < count; ++i)
        v[i] = uint16_t(v[i] << 8 | v[i] >> 8);
}

// The IR file's partitions are converted to native order once each, in partition order: the
// word holds 1 before the first, -n once partitions 0..n-1 are done and 0 when all are. Every
// convolver sharing the file converts, before it reads them, the partitions it needs and no
// other convolver has converted yet, so neither its start time nor the others' matter.
void PartitionedConvolver::UpdateProgress(uint8_t* progress)
{
    if (!progress)
        return;
    const int32_t word = int32_t(Zo::IO::LoadBig32(progress));
    if (word == 0)
        return;
    // Widening before the negation keeps the most negative word from overflowing. A positive word
    // other than 1 turns negative here and counts as done.
    int64_t converted = word == 1 ? 0 : -int64_t(word);
    if (converted < 0 || converted > mPartitions)
        converted = mPartitions; // not a count this file can have: treat it as done
    // Process calls this before it increments mPeriods, so the + 1 covers the period just
    // transformed: the first one needs partition 0 only.
    const uint32_t needed = std::min(mPeriods + 1, mPartitions);
    for (; converted < needed; ++converted)
        SwapPartitionBytes(mpRecords + size_t(converted) * mIrChannels * mRecordLength, mIrChannels * mRecordLength);
    Zo::IO::StoreBig32(progress, converted >= mPartitions ? 0u : uint32_t(-int32_t(converted)));
}

void PartitionedConvolver::Process(const float* const* in, float* const* out, uint8_t* progress,
                                   core::ScratchStack* scratch)
{
    const uint32_t a = mFrames, b = mPartitionLength, m = mStride, s = mSpectrumValues;
    // The first period has no predecessor, so silence is transformed in its place.
    if (!mStarted) {
        std::memset(mpInput[1 - mInputSelect], 0, sizeof(float) * mInputs * m);
        std::memset(mpAccumulators, 0, sizeof(float) * mOutputs * m);
        std::memset(mpOutput[0], 0, sizeof(float) * mOutputs * b * 2);
        mStarted = 1;
    }
    float* current = mpInput[mInputSelect];
    float* previous = mpInput[1 - mInputSelect];
    for (uint32_t c = 0; c < mInputs; ++c)
        std::memcpy(current + size_t(c) * m + a * mStep, in[c], sizeof(float) * a);

    const ScheduleEntry& work = mpSchedule[mStep];
    for (int32_t i = 0; i < work.mFft && mFftDone < mInputs; ++i, ++mFftDone) {
        float* block = previous + size_t(mFftDone) * m;
        // The previous in-place transform left spectrum values in the upper half; without this
        // clearing they would be convolved as if they were input.
        std::memset(block + b, 0, sizeof(float) * (m - b));
        FftRealForward(*mFft.mpInstance, block, scratch);
        std::memcpy(mpRing + (size_t(mNewest) * mInputs + mFftDone) * s, block, sizeof(float) * s);
        if (mFftDone + 1 == mInputs) {
            UpdateProgress(progress);
            ++mPeriods;
        }
    }

    // The accumulators are cleared even in calls that schedule no partition, until the first one
    // is accumulated. Partitions older than the history add nothing, yet mMacDone still advances
    // by the scheduled count to stay in step with the schedule.
    if (work.mMac > 0 || mMacDone == 0) {
        const uint32_t end = std::min({mMacDone + uint32_t(work.mMac), mPeriods, mPartitions});
        for (uint32_t o = 0; o < mOutputs; ++o) {
            float* acc = mpAccumulators + size_t(o) * m;
            if (mMacDone == 0)
                std::memset(acc, 0, sizeof(float) * m);
            // Inputs repeat over the outputs: 2 inputs feeding 4 outputs are used as 0, 1, 0, 1.
            const uint32_t input = mInputs == 1 ? 0 : o % mInputs;
            const uint32_t irChannel = mIrChannels == 1 ? 0 : o;
            for (uint32_t j = mMacDone; j < end; ++j) {
                // Partition j meets the spectrum from j periods ago. With 4 partitions, mNewest =
                // 1 and j = 3, the slot is (1 + 4 - 3) % 4 = 2.
                const uint32_t slot = (mNewest + mPartitions - j) % mPartitions;
                const float* spectrum = mpRing + (size_t(slot) * mInputs + input) * s;
                const int16_t* record = mpRecords + (size_t(j) * mIrChannels + irChannel) * mRecordLength;
                ComplexMultiplyAccumulate(spectrum, record, acc, s / 2);
            }
        }
        mMacDone += uint32_t(work.mMac);
    }

    for (int32_t i = 0; i < work.mIfft && mIfftDone < mOutputs; ++i, ++mIfftDone)
        FftRealInverse(*mFft.mpInstance, mpAccumulators + size_t(mIfftDone) * m, scratch);

    if (mStep + 1 < mCalls) {
        ++mStep;
    } else {
        // The buffer to play next already holds the tail saved one period earlier, so the new head
        // is added to it. The buffer just played out takes the new tail by overwriting.
        float* playing = mpOutput[mOutputSelect];
        float* next = mpOutput[1 - mOutputSelect];
        for (uint32_t o = 0; o < mOutputs; ++o) {
            const float* acc = mpAccumulators + size_t(o) * m;
            float* head = next + size_t(o) * b;
            for (uint32_t k = 0; k < b; ++k)
                head[k] += acc[k];
            std::memcpy(playing + size_t(o) * b, acc + b, sizeof(float) * b);
        }
        mNewest = (mNewest + 1) % mPartitions;
        mInputSelect ^= 1;
        mOutputSelect ^= 1;
        mStep = mFftDone = mMacDone = mIfftDone = 0;
    }

    // Read after the step or swap above, so a period's last call already plays the first A frames
    // of the new result.
    const float* playing = mpOutput[mOutputSelect];
    for (uint32_t o = 0; o < mOutputs; ++o)
        std::memcpy(out[o], playing + size_t(o) * b + a * mStep, sizeof(float) * a);
}

} // namespace tz::audio::dsp
