#include "graphics/core/textures/DXTCompressor.h"

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/system/ProcessorLanes.h"
#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/thread/ThreadHandle.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/SteppedImageWork.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace OV::Graphics {
namespace {

struct Pixel
{
    int32_t c[4]; // blue, green, red, alpha
};

struct Block
{
    Pixel px[16];
    Pixel min, max;
};

int32_t To565(const Pixel& p)
{
    return ((p.c[2] >> 3) << 11) | ((p.c[1] >> 2) << 5) | (p.c[0] >> 3);
}

Pixel Expand565(int32_t v)
{
    const int32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {{(b << 3) | (b >> 2), (g << 2) | (g >> 4), (r << 3) | (r >> 2), 255}};
}

void FourColourPalette(int32_t e0, int32_t e1, Pixel palette[4])
{
    palette[0] = Expand565(e0);
    palette[1] = Expand565(e1);
    for (int k = 0; k < 3; ++k)
    {
        palette[2].c[k] = (2 * palette[0].c[k] + palette[1].c[k]) / 3;
        palette[3].c[k] = (palette[0].c[k] + 2 * palette[1].c[k]) / 3;
    }
    palette[2].c[3] = palette[3].c[3] = 255;
}

int32_t DistanceRGB(const Pixel& a, const Pixel& b)
{
    int32_t sum = 0;
    for (int k = 0; k < 3; ++k)
        sum += (a.c[k] - b.c[k]) * (a.c[k] - b.c[k]);
    return sum;
}

void LoadBlock(Block& block, const uint8_t* source, int32_t pitch)
{
    for (int k = 0; k < 4; ++k)
    {
        block.min.c[k] = 255;
        block.max.c[k] = 0;
    }
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t* p = source + (i / 4) * ptrdiff_t(pitch) + (i % 4) * 4;
        for (int k = 0; k < 4; ++k)
        {
            block.px[i].c[k] = p[k];
            block.min.c[k] = std::min(block.min.c[k], int32_t(p[k]));
            block.max.c[k] = std::max(block.max.c[k], int32_t(p[k]));
        }
    }
}

void EncodeExplicitAlpha(const Block& block, uint8_t* out)
{
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t((block.px[2 * i].c[3] >> 4) | (block.px[2 * i + 1].c[3] & 0xF0));
}

void EncodeInterpolatedAlpha(const Block& block, uint8_t* out)
{
    static const uint8_t kIndexOfPosition[8] = {1, 7, 6, 5, 4, 3, 2, 0};
    const uint32_t hi = uint32_t(block.max.c[3]), lo = uint32_t(block.min.c[3]);
    out[0] = uint8_t(hi);
    out[1] = uint8_t(lo);
    uint64_t bits = 0;
    if (hi != lo)
    {
        const uint32_t factor = 0x7FFFFFFu / (hi - lo);
        for (int i = 0; i < 16; ++i)
        {
            const uint32_t position = ((uint32_t(block.px[i].c[3]) - lo) * factor) >> 24;
            bits |= uint64_t(kIndexOfPosition[position & 7]) << (3 * i);
        }
    }
    for (int i = 0; i < 6; ++i)
        out[2 + i] = uint8_t(bits >> (8 * i));
}

// The widest window of a 565 component: Q / 50 below, Q / 40 + 1 above and the component.
constexpr int32_t kWindow = 100 / 50 + 100 / 40 + 1 + 1;

// The blue pairs of the joint window search for one choice of green and red. Each pixel's
// squared distance to each palette value of a channel pair is taken beforehand
// ([entry][pixel]; blue's by [lo - loFrom][hi - hiFrom] too); green and red add up first, and
// their per-pixel least sum is a lower bound of the error of every blue pair.
struct BluePairs
{
    const float (*green)[16] = nullptr;
    const float (*red)[16] = nullptr;
    const float (*blue)[kWindow][4][16] = nullptr;
    const int32_t (*bound)[8] = nullptr; // blue's error alone by [lo - loFrom][hi - hiFrom]
    int32_t leastBlue = 0;               // the least of those
    int32_t loFrom = 0, loTo = 0, hiFrom = 0, hiTo = 0;
    int32_t loGreenRed = 0, hiGreenRed = 0; // the endpoints' 565 values without blue
    bool anyOrder = false;                  // lo need not be below hi
    int32_t good = 0;                       // the search ends once the best is not above this
};

// Single-float lanes: four (SSE) or, where the processor has AVX, eight. The error sums below
// are written once over the lane type V; the eight-lane forms are compiled for AVX and chosen
// once (ChosenLanes). Every value summed is an integer below 2^24, so the sums are exact in
// any lane order and both widths give the same results.
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

