#include "audio/middleware/dsp/Fft.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/ScratchStack.h"

#include <cmath>
#include <utility>

namespace tz::audio::dsp {

namespace {

constexpr float kPi = 3.1415927f;

using Lanes = float __attribute__((vector_size(16), may_alias));

// The twiddle e^(-i 2 pi k / span) (conjugated for the inverse) from the quarter-wave
// tables: entries past a quarter of the span come from the table by symmetry.
inline void Twiddle(const FftInstance& instance, uint32_t k, uint32_t span, bool inverse, float& wr, float& wi)
{
    const uint32_t quarter = span / 4;
    const uint32_t stride = 2 * uint32_t(instance.mSize) / span;
    float c, s;
    if (k <= quarter) {
        c = instance.Cosine()[k * stride];
        s = instance.Sine()[k * stride];
    } else {
        const uint32_t j = (k - quarter) * stride;
        c = -instance.Sine()[j];
        s = instance.Cosine()[j];
    }
    wr = c;
    wi = inverse ? s : -s;
}

void Permute(const FftInstance& instance, float* data)
{
    const int32_t* reverse = instance.BitReverse();
    for (int32_t i = 0; i < instance.mSize; ++i) {
        const int32_t r = reverse[i];
        if (i < r) {
            std::swap(data[2 * i], data[2 * r]);
            std::swap(data[2 * i + 1], data[2 * r + 1]);
        }
    }
}

// Stages of span first..last (powers of two, first >= 2) over count complex values; the
// span-2 stage carries the scale.
void ScalarStages(const FftInstance& instance, float* data, uint32_t count, uint32_t first, uint32_t last,
                  bool inverse, float scale)
{
    for (uint32_t span = first; span <= last; span *= 2) {
        if (span == 2) {
            for (uint32_t i = 0; i < 2 * count; i += 4) {
                const float ar = data[i], ai = data[i + 1], br = data[i + 2], bi = data[i + 3];
                data[i] = (ar + br) * scale;
                data[i + 1] = (ai + bi) * scale;
                data[i + 2] = (ar - br) * scale;
                data[i + 3] = (ai - bi) * scale;
            }
            continue;
        }
        const uint32_t half = span / 2;
        for (uint32_t k = 0; k < half; ++k) {
            float wr, wi;
            Twiddle(instance, k, span, inverse, wr, wi);
            for (uint32_t g = 0; g < count; g += span) {
                float* a = data + 2 * (g + k);
                float* b = data + 2 * (g + k + half);
                const float tr = b[0] * wr - b[1] * wi;
                const float ti = b[0] * wi + b[1] * wr;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

// The same stages on four interleaved quarters: element i of the block holds the real parts
// of element i of the four quarters, then their imaginary parts.
void VectorStages(const FftInstance& instance, float* block, uint32_t count, uint32_t last, bool inverse,
                  float scale)
{
    Lanes* v = reinterpret_cast<Lanes*>(block);
    const Lanes s = {scale, scale, scale, scale};
    for (uint32_t i = 0; i < count; i += 2) {
        const Lanes ar = v[2 * i], ai = v[2 * i + 1], br = v[2 * i + 2], bi = v[2 * i + 3];
        v[2 * i] = (ar + br) * s;
        v[2 * i + 1] = (ai + bi) * s;
        v[2 * i + 2] = (ar - br) * s;
        v[2 * i + 3] = (ai - bi) * s;
    }
    for (uint32_t span = 4; span <= last; span *= 2) {
        const uint32_t half = span / 2;
        for (uint32_t k = 0; k < half; ++k) {
            float wr, wi;
            Twiddle(instance, k, span, inverse, wr, wi);
            const Lanes r = {wr, wr, wr, wr};
            const Lanes m = {wi, wi, wi, wi};
            for (uint32_t g = 0; g < count; g += span) {
                Lanes* a = v + 2 * (g + k);
                Lanes* b = v + 2 * (g + k + half);
                const Lanes tr = b[0] * r - b[1] * m;
                const Lanes ti = b[0] * m + b[1] * r;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

void Complex(const FftInstance& instance, float* data, bool inverse, core::ScratchStack* scratch)
{
    const uint32_t n = uint32_t(instance.mSize);
    if (scratch && n >= kFftVectorMinimum) {
        if (void* temporary = scratch->Reserve(n * 2 * sizeof(float))) {
            FftComplexVector(instance, data, inverse, static_cast<float*>(temporary));
            scratch->Return(temporary);
            return;
        }
    }
    FftComplexScalar(instance, data, inverse);
}

} // namespace

int32_t CreateFftInstance(core::AudioAllocator& allocator, uint32_t log2Size, bool complex, FftBlock* block)
{
    *block = {};
    const uint32_t log2 = complex ? log2Size : log2Size - 1;
    if (log2Size == 0 || log2 == 0 || log2 > kFftMaxLog2)
        return -1;
    const uint32_t n = 1u << log2;
    const uint32_t bytes = FftBlockBytes(n);
    void* memory = allocator.Alloc(bytes, "FFT instance", 1, 128, 0);
    if (!memory)
        return -1;
    auto* instance = static_cast<FftInstance*>(memory);
    const int32_t twiddles = int32_t(n / 2 + 1);
    instance->mLog2 = int32_t(log2);
    instance->mTwiddles = twiddles;
    instance->mSize = int32_t(n);
    instance->mCosineOffset = 24;
    instance->mSineOffset = 24 + 4 * twiddles;
    instance->mBitReverseOffset = 24 + 8 * twiddles;
    *block = {instance, bytes};
    return 0;
}

int32_t InitFftInstance(FftInstance* instance)
{
    const int32_t n = instance->mSize;
    auto* cosine = const_cast<float*>(instance->Cosine());
    auto* sine = const_cast<float*>(instance->Sine());
    auto* reverse = const_cast<int32_t*>(instance->BitReverse());
    for (int32_t j = 0; j < instance->mTwiddles; ++j) {
        const float angle = float(j) * kPi / float(n);
        cosine[j] = std::cos(angle);
        sine[j] = std::sin(angle);
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t r = 0;
        for (int32_t b = 0; b < instance->mLog2; ++b)
            r |= ((i >> b) & 1) << (instance->mLog2 - 1 - b);
        reverse[i] = r;
    }
    reverse[n] = n;
    reverse[n + 1] = n + 1;
    return 0;
}

int32_t DestroyFftInstance(core::AudioAllocator& allocator, FftBlock* block)
{
    if (block->mpInstance)
        allocator.Free(block->mpInstance, 0);
    *block = {};
    return 0;
}

void FftComplexScalar(const FftInstance& instance, float* data, bool inverse)
{
    const uint32_t n = uint32_t(instance.mSize);
    Permute(instance, data);
    ScalarStages(instance, data, n, 2, n, inverse, inverse ? 1.0f / float(n) : 1.0f);
}

void FftComplexVector(const FftInstance& instance, float* data, bool inverse, float* temporary)
{
    const uint32_t n = uint32_t(instance.mSize);
    const uint32_t quarter = n / 4;
    Permute(instance, data);
    for (uint32_t i = 0; i < quarter; ++i)
        for (uint32_t q = 0; q < 4; ++q) {
            temporary[8 * i + q] = data[2 * (q * quarter + i)];
            temporary[8 * i + 4 + q] = data[2 * (q * quarter + i) + 1];
        }
    VectorStages(instance, temporary, quarter, quarter, inverse, inverse ? 1.0f / float(n) : 1.0f);
    for (uint32_t i = 0; i < quarter; ++i)
        for (uint32_t q = 0; q < 4; ++q) {
            data[2 * (q * quarter + i)] = temporary[8 * i + q];
            data[2 * (q * quarter + i) + 1] = temporary[8 * i + 4 + q];
        }
    ScalarStages(instance, data, n, n / 2, n, inverse, 1.0f);
}

void FftComplexForward(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    Complex(instance, data, false, scratch);
}

void FftComplexInverse(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    Complex(instance, data, true, scratch);
}

void FftRealForward(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    const uint32_t n = uint32_t(instance.mSize);
    Complex(instance, data, false, scratch);
    data[2 * n] = data[0];
    data[2 * n + 1] = data[1];
    const float* cosine = instance.Cosine();
    const float* sine = instance.Sine();
    for (uint32_t k = 0; k <= n / 2; ++k) {
        const float c = cosine[k], s = sine[k];
        float* x = data + 2 * k;
        float* y = data + 2 * (n - k);
        const float sumRe = x[0] + y[0], difRe = x[0] - y[0];
        const float sumIm = x[1] + y[1], difIm = x[1] - y[1];
        x[0] = (sumRe + c * sumIm - s * difRe) * 0.5f;
        x[1] = (difIm - c * difRe - s * sumIm) * 0.5f;
        y[0] = (sumRe + s * difRe - c * sumIm) * 0.5f;
        y[1] = (-difIm - c * difRe - s * sumIm) * 0.5f;
    }
}

void FftRealInverse(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    const uint32_t n = uint32_t(instance.mSize);
    const float* cosine = instance.Cosine();
    const float* sine = instance.Sine();
    for (uint32_t k = 0; k <= n / 2; ++k) {
        const float c = cosine[k], s = sine[k];
        float* x = data + 2 * k;
        float* y = data + 2 * (n - k);
        const float sumRe = x[0] + y[0], difRe = x[0] - y[0];
        const float sumIm = x[1] + y[1], difIm = x[1] - y[1];
        x[0] = sumRe - s * difRe - c * sumIm;
        x[1] = c * difRe + difIm - s * sumIm;
        y[0] = sumRe + s * difRe + c * sumIm;
        y[1] = c * difRe - difIm - s * sumIm;
    }
    Complex(instance, data, true, scratch);
}

} // namespace tz::audio::dsp
