#include "animation/runtime/rigs/RigFile.h"

#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/RigFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class RigFileTest : public ::testing::Test
{
protected:
    void SetUp() override { mFake.AddStandardCapabilityNames(); }

    // Loads text; the result of the load.
    bool Load(const std::string& text, const std::string& suffix = "")
    {
        mPath = WriteRigText(text, suffix);
        return LoadRigFromFile(*mRig, mPath.c_str());
    }
    const RigBlock& Block(const char* name)
    {
        const RigBlock* block = FindRigBlock(*mRig, name);
        EXPECT_NE(block, nullptr) << name;
        static const RigBlock kNone;
        return block ? *block : kNone;
    }

    FakeProceduralAnim mFake;
    RigPtr mRig = MakeRig();
    std::string mPath;
};

constexpr const char* kRoot = "version 5\nnumBlocks 4\nblock 0\n name root\n cap spin 1\n bBoxMin -1 -1 -1\n bBoxMax 1 1 1\nend\n";

TEST_F(RigFileTest, QuadrupedLoadsAndIsOrderedDepthFirst)
{
    ASSERT_TRUE(LoadRigFromFile(*mRig, RigFixturePath("quadruped.blocks").c_str()));
    EXPECT_EQ(std::u16string(mRig->name), u"quadruped");
    ASSERT_EQ(mRig->blocks.size(), 10u);
    EXPECT_EQ(mRig->footBlockCount, 4);
    // The root's children together, then each leg's foot.
    const char* order[] = {"body", "head", "legFL", "legFR", "legBL", "legBR", "footFL", "footFR", "footBL", "footBR"};
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_STREQ(mRig->blocks[i].name, order[i]) << i;
        EXPECT_EQ(mRig->blocks[i].index, int32_t(i));
    }
    EXPECT_EQ(Block("legFL").symmetricIndex, 3);
    EXPECT_EQ(Block("footFL").symmetricIndex, 7);
    // The back legs had no twin given: the search found the mirrored blocks.
    EXPECT_EQ(Block("legBL").symmetricIndex, 5);
    EXPECT_EQ(Block("legBR").symmetricIndex, 4);
    EXPECT_EQ(Block("footBL").parentIndex, 4);
    EXPECT_EQ(mRig->blocks[0].childCount, 5);
    EXPECT_EQ(mRig->blocks[0].descendantCount, 9);
    EXPECT_EQ(mRig->blocks[0].firstChildIndex, 1);
    EXPECT_EQ(Block("legBL").firstChildIndex, 8);
    EXPECT_EQ(Block("legBL").descendantCount, 1);
    EXPECT_TRUE(mRig->blocks[0].capabilities.Has(kCapabilityRoot));
    EXPECT_EQ(mRig->finishListEmpty, 0);
    // The foot's box: centre (0.4, -0.8, 0.1), half extents (0.1, 0.1, 0.05).
    EXPECT_FLOAT_EQ(Block("footFL").halfExtents[2], 0.05f);
    // legFR carried legFL's box over.
    EXPECT_FLOAT_EQ(Block("legFR").halfExtents[2], 0.3f);
    EXPECT_FLOAT_EQ(Block("legFR").jointInParent[0], -0.4f);
    // Bounds: x from -0.5 to 0.5, y -1.4 (head) to 1, z 0.05 (feet) to 1.4 (head).
    EXPECT_FLOAT_EQ(mRig->boundsOrigin[1], -1.4f);
    EXPECT_FLOAT_EQ(mRig->boundsOrigin[2], 0.05f);
    EXPECT_FLOAT_EQ(mRig->boundsExtent[2], 1.35f);
    EXPECT_EQ(mRig->bindTransforms.size(), 10u);

    // Rig files are found without regard to case; the name is the path's as given.
    RigPtr other = MakeRig();
    ASSERT_TRUE(LoadRigFromFile(*other, RigFixturePath("Quadruped.BLOCKS").c_str()));
    EXPECT_EQ(std::u16string(other->name), u"Quadruped");
}

