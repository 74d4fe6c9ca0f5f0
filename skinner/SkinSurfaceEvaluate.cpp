// The three field evaluators of cSkinSurface. Each finds p's cell, then sums the kernel weights
// of the cell list block by block: the scalar one lane by lane, the SSE ones four lanes at once
// with the lanes outside their sphere masked off. The SSE2 one also computes the cell index
// with packed integer arithmetic on the truncated coordinates.

#include "skinner/SkinSurface.h"

#include "skinner/AlignedBlockHeader.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Skinner {

void cSkinSurface::EvaluateScalar(const cSkinSurface& surface, const float* p, float* result)
{
    float sum = surface.mNegIso;
    uint32_t blocks = 0;
    const SkinBlobBlock* list = surface.CellList(surface.CellIndexOf(p), &blocks);
    for (uint32_t b = 0; b < blocks; ++b)
    {
        const SkinBlobBlock& block = list[b];
        for (int lane = 0; lane < kBlobLanes; ++lane)
        {
            const float r2 = block.mRow[kBlobRowRadiusSq][lane];
            if (r2 == 0.0f)
                continue;
            const float dx = p[0] - block.mRow[kBlobRowCentreX][lane];
            const float dy = p[1] - block.mRow[kBlobRowCentreY][lane];
            const float dz = p[2] - block.mRow[kBlobRowCentreZ][lane];
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (r2 > d2)
            {
                const float t = d2 * block.mRow[kBlobRowInvRadiusSq][lane] - 1.0f;
                const float t2 = t * t;
                sum += block.mRow[kBlobRowStrength][lane] * t2 * t2;
            }
        }
    }
    *result = sum;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// The masked sum of the kernel weights of a cell list, one 4-lane total.
inline float SumListSSE(const SkinBlobBlock* list, uint32_t blocks, const float* p)
{
    const __m128 px = _mm_set1_ps(p[0]);
    const __m128 py = _mm_set1_ps(p[1]);
    const __m128 pz = _mm_set1_ps(p[2]);
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 acc = _mm_setzero_ps();
    for (uint32_t b = 0; b < blocks; ++b)
    {
        const SkinBlobBlock& block = list[b];
        const __m128 dx = _mm_sub_ps(px, _mm_load_ps(block.mRow[kBlobRowCentreX]));
        const __m128 dy = _mm_sub_ps(py, _mm_load_ps(block.mRow[kBlobRowCentreY]));
        const __m128 dz = _mm_sub_ps(pz, _mm_load_ps(block.mRow[kBlobRowCentreZ]));
        const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        const __m128 inside = _mm_cmplt_ps(d2, _mm_load_ps(block.mRow[kBlobRowRadiusSq]));
        const __m128 t = _mm_sub_ps(_mm_mul_ps(d2, _mm_load_ps(block.mRow[kBlobRowInvRadiusSq])), one);
        const __m128 t2 = _mm_mul_ps(t, t);
        const __m128 w = _mm_mul_ps(_mm_mul_ps(_mm_load_ps(block.mRow[kBlobRowStrength]), t2), t2);
        acc = _mm_add_ps(acc, _mm_and_ps(inside, w));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

} // namespace

void cSkinSurface::EvaluateSSE(const cSkinSurface& surface, const float* p, float* result)
{
    uint32_t blocks = 0;
    const SkinBlobBlock* list = surface.CellList(surface.CellIndexOf(p), &blocks);
    *result = surface.mNegIso + SumListSSE(list, blocks, p);
}

void cSkinSurface::EvaluateSSE2(const cSkinSurface& surface, const float* p, float* result)
{
    const __m128 point = _mm_set_ps(0.0f, p[2], p[1], p[0]);
    const __m128 scale = _mm_load_ps(surface.mCellMapping);
    const __m128 origin = _mm_load_ps(surface.mCellMapping + 4);
    // Truncation towards zero; NaN and values out of range become 0x80000000, below 0.
    const __m128i cell = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(point, origin), scale));
    const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi32(cell, _mm_set1_epi32(-1)),
                                          _mm_cmplt_epi32(cell, _mm_set1_epi32(kCellGrid)));
    if (_mm_movemask_ps(_mm_castsi128_ps(inRange)) != 0xF)
    {
        *result = surface.mNegIso;
        return;
    }
    // Lanes of 0..7: 16-bit multiply-adds by (64, 8, 1, 0), then the horizontal sum.
    const __m128i weighted = _mm_madd_epi16(cell, _mm_set_epi32(0, 1, 8, 64));
    const __m128i pairs = _mm_add_epi32(weighted, _mm_shuffle_epi32(weighted, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i total = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
    const int32_t index = _mm_cvtsi128_si32(total);
    const SkinBlobBlock* list = surface.mCells[index];
    const uint32_t blocks = list ? HeaderOfAligned(list)->mCount : 0;
    *result = surface.mNegIso + SumListSSE(list, blocks, p);
}

#else

void cSkinSurface::EvaluateSSE(const cSkinSurface& surface, const float* p, float* result)
{
    EvaluateScalar(surface, p, result);
}

void cSkinSurface::EvaluateSSE2(const cSkinSurface& surface, const float* p, float* result)
{
    EvaluateScalar(surface, p, result);
}

#endif

} // namespace Skinner
