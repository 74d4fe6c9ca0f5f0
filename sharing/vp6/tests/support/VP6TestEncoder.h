#pragma once
// A test-only VP6 encoder: a boolean encoder with carry propagation, a raw bit writer and a
// Huffman writer built from the decoder's trees, producing frames from a description so that
// every decision of the decoder can be driven and round-tripped. It mirrors the decoder's
// models (updates, derived probabilities, neighbour search) to choose the probabilities it
// codes with; it does not choose modes or coefficients itself.

#include "sharing/vp6/VP6State.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vp6test {

class cBoolEncoder
{
public:
    void Encode(uint32_t bit, uint32_t p);
    void Encode128(uint32_t bit);
    void EncodeBits(uint32_t value, uint32_t n);
    // Writes out every bit of the interval's low end; the stream is then complete.
    std::vector<uint8_t> Finish();
    uint32_t Range() const { return mRange; }
    // A half-probability 0 at range 255 leaves the range at 256; a decoder that renormalises
    // lazily keeps 128 instead and parts from this arithmetic when an odd probability comes
    // next. True once a stream has been in that state.
    bool ReachedLazyState() const { return mLazyState; }

private:
    void Shift();
    void Carry();

    std::vector<uint8_t> mOut;
    uint64_t mLow = 0;
    uint32_t mBits = 8;  // bits of mLow below the emitted bytes
    uint32_t mRange = 255;
    bool mAtHalfState = false;
    bool mLazyState = false;
};

class cBitWriter
{
public:
    void Write(uint32_t value, uint32_t n);
    std::vector<uint8_t> Finish();

private:
    std::vector<uint8_t> mOut;
    uint64_t mPending = 0;
    uint32_t mPendingBits = 0;
};

struct BlockDescription
{
    // Coded values by scan index (the DC is the difference from its prediction).
    int16_t mCoefficients[64] = {};
};

struct MacroblockDescription
{
    uint32_t mMode = 1;
    bool mField = false;
    vp6::MotionVector mDifference;      // modes 2 and 6
    uint8_t mBlockModes[4] = {};        // mode 7: 0, 2, 3 or 4
    vp6::MotionVector mBlockDifference[4];
    BlockDescription mBlocks[6];
};

struct FrameDescription
{
    bool mKey = true;
    uint32_t mQuantizer = 32;
    bool mInterlaced = false;
    uint32_t mRows = 1;  // macroblocks (key frames)
    uint32_t mColumns = 1;
    bool mGoldenRefresh = false;
    bool mHuffman = false;
    uint8_t mInterlaceProb = 128;
    uint32_t mVersionBits = 8 << 3;  // the header byte the decoder does not use
    uint32_t mFirstPartitionPadding = 0;  // zero bytes after the first partition
    // Model updates (value: the 7-bit number sent; the probability becomes 2v, or 1 for 0).
    std::map<uint32_t, uint32_t> mDcUpdates;      // plane * 11 + node
    std::map<uint32_t, uint32_t> mAcUpdates;      // reading order: ((type * 2 + plane) * 6 + band) * 11 + node
    std::map<uint32_t, uint32_t> mRunUpdates;     // group * 14 + item
    std::map<uint32_t, uint32_t> mReorder;        // position -> band (sent when not empty)
    std::map<uint32_t, uint32_t> mVectorUpdates;  // component * 17 + update index
    int32_t mPreset[3] = {-1, -1, -1};            // per context, -1: none
    std::map<uint32_t, int32_t> mCountDeltas[3];  // per context: mode * 2 + count -> delta
    std::vector<MacroblockDescription> mMacroblocks;  // raster order
};

class cVP6Encoder
{
public:
    explicit cVP6Encoder(const vp6::FormatData* format = nullptr);
    std::vector<uint8_t> EncodeFrame(const FrameDescription& frame);
    // The models after the last frame, as the decoder holds them.
    const vp6::VP6Models& GetModels() const { return mModels; }
    // Whether the last frame passed through the state cBoolEncoder::ReachedLazyState names.
    bool LastFrameReachedLazyState() const { return mLazyState; }
    // Whether a count delta of the last frame took a count outside 0 to 255 (and clamped).
    bool LastFrameClampedACount() const { return mClamped; }

private:
    void EncodeModels(cBoolEncoder& e, const FrameDescription& f);
    void EncodeMode(cBoolEncoder& e, const MacroblockDescription& mb, int32_t at);
    void EncodeVector(cBoolEncoder& e, vp6::MotionVector difference);
    void EncodeTokensBool(cBoolEncoder& e, const BlockDescription& block, uint32_t planeType, vp6::BlockContext& above,
                          vp6::BlockContext& left);

    const vp6::FormatData* mpFormat;
    vp6::VP6Models mModels;
    bool mInterlaced = false;
    uint32_t mRows = 0;
    uint32_t mColumns = 0;
    uint32_t mGridColumns = 0;
    std::vector<uint8_t> mModes;
    std::vector<vp6::MotionVector> mVectors;
    int32_t mOffsets[12] = {};
    uint32_t mPreviousMode = 0;
    vp6::NearVectors mPreviousSearch;
    bool mLazyState = false;
    bool mClamped = false;
};

// Huffman codes of a tree: code bits (most significant first) and length per symbol.
struct HuffCode
{
    uint32_t mBits[12] = {};
    uint32_t mLength[12] = {};
};
HuffCode CodesOf(const vp6::HuffTable& table);

} // namespace vp6test
