#pragma once
// Radix-2 decimation-in-time FFT on single-precision complex data (interleaved re, im),
// driven by a self-relative instance block: six 32-bit words, the quarter-wave cosine and
// sine tables and the bit-reversal table. A real signal of 2N samples is transformed through
// an N-point complex transform and a split (forward) or merge (inverse) pass.

#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
class ScratchStack;
} // namespace tz::audio::core

namespace tz::audio::dsp {

// The head of the instance block; the tables follow it in the same block.
struct FftInstance
{
    int32_t mLog2;             // L = log2 N
    int32_t mTwiddles;         // T = N / 2 + 1
    int32_t mSize;             // N, complex transform size
    int32_t mCosineOffset;     // bytes from the block start: 24
    int32_t mSineOffset;       // 24 + 4T
    int32_t mBitReverseOffset; // 24 + 8T, N + 2 words

    const float* Cosine() const { return reinterpret_cast<const float*>(Base() + mCosineOffset); }
    const float* Sine() const { return reinterpret_cast<const float*>(Base() + mSineOffset); }
    const int32_t* BitReverse() const { return reinterpret_cast<const int32_t*>(Base() + mBitReverseOffset); }

private:
    const uint8_t* Base() const { return reinterpret_cast<const uint8_t*>(this); }
};
static_assert(sizeof(FftInstance) == 24);

struct FftBlock
{
    FftInstance* mpInstance = nullptr;
    uint32_t mBytes = 0;
};

// Smallest complex size the vectorised form handles.
inline constexpr uint32_t kFftVectorMinimum = 64;
// Largest log2 size accepted by the creator.
inline constexpr uint32_t kFftMaxLog2 = 20;

// Allocates the block ("FFT instance", 128-byte aligned) and fills its head: a real
// transform of 2^log2Size samples (N = 2^(log2Size - 1)) or, with complex set, a complex
// transform of N = 2^log2Size points. 0, or -1 and {null, 0} when the size is out of range
// or the allocation fails.
int32_t CreateFftInstance(core::AudioAllocator& allocator, uint32_t log2Size, bool complex, FftBlock* block);
// Fills the tables; 0.
int32_t InitFftInstance(FftInstance* instance);
// Frees the block and empties the pair; 0.
int32_t DestroyFftInstance(core::AudioAllocator& allocator, FftBlock* block);
// Bytes of the block for complex size n.
constexpr uint32_t FftBlockBytes(uint32_t n) { return 4 * (n + 2 * (n / 2 + 1) + 8); }

// In place on N complex values: forward unscaled with kernel e^(-2 pi i n k / N); inverse
// with e^(+2 pi i n k / N), scaled by 1 / N. With a scratch stack the vectorised form runs
// (N >= 64) in a temporary block taken from it; without one, or when it is full, the
// scalar form runs: both give the same results to float rounding.
void FftComplexForward(const FftInstance& instance, float* data, core::ScratchStack* scratch = nullptr);
void FftComplexInverse(const FftInstance& instance, float* data, core::ScratchStack* scratch = nullptr);
// 2N real samples in, the half spectrum X[0..N] out (2N + 2 floats), unscaled.
void FftRealForward(const FftInstance& instance, float* data, core::ScratchStack* scratch = nullptr);
// The half spectrum in, 2N real samples out; forward then inverse returns twice the input.
void FftRealInverse(const FftInstance& instance, float* data, core::ScratchStack* scratch = nullptr);

// The two forms on their own. The vectorised form needs N >= 64 and a temporary block of N
// complex values, 16-byte aligned.
void FftComplexScalar(const FftInstance& instance, float* data, bool inverse);
// The vectorised form runs on eight lanes where the processor has AVX, with the same arithmetic
// as on two halves of four; FftComplexVectorFourLanes is the form of the processors that lack
// it. The real transforms' split and merge choose alike.
void FftComplexVector(const FftInstance& instance, float* data, bool inverse, float* temporary);
void FftComplexVectorFourLanes(const FftInstance& instance, float* data, bool inverse, float* temporary);
// The real transforms wholly on the four-lane form (vectorised complex transform, split and
// merge), with the same needs as FftComplexVectorFourLanes.
void FftRealForwardFourLanes(const FftInstance& instance, float* data, float* temporary);
void FftRealInverseFourLanes(const FftInstance& instance, float* data, float* temporary);

} // namespace tz::audio::dsp