template <typename V>
constexpr int kLanesOf = int(sizeof(V) / sizeof(float));

// The helpers take and give lanes by reference: an eight-lane value passed by value would
// change the calling convention outside the AVX functions.
template <typename V>
[[gnu::always_inline]] inline void LoadLanes(V& v, const float* p)
{
    std::memcpy(&v, p, sizeof v);
}

template <typename V>
[[gnu::always_inline]] inline void StoreLanes(float* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

// v = a + b, from memory.
template <typename V>
[[gnu::always_inline]] inline void AddLanes(V& v, const float* a, const float* b)
{
    V x, y;
    LoadLanes(x, a);
    LoadLanes(y, b);
    v = x + y;
}

template <typename V>
[[gnu::always_inline]] inline void KeepLeast(V& nearest, const V& d)
{
    nearest = nearest < d ? nearest : d; // the processor's minimum instruction
}

[[gnu::always_inline]] inline int32_t SumOf(const Lanes4& v)
{
    const Lanes4 pairs = v + __builtin_shufflevector(v, v, 2, 3, 2, 3);
    return int32_t(pairs[0] + pairs[1]);
}

[[gnu::always_inline]] inline int32_t SumOf(const Lanes8& v)
{
    const Lanes4 halves = __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7);
    return SumOf(halves);
}

// Tries the pairs in order, hi's blue the outer loop, keeping each whose error is below the
// best; half the pixels are summed first, since their sum alone may already rule a pair out.
template <typename V>
[[gnu::always_inline]] inline void TryBluePairsWith(const BluePairs& p, int32_t& best, int32_t& lo, int32_t& hi)
{
    constexpr int kLanes = kLanesOf<V>;
    alignas(32) float greenRed[4][16];
    V fewest = V{};
    for (int q = 0; q < 16; q += kLanes)
    {
        V nearest = V{} + 1e9f;
        for (int e = 0; e < 4; ++e)
        {
            V d;
            AddLanes(d, &p.green[e][q], &p.red[e][q]);
            StoreLanes(&greenRed[e][q], d);
            KeepLeast(nearest, d);
        }
        fewest += nearest;
    }
    const int32_t least = SumOf(fewest);
    if (least >= best || least + p.leastBlue >= best)
        return;
    for (int32_t hb = p.hiFrom; hb <= p.hiTo && best > p.good; ++hb)
        for (int32_t lb = p.loFrom; lb <= p.loTo && best > p.good; ++lb)
        {
            const int32_t h = p.hiGreenRed | hb, l = p.loGreenRed | lb;
            if (!(l < h || p.anyOrder) || least + p.bound[lb - p.loFrom][hb - p.hiFrom] >= best)
                continue;
            const float(*blue)[16] = p.blue[lb - p.loFrom][hb - p.hiFrom];
            int32_t sums[2] = {0, 0};
            for (int half = 0; half < 2; ++half)
            {
                V sum = V{};
                for (int q = 8 * half; q < 8 * half + 8; q += kLanes)
                {
                    V nearest, d;
                    AddLanes(nearest, &greenRed[0][q], &blue[0][q]);
                    for (int e = 1; e < 4; ++e)
                    {
                        AddLanes(d, &greenRed[e][q], &blue[e][q]);
                        KeepLeast(nearest, d);
                    }
                    sum += nearest;
                }
                sums[half] = SumOf(sum);
                if (sums[0] >= best)
                    break;
            }
            if (sums[0] >= best)
                continue;
            const int32_t error = sums[0] + sums[1];
            if (error < best)
            {
                best = error;
                lo = l;
                hi = h;
            }
        }
}

// The block error of the pixels' blue, green and red planes against a palette's channels
// ([channel][entry]).
template <typename V>
[[gnu::always_inline]] inline int32_t BlockErrorWith(const float (*planes)[16], const int32_t (*palette)[4])
{
    V total = V{};
    for (int q = 0; q < 16; q += kLanesOf<V>)
    {
        V bv, gv, rv;
        LoadLanes(bv, &planes[0][q]);
        LoadLanes(gv, &planes[1][q]);
        LoadLanes(rv, &planes[2][q]);
        V nearest = V{} + 1e9f;
        for (int e = 0; e < 4; ++e)
        {
            const V db = bv - float(palette[0][e]), dg = gv - float(palette[1][e]), dr = rv - float(palette[2][e]);
            KeepLeast(nearest, V(db * db + dg * dg + dr * dr));
        }
        total += nearest;
    }
    return SumOf(total);
}

void TryBluePairs(const BluePairs& p, int32_t& best, int32_t& lo, int32_t& hi)
{
    TryBluePairsWith<Lanes4>(p, best, lo, hi);
}

