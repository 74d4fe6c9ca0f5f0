// The sample affix tuning asset reads into its three chance lists.

#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/XmlReader.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV {
namespace {

// Loads one XML asset from the source tree, builds an AffixTuning record from its single parse
// tree and compares the record's three counted arrays with fixed lists. List copies an arena
// pointer and its count into a vector, so that whole lists can be compared by value; a null
// pointer becomes an empty vector, whatever the count says.
std::vector<uint32_t> List(const tArenaPointer<uint32_t>& elements, uint32_t count)
{
    const uint32_t* values = elements.Get();
    return values ? std::vector<uint32_t>(values, values + count) : std::vector<uint32_t>();
}

TEST(AffixTuningSample, ThreeChanceLists)
{
    EXPECT_STREQ(gDefaultAffixTuningRef.Name(), "Default.AffixTuning");
    std::vector<cParseTreeNode*> blocks;
    ASSERT_TRUE(ReadXmlFile(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/AssetData/Xml/Default.AffixTuning.xml", blocks));
    ASSERT_EQ(blocks.size(), 1u);
    void* record = CreateRecordFromTree(blocks[0], gAffixTuningType.mTypeId);
    ASSERT_NE(record, nullptr);
    const auto* tuning = static_cast<const AffixTuning*>(record);
    EXPECT_EQ(List(tuning->mPositiveChance, tuning->mPositiveChanceCount), (std::vector<uint32_t>{50, 30, 20}));
    EXPECT_EQ(List(tuning->mMinorChance, tuning->mMinorChanceCount), (std::vector<uint32_t>{60, 40}));
    EXPECT_EQ(List(tuning->mMajorChance, tuning->mMajorChanceCount), (std::vector<uint32_t>{75, 25}));
    // The record and the parse trees are freed separately. The comparisons worked on copies, so
    // nothing points into the record by now.
    FreeRecord(record);
    for (cParseTreeNode*& block : blocks)
        FreeParseTree(block);
}

} // namespace
} // namespace OV
