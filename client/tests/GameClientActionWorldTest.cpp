// The action world of the game client over the game graphics: which objects have creature
// models, and the animation states the cast prediction plays on them.

#include "client/tests/support/GameClientFixture.h"

#include "client/actions/GameClientActionWorld.h"

#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/level/LocomotionData.h"
#include "lua/IScriptSystem.h"
#include "lua/LuaThreadBase.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "gameplay/IObjectManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class GameClientActionWorldTest : public GameClientFixture
{
protected:
    size_t Count(const std::string& prefix) const
    {
        const auto& lines = mLog.Lines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(GameClientActionWorldTest, AnimationStatesGoToTheCreatureModelsOfTheObject)
{
    cGameClientActionWorld world(*mClient);
    mGraphics.mObjectsWithModels = {5};
    EXPECT_TRUE(world.HasModel(5));
    EXPECT_FALSE(world.HasModel(6)) << "no creature model";

    // A warm-up with the interrupt flag at the caster's speed, then the stop of the main slot
    // (state 0, no flag, speed 1); an object without models takes nothing.
    world.PlayAnimation(5, 0xB37B55B2u, true, 0.5f);
    world.PlayAnimation(5, 0, false, 1.0f);
    world.PlayAnimation(6, 0x6FB760FFu, true, 1.0f);
    const auto& lines = mLog.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "graphics.animate 5 b37b55b2 1 0.50"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "graphics.animate 5 00000000 0 1.00"), lines.end());
    EXPECT_EQ(Count("graphics.animate"), 2u);
}

TEST_F(GameClientActionWorldTest, StatusEffectsGoToTheModelSlotsOfTheObject)
{
    cGameClientActionWorld world(*mClient);
    mGraphics.mObjectsWithModels = {5};
    world.SetModelStatusEffect(5, 17, 0x30u);
    world.SetModelStatusEffect(5, 19, 0);
    const auto& lines = mLog.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "graphics.statusEffect 5 17 00000030"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "graphics.statusEffect 5 19 00000000"), lines.end());
    EXPECT_EQ(Count("graphics.statusEffect"), 2u);
}

// The script system's table calls: each call's table, function and arguments; the answer the
// test sets (a light userdata), or a failed call.
class cRecordingScripts final : public IScriptSystem
{
public:
    void Init(uint32_t, uint32_t, uint32_t) override {}
    void InitShared(uint32_t, uint32_t, IScriptSystem&) override {}
    void RegisterSimulatorBindings() override {}
    void Shutdown() override {}
    void CollectGarbage() override {}
    void RunScheduler() override {}
    uint32_t ReferenceFunction(const char*) override { return 0; }
    uint32_t GetFirstThread() const override { return 0; }
    bool ThreadExists(uint32_t) const override { return false; }
    bool CallFunction(uint32_t, uint32_t, const uint32_t*, uint32_t) override { return false; }
    void ReleaseReference(uint32_t, uint32_t) override {}
    bool CallTableFunction(const char* table, const char* function, const cLuaValue* arguments, uint32_t count,
                           cLuaValue* results, uint32_t resultCount) override
    {
        std::string call = std::string(table) + "." + function;
        char text[32];
        for (uint32_t i = 0; i < count; ++i)
        {
            const cLuaValue& a = arguments[i];
            if (a.mKind == cLuaValue::kText)
                call += std::string(" ") + a.mText;
            else if (a.mKind == cLuaValue::kPointer)
                std::snprintf(text, sizeof text, " p%u", HandleFromLua(a.mPointer)), call += text;
            else if (a.mKind == cLuaValue::kFloat)
                std::snprintf(text, sizeof text, " %.1f", double(a.mFloat)), call += text;
            else if (a.mKind == cLuaValue::kInt)
                std::snprintf(text, sizeof text, " i%d", a.mInt), call += text;
            else
                call += " ?";
        }
        mCalls.push_back(call);
        if (!mAnswer || resultCount < 1 || results[0].mKind != cLuaValue::kPointer)
            return false;
        results[0].mPointer = reinterpret_cast<void*>(uintptr_t(mAnswer));
        return true;
    }

    uint32_t mAnswer = 0;
    std::vector<std::string> mCalls;
};

TEST_F(GameClientActionWorldTest, TheWarmUpStateIsTheAbilityScriptsWarmUpDataForTheUse)
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    ASSERT_NE(systems, nullptr);
    cRecordingScripts scripts;
    IScriptSystem* previous = systems->mLuaSystem;
    systems->mLuaSystem = &scripts;
    OV::ability* swing = OV::TarnGlobalData::GetOrCreateAbility(0x0BADF00Du);
    ASSERT_NE(swing, nullptr);
    OV::WriteFixedText(swing->mNamespace, "nSwing");

    cGameClientActionWorld world(*mClient);
    const float point[3] = {1.0f, 2.0f, 3.0f};
    // The hook of the ability table with the namespace, caster, target, point, slot and combat
    // target; its light userdata is the state ("attack_swing", FNV-1 0x3A55A91A).
    scripts.mAnswer = 0x3A55A91Au;
    EXPECT_EQ(world.GetWarmupState(0x0BADF00Du, 5, 6, point, 2, 9), 0x3A55A91Au);
    ASSERT_EQ(scripts.mCalls.size(), 1u);
    EXPECT_EQ(scripts.mCalls[0], "nAbility.GetWarmupData_New nSwing p5 p6 1.0 2.0 3.0 i2 i9");
    // A failed call, and an ability the data does not know (no call), give none.
    scripts.mAnswer = 0;
    EXPECT_EQ(world.GetWarmupState(0x0BADF00Du, 5, 6, point, 2, 9), 0u);
    EXPECT_EQ(world.GetWarmupState(0x12345678u, 5, 6, point, 1, 0), 0u);
    EXPECT_EQ(scripts.mCalls.size(), 2u);

    systems->mLuaSystem = previous;
    OV::TarnGlobalData::Clear();
}

