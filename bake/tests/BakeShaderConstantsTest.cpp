// The bake's shader-data ids: sizes and order of registration, and what each upload sends
// from its id's value.
#include "bake/BakeShaderConstants.h"

#include "graphics/core/system/ShaderData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs the registered shader-data uploads with a recording sink in place of the real one. A test
// stores a value with SetShaderData, calls that id's upload for a range of registers, and compares
// the calls logged in gSent, in order, with the ones it expects. The log, the sink and the
// shader-data state are global, so the fixture sets them up before each test and undoes them after
// it.
struct Sent
{
    std::vector<float> mData; // empty: zeros asked for
    uint32_t mFirst;
    // Counted in registers of four floats: a count of 2 goes with 8 floats in mData.
    uint32_t mCount;
    uint32_t mVertex;
    bool operator==(const Sent&) const = default;
};
std::vector<Sent> gSent;

// Copies the floats during the call, so an entry does not depend on the sender's memory
// afterwards. A null pointer is logged as an empty vector, which keeps it distinct from a block of
// zeros that was really sent.
void Record(const float* data, uint32_t first, uint32_t count, uint32_t vertex)
{
    gSent.push_back({data ? std::vector<float>(data, data + count * 4) : std::vector<float>{}, first, count, vertex});
}

class BakeShaderConstantsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetShaderDataState();
        RegisterBakeShaderConstants();
        ReplayPendingShaderData();
        SetBakeConstantSink(&Record);
        gSent.clear();
    }
    void TearDown() override
    {
        for (uint32_t id : BakeShaderData::kIds)
            SetShaderData(id, nullptr, true);
        SetBakeConstantSink(nullptr);
        ResetShaderDataState();
    }
    // Goes through the registered entry, so the id must be registered. A failed ASSERT_NE leaves
    // only this helper; the calling test carries on with the failure recorded.
    static void Upload(uint32_t id, uint32_t first, uint32_t count, uint32_t vertex)
    {
        tz::graphics::ShaderDataUploadFn upload = tz::graphics::GetShaderDataEntry(id)->upload;
        ASSERT_NE(upload, nullptr) << id;
        upload(first, count, vertex);
    }
};

} // namespace

TEST_F(BakeShaderConstantsTest, TheTenIdsAreRegisteredWithTheirSizesAndOnlySixUpload)
{
    // Sizes are in bytes. Both arrays run parallel to kIds, so a new id needs an entry at the same
    // index in each and a higher loop bound.
    const uint32_t sizes[10] = {20, 32, 48, 1, 1, 4, 32, 1, 4, 1};
    const bool uploads[10] = {true, true, true, false, false, true, true, false, true, false};
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(GetShaderDataPayloadSize(BakeShaderData::kIds[i]), sizes[i]) << BakeShaderData::kIds[i];
        EXPECT_EQ(tz::graphics::GetShaderDataEntry(BakeShaderData::kIds[i])->upload != nullptr, uploads[i])
            << BakeShaderData::kIds[i];
    }
}

TEST_F(BakeShaderConstantsTest, TheUploadsSendTheirConstantsFromTheValues)
{
    // Without values: 529, 530, 531 and 560 send nothing; 566 sends zeros.
    for (uint32_t id : {529u, 530u, 531u, 560u})
        Upload(id, 4, 1, 1);
    EXPECT_TRUE(gSent.empty());
    Upload(566, 4, 1, 0);
    // A block of four real zeros is expected; a null pointer would be logged as an empty vector
    // and fail the comparison.
    EXPECT_EQ(gSent, (std::vector<Sent>{{{0, 0, 0, 0}, 4, 1, 0}}));

    gSent.clear();
    const float record[5] = {3, 1, 2, 3, 4}; // a kind word, then the float4
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float three[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const float one = 2.5f;
    SetShaderData(529, record, true);
    SetShaderData(530, two, true);
    SetShaderData(531, three, true);
    SetShaderData(560, &one, true);
    SetShaderData(566, &one, true);
    // The first register differs in each call, so a result sent for the wrong id or to the wrong
    // place shows up.
    Upload(529, 7, 1, 1);
    Upload(530, 8, 2, 0);
    Upload(531, 9, 3, 1);
    Upload(560, 10, 1, 0);
    Upload(566, 11, 1, 1);
    // 529 skips its leading 3 and sends only the float4; 560 and 566 widen their single float to
    // (2.5, 0, 0, 0).
    EXPECT_EQ(gSent, (std::vector<Sent>{{{1, 2, 3, 4}, 7, 1, 1},
                                        {{1, 2, 3, 4, 5, 6, 7, 8}, 8, 2, 0},
                                        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 9, 3, 1},
                                        {{2.5f, 0, 0, 0}, 10, 1, 0},
                                        {{2.5f, 0, 0, 0}, 11, 1, 1}}));
}

TEST_F(BakeShaderConstantsTest, Id575SendsTheRegistersAskedForAndNeverReadsPastItsValue)
{
    Upload(575, 2, 1, 1); // no value: zeros
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SetShaderData(575, two, true);
    Upload(575, 2, 2, 1);
    Upload(575, 2, 3, 0); // a third register lies past the value: zeros
    // Three uploads give four entries. The last asks for registers 2 to 4, but 8 floats fill only
    // 2 and 3, so the call is split: two registers from the value, then one at 2 + 2 = 4 with a
    // null pointer.
    EXPECT_EQ(gSent, (std::vector<Sent>{{{0, 0, 0, 0}, 2, 1, 1},
                                        {{1, 2, 3, 4, 5, 6, 7, 8}, 2, 2, 1},
                                        {{1, 2, 3, 4, 5, 6, 7, 8}, 2, 2, 0},
                                        {{}, 4, 1, 0}}));
}

TEST_F(BakeShaderConstantsTest, Id529HoldsTheWholeRecordItsUploadReads)
{
    // A value of exactly the registered size: the upload reads the four parameters after the
    // kind word, which a payload of 8 bytes would not hold.
    const uint32_t size = GetShaderDataPayloadSize(529);
    // Has to stop the test on a mismatch, because the memcpy below writes a whole record into a
    // buffer of the registered size.
    ASSERT_EQ(size, sizeof(BakeShaderData::ProjectionRecord));
    std::vector<uint8_t> value(size);
    const BakeShaderData::ProjectionRecord record{5, {0.5f, 0.25f, 2, -1}};
    std::memcpy(value.data(), &record, sizeof record);
    SetShaderData(529, value.data(), true);
    Upload(529, 3, 1, 0);
    EXPECT_EQ(gSent, (std::vector<Sent>{{{0.5f, 0.25f, 2, -1}, 3, 1, 0}}));
}
