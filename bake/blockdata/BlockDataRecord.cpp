/*
 * Packs boxes sampled over a grid of handle values into a compact byte record, and turns such a
 * record back into one box for given handle values. On the reading side CheckRecord comes first,
 * because EvaluateBlockBounds takes no size and relies on the samples being there. Evaluation
 * turns each value into a pair of grid offsets and a fraction, then blends the decoded samples
 * recursively. The writer works the other way, deriving a reference box and one cell size before
 * quantizing each face. Both sides share the byte offsets 0, 12, 24, 28 and 36, so a layout change
 * must touch both.
 */
#include "bake/blockdata/BlockDataRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace BlockData {
namespace {

struct sHeader
{
    float mMinRef[3];
    float mMaxRef[3];
    float mCell;
    uint8_t mSteps[8];
};
static_assert(sizeof(sHeader) == kHeaderSize, "the record header is 36 bytes");
static_assert(offsetof(sHeader, mCell) == 24 && offsetof(sHeader, mSteps) == 28, "header field offsets");

// Assembling the bits byte by byte keeps the format little-endian on any host and allows unaligned
// addresses.
float ReadFloat(const uint8_t* at)
{
    uint32_t bits = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void WriteFloat(uint8_t* at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(bits >> (8 * i));
}

sHeader ReadHeader(const uint8_t* record)
{
    sHeader header;
    for (int axis = 0; axis < 3; ++axis)
    {
        header.mMinRef[axis] = ReadFloat(record + 4 * axis);
        header.mMaxRef[axis] = ReadFloat(record + 12 + 4 * axis);
    }
    header.mCell = ReadFloat(record + 24);
    std::memcpy(header.mSteps, record + 28, 8);
    return header;
}

// The product of the steps in use; false past 32 bits.
bool SampleCount(const uint8_t* record, uint32_t& out)
{
    // The product is at most 32 bits before each multiplication by at most 255, so 64 bits cannot
    // overflow. Four handles of 255 steps still fit (4,228,250,625); a fifth does not. With no
    // handles the result is 1.
    uint64_t product = 1;
    const int32_t handles = CountHandles(record);
    for (int32_t i = 0; i < handles; ++i)
    {
        product *= record[28 + i];
        if (product > 0xFFFFFFFFu)
            return false;
    }
    out = uint32_t(product);
    return true;
}

// The state of one evaluation. The arrays are filled only up to mHandles, and mLower and mUpper
// hold offsets already multiplied by the handle's stride, so Walk just adds them.
struct sEval
{
    const uint8_t* mpRecord;
    sHeader mHeader;
    int32_t mHandles;
    uint32_t mSamples;
    uint32_t mLower[kMaxHandles];
    uint32_t mUpper[kMaxHandles];
    float mFraction[kMaxHandles];

    sBox Decode(uint32_t index) const
    {
        if (index >= mSamples)
            return DefaultBox();
        const uint8_t* sample = mpRecord + kHeaderSize + 3 * size_t(index);
        sBox box;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Offsets push each face outward from the reference. With a cell of 0.5, byte 0x3A
            // puts the minimum 1.5 below minRef and the maximum 5.0 above maxRef.
            box.mMin[axis] = mHeader.mMinRef[axis] - float(sample[axis] >> 4) * mHeader.mCell;
            box.mMax[axis] = mHeader.mMaxRef[axis] + float(sample[axis] & 0x0F) * mHeader.mCell;
        }
        return box;
    }

    // Fixes one handle per level and decodes at the leaves, where index is the sum of the chosen
    // offsets. Two handles between grid points blend four samples; eight blend 256.
    sBox Walk(uint32_t index, int32_t handle) const
    {
        if (handle == mHandles)
            return Decode(index);
        sBox low = Walk(index + mLower[handle], handle + 1);
        // A handle exactly on a grid point needs no second branch, which halves the work below it.
        if (mUpper[handle] == mLower[handle])
            return low;
        const sBox high = Walk(index + mUpper[handle], handle + 1);
        const float t = mFraction[handle];
        for (int axis = 0; axis < 3; ++axis)
        {
            low.mMin[axis] += (high.mMin[axis] - low.mMin[axis]) * t;
            low.mMax[axis] += (high.mMax[axis] - low.mMax[axis]) * t;
        }
        return low;
    }
};

// Rounds to nearest, then up by one when that fell below the value.
int32_t RoundUp(float value)
{
    float rounded = std::nearbyint(value);
    if (rounded < value)
        rounded += 1.0f;
    // An offset must fit in a nibble. Float error can lift the widest quotient just past 15, which
    // would otherwise round up to 16.
    return int32_t(std::clamp(rounded, 0.0f, 15.0f));
}

} // namespace

sBox DefaultBox()
{
    return {{-kDefaultHalfExtent, -kDefaultHalfExtent, -kDefaultHalfExtent},
            {kDefaultHalfExtent, kDefaultHalfExtent, kDefaultHalfExtent}};
}

int32_t CountHandles(const uint8_t* record)
{
    int32_t handles = 0;
    while (handles < kMaxHandles && record[28 + handles] != 0)
        ++handles;
    return handles;
}

eRecordFault CheckRecord(const uint8_t* record, size_t size)
{
    // The size test must precede any read of the step bytes.
    if (!record || size < kHeaderSize || size >= kLoadLimit)
        return eRecordFault::kOutsideSizeWindow;
    uint32_t samples = 0;
    if (!SampleCount(record, samples))
        return eRecordFault::kShortTable;
    // Dividing the size instead of multiplying the samples avoids overflow. Spare trailing bytes
    // are accepted, and without handles no samples are required.
    if (CountHandles(record) > 0 && (size - kHeaderSize) / 3 < samples)
        return eRecordFault::kShortTable;
    return eRecordFault::kNone;
}