TEST_F(GameClientActionWorldTest, AMoveOrdersTheCreatureToThePointWithTheMovesFlagsAdded)
{
    cGameClientActionWorld world(*mClient);
    Gameplay::IObjectManager* objects = mClient->GetSimulator()->GetOwner();
    Gameplay::cObjectCreateRequest request;
    cGameObject* creature = objects->CreateObject(request);
    ASSERT_NE(creature, nullptr);
    const float point[3] = {3.0f, -7.0f, 0.5f};
    // Without locomotion the creature takes no order (and nothing breaks).
    world.MoveTo(creature->mHandle, point, 0x800);
    ASSERT_NE(cLocomotionData::AddToObject(creature), nullptr);
    cLocomotionData& d = *creature->mLocomotionData;
    d.mGoalFlags = cLocomotionData::kGoalHold | cLocomotionData::kGoalReportPartialGoal;
    d.mDesiredStopDistance = d.mAllowedStopDistance = 4.0f;

    // The order walks to the point and stops on it: flags 0x1 alone, both stop distances 0;
    // the move's flags (here the fast-movement bit 0x800) are added to them.
    world.MoveTo(creature->mHandle, point, 0x800);
    EXPECT_EQ(d.mGoalFlags, 0x801u);
    EXPECT_EQ(d.mGoalPosition.x, 3.0f);
    EXPECT_EQ(d.mGoalPosition.y, -7.0f);
    EXPECT_EQ(d.mGoalPosition.z, 0.5f);
    EXPECT_EQ(d.mDesiredStopDistance, 0.0f);
    EXPECT_EQ(d.mAllowedStopDistance, 0.0f);
    // A plain move (flags 0, as the client sends them) leaves only the move flag.
    const float next[3] = {-1.0f, 2.0f, 0.0f};
    world.MoveTo(creature->mHandle, next, 0);
    EXPECT_EQ(d.mGoalFlags, cLocomotionData::kGoalMove);
    EXPECT_EQ(d.mGoalPosition.x, -1.0f);
    EXPECT_EQ(d.mGoalPosition.y, 2.0f);
    // An unknown handle takes nothing.
    world.MoveTo(0x7FFFFFFFu, point, 0x800);
    EXPECT_EQ(d.mGoalFlags, cLocomotionData::kGoalMove);
    cLocomotionData::RemoveFromObject(creature);
    objects->DestroyAllObjects();
}

TEST_F(GameClientActionWorldTest, MovingIntoRangeOrdersTheCasterTowardItsTargetOrThePoint)
{
    cGameClientActionWorld world(*mClient);
    Gameplay::IObjectManager* objects = mClient->GetSimulator()->GetOwner();
    Gameplay::cObjectCreateRequest request;
    cGameObject* caster = objects->CreateObject(request);
    request.mPosition[0] = 8.0f;
    cGameObject* target = objects->CreateObject(request);
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(target, nullptr);
    const float point[3] = {4.0f, 5.0f, 0.0f};
    // Without locomotion the caster takes no order.
    world.MoveIntoRange(caster->mHandle, target->mHandle, point, 2.0f, 0, 1);
    ASSERT_NE(cLocomotionData::AddToObject(caster), nullptr);
    cLocomotionData& d = *caster->mLocomotionData;
    const float footprint = objects->GetFootprintRadius(*caster);

    // Toward the object (no path-finding mover: its radius is not added), reporting its partial
    // goal; then holding at the end.
    world.MoveIntoRange(caster->mHandle, target->mHandle, point, 2.0f, 0, 1);
    EXPECT_EQ(d.mGoalFlags, cLocomotionData::kGoalMove | cLocomotionData::kGoalReportPartialGoal);
    EXPECT_EQ(d.mTargetObjectId, target->mHandle);
    EXPECT_EQ(d.mGoalPosition.x, 8.0f);
    EXPECT_FLOAT_EQ(d.mDesiredStopDistance, footprint + 2.0f);
    world.MoveIntoRange(caster->mHandle, target->mHandle, point, 3.0f, 1, 0);
    EXPECT_EQ(d.mGoalFlags, cLocomotionData::kGoalMove | cLocomotionData::kGoalHold);
    EXPECT_FLOAT_EQ(d.mAllowedStopDistance, footprint + 3.0f);

    // Without a target object: toward the point.
    world.MoveIntoRange(caster->mHandle, 0, point, 1.5f, 1, 0);
    EXPECT_EQ(d.mGoalFlags, cLocomotionData::kGoalMove);
    EXPECT_EQ(d.mGoalPosition.x, 4.0f);
    EXPECT_EQ(d.mGoalPosition.y, 5.0f);
    EXPECT_FLOAT_EQ(d.mDesiredStopDistance, footprint + 1.5f);
    cLocomotionData::RemoveFromObject(caster);
    objects->DestroyAllObjects();
}

} // namespace
