#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

// A part with four slots facing +x, +y, -x and -y at distance 1 from its centre.
void AddSquareSlots(cEditorRigblock* part)
{
    const float edges[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& e : edges)
    {
        RigblockSlot slot;
        slot.mEdgeDirection[0] = e[0];
        slot.mEdgeDirection[1] = e[1];
        slot.mPoint[0] = e[0];
        slot.mPoint[1] = e[1];
        part->mSlots.push_back(slot);
    }
}

TEST(RigblockSlots, APointFindsTheSlotOfItsSector)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    EXPECT_EQ(part->FindSlotIndex(1, 0, 0, 0), -1); // no slots
    AddSquareSlots(part);
    const float at[3] = {10, 20, 0};
    part->SetPosition(at);
    struct Case
    {
        float x, y, maxDistance;
        int32_t slot;
    };
    // The unknown block's box is centred on the part, so the sectors split at the diagonals.
    const Case cases[] = {
        {11.2f, 20.3f, 0, 0}, {10.3f, 21.5f, 0, 1}, {8.5f, 19.9f, 0, 2}, {9.8f, 18.5f, 0, 3},
        // Along the slot's own line the distance is the offset along the line: 0.3 here.
        {11.2f, 20.3f, 0.5f, 0}, {11.2f, 20.3f, 0.2f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(part->FindSlotIndex(c.x, c.y, 0, c.maxDistance), c.slot) << c.x << " " << c.y;
    EXPECT_EQ(part->FindSlot(10.3f, 21.5f, 0, 0).mEdgeDirection[1], 1.0f);
    EXPECT_EQ(part->FindSlot(11.2f, 20.3f, 0, 0.2f).mEdgeDirection[0], 0.0f); // the default record
    part->mSlots.clear();
}

} // namespace
