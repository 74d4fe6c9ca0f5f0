// The portable routine set: the arithmetic of the decoder's reconstruction, coefficients
// kept in zigzag order.
#include "sharing/vp6/VP6Routines.h"

#include "sharing/vp6/VP6State.h"
#include "sharing/vp6/VP6Tables.h"

#include <algorithm>
#include <cstring>

namespace vp6 {
namespace {

uint8_t gIdentity[64];

// Wrapping 32-bit arithmetic, as the transform's registers compute it.
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// The product is taken modulo 2^32 and the shift keeps the sign, so results round down: with k4,
// 100 gives 4634100 >> 16 = 70 and -100 gives -71. Any 16-bit v keeps the product exact.
inline int32_t M(uint32_t k, int32_t v) { return static_cast<int32_t>(k * static_cast<uint32_t>(v)) >> 16; }

constexpr uint32_t k1 = 64277, k2 = 60547, k3 = 54491, k4 = 46341, k5 = 36410, k6 = 25080, k7 = 12785;

// One 8-point inverse DCT. The odd inputs feed a to dd, the even ones e to h, and the outputs form
// mirrored pairs 0/7, 1/6, 2/5 and 3/4. Each M rounds down, so regrouping the terms would change
// low bits of the samples.
void Butterfly(const int32_t x[8], int32_t o[8])
{
    const int32_t a = Add(M(k1, x[1]), M(k7, x[7]));
    const int32_t b = Sub(M(k7, x[1]), M(k1, x[7]));
    const int32_t c = Add(M(k3, x[3]), M(k5, x[5]));
    const int32_t d = Sub(M(k3, x[5]), M(k5, x[3]));
    const int32_t ad = M(k4, Sub(a, c));
    const int32_t bd = M(k4, Sub(b, d));
    const int32_t cd = Add(a, c);
    const int32_t dd = Add(b, d);
    const int32_t e = M(k4, Add(x[0], x[4]));
    const int32_t f = M(k4, Sub(x[0], x[4]));
    const int32_t g = Add(M(k2, x[2]), M(k6, x[6]));
    const int32_t h = Sub(M(k6, x[2]), M(k2, x[6]));
    const int32_t ed = Sub(e, g);
    const int32_t gd = Add(e, g);
    const int32_t add = Add(f, ad);
    const int32_t bdd = Sub(bd, h);
    const int32_t fd = Sub(f, ad);
    const int32_t hd = Add(bd, h);
    o[0] = Add(gd, cd);
    o[7] = Sub(gd, cd);
    o[1] = Add(add, hd);
    o[2] = Sub(add, hd);
    o[3] = Add(ed, dd);
    o[4] = Sub(ed, dd);
    o[5] = Add(fd, bdd);
    o[6] = Sub(fd, bdd);
}

// count is the number of leading zigzag positions used. Later positions are neither read nor
// cleared, so they must already be zero; a value there would be missed now and left behind in the
// array.
void InverseTransform(int16_t* coefficients, const int16_t* dequant, int16_t* residual, int count)
{
    int32_t block[64] = {};
    for (int k = 0; k < count; ++k)
    {
        // Two 16-bit factors cannot overflow the 32-bit product. The dequant entry is taken at the
        // same zigzag position k, not at the raster index.
        block[kZigzag[k]] = static_cast<int32_t>(coefficients[k]) * dequant[k];
        coefficients[k] = 0;
    }
    int16_t rows[64];
    for (int r = 0; r < 8; ++r)
    {
        const int32_t* in = block + 8 * r;
        bool zero = true;
        for (int i = 0; i < 8; ++i)
            zero = zero && in[i] == 0;
        int32_t out[8] = {};
        // Zeros transform to zeros, so skipping an empty row only saves work.
        if (!zero)
            Butterfly(in, out);
        for (int i = 0; i < 8; ++i)
            rows[8 * r + i] = static_cast<int16_t>(out[i]);
    }
    for (int c = 0; c < 8; ++c)
    {
        int32_t in[8];
        bool zero = true;
        for (int i = 0; i < 8; ++i)
        {
            in[i] = rows[8 * i + c];
            zero = zero && in[i] == 0;
        }
        int32_t out[8] = {};
        if (!zero)
        {
            Butterfly(in, out);
            // The final rounding happens once, after the columns: 24 becomes (24 + 8) >> 4 = 2.
            for (int i = 0; i < 8; ++i)
                out[i] = Add(out[i], 8) >> 4;
        }
        for (int i = 0; i < 8; ++i)
            residual[8 * i + c] = static_cast<int16_t>(out[i]);
    }
}

void TransformDc(int16_t* coefficients, const int16_t* dequant, int16_t* residual)
{
    // In the full transform a lone DC passes through k4 twice, which halves it, and then loses
    // four bits; the shift by 5 stands for both. Coefficient 3 with factor 10 gives (30 + 15) >> 5
    // = 1.
    const int16_t v = static_cast<int16_t>((static_cast<int32_t>(coefficients[0]) * dequant[0] + 15) >> 5);
    coefficients[0] = 0;
    for (int i = 0; i < 64; ++i)
        residual[i] = v;
}
void TransformTen(int16_t* c, const int16_t* q, int16_t* r) { InverseTransform(c, q, r, 10); }
void TransformFull(int16_t* c, const int16_t* q, int16_t* r) { InverseTransform(c, q, r, 64); }

void BuildLayout(DequantRecord& record)
{
    for (int i = 0; i < 64; ++i)
        gIdentity[i] = static_cast<uint8_t>(i);
    // The record only points at this static array, which all records share, so it must not be
    // freed through a record.
    record.mpLayout = gIdentity;
    for (int i = 0; i < 64; ++i)
        record.mInverse[i] = static_cast<uint8_t>(i);
}

void ClearState() {}

void CopyBlock(const uint8_t* source, int16_t* prediction, int32_t stride)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            prediction[8 * y + x] = source[y * stride + x];
}

// fx and fy count eighths of a sample, and each weight pair sums to 128. With fx = 3, samples 100
// and 200 give (100 * 80 + 200 * 48 + 64) >> 7 = 138. The one-direction paths do not touch the
// ninth row or ninth column they have no use for.
void PredictSub(const uint8_t* s, int16_t* prediction, int32_t stride, uint32_t fx, uint32_t fy)
{
    const int32_t h0 = 128 - 16 * static_cast<int32_t>(fx), h1 = 16 * static_cast<int32_t>(fx);
    const int32_t v0 = 128 - 16 * static_cast<int32_t>(fy), v1 = 16 * static_cast<int32_t>(fy);
    if (fy == 0)
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                prediction[8 * y + x] = static_cast<int16_t>((s[y * stride + x] * h0 + s[y * stride + x + 1] * h1 + 64) >> 7);
        return;
    }
    if (fx == 0)
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                prediction[8 * y + x] =
                    static_cast<int16_t>((s[y * stride + x] * v0 + s[(y + 1) * stride + x] * v1 + 64) >> 7);
        return;
    }
    // Nine filtered rows give eight vertical pairs. Rounding to whole samples between the passes
    // is part of the result; a single combined rounding could differ.
    int32_t rows[9][8];
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 8; ++x)
            rows[y][x] = (s[y * stride + x] * h0 + s[y * stride + x + 1] * h1 + 64) >> 7;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            prediction[8 * y + x] = static_cast<int16_t>((rows[y][x] * v0 + rows[y + 1][x] * v1 + 64) >> 7);
}

