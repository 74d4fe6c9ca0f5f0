// What the animation runtime reads of a built creature's rig: its records byte for byte and the
// data flags of the skin build as they stand.
#include "bake/model/CreatureRigDescription.h"

#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CreatureRigDescriptionTest, TheRigsRecordsListsAndDataFlagsGoToTheRuntimeAsTheyStand)
{
    auto* rig = new Skinner::cSkinPartData;
    rig->AddRef();
    rig->mHeader[0] = 0x9EA3A3A0u;
    Skinner::SkinPartRecord record{};
    record.mParent = -1;
    record.mFlags = 0x0420;
    record.mCapabilityCount = 2;
    rig->mRecords.push_back(record);
    record.mParent = 0;
    record.mCapabilityFirst = 2;
    record.mCapabilityCount = 1;
    rig->mRecords.push_back(record);
    rig->mCapabilityCodes = {0x11u, 0x22u, 0x33u};
    rig->mCapabilityLevels = {1, 2, 3};
    rig->mDeformIds = {7u};
    rig->mDeformValues = {0.5f};
    rig->mDeformWeights = {0.25f};
    rig->mAttachPoints.push_back({1, 0x44u, {0.0f, 0.0f, 0.0f}, {}, 1.0f});

    // Bit 0: the skin build found the torso clear of the ground; 0x80: the baked mark.
    struct Case
    {
        uint32_t data, flags;
    } cases[] = {{0x0u, 0x0u}, {0x1u, 0x1u}, {0x81u, 0x81u}};
    for (const Case& c : cases)
    {
        rig->mDataFlags = c.data;
        const CreatureModelDescription d = DescribeCreatureRig(*rig, {0x1234u, 0x2B978C46u, 0x5678u});
        EXPECT_EQ(d.flags, c.flags) << c.data;
        EXPECT_EQ(d.instanceId, 0x1234u);
        EXPECT_EQ(d.groupId, 0x5678u);
        EXPECT_EQ(d.modelTypeId, 0x9EA3A3A0u);
        ASSERT_EQ(d.blockRecords.size(), 2 * kModelBlockRecordSize);
        EXPECT_EQ(std::memcmp(d.blockRecords.data(), rig->mRecords.data(), d.blockRecords.size()), 0);
        // The parent of the second record at +4, its flags of the first at +8.
        EXPECT_EQ(d.blockRecords[kModelBlockRecordSize + 4], 0);
        EXPECT_EQ(d.blockRecords[8], 0x20);
        EXPECT_EQ(d.blockRecords[9], 0x04);
        EXPECT_EQ(d.attachmentRecords.size(), kModelAttachmentRecordSize);
        EXPECT_EQ(d.capabilityIds.size(), 3u);
        EXPECT_EQ(d.capabilityLevels[2], 3);
        EXPECT_EQ(d.deformAmounts[0], 0.5f);
        EXPECT_EQ(d.deformWeights[0], 0.25f);
    }
    rig->Release();
}

} // namespace
