/*
 * Builds rigs with BuildRigFromModel from hand-written model records and checks the blocks, names
 * and attachment points that come out. A ModelBuilder owns the byte arrays, a test overwrites the
 * fields it cares about at their offsets, and Description() passes the arrays to the build.
 * Results are read by block index or by fileIndex, the number of the record a block came from,
 * because blocks can stand in another order than the records. One rig object is often built into
 * several times, so some tests also check that a failed build leaves nothing of the earlier one.
 */
#include "animation/runtime/rigs/RigFromModel.h"

#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "animation/runtime/tests/support/FakeEditorModel.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/ModelBuilder.h"
#include "animation/runtime/tests/support/RigFixtures.h"
#include "sharing/IAssetMetadataNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Acts as the global asset name service while it is in scope. The destructor sets the slot to null
// and does not restore an earlier service, so two of these should not overlap.
class FakeMetadataNames final : public IAssetMetadataNames
{
public:
    FakeMetadataNames() { SetAssetMetadataNames(this); }
    ~FakeMetadataNames() { SetAssetMetadataNames(nullptr); }
    std::optional<std::u16string> GetAssetMetadataName(const cAssetMetadataKey& key) override
    {
        // Kept even when the lookup fails. The map is searched by instance alone, so this is where
        // a test can see the type and group that were asked for.
        lastKey = key;
        const auto found = names.find(key.instance);
        if (found == names.end())
            return std::nullopt;
        return found->second;
    }
    std::map<uint32_t, std::u16string> names;
    cAssetMetadataKey lastKey;
};


// GoogleTest makes a new fixture for each test, so no rig contents carry over between tests, while
// repeated builds inside one test share mRig. mFake is declared first, so it is constructed before
// mRig and destroyed after it.
class RigFromModelTest : public ::testing::Test
{
protected:
    FakeProceduralAnim mFake;
    RigPtr mRig = MakeRig();
};

TEST_F(RigFromModelTest, CreatureBlocksAndNames)
{
    FakeMetadataNames names;
    FakeEditorModel editor;
    editor.kinds[0x1200] = 0x5A5A;
    names.names[0xABCD] = u"Grumble";
    ModelBuilder m = Creature();
    m.model.modelTypeId = 0x1200;
    m.model.groupId = 0x41626000u; // bit 24: the juvenile variant
    m.model.vectors[4] = 2.5f;
    m.model.flags = 1;
    ASSERT_TRUE(BuildRigFromModel(*mRig, m.Description()));
    const cCreatureRig& rig = *mRig;
    EXPECT_EQ(std::u16string(rig.name), u"Grumble (baby)");
    EXPECT_STREQ(rig.sourceName, "Grumble (baby)");
    EXPECT_EQ(names.lastKey.type, 0x030BDEE3u);
    // 0x41626000 with bit 24 (0x01000000) cleared is 0x40626000: the name is looked up without the
    // variant bit, and the bit only adds the "(baby)" ending. The block names use the cleared
    // group too.
    EXPECT_EQ(names.lastKey.group, 0x40626000u);
    EXPECT_EQ(rig.modelKind, 0x5A5Au);
    EXPECT_EQ(rig.modelVectors[4], 2.5f);
    EXPECT_EQ(rig.modelInstanceId, 0xABCDu);
    EXPECT_EQ(rig.isPlant, 0);
    EXPECT_EQ(rig.cal3DRootBlockIndex, 0);
    EXPECT_EQ(rig.footBlockCount, 2);
    EXPECT_EQ(rig.ignoreGait, 0); // cleared: the finishing step found candidates
    ASSERT_EQ(rig.blocks.size(), 5u);
    EXPECT_STREQ(rig.blocks[1].name, "0x40626000!0x00001001.prop");
    EXPECT_STREQ(rig.blocks[1].boneName, "joint_b1_n11");
    EXPECT_EQ(rig.blocks[1].symmetricIndex, 2);
    EXPECT_EQ(rig.blocks[1].soundIdFoot, 0u);
    EXPECT_EQ(rig.blocks[1].jigglable, 1);
    EXPECT_EQ(rig.blocks[1].submeshIndex, -1);
    // A box of +-0.1 with scale 1: half extents 0.1, centred on the origin.
    EXPECT_FLOAT_EQ(rig.blocks[3].halfExtents[0], 0.1f);
    EXPECT_FLOAT_EQ(rig.blocks[3].position[2], 0.1f);
    // The leg's joint is its own origin, 0.5 below the body's centre.
    EXPECT_FLOAT_EQ(rig.blocks[1].jointInParent[2], -0.5f);

    // Filling the same rig again must replace the old name. An unknown instance gives the bare
    // fallback text, with no "(baby)" ending although bit 24 is still set.
    names.names.clear();
    ASSERT_TRUE(BuildRigFromModel(*mRig, m.Description()));
    EXPECT_EQ(std::u16string(rig.name), u"No Grist Metadata");
}

