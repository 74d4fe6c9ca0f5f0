// The SSE2 routine set: eight 16-bit lanes with saturating sums, coefficients kept in raster
// order so that the transform reads whole rows. It gives the portable set's samples whenever
// the dequantised coefficients and every intermediate sum fit signed 16 bits.
#include "sharing/vp6/VP6Routines.h"

#include "sharing/vp6/VP6State.h"
#include "sharing/vp6/VP6Tables.h"

#include <emmintrin.h>

namespace vp6 {
namespace {

// The seven multipliers as signed lanes (those above 32767 as k - 65536) and the rounding 8.
alignas(16) int16_t gConstants[8][8];
bool gAbove32767[7];

// Has to run before any transform: with the lanes still zero, every product in M would be zero.
void InitConstants()
{
    static const uint32_t kMultipliers[7] = {64277, 60547, 54491, 46341, 36410, 25080, 12785};
    for (int i = 0; i < 7; ++i)
    {
        // 46341 does not fit a signed lane, for example, and is stored as 46341 - 65536 = -19195.
        const int32_t lane = kMultipliers[i] > 32767 ? static_cast<int32_t>(kMultipliers[i]) - 65536
                                                     : static_cast<int32_t>(kMultipliers[i]);
        gAbove32767[i] = kMultipliers[i] > 32767;
        for (int l = 0; l < 8; ++l)
            gConstants[i][l] = static_cast<int16_t>(lane);
    }
    for (int l = 0; l < 8; ++l)
        gConstants[7][l] = 8;
}

// The aligned load relies on the 16-byte alignment of gConstants and can fault without it.
inline __m128i K(int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(gConstants[i])); }
// (k * v) >> 16 for the i-th multiplier.
inline __m128i M(int i, __m128i v)
{
    // With k - 65536 as the factor the high half comes out exactly v too small, and adding v
    // restores it. For 46341 and v = 100, -1919500 >> 16 is -30, and -30 + 100 = 70, as in the
    // portable M.
    const __m128i high = _mm_mulhi_epi16(v, K(i));
    return gAbove32767[i] ? _mm_adds_epi16(high, v) : high;
}

// Runs eight transforms at once: x[i] holds input i of each, one transform per lane. M(0) to M(6)
// stand for the portable k1 to k7, and the order of operations is the same, so that both sets
// round alike at each step.
void Butterfly(const __m128i x[8], __m128i o[8])
{
    const __m128i a = _mm_adds_epi16(M(0, x[1]), M(6, x[7]));
    const __m128i b = _mm_subs_epi16(M(6, x[1]), M(0, x[7]));
    const __m128i c = _mm_adds_epi16(M(2, x[3]), M(4, x[5]));
    const __m128i d = _mm_subs_epi16(M(2, x[5]), M(4, x[3]));
    const __m128i ad = M(3, _mm_subs_epi16(a, c));
    const __m128i bd = M(3, _mm_subs_epi16(b, d));
    const __m128i cd = _mm_adds_epi16(a, c);
    const __m128i dd = _mm_adds_epi16(b, d);
    const __m128i e = M(3, _mm_adds_epi16(x[0], x[4]));
    const __m128i f = M(3, _mm_subs_epi16(x[0], x[4]));
    const __m128i g = _mm_adds_epi16(M(1, x[2]), M(5, x[6]));
    const __m128i h = _mm_subs_epi16(M(5, x[2]), M(1, x[6]));
    const __m128i ed = _mm_subs_epi16(e, g);
    const __m128i gd = _mm_adds_epi16(e, g);
    const __m128i add = _mm_adds_epi16(f, ad);
    const __m128i bdd = _mm_subs_epi16(bd, h);
    const __m128i fd = _mm_subs_epi16(f, ad);
    const __m128i hd = _mm_adds_epi16(bd, h);
    o[0] = _mm_adds_epi16(gd, cd);
    o[7] = _mm_subs_epi16(gd, cd);
    o[1] = _mm_adds_epi16(add, hd);
    o[2] = _mm_subs_epi16(add, hd);
    o[3] = _mm_adds_epi16(ed, dd);
    o[4] = _mm_subs_epi16(ed, dd);
    o[5] = _mm_adds_epi16(fd, bdd);
    o[6] = _mm_subs_epi16(fd, bdd);
}

// Swaps rows and columns in three interleaving stages of 16, 32 and 64 bits. Lane 5 of r[2], for
// example, goes to lane 2 of a3, then lane 6 of b2, and ends as lane 2 of r[5]. All of r is read
// into a0 to a7 before the first write, which is what lets it work in place.
void Transpose(__m128i r[8])
{
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]);
    const __m128i a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]);
    const __m128i a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]);
    const __m128i a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]);
    const __m128i a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
    const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
    const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
    const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
    const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
}

