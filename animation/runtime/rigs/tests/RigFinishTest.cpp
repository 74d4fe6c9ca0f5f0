/*
 * Exercises the finishing of a rig, from a bare list of blocks to a checked tree with twins, fake
 * feet, chains, lengths and bind transforms. Some tests call a single step on blocks built with
 * AddBlock and must fill in by hand what earlier steps would have left; others run Finish,
 * directly or by loading a fixture file. Finishing may reorder the list, change its root and add
 * blocks, so results are often looked up by name. The fixture's fake supplies the capability
 * names, without which no rig finishes.
 */
#include "animation/runtime/rigs/CreatureRig.h"

#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/RigFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Appends a block with a box of half extents h at p under parent.
RigBlock& AddBlock(cCreatureRig& rig, int32_t parent, std::initializer_list<uint32_t> caps, float x, float y, float z,
                   float h = 0.1f)
{
    // Be done with the returned reference before the next AddBlock, since a growing list may move
    // its blocks.
    RigBlock& block = rig.blocks.emplace_back();
    block.index = int32_t(rig.blocks.size() - 1);
    // File index and list position start out equal; a test that needs them to differ changes the
    // file index afterwards.
    block.fileIndex = block.index;
    block.parentIndex = parent;
    block.position[0] = x;
    block.position[1] = y;
    block.position[2] = z;
    for (float& e : block.halfExtents)
        e = h;
    // Level 1 makes each capability active as well as listed.
    for (uint32_t id : caps)
        block.capabilities.Set(id, 1);
    // The name records the position at the time of adding, so "b1" still finds the same block
    // after Finish has reordered the list.
    std::snprintf(block.name, sizeof block.name, "b%d", block.index);
    // The parent must already be in the list, because its child count is raised here.
    if (parent >= 0)
        ++rig.blocks[size_t(parent)].childCount;
    return block;
}

class RigFinishTest : public ::testing::Test
{
protected:
    void SetUp() override { mFake.AddStandardCapabilityNames(); }
    FakeProceduralAnim mFake;
    RigPtr mRig = MakeRig();
};

TEST_F(RigFinishTest, JointTableSkipsIdsFrom255)
{
    cCreatureRig& rig = *mRig;
    AddBlock(rig, -1, {kCapabilitySpin}, 0, 0, 0).fileIndex = 254;
    AddBlock(rig, 0, {}, 0, 0, 0).fileIndex = 255;
    AddBlock(rig, 0, {}, 0, 0, 0).fileIndex = 3;
    // The table leads from a block's file index to its place in the list; 254 is the highest file
    // index that gets an entry.
    rig.RebuildJointTable();
    EXPECT_EQ(rig.BlockOfFileIndex(254), 0);
    EXPECT_EQ(rig.BlockOfFileIndex(3), 2);
    // No block carries file index 4, so its slot stays at -1.
    EXPECT_EQ(rig.BlockOfFileIndex(4), -1);
    EXPECT_EQ(rig.BlockOfFileIndex(255), 255); // above 254: the index itself
    EXPECT_EQ(rig.BlockOfFileIndex(-1), -1);
    // Two entries for three blocks: the one with file index 255 was left out and did not land in
    // another slot.
    int32_t entered = 0;
    for (int32_t entry : rig.blockIndexTable)
        entered += entry >= 0;
    EXPECT_EQ(entered, 2);
}

TEST_F(RigFinishTest, ChainBaseWalkEndsAt255Steps)
{
    // One chain of 300 blocks, more than Finish accepts, so the step is called on its own.
    cCreatureRig& rig = *mRig;
    AddBlock(rig, -1, {kCapabilitySpin}, 0, 0, 0);
    for (int32_t i = 1; i < 300; ++i)
        AddBlock(rig, i - 1, {}, 0, 0, float(i));
    rig.FindChainBases();
    // The walk up from 299 stops after 255 steps at block 44, short of the root; from 255 the same
    // number of steps just reaches block 0.
    EXPECT_EQ(rig.blocks[299].chainBase, 299 - 255);
    EXPECT_EQ(rig.blocks[255].chainBase, 0);
    EXPECT_EQ(rig.blocks[200].chainBase, 0);
    EXPECT_EQ(rig.blocks[0].chainBase, 0);
}