TEST_F(RigFromModelTest, RecordFields)
{
    ModelBuilder m = Creature();
    const size_t body = 0;
    ModelBuilder::Put<uint16_t>(m.blocks, body + 8, 0x20 | 0x40 | 0x100 | 0x200 | 0x400 | 0x800);
    ModelBuilder::Put<uint32_t>(m.blocks, body + 128, 77);
    m.blocks[body + 10] = 3;
    // Ten deforms are offered but a block keeps eight, so the last entry kept is number 7 and the
    // final two are dropped.
    m.AddDeforms(body, 10);
    // The scale applies to lengths: the half extent becomes 0.1 * 2 = 0.2 and the effects origin
    // 1.0 * 2 = 2.0, while the value at offset 108 stays 0.75.
    ModelBuilder::Put<float>(m.blocks, body + 44, 2.0f); // scale: box +-0.2
    ModelBuilder::Put<float>(m.blocks, body + 96, 1.0f); // effects origin x
    ModelBuilder::Put<float>(m.blocks, body + 108, 0.75f);
    // The last foot gets 40 capabilities: 32 are read.
    const size_t foot = 4 * kModelBlockRecordSize;
    // Offset 12 holds the index of the record's first capability and offset 16 the count. Pointing
    // the foot at the current end of the table makes the entries appended below its own.
    ModelBuilder::Put<uint16_t>(m.blocks, foot + 12, uint16_t(m.capIds.size()));
    m.blocks[foot + 16] = 40;
    for (uint32_t i = 0; i < 40; ++i)
    {
        // The foot capability is entry 31, the last of the 32 that are read, so a loop stopping
        // one short would lose it and fail the Has check. Levels grow in step because ids and
        // levels share an index.
        m.capIds.push_back(i == 31 ? kCapabilityFoot : 0x100 + i);
        m.capLevels.push_back(1);
    }
    ASSERT_TRUE(BuildRigFromModel(*mRig, m.Description()));
    const RigBlock& b = mRig->blocks[0];
    EXPECT_EQ(b.soundIdFoot, 77u);
    EXPECT_EQ(b.soundIdMouth, 77u);
    EXPECT_EQ(b.leftHanded, 1);
    EXPECT_EQ(b.jigglable, 0);
    EXPECT_EQ(b.noAttachFlag, 1);
    EXPECT_EQ(b.extraJiggly, 1);
    EXPECT_EQ(b.submeshIndex, 3);
    EXPECT_EQ(b.modelValue, 0.75f);
    EXPECT_EQ(b.deformChannels.count, 8);
    EXPECT_EQ(b.deformChannels.entries[7].channelId, 7u);
    EXPECT_EQ(b.deformChannels.entries[7].weight, 0.25f);
    EXPECT_EQ(mRig->hasZeroDeformChannel, 1); // channel id 0
    EXPECT_FLOAT_EQ(b.halfExtents[0], 0.2f);
    EXPECT_FLOAT_EQ(b.effectsOrigin[0], 2.0f);
    const RigBlock* lastFoot = nullptr;
    for (const RigBlock& block : mRig->blocks)
        if (block.fileIndex == 4)
            lastFoot = &block;
    ASSERT_NE(lastFoot, nullptr);
    EXPECT_EQ(lastFoot->capabilities.Count(), 32);
    EXPECT_TRUE(lastFoot->capabilities.Has(kCapabilityFoot));
}