inline uint8_t Clamp(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void CopyAdd(uint8_t* destination, const uint8_t* reference, const int16_t* residual, int32_t stride)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            destination[y * stride + x] = Clamp(reference[y * stride + x] + residual[8 * y + x]);
}

void PredictAdd(const int16_t* prediction, const int16_t* residual, uint8_t* destination, int32_t stride)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            destination[y * stride + x] = Clamp(prediction[8 * y + x] + residual[8 * y + x]);
}

void IntraWrite(uint8_t* destination, const int16_t* residual, int32_t stride)
{
    // A zero residual gives the middle value 128, while -130 gives -2 and is clamped to 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            destination[y * stride + x] = Clamp(residual[8 * y + x] + 128);
}

VP6Routines MakePortable()
{
    VP6Routines r{};
    r.mBuildLayout = BuildLayout;
    r.mClearState = ClearState;
    r.mCopyBlock = CopyBlock;
    r.mPredictSub = PredictSub;
    r.mCopyAdd = CopyAdd;
    // Selectors run from 0 to 64 inclusive. Selector 10 covers zigzag positions 0 to 9; a nonzero
    // coefficient beyond them would be dropped and left uncleared.
    for (int s = 0; s <= 64; ++s)
        r.mTransform[s] = s <= 1 ? TransformDc : s <= 10 ? TransformTen : TransformFull;
    r.mPredictAdd = PredictAdd;
    r.mIntraWrite = IntraWrite;
    return r;
}

} // namespace

const VP6Routines& PortableRoutines()
{
    static const VP6Routines routines = MakePortable();
    return routines;
}

} // namespace vp6