TEST_F(RigFileTest, BlockValuesFromTheFile)
{
    // The second block turns a quarter about z: its box centre (1, 0, 0) lies at (0, 1, 0)
    // from its origin, and the joint at (1, 2, 1) is (0, 2, 1) from the root's centre.
    ASSERT_TRUE(Load(std::string(kRoot) +
                     "block 1\n name Part\n parentIndex 0\n position 1 2 1\n orientation 0 0 0.70710678 0.70710678\n"
                     " bBoxMin 0 -1 -1\n bBoxMax 2 1 1\n jointPosition 1 2 1\n effectsOrigin 1 0 0\n scale 2\n"
                     " cap limb 1\n deformChannel 7 0.5\n deformChannel 7 0.25\n mass 3\n soundIDFoot 0x10\n"
                     "end\n"
                     "block 2\n name PART\n parentIndex 0\n bBoxMin 0 0 0\n bBoxMax 0 2 0\nend\n"));
    const RigBlock& part = Block("Part");
    EXPECT_NEAR(part.position[0], 1.0f, 1e-6f);
    EXPECT_NEAR(part.position[1], 3.0f, 1e-6f);
    EXPECT_NEAR(part.originOffset[0], -1.0f, 1e-6f);
    EXPECT_NEAR(part.originOffset[1], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(part.halfExtents[0], 1.0f);
    // effectsOrigin = originOffset + (1, 0, 0) * 2.
    EXPECT_NEAR(part.effectsOrigin[0], 1.0f, 1e-6f);
    // The joint is the block's origin: (-1, 0, 0) in its frame; limb: the pivot is the joint.
    EXPECT_NEAR(part.jointInBlock[0], -1.0f, 1e-6f);
    EXPECT_NEAR(part.pivotLength, 1.0f, 1e-6f);
    EXPECT_NEAR(part.jointInParent[1], 2.0f, 1e-6f);
    EXPECT_NEAR(part.jointInParent[2], 1.0f, 1e-6f);
    EXPECT_EQ(part.deformChannels.count, 1);
    EXPECT_FLOAT_EQ(part.deformChannels.entries[0].amount, 0.75f);
    EXPECT_FLOAT_EQ(part.deformChannels.entries[0].weight, 2.0f);
    EXPECT_EQ(part.mass, 3.0f);
    EXPECT_EQ(part.soundIdFoot, 0x10u);
    EXPECT_EQ(part.soundIdMouth, 0xFFFFFFFFu);
    EXPECT_EQ(part.groupId, 0x40626000u);
    EXPECT_EQ(part.nearestDistance > 0.0f, true);
    // Names differing in case hash alike; the flat box gets 0.5 on its flat axes; no scale
    // leaves effectsOrigin at originOffset.
    const RigBlock& same = Block("PART");
    EXPECT_EQ(part.instanceId, same.instanceId);
    EXPECT_EQ(part.instanceId, 0x5FFA86A6u); // FNV-1 of "part"
    EXPECT_FLOAT_EQ(same.halfExtents[0], 0.5f);
    EXPECT_FLOAT_EQ(same.halfExtents[1], 1.0f);
    EXPECT_FLOAT_EQ(same.halfExtents[2], 0.5f);
    EXPECT_FLOAT_EQ(same.effectsOrigin[1], same.originOffset[1]);
    EXPECT_FLOAT_EQ(same.originOffset[1], -1.0f);
    // The position carried over from the previous block: (1, 2, 1) plus the centre (0, 1, 0);
    // so did the joint position, (1, 2, 1) from the root's centre at the origin.
    EXPECT_NEAR(same.position[1], 3.0f, 1e-6f);
    EXPECT_NEAR(same.jointInParent[0], 1.0f, 1e-6f);
    EXPECT_NEAR(same.jointInParent[1], 2.0f, 1e-6f);
    EXPECT_NEAR(same.jointInParent[2], 1.0f, 1e-6f);
}

TEST_F(RigFileTest, ParentsTwinsAndIds)
{
    ASSERT_TRUE(Load(std::string(kRoot) +
                     // A parent not read yet: block 0; a twin named by no block: block 0.
                     "block 5\n name early\n parentIndex 9\n symmetricIndex 42\n instanceId 0x1234\n"
                     " position 2 0 0\nend\n"
                     "block 9\n name 0x00abcdef!thing\n parentIndex 0\n position -3 0 0\nend\n"
                     "block 3\n name 0xfffffffff\n parentIndex 0\nend\n"));
    EXPECT_EQ(Block("early").parentIndex, 0);
    EXPECT_EQ(Block("early").symmetricIndex, 0);
    EXPECT_EQ(Block("early").instanceId, 0x1234u);
    EXPECT_EQ(Block("0x00abcdef!thing").instanceId, 0x00ABCDEFu);
    EXPECT_EQ(Block("0xfffffffff").instanceId, 0x7FFFFFFFu);
    // No mirrored partner: the twin search gives -1.
    EXPECT_EQ(Block("0x00abcdef!thing").symmetricIndex, -1);
}

TEST_F(RigFileTest, TopLevelKeysTakeTheLastValue)
{
    ASSERT_TRUE(Load("isPlant 0\nISPLANT 1\nignoreGait 1\ncal3DRootBlockIndex 7\nname whatever\n" + std::string(kRoot)));
    EXPECT_EQ(mRig->isPlant, 1);
    EXPECT_EQ(mRig->ignoreGait, 1);
    EXPECT_EQ(mRig->cal3DRootBlockIndex, 7);
    EXPECT_STREQ(mRig->sourceName, mPath.c_str());
    EXPECT_EQ(mRig->blocks.size(), 1u); // declared 4, given 1
}

TEST_F(RigFileTest, RigidParentsLiftOneLevel)
{
    // The rigid root keeps its rigid child; the leaf under that child hangs from the root,
    // its grandparent, although the root is rigid too.
    ASSERT_TRUE(Load("version 5\nnumBlocks 3\nblock 0\n name root\n cap spin 1\n cap rigd 1\nend\n"
                     "block 1\n name rigid\n parentIndex 0\n cap rigd 1\nend\n"
                     "block 2\n name leaf\n parentIndex 1\nend\n"));
    EXPECT_EQ(Block("rigid").parentIndex, 0);
    EXPECT_EQ(Block("leaf").parentIndex, 0);
    EXPECT_EQ(mRig->blocks[0].childCount, 2);
    EXPECT_EQ(Block("rigid").childCount, 0);

    // Under a plain parent the lift takes the rigid block's parent.
    ASSERT_TRUE(Load(std::string(kRoot) +
                     "block 1\n name mid\n parentIndex 0\nend\n"
                     "block 2\n name rigid\n parentIndex 1\n cap rigd 1\nend\n"
                     "block 3\n name leaf\n parentIndex 2\nend\n",
                     "b"));
    EXPECT_STREQ(mRig->blocks[size_t(Block("leaf").parentIndex)].name, "mid");
}

TEST_F(RigFileTest, RefusedFiles)
{
    struct Case
    {
        const char* text;
        const char* message; // part of what goes to standard error, or null for none
    };
    const Case cases[] = {
        {"version 6\n", "Script version more recent than code: have 6, can only handle up to 5"},
        {"version 3\n", "Script version no longer supported: have 3, need at least 4"},
        {"numBlocks -1\n", "error occurred: '"},
        {"numBlocks 256\n", "numBlocks 256 out of range"},
        {"numBlocks 1\nblock 0\n cap spin 1\nend\nblock 1\nend\n", "beyond the 1 blocks"},
        {"numBlocks 1\nblock 0\n scale\nend\n", "Expecting"},
        {"numBlocks 2\nblock 0\n block 1\n end\nend\n", "inside a block"},
        // Parse errors are not the only refusals: no spin root, a root or another block its
        // own parent, and a second root finish as false with nothing on standard error.
        {"numBlocks 1\nblock 0\n cap limb 1\nend\n", nullptr},
        {"numBlocks 1\nblock 0\n parentIndex 0\n cap spin 1\nend\n", nullptr},
        {"numBlocks 2\nblock 0\n cap spin 1\nend\nblock 1\n parentIndex 1\nend\n", nullptr},
        {"numBlocks 2\nblock 0\n cap spin 1\nend\nblock 1\nend\n", nullptr},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        ::testing::internal::CaptureStderr();
        const bool loaded = Load(c.text, std::to_string(n++));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded) << c.text;
        if (c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " gave " << err;
        else
            EXPECT_EQ(err, "") << c.text;
    }
}

TEST_F(RigFileTest, GroupBlocksAndMissingFiles)
{
    ASSERT_TRUE(Load(kRoot, "a"));
    EXPECT_FALSE(LoadRigFromFile(*mRig, (mPath + ".missing").c_str()));
    EXPECT_FALSE(LoadRigFromFile(*mRig, ::testing::TempDir().c_str())); // a folder
    EXPECT_EQ(mRig->blocks.size(), 1u); // untouched
    EXPECT_FALSE(Load("group blocks\nnumBlocks 1\nblock 0\n cap spin 1\nend\n", "Group"));
    EXPECT_TRUE(mRig->blocks.empty());
    EXPECT_EQ(std::u16string(mRig->name), u"RigFileTest_GroupBlocksAndMissingFilesGroup");
}

TEST_F(RigFileTest, WithoutCapabilityNamesNoRigFinishes)
{
    ProceduralAnim::SetProceduralAnimServices(nullptr);
    EXPECT_FALSE(LoadRigFromFile(*mRig, RigFixturePath("quadruped.blocks").c_str()));
    ProceduralAnim::SetProceduralAnimServices(&mFake);
    // The blocks were read: their capabilities closed up to nothing.
    ASSERT_EQ(mRig->blocks.size(), 10u);
    EXPECT_EQ(mRig->blocks[0].capabilities.Count(), 0);
}

TEST_F(RigFileTest, CapabilitiesStopAtThirtyTwo)
{
    std::string text = std::string(kRoot) + "block 1\n name many\n parentIndex 0\n";
    for (int i = 0; i < 31; ++i)
        text += " cap unknown 1\n";
    text += " cap limb 1\n cap foot 1\nend\n";
    ASSERT_TRUE(Load(text));
    // The 32nd line (limb) fits, the 33rd (foot) is dropped; the unknown ones close up.
    EXPECT_EQ(Block("many").capabilities.Count(), 1);
    EXPECT_EQ(Block("many").capabilities.ids[0], kCapabilityLimb);
}

} // namespace