__attribute__((target("avx"))) void TryBluePairsWide(const BluePairs& p, int32_t& best, int32_t& lo, int32_t& hi)
{
    TryBluePairsWith<Lanes8>(p, best, lo, hi);
}

int32_t BlockError(const float (*planes)[16], const int32_t (*palette)[4])
{
    return BlockErrorWith<Lanes4>(planes, palette);
}

__attribute__((target("avx"))) int32_t BlockErrorWide(const float (*planes)[16], const int32_t (*palette)[4])
{
    return BlockErrorWith<Lanes8>(planes, palette);
}

// The lane width's two searches, chosen by the processor once.
struct LaneSearch
{
    void (*tryBluePairs)(const BluePairs&, int32_t&, int32_t&, int32_t&);
    int32_t (*blockError)(const float (*)[16], const int32_t (*)[4]);
};

const LaneSearch& ChosenLanes()
{
    static const LaneSearch chosen = Zo::StdC::HasEightFloatLanes()
                                         ? LaneSearch{&TryBluePairsWide, &BlockErrorWide}
                                         : LaneSearch{&TryBluePairs, &BlockError};
    return chosen;
}

// The squared distances of one plane's pixels to a channel's four palette values, stored by
// [entry][pixel] where squares is given; answers the channel's error alone.
int32_t PlaneError(const float* plane, const int32_t palette[4], float (*squares)[16])
{
    Lanes4 sum = Lanes4{};
    for (int q = 0; q < 16; q += 4)
    {
        Lanes4 v;
        LoadLanes(v, plane + q);
        Lanes4 nearest = Lanes4{} + 1e9f;
        for (int e = 0; e < 4; ++e)
        {
            const Lanes4 d = v - float(palette[e]);
            const Lanes4 d2 = d * d;
            if (squares)
                StoreLanes(&squares[e][q], d2);
            KeepLeast(nearest, d2);
        }
        sum += nearest;
    }
    return SumOf(sum);
}

// The endpoint search of one block: block error with early stop and a memory of pairs tried.
class EndpointSearch
{
public:
    EndpointSearch(const Block& block, int32_t quality, const LaneSearch& lanes)
        : mBlock(block), mQuality(quality), mLanes(lanes)
    {
        mGood = quality < 40 ? 4 : quality < 60 ? 3 : quality < 70 ? 1 : 0;
        for (int i = 0; i < 16; ++i)
            for (int channel = 0; channel < 3; ++channel)
                mPlanes[channel][i] = float(block.px[i].c[channel]);
    }

    void Run(int32_t& hi, int32_t& lo)
    {
        mHi = To565(mBlock.max);
        mLo = To565(mBlock.min);
        if (mQuality >= 5)
        {
            mBest = Error(mLo, mHi);
            if (!Done())
            {
                if (mQuality >= 10)
                {
                    // Each pair once, where it first comes in this order: a pixel whose 565
                    // value an earlier pixel has brings no pair of its own.
                    int32_t v[16];
                    bool first[16];
                    for (int i = 0; i < 16; ++i)
                    {
                        v[i] = To565(mBlock.px[i]);
                        first[i] = true;
                        for (int k = 0; k < i && first[i]; ++k)
                            first[i] = v[k] != v[i];
                    }
                    for (int i = 0; i < 16 && !Done(); ++i)
                        for (int k = 0; k < 16 && !Done(); ++k)
                            if (first[i] && first[k] && v[k] < v[i])
                                TryPair(v[k], v[i]);
                }
                else
                {
                    TryPair(mHi, mLo);
                }
            }
        }
        if (mQuality > 10 && !Done())
            WindowSearch();
        hi = mHi;
        lo = mLo;
    }

private:
    bool Done() const { return mBest <= mGood; }

    // The block error, in full (callers only compare it with the best). Squared distances of
    // 8-bit values and their sums over 16 pixels stay below 2^24: single floats hold them
    // exactly, four pixels at a time.
    int32_t Error(int32_t a, int32_t b) const
    {
        int32_t palette[3][4];
        for (int channel = 0; channel < 3; ++channel)
            ChannelPalette(channel, Component(a, channel), Component(b, channel), palette[channel]);
        return mLanes.blockError(mPlanes, palette);
    }

    // The four palette values of one channel for 565 components lo (entry 0) and hi (entry 1).
    static void ChannelPalette(int channel, int32_t lo, int32_t hi, int32_t out[4])
    {
        const int32_t v[2] = {lo, hi};
        for (int k = 0; k < 2; ++k)
            out[k] = channel == 1 ? ((v[k] << 2) | (v[k] >> 4)) : ((v[k] << 3) | (v[k] >> 2));
        out[2] = (2 * out[0] + out[1]) / 3;
        out[3] = (out[0] + 2 * out[1]) / 3;
    }

