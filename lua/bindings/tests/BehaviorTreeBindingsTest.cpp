// "nBehaviorTree": the agent and target of the behaviour a script runs for.

#include "lua/bindings/tests/ServerBindingFixture.h"

#include "ai/behavior/BehaviorCall.h"
#include "simulator/core/GameObject.h"

namespace {

class BehaviorTreeBindings : public ServerBindingFixture
{
};

TEST_F(BehaviorTreeBindings, ABehaviourKnowsItsAgentAndTarget)
{
    cGameObject* agent = SpawnGrunt();
    cGameObject* target = SpawnGrunt();
    ASSERT_TRUE(agent && target);
    cLuaThread* thread = Lua().CreateThread(false);
    ASSERT_NE(thread, nullptr);
    agent->mScriptThread = thread->GetHandle();
    // The first function stores both ids in globals because its own results would be gone by the
    // time the test looks at them.
    ASSERT_EQ(Run("nProbe = {\n"
                  "  [1] = function() me, them = nBehaviorTree.GetMyObjectID(), nBehaviorTree.GetTargetObjectID() end,\n"
                  "  [2] = function() end }"),
              "");
    cBehaviorCall call;
    PrepareBehaviorCall(call, "nProbe", true, false);
    call.mTarget = target->mHandle;
    ASSERT_TRUE(StartBehaviorThread(*agent, 0.0, 0, "nProbe", call, &call));
    // No scheduler pass lies between the start and this read, so the first function has to run
    // inside StartBehaviorThread itself.
    EXPECT_EQ(Id("me"), agent->mHandle);
    EXPECT_EQ(Id("them"), target->mHandle);
    // The behaviour is stopped first, so that the calls below run in the main state with no
    // behaviour around them.
    StopBehaviorThread(*agent, call);
    // Outside a behaviour: the null id.
    EXPECT_EQ(Id("nBehaviorTree.GetMyObjectID()"), 0u);
    EXPECT_EQ(Id("nBehaviorTree.GetTargetObjectID()"), 0u);
}

} // namespace
