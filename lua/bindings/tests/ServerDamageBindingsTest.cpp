// A script's TakeDamage on a server-mode simulator: the hit applies and answers what it took.

#include "lua/bindings/tests/ServerBindingFixture.h"

#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/core/GameObject.h"

namespace {

class ServerDamageBindings : public ServerBindingFixture
{
protected:
    void SetUp() override
    {
        ServerBindingFixture::SetUp();
        mGruntObject = SpawnGrunt();
        ASSERT_NE(mGruntObject, nullptr);
        ASSERT_NE(mGruntObject->mCombatantData, nullptr);
        mGruntObject->mCombatantData->mHitPoints = 40.0f;
        SetGlobalObject("t", mGruntObject);
    }
    // The three results as "applied amount critical".
    std::string Results(const std::string& call)
    {
        if (Eval(call) != 3)
            return "<" + std::to_string(lua_gettop(L)) + " results>";
        return std::string(lua_toboolean(L, 1) ? "true " : "false ") + lua_tostring(L, 2) +
               (lua_toboolean(L, 3) ? " true" : " false");
    }
    cGameObject* mGruntObject = nullptr;
};

TEST_F(ServerDamageBindings, TakeDamageAppliesTheHitUntilNothingIsLeft)
{
    // No snapshot: a one-value range deals that value, times the eighth argument when given.
    EXPECT_EQ(Results("nGameObject.TakeDamage(0, t, {10, 10}, 0x3, 0, 0, 0)"), "true 10 false");
    EXPECT_EQ(mGruntObject->mCombatantData->mHitPoints, 30.0f);
    EXPECT_EQ(Results("nGameObject.TakeDamage(0, t, {4, 4}, 0x1, 0, 0, 0, 2.5, 0, 1, 0)"), "true 10 false");
    EXPECT_EQ(mGruntObject->mCombatantData->mHitPoints, 20.0f);
    EXPECT_EQ(mGruntObject->mCombatantData->mHitDescriptors, 0x1u);
    EXPECT_EQ(mGruntObject->mCombatantData->mHitDirection[1], 1.0f);
    EXPECT_EQ(Number("nGameObject.GetRecentDamage(t, 100, 5)"), 20.0f);
    // The rest, then nothing for the dead.
    EXPECT_EQ(Results("nGameObject.TakeDamage(0, t, {50, 50}, 0, 0, 0, 0)"), "true 20 false");
    EXPECT_EQ(Text("nGameObject.IsAlive(t)"), "false");
    EXPECT_EQ(Results("nGameObject.TakeDamage(0, t, {5, 5}, 0, 0, 0, 0)"), "false 0 false");
    // The range is still checked first.
    EXPECT_EQ(Run("nGameObject.TakeDamage(0, t, 5)"), "test:1: Expected a table for damage range in TakeDamage!\n");
}

} // namespace
