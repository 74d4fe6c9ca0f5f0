/*
 * Decodes how each macroblock of an inter frame is predicted, as a mode and motion vectors. The
 * frame's statistics and vector probabilities are updated first, and the statistics are turned
 * into the probabilities of the mode tree. VP6_DecodeMbMode then searches the neighbours, uses the
 * result and the previous mode to decode the new mode, and reads or copies the vectors. It stores
 * mode and vector in the grids that later searches read, so the order of macroblocks affects the
 * result.
 */
#include "sharing/vp6/VP6Modes.h"

#include "sharing/vp6/VP6Tables.h"

#include <algorithm>
#include <cstring>

namespace vp6 {
namespace {

uint8_t ReadUpdate(BoolDecoder& decoder)
{
    const uint32_t v = decoder.DecodeBits(7);
    return static_cast<uint8_t>(v == 0 ? 1 : 2 * v);
}

// The sign comes before the magnitude, and every result is a multiple of 4. The seven-bit form
// reaches 508, so callers have to clamp the sum before narrowing it.
int32_t CountDelta(BoolDecoder& decoder)
{
    if (!decoder.DecodeBool(205))
        return 0;
    const bool negative = decoder.DecodeBool128() != 0;
    int32_t magnitude;
    if (!decoder.DecodeBool(171))
        magnitude = decoder.DecodeBool(83) ? 4 : 8;
    else if (decoder.DecodeBool(199))
        magnitude = 4 * static_cast<int32_t>(decoder.DecodeBits(7));
    else if (decoder.DecodeBool(140))
        magnitude = 12;
    else if (decoder.DecodeBool(125))
        magnitude = 16;
    else if (decoder.DecodeBool(104))
        magnitude = 20;
    else
        magnitude = 24;
    return negative ? -magnitude : magnitude;
}

// Returns a magnitude of 0 to 255; VP6_DecodeVector reads the sign.
uint32_t DecodeComponent(BoolDecoder& decoder, const VP6Models& models, int c)
{
    uint32_t value = 0;
    if (decoder.DecodeBool(models.mVectorLong[c]))
    {
        static const int kOrder[7] = {0, 1, 2, 7, 6, 5, 4};
        for (int k : kOrder)
            value |= decoder.DecodeBool(models.mVectorBits[c][k]) << k;
        // Bit 3 comes last because it is sent only when one of bits 4 to 7 is set. Otherwise it
        // must be 1, as the short form covers 0 to 7: low bits of 5 with no high bits give 13.
        if (value > 15)
            value |= decoder.DecodeBool(models.mVectorBits[c][3]) << 3;
        else
            value += 8;
    }
    else
    {
        const uint8_t* s = models.mVectorShort[c];
        // Three decisions give 0 to 7, most significant bit first, each with a node chosen by the
        // bits before it.
        if (decoder.DecodeBool(s[0]))
            value = decoder.DecodeBool(s[4]) ? 6 + decoder.DecodeBool(s[6]) : 4 + decoder.DecodeBool(s[5]);
        else
            value = decoder.DecodeBool(s[1]) ? 2 + decoder.DecodeBool(s[3]) : decoder.DecodeBool(s[2]);
    }
    return value;
}

} // namespace

// Leaves mSameMode and mModeTree as they were; they match the new statistics only after
// DeriveModeProbabilities, which VP6_ParseMbTypeModels runs.
void ResetModeModels(VP6Models& models)
{
    std::memcpy(models.mMbStats, kMbTypeDefault, sizeof(models.mMbStats));
    std::memcpy(models.mVectorSign, kVectorSignDefault, 2);
    std::memcpy(models.mVectorLong, kVectorLongDefault, 2);
    std::memcpy(models.mVectorShort, kVectorShortDefault, sizeof(models.mVectorShort));
    std::memcpy(models.mVectorBits, kVectorBitsDefault, sizeof(models.mVectorBits));
}

bool VP6_ParseMbTypeModels(VP6Models& models, BoolDecoder& decoder, const FormatData& format)
{
    bool decodable = true;
    for (int context = 0; context < 3; ++context)
    {
        if (decoder.DecodeBool(174))
        {
            const uint32_t preset = decoder.DecodeBits(4);
            // Parsing carries on after an unconfirmed preset, and only the return value reports
            // it.
            if (!format.mPresetConfirmed[preset][context])
                decodable = false;
            std::memcpy(models.mMbStats[context], format.mPreset[preset][context], sizeof(models.mMbStats[context]));
        }
        if (decoder.DecodeBool(254))
            for (int mode = 0; mode < 10; ++mode)
                for (int k = 0; k < 2; ++k)
                {
                    // Deltas apply on top of a preset loaded just above, so the order matters; 250
                    // plus 12 is held at 255.
                    const int32_t v = models.mMbStats[context][mode][k] + CountDelta(decoder);
                    models.mMbStats[context][mode][k] = static_cast<uint8_t>(std::clamp(v, 0, 255));
                }
    }
    DeriveModeProbabilities(models);
    return decodable;
}

void DeriveModeProbabilities(VP6Models& models)
{
    for (int context = 0; context < 3; ++context)
        for (int t = 0; t < 10; ++t)
        {
            const uint32_t s0 = models.mMbStats[context][t][0];
            const uint32_t s1 = models.mMbStats[context][t][1];
            // This is the probability of a 0, which means the mode changes. Counts of 30 and 9
            // give 255 - 191 = 64, so a repeat is the likelier outcome. The + 1 avoids a division
            // by zero and keeps the result at 1 or more.
            models.mSameMode[context][t] = static_cast<uint8_t>(255 - (255 * s0) / (s0 + s1 + 1));
            uint32_t w[10];
            uint32_t sum = 0;
            for (int k = 0; k < 10; ++k)
            {
                // A repeat is already coded by the same-mode decision, so mode t gets no weight in
                // its own tree.
                w[k] = k == t ? 0 : 100u * models.mMbStats[context][k][1];
                sum += w[k];
            }
            uint8_t* n = models.mModeTree[context][t];
            // num is the weight on the 0 side and never exceeds den, so the result stays within 1
            // to 255: 300 of 400 gives 191, and an empty branch gives 1.
            auto prob = [](uint32_t num, uint32_t den) { return static_cast<uint8_t>(255 * num / (den + 1) + 1); };
            // The grouping has to mirror the branches of VP6_DecodeModeTree: n[0] parts modes 0,
            // 2, 3 and 4 from the others.
            n[0] = prob(w[0] + w[2] + w[3] + w[4], sum);
            n[1] = prob(w[0] + w[2], w[0] + w[2] + w[3] + w[4]);
            n[2] = prob(w[1] + w[7], w[1] + w[7] + w[5] + w[6] + w[8] + w[9]);
            n[3] = prob(w[0], w[0] + w[2]);
            n[4] = prob(w[3], w[3] + w[4]);
            n[5] = prob(w[1], w[1] + w[7]);
            n[6] = prob(w[5] + w[6], w[5] + w[6] + w[8] + w[9]);
            n[7] = prob(w[5], w[5] + w[6]);
            n[8] = prob(w[8], w[8] + w[9]);
        }
}

// Each row of kVectorUpdateProb holds the long flag, the sign, seven short nodes and eight bits,
// in that order. Both components finish one group before the next begins.
void VP6_ParseVectorModels(VP6Models& models, BoolDecoder& decoder)
{
    for (int c = 0; c < 2; ++c)
    {
        if (decoder.DecodeBool(kVectorUpdateProb[c][0]))
            models.mVectorLong[c] = ReadUpdate(decoder);
        if (decoder.DecodeBool(kVectorUpdateProb[c][1]))
            models.mVectorSign[c] = ReadUpdate(decoder);
    }
    for (int c = 0; c < 2; ++c)
        for (int node = 0; node < 7; ++node)
            if (decoder.DecodeBool(kVectorUpdateProb[c][2 + node]))
                models.mVectorShort[c][node] = ReadUpdate(decoder);
    for (int c = 0; c < 2; ++c)
        for (int bit = 0; bit < 8; ++bit)
            if (decoder.DecodeBool(kVectorUpdateProb[c][9 + bit]))
                models.mVectorBits[c][bit] = ReadUpdate(decoder);
}

NearVectors VP6_FindNearVectors(const uint8_t* modes, const MotionVector* vectors, int32_t at,
                            const int32_t offsets[12], uint32_t reference)
{
    NearVectors result;
    bool haveNearest = false;
    bool haveNear = false;
    for (uint32_t i = 0; i < 12 && !haveNear; ++i)
    {
        // There is no bounds check: both grids must have cells at all twelve offsets around at.
        const int32_t n = at + offsets[i];
        if (kModeReference[modes[n] % 10] != reference)
            continue;
        const MotionVector v = vectors[n];
        if (v.mX == 0 && v.mY == 0)
            continue;
        if (!haveNearest)
        {
            haveNearest = true;
            result.mNearestIndex = i;
            result.mNearest = v;
        }
        else if (!(v == result.mNearest))
        {
            // Near is the first later vector that differs from nearest. Candidates (0,0), (4,2),
            // (4,2), (6,0) give nearest (4,2) at index 1 and near (6,0).
            haveNear = true;
            result.mNear = v;
        }
    }
    // Context 0 means both vectors were found, 1 neither, 2 only the nearest.
    result.mContext = !haveNearest ? 1 : haveNear ? 0 : 2;
    return result;
}

uint32_t VP6_DecodeModeTree(BoolDecoder& decoder, const VP6Models& models, uint32_t previousMode, uint32_t context)
{
    if (decoder.DecodeBool(models.mSameMode[context][previousMode]))
        return previousMode;
    const uint8_t* n = models.mModeTree[context][previousMode];
    if (!decoder.DecodeBool(n[0]))
    {
        if (!decoder.DecodeBool(n[1]))
            return decoder.DecodeBool(n[3]) ? 2 : 0;
        return decoder.DecodeBool(n[4]) ? 4 : 3;
    }
    if (!decoder.DecodeBool(n[2]))
        return decoder.DecodeBool(n[5]) ? 7 : 1;
    if (!decoder.DecodeBool(n[6]))
        return decoder.DecodeBool(n[7]) ? 6 : 5;
    return decoder.DecodeBool(n[8]) ? 9 : 8;
}

MotionVector VP6_DecodeVector(BoolDecoder& decoder, const VP6Models& models, MotionVector predictor)
{
    int32_t component[2];
    for (int c = 0; c < 2; ++c)
    {
        int32_t value = static_cast<int32_t>(DecodeComponent(decoder, models, c));
        // A zero component carries no sign, so reading one would put the decoder out of step.
        if (value != 0 && decoder.DecodeBool(models.mVectorSign[c]))
            value = -value;
        component[c] = value;
    }
    MotionVector v;
    v.mX = static_cast<int16_t>(predictor.mX + component[0]);
    v.mY = static_cast<int16_t>(predictor.mY + component[1]);
    return v;
}

MotionVector VectorPredictor(const NearVectors& search)
{
    return search.mNearestIndex <= 1 ? search.mNearest : MotionVector{};
}

int16_t ChromaAverage(int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t s = a + b + c + d;
    // Rounds halves away from zero on both sides: 6 gives 2 and -6 gives -2. Adding 2 to a
    // negative sum would turn -6 into -1.
    return static_cast<int16_t>(s >= 0 ? (s + 2) >> 2 : (s + 1) >> 2);
}

void VP6_DecodeMbMode(VP6Decoder& d, int32_t at)
{
    uint8_t* modes = d.mSized.mModes.mpData;
    MotionVector* vectors = reinterpret_cast<MotionVector*>(d.mSized.mVectors.mpData);
    const int32_t* offsets = d.mSized.mGeometry.mNeighbourOffset;
    // The tree context always comes from the search for reference 1, even when the mode turns out
    // to use reference 2.
    d.mPreviousSearch = VP6_FindNearVectors(modes, vectors, at, offsets, 1);
    const uint32_t mode = VP6_DecodeModeTree(d.mBool, d.mModels, d.mPreviousMode, d.mPreviousSearch.mContext);
    d.mPreviousMode = mode;
    modes[at] = static_cast<uint8_t>(mode);
    MotionVector v;
    switch (mode)
    {
    case 2:
        v = VP6_DecodeVector(d.mBool, d.mModels, VectorPredictor(d.mPreviousSearch));
        break;
    case 3:
        v = d.mPreviousSearch.mNearest;
        break;
    case 4:
        v = d.mPreviousSearch.mNear;
        break;
    case 6:
        d.mGoldenSearch = VP6_FindNearVectors(modes, vectors, at, offsets, 2);
        v = VP6_DecodeVector(d.mBool, d.mModels, VectorPredictor(d.mGoldenSearch));
        break;
    case 8:
    case 9:
        d.mGoldenSearch = VP6_FindNearVectors(modes, vectors, at, offsets, 2);
        v = mode == 8 ? d.mGoldenSearch.mNearest : d.mGoldenSearch.mNear;
        break;
    case 7:
    {
        static const uint8_t kBlockModes[4] = {0, 2, 3, 4};
        for (int b = 0; b < 4; ++b)
        {
            // All four block modes precede the first block vector in the stream, so the two loops
            // cannot be merged. Bits 1 and 0 select entry 2, mode 3.
            const uint32_t b1 = d.mBool.DecodeBool128();
            const uint32_t b0 = d.mBool.DecodeBool128();
            d.mBlockMode[b] = kBlockModes[b1 * 2 + b0];
        }
        d.mBlockMode[4] = d.mBlockMode[5] = 7;
        for (int b = 0; b < 4; ++b)
        {
            switch (d.mBlockMode[b])
            {
            case 0: d.mBlockVector[b] = MotionVector{}; break;
            case 3: d.mBlockVector[b] = d.mPreviousSearch.mNearest; break;
            case 4: d.mBlockVector[b] = d.mPreviousSearch.mNear; break;
            default:
                // Every block uses the macroblock's own search as predictor, not the blocks
                // decoded before it.
                d.mBlockVector[b] = VP6_DecodeVector(d.mBool, d.mModels, VectorPredictor(d.mPreviousSearch));
                break;
            }
        }
        // The grid has one vector per macroblock, so later searches see that of block 3.
        vectors[at] = d.mBlockVector[3];
        MotionVector chroma;
        chroma.mX = ChromaAverage(d.mBlockVector[0].mX, d.mBlockVector[1].mX, d.mBlockVector[2].mX, d.mBlockVector[3].mX);
        chroma.mY = ChromaAverage(d.mBlockVector[0].mY, d.mBlockVector[1].mY, d.mBlockVector[2].mY, d.mBlockVector[3].mY);
        d.mBlockVector[4] = d.mBlockVector[5] = chroma;
        d.mMbMode = 7;
        // Falling through to the shared tail would overwrite the separate block vectors.
        return;
    }
    default:
        break;
    }
    vectors[at] = v;
    for (int b = 0; b < 6; ++b)
    {
        d.mBlockVector[b] = v;
        d.mBlockMode[b] = static_cast<uint8_t>(mode);
    }
    d.mMbMode = mode;
}

} // namespace vp6
