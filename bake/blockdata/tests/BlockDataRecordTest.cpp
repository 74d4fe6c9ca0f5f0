// The block data record: the load checks, the evaluation of boxes from the sample table and the
// writer's quantisation. The fixture bytes and every expected box come from
// block_data_fixtures.py (Python's struct, beside this test), which decodes the samples straight
// from the record format.
#include "bake/blockdata/BlockDataRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using BlockData::sBox;

// A digit pair is read only when both characters are present, so the loop stops at the terminator
// without reading past it, and a lone last digit is dropped. Text that does not begin with a hex
// digit makes std::stoul throw, which fails the test.
std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(uint8_t(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// Two handles of 4 steps (sample i: dMin (i + axis) % 16, dMax (15 - i + axis) % 16), reference
// box (-1, -2, -3)..(1, 2, 3), cell 0.25.
const char* const kTwoHandles =
    "000080bf000000c0000040c00000803f00000040000040400000803e04040000000000000f10211e2f302d3e4f3c4d5e"
    "4b5c6d5a6b7c697a8b78899a8798a996a7b8a5b6c7b4c5d6c3d4e5d2e3f4e1f203f00112";
// No handles: the box (-0.5, -0.25, 0)..(0.5, 0.75, 2).
const char* const kNoHandles = "000000bf000080be000000000000003f0000403f00000040000000000000000000000000";
// One handle of 2 steps, sample 0 with every offset 15, cell 0.5 about (0, 0, 0)..(1, 1, 1).
const char* const kSaturated =
    "0000000000000000000000000000803f0000803f0000803f0000003f0200000000000000ffffff000000";

// The comparisons are non-fatal and allow gtest's 4 ULP, so one wrong side still lets the other
// five be reported.
void ExpectBox(const sBox& box, const sBox& expected)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_FLOAT_EQ(box.mMin[axis], expected.mMin[axis]) << "min axis " << axis;
        EXPECT_FLOAT_EQ(box.mMax[axis], expected.mMax[axis]) << "max axis " << axis;
    }
}

TEST(BlockDataRecordTest, TwoHandlesGiveFourStepsEachSixteenSamplesAndEightyFourBytes)
{
    const std::vector<uint8_t> record = FromHex(kTwoHandles);
    // 36 header bytes plus 4 x 4 samples of 3 bytes make 84. The size is asserted first because
    // CountHandles takes a bare pointer and cannot check the length itself.
    ASSERT_EQ(record.size(), 84u);
    EXPECT_EQ(BlockData::CountHandles(record.data()), 2);
    EXPECT_EQ(BlockData::CheckRecord(record.data(), record.size()), BlockData::eRecordFault::kNone);

    // The writer makes the same shape from 16 boxes.
    std::vector<sBox> boxes(16, sBox{{-1, -1, -1}, {1, 1, 1}});
    boxes[5] = sBox{{-2, -1, -1}, {1, 3, 1}};
    // Only the handle count is passed: 16 boxes over 2 handles have to come out as 4 steps each,
    // since 4 x 4 = 16.
    const std::vector<uint8_t> written = BlockData::BuildBlockDataRecord(boxes, 2);
    ASSERT_EQ(written.size(), 84u);
    // The step counts are the 8 bytes after the seven header floats (7 x 4 = 28); handles that are
    // not in use hold 0.
    const uint8_t steps[8] = {4, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(written.data() + 28, steps, 8), 0);
}

// One evaluation: mValues may hold fewer or more entries than the record has handles, because its
// length is passed along with it.
struct sEvalCase
{
    const char* mpName;
    std::vector<float> mValues;
    sBox mExpected;
};

