/*
 * Checks the Lua functions of the nGameObject table that deal with teams, aggro, creature classes,
 * stealth, stimuli, channeling, modifiers and dependencies. A test puts the caster or target into
 * a state, through C++ fields or a script, then compares the text Eval gives for a Lua expression,
 * or reads the field a script wrote. The objects, noun records and script runner come from the
 * base fixture, so its set-up has to run before the entries are registered. Many tests also pass 0
 * as the object, to pin down what a script gets when the handle names nothing.
 */
#include "lua/bindings/GameObjectAIBindings.h"
#include "lua/bindings/tests/AIBindingFixture.h"

#include "ai/behavior/AgentAggro.h"
#include "ai/behavior/Modifiers.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/GameplayTuning.h"

namespace {

class GameObjectAIBindingsTest : public AIBindingFixture
{
protected:
    void SetUp() override
    {
        AIBindingFixture::SetUp();
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = GameObjectAIEntries(&count);
        Enter("nGameObject", entries, count);
        // The tests go through both blackboards without checking them again. A fatal failure here
        // keeps googletest from running the test body.
        ASSERT_NE(mCaster->mAgentBlackboard, nullptr);
        ASSERT_NE(mTarget->mAgentBlackboard, nullptr);
    }
};

TEST_F(GameObjectAIBindingsTest, HostileAndFriendlyTestsCompareTheLowByteOfTheTeamAndRefuseTheDead)
{
    struct Case
    {
        // A string, because it is pasted into the Lua call. The rows with 258 (0x102) must match
        // those with 2, since the low byte of 258 is 2.
        const char* team;
        uint8_t targetTeam;
        float hitPoints;
        const char* hostile;
        const char* friendly;
    } cases[] = {
        {"2", 3, 50.0f, "true", "false"},   {"2", 2, 50.0f, "false", "true"},
        {"2", 3, 0.0f, "false", "false"},   {"2", 2, 0.0f, "false", "false"},
        {"258", 3, 50.0f, "true", "false"}, {"258", 2, 50.0f, "false", "true"},
    };
    for (const Case& c : cases) {
        mTarget->mTeam = c.targetTeam;
        mTarget->mCombatantData->mHitPoints = c.hitPoints;
        const std::string args = std::string("(") + c.team + ", target)";
        EXPECT_EQ(Eval("nGameObject.ValidateHostileTarget" + args), c.hostile) << c.team << " " << int(c.targetTeam);
        EXPECT_EQ(Eval("nGameObject.ValidateFriendlyTarget" + args), c.friendly) << c.team << " " << int(c.targetTeam);
    }
    // An object that does not resolve gives a plain false here, not an empty result.
    EXPECT_EQ(Eval("nGameObject.ValidateHostileTarget(2, 0)"), "false");
    // The friendly-fire switch of the tuning makes the own team hostile too (and friendly still).
    mTarget->mTeam = 2;
    mTarget->mCombatantData->mHitPoints = 50.0f;
    ASSERT_TRUE(Gameplay::SetTuningBool(Gameplay::Tuning::kFriendlyFire, true));
    EXPECT_EQ(Eval("nGameObject.ValidateHostileTarget(2, target)"), "true");
    EXPECT_EQ(Eval("nGameObject.ValidateFriendlyTarget(2, target)"), "true");
    // The reset has to come before the last check: with the switch off again, team 2 against team
    // 2 is no longer hostile.
    Gameplay::ResetGameplayTuning();
    EXPECT_EQ(Eval("nGameObject.ValidateHostileTarget(2, target)"), "false");
}

TEST_F(GameObjectAIBindingsTest, ScriptAggroNamesItsReasonOrUnknown)
{
    ASSERT_TRUE(Run("nGameObject.AddAggroForObject(caster, target, 10)")) << mLastError;
    // Only looked at after the script has run, and fatal, because the next lines read through this
    // pointer.
    ASSERT_NE(mCaster->mAgentBlackboard->mLists, nullptr);
    EXPECT_EQ(mCaster->mAgentBlackboard->mLists->mLastAggroSource, "<unknown>");
    EXPECT_FLOAT_EQ(GetAggro(*mCaster->mAgentBlackboard, mTarget->mHandle), 10.0f);
    // Aggro adds up under the target's handle, 10 + 2 = 12, while the source is replaced by the
    // newest reason.
    ASSERT_TRUE(Run("nGameObject.AddAggroForObject(caster, target, 2, 'Taunt')"));
    EXPECT_EQ(mCaster->mAgentBlackboard->mLists->mLastAggroSource, "Taunt");
    EXPECT_FLOAT_EQ(GetAggro(*mCaster->mAgentBlackboard, mTarget->mHandle), 12.0f);
    // The getter reads the entry under the object's own handle: none here.
    EXPECT_EQ(Eval("nGameObject.GetAggroForObject(caster)"), "0");
    // A missing other object adds nothing.
    ASSERT_TRUE(Run("nGameObject.AddAggroForObject(target, 0, 5)"));
    EXPECT_TRUE(mTarget->mAgentBlackboard->mLists->mAggro.empty());
}

TEST_F(GameObjectAIBindingsTest, ClassGettersPreferThePlayerClassAndDefaultWithoutARecord)
{
    // The values differ per record, so the number a getter returns tells which record it read: 4
    // for the player class, 7 for the non-player class.
    mHero->mCreatureType = 4;
    mGrunt->mCreatureType = 7;
    mGrunt->mNpcRank = 3;
    mGrunt->mNPCType = 2;
    OV::Noun* both = nullptr;
    OV::cAsset* bothNoun = MakeNoun("BothCreature.Noun", &both);
    // Gives one noun both class records, linked by catalog slot, so that the getter has to choose
    // between them.
    both->mPlayerClassData.SetOffset(OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAssetByName("Hero.PlayerClass")));
    both->mNpcClassData.SetOffset(OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAssetByName("Grunt.NonPlayerClass")));
    cGameObject* twoClasses = Spawn(bothNoun);
    cGameObject* hero = SpawnHero();
    cGameObject* plain = Spawn(MakeNoun("Plain.Noun"));
    ASSERT_TRUE(twoClasses && hero && plain);
    SetHandle("both", twoClasses->mHandle);
    SetHandle("hero", hero->mHandle);
    SetHandle("plain", plain->mHandle);
    // With both classes present the player class wins (4, not 7). The target has only the grunt's
    // class, and the plain noun has neither and gives 0.
    EXPECT_EQ(Eval("nGameObject.GetCreatureType(both)"), "4");
    EXPECT_EQ(Eval("nGameObject.GetCreatureType(target)"), "7");
    EXPECT_EQ(Eval("nGameObject.GetCreatureType(plain)"), "0");
    EXPECT_EQ(Eval("nGameObject.GetNPCRank(target)") + " " + Eval("nGameObject.GetNPCType(target)"), "3 2");
    // A hero has no non-player class, so it gets the same rank 1 and type -1 as a missing object.
    EXPECT_EQ(Eval("nGameObject.GetNPCRank(hero)") + " " + Eval("nGameObject.GetNPCType(hero)"), "1 -1");
    EXPECT_EQ(Eval("nGameObject.GetNPCRank(0)") + " " + Eval("nGameObject.GetNPCType(0)"), "1 -1");
    for (cGameObject* o : {twoClasses, hero, plain})
        mManager->DestroyObject(o->mHandle);
}

