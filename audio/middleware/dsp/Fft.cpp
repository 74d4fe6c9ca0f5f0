#include "audio/middleware/dsp/Fft.h"

#include "audio/middleware/codecs/Layer3Lanes.h"
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/ScratchStack.h"

#include "Core/AxlKernel/system/ProcessorLanes.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace tz::audio::dsp {

namespace {

constexpr float kPi = 3.1415927f;

// The lanes of the layer-3 transforms, read over float buffers (the scratch of the stages is
// one): may alias them.
using Lanes = float __attribute__((vector_size(16), may_alias));
using codecs::layer3::LoadLanes;
using codecs::layer3::StoreLanes;

// The twiddle e^(-i 2 pi k / span) (conjugated for the inverse) from the quarter-wave
// tables: entries past a quarter of the span come from the table by symmetry.
inline void Twiddle(const FftInstance& instance, uint32_t k, uint32_t span, bool inverse, float& wr, float& wi)
{
    const uint32_t quarter = span / 4;
    const uint32_t stride = (2 * uint32_t(instance.mSize)) >> __builtin_ctz(span); // span is a power of two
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

// The vectorised form works on eight interleaved eighths: element j of the temporary block
// holds element j of the eight eighths of the bit-reversed array (its real parts in eight
// lanes, then its imaginary parts), so every stage up to span N / 8 runs on the eight eighths
// at once with one twiddle for all lanes; the last three stages, which combine the eighths,
// run on transposed blocks of eight elements with eight consecutive twiddles a lane. The
// same code runs on one eight-lane vector where the processor has AVX and on two four-lane
// halves where it lacks it, lane for lane the same arithmetic: both give the same values bit
// for bit. Each form gives the code its vector and the moves that cross lanes; vectors go by
// reference, whose calling convention does not change between the two.

#define QM_FFT_INLINE __attribute__((always_inline)) inline

struct WideForm
{
    using V = codecs::layer3::WideLanes;
    static QM_FFT_INLINE void Load(V& v, const float* p) { codecs::layer3::LoadWideLanes(v, p); }
    static QM_FFT_INLINE void Store(float* p, const V& v) { codecs::layer3::StoreWideLanes(p, v); }
    static QM_FFT_INLINE void Splat(V& v, float x) { v = V{x, x, x, x, x, x, x, x}; }
    // Eight complex values (low, then high) into their real and imaginary parts, in the lane
    // order 0, 1, 4, 5, 2, 3, 6, 7.
    static QM_FFT_INLINE void Deinterleave(const V& low, const V& high, V& re, V& im)
    {
        re = __builtin_shufflevector(low, high, 0, 2, 8, 10, 4, 6, 12, 14);
        im = __builtin_shufflevector(low, high, 1, 3, 9, 11, 5, 7, 13, 15);
    }
    // Real and imaginary parts in natural lane order into eight complex values.
    static QM_FFT_INLINE void Interleave(const V& re, const V& im, V& low, V& high)
    {
        low = __builtin_shufflevector(re, im, 0, 8, 1, 9, 2, 10, 3, 11);
        high = __builtin_shufflevector(re, im, 4, 12, 5, 13, 6, 14, 7, 15);
    }
    // Deinterleaved lanes back into eight complex values.
    static QM_FFT_INLINE void Reinterleave(const V& re, const V& im, V& low, V& high)
    {
        low = __builtin_shufflevector(re, im, 0, 8, 1, 9, 4, 12, 5, 13);
        high = __builtin_shufflevector(re, im, 2, 10, 3, 11, 6, 14, 7, 15);
    }
    // Lanes in natural order put in the deinterleaving's order (which is its own inverse).
    static QM_FFT_INLINE void InDeinterleavedOrder(V& v) { v = __builtin_shufflevector(v, v, 0, 1, 4, 5, 2, 3, 6, 7); }
    static QM_FFT_INLINE void Reverse(V& v) { v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0); }
    static QM_FFT_INLINE void Transpose(V (&rows)[8]) { codecs::layer3::TransposeWideLanes(rows); }
};

struct HalvesForm
{
    struct V
    {
        Lanes lo, hi;
        V& operator+=(const V& b) { return lo += b.lo, hi += b.hi, *this; }
        V& operator*=(const V& b) { return lo *= b.lo, hi *= b.hi, *this; }
        friend V operator+(const V& a, const V& b) { return {a.lo + b.lo, a.hi + b.hi}; }
        friend V operator-(const V& a, const V& b) { return {a.lo - b.lo, a.hi - b.hi}; }
        friend V operator*(const V& a, const V& b) { return {a.lo * b.lo, a.hi * b.hi}; }
        friend V operator*(const V& a, float b) { return {a.lo * b, a.hi * b}; }
        friend V operator-(const V& a) { return {-a.lo, -a.hi}; }
    };
    static QM_FFT_INLINE void Load(V& v, const float* p) { v = {LoadLanes(p), LoadLanes(p + 4)}; }
    static QM_FFT_INLINE void Store(float* p, const V& v) { StoreLanes(p, v.lo), StoreLanes(p + 4, v.hi); }
    static QM_FFT_INLINE void Splat(V& v, float x) { v = {Splat4(x), Splat4(x)}; }
    static QM_FFT_INLINE void Deinterleave(const V& low, const V& high, V& re, V& im)
    {
        re = {__builtin_shufflevector(low.lo, high.lo, 0, 2, 4, 6), __builtin_shufflevector(low.hi, high.hi, 0, 2, 4, 6)};
        im = {__builtin_shufflevector(low.lo, high.lo, 1, 3, 5, 7), __builtin_shufflevector(low.hi, high.hi, 1, 3, 5, 7)};
    }
    static QM_FFT_INLINE void Interleave(const V& re, const V& im, V& low, V& high)
    {
        low = {__builtin_shufflevector(re.lo, im.lo, 0, 4, 1, 5), __builtin_shufflevector(re.lo, im.lo, 2, 6, 3, 7)};
        high = {__builtin_shufflevector(re.hi, im.hi, 0, 4, 1, 5), __builtin_shufflevector(re.hi, im.hi, 2, 6, 3, 7)};
    }
    static QM_FFT_INLINE void Reinterleave(const V& re, const V& im, V& low, V& high)
    {
        low = {__builtin_shufflevector(re.lo, im.lo, 0, 4, 1, 5), __builtin_shufflevector(re.hi, im.hi, 0, 4, 1, 5)};
        high = {__builtin_shufflevector(re.lo, im.lo, 2, 6, 3, 7), __builtin_shufflevector(re.hi, im.hi, 2, 6, 3, 7)};
    }
    static QM_FFT_INLINE void InDeinterleavedOrder(V& v)
    {
        v = {__builtin_shufflevector(v.lo, v.hi, 0, 1, 4, 5), __builtin_shufflevector(v.lo, v.hi, 2, 3, 6, 7)};
    }
    static QM_FFT_INLINE void Reverse(V& v)
    {
        v = {__builtin_shufflevector(v.hi, v.hi, 3, 2, 1, 0), __builtin_shufflevector(v.lo, v.lo, 3, 2, 1, 0)};
    }
    // Four 4 x 4 blocks transposed, the off-diagonal two trading places.
    static QM_FFT_INLINE void Transpose(V (&rows)[8])
    {
        Lanes a[4], b[4], c[4], d[4];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
            a[r] = rows[r].lo, b[r] = rows[r].hi, c[r] = rows[r + 4].lo, d[r] = rows[r + 4].hi;
        codecs::layer3::TransposeLanes(a);
        codecs::layer3::TransposeLanes(b);
        codecs::layer3::TransposeLanes(c);
        codecs::layer3::TransposeLanes(d);
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
            rows[r] = {a[r], c[r]}, rows[r + 4] = {b[r], d[r]};
    }

private:
    static QM_FFT_INLINE Lanes Splat4(float x) { return Lanes{x, x, x, x}; }
};

template <typename V>
QM_FFT_INLINE void WideButterfly(V& ar, V& ai, V& br, V& bi, const V& r, const V& m)
{
    const V tr = br * r - bi * m;
    const V ti = br * m + bi * r;
    br = ar - tr;
    bi = ai - ti;
    ar += tr;
    ai += ti;
}

// The twiddles as the eighths form reads them, made once a size from the instance's tables
// (the values Twiddle gives) when the first instance of the size is set up: the stages of span s = 8 .. M (M = N / 8) at s / 2 - 4 + k, one
// entry a butterfly index k; then the last three stages, spans 2M, 4M and 8M, at B, B + M and
// B + 3M (B = M - 4), k running over consecutive entries. Real parts, the forward imaginary
// parts, then the inverse ones.
struct TwiddleSet
{
    const float* re;
    const float* im;
};

TwiddleSet EighthsTwiddles(const FftInstance& instance, bool inverse)
{
    static std::once_flag made[kFftMaxLog2 + 1];
    static std::unique_ptr<float[]> tables[kFftMaxLog2 + 1];
    const uint32_t log2 = uint32_t(instance.mLog2);
    const uint32_t m = uint32_t(instance.mSize) / 8;
    const uint32_t entries = 8 * m - 4;
    std::call_once(made[log2], [&] {
        auto table = std::make_unique<float[]>(3 * size_t(entries));
        uint32_t at = 0;
        auto add = [&](uint32_t span) {
            for (uint32_t k = 0; k < span / 2; ++k, ++at) {
                float wr, wi;
                Twiddle(instance, k, span, false, wr, wi);
                table[at] = wr;
                table[entries + at] = wi;
                table[2 * size_t(entries) + at] = -wi;
            }
        };
        for (uint32_t span = 8; span <= 8 * m; span *= 2)
            add(span);
        tables[log2] = std::move(table);
    });
    const float* table = tables[log2].get();
    return {table, table + (inverse ? 2 : 1) * size_t(entries)};
}

#define QM_FFT_SPLAT(name, x)                                                                          \
    typename F::V name;                                                                                \
    F::Splat(name, x)

// The bit-reversed order straight into the eighths, with the stages of span 2 (which carries
// the inverse's scale) and 4 run on each four elements on the way. rev(q N / 8 + j) =
// rev(j) + rev3(q), where rev(j) for j < N / 8 is a multiple of 8: element j of the eighths
// comes from eight neighbours, which the loads leave in the lane order of kEighthRow's inverse.
template <typename F, bool kInverse>
QM_FFT_INLINE void EighthsGather(const FftInstance& instance, const float* data, float* block)
{
    const uint32_t m = uint32_t(instance.mSize) / 8;
    const int32_t* reverse = instance.BitReverse();
    const float scale = 1.0f / float(instance.mSize);
    QM_FFT_SPLAT(s, scale);
    for (uint32_t j = 0; j < m; j += 4) {
        typename F::V re[4], im[4];
#pragma GCC unroll 8
        for (uint32_t e = 0; e < 4; ++e) {
            const float* from = data + 2 * reverse[j + e];
            typename F::V low, high;
            F::Load(low, from);
            F::Load(high, from + 8);
            F::Deinterleave(low, high, re[e], im[e]);
        }
        typename F::V ar = re[0] + re[1], ai = im[0] + im[1], br = re[0] - re[1], bi = im[0] - im[1];
        typename F::V cr = re[2] + re[3], ci = im[2] + im[3], dr = re[2] - re[3], di = im[2] - im[3];
        if constexpr (kInverse) {
            ar *= s, ai *= s, br *= s, bi *= s, cr *= s, ci *= s, dr *= s, di *= s;
        }
        // Span 4: the twiddles 1 and -i (forward) or i (inverse), exactly.
        float* to = block + 16 * j;
        F::Store(to, ar + cr);
        F::Store(to + 8, ai + ci);
        F::Store(to + 32, ar - cr);
        F::Store(to + 40, ai - ci);
        if constexpr (kInverse) {
            F::Store(to + 16, br - di);
            F::Store(to + 24, bi + dr);
            F::Store(to + 48, br + di);
            F::Store(to + 56, bi - dr);
        } else {
            F::Store(to + 16, br + di);
            F::Store(to + 24, bi - dr);
            F::Store(to + 48, br - di);
            F::Store(to + 56, bi + dr);
        }
    }
}

template <typename F>
QM_FFT_INLINE void LoadElement(const float* block, uint32_t j, typename F::V& re, typename F::V& im)
{
    F::Load(re, block + 16 * j);
    F::Load(im, block + 16 * j + 8);
}

template <typename F>
QM_FFT_INLINE void StoreElement(float* block, uint32_t j, const typename F::V& re, const typename F::V& im)
{
    F::Store(block + 16 * j, re);
    F::Store(block + 16 * j + 8, im);
}


// The stage of the given span on the eighths (m elements).
template <typename F>
QM_FFT_INLINE void EighthsStage(float* block, uint32_t m, uint32_t span, const TwiddleSet& w)
{
    const uint32_t half = span / 2;
    const float* wr = w.re + half - 4;
    const float* wi = w.im + half - 4;
    for (uint32_t k = 0; k < half; ++k) {
        QM_FFT_SPLAT(r, wr[k]);
        QM_FFT_SPLAT(i, wi[k]);
        for (uint32_t g = k; g < m; g += span) {
            typename F::V ar, ai, br, bi;
            LoadElement<F>(block, g, ar, ai);
            LoadElement<F>(block, g + half, br, bi);
            WideButterfly(ar, ai, br, bi, r, i);
            StoreElement<F>(block, g, ar, ai);
            StoreElement<F>(block, g + half, br, bi);
        }
    }
}

// The stages of spans span and 2 span in one pass: each group of 2 span elements holds two
// groups of the first stage, whose butterflies k feed the second stage's butterflies k and
// k + span / 2. The butterflies are those of two single stages, in another order.
template <typename F>
QM_FFT_INLINE void EighthsStagePair(float* block, uint32_t m, uint32_t span, const TwiddleSet& w)
{
    const uint32_t half = span / 2;
    const float* r1 = w.re + half - 4;
    const float* i1 = w.im + half - 4;
    const float* r2 = w.re + span - 4;
    const float* i2 = w.im + span - 4;
    for (uint32_t k = 0; k < half; ++k) {
        QM_FFT_SPLAT(r, r1[k]);
        QM_FFT_SPLAT(i, i1[k]);
        QM_FFT_SPLAT(r0, r2[k]);
        QM_FFT_SPLAT(i0, i2[k]);
        QM_FFT_SPLAT(r3, r2[k + half]);
        QM_FFT_SPLAT(i3, i2[k + half]);
        for (uint32_t g = k; g < m; g += 2 * span) {
            typename F::V ar, ai, br, bi, cr, ci, dr, di;
            LoadElement<F>(block, g, ar, ai);
            LoadElement<F>(block, g + half, br, bi);
            LoadElement<F>(block, g + span, cr, ci);
            LoadElement<F>(block, g + span + half, dr, di);
            WideButterfly(ar, ai, br, bi, r, i);
            WideButterfly(cr, ci, dr, di, r, i);
            WideButterfly(ar, ai, cr, ci, r0, i0);
            WideButterfly(br, bi, dr, di, r3, i3);
            StoreElement<F>(block, g, ar, ai);
            StoreElement<F>(block, g + half, br, bi);
            StoreElement<F>(block, g + span, cr, ci);
            StoreElement<F>(block, g + span + half, dr, di);
        }
    }
}

// The row of eighth q in a transposed block (the inverse of the gather's lane order).
constexpr uint32_t kEighthRow[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// The stages of spans 2M, 4M and 8M, eight elements at a time: transposed, row kEighthRow[q]
// holds elements j .. j + 7 of eighth q, whose butterflies take twiddles k = j .. j + 7 (plus
// M or a multiple of it); the results go back to data in natural order.
template <typename F>
QM_FFT_INLINE void EighthsLast(const float* block, float* data, uint32_t m, const TwiddleSet& w)
{
    const float* wr = w.re + m - 4;
    const float* wi = w.im + m - 4;
    for (uint32_t j = 0; j < m; j += 8) {
        typename F::V re[8], im[8];
#pragma GCC unroll 8
        for (uint32_t e = 0; e < 8; ++e)
            LoadElement<F>(block, j + e, re[e], im[e]);
        F::Transpose(re);
        F::Transpose(im);
        typename F::V xr[8], xi[8];
#pragma GCC unroll 8
        for (uint32_t q = 0; q < 8; ++q)
            xr[q] = re[kEighthRow[q]], xi[q] = im[kEighthRow[q]];
        typename F::V r, i;
        F::Load(r, wr + j);
        F::Load(i, wi + j);
#pragma GCC unroll 8
        for (uint32_t q = 0; q < 8; q += 2)
            WideButterfly(xr[q], xi[q], xr[q + 1], xi[q + 1], r, i);
#pragma GCC unroll 8
        for (uint32_t q : {0u, 1u, 4u, 5u}) {
            const uint32_t k = m + (q & 1) * m + j;
            F::Load(r, wr + k);
            F::Load(i, wi + k);
            WideButterfly(xr[q], xi[q], xr[q + 2], xi[q + 2], r, i);
        }
#pragma GCC unroll 8
        for (uint32_t q = 0; q < 4; ++q) {
            const uint32_t k = 3 * m + q * m + j;
            F::Load(r, wr + k);
            F::Load(i, wi + k);
            WideButterfly(xr[q], xi[q], xr[q + 4], xi[q + 4], r, i);
        }
#pragma GCC unroll 8
        for (uint32_t q = 0; q < 8; ++q) {
            float* to = data + 2 * (q * m + j);
            typename F::V low, high;
            F::Interleave(xr[q], xi[q], low, high);
            F::Store(to, low);
            F::Store(to + 8, high);
        }
    }
}

template <typename F>
QM_FFT_INLINE void EighthsForm(const FftInstance& instance, float* data, bool inverse, float* block)
{
    const uint32_t m = uint32_t(instance.mSize) / 8;
    const TwiddleSet w = EighthsTwiddles(instance, inverse);
    if (inverse)
        EighthsGather<F, true>(instance, data, block);
    else
        EighthsGather<F, false>(instance, data, block);
    uint32_t span = 8;
    for (; 2 * span <= m; span *= 4)
        EighthsStagePair<F>(block, m, span, w);
    if (span <= m)
        EighthsStage<F>(block, m, span, w);
    EighthsLast<F>(block, data, m, w);
}

#undef QM_FFT_SPLAT

__attribute__((target("avx"))) void EighthsWide(const FftInstance& instance, float* data, bool inverse, float* block)
{
    EighthsForm<WideForm>(instance, data, inverse, block);
}

void EighthsHalves(const FftInstance& instance, float* data, bool inverse, float* block)
{
    EighthsForm<HalvesForm>(instance, data, inverse, block);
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
    // The eighths form's table of this size is made here, at set-up, rather than by the first
    // transform on the mixing thread.
    if (uint32_t(n) >= kFftVectorMinimum)
        EighthsTwiddles(*instance, false);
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
    if (Zo::StdC::HasEightFloatLanes())
        EighthsWide(instance, data, inverse, temporary);
    else
        EighthsHalves(instance, data, inverse, temporary);
}

void FftComplexVectorFourLanes(const FftInstance& instance, float* data, bool inverse, float* temporary)
{
    EighthsHalves(instance, data, inverse, temporary);
}

void FftComplexForward(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    Complex(instance, data, false, scratch);
}

void FftComplexInverse(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    Complex(instance, data, true, scratch);
}

namespace {

// The split of the real forward transform for k and N - k. T is float or a form's vector of
// k's.
template <typename T>
QM_FFT_INLINE void Split(const T& c, const T& s, T& xr, T& xi, T& yr, T& yi)
{
    const T sumRe = xr + yr, difRe = xr - yr;
    const T sumIm = xi + yi, difIm = xi - yi;
    xr = (sumRe + c * sumIm - s * difRe) * 0.5f;
    xi = (difIm - c * difRe - s * sumIm) * 0.5f;
    yr = (sumRe + s * difRe - c * sumIm) * 0.5f;
    yi = (-difIm - c * difRe - s * sumIm) * 0.5f;
}

// The merge of the real inverse transform for k and N - k.
template <typename T>
QM_FFT_INLINE void Merge(const T& c, const T& s, T& xr, T& xi, T& yr, T& yi)
{
    const T sumRe = xr + yr, difRe = xr - yr;
    const T sumIm = xi + yi, difIm = xi - yi;
    xr = sumRe - s * difRe - c * sumIm;
    xi = c * difRe + difIm - s * sumIm;
    yr = sumRe + s * difRe + c * sumIm;
    yi = c * difRe - difIm - s * sumIm;
}

// The pairs k .. k + 7 and N - k - 7 .. N - k, eight at a time from k while they stay below
// N / 2; k is left at the first pair not done. Lane e of the first side holds k + order(e)
// (the deinterleaving's lane order), so the second side's lanes are reversed to hold its
// partner N - k - order(e), and the tables' entries are put in the same order.
template <typename F, bool kSplit>
QM_FFT_INLINE void MirroredEights(const FftInstance& instance, float* data, uint32_t& k)
{
    const uint32_t n = uint32_t(instance.mSize);
    const float* cosine = instance.Cosine();
    const float* sine = instance.Sine();
    for (; k + 8 <= n / 2; k += 8) {
        typename F::V xr, xi, yr, yi, low, high, c, s;
        float* x = data + 2 * k;
        float* y = data + 2 * (n - k - 7);
        F::Load(low, x);
        F::Load(high, x + 8);
        F::Deinterleave(low, high, xr, xi);
        F::Load(low, y);
        F::Load(high, y + 8);
        F::Deinterleave(low, high, yr, yi);
        F::Reverse(yr);
        F::Reverse(yi);
        F::Load(c, cosine + k);
        F::Load(s, sine + k);
        F::InDeinterleavedOrder(c);
        F::InDeinterleavedOrder(s);
        if constexpr (kSplit)
            Split(c, s, xr, xi, yr, yi);
        else
            Merge(c, s, xr, xi, yr, yi);
        F::Reinterleave(xr, xi, low, high);
        F::Store(x, low);
        F::Store(x + 8, high);
        F::Reverse(yr);
        F::Reverse(yi);
        F::Reinterleave(yr, yi, low, high);
        F::Store(y, low);
        F::Store(y + 8, high);
    }
}

template <bool kSplit>
__attribute__((target("avx"))) void MirroredEightsWide(const FftInstance& instance, float* data, uint32_t& k)
{
    MirroredEights<WideForm, kSplit>(instance, data, k);
}

template <bool kSplit>
void MirroredEightsHalves(const FftInstance& instance, float* data, uint32_t& k)
{
    MirroredEights<HalvesForm, kSplit>(instance, data, k);
}

// For k = 0 .. N / 2: the pairs k and N - k meet only at k = N / 2 (where the second result
// is the one kept), so the pairs below N / 2 go eight at a time.
template <bool kSplit>
void MirroredPass(const FftInstance& instance, float* data, bool eightLanes)
{
    const uint32_t n = uint32_t(instance.mSize);
    const float* cosine = instance.Cosine();
    const float* sine = instance.Sine();
    auto one = [&](uint32_t k) {
        float* x = data + 2 * k;
        float* y = data + 2 * (n - k);
        float xr = x[0], xi = x[1], yr = y[0], yi = y[1];
        if constexpr (kSplit)
            Split(cosine[k], sine[k], xr, xi, yr, yi);
        else
            Merge(cosine[k], sine[k], xr, xi, yr, yi);
        x[0] = xr, x[1] = xi;
        y[0] = yr, y[1] = yi;
    };
    one(0);
    uint32_t k = 1;
    if (eightLanes)
        MirroredEightsWide<kSplit>(instance, data, k);
    else
        MirroredEightsHalves<kSplit>(instance, data, k);
    for (; k <= n / 2; ++k)
        one(k);
}

} // namespace

void FftRealForward(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    const uint32_t n = uint32_t(instance.mSize);
    Complex(instance, data, false, scratch);
    data[2 * n] = data[0];
    data[2 * n + 1] = data[1];
    MirroredPass<true>(instance, data, Zo::StdC::HasEightFloatLanes());
}

void FftRealInverse(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    MirroredPass<false>(instance, data, Zo::StdC::HasEightFloatLanes());
    Complex(instance, data, true, scratch);
}

void FftRealForwardFourLanes(const FftInstance& instance, float* data, float* temporary)
{
    const uint32_t n = uint32_t(instance.mSize);
    FftComplexVectorFourLanes(instance, data, false, temporary);
    data[2 * n] = data[0];
    data[2 * n + 1] = data[1];
    MirroredPass<true>(instance, data, false);
}

void FftRealInverseFourLanes(const FftInstance& instance, float* data, float* temporary)
{
    MirroredPass<false>(instance, data, false);
    FftComplexVectorFourLanes(instance, data, true, temporary);
}

#undef QM_FFT_INLINE

} // namespace tz::audio::dsp
