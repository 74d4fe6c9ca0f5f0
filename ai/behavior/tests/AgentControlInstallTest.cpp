// The control rule of ability threads over a real ability data container.

#include "ai/behavior/AgentControlInstall.h"
#include "ai/behavior/tests/AbilityScriptFixture.h"
#include "lua/LuaThread.h"
#include "lua/bindings/AgentControl.h"

namespace {

using AgentControlInstall = AbilityScriptFixture;

// Both threads are set up alike except for their context, so the container's holder field alone
// decides which of them is let in.
TEST_F(AgentControlInstall, OnlyTheHoldingInstanceTakesControlAndBecomesTheActingController)
{
    InstallAgentControlHooks();
    cLuaSystem& lua = mScripts.GetLuaSystem();
    cLuaThread* holder = lua.CreateThread(false);
    cLuaThread* other = lua.CreateThread(false);
    ASSERT_TRUE(holder && other);
    holder->PushContext(0x111);
    other->PushContext(0x222);
    // The same mode on both threads rules it out as the reason for the refusal.
    holder->mControlMode = other->mControlMode = 2;
    mContainer->mAIAbilityHolder = 0x111;
    // The refused thread tries first. The zero checked next then shows that a refusal leaves the
    // acting controller untouched.
    EXPECT_FALSE(other->TakeControlOfAgent(*mCaster));
    EXPECT_EQ(mContainer->mActingController, 0u);
    EXPECT_TRUE(holder->TakeControlOfAgent(*mCaster));
    EXPECT_EQ(mContainer->mActingController, 0x111u);
    EXPECT_TRUE(holder->IsInControlOfAgent(*mCaster));
    EXPECT_FALSE(other->IsInControlOfAgent(*mCaster));
    // An agent without a container is anyone's to move.
    cGameObject* plain = Spawn();
    // With the container gone there is no holder to compare with, so even the thread refused above
    // succeeds.
    cAbilityDataContainer::Destroy(*plain);
    ASSERT_EQ(cAbilityDataContainer::Of(*plain), nullptr);
    EXPECT_TRUE(other->TakeControlOfAgent(*plain));
    lua.DestroyThread(holder->GetHandle());
    lua.DestroyThread(other->GetHandle());
    // Empty hooks replace the installed ones, so they do not outlast this test.
    SetAgentControlHooks({});
}

} // namespace