TEST_F(GameObjectAIBindingsTest, TargetableIsTheByteTheSetterWritesAndStealthIsApart)
{
    mTarget->mAgentBlackboard->mbTargetable = true;
    // Eval joins several results with a comma and no space, which lets one call check both
    // getters.
    EXPECT_EQ(Eval("nGameObject.GetIsTargetable(target), nGameObject.GetIsStealthed(target)"), "true,false");
    ASSERT_TRUE(Run("nGameObject.SetIsTargetable(target, false)"));
    EXPECT_FALSE(mTarget->mAgentBlackboard->mbTargetable);
    EXPECT_EQ(Eval("nGameObject.GetIsTargetable(target), nGameObject.GetIsStealthed(target)"), "false,false");
    // Stealth is set while the object is made targetable again. Both getters then answer true, so
    // neither state is worked out from the other.
    ASSERT_TRUE(Run("nGameObject.SetStealthType(target, 2); nGameObject.SetIsTargetable(target, true)"));
    EXPECT_EQ(Eval("nGameObject.GetIsTargetable(target), nGameObject.GetIsStealthed(target)"), "true,true");
    EXPECT_EQ(Eval("nGameObject.GetIsTargetable(0), nGameObject.GetIsStealthed(0)"), "false,false");
}

TEST_F(GameObjectAIBindingsTest, BlackboardFieldsTeamAndOwnerRoundTripAndMissingObjectsGiveTheirDefaults)
{
    ASSERT_TRUE(Run("nGameObject.SetTargetID(caster, target); nGameObject.SetAggroDelegate(caster, 77);"
                    "nGameObject.SetTeam(caster, 259); nGameObject.SetOwnerID(caster, target);"
                    "nGameObject.OverrideFirstAggro(caster, target)"))
        << mLastError;
    EXPECT_EQ(Eval("nGameObject.GetTargetID(caster)"), H(mTarget->mHandle));
    EXPECT_EQ(Eval("nGameObject.GetAggroDelegate(caster)"), "h77");
    // The team is kept as one byte: 259 is 0x103, which leaves 3.
    EXPECT_EQ(Eval("nGameObject.GetTeam(caster)"), "3");
    EXPECT_EQ(Eval("nGameObject.GetOwnerID(caster)"), H(mTarget->mHandle));
    EXPECT_EQ(mCaster->mAgentBlackboard->mFirstAggroOverride, mTarget->mHandle);
    EXPECT_EQ(Eval("nGameObject.IsInCombat(caster)"), "false");
    // Missing objects: no result, or the null id.
    EXPECT_EQ(Eval("nGameObject.IsInCombat(0)"), "");
    // The empty text means the function returned nothing at all. GetTargetID differs from the
    // others here, as it returns the null id, shown as h0.
    EXPECT_EQ(Eval("nGameObject.GetTeam(0)"), "");
    EXPECT_EQ(Eval("nGameObject.GetOwnerID(0)"), "");
    EXPECT_EQ(Eval("nGameObject.GetAggroDelegate(0)"), "");
    EXPECT_EQ(Eval("nGameObject.GetTargetID(0)"), "h0");
}