TEST(BlockDataRecordTest, HandleValuesDecodeAndLerpTheirSamples)
{
    // Each sample has one byte per axis, the outward min offset in the high nibble and the max
    // offset in the low one, both in cells. Sample 0 is 0f 10 21: on x, 0 and 15 cells of 0.25
    // give -1 and 1 + 3.75 = 4.75; on z, 2 and 1 cells give -3.5 and 3.25.
    const std::vector<uint8_t> record = FromHex(kTwoHandles);
    // A value v lands at v x (steps - 1), and the first handle is the major index: sample = 4 x
    // first + second. So {0, 0.5} sits at 1.5 on the second handle, between samples 1 and 2; min x
    // is then -1 - 1.5 x 0.25 = -1.375. {1} alone gives 4 x 3 + 0 = 12.
    const sEvalCase cases[] = {
        {"(0, 0) is sample 0", {0.0f, 0.0f}, {{-1.0f, -2.25f, -3.5f}, {4.75f, 2.0f, 3.25f}}},
        {"(1, 1) is sample 15", {1.0f, 1.0f}, {{-4.75f, -2.0f, -3.25f}, {1.0f, 2.25f, 3.5f}}},
        {"0.5 of 4 steps lerps samples 1 and 2 half way",
         {0.0f, 0.5f},
         {{-1.375f, -2.625f, -3.875f}, {4.375f, 5.625f, 4.875f}}},
        {"(-3, 7) is clamped to (0, 1): sample 3", {-3.0f, 7.0f}, {{-1.75f, -3.0f, -4.25f}, {4.0f, 5.25f, 6.5f}}},
        {"a missing second value counts 0: sample 12", {1.0f}, {{-4.0f, -5.25f, -6.5f}, {1.75f, 3.0f, 4.25f}}},
    };
    for (const sEvalCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        ExpectBox(BlockData::EvaluateBlockBounds(record.data(), c.mValues.data(), int32_t(c.mValues.size())),
                  c.mExpected);
    }
}

TEST(BlockDataRecordTest, NoHandlesReturnTheStoredBoxAndOffsetsSaturateAtFifteenCells)
{
    const std::vector<uint8_t> none = FromHex(kNoHandles);
    ASSERT_EQ(none.size(), 36u);
    // Values are passed although the record has no handles; they must not move the box.
    const float values[2] = {0.7f, 0.2f};
    ExpectBox(BlockData::EvaluateBlockBounds(none.data(), values, 2), {{-0.5f, -0.25f, 0.0f}, {0.5f, 0.75f, 2.0f}});

    const std::vector<uint8_t> full = FromHex(kSaturated);
    // No values and a null pointer select sample 0, whose nibbles are all 15: 15 x 0.5 = 7.5 is
    // taken from each min and added to each max.
    ExpectBox(BlockData::EvaluateBlockBounds(full.data(), nullptr, 0), {{-7.5f, -7.5f, -7.5f}, {8.5f, 8.5f, 8.5f}});

    // A box far outside the others saturates at 15 cells instead of wrapping its nibble.
    std::vector<sBox> boxes(4, sBox{{0, 0, 0}, {1, 1, 1}});
    boxes[1] = sBox{{-0.1f, 0, 0}, {1, 1, 1}};
    boxes[3] = sBox{{-3.0f, 0, 0}, {1, 1, 1}};
    const std::vector<uint8_t> written = BlockData::BuildBlockDataRecord(boxes, 1);
    ASSERT_EQ(written.size(), 36u + 12u);
    // Sample 3 starts 3 x 3 = 9 bytes into the table at 36, so this is its x byte, and the shift
    // leaves the min offset.
    EXPECT_EQ(written[36 + 9] >> 4, 15);
}

