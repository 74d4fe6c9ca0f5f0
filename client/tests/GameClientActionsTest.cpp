// The game client's action requests, local cast state and agent summaries as the client
// makes and publishes them.

#include "client/tests/support/GameClientFixture.h"

#include "client/actions/ActionRequests.h"
#include "client/actions/AgentSummary.h"
#include "client/actions/IActionWorld.h"
#include "client/actions/LocalAbilityState.h"

#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameSimulator.h"

namespace {

using GameClientActionsTest = GameClientFixture;

TEST_F(GameClientActionsTest, ClientSimulatorKeepsAPoolOf512AgentSummaries)
{
    ASSERT_NE(mClient->GetSimulator(), nullptr);
    const cComponentPool* pool =
        cComponentPool::In(mClient->GetSimulator()->GetComponentStorage(), cAgentSummary::kTypeId);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Pool().GetCapacity(), 512u);
}

TEST_F(GameClientActionsTest, RequestsAndCastStateArePublishedWhileTheClientRuns)
{
    EXPECT_EQ(cActionRequests::GetCurrent(), mClient->GetActionRequests());
    EXPECT_EQ(cLocalAbilityState::GetCurrent(), mClient->GetLocalAbilityState());
    ASSERT_NE(GetActionWorld(), nullptr);
    // Without a local creature nothing can be asked of it.
    EXPECT_EQ(mClient->GetActionRequests()->RequestStop(false), cActionRequests::kNoDefinition);
    const float point[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(mClient->GetActionRequests()->RequestMove(point, 0), cActionRequests::kNoCreature);
    mClient->UpdateFrame(mClient->GetLocalPlayerIndex());
    EXPECT_TRUE(mOnline.mSent.empty());
}

} // namespace