// All three arrays must be 16-byte aligned, and coefficients and dequant must be in raster order.
// The whole block is read and cleared, however few coefficients are nonzero.
void TransformFull(int16_t* coefficients, const int16_t* dequant, int16_t* residual)
{
    __m128i v[8];
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 8; ++i)
    {
        __m128i* row = reinterpret_cast<__m128i*>(coefficients) + i;
        // Only the low 16 bits of each product are kept, so a product outside the signed 16-bit
        // range wraps, where the portable InverseTransform keeps 32 bits.
        v[i] = _mm_mullo_epi16(_mm_load_si128(row), _mm_load_si128(reinterpret_cast<const __m128i*>(dequant) + i));
        _mm_store_si128(row, zero);
    }
    // Rows: lane vectors hold one column index of every row.
    Transpose(v);
    __m128i o[8];
    Butterfly(v, o);
    // Back to rows of the intermediate, then the columns.
    Transpose(o);
    __m128i out[8];
    // Each lane is now one column and out[i] is the finished row i, so no third transpose is
    // needed.
    Butterfly(o, out);
    for (int i = 0; i < 8; ++i)
        _mm_store_si128(reinterpret_cast<__m128i*>(residual) + i, _mm_srai_epi16(_mm_adds_epi16(out[i], K(7)), 4));
}

void TransformDc(int16_t* coefficients, const int16_t* dequant, int16_t* residual)
{
    // Narrowed to 16 bits to agree with the products in TransformFull. A coefficient of 5 with
    // factor 20 gives 100, and 115 >> 5 = 3 fills all 64 residuals.
    const int16_t product = static_cast<int16_t>(static_cast<int32_t>(coefficients[0]) * dequant[0]);
    coefficients[0] = 0;
    const __m128i v = _mm_set1_epi16(static_cast<int16_t>((product + 15) >> 5));
    for (int i = 0; i < 8; ++i)
        _mm_store_si128(reinterpret_cast<__m128i*>(residual) + i, v);
}

uint8_t gRaster[64];

// Storage index is the raster index here, and mInverse leads back to the zigzag position. As
// kZigzag is a permutation, the second loop sets every entry of mInverse.
void BuildLayout(DequantRecord& record)
{
    for (int k = 0; k < 64; ++k)
        gRaster[k] = kZigzag[k];
    record.mpLayout = gRaster;
    for (int k = 0; k < 64; ++k)
        record.mInverse[kZigzag[k]] = static_cast<uint8_t>(k);
}

void ClearState() {}

// Reads exactly eight bytes, at any alignment, and widens them to lanes of 0 to 255 by
// interleaving zeros.
inline __m128i LoadRow(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

void CopyBlock(const uint8_t* source, int16_t* prediction, int32_t stride)
{
    for (int y = 0; y < 8; ++y)
        _mm_store_si128(reinterpret_cast<__m128i*>(prediction) + y, LoadRow(source + y * stride));
}

// t0 and t1 must sum to 128. The largest sum, 255 * 128 + 64 = 32704, then still fits a signed
// lane, and the result is again 0 to 255, ready for a second pass.
inline __m128i Filter(__m128i a, __m128i b, __m128i t0, __m128i t1)
{
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, t0), _mm_mullo_epi16(b, t1));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(64)), 7);
}

