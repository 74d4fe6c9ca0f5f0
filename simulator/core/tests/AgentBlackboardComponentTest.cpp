// The agent blackboard from the simulator's pool: a record of the blackboard's own size with the
// values of a new blackboard (targetable), linked to its object, and returned with it.

#include "data/descriptors/level/AttributeRecords.h"
#include "simulator/core/AgentBlackboardComponent.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/tests/SimFixture.h"

TEST_F(SimFixture, ANewBlackboardFromThePoolIsTargetable)
{
    cComponentPool* pool = cComponentPool::In(mSim->GetComponentStorage(), kAgentBlackboardTypeId);
    ASSERT_NE(pool, nullptr);
    // Slots lie one record apart: the records are blackboards, not record heads.
    const auto* slot0 = static_cast<const char*>(pool->Pool().At(0));
    const auto* slot1 = static_cast<const char*>(pool->Pool().At(1));
    EXPECT_EQ(size_t(slot1 - slot0), sizeof(cAgentBlackboard));
    cGameObject* object = mOwner->Create();
    cAgentBlackboard* board = AddAgentBlackboard(*object);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->mbTargetable);
    EXPECT_FALSE(board->mbInCombat);
    EXPECT_EQ(board->mOwner, object);
    EXPECT_EQ(object->mAgentBlackboard, board);
    EXPECT_EQ(pool->Find(board->mHandle), board);
    EXPECT_EQ(AddAgentBlackboard(*object), board); // one per object
    const uint32_t handle = board->mHandle;
    RemoveAgentBlackboard(*object);
    EXPECT_EQ(object->mAgentBlackboard, nullptr);
    EXPECT_EQ(pool->Find(handle), nullptr);
}
