#pragma once
// The decoder instance and its models, shared by the parts of the decoder and by the test
// encoder, which mirrors the models to code its frames.

#include "sharing/vp6/VP6Decoder.h"
#include "sharing/vp6/VP6FormatData.h"
#include "sharing/vp6/VP6Huffman.h"
#include "sharing/vp6/VP6Readers.h"

#include <cstdint>

namespace vp6 {

struct MotionVector
{
    int16_t mX = 0;
    int16_t mY = 0;
    bool operator==(const MotionVector& o) const { return mX == o.mX && mY == o.mY; }
};

struct DequantRecord
{
    uint32_t mIndex = 0;
    uint32_t mAcFactor = 0;
    uint32_t mBuiltFor = 0;  // 0 after creation: not built
    const uint8_t* mpLayout = nullptr;  // zigzag position -> storage index
    uint8_t mInverse[64] = {};          // storage index -> zigzag position
    alignas(32) int16_t mLuma[64] = {};
    alignas(32) int16_t mChroma[64] = {};
};

struct VP6Models
{
    uint8_t mDc[2][11] = {};
    uint8_t mDcContext[2][3][5] = {};
    uint8_t mAc[2][3][6][11] = {};  // [plane type][token type][band][node]
    uint8_t mRun[2][14] = {};
    uint8_t mReorder[64] = {};
    uint8_t mScan[64] = {};
    uint8_t mSelector[64] = {};
    uint8_t mScanLayout[64] = {};
    HuffTable mDcHuff[2];
    HuffTable mRunHuff[2];
    HuffTable mAcHuff[3][2][6];
    uint8_t mInterlaceProb = 0;

    uint8_t mMbStats[3][10][2] = {};
    uint8_t mSameMode[3][10] = {};
    uint8_t mModeTree[3][10][9] = {};
    uint8_t mVectorSign[2] = {};
    uint8_t mVectorLong[2] = {};
    uint8_t mVectorShort[2][7] = {};
    uint8_t mVectorBits[2][8] = {};
};

struct BlockContext
{
    uint8_t mNonZero = 0;
    int16_t mReference = 4;
    int16_t mDc = 0;
};

// Results of the neighbour search of one macroblock.
struct NearVectors
{
    uint32_t mContext = 0;
    uint32_t mNearestIndex = 12;
    MotionVector mNearest;
    MotionVector mNear;
};

// Aligned storage from the decoder's allocator: the block is freed, the aligned address used.
struct AlignedBlock
{
    void* mpBlock = nullptr;
    uint8_t* mpData = nullptr;
};

struct Geometry
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mLumaStride = 0;
    uint32_t mChromaStride = 0;
    uint32_t mBlockColumns = 0;
    uint32_t mBlockRows = 0;
    uint32_t mGridColumns = 0;
    uint32_t mGridRows = 0;
    uint32_t mGridCount = 0;
    size_t mLumaSize = 0;     // L
    size_t mBufferSize = 0;
    int32_t mNeighbourOffset[12] = {};
};

// Everything that changes with the size, obtained together so that a failure keeps the
// previous set.
struct SizedBuffers
{
    Geometry mGeometry;
    AlignedBlock mCoefficients;
    AlignedBlock mAbove[3];
    AlignedBlock mModes;
    AlignedBlock mVectors;
    AlignedBlock mFrames[3];
};

} // namespace vp6

struct VP6Decoder
{
    vp6::SizedBuffers mSized;
    uint8_t* mpCurrent = nullptr;
    uint8_t* mpPrevious = nullptr;
    uint8_t* mpGolden = nullptr;
    uint8_t* mpSpare = nullptr;

    vp6::AlignedBlock mWork[2];  // residual, prediction
    vp6::DequantRecord* mpDequant = nullptr;
    void* mpDequantBlock = nullptr;

    vp6::VP6Models mModels;
    const vp6::FormatData* mpFormat = nullptr;

    // Header of the current frame.
    bool mKeyFrame = false;
    bool mInterlaced = false;
    bool mGoldenRefresh = false;
    bool mHuffman = false;
    uint32_t mPartitionOffset = 0;
    bool mHaveKeyFrame = false;

    vp6::BoolDecoder mBool;
    vp6::BoolDecoder mCoeffBool;
    vp6::HuffBitReader mHuff;

    // Per-frame decoding state.
    uint32_t mPreviousMode = 0;
    bool mPreviousField = false;
    vp6::BlockContext mLeft[4];  // luma top, luma bottom, U, V
    int16_t mLastDc[3][3] = {};  // [plane][reference]
    uint32_t mDcRun[2] = {};
    uint32_t mEobRun[2] = {};
    vp6::NearVectors mPreviousSearch;
    vp6::NearVectors mGoldenSearch;
    uint32_t mMbMode = 0;
    uint8_t mBlockMode[6] = {};
    vp6::MotionVector mBlockVector[6];
    bool mUndecodable = false;  // set by a read of unconfirmed format data

    VP6Statistics mStats;
    bool mLoggedUndecodable = false;
};