    // The error of one channel alone: a lower bound of the block error.
    int32_t ChannelError(int channel, int32_t a, int32_t b) const
    {
        int32_t e[4];
        ChannelPalette(channel, a, b, e);
        return PlaneError(mPlanes[channel], e, nullptr);
    }

    struct Window
    {
        int32_t from[3], to[3]; // per channel blue, green, red in 565 units
    };

    static int32_t Component(int32_t v, int channel)
    {
        return channel == 2 ? (v >> 11) & 31 : channel == 1 ? (v >> 5) & 63 : v & 31;
    }
    static int32_t Compose(int32_t b, int32_t g, int32_t r) { return r << 11 | g << 5 | b; }

    Window WindowAround(int32_t v) const
    {
        Window w{};
        for (int channel = 0; channel < 3; ++channel)
        {
            const int32_t shift = channel == 1 ? 2 : 3, limit = channel == 1 ? 63 : 31;
            const int32_t mx = mBlock.max.c[channel], mn = mBlock.min.c[channel];
            const int32_t upper = std::min(limit, (std::min(255, 2 * mx - mn) >> shift) + 2);
            const int32_t lower = std::max(0, (std::max(0, 2 * mn - mx) >> shift) - 1);
            const int32_t c = Component(v, channel);
            w.from[channel] = std::max(lower, c - mQuality / 50);
            w.to[channel] = std::min(upper, c + mQuality / 40 + 1);
        }
        return w;
    }

    // Each channel's error alone for the pairs of its lo and hi components in two windows.
    // The three channels' sum is a lower bound of the block error (each pixel's nearest
    // palette entry is no nearer than its nearest value in each channel), so a pair whose sum
    // is not below the best error is passed over without changing the result.
    struct ChannelTable
    {
        int32_t loFrom = 0, hiFrom = 0;
        int32_t error[8][8];
        int32_t At(int32_t lo, int32_t hi) const { return error[lo - loFrom][hi - hiFrom]; }
    };

    void Fill(ChannelTable& t, int channel, int32_t loFrom, int32_t loTo, int32_t hiFrom, int32_t hiTo) const
    {
        t.loFrom = loFrom;
        t.hiFrom = hiFrom;
        for (int32_t lo = loFrom; lo <= loTo; ++lo)
            for (int32_t hi = hiFrom; hi <= hiTo; ++hi)
                t.error[lo - loFrom][hi - hiFrom] = ChannelError(channel, lo, hi);
    }

    void SearchOne(bool moveHi)
    {
        const Window w = WindowAround(moveHi ? mHi : mLo);
        const int32_t fixed = moveHi ? mLo : mHi;
        ChannelTable tables[3];
        for (int channel = 0; channel < 3; ++channel)
        {
            const int32_t f = Component(fixed, channel);
            if (moveHi)
                Fill(tables[channel], channel, f, f, w.from[channel], w.to[channel]);
            else
                Fill(tables[channel], channel, w.from[channel], w.to[channel], f, f);
        }
        auto bound = [&](int channel, int32_t c) {
            const int32_t f = Component(fixed, channel);
            return moveHi ? tables[channel].At(f, c) : tables[channel].At(c, f);
        };
        for (int32_t r = w.from[2]; r <= w.to[2] && !Done(); ++r)
            for (int32_t g = w.from[1]; g <= w.to[1] && !Done(); ++g)
            {
                const int32_t redGreen = bound(2, r) + bound(1, g);
                for (int32_t b = w.from[0]; b <= w.to[0] && !Done(); ++b)
                {
                    const int32_t v = Compose(b, g, r);
                    if (!(moveHi ? (fixed < v || mQuality >= 50) : (v < fixed || mQuality >= 50)))
                        continue;
                    if (redGreen + bound(0, b) >= mBest)
                        continue;
                    moveHi ? TryPair(fixed, v) : TryPair(v, fixed);
                }
            }
    }

    void TryPair(int32_t a, int32_t b)
    {
        const int32_t error = Error(a, b);
        if (error < mBest)
        {
            mBest = error;
            mLo = a;
            mHi = b;
        }
    }