TEST_F(RigFinishTest, TwoEntrySpineTagsItsLowestJoint)
{
    cCreatureRig& rig = *mRig;
    AddBlock(rig, -1, {kCapabilitySpin}, 0, 0, 1.0f);
    AddBlock(rig, 0, {kCapabilitySpin}, 0, 5.0f, 0.9f); // far away and flat: not steep
    // TagSpine is called without the steps before it, so the spine list and the bounds it works
    // with are given here.
    rig.spineList = {{0, 0}, {1, 0}};
    rig.boundsExtent[1] = 1.0f;
    rig.boundsExtent[2] = 1.0f;
    rig.TagSpine();
    // With two entries the lower one is tagged, z 0.9 against 1.0, however far apart they are
    // along y.
    EXPECT_TRUE(rig.blocks[1].capabilities.Has(kCapabilityPsft));
    EXPECT_FALSE(rig.blocks[0].capabilities.Has(kCapabilityPsft));
    EXPECT_TRUE(rig.blocks[1].capabilities.activeFlags & kCapFlagPsft);

    // Three entries spread along y: both ends; a steep run of three: its lowest entry (the
    // middle one, at z 0.5) only.
    for (float middleY : {2.5f, 0.01f})
    {
        // A middle y of 2.5 spreads the three entries over 5 units of y, the flat case; 0.01
        // spreads them over just 0.02, the steep one. The heights are the same in both.
        RigPtr other = MakeRig();
        AddBlock(*other, -1, {kCapabilitySpin}, 0, 0, 1.0f);
        AddBlock(*other, 0, {kCapabilitySpin}, 0, middleY, 0.5f);
        AddBlock(*other, 1, {kCapabilitySpin}, 0, middleY * 2, 0.9f);
        other->spineList = {{0, 0}, {1, 0}, {2, 0}};
        other->boundsExtent[1] = 1.0f;
        other->boundsExtent[2] = 1.0f;
        other->TagSpine();
        // The flat run tags both ends and leaves the middle alone; the steep run does the reverse.
        const bool flat = middleY > 1.0f;
        EXPECT_EQ(other->blocks[0].capabilities.Has(kCapabilityPsft), flat) << middleY;
        EXPECT_EQ(other->blocks[2].capabilities.Has(kCapabilityPsft), flat) << middleY;
        EXPECT_EQ(other->blocks[1].capabilities.Has(kCapabilityPsft), !flat) << middleY;
    }
}

TEST_F(RigFinishTest, FirstBlockMustBeASpinRoot)
{
    // A root that lists only limb is refused, even though its parent is -1.
    AddBlock(*mRig, -1, {kCapabilityLimb}, 0, 0, 0);
    EXPECT_FALSE(mRig->Finish());
    RigPtr withParent = MakeRig();
    AddBlock(*withParent, -1, {kCapabilitySpin}, 0, 0, 0);
    AddBlock(*withParent, 0, {}, 0, 0, 0);
    // The first block does list spin here, so its parent link is what makes Finish refuse.
    withParent->blocks[0].parentIndex = 1;
    EXPECT_FALSE(withParent->Finish());
    // An empty list has no first block to check and must give false.
    RigPtr empty = MakeRig();
    EXPECT_FALSE(empty->Finish());
}

