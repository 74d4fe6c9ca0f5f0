/*
 * Pins the .blocks text format by filling a cBlocksDescription, dumping it into a scratch
 * directory and comparing the file with literal text. The path handed to DumpBlocksDescription has
 * no extension; the file is read back with .blocks added and has CRLF line ends. Two tests compare
 * the whole file, so a renamed key, a changed order or a different number format fails them. A
 * third supplies a lookup callback to steer the leftHanded line, and the last stays in memory and
 * tests the capacity limit of AddCapability.
 */
#include "bake/export/BlocksDescription.h"
#include "bake/export/tests/ExportTestSupport.h"

#include <gtest/gtest.h>

using namespace BakeExport;
using BakeExportTest::Crlf;

TEST(BlocksDescriptionTest, NoBlocksGiveTheSixHeaderLinesAndABlankLine)
{
    Zo::Test::ScratchDirectory scratch;
    cBlocksDescription description;
    description.mVersion = 5;
    description.mName = u"C:/out/Beast";
    description.mIgnoreGait = true;
    DumpBlocksDescription(scratch.Wide("empty"), description);
    EXPECT_EQ(scratch.ReadFile("empty.blocks"), Crlf("version 5\n"
                                                     "name \"C:/out/Beast\"\n"
                                                     "isPlant 0\n"
                                                     "ignoreGait 1\n"
                                                     "cal3DRootBlockIndex 0\n"
                                                     "numBlocks 0\n"
                                                     "\n"));
}

TEST(BlocksDescriptionTest, BlockPrintsEveryFieldInOrder)
{
    Zo::Test::ScratchDirectory scratch;
    cBlocksDescription description;
    description.mVersion = 5;
    // The name goes out as UTF-8: U+00E4 becomes the bytes C3 A4 in the expected text. A \x escape
    // swallows the hex digits that follow it, and there the h of "he" ends it; a letter from a to
    // f would need a split literal.
    description.mName = u"dir/Kr\u00e4he";
    description.mIsPlant = true;
    description.mRootBlockIndex = 2;
    cBlockDescription block;
    block.mVersion = 5;
    block.SetName(u"spine_a");
    block.SetBoneName("joint_bone_0");
    // Instance ids print in decimal, so 0x1234 comes out as 4096 + 512 + 48 + 4 = 4660. The group
    // id set next has no line of its own in the output.
    block.mInstanceId = 0x1234;
    block.mGroupId = 0x40000000;
    // The "block 3" heading takes this value and not the block's place in mBlocks, which is 0.
    block.mBlockIndex = 3;
    block.mParentIndex = -1;
    block.mSymmetricIndex = 4;
    block.mJointPosition[1] = 1.5f;
    block.mSubmeshIndex = -1;
    block.mBoneOrigin[0] = -2;
    block.mEffectsOrigin[2] = 0.25f;
    block.mPosition[0] = 1, block.mPosition[1] = 2, block.mPosition[2] = 3;
    block.mBoxMin[0] = -1, block.mBoxMax[0] = 1;
    block.mJigglable = 1;
    block.mScale = 2;
    // Sound ids print as 0x and eight lowercase hex digits, unlike the decimal instance id: 26
    // becomes 0x0000001a, and the unset weapon sound becomes 0x00000000.
    block.mSoundIdFoot = 26;
    block.mSoundIdMouth = 0xDD94FB65;
    // The cap lines keep the order of these calls.
    block.AddCapability("eye", 2);
    block.AddCapability("unknown", 1);
    description.mBlocks.push_back(block);
    DumpBlocksDescription(scratch.Wide("one"), description);
    EXPECT_EQ(scratch.ReadFile("one.blocks"), Crlf("version 5\n"
                                                   "name \"dir/Kr\xc3\xa4he\"\n"
                                                   "isPlant 1\n"
                                                   "ignoreGait 0\n"
                                                   "cal3DRootBlockIndex 2\n"
                                                   "numBlocks 1\n"
                                                   "\n"
                                                   "block 3\n"
                                                   "\tversion 5\n"
                                                   "\tname spine_a\n"
                                                   "\tinstanceId 4660\n"
                                                   "\tparentIndex -1\n"
                                                   "\tsymmetricIndex 4\n"
                                                   "\tjointPosition 0.000000 1.500000 0.000000\n"
                                                   "\tsubmeshIndex -1\n"
                                                   "\tleftHanded 0\n"
                                                   "\tcal3DBoneName joint_bone_0\n"
                                                   "\tcal3DOrigin -2.000000 0.000000 0.000000\n"
                                                   "\teffectsOrigin 0.000000 0.000000 0.250000\n"
                                                   "\tposition 1.000000 2.000000 3.000000\n"
                                                   "\torientation 0.000000 0.000000 0.000000 1.000000\n"
                                                   "\tbBoxMin -1.000000 0.000000 0.000000\n"
                                                   "\tbBoxMax 1.000000 0.000000 0.000000\n"
                                                   "\tjigglable 1\n"
                                                   "\textraJiggly 0\n"
                                                   "\tscale 2.000000\n"
                                                   "\tsoundIDFoot 0x0000001a\n"
                                                   "\tsoundIDMouth 0xdd94fb65\n"
                                                   "\tsoundIDWeapon 0x00000000\n"
                                                   "\tcap eye 2\n"
                                                   "\tcap unknown 1\n"
                                                   "end\n"
                                                   "\n"));
}