void PredictSub(const uint8_t* s, int16_t* prediction, int32_t stride, uint32_t fx, uint32_t fy)
{
    const __m128i h0 = _mm_set1_epi16(static_cast<int16_t>(128 - 16 * fx));
    const __m128i h1 = _mm_set1_epi16(static_cast<int16_t>(16 * fx));
    const __m128i v0 = _mm_set1_epi16(static_cast<int16_t>(128 - 16 * fy));
    const __m128i v1 = _mm_set1_epi16(static_cast<int16_t>(16 * fy));
    __m128i* out = reinterpret_cast<__m128i*>(prediction);
    if (fy == 0)
    {
        for (int y = 0; y < 8; ++y)
            _mm_store_si128(out + y, Filter(LoadRow(s + y * stride), LoadRow(s + y * stride + 1), h0, h1));
        return;
    }
    if (fx == 0)
    {
        __m128i above = LoadRow(s);
        for (int y = 0; y < 8; ++y)
        {
            const __m128i below = LoadRow(s + (y + 1) * stride);
            _mm_store_si128(out + y, Filter(above, below, v0, v1));
            above = below;
        }
        return;
    }
    // A filtered row serves first as below and then as above for the next line, so each of the
    // nine rows is filtered once without a table of rows.
    __m128i above = Filter(LoadRow(s), LoadRow(s + 1), h0, h1);
    for (int y = 0; y < 8; ++y)
    {
        const uint8_t* row = s + (y + 1) * stride;
        const __m128i below = Filter(LoadRow(row), LoadRow(row + 1), h0, h1);
        _mm_store_si128(out + y, Filter(above, below, v0, v1));
        above = below;
    }
}

// Packing saturates the signed lanes to 0 to 255 and so does the work of the portable Clamp. Both
// halves of the packed register are equal; only the low eight bytes are stored.
inline void StoreRow(uint8_t* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
}

void CopyAdd(uint8_t* destination, const uint8_t* reference, const int16_t* residual, int32_t stride)
{
    for (int y = 0; y < 8; ++y)
    {
        const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(residual) + y);
        // A sum that saturates at 16 bits still lies on the same side of 0 to 255, so the stored
        // sample equals that of a wider sum.
        StoreRow(destination + y * stride, _mm_adds_epi16(LoadRow(reference + y * stride), r));
    }
}

void PredictAdd(const int16_t* prediction, const int16_t* residual, uint8_t* destination, int32_t stride)
{
    for (int y = 0; y < 8; ++y)
    {
        const __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(prediction) + y);
        const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(residual) + y);
        StoreRow(destination + y * stride, _mm_adds_epi16(p, r));
    }
}

void IntraWrite(uint8_t* destination, const int16_t* residual, int32_t stride)
{
    const __m128i bias = _mm_set1_epi16(128);
    for (int y = 0; y < 8; ++y)
    {
        const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(residual) + y);
        StoreRow(destination + y * stride, _mm_adds_epi16(r, bias));
    }
}

VP6Routines MakeSse2()
{
    InitConstants();
    VP6Routines r{};
    r.mBuildLayout = BuildLayout;
    r.mClearState = ClearState;
    r.mCopyBlock = CopyBlock;
    r.mPredictSub = PredictSub;
    r.mCopyAdd = CopyAdd;
    // There is no ten-coefficient version; selectors 2 to 64 take the full transform. TransformDc
    // clears only the DC, so selectors 0 and 1 need the other coefficients to be zero already.
    for (int s = 0; s <= 64; ++s)
        r.mTransform[s] = s <= 1 ? TransformDc : TransformFull;
    r.mPredictAdd = PredictAdd;
    r.mIntraWrite = IntraWrite;
    return r;
}

} // namespace

const VP6Routines& Sse2Routines()
{
    // This one-time initialisation also fills gConstants, so the lanes are complete before a
    // caller can reach a transform.
    static const VP6Routines routines = MakeSse2();
    return routines;
}

} // namespace vp6