TEST_F(RigFinishTest, FootlessCreatureGetsAMirroredPairOfFakeFeet)
{
    ASSERT_TRUE(LoadRigFromFile(*mRig, RigFixturePath("footless.blocks").c_str()));
    const cCreatureRig& rig = *mRig;
    // Three blocks from the file and one fake foot for each of the two legs.
    ASSERT_EQ(rig.blocks.size(), 5u);
    EXPECT_EQ(rig.footBlockCount, 2);
    for (int32_t i : {3, 4})
    {
        const RigBlock& foot = rig.blocks[size_t(i)];
        EXPECT_STREQ(foot.name, "0x40600000!0x6b2c0771.prop");
        // The number in the bone name is the foot's own index in the list.
        EXPECT_EQ(foot.boneName, "fake_foot_b" + std::to_string(i));
        // A fake foot comes from no file block, so it has no file index.
        EXPECT_EQ(foot.fileIndex, -1);
        EXPECT_EQ(foot.groupId, 0x40600000u);
        EXPECT_EQ(foot.instanceId, 0x6B2C0771u);
        EXPECT_TRUE(foot.capabilities.activeFlags & kCapFlagFoot);
        // The pair point at each other: 7 - 3 = 4 and 7 - 4 = 3.
        EXPECT_EQ(foot.symmetricIndex, 7 - i);
        EXPECT_FLOAT_EQ(foot.halfExtents[0], 0.01f);
        // The anchor is the leg's joint less its pivot: the leg's lower end at z 0.2.
        EXPECT_FLOAT_EQ(foot.position[2], 0.2f);
    }
    EXPECT_FLOAT_EQ(rig.blocks[3].position[0], 0.4f);
    EXPECT_FLOAT_EQ(rig.blocks[4].position[0], -0.4f);
    EXPECT_STREQ(rig.blocks[size_t(rig.blocks[3].parentIndex)].name, "legL");
    EXPECT_STREQ(rig.blocks[size_t(rig.blocks[4].parentIndex)].name, "legR");
    // Bind transforms for the file's blocks only.
    EXPECT_EQ(rig.fileBlockCount, 3);
    EXPECT_EQ(rig.bindTransforms.size(), 3u);

    RigPtr plant = MakeRig();
    ASSERT_TRUE(LoadRigFromFile(*plant, RigFixturePath("plant.blocks").c_str()));
    EXPECT_EQ(plant->blocks.size(), 3u);
    // A plant ends without any foot block, fake ones included.
    EXPECT_EQ(plant->footBlockCount, 0);
}