TEST(BlocksDescriptionTest, LeftHandedWhenTheVariantKeyNamesThePartItself)
{
    Zo::Test::ScratchDirectory scratch;
    cBlocksDescription description;
    for (uint32_t instance : {7u, 8u, 9u})
    {
        cBlockDescription block;
        block.mInstanceId = instance;
        block.mGroupId = 0x40000000;
        description.mBlocks.push_back(block);
    }
    // 7 names itself, 8 names another part, 9 has no property.
    const LeftHandedInstanceLookup lookup = [](uint32_t instance, uint32_t group, uint32_t& left) {
        EXPECT_EQ(group, 0x40000000u);
        // left is not assigned on this path; the false return alone has to mean not left-handed.
        if (instance == 9)
            return false;
        // An answer counts as left-handed when it equals the instance asked about: 7 gets 7, while
        // 8 gets 100.
        left = instance == 7 ? 7 : 100;
        return true;
    };
    DumpBlocksDescription(scratch.Wide("hands"), description, lookup);
    const std::string text = scratch.ReadFile("hands.blocks");
    const size_t seven = text.find("\tinstanceId 7\r\n");
    const size_t eight = text.find("\tinstanceId 8\r\n");
    const size_t nine = text.find("\tinstanceId 9\r\n");
    ASSERT_NE(nine, std::string::npos);
    // The first "leftHanded 1" in the file must be the first leftHanded line after instance 7. The
    // next check places it before instance 8, which also rejects a missing line, since npos is the
    // largest size_t.
    EXPECT_EQ(text.find("\tleftHanded 1\r\n"), text.find("\tleftHanded ", seven));
    EXPECT_LT(text.find("\tleftHanded 1\r\n"), eight);
    EXPECT_EQ(text.find("\tleftHanded 1\r\n", eight), std::string::npos);
    // No capabilities or channels: "end" right after the weapon sound.
    EXPECT_NE(text.find("\tsoundIDWeapon 0x00000000\r\nend\r\n\r\nblock"), std::string::npos);
}

TEST(BlocksDescriptionTest, ThirtyThreeCapabilitiesKeepTheFirst32)
{
    cBlockDescription block;
    // i runs to 32, one past the capacity: the calls with 0 to 31 return true and the one with 32
    // returns false.
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(block.AddCapability("eye", i), i < 32) << i;
    EXPECT_EQ(block.mCapabilityCount, 32);
    // Level 31 in the last slot shows that the refused 33rd call did not overwrite it.
    EXPECT_EQ(block.mCapabilities[31].mLevel, 31);
    EXPECT_EQ(block.mDeformChannels[0].mChannel, 0u); // the slots after the capabilities are untouched
}