    void SearchJoint()
    {
        const Window wh = WindowAround(mHi), wl = WindowAround(mLo);
        // Each pixel's squared distance in each channel to each palette value of every pair of
        // the windows, taken once: [channel][lo - from][hi - from][entry][pixel]; each channel's
        // error alone follows from them.
        alignas(32) float squares[3][kWindow][kWindow][4][16];
        ChannelTable tables[3];
        int32_t least[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
        for (int channel = 0; channel < 3; ++channel)
        {
            tables[channel].loFrom = wl.from[channel];
            tables[channel].hiFrom = wh.from[channel];
            for (int32_t lo = wl.from[channel]; lo <= wl.to[channel]; ++lo)
                for (int32_t hi = wh.from[channel]; hi <= wh.to[channel]; ++hi)
                {
                    int32_t palette[4];
                    ChannelPalette(channel, lo, hi, palette);
                    float(*sq)[16] = squares[channel][lo - wl.from[channel]][hi - wh.from[channel]];
                    const int32_t error = PlaneError(mPlanes[channel], palette, sq);
                    tables[channel].error[lo - wl.from[channel]][hi - wh.from[channel]] = error;
                    least[channel] = std::min(least[channel], error);
                }
        }
        // least: what any pair of a channel adds at least to the channels already fixed.
        for (int32_t hg = wh.from[1]; hg <= wh.to[1] && !Done(); ++hg)
            for (int32_t lg = wl.from[1]; lg <= wl.to[1] && !Done(); ++lg)
            {
                const int32_t green = tables[1].At(lg, hg);
                if (green >= mBest)
                    continue;
                if (green + least[2] + least[0] >= mBest)
                    continue;
                for (int32_t hr = wh.from[2]; hr <= wh.to[2] && !Done(); ++hr)
                    for (int32_t lr = wl.from[2]; lr <= wl.to[2] && !Done(); ++lr)
                    {
                        if (green + tables[2].At(lr, hr) >= mBest)
                            continue;
                        if (green + tables[2].At(lr, hr) + least[0] >= mBest)
                            continue;
                        BluePairs pairs;
                        pairs.green = squares[1][lg - wl.from[1]][hg - wh.from[1]];
                        pairs.red = squares[2][lr - wl.from[2]][hr - wh.from[2]];
                        pairs.blue = squares[0];
                        pairs.bound = tables[0].error;
                        pairs.leastBlue = least[0];
                        pairs.loFrom = wl.from[0];
                        pairs.loTo = wl.to[0];
                        pairs.hiFrom = wh.from[0];
                        pairs.hiTo = wh.to[0];
                        pairs.loGreenRed = Compose(0, lg, lr);
                        pairs.hiGreenRed = Compose(0, hg, hr);
                        pairs.anyOrder = mQuality >= 50;
                        pairs.good = mGood;
                        mLanes.tryBluePairs(pairs, mBest, mLo, mHi);
                    }
            }
    }

    void WindowSearch()
    {
        if (mQuality >= 20 && !Done())
            SearchOne(true);
        if (mQuality >= 25 && !Done())
            SearchOne(false);
        if (mQuality >= 30 && !Done())
            SearchJoint();
    }

    const Block& mBlock;
    int32_t mQuality;
    const LaneSearch& mLanes;
    int32_t mGood = 0;
    int32_t mBest = INT32_MAX;
    int32_t mHi = 0, mLo = 0;
    float mPlanes[3][16]; // the pixels' blue, green and red
};

void WriteColour(uint8_t* out, int32_t e0, int32_t e1, uint32_t indices)
{
    out[0] = uint8_t(e0);
    out[1] = uint8_t(e0 >> 8);
    out[2] = uint8_t(e1);
    out[3] = uint8_t(e1 >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(indices >> (8 * i));
}

// Exact form: the nearest palette entry for each pixel, ties to the lower index.
void EncodeColourExact(const Block& block, int32_t e0, int32_t e1, bool alphaFormat, uint8_t* out)
{
    Pixel palette[4];
    const bool threeColours = !alphaFormat && e0 <= e1;
    FourColourPalette(e0, e1, palette);
    if (threeColours)
    {
        for (int k = 0; k < 3; ++k)
            palette[2].c[k] = (palette[0].c[k] + palette[1].c[k]) / 2;
        palette[3] = {{0, 0, 0, 0}};
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i)
    {
        int32_t best = INT32_MAX, index = 0;
        for (int e = 0; e < 4; ++e)
        {
            int32_t d = DistanceRGB(block.px[i], palette[e]);
            if (threeColours)
                d += (block.px[i].c[3] - palette[e].c[3]) * (block.px[i].c[3] - palette[e].c[3]);
            if (d < best)
            {
                best = d;
                index = e;
            }
        }
        indices |= uint32_t(index) << (2 * i);
    }
    WriteColour(out, e0, e1, indices);
}

void EncodeColourFast(const Block& block, int32_t quality, uint8_t* out)
{
    int32_t hi = To565(block.max), lo = To565(block.min);
    const uint32_t maxWord = uint32_t(block.max.c[0] | block.max.c[1] << 8 | block.max.c[2] << 16);
    const uint32_t minWord = uint32_t(block.min.c[0] | block.min.c[1] << 8 | block.min.c[2] << 16);
    if (quality >= 5 && ((maxWord - minWord) & 0xF8F8F8u))
    {
        static const int kSamples[5] = {0, 2, 5, 11, 13};
        auto error = [&](int32_t a, int32_t b) {
            Pixel palette[4];
            FourColourPalette(a, b, palette);
            int32_t sum = 0;
            for (const Pixel& p : block.px)
            {
                int32_t nearest = INT32_MAX;
                for (const Pixel& e : palette)
                    nearest = std::min(nearest, DistanceRGB(p, e));
                sum += nearest;
            }
            return sum;
        };
        int32_t best = error(lo, hi);
        for (int i = 0; i < 5 && best >= 9; ++i)
            for (int k = 0; k < 5 && best >= 9; ++k)
            {
                const int32_t a = To565(block.px[kSamples[i]]), b = To565(block.px[kSamples[k]]);
                if (a >= b)
                    continue;
                const int32_t e = error(a, b);
                if (e < best)
                {
                    best = e;
                    lo = a;
                    hi = b;
                }
            }
    }
    if (lo >= hi)
    {
        WriteColour(out, hi, lo, 0);
        return;
    }
    EncodeColourExact(block, hi, lo, true, out);
}

void EncodeBlock(const Block& block, uint8_t* out, uint32_t flags, int32_t quality, const LaneSearch& lanes)
{
    const bool alphaFormat = flags != 0;
    if (flags & kDXTFlagsExplicitAlpha)
        EncodeExplicitAlpha(block, out);
    else if (flags & kDXTFlagsInterpolatedAlpha)
        EncodeInterpolatedAlpha(block, out);
    uint8_t* colour = alphaFormat ? out + 8 : out;
    if (alphaFormat && quality < 10)
    {
        EncodeColourFast(block, quality, colour);
        return;
    }
    int32_t hi = 0, lo = 0;
    EndpointSearch(block, quality, lanes).Run(hi, lo);
    if (alphaFormat || block.max.c[3] >= 128)
    {
        // Four colours: an opaque DXT1 block keeps the larger endpoint first (the palette is
        // the same set either way).
        if (!alphaFormat && hi < lo)
            std::swap(hi, lo);
        EncodeColourExact(block, hi, lo, alphaFormat, colour);
    }
    else
    {
        EncodeColourExact(block, std::min(hi, lo), std::max(hi, lo), false, colour);
    }
}

// Threads that share out the blocks of a step, kept for the process. A step's blocks are cut
// into pieces that the stepping thread and the helpers take one after another; a block's bytes
// depend on its own pixels alone, so the result is the same whatever the number of threads.
class cBlockHelpers
{
public:
    using PieceFunction = void (*)(void* context, int32_t piece);

    // Made on first use and never torn down: idle helpers wait on a condition, and a step still
    // running as the process ends never meets a destroyed lock.
    static cBlockHelpers& Get()
    {
        static cBlockHelpers* helpers = new cBlockHelpers;
        return *helpers;
    }

    cBlockHelpers() = default;
    cBlockHelpers(const cBlockHelpers&) = delete;
    cBlockHelpers& operator=(const cBlockHelpers&) = delete;

    // Runs piece(context, i) for every i below count, here and on up to helpers other threads;
    // returns once every piece is done.
    void Share(int32_t count, int32_t helpers, PieceFunction piece, void* context)
    {
        Batch batch;
        batch.mPiece = piece;
        batch.mContext = context;
        batch.mCount = count;
        batch.mWanted = helpers;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            while (int32_t(mThreads.size()) < helpers)
                if (!StartHelper())
                    break; // no thread to be had: fewer helpers
            if (!mThreads.empty())
                mBatches.push_back(&batch);
        }
        mWake.notify_all();
        const int32_t done = RunPieces(batch);
        std::unique_lock<std::mutex> lock(mMutex);
        // A helper that found every piece taken may have removed it already.
        for (auto at = mBatches.begin(); at != mBatches.end(); ++at)
            if (*at == &batch)
            {
                mBatches.erase(at);
                break;
            }
        batch.mDone += done;
        mFinished.wait(lock, [&batch] { return batch.mDone == batch.mCount && batch.mJoined == 0; });
    }

    // The priority of the helpers made so far and of those to come (best effort).
    void SetPriority(int32_t priority)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPriority = priority;
        for (Zo::Thread::Thread& thread : mThreads)
            thread.SetPriority(priority);
    }

private:
    struct Batch
    {
        PieceFunction mPiece = nullptr;
        void* mContext = nullptr;
        int32_t mCount = 0;
        int32_t mWanted = 0;
        std::atomic<int32_t> mNext{0};
        int32_t mDone = 0;   // under the mutex
        int32_t mJoined = 0; // helpers at work on it, under the mutex
    };