TEST_F(RigFinishTest, LegsWithoutGivenTwinsGetOneFakeFootEach)
{
    // The twins are not searched yet when the feet are added: a leg whose symmetricIndex is
    // still -2 has no twin to give a mirrored foot to.
    std::string text;
    {
        // The inner scope closes the file before the changed text is written and loaded.
        std::ifstream file(RigFixturePath("footless.blocks"));
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Without these lines the legs keep "not given" as their twin. The text must match the fixture
    // exactly: a line not found makes find return npos, and erase then throws std::out_of_range.
    for (const char* twin : {"  symmetricIndex 2\n", "  symmetricIndex 1\n"})
        text.erase(text.find(twin), std::strlen(twin));
    ASSERT_TRUE(LoadRigFromFile(*mRig, WriteRigText(text).c_str()));
    const cCreatureRig& rig = *mRig;
    ASSERT_EQ(rig.blocks.size(), 5u);
    EXPECT_EQ(rig.footBlockCount, 2);
    // Each foot was made for one leg alone and keeps -1, even though the legs are paired later.
    for (int32_t i : {3, 4})
        EXPECT_EQ(rig.blocks[size_t(i)].symmetricIndex, -1) << i;
    EXPECT_STREQ(rig.blocks[size_t(rig.blocks[3].parentIndex)].name, "legL");
    EXPECT_STREQ(rig.blocks[size_t(rig.blocks[4].parentIndex)].name, "legR");
    // The legs found each other afterwards.
    EXPECT_EQ(rig.blocks[1].symmetricIndex, 2);
    EXPECT_EQ(rig.blocks[2].symmetricIndex, 1);
}

TEST_F(RigFinishTest, AGraspingLimbGetsItsFootOnItsParent)
{
    cCreatureRig& rig = *mRig;
    AddBlock(rig, -1, {kCapabilitySpin}, 0, 0, 1.0f, 0.25f);
    AddBlock(rig, 0, {kCapabilityLimb}, 0, 0, 0.6f); // an arm
    AddBlock(rig, 1, {kCapabilityLimb, kCapabilityGrsp}, 0, 0, 0.3f); // its hand, lowest
    // -1 says there is no twin, unlike -2, which means that none has been searched for yet. Either
    // way a single foot is made.
    rig.blocks[1].symmetricIndex = -1;
    rig.blocks[2].symmetricIndex = -1;
    ASSERT_TRUE(rig.Finish());
    // One foot at the hand's centre, under the arm; the hand was not visited again.
    ASSERT_EQ(rig.blocks.size(), 4u);
    const RigBlock& foot = rig.blocks[3];
    EXPECT_STREQ(foot.boneName, "fake_foot_b3");
    // The grasping hand is passed over as parent, and the foot hangs from the arm above it.
    EXPECT_STREQ(rig.blocks[size_t(foot.parentIndex)].name, "b1");
    // The foot sits at the hand's centre; the bottom of the hand's box would be at 0.3 - 0.1 =
    // 0.2.
    EXPECT_FLOAT_EQ(foot.position[2], 0.3f);
    EXPECT_EQ(foot.symmetricIndex, -1);
}

TEST_F(RigFinishTest, AtMost255BlocksAfterTheFakeFeet)
{
    // 3 + 250 + 2 = 255 blocks just fit; one filler more makes 256 and the rig is refused.
    for (int32_t fillers : {250, 251})
    {
        RigPtr rig = MakeRig();
        AddBlock(*rig, -1, {kCapabilitySpin}, 0, 0, 1.0f, 0.25f);
        // The legs name each other as twins up front, so the fake feet come as a mirrored pair.
        AddBlock(*rig, 0, {kCapabilityLimb}, 0.4f, 0, 0.5f).symmetricIndex = 2;
        AddBlock(*rig, 0, {kCapabilityLimb}, -0.4f, 0, 0.5f).symmetricIndex = 1;
        for (int32_t i = 0; i < fillers; ++i)
            AddBlock(*rig, 0, {}, 0, 0, 2.0f);
        // 3 + fillers blocks and a pair of fake feet.
        EXPECT_EQ(rig->Finish(), fillers == 250) << fillers;
        // The count is the same sum in both rounds: the limit is checked again after the feet are
        // added, and a refused rig still holds them.
        EXPECT_EQ(rig->blocks.size(), size_t(fillers + 5));
    }
    // A rig above 255 blocks is refused before anything is merged or added.
    RigPtr big = MakeRig();
    AddBlock(*big, -1, {kCapabilitySpin}, 0, 0, 0);
    // With the root this makes 256 blocks. All fillers carry the merge flag, so an unchanged count
    // after the refusal shows that no merging took place.
    for (int32_t i = 0; i < 255; ++i)
        AddBlock(*big, 0, {kCapabilityFoot}, 0, 0, 0).mergeFlag = 1;
    EXPECT_FALSE(big->Finish());
    EXPECT_EQ(big->blocks.size(), 256u);
}

TEST_F(RigFinishTest, ParentLinksMustFormOneTree)
{
    struct Case
    {
        // Entry i is the parent of block i; block 0 is the root in each case.
        int32_t parents[4];
        bool tree;
    };
    const Case cases[] = {
        {{-1, 0, 1, 1}, true},
        {{-1, 2, 3, 1}, false}, // a cycle away from the root
        {{-1, 0, 2, 1}, false}, // a block its own parent
        {{-1, 0, 9, 1}, false}, // a parent outside the blocks
        {{-1, 0, -1, 1}, false}, // a second root
    };
    for (const Case& c : cases)
    {
        RigPtr rig = MakeRig();
        AddBlock(*rig, -1, {kCapabilitySpin}, 0, 0, 1);
        // The blocks are added without parents and linked afterwards, because AddBlock would raise
        // the child count of a parent that is not there yet, or that never will be, such as 9.
        for (int32_t i = 1; i < 4; ++i)
            AddBlock(*rig, -1, {kCapabilityFoot}, float(i), 0, 0);
        for (int32_t i = 0; i < 4; ++i)
            rig->blocks[size_t(i)].parentIndex = c.parents[i];
        EXPECT_EQ(rig->ParentsFormTree(), c.tree) << c.parents[1] << c.parents[2] << c.parents[3];
        // Each case has a spin root and feet, so the shape of the tree alone decides whether
        // Finish accepts it.
        EXPECT_EQ(rig->Finish(), c.tree);
    }
}

TEST_F(RigFinishTest, ReRootingTurnsThePathRound)
{
    cCreatureRig& rig = *mRig;
    AddBlock(rig, -1, {kCapabilitySpin}, 0, 1, 1); // tail
    RigBlock& chest = AddBlock(rig, 0, {kCapabilitySpin, kCapabilityRoot}, 0, -1, 1);
    // The two views of the joint get opposite signs, so a swap shows in the result.
    chest.jointInBlock[1] = 0.5f;
    chest.jointInParent[1] = -0.5f;
    chest.pivot[1] = 0.5f;
    chest.pivotLength = 0.5f;
    AddBlock(rig, 1, {kCapabilityFoot}, 0, -1, 0);
    // AddBlock does not count feet; with a count of 1 no fake foot is added and the three blocks
    // stay three.
    rig.footBlockCount = 1;
    ASSERT_TRUE(rig.Finish());
    ASSERT_EQ(rig.blocks.size(), 3u);
    const RigBlock& root = rig.blocks[0];
    // The chest lists the root capability, so it takes over from the tail and moves to the front
    // of the list.
    EXPECT_STREQ(root.name, "b1");
    EXPECT_EQ(root.parentIndex, -1);
    for (int i = 0; i < 3; ++i)
    {
        // A root has no joint to a parent, so the values it had as the tail's child must be
        // cleared.
        EXPECT_EQ(root.jointInBlock[i], 0.0f);
        EXPECT_EQ(root.jointInParent[i], 0.0f);
        EXPECT_EQ(root.pivot[i], 0.0f);
    }
    EXPECT_EQ(root.pivotLength, 0.0f);
    // Its own foot and the former root.
    EXPECT_EQ(root.childCount, 2);
    // The old root hangs from the new one, with the joint seen from both sides swapped.
    const RigBlock* tail = FindRigBlock(rig, "b0");
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->parentIndex, 0);
    EXPECT_EQ(tail->childCount, 0);
    // The chest's old jointInParent, -0.5, is now the tail's jointInBlock, and the chest's old
    // jointInBlock, 0.5, is the tail's jointInParent.
    EXPECT_FLOAT_EQ(tail->jointInBlock[1], -0.5f);
    EXPECT_FLOAT_EQ(tail->jointInParent[1], 0.5f);
    // The former root is remembered by its index after the reordering, not by its old place 0.
    EXPECT_EQ(rig.startRootBlock, tail->index);
    // The spin child leads the root's group.
    EXPECT_STREQ(rig.blocks[1].name, "b0");
    EXPECT_EQ(rig.finishListEmpty, 0);
}

