// The control rule of ability threads over a real ability data container.

#include "ai/behavior/tests/AbilityScriptFixture.h"
#include "lua/LuaThread.h"
#include "lua/bindings/AgentControl.h"

namespace {

using AgentControl = AbilityScriptFixture;

TEST_F(AgentControl, OnlyTheHoldingInstanceTakesControlAndBecomesTheActingController)
{
    cLuaSystem& lua = mScripts.GetLuaSystem();
    cLuaThread* holder = lua.CreateThread(false);
    cLuaThread* other = lua.CreateThread(false);
    ASSERT_TRUE(holder && other);
    holder->PushContext(0x111);
    other->PushContext(0x222);
    // Both threads get the same mode, so only the pushed context tells them apart: 0x111 equals
    // the container's holder, 0x222 does not.
    holder->mControlMode = other->mControlMode = 2;
    mContainer->mAIAbilityHolder = 0x111;
    EXPECT_FALSE(TakeControlOfAgent(other, *mCaster));
    // A refused attempt must leave the acting controller at zero; the holder's success below then
    // accounts for the 0x111.
    EXPECT_EQ(mContainer->mAIActingController, 0u);
    EXPECT_TRUE(TakeControlOfAgent(holder, *mCaster));
    EXPECT_EQ(mContainer->mAIActingController, 0x111u);
    EXPECT_TRUE(IsInControlOfAgent(holder, *mCaster));
    EXPECT_FALSE(IsInControlOfAgent(other, *mCaster));
    // An agent without a container is anyone's to move.
    cGameObject* plain = Spawn();
    cAbilityDataContainer::Destroy(*plain);
    ASSERT_EQ(cAbilityDataContainer::Of(*plain), nullptr);
    // The same thread, still with context 0x222, was refused above, so it is the missing container
    // that lets it through here.
    EXPECT_TRUE(TakeControlOfAgent(other, *plain));
    lua.DestroyThread(holder->GetHandle());
    lua.DestroyThread(other->GetHandle());
}

} // namespace