    static int32_t RunPieces(Batch& batch)
    {
        int32_t done = 0;
        for (int32_t i = batch.mNext.fetch_add(1); i < batch.mCount; i = batch.mNext.fetch_add(1), ++done)
            batch.mPiece(batch.mContext, i);
        return done;
    }

    // Under the mutex: one more helper, named and at the helpers' priority; false when the
    // system gives no thread.
    bool StartHelper()
    {
        Zo::Thread::ThreadParameters parameters;
        parameters.mPriority = mPriority;
        parameters.mName = "DXT blocks";
        Zo::Thread::Thread& thread = mThreads.emplace_back();
        if (thread.Begin(&ServeEntry, this, &parameters))
            return true;
        mThreads.pop_back();
        return false;
    }

    static uint32_t ServeEntry(void* helpers)
    {
        static_cast<cBlockHelpers*>(helpers)->Serve();
        return 0;
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;)
        {
            mWake.wait(lock, [this] { return !mBatches.empty(); });
            Batch* batch = mBatches.front();
            if (batch->mNext.load() >= batch->mCount)
            {
                // Every piece taken: nothing here for this helper, nor for any other.
                mBatches.pop_front();
                continue;
            }
            if (++batch->mJoined >= batch->mWanted)
                mBatches.pop_front(); // as many helpers as it asked for
            lock.unlock();
            const int32_t done = RunPieces(*batch);
            lock.lock();
            batch->mDone += done;
            --batch->mJoined;
            if (batch->mDone == batch->mCount && batch->mJoined == 0)
                mFinished.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake, mFinished;
    std::deque<Batch*> mBatches;
    std::vector<Zo::Thread::Thread> mThreads; // kept to change their priority
    int32_t mPriority = Zo::Thread::kThreadPriorityNormal;
};

std::atomic<int32_t> gCompressionThreads{0};

// The threads a step's blocks are shared among: as set, else the processor's cores up to 8.
int32_t CompressionThreads()
{
    const int32_t set = gCompressionThreads.load(std::memory_order_relaxed);
    if (set > 0)
        return set;
    static const int32_t cores = int32_t(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return cores;
}

// The work of one compression.
struct CompressionWork final : cSteppedImageWork
{
    using cSteppedImageWork::cSteppedImageWork;

    cImageLevel* mSource = nullptr;
    cImageLevel* mDestination = nullptr;
    uint32_t mFlags = 0;
    int32_t mQuality = 0;
    int32_t mBlocksPerStep = 0;
    int32_t mBlockSize = 8;
    bool mEdgeAveraging = false;
    int32_t mNextRow = 0;
    // The step's rows in pieces of a block row: its first pixel row and pieces a row.
    int32_t mStepRow = 0;
    int32_t mPiecesPerRow = 1;
    int32_t mPieceBlocks = 1;

    ~CompressionWork() override
    {
        if (mSource)
            mSource->Release();
        if (mDestination)
            mDestination->Release();
    }

    void GatherAndEncode(int32_t x, int32_t y, uint8_t* out)
    {
        const int32_t w = mSource->mWidth, h = mSource->mHeight;
        uint8_t pixels[64];
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
            {
                const int32_t sx = std::min(x + column, w - 1), sy = std::min(y + row, h - 1);
                std::memcpy(pixels + (row * 4 + column) * 4, mSource->mPixels.data() + (size_t(sy) * w + sx) * 4, 4);
            }
        if (mEdgeAveraging)
            for (int channel : {0, 2})
            {
                int32_t sum = 0;
                for (int i = 0; i < 16; ++i)
                    sum += pixels[i * 4 + channel];
                for (int i = 0; i < 16; ++i)
                    pixels[i * 4 + channel] = uint8_t((sum + 8) >> 4);
            }
        CompressBlocks(out, pixels, 16, 1, mFlags, mQuality);
    }

    // Encodes blocks first to end of the block row at pixel row y.
    void EncodeBlocks(int32_t y, int32_t first, int32_t end)
    {
        const int32_t w = mSource->mWidth, h = mSource->mHeight;
        const int32_t whole = w / 4, perRow = (w + 3) / 4;
        uint8_t* out = mDestination->mPixels.data() + size_t(y / 4) * perRow * mBlockSize;
        int32_t b = first;
        if (y + 3 < h && b < whole)
        {
            const int32_t n = std::min(end, whole) - b;
            CompressBlocks(out + size_t(b) * mBlockSize, mSource->mPixels.data() + (size_t(y) * w + size_t(b) * 4) * 4,
                           w * 4, n, mFlags, mQuality);
            b += n;
        }
        for (; b < end; ++b)
            GatherAndEncode(b * 4, y, out + size_t(b) * mBlockSize);
    }

    static void EncodePiece(void* context, int32_t piece)
    {
        auto* work = static_cast<CompressionWork*>(context);
        const int32_t perRow = (work->mSource->mWidth + 3) / 4;
        const int32_t first = piece % work->mPiecesPerRow * work->mPieceBlocks;
        work->EncodeBlocks(work->mStepRow + piece / work->mPiecesPerRow * 4, first,
                           std::min(first + work->mPieceBlocks, perRow));
    }

    // One step; true when the last row is done.
    bool Step() override
    {
        const int32_t h = mSource->mHeight, perRowCount = mSource->mWidth / 4;
        const int32_t perRow = (mSource->mWidth + 3) / 4;
        mStepRow = mNextRow;
        int32_t counted = 0;
        do
        {
            mNextRow += std::min(4, h - mNextRow);
            counted += perRowCount;
        } while (counted < mBlocksPerStep && mNextRow < h);
        const int32_t rows = (mNextRow - mStepRow + 3) / 4;
        // Pieces of about a tenth of a millisecond's work, fewer when fast.
        const int32_t threads = CompressionThreads();
        mPieceBlocks = threads > 1 ? (mQuality < 10 ? 256 : 32) : perRow;
        mPiecesPerRow = (perRow + mPieceBlocks - 1) / mPieceBlocks;
        const int32_t pieces = rows * mPiecesPerRow;
        if (pieces > 1 && threads > 1)
            cBlockHelpers::Get().Share(pieces, std::min(threads, pieces) - 1, &EncodePiece, this);
        else
            for (int32_t piece = 0; piece < pieces; ++piece)
                EncodePiece(this, piece);
        return mNextRow >= h;
    }

    Zo::COM::IRefCount* Result() const override { return mDestination; }
};

} // namespace

void CompressBlocks(uint8_t* destination, const uint8_t* source, int32_t pitch, int32_t blockCount, uint32_t flags,
                    int32_t quality)
{
    const int32_t blockSize = flags ? 16 : 8;
    const LaneSearch& lanes = ChosenLanes();
    Block block;
    for (int32_t b = 0; b < blockCount; ++b)
    {
        LoadBlock(block, source + size_t(b) * 16, pitch);
        EncodeBlock(block, destination + size_t(b) * blockSize, flags, quality, lanes);
    }
}

void SetCompressionThreads(int32_t count, int32_t priority)
{
    gCompressionThreads.store(std::max(count, 0), std::memory_order_relaxed);
    if (priority != kHelperPriorityUnchanged)
        cBlockHelpers::Get().SetPriority(priority);
}

bool CompressImage(cImageLevel* source, cImageLevel** destination, int32_t kind, int32_t quality, bool edgeAveraging,
                   uint32_t messageId, Zo::Messaging::IMessageRC* data)
{
    if (destination)
        *destination = nullptr;
    if (!destination || !source || source->mKind != kImageARGB || source->mPixels.empty() ||
        (kind != kImageDXT1 && kind != kImageDXT3 && kind != kImageDXT5))
        return false;
    quality = std::clamp(quality, 0, 100);
    auto* work = new CompressionWork(messageId, data);
    work->mSource = source;
    source->AddRef();
    work->mDestination = cImageLevel::Create(source->mWidth, source->mHeight, kind);
    work->mFlags = kind == kImageDXT1 ? kDXTFlagsDXT1 : kind == kImageDXT3 ? kDXTFlagsExplicitAlpha
                                                                          : kDXTFlagsInterpolatedAlpha;
    work->mQuality = quality;
    work->mBlockSize = cImageLevel::BlockSize(kind);
    work->mEdgeAveraging = edgeAveraging;
    int32_t budget = quality < 10 ? 1536 : 256;
    int32_t property = 0;
    if (cPropertyList::GetInt32(&AppPropertyList(), kPropDXTBlocksPerStep, property))
        budget = property;
    work->mBlocksPerStep = budget; // 0 or less still does one block row per step

    *destination = work->mDestination;
    work->mDestination->AddRef();
    // Here every row is done; as a job, false when it could not be queued.
    if (!cSteppedImageWork::Run(work, "DXT compression"))
    {
        (*destination)->Release();
        *destination = nullptr;
        return false;
    }
    return true;
}

} // namespace OV::Graphics