TEST(BlockDataRecordTest, EveryDecodedBoxContainsItsSampledBox)
{
    // Boxes that do not fall on the quantum: the writer rounds every offset up.
    std::vector<sBox> boxes;
    // 7 and 5 are coprime to 16, so both products visit all of 0..15 in different orders and the
    // sides vary independently. For i = 3, a is 0.013 x 5 = 0.065 and b is 0.021 x 15 = 0.315.
    for (int i = 0; i < 16; ++i)
    {
        const float a = 0.013f * float(i * 7 % 16);
        const float b = 0.021f * float(i * 5 % 16);
        boxes.push_back(sBox{{-1.0f - a, -0.5f - b, 0.1f - a}, {1.0f + b, 0.5f + a, 2.0f + b}});
    }
    const std::vector<uint8_t> record = BlockData::BuildBlockDataRecord(boxes, 2);
    ASSERT_EQ(BlockData::CheckRecord(record.data(), record.size()), BlockData::eRecordFault::kNone);
    for (int i = 0; i < 16; ++i)
    {
        // These values hit the grid points, so each evaluation returns one sample rather than a
        // blend: i = 6 gives (1/3, 2/3), which is steps 1 and 2, and 4 x 1 + 2 = 6. The order must
        // match the order of the boxes given to the writer.
        const float values[2] = {float(i / 4) / 3.0f, float(i % 4) / 3.0f};
        const sBox box = BlockData::EvaluateBlockBounds(record.data(), values, 2);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Containment is one-sided: a decoded box may be larger than its source but not
            // smaller, apart from 1e-5 for float rounding.
            EXPECT_LE(box.mMin[axis], boxes[size_t(i)].mMin[axis] + 1e-5f) << "sample " << i << " axis " << axis;
            EXPECT_GE(box.mMax[axis], boxes[size_t(i)].mMax[axis] - 1e-5f) << "sample " << i << " axis " << axis;
        }
    }
}

TEST(BlockDataRecordTest, RecordsOutsideTheSizeWindowOrShortOfTheirSamplesAreRefused)
{
    struct sCase
    {
        const char* mpName;
        size_t mSize;
        uint8_t mSteps[8];
        BlockData::eRecordFault mFault;
    };
    // Both ends of the size window are tried, 36 and 99,999 being the last accepted sizes. Step
    // entries left out are 0. Seven handles of 4 need 4^7 = 16,384 samples, so 36 + 3 x 16,384 =
    // 49,188 bytes, and one byte less is a short table.
    const sCase cases[] = {
        {"35 bytes", 35, {}, BlockData::eRecordFault::kOutsideSizeWindow},
        {"36 bytes without handles", 36, {}, BlockData::eRecordFault::kNone},
        {"99,999 bytes", 99999, {}, BlockData::eRecordFault::kNone},
        {"100,000 bytes", 100000, {}, BlockData::eRecordFault::kOutsideSizeWindow},
        {"two handles of 4 in 83 bytes", 83, {4, 4}, BlockData::eRecordFault::kShortTable},
        {"two handles of 4 in 84 bytes", 84, {4, 4}, BlockData::eRecordFault::kNone},
        {"steps after a 0 are not in use", 84, {4, 4, 0, 200}, BlockData::eRecordFault::kNone},
        {"255^8 samples overflow 32 bits", 99999, {255, 255, 255, 255, 255, 255, 255, 255},
         BlockData::eRecordFault::kShortTable},
        {"7 handles of 4 need 49,188 bytes", 49187, {4, 4, 4, 4, 4, 4, 4}, BlockData::eRecordFault::kShortTable},
        {"7 handles of 4 in 49,188 bytes", 49188, {4, 4, 4, 4, 4, 4, 4}, BlockData::eRecordFault::kNone},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        // The buffer has at least 36 bytes so that copying 8 steps to offset 28 stays inside it
        // even in the 35 byte case; the check is given mSize, not the buffer's size.
        std::vector<uint8_t> record(std::max<size_t>(c.mSize, 36), 0);
        std::memcpy(record.data() + 28, c.mSteps, 8);
        EXPECT_EQ(BlockData::CheckRecord(record.data(), c.mSize), c.mFault);
    }
}

TEST(BlockDataRecordTest, SanityOfABox)
{
    // A box that is flat on y and z passes as long as x has an extent; with no extent on any axis
    // it fails. A coordinate of exactly -1000 or 1000 is already too far out.
    EXPECT_TRUE(BlockData::IsSaneBox({{-1, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(BlockData::IsSaneBox({{1, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(BlockData::IsSaneBox({{-1000, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(BlockData::IsSaneBox({{-1, 0, 0}, {1000, 0, 0}}));
}

} // namespace
