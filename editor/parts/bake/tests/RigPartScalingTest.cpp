// Scaling a rig part: its children move by the factor and their subtrees follow their own
// displacement. Positions worked out by hand.
#include "editor/parts/bake/RigPartScaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Skinner::SkinPartRecord Record(int16_t parent, float x, float y, float z)
{
    Skinner::SkinPartRecord r{};
    r.mParent = parent;
    r.mScale = 1.0f;
    r.mPosition[0] = x;
    r.mPosition[1] = y;
    r.mPosition[2] = z;
    return r;
}

TEST(RigPartScalingTest, ChildrenMoveByTheFactorCarryingTheirSubtrees)
{
    struct Case
    {
        float factor;
        float child[3];      // record 2, child of 1 at (3, 0, 0)
        float grandchild[3]; // record 3, child of 2 at (3, 1, 0)
        float greatGrandchild[3]; // record 4, child of 3 at (3, 1, 1)
    } cases[] = {
        {2.0f, {5, 0, 0}, {5, 1, 0}, {5, 1, 1}},
        {0.5f, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}},
    };
    for (const Case& c : cases)
    {
        // Part 1 at (1, 0, 0) below a root; record 5 hangs on the root and stays.
        std::vector<Skinner::SkinPartRecord> records = {Record(-1, 0, 0, 0), Record(0, 1, 0, 0), Record(1, 3, 0, 0),
                                                        Record(2, 3, 1, 0), Record(3, 3, 1, 1), Record(0, 0, 2, 0)};
        ScaleRigPart(records.data(), int32_t(records.size()), 1, c.factor);
        EXPECT_FLOAT_EQ(records[1].mScale, c.factor);
        EXPECT_FLOAT_EQ(records[0].mScale, 1.0f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(records[2].mPosition[i], c.child[i]) << c.factor;
            EXPECT_FLOAT_EQ(records[3].mPosition[i], c.grandchild[i]) << c.factor;
            EXPECT_FLOAT_EQ(records[4].mPosition[i], c.greatGrandchild[i]) << c.factor;
        }
        EXPECT_FLOAT_EQ(records[5].mPosition[1], 2.0f);
        EXPECT_FLOAT_EQ(records[1].mPosition[0], 1.0f);
    }
}

TEST(RigPartScalingTest, IndexOutsideTheRecordsChangesNothing)
{
    std::vector<Skinner::SkinPartRecord> records = {Record(-1, 0, 0, 0), Record(0, 1, 0, 0)};
    ScaleRigPart(records.data(), 2, 2, 3.0f);
    ScaleRigPart(records.data(), 2, -1, 3.0f);
    EXPECT_FLOAT_EQ(records[0].mScale, 1.0f);
    EXPECT_FLOAT_EQ(records[1].mPosition[0], 1.0f);
}

} // namespace