TEST_F(RigFromModelTest, AFirstRecordWithAParentReRoots)
{
    // Records 0 to 2 hang below record 3; record 3 is no spine block, so the finishing step
    // refuses the rig and the blocks stay as filled.
    ModelBuilder m;
    m.AddBlock(3, {kCapabilityLimb}, 0, 0, 0.5f);
    m.AddBlock(0, {kCapabilityFoot}, 0, 0, 0.1f);
    const size_t third = m.AddBlock(3, {kCapabilityLimb}, 1, 0, 0.5f);
    m.AddBlock(-1, {kCapabilityLimb}, 0, 0, 1);
    m.AddBlock(2, {kCapabilityFoot}, 1, 0, 0.1f);
    // Offset 6 names the record's twin, here record 4 for record 2.
    ModelBuilder::Put<int16_t>(m.blocks, third + 6, 4);
    EXPECT_FALSE(BuildRigFromModel(*mRig, m.Description()));
    const cCreatureRig& rig = *mRig;
    EXPECT_EQ(rig.isPlant, 1);
    // A record number: the root block itself stands at block index 0.
    EXPECT_EQ(rig.cal3DRootBlockIndex, 3);
    ASSERT_EQ(rig.blocks.size(), 5u);
    // Depth first from the root: record 3, its child 0, that one's child 1, then 3's other child 2
    // and its child 4. Going level by level would give 3, 0, 2, 1, 4.
    const int32_t fileIndexes[] = {3, 0, 1, 2, 4};
    for (int32_t b = 0; b < 5; ++b)
        EXPECT_EQ(rig.blocks[size_t(b)].fileIndex, fileIndexes[b]) << b;
    // Parents are renumbered to block indexes: record 1 names record 0, which is now block 1, and
    // record 4 names record 2, now block 3.
    EXPECT_EQ(rig.blocks[1].parentIndex, 0);
    EXPECT_EQ(rig.blocks[2].parentIndex, 1);
    EXPECT_EQ(rig.blocks[4].parentIndex, 3);
    EXPECT_EQ(rig.blocks[3].symmetricIndex, 4); // the record index as stored
    EXPECT_STREQ(rig.blocks[0].boneName, "joint_b0_n13");
    EXPECT_TRUE(rig.attachmentPoints.empty());

    // With a spine root the same model finishes (a plant: no fake feet).
    m.capIds[3] = kCapabilitySpin;
    ASSERT_TRUE(BuildRigFromModel(*mRig, m.Description()));
    EXPECT_EQ(mRig->blocks[0].fileIndex, 3);
    EXPECT_EQ(mRig->blocks.size(), 5u);
}

TEST_F(RigFromModelTest, NoRecordsGiveTheEmptyRigsAnswer)
{
    ModelBuilder m;
    // The build fails, yet the fallback name is written, even though this test installs no name
    // service. A model rejected for a bad index leaves the name empty instead.
    EXPECT_FALSE(BuildRigFromModel(*mRig, m.Description()));
    EXPECT_TRUE(mRig->blocks.empty());
    EXPECT_EQ(std::u16string(mRig->name), u"No Grist Metadata");
}

