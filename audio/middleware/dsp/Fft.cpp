#include "audio/middleware/dsp/Fft.h"

#include "audio/middleware/codecs/Layer3Lanes.h"
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/ScratchStack.h"

#include "Core/AxlKernel/system/ProcessorLanes.h"

#include <cmath>
#include <cstring>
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

// The twiddles of span N / 2 (table stride 4) for k .. k + 3 as Twiddle gives them, one a lane;
// sign is -1 for the forward transform, 1 for the inverse.
inline void HalfSpanTwiddles(const FftInstance& instance, uint32_t k, Lanes sign, bool inverse, Lanes& wr,
                             Lanes& wi)
{
    const uint32_t n = uint32_t(instance.mSize);
    const uint32_t quarter = n / 8;
    const float* cosine = instance.Cosine();
    const float* sine = instance.Sine();
    if (k + 3 <= quarter) {
        const float* c = cosine + 4 * k;
        const float* s = sine + 4 * k;
        wr = Lanes{c[0], c[4], c[8], c[12]};
        wi = sign * Lanes{s[0], s[4], s[8], s[12]};
    } else if (k > quarter) {
        const float* c = cosine + 4 * (k - quarter);
        const float* s = sine + 4 * (k - quarter);
        wr = -Lanes{s[0], s[4], s[8], s[12]};
        wi = sign * Lanes{c[0], c[4], c[8], c[12]};
    } else {
        for (uint32_t e = 0; e < 4; ++e) {
            float r, m;
            Twiddle(instance, k + e, n / 2, inverse, r, m);
            wr[e] = r;
            wi[e] = m;
        }
    }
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

// The butterfly a + w b, a - w b on four lanes at once.
inline void Butterfly(Lanes& ar, Lanes& ai, Lanes& br, Lanes& bi, Lanes r, Lanes m)
{
    const Lanes tr = br * r - bi * m;
    const Lanes ti = br * m + bi * r;
    br = ar - tr;
    bi = ai - ti;
    ar += tr;
    ai += ti;
}

inline Lanes Splat(float x)
{
    return Lanes{x, x, x, x};
}

// The stage loops below run on four lanes, or on eight where the processor has AVX: an element
// of the block is its real lanes and its imaginary lanes, and each form gives the loops its
// element, its twiddle and its butterfly. On eight lanes one register holds the element, and
// t = w b is b wr + swapped(b) (-wi, wi): the four-lane arithmetic term for term (a + (-x) is
// a - x, and the sum's terms commute).
struct FourLanes
{
    struct Element
    {
        Lanes re, im;
    };
    struct Weight
    {
        Lanes r, m;
    };
    static Element Get(const Lanes* p) { return {p[0], p[1]}; }
    static void Put(Lanes* p, const Element& x) { p[0] = x.re, p[1] = x.im; }
    static Weight Twiddle(const FftInstance& instance, uint32_t k, uint32_t span, bool inverse)
    {
        float wr, wi;
        dsp::Twiddle(instance, k, span, inverse, wr, wi);
        return {Splat(wr), Splat(wi)};
    }
    static void Butterfly(Element& a, Element& b, const Weight& w) { dsp::Butterfly(a.re, a.im, b.re, b.im, w.r, w.m); }
};

using Wide = float __attribute__((vector_size(32), may_alias));

struct EightLanes
{
    struct Element
    {
        Wide x;
    };
    struct Weight
    {
        Wide r, m;
    };
    static Element Get(const Lanes* p)
    {
        Element e;
        std::memcpy(&e.x, p, sizeof(e.x));
        return e;
    }
    static void Put(Lanes* p, const Element& e) { std::memcpy(p, &e.x, sizeof(e.x)); }
    static Weight Twiddle(const FftInstance& instance, uint32_t k, uint32_t span, bool inverse)
    {
        float wr, wi;
        dsp::Twiddle(instance, k, span, inverse, wr, wi);
        return {Wide{wr, wr, wr, wr, wr, wr, wr, wr}, Wide{-wi, -wi, -wi, -wi, wi, wi, wi, wi}};
    }
    static void Butterfly(Element& a, Element& b, const Weight& w)
    {
        const Wide t = b.x * w.r + __builtin_shufflevector(b.x, b.x, 4, 5, 6, 7, 0, 1, 2, 3) * w.m;
        b.x = a.x - t;
        a.x += t;
    }
};

// One stage of the given span on the interleaved quarters (count elements).
template <typename Form>
__attribute__((always_inline)) inline void StageLoop(const FftInstance& instance, Lanes* v, uint32_t count,
                                                     uint32_t span, bool inverse)
{
    const uint32_t half = span / 2;
    for (uint32_t k = 0; k < half; ++k) {
        const typename Form::Weight w = Form::Twiddle(instance, k, span, inverse);
        for (uint32_t g = 0; g < count; g += span) {
            Lanes* a = v + 2 * (g + k);
            Lanes* b = v + 2 * (g + k + half);
            typename Form::Element x = Form::Get(a), y = Form::Get(b);
            Form::Butterfly(x, y, w);
            Form::Put(a, x);
            Form::Put(b, y);
        }
    }
}

// The stages of spans span and 2 span in one pass: each group of 2 span elements holds two
// groups of the first stage, whose butterflies k feed the second stage's butterflies k and
// k + span / 2. The butterflies are those of two single stages, in another order.
template <typename Form>
__attribute__((always_inline)) inline void StagePairLoop(const FftInstance& instance, Lanes* v, uint32_t count,
                                                         uint32_t span, bool inverse)
{
    const uint32_t half = span / 2;
    for (uint32_t k = 0; k < half; ++k) {
        const typename Form::Weight w = Form::Twiddle(instance, k, span, inverse);
        const typename Form::Weight w0 = Form::Twiddle(instance, k, 2 * span, inverse);
        const typename Form::Weight w1 = Form::Twiddle(instance, k + half, 2 * span, inverse);
        for (uint32_t g = 0; g < count; g += 2 * span) {
            Lanes* e0 = v + 2 * (g + k);
            Lanes* e1 = e0 + 2 * half;
            Lanes* e2 = e0 + 2 * span;
            Lanes* e3 = e2 + 2 * half;
            typename Form::Element a = Form::Get(e0), b = Form::Get(e1), c = Form::Get(e2), d = Form::Get(e3);
            Form::Butterfly(a, b, w);
            Form::Butterfly(c, d, w);
            Form::Butterfly(a, c, w0);
            Form::Butterfly(b, d, w1);
            Form::Put(e0, a);
            Form::Put(e1, b);
            Form::Put(e2, c);
            Form::Put(e3, d);
        }
    }
}

void VectorStage(const FftInstance& instance, Lanes* v, uint32_t count, uint32_t span, bool inverse)
{
    StageLoop<FourLanes>(instance, v, count, span, inverse);
}

void VectorStagePair(const FftInstance& instance, Lanes* v, uint32_t count, uint32_t span, bool inverse)
{
    StagePairLoop<FourLanes>(instance, v, count, span, inverse);
}

__attribute__((target("avx"))) void VectorStageWide(const FftInstance& instance, Lanes* v, uint32_t count,
                                                      uint32_t span, bool inverse)
{
    StageLoop<EightLanes>(instance, v, count, span, inverse);
}

__attribute__((target("avx"))) void VectorStagePairWide(const FftInstance& instance, Lanes* v, uint32_t count,
                                                          uint32_t span, bool inverse)
{
    StagePairLoop<EightLanes>(instance, v, count, span, inverse);
}

// The bit-reversed order straight into four interleaved quarters (element i of the block holds
// the real parts of element i of the four quarters, then their imaginary parts; the reversal is
// its own inverse, so this is the permutation followed by the copy), with the stages of span 2
// (which carries the scale) and 4 run on each four elements on the way. quarter >= 4.
template <bool kScaled>
void GatherFirstStagesWith(const FftInstance& instance, const float* data, Lanes* v, bool inverse, float scale)
{
    const uint32_t quarter = uint32_t(instance.mSize) / 4;
    const int32_t* reverse = instance.BitReverse();
    float wr0, wi0, wr1, wi1;
    Twiddle(instance, 0, 4, inverse, wr0, wi0);
    Twiddle(instance, 1, 4, inverse, wr1, wi1);
    const Lanes s = Splat(scale), r0 = Splat(wr0), m0 = Splat(wi0), r1 = Splat(wr1), m1 = Splat(wi1);
    for (uint32_t i = 0; i < quarter; i += 4) {
        Lanes re[4], im[4];
        for (uint32_t e = 0; e < 4; ++e) {
            // rev(q N / 4 + j) = rev(j) + rev2(q), where rev(j) for j < N / 4 is a multiple of 4 and
            // rev2 reverses two bits: element j of the four quarters comes from four neighbours.
            const float* from = data + 2 * reverse[i + e];
            const Lanes low = LoadLanes(from), high = LoadLanes(from + 4);
            re[e] = __builtin_shufflevector(low, high, 0, 4, 2, 6);
            im[e] = __builtin_shufflevector(low, high, 1, 5, 3, 7);
        }
        // (Unscaled, the scale is 1, and x * 1 is x.)
        auto scaled = [&](Lanes x) { return kScaled ? x * s : x; };
        Lanes ar = scaled(re[0] + re[1]), ai = scaled(im[0] + im[1]);
        Lanes br = scaled(re[0] - re[1]), bi = scaled(im[0] - im[1]);
        Lanes cr = scaled(re[2] + re[3]), ci = scaled(im[2] + im[3]);
        Lanes dr = scaled(re[2] - re[3]), di = scaled(im[2] - im[3]);
        Butterfly(ar, ai, cr, ci, r0, m0);
        Butterfly(br, bi, dr, di, r1, m1);
        Lanes* out = v + 2 * i;
        out[0] = ar, out[1] = ai, out[2] = br, out[3] = bi, out[4] = cr, out[5] = ci, out[6] = dr, out[7] = di;
    }
}

void GatherFirstStages(const FftInstance& instance, const float* data, Lanes* v, bool inverse, float scale)
{
    if (scale == 1.0f)
        GatherFirstStagesWith<false>(instance, data, v, inverse, scale);
    else
        GatherFirstStagesWith<true>(instance, data, v, inverse, scale);
}

// The two final stages (spans N / 2 and N), which combine the quarters, four elements of the
// block at a time: transposed, each lane holds one of the four elements and each row one
// quarter, so the butterflies pair rows. The results go back to data in natural order.
void LastStages(const FftInstance& instance, const float* block, float* data, bool inverse)
{
    const uint32_t n = uint32_t(instance.mSize);
    const uint32_t quarter = n / 4;
    const Lanes* v = reinterpret_cast<const Lanes*>(block);
    const float* cosine = instance.Cosine();
    const float* sine = instance.Sine();
    // The forward twiddles' sine parts are negated, the inverse's not (negation is exact).
    const Lanes sign = Splat(inverse ? 1.0f : -1.0f);
    for (uint32_t i = 0; i < quarter; i += 4) {
        Lanes re[4], im[4];
        for (uint32_t e = 0; e < 4; ++e) {
            re[e] = v[2 * (i + e)];
            im[e] = v[2 * (i + e) + 1];
        }
        codecs::layer3::TransposeLanes(re);
        codecs::layer3::TransposeLanes(im);
        // Span N / 2: quarter 0 with 1 and 2 with 3, twiddles k = i .. i + 3.
        Lanes wr, wi;
        HalfSpanTwiddles(instance, i, sign, inverse, wr, wi);
        Butterfly(re[0], im[0], re[1], im[1], wr, wi);
        Butterfly(re[2], im[2], re[3], im[3], wr, wi);
        // Span N: quarter 0 with 2 (k = i ..) and 1 with 3 (k = N / 4 + i ..). Both read the
        // tables at 2 (i + e): the first as cosine and sine, the second by the quarter-wave
        // symmetry, but for k = N / 4 itself, which Twiddle reads at the tables' end.
        const Lanes c = __builtin_shufflevector(LoadLanes(cosine + 2 * i), LoadLanes(cosine + 2 * i + 4), 0, 2, 4, 6);
        const Lanes s = __builtin_shufflevector(LoadLanes(sine + 2 * i), LoadLanes(sine + 2 * i + 4), 0, 2, 4, 6);
        Butterfly(re[0], im[0], re[2], im[2], c, sign * s);
        wr = -s;
        wi = sign * c;
        if (i == 0) {
            float r, m;
            Twiddle(instance, quarter, n, inverse, r, m);
            wr[0] = r;
            wi[0] = m;
        }
        Butterfly(re[1], im[1], re[3], im[3], wr, wi);
        for (uint32_t q = 0; q < 4; ++q) {
            StoreLanes(data + 2 * (q * quarter + i), __builtin_shufflevector(re[q], im[q], 0, 4, 1, 5));
            StoreLanes(data + 2 * (q * quarter + i) + 4, __builtin_shufflevector(re[q], im[q], 2, 6, 3, 7));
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

namespace {

void VectorForm(const FftInstance& instance, float* data, bool inverse, float* temporary, bool wide)
{
    const uint32_t n = uint32_t(instance.mSize);
    const uint32_t quarter = n / 4;
    Lanes* v = reinterpret_cast<Lanes*>(temporary);
    // All stages but the last two on the quarters, two at a time, then the last two.
    GatherFirstStages(instance, data, v, inverse, inverse ? 1.0f / float(n) : 1.0f);
    uint32_t span = 8;
    for (; 2 * span <= quarter; span *= 4)
        (wide ? VectorStagePairWide : VectorStagePair)(instance, v, quarter, span, inverse);
    if (span <= quarter)
        (wide ? VectorStageWide : VectorStage)(instance, v, quarter, span, inverse);
    LastStages(instance, temporary, data, inverse);
}

} // namespace

void FftComplexVector(const FftInstance& instance, float* data, bool inverse, float* temporary)
{
    VectorForm(instance, data, inverse, temporary, Zo::StdC::HasEightFloatLanes());
}

void FftComplexVectorFourLanes(const FftInstance& instance, float* data, bool inverse, float* temporary)
{
    VectorForm(instance, data, inverse, temporary, false);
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

// Z[k] and Z[N - k] for k .. k + 3 as lanes (the second reversed: lane e holds Z[N - k - e]).
inline void LoadMirrored(const float* data, uint32_t n, uint32_t k, Lanes& xr, Lanes& xi, Lanes& yr, Lanes& yi)
{
    const Lanes a = LoadLanes(data + 2 * k), b = LoadLanes(data + 2 * k + 4);
    xr = __builtin_shufflevector(a, b, 0, 2, 4, 6);
    xi = __builtin_shufflevector(a, b, 1, 3, 5, 7);
    const Lanes p = LoadLanes(data + 2 * (n - k - 3)), q = LoadLanes(data + 2 * (n - k - 3) + 4);
    yr = __builtin_shufflevector(p, q, 6, 4, 2, 0);
    yi = __builtin_shufflevector(p, q, 7, 5, 3, 1);
}

inline void StoreMirrored(float* data, uint32_t n, uint32_t k, Lanes xr, Lanes xi, Lanes yr, Lanes yi)
{
    StoreLanes(data + 2 * k, __builtin_shufflevector(xr, xi, 0, 4, 1, 5));
    StoreLanes(data + 2 * k + 4, __builtin_shufflevector(xr, xi, 2, 6, 3, 7));
    StoreLanes(data + 2 * (n - k - 3), __builtin_shufflevector(yr, yi, 3, 7, 2, 6));
    StoreLanes(data + 2 * (n - k - 3) + 4, __builtin_shufflevector(yr, yi, 1, 5, 0, 4));
}

// The split of the real forward transform for k and N - k. T is float or four lanes of k.
template <typename T>
inline void Split(T c, T s, T& xr, T& xi, T& yr, T& yi)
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
inline void Merge(T c, T s, T& xr, T& xi, T& yr, T& yi)
{
    const T sumRe = xr + yr, difRe = xr - yr;
    const T sumIm = xi + yi, difIm = xi - yi;
    xr = sumRe - s * difRe - c * sumIm;
    xi = c * difRe + difIm - s * sumIm;
    yr = sumRe + s * difRe + c * sumIm;
    yi = c * difRe - difIm - s * sumIm;
}

// For k = 0 .. N / 2: the pairs k and N - k meet only at k = N / 2 (where the second result
// is the one kept), so the pairs below N / 2 go four at a time.
template <bool kSplit>
void MirroredPass(const FftInstance& instance, float* data)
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
    for (; k + 4 <= n / 2; k += 4) {
        Lanes xr, xi, yr, yi;
        LoadMirrored(data, n, k, xr, xi, yr, yi);
        if constexpr (kSplit)
            Split(LoadLanes(cosine + k), LoadLanes(sine + k), xr, xi, yr, yi);
        else
            Merge(LoadLanes(cosine + k), LoadLanes(sine + k), xr, xi, yr, yi);
        StoreMirrored(data, n, k, xr, xi, yr, yi);
    }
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
    MirroredPass<true>(instance, data);
}

void FftRealInverse(const FftInstance& instance, float* data, core::ScratchStack* scratch)
{
    MirroredPass<false>(instance, data);
    Complex(instance, data, true, scratch);
}

} // namespace tz::audio::dsp