TEST_F(RigFinishTest, BindTransformsInvertTheRestPose)
{
    cCreatureRig& rig = *mRig;
    RigBlock& block = AddBlock(rig, -1, {kCapabilitySpin}, 1, 0, 2);
    // (1, 2, 3, 9) / sqrt(95) in x, y, z, w order: a unit turn about a slanted axis, so that a
    // transposed matrix or a wrong sign shows up in the result.
    const float q[4] = {0.10259783f, 0.20519567f, 0.3077935f, 0.9233805f};
    std::copy(q, q + 4, block.orientation);
    rig.footBlockCount = 1; // no fake feet
    ASSERT_TRUE(rig.Finish());
    ASSERT_EQ(rig.bindTransforms.size(), 1u);
    // scipy: Rotation.from_quat(q).inv().as_matrix() and -inv.apply((1, 0, 2)).
    const float expected[9] = {0.72631579f, 0.61052632f, -0.31578947f, -0.52631579f, 0.78947368f,
                               0.31578947f, 0.44210526f, -0.06315789f, 0.89473684f};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(rig.bindTransforms[0].rotation[i], expected[i], 1e-5f) << i;
    // The position is turned by the inverse and negated: the first row gives -(0.72631579 * 1 -
    // 0.31578947 * 2) = -0.09473684.
    EXPECT_NEAR(rig.bindTransforms[0].translation[0], -0.09473684f, 1e-5f);
    EXPECT_NEAR(rig.bindTransforms[0].translation[1], -0.10526316f, 1e-5f);
    EXPECT_NEAR(rig.bindTransforms[0].translation[2], -2.23157895f, 1e-5f);
}