TEST_F(GameObjectAIBindingsTest, StimulusTestUsesTheSignExtendedMaskAsKindMaskB)
{
    cBehaviorTreeData* data = cBehaviorTreeData::GetOrCreate(*mCaster);
    ASSERT_NE(data, nullptr);
    // Sets kind bit 0x20 in the first mask and nothing in the second, so asking for 32 matches and
    // asking for 1 does not.
    data->AddStimulus(0x20, 0, 10.0f, nullptr);
    EXPECT_EQ(Eval("nGameObject.IsStimulusActive(caster, 32)"), "true");
    EXPECT_EQ(Eval("nGameObject.IsStimulusActive(caster, 1)"), "false");
    // Leaves only the mask B stimulus added next, so a true answer below can come from mask B
    // alone.
    data->ClearAllStimuli();
    data->AddStimulus(0, 0x4, 10.0f, nullptr);
    // A mask with its top bit set asks every kind of mask B too.
    EXPECT_EQ(Eval("nGameObject.IsStimulusActive(caster, 1)"), "false");
    // -2147483648 is 0x80000000. Sign extended to 64 bits its upper half is all ones, which
    // includes the 0x4 set in mask B. For 1 the upper half is zero, so nothing matches.
    EXPECT_EQ(Eval("nGameObject.IsStimulusActive(caster, -2147483648)"), "true");
    EXPECT_EQ(Eval("nGameObject.IsStimulusActive(target, 32)"), "false");
}

TEST_F(GameObjectAIBindingsTest, ChannelingLastsWhileTheHeldChannelledAbilityStillRuns)
{
    OV::ability& bolt = Ability("nBolt");
    bolt.mChannelled = true;
    const uint32_t handle = Gameplay::UseAbility(bolt.mId, mCaster->mHandle, 0, kOrigin, 1, 0, 0);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Eval("nGameObject.IsChanneling(caster)"), "false") << "not the AI's ability";
    // A running channelled ability is not enough: the getter answers true only once the container
    // holds this very handle.
    mContainer->mAIAbilityHolder = handle;
    EXPECT_EQ(Eval("nGameObject.IsChanneling(caster)"), "true");
    // The body (key 2) runs to its end at the next scheduler pass; the instance stays.
    mScripts.GetLuaSystem().Update();
    // The instance must still be there, so that the false below comes from the finished body and
    // not from a handle that no longer resolves.
    ASSERT_NE(cAbilityInstanceData::Find(handle), nullptr);
    EXPECT_EQ(Eval("nGameObject.IsChanneling(caster)"), "false");
    EXPECT_EQ(Eval("nGameObject.IsChanneling(0)"), "false");
}

TEST_F(GameObjectAIBindingsTest, ModifierActivityFollowsTheModifiersOnTheObject)
{
    OV::ability& stun = Ability("nStun");
    SetHandle("stun", stun.mId);
    EXPECT_EQ(Eval("nGameObject.IsModifierActive(target, stun)"), "false");
    // The caster is the source and the target carries the modifier. The last check shows that
    // being the source does not make it active on the caster.
    ASSERT_NE(Gameplay::ApplyModifier(stun.mId, mTarget->mHandle, mCaster->mHandle, 0, 1, 0), 0u);
    EXPECT_EQ(Eval("nGameObject.IsModifierActive(target, stun)"), "true");
    EXPECT_EQ(Eval("nGameObject.IsModifierActive(caster, stun)"), "false");
}

TEST_F(GameObjectAIBindingsTest, DependencyMarksBothObjectsOnlyWhenBothResolve)
{
    // The half-resolved pair is tried first, while the caster's mark is still 0. After the full
    // pair it would be 1 and prove nothing.
    ASSERT_TRUE(Run("nGameObject.AddDependency(caster, 0)"));
    EXPECT_EQ(mCaster->mDependency, 0);
    ASSERT_TRUE(Run("nGameObject.AddDependency(caster, target)"));
    EXPECT_EQ(mCaster->mDependency, 1);
    EXPECT_EQ(mTarget->mDependency, 1);
}

} // namespace
