/*
 * Decodes the macroblocks of one frame into mpCurrent. VP6_DecodeMacroblocks first reads the model
 * updates, in stream order, and prepares the tables built from them, then walks the grid row by
 * row. Each macroblock gets a mode and six blocks, four luma and two chroma, and each block goes
 * through tokens, DC prediction, inverse transform and reconstruction. The blocks share above and
 * left contexts and the last DC values, so the order of decoding is part of the format.
 */
#include "sharing/vp6/VP6Macroblocks.h"

#include "sharing/vp6/VP6Models.h"
#include "sharing/vp6/VP6Modes.h"
#include "sharing/vp6/VP6Routines.h"
#include "sharing/vp6/VP6Tables.h"
#include "sharing/vp6/VP6Tokens.h"

#include <algorithm>
#include <cstring>

namespace vp6 {
namespace {

struct Block
{
    uint32_t mPlane = 0;       // 0 Y, 1 U, 2 V
    int32_t mRow = 0;          // origin in the bordered plane
    int32_t mColumn = 0;
    int32_t mReconStride = 0;
    int32_t mPlaneStride = 0;
    int32_t mPlaneRows = 0;
    // Luma vectors count quarter samples; chroma planes are half the size, so the same vector
    // counts eighths there and uses shift 3 and mask 7.
    uint32_t mShift = 2;
    uint32_t mMask = 3;
    BlockContext* mpAbove = nullptr;
    BlockContext* mpLeft = nullptr;
};

uint8_t* PlaneBase(const VP6Decoder& d, uint8_t* frame, uint32_t plane)
{
    const size_t L = d.mSized.mGeometry.mLumaSize;
    return plane == 0 ? frame : plane == 1 ? frame + L : frame + L + L / 4;
}

void VP6_PredictInter(VP6Decoder& d, const Block& b, uint32_t index, int16_t* prediction)
{
    const uint32_t mode = d.mMbMode;
    uint8_t* reference = kModeReference[mode] == 2 ? d.mpGolden : d.mpPrevious;
    const MotionVector v = d.mBlockVector[index];
    // The shift rounds down and the mask keeps the remainder, which also works for negative
    // vectors: -5 in luma gives -2 whole samples and 3 quarters.
    const int32_t wx = v.mX >> b.mShift;
    const int32_t wy = v.mY >> b.mShift;
    uint32_t fx = static_cast<uint32_t>(v.mX) & b.mMask;
    uint32_t fy = static_cast<uint32_t>(v.mY) & b.mMask;
    // Brings luma fractions to eighths, the unit chroma already has, so 3 quarters become 6.
    if (b.mPlane == 0)
    {
        fx *= 2;
        fy *= 2;
    }
    const uint8_t* plane = PlaneBase(d, reference, b.mPlane);
    const int32_t row = b.mRow + wy;
    const int32_t column = b.mColumn + wx;
    const int32_t stride = b.mPlaneStride;
    // Reads stay inside the bordered plane: a block reaching past it reads the nearest
    // samples of the plane, as if its border went on.
    if (row >= 0 && column >= 0 && row + 9 <= b.mPlaneRows && column + 9 <= stride)
    {
        const uint8_t* source = plane + static_cast<ptrdiff_t>(row) * stride + column;
        if (fx == 0 && fy == 0)
            ActiveRoutines().mCopyBlock(source, prediction, stride);
        else
            ActiveRoutines().mPredictSub(source, prediction, stride, fx, fy);
        return;
    }
    // Nine rows and columns are gathered, one more than the block, with coordinates clamped: at
    // row -2 the first three patch rows repeat plane row 0.
    alignas(16) uint8_t patch[9 * 16];
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
        {
            const int32_t sy = std::clamp(row + y, 0, b.mPlaneRows - 1);
            const int32_t sx = std::clamp(column + x, 0, stride - 1);
            patch[y * 16 + x] = plane[static_cast<ptrdiff_t>(sy) * stride + sx];
        }
    if (fx == 0 && fy == 0)
        ActiveRoutines().mCopyBlock(patch, prediction, 16);
    else
        ActiveRoutines().mPredictSub(patch, prediction, 16, fx, fy);
}

void VP6_DecodeBlock(VP6Decoder& d, const Block& b, uint32_t index)
{
    int16_t* coefficients = reinterpret_cast<int16_t*>(d.mSized.mCoefficients.mpData) + 64 * index;
    const uint32_t planeType = index < 4 ? 0 : 1;
    const uint32_t selector = d.mHuffman ? VP6_DecodeTokensHuff(d, coefficients, planeType)
                                         : VP6_DecodeTokensBool(d, coefficients, planeType, *b.mpAbove, *b.mpLeft);
    const int16_t reference = kModeReference[d.mMbMode];
    // Changes the DC coefficient, so it has to come before the transform.
    VP6_PredictDc(coefficients, d.mLastDc[b.mPlane], *b.mpAbove, *b.mpLeft, reference);

    const DequantRecord& q = *d.mpDequant;
    const int16_t* dequant = planeType == 0 ? q.mLuma : q.mChroma;
    int16_t* residual = reinterpret_cast<int16_t*>(d.mWork[0].mpData);
    uint32_t transform;
    // A selector of 2 takes transform 1 if the coefficient at mpLayout[1] is zero and 9 otherwise;
    // 11 and above take 63.
    if (selector <= 2 && coefficients[q.mpLayout[1]] == 0)
        transform = 1;
    else if (selector <= 10)
        transform = 9;
    else
        transform = 63;
    ActiveRoutines().mTransform[transform](coefficients, dequant, residual);

    uint8_t* destination = PlaneBase(d, d.mpCurrent, b.mPlane) + static_cast<ptrdiff_t>(b.mRow) * b.mPlaneStride + b.mColumn;
    // Mode 1 uses no reference; 0 and 5 copy from the same position in the previous or golden
    // picture; the rest go through the block's motion vector.
    switch (d.mMbMode)
    {
    case 1:
        ActiveRoutines().mIntraWrite(destination, residual, b.mReconStride);
        break;
    case 0:
    case 5:
    {
        const uint8_t* frame = d.mMbMode == 0 ? d.mpPrevious : d.mpGolden;
        const uint8_t* reference = PlaneBase(d, const_cast<uint8_t*>(frame), b.mPlane) +
                                   static_cast<ptrdiff_t>(b.mRow) * b.mPlaneStride + b.mColumn;
        ActiveRoutines().mCopyAdd(destination, reference, residual, b.mReconStride);
        break;
    }
    default:
    {
        int16_t* prediction = reinterpret_cast<int16_t*>(d.mWork[1].mpData);
        VP6_PredictInter(d, b, index, prediction);
        ActiveRoutines().mPredictAdd(prediction, residual, destination, b.mReconStride);
        break;
    }
    }
}

void VP6_DecodeMacroblock(VP6Decoder& d, uint32_t r, uint32_t c)
{
    const Geometry& g = d.mSized.mGeometry;
    bool field = false;
    if (d.mInterlaced)
    {
        // After the first macroblock of a row the probability leans on the previous choice: from
        // 128 it becomes 64 after a field macroblock and 192 otherwise.
        uint32_t p = d.mModels.mInterlaceProb;
        if (c != 3)
            p = d.mPreviousField ? p - p / 2 : p + (256 - p) / 2;
        field = d.mBool.DecodeBool(p) != 0;
        d.mPreviousField = field;
    }
    const int32_t at = static_cast<int32_t>(r * g.mGridColumns + c);
    if (d.mKeyFrame)
        d.mMbMode = 1;
    else
        VP6_DecodeMbMode(d, at);

    const int32_t lumaStride = static_cast<int32_t>(g.mLumaStride);
    const int32_t chromaStride = static_cast<int32_t>(g.mChromaStride);
    const int32_t lumaRows = static_cast<int32_t>(g.mHeight + 96);
    const int32_t chromaRows = lumaRows / 2;
    const int32_t reconStride = field ? 2 * lumaStride : lumaStride;
    const int32_t lowerOffset = field ? 1 : 8;
    BlockContext* aboveY = reinterpret_cast<BlockContext*>(d.mSized.mAbove[0].mpData);
    BlockContext* aboveU = reinterpret_cast<BlockContext*>(d.mSized.mAbove[1].mpData);
    BlockContext* aboveV = reinterpret_cast<BlockContext*>(d.mSized.mAbove[2].mpData);
    // The grid's three border cells match the 48-sample border, so r = 3 lands on the first
    // visible line.
    const int32_t row = static_cast<int32_t>(16 * r);
    const int32_t column = static_cast<int32_t>(16 * c);
    Block blocks[6];
    for (int i = 0; i < 4; ++i)
    {
        Block& b = blocks[i];
        b.mPlane = 0;
        b.mRow = row + (i >= 2 ? lowerOffset : 0);
        b.mColumn = column + (i & 1 ? 8 : 0);
        b.mReconStride = reconStride;
        b.mPlaneStride = lumaStride;
        b.mPlaneRows = lumaRows;
        b.mpAbove = &aboveY[2 * c + (i & 1)];
        b.mpLeft = &d.mLeft[i >= 2 ? 1 : 0];
    }
    for (int i = 4; i < 6; ++i)
    {
        Block& b = blocks[i];
        b.mPlane = static_cast<uint32_t>(i - 3);
        b.mRow = static_cast<int32_t>(8 * r);
        b.mColumn = static_cast<int32_t>(8 * c);
        b.mReconStride = chromaStride;
        b.mPlaneStride = chromaStride;
        b.mPlaneRows = chromaRows;
        b.mShift = 3;
        b.mMask = 7;
        b.mpAbove = i == 4 ? &aboveU[c] : &aboveV[c];
        // Left contexts 0 and 1 serve luma, 2 serves U and 3 serves V.
        b.mpLeft = &d.mLeft[i - 2];
    }
    for (uint32_t i = 0; i < 6; ++i)
        VP6_DecodeBlock(d, blocks[i], i);
}

void VP6_ResetAboveContexts(VP6Decoder& d)
{
    const uint32_t columns = d.mSized.mGeometry.mBlockColumns;
    // For a width of 320 there are 40 block columns and the last macroblock has c = 22, so luma
    // reaches index 45 of 48 entries.
    const uint32_t counts[3] = {columns + 8, columns / 2 + 8, columns / 2 + 8};
    for (int p = 0; p < 3; ++p)
    {
        BlockContext* above = reinterpret_cast<BlockContext*>(d.mSized.mAbove[p].mpData);
        std::fill(above, above + counts[p], BlockContext{});
    }
    std::memset(d.mLastDc, 0, sizeof(d.mLastDc));
    d.mLastDc[1][0] = d.mLastDc[2][0] = 128;
}

} // namespace

bool VP6_DecodeMacroblocks(VP6Decoder& d)
{
    VP6Models& m = d.mModels;
    const Geometry& g = d.mSized.mGeometry;
    if (!d.mKeyFrame)
    {
        if (!VP6_ParseMbTypeModels(m, d.mBool, *d.mpFormat))
            return false;
        VP6_ParseVectorModels(m, d.mBool);
        d.mPreviousMode = 0;
    }
    else
    {
        // A key frame starts from defaults, so what earlier frames left in these models does not
        // affect it. The scan order is built from mReorder, which must be set first.
        ResetModeModels(m);
        std::memset(d.mSized.mModes.mpData, 1, g.mGridCount);
        std::memcpy(m.mReorder, kReorderDefault[d.mInterlaced ? 1 : 0], 64);
        VP6_BuildScanOrder(m);
    }
    VP6_ParseCoeffModels(m, d.mBool, d.mKeyFrame, *d.mpFormat);
    // Comes after the coefficient models, since the layout and the Huffman trees are derived from
    // what was just parsed.
    BuildScanLayout(m, d.mpDequant->mpLayout);
    if (d.mHuffman)
        VP6_BuildHuffModels(m);
    if (d.mInterlaced)
        m.mInterlaceProb = static_cast<uint8_t>(d.mBool.DecodeBits(8));

    VP6_ResetAboveContexts(d);
    std::memset(d.mSized.mCoefficients.mpData, 0, 6 * 64 * sizeof(int16_t));
    d.mDcRun[0] = d.mDcRun[1] = d.mEobRun[0] = d.mEobRun[1] = 0;
    d.mPreviousField = false;
    for (uint32_t r = 3; r + 3 < g.mGridRows; ++r)
    {
        // Left contexts start afresh on each row, while the above contexts carry from one row to
        // the next.
        std::fill(d.mLeft, d.mLeft + 4, BlockContext{});
        for (uint32_t c = 3; c + 3 < g.mGridColumns; ++c)
            VP6_DecodeMacroblock(d, r, c);
    }
    return true;
}

} // namespace vp6