TEST_F(RigFinishTest, LinksDistancesAndLegChains)
{
    ASSERT_TRUE(LoadRigFromFile(*mRig, RigFixturePath("quadruped.blocks").c_str()));
    const cCreatureRig& rig = *mRig;
    EXPECT_EQ(rig.blocks[0].nearestDistance, 3.0f);
    EXPECT_EQ(rig.blocks[0].parentBlock, nullptr);
    // These links are pointers into the block list, so anything that moves the blocks after
    // finishing leaves them stale.
    EXPECT_EQ(rig.blocks[0].firstChildBlock, &rig.blocks[1]);
    const RigBlock* legFL = FindRigBlock(rig, "legFL");
    const RigBlock* footFL = FindRigBlock(rig, "footFL");
    const RigBlock* head = FindRigBlock(rig, "head");
    // legFL at (0.4, -0.8, 0.5), body at (0, 0, 1): 1.0247 * 1.2; the foot 0.4 further.
    EXPECT_NEAR(legFL->nearestDistance, 1.0246951f * 1.2f, 1e-5f);
    // Distances add up along the parent links before the factor 1.2: the foot at z 0.1 is 0.4
    // straight below its leg at 0.5.
    EXPECT_NEAR(footFL->nearestDistance, (1.0246951f + 0.4f) * 1.2f, 1e-5f);
    EXPECT_EQ(footFL->parentBlock, legFL);
    // The mark is on the blocks between a foot and the root, the root included; the head has no
    // foot below it and stays 0.
    EXPECT_EQ(legFL->legChain, 1);
    EXPECT_EQ(rig.blocks[0].legChain, 1);
    EXPECT_EQ(head->legChain, 0);
    EXPECT_EQ(head->firstChildBlock, nullptr);
    // Chain groups: the root's code; the head is a mouth under the root.
    EXPECT_EQ(rig.blocks[0].roleFlags, 0x200u);
    EXPECT_EQ(legFL->roleFlags, 0x100u);
    EXPECT_EQ(footFL->roleFlags, 0x100u);
}

TEST_F(RigFinishTest, QuadrupedChainsAndLengths)
{
    ASSERT_TRUE(LoadRigFromFile(*mRig, RigFixturePath("quadruped.blocks").c_str()));
    const cCreatureRig& rig = *mRig;
    // A foot's path runs pivot to pivot: foot joint (0.4, -0.8, 0.2), leg joint (0.4, -0.8,
    // 0.8), body centre (0, 0, 1): 0.6 + |(0.4, -0.8, -0.2)| = 1.5165151; straight from the foot's
    // centre (0.4, -0.8, 0.1) to the body's: sqrt(1.61) = 1.2688578.
    const float path = 0.6f + 0.9165151f;
    const RigBlock* foot = FindRigBlock(rig, "footBR");
    EXPECT_EQ(foot->chainBase, 0);
    EXPECT_NEAR(foot->pathLength, path, 1e-5f);
    EXPECT_NEAR(foot->straightLength, 1.2688578f, 1e-5f);
    // From the body's centre at z 1 down to the foot's at 0.1.
    EXPECT_NEAR(foot->dropHeight, 0.9f, 1e-5f);
    // The four legs are alike, so the average and the maximum are the same length.
    EXPECT_NEAR(rig.averageFootPathLength, path, 1e-5f);
    EXPECT_NEAR(rig.maxFootPathLength, path, 1e-5f);
    // One chain per foot (it replaces its leg's shorter chain with the same end) and the
    // head's.
    ASSERT_EQ(rig.chainRecords.size(), 5u);
    int32_t feet = 0;
    for (const RigChainRecord& record : rig.chainRecords)
    {
        // The chains run from the joint up to the body, block 0.
        EXPECT_EQ(record.chainEnd, 0);
        if (rig.blocks[size_t(record.joint)].capabilities.flags & kCapFlagFoot)
        {
            ++feet;
            // Both ends are counted: foot, leg and body make 3, head and body make 2.
            EXPECT_EQ(record.jointCount, 3);
            EXPECT_EQ(record.beforeEnd, rig.blocks[size_t(record.joint)].parentIndex);
            EXPECT_NEAR(record.length, path, 1e-5f);
            EXPECT_NEAR(record.straightDistance, 1.2688578f, 1e-5f);
            // The product of the foot's half extents, not of its full sides: 0.0005.
            EXPECT_NEAR(record.volume, 0.1f * 0.1f * 0.05f, 1e-7f);
        }
        else
        {
            EXPECT_EQ(record.joint, 1);
            EXPECT_EQ(record.jointCount, 2);
        }
    }
    EXPECT_EQ(feet, 4);
    // The body and the head are the spine here, with the body first.
    ASSERT_EQ(rig.spineList.size(), 2u);
    EXPECT_EQ(rig.spineList[1].block, 1);
}