sBox EvaluateBlockBounds(const uint8_t* record, const float* values, int32_t count)
{
    sEval eval;
    eval.mpRecord = record;
    eval.mHeader = ReadHeader(record);
    eval.mHandles = CountHandles(record);
    if (eval.mHandles == 0)
    {
        sBox box;
        std::memcpy(box.mMin, eval.mHeader.mMinRef, sizeof(box.mMin));
        std::memcpy(box.mMax, eval.mHeader.mMaxRef, sizeof(box.mMax));
        return box;
    }
    if (!SampleCount(record, eval.mSamples))
        return DefaultBox();
    uint32_t stride = eval.mSamples;
    for (int32_t i = 0; i < eval.mHandles; ++i)
    {
        const uint32_t steps = eval.mHeader.mSteps[i];
        // Dividing before use leaves the product of the later handles' steps: for steps 4, 4 the
        // strides are 4 and 1.
        stride /= steps;
        float value = values && i < count ? values[i] : 0.0f;
        // NaN counts as 0, like a missing value.
        value = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
        eval.mLower[i] = eval.mUpper[i] = 0;
        eval.mFraction[i] = 0.0f;
        if (steps > 1)
        {
            // With 4 steps, a value of 0.5 gives e = 1.5, so f = 1 and the fraction is 0.5. At
            // stride 4 that blends offsets 4 and 8.
            const float e = float(steps - 1) * value;
            const uint32_t f = uint32_t(e);
            eval.mFraction[i] = e - float(f);
            eval.mLower[i] = stride * f;
            // At value 1 the lower point is already the last sample, so the upper one must not
            // step beyond it.
            eval.mUpper[i] = eval.mFraction[i] > 0.0f && f < steps - 1 ? eval.mLower[i] + stride : eval.mLower[i];
        }
    }
    return eval.Walk(0, 0);
}

bool IsSaneBox(const sBox& box)
{
    // Only x is examined. The comparisons are strict, so a box flat in x fails, as does one with
    // NaN there.
    return box.mMin[0] < box.mMax[0] && box.mMin[0] > -1000.0f && box.mMax[0] < 1000.0f;
}

std::vector<uint8_t> BuildBlockDataRecord(const std::vector<sBox>& boxes, int32_t handles)
{
    if (handles < 0 || handles > kMaxHandles)
        return {};
    size_t expected = 1;
    for (int32_t i = 0; i < handles; ++i)
        expected *= kWriterSteps;
    // The expected count is at least 1, so boxes[0] exists from here on.
    if (boxes.size() != expected)
        return {};
    // The negated test also refuses NaN in x.
    for (const sBox& box : boxes)
        if (!(box.mMin[0] <= box.mMax[0]))
            return {};
    sHeader header{};
    for (int axis = 0; axis < 3; ++axis)
    {
        header.mMinRef[axis] = boxes[0].mMin[axis];
        header.mMaxRef[axis] = boxes[0].mMax[axis];
    }
    float spreadMin = 0.0f;
    float spreadMax = 0.0f;
    if (handles > 0)
    {
        float lowest[3], highest[3];
        for (int axis = 0; axis < 3; ++axis)
            lowest[axis] = highest[axis] = 0.0f;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (int axis = 0; axis < 3; ++axis)
            {
                const sBox& box = boxes[i];
                // The reference takes the highest minimum and the lowest maximum, so no offset is
                // negative. It may be inverted: boxes 0..1 and 2..3 on an axis give minRef 2 and
                // maxRef 1, and still decode properly through their offsets.
                header.mMinRef[axis] = i ? std::max(header.mMinRef[axis], box.mMin[axis]) : box.mMin[axis];
                header.mMaxRef[axis] = i ? std::min(header.mMaxRef[axis], box.mMax[axis]) : box.mMax[axis];
                lowest[axis] = i ? std::min(lowest[axis], box.mMin[axis]) : box.mMin[axis];
                highest[axis] = i ? std::max(highest[axis], box.mMax[axis]) : box.mMax[axis];
            }
        for (int axis = 0; axis < 3; ++axis)
        {
            spreadMin = std::max(spreadMin, header.mMinRef[axis] - lowest[axis]);
            spreadMax = std::max(spreadMax, highest[axis] - header.mMaxRef[axis]);
        }
        // One cell serves all six faces, so the widest spread sets it at about a fifteenth: a
        // spread of 3 gives 0.2.
        header.mCell = std::max(spreadMin, spreadMax) * 0.06666667f;
        for (int32_t i = 0; i < handles; ++i)
            header.mSteps[i] = uint8_t(kWriterSteps);
    }
    std::vector<uint8_t> out(kHeaderSize + (handles > 0 ? 3 * boxes.size() : 0));
    for (int axis = 0; axis < 3; ++axis)
    {
        WriteFloat(out.data() + 4 * axis, header.mMinRef[axis]);
        WriteFloat(out.data() + 12 + 4 * axis, header.mMaxRef[axis]);
    }
    WriteFloat(out.data() + 24, header.mCell);
    std::memcpy(out.data() + 28, header.mSteps, 8);
    if (handles == 0)
        return out;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            int32_t dMin = 0, dMax = 0;
            // The cell is 0 when all the boxes are equal; zero offsets then reproduce the
            // reference, and the division is avoided.
            if (header.mCell > 0.0f)
            {
                dMin = RoundUp((header.mMinRef[axis] - boxes[i].mMin[axis]) / header.mCell);
                dMax = RoundUp((boxes[i].mMax[axis] - header.mMaxRef[axis]) / header.mCell);
            }
            out[kHeaderSize + 3 * i + size_t(axis)] = uint8_t(dMin << 4 | dMax);
        }
    return out;
}

} // namespace BlockData