TEST_F(RigFromModelTest, AxesAndAttachments)
{
    ModelBuilder m = Creature();
    // The body's axes: x (0.36, 0.48, -0.8), y (-0.8, 0.6, 0), z (0.48, 0.64, 0.6);
    // scipy's Rotation.from_matrix of the matrix with these columns: (-0.2, 0.4, 0.4, 0.8).
    const float axes[9] = {0.36f, 0.48f, -0.8f, -0.8f, 0.6f, 0.0f, 0.48f, 0.64f, 0.6f};
    // The floats are the x axis, then y, then z. Taking them as rows of the matrix would give the
    // inverse turn, (0.2, -0.4, -0.4, 0.8), which the signs below would expose.
    std::memcpy(m.blocks.data() + 48, axes, sizeof axes);
    m.attachments.resize(kModelAttachmentRecordSize, 0);
    ModelBuilder::Put<int32_t>(m.attachments, 0, 3);
    ModelBuilder::Put<uint32_t>(m.attachments, 4, 0xA77Au);
    ModelBuilder::Put<float>(m.attachments, 8, 0.5f);
    std::memcpy(m.attachments.data() + 20, axes, sizeof axes);
    ModelBuilder::Put<float>(m.attachments, 56, 4.0f);
    ModelBuilder::Put<float>(m.blocks, 3 * kModelBlockRecordSize + 44, 2.0f); // record 3's scale
    ASSERT_TRUE(BuildRigFromModel(*mRig, m.Description()));
    const float expected[4] = {-0.2f, 0.4f, 0.4f, 0.8f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(mRig->blocks[0].orientation[i], expected[i], 1e-5f) << i;
    ASSERT_EQ(mRig->attachmentPoints.size(), 1u);
    const RigAttachmentPoint& point = mRig->attachmentPoints[0];
    EXPECT_EQ(point.id, 0xA77Au);
    EXPECT_EQ(mRig->blocks[size_t(point.blockIndex)].fileIndex, 3);
    // The block's scale of 2 applies to the point as well: size 4 * 2 = 8. Its orientation is not
    // affected.
    EXPECT_FLOAT_EQ(point.size, 8.0f);
    EXPECT_FLOAT_EQ(point.position[0], 1.0f); // 2 * 0.5 + the centred box's zero offset
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(point.orientation[i], expected[i], 1e-5f) << i;
}

TEST_F(RigFromModelTest, IndexesOutsideTheirArraysFail)
{
    // Each spoil function damages a fresh, valid model. With five records the valid indexes are 0
    // to 4, so 5 is the first one outside.
    struct Case
    {
        const char* what;
        void (*spoil)(ModelBuilder&);
    };
    const Case cases[] = {
        {"parent", [](ModelBuilder& m) { ModelBuilder::Put<int16_t>(m.blocks, 1 * kModelBlockRecordSize + 4, 5); }},
        {"first parent", [](ModelBuilder& m) { ModelBuilder::Put<int16_t>(m.blocks, 4, 9); }},
        {"parent below -1", [](ModelBuilder& m) { ModelBuilder::Put<int16_t>(m.blocks, 1 * kModelBlockRecordSize + 4, -2); }},
        {"twin", [](ModelBuilder& m) { ModelBuilder::Put<int16_t>(m.blocks, 6, 5); }},
        {"capabilities", [](ModelBuilder& m) { ModelBuilder::Put<uint16_t>(m.blocks, 12, uint16_t(m.capIds.size())); }},
        {"capability levels", [](ModelBuilder& m) { m.capLevels.pop_back(); }},
        {"deforms", [](ModelBuilder& m) { m.blocks[17] = 1; }},
        {"deform weights", [](ModelBuilder& m) { m.AddDeforms(0, 2); m.deformWeights.pop_back(); }},
        {"attachment block", [](ModelBuilder& m) {
             m.attachments.resize(kModelAttachmentRecordSize, 0);
             ModelBuilder::Put<int32_t>(m.attachments, 0, 5);
         }},
        {"partial record", [](ModelBuilder& m) { m.blocks.push_back(0); }},
        {"a cycle", [](ModelBuilder& m) {
             // Records 1 and 3 name each other as parent. Both numbers are in range, so a range
             // check alone would accept them, but neither record can be reached from the root.
             ModelBuilder::Put<int16_t>(m.blocks, 1 * kModelBlockRecordSize + 4, 3);
             ModelBuilder::Put<int16_t>(m.blocks, 3 * kModelBlockRecordSize + 4, 1);
         }},
    };
    FakeMetadataNames names;
    names.names[0xABCD] = u"Grumble";
    for (const Case& c : cases)
    {
        ModelBuilder m = Creature();
        // Fills the rig with blocks and the name "Grumble" first, so that finding both empty
        // afterwards proves the failed build cleared them.
        ASSERT_TRUE(BuildRigFromModel(*mRig, m.Description()));
        c.spoil(m);
        EXPECT_FALSE(BuildRigFromModel(*mRig, m.Description())) << c.what;
        // For the cycle only the false result is checked; what the rig holds after that failure is
        // left open here.
        if (std::string(c.what) != "a cycle")
        {
            EXPECT_TRUE(mRig->blocks.empty()) << c.what;
            EXPECT_EQ(mRig->name[0], 0) << c.what;
        }
    }
}

TEST_F(RigFromModelTest, HalfwayJointsAndRigidParents)
{
    ModelBuilder m = Creature();
    // The left foot's joint lies halfway to its leg's origin: z (0.1 + 0.5) / 2 = 0.3, which is
    // 0.2 below the leg's centre.
    m.blocks[3 * kModelBlockRecordSize + 11] = 5;
    // The right leg is rigid: its foot hangs from the body.
    m.capIds[2] = kCapabilityRigd;
    ASSERT_TRUE(BuildRigFromModel(*mRig, m.Description()));
    const RigBlock* footL = nullptr;
    const RigBlock* footR = nullptr;
    for (const RigBlock& block : mRig->blocks)
    {
        if (block.fileIndex == 3)
            footL = &block;
        if (block.fileIndex == 4)
            footR = &block;
    }
    ASSERT_TRUE(footL && footR);
    EXPECT_FLOAT_EQ(footL->jointInParent[2], -0.2f);
    EXPECT_FLOAT_EQ(footL->jointInBlock[2], 0.2f);
    // Record 4 still names the right leg, record 2, as its parent. A rigid parent is skipped in
    // favour of its own parent, the body at block 0.
    EXPECT_EQ(footR->parentIndex, 0);

    // A rigid root keeps its children (its parent index is -1, no block to lift to).
    ModelBuilder rigidRoot = Creature();
    // The root's two capabilities go at the end of the table, because inserting one beside its old
    // entry would shift the indexes the other records hold. The spine capability is repeated since
    // a root without it is refused.
    ModelBuilder::Put<uint16_t>(rigidRoot.blocks, 12, uint16_t(rigidRoot.capIds.size()));
    rigidRoot.blocks[16] = 2;
    rigidRoot.capIds.insert(rigidRoot.capIds.end(), {kCapabilitySpin, kCapabilityRigd});
    rigidRoot.capLevels.insert(rigidRoot.capLevels.end(), {1, 1});
    ASSERT_TRUE(BuildRigFromModel(*mRig, rigidRoot.Description()));
    EXPECT_TRUE(mRig->blocks[0].capabilities.activeFlags & kCapFlagRigd);
    EXPECT_EQ(mRig->blocks[0].childCount, 2);
    EXPECT_EQ(mRig->blocks[1].parentIndex, 0);
}

} // namespace