TEST_F(RigFinishTest, BoundsBottomsAndPlanarDistances)
{
    cCreatureRig& rig = *mRig;
    // A box of half extents (1, 0.5, 0.25) turned a quarter about z at (0, 0, 2), and one
    // turned a quarter about x at the origin (its y half extent now stands along z).
    RigBlock& turned = AddBlock(rig, -1, {kCapabilitySpin}, 0, 0, 2);
    const float s = 0.70710678f;
    const float aboutZ[4] = {0, 0, s, s};
    std::copy(aboutZ, aboutZ + 4, turned.orientation);
    // The quarter turn swaps the x and y half extents: x runs from -0.5 to 0.5, y from -1 to 1, z
    // from 1.75 to 2.25.
    turned.halfExtents[0] = 1.0f;
    turned.halfExtents[1] = 0.5f;
    turned.halfExtents[2] = 0.25f;
    // At (1, 2, 3) with y and z swapped by its turn, this box covers x 0.9 to 1.1, y 1.8 to 2.2
    // and z 2.6 to 3.4. The bounds below take the outermost value of the two boxes on each axis.
    RigBlock& standing = AddBlock(rig, 0, {kCapabilitySpin}, 1, 2, 3);
    const float aboutX[4] = {s, 0, 0, s};
    std::copy(aboutX, aboutX + 4, standing.orientation);
    standing.halfExtents[0] = 0.1f;
    standing.halfExtents[1] = 0.4f;
    standing.halfExtents[2] = 0.2f;
    float minimum[3], maximum[3];
    rig.ComputeBounds(minimum, maximum);
    EXPECT_NEAR(minimum[0], -0.5f, 1e-6f);
    EXPECT_NEAR(maximum[0], 1.1f, 1e-6f);
    EXPECT_NEAR(minimum[1], -1.0f, 1e-6f);
    EXPECT_NEAR(maximum[1], 2.2f, 1e-6f);
    EXPECT_NEAR(minimum[2], 1.75f, 1e-6f);
    EXPECT_NEAR(maximum[2], 3.4f, 1e-6f);
    // The turned y half extent reaches down from the centre: 3 - 0.4.
    EXPECT_NEAR(rig.BoxBottom(1), 2.6f, 1e-6f);
    // The first box is the lower one: 2 - 0.25.
    EXPECT_NEAR(rig.LowestBodyPoint(), 1.75f, 1e-6f);
    // Positions differ by (-1, -2, -1); with factor 2: (2 dx)^2 + dz^2 and the like.
    const float expected[4] = {4 + 1, 16 + 1, 4, 16};
    // The results are squared distances, with the factor applied to the horizontal part but not to
    // the height: form 1 gives (2 * -2)^2 + (-1)^2 = 17. Forms 2 and 3 leave the height out.
    for (int32_t form = 0; form < 4; ++form)
        EXPECT_NEAR(rig.PlanarDistance(form, 2.0f, 0, 1), expected[form], 1e-5f) << form;
}

} // namespace

