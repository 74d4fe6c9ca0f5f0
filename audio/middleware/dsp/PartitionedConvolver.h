#pragma once
// Uniformly partitioned overlap-add convolution in the frequency domain. The impulse response
// comes as partition spectra (16-bit values with a divisor per record, big-endian until
// converted in place one partition per period); each input period of B samples is
// transformed once, multiplied with every partition spectrum against the matching older
// input spectrum, summed and transformed back. The work of one period is spread over the
// K = B / A calls of that period by a schedule fixed at set-up.

#include "audio/middleware/dsp/Fft.h"

#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
class ScratchStack;
} // namespace tz::audio::core

namespace tz::audio::dsp {

class PartitionedConvolver
{
public:
    static constexpr uint32_t kFramesPerCall = 256;
    static constexpr uint32_t kMaxChannels = 64;
    // Values of a record before its spectrum: the divisor, then seven reserved.
    static constexpr uint32_t kRecordHead = 8;

    struct ScheduleEntry
    {
        int32_t mMac;
        int32_t mFft;
        int32_t mIfft;
    };
    static_assert(sizeof(ScheduleEntry) == 12);

    // What the impulse response brings; the caller has checked it (see the plug-in).
    struct Layout
    {
        uint32_t mPartitionLength; // B: a power of two, a multiple of A
        uint32_t mRetainedBins;    // at most B
        uint32_t mSpectrumValues;  // S: even, at most 2B + 2
        uint32_t mIrChannels;      // G: 1 or the output count
        uint32_t mIrLength;        // at least 1
    };

    // Bytes of the buffer block for these sizes (64-bit: a hostile size cannot wrap).
    static uint64_t BufferBytes(uint32_t inputs, uint32_t outputs, const Layout& layout);

    void SetChannels(uint32_t inputs, uint32_t outputs)
    {
        mInputs = inputs;
        mOutputs = outputs;
    }
    // Sizes the convolver, allocates "Reverb IR Buffer" and the FFT instance and builds the
    // schedule; records are the partition records in the IR file. False (and nothing held)
    // when an allocation fails.
    bool SetUp(core::AudioAllocator& allocator, const Layout& layout, int16_t* records);
    // Frees the block and the FFT instance and clears the counters.
    void Reset(core::AudioAllocator& allocator);
    bool IsSetUp() const { return mpBlock != nullptr; }

    // One call: A frames per input channel in, A frames per output channel out. progress is
    // the IR file's big-endian progress word of the byte-order conversion.
    void Process(const float* const* in, float* const* out, uint8_t* progress, core::ScratchStack* scratch);

    // acc += X * (H / D) over count complex values; record starts with the divisor D.
    static void ComplexMultiplyAccumulate(const float* spectrum, const int16_t* record, float* acc, uint32_t count);
    static void SwapPartitionBytes(int16_t* values, uint32_t count);

    // The schedule of K entries balancing the transforms and the partitions over the calls.
    void BuildSchedule();

    uint32_t mInputs = 0;
    uint32_t mOutputs = 0;
    uint32_t mFrames = kFramesPerCall; // A
    uint32_t mPartitionLength = 0;     // B
    uint32_t mPartitions = 0;          // F
    uint32_t mLastPartitionLength = 0;
    uint32_t mStride = 0;              // M
    uint32_t mCalls = 0;               // K
    uint32_t mSpectrumValues = 0;      // S
    uint32_t mRecordLength = 0;        // S + 8
    uint32_t mIrChannels = 0;          // G
    float mDroppedPercent = 0.0f;      // P
    int16_t* mpRecords = nullptr;
    void* mpBlock = nullptr;
    uint64_t mBlockBytes = 0;
    float* mpInput[2] = {};
    float* mpRing = nullptr;
    float* mpAccumulators = nullptr;
    float* mpOutput[2] = {};
    ScheduleEntry* mpSchedule = nullptr;
    FftBlock mFft;

    uint32_t mStep = 0;
    uint32_t mFftDone = 0;
    uint32_t mMacDone = 0;
    uint32_t mIfftDone = 0;
    uint32_t mPeriods = 0;
    uint32_t mNewest = 0;
    uint8_t mStarted = 0;
    uint8_t mInputSelect = 0;  // the buffer collecting the current period
    uint8_t mOutputSelect = 0; // the buffer being played

private:
    void UpdateProgress(uint8_t* progress);
};

} // namespace tz::audio::dsp
