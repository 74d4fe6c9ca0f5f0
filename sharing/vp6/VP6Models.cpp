/*
 * Keeps the coefficient probabilities of a frame current and turns them into the forms that
 * decoding reads. VP6_ParseCoeffModels patches the tables in bitstream order, rebuilds the scan
 * order when new bands are sent, and ends by deriving the DC context probabilities.
 * VP6_BuildHuffModels turns the same probabilities into symbol weights, then trees and lookups, so
 * it has to follow the parse. VP6_SetQuantizer fills the dequantisation tables in the storage
 * order of the active routine set.
 */
#include "sharing/vp6/VP6Models.h"

#include "sharing/vp6/VP6Routines.h"
#include "sharing/vp6/VP6Tables.h"

#include <algorithm>

namespace vp6 {
namespace {

// Seven bits give an even probability up to 254, and 0 becomes 1, so a sent probability is never
// zero; 64 gives 128.
uint8_t ReadUpdate(BoolDecoder& decoder)
{
    const uint32_t v = decoder.DecodeBits(7);
    return static_cast<uint8_t>(v == 0 ? 1 : 2 * v);
}

} // namespace

void VP6_BuildScanOrder(VP6Models& models)
{
    uint32_t at = 0;
    models.mScan[at++] = 0;
    // Positions inside a band stay in ascending order. The fill reaches 64 entries only while
    // every band is below 16, which the four-bit read in VP6_ParseCoeffModels keeps.
    for (uint8_t band = 0; band < 16; ++band)
        for (uint8_t position = 1; position < 64; ++position)
            if (models.mReorder[position] == band)
                models.mScan[at++] = position;
    uint8_t largest = 0;
    for (uint32_t i = 0; i < 64; ++i)
    {
        // The running maximum never falls: a scan starting 0, 1, 8, 2 gives selectors 1, 2, 9, 9,
        // since position 8 is still covered.
        largest = std::max(largest, models.mScan[i]);
        models.mSelector[i] = static_cast<uint8_t>(largest + 1);
    }
}

void VP6_ParseCoeffModels(VP6Models& models, BoolDecoder& decoder, bool keyFrame, const FormatData& format)
{
    uint8_t working[11];
    // Holds the last probability sent for each node in this frame, shared by both DC planes and
    // then the AC tables. On a key frame a node without an update takes it: 90 sent for plane 0
    // also fills plane 1 if that sends nothing. Other frames keep their old value.
    std::fill(working, working + 11, uint8_t{128});
    for (int plane = 0; plane < 2; ++plane)
        for (int node = 0; node < 11; ++node)
        {
            if (decoder.DecodeBool(kDcUpdateProb[plane][node]))
            {
                models.mDc[plane][node] = working[node] = ReadUpdate(decoder);
            }
            else if (keyFrame)
            {
                models.mDc[plane][node] = working[node];
            }
        }
    if (keyFrame)
        std::copy(&kRunDefault[0][0], &kRunDefault[0][0] + 28, &models.mRun[0][0]);
    if (decoder.DecodeBool(128))
    {
        // Positions without a new band keep their current one, so the scan is rebuilt from a mix
        // of old and new.
        for (int position = 1; position < 64; ++position)
            if (decoder.DecodeBool(kReorderUpdateProb[position]))
                models.mReorder[position] = static_cast<uint8_t>(decoder.DecodeBits(4));
        VP6_BuildScanOrder(models);
    }
    for (int group = 0; group < 2; ++group)
        for (int item = 0; item < 14; ++item)
            if (decoder.DecodeBool(kRunUpdateProb[group][item]))
                models.mRun[group][item] = ReadUpdate(decoder);
    for (int type = 0; type < 3; ++type)
        for (int plane = 0; plane < 2; ++plane)
            for (int band = 0; band < 6; ++band)
                for (int node = 0; node < 11; ++node)
                {
                    // The loops follow the bitstream order, type before plane, while mAc is
                    // indexed by plane first.
                    uint8_t& p = models.mAc[plane][type][band][node];
                    if (decoder.DecodeBool(format.mAcUpdate[type][plane][band][node]))
                        p = working[node] = ReadUpdate(decoder);
                    else if (keyFrame)
                        p = working[node];
                }
    VP6_DeriveDcContextModels(models);
}

void VP6_DeriveDcContextModels(VP6Models& models)
{
    ActiveRoutines().mClearState();
    for (int plane = 0; plane < 2; ++plane)
        for (int context = 0; context < 3; ++context)
            for (int node = 0; node < 5; ++node)
            {
                const int32_t a = kDcContextFactor[node][context][0];
                const int32_t b = kDcContextFactor[node][context][1];
                // Scales with rounding, then offsets: probability 200 with factor 128 and offset
                // 10 gives 110. The clamp keeps the result a non-zero byte.
                const int32_t v = ((models.mDc[plane][node] * a + 128) >> 8) + b;
                models.mDcContext[plane][context][node] = static_cast<uint8_t>(std::clamp(v, 1, 255));
            }
}

void BuildScanLayout(VP6Models& models, const uint8_t* layout)
{
    for (int i = 0; i < 64; ++i)
        models.mScanLayout[i] = layout[models.mScan[i]];
}

// Each weight is the product of the branch probabilities on the way to its token, p for a 0 and
// 255 - p for a 1. The shift after every product is part of the result: with all nodes at 128,
// w[11] is 64 but w[0] is 63. Shifting once at the end could change the weights and so the codes.
void TokenWeights(const uint8_t* p, uint32_t w[12])
{
    const uint32_t P0 = p[0], P1 = p[1], P2 = p[2], P3 = p[3], P4 = p[4], P5 = p[5];
    const uint32_t P6 = p[6], P7 = p[7], P8 = p[8], P9 = p[9], P10 = p[10];
    w[11] = P0 * P1 >> 8;
    w[0] = (255 - P1) * P0 >> 8;
    w[1] = P2 * (255 - P0) >> 8;
    const uint32_t a = (255 - P2) * (255 - P0) >> 8;
    const uint32_t b = P3 * a >> 8;
    w[2] = P4 * b >> 8;
    const uint32_t b2 = (255 - P4) * b >> 8;
    w[3] = P5 * b2 >> 8;
    w[4] = (255 - P5) * b2 >> 8;
    const uint32_t a2 = (255 - P3) * a >> 8;
    const uint32_t c = P6 * a2 >> 8;
    w[5] = P7 * c >> 8;
    w[6] = (255 - P7) * c >> 8;
    const uint32_t a3 = (255 - P6) * a2 >> 8;
    const uint32_t d = P8 * a3 >> 8;
    w[7] = P9 * d >> 8;
    w[8] = (255 - P9) * d >> 8;
    const uint32_t a4 = (255 - P8) * a3 >> 8;
    w[9] = P10 * a4 >> 8;
    w[10] = (255 - P10) * a4 >> 8;
}

void RunWeights(const uint8_t* r, uint32_t w[9])
{
    const uint32_t R0 = r[0], R1 = r[1], R2 = r[2], R3 = r[3], R4 = r[4], R5 = r[5], R6 = r[6], R7 = r[7];
    const uint32_t a = R0 * R1 >> 8;
    w[0] = R2 * a >> 8;
    w[1] = (255 - R2) * a >> 8;
    const uint32_t b = (255 - R1) * R0 >> 8;
    w[2] = R3 * b >> 8;
    w[3] = (255 - R3) * b >> 8;
    const uint32_t c = (((255 - R0) * R4 >> 8) * R5) >> 8;
    w[4] = R6 * c >> 8;
    w[5] = (255 - R6) * c >> 8;
    const uint32_t d = (((255 - R0) * R4 >> 8) * (255 - R5)) >> 8;
    w[6] = R7 * d >> 8;
    w[7] = (255 - R7) * d >> 8;
    w[8] = (255 - R0) * (255 - R4) >> 8;
}

void VP6_BuildHuffModels(VP6Models& models)
{
    uint32_t weights[12];
    for (int plane = 0; plane < 2; ++plane)
    {
        TokenWeights(models.mDc[plane], weights);
        VP6_BuildHuffTree(models.mDcHuff[plane], weights, 12);
        VP6_BuildHuffLookup(models.mDcHuff[plane]);
    }
    for (int group = 0; group < 2; ++group)
    {
        // Writes entries 0 to 8 only; the rest still hold token weights, which the count of 9
        // leaves out.
        RunWeights(models.mRun[group], weights);
        VP6_BuildHuffTree(models.mRunHuff[group], weights, 9);
        VP6_BuildHuffLookup(models.mRunHuff[group]);
    }
    for (int type = 0; type < 3; ++type)
        for (int plane = 0; plane < 2; ++plane)
            for (int band = 0; band < 6; ++band)
            {
                TokenWeights(models.mAc[plane][type][band], weights);
                VP6_BuildHuffTree(models.mAcHuff[type][plane][band], weights, 12);
                VP6_BuildHuffLookup(models.mAcHuff[type][plane][band]);
            }
}

bool VP6_SetQuantizer(DequantRecord& record, uint32_t index)
{
    index &= 63;
    record.mIndex = index;
    record.mAcFactor = kAcFactor[index];
    if (record.mAcFactor == record.mBuiltFor)
        return false;
    // Has to come before the loop, which stores each zigzag position k through the mpLayout set
    // here.
    ActiveRoutines().mBuildLayout(record);
    record.mBuiltFor = record.mAcFactor;
    for (int k = 0; k < 64; ++k)
    {
        const int16_t factor = static_cast<int16_t>(4 * (k == 0 ? kDcFactor[index] : kAcFactor[index]));
        record.mLuma[record.mpLayout[k]] = factor;
        record.mChroma[record.mpLayout[k]] = factor;
    }
    return true;
}

} // namespace vp6
