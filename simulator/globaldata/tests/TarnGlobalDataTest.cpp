// The definition tables, their registration from scripts, the script hooks, the preload lists,
// condition evaluation and the default fingerprints.

#include "simulator/globaldata/TarnGlobalData.h"

#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "simulator/globaldata/ScriptValue.h"
#include "simulator/globaldata/tests/DefinitionScriptDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace OV {
namespace {

using V = cScriptValue;

// Registers abilities, objectives, affixes and conditions from script values, then finds them by
// id in the tables of TarnGlobalData and checks their contents. Ids come from the name without
// regard to case, so "Fireball" and "FIREBALL" mean one entry; the hex constants are the ids of
// the names beside them. The tables are global, so the fixture clears them before and after each
// test. Registration takes the script system as an argument and asks it whether redefinition is
// allowed, which tests control through mRedefinitions. The hook test runs the whole script
// sequence with a double of its own.
constexpr uint32_t kFireballId = 0xe4f4133au; // "fireball"

class TarnGlobalDataTest : public ::testing::Test
{
protected:
    void SetUp() override { TarnGlobalData::Clear(); }
    void TearDown() override { TarnGlobalData::Clear(); }
    cDefinitionScriptDouble mScripts;
};

TEST_F(TarnGlobalDataTest, ANewAbilityHasTheDefaults)
{
    ability* a = TarnGlobalData::GetOrCreateAbility(kFireballId);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mDamageCoefficient, 0.5f);
    EXPECT_EQ(a->mMinimumChannelTimeMs, 1500u);
    EXPECT_EQ(a->mScalingAttribute, -1);
    EXPECT_EQ(a->mPrimaryAttributeStat, 1);
    EXPECT_TRUE(a->mFaceTargetOnCreate);
    for (float f : a->mManaCoefficient)
        EXPECT_EQ(f, 0.1f);
    for (float f : a->mCooldown)
        EXPECT_EQ(f, 0.0f);
    // Starts at 7 to show that the count is set to 0 even when there is no list to return.
    uint32_t count = 7;
    EXPECT_EQ(PropertiesOf(a->mProperties, &count), nullptr);
    EXPECT_EQ(count, 0u);
    // Creating by id alone leaves the id and name fields empty; RegisterAbility is what fills them
    // in.
    EXPECT_EQ(a->mId, 0u);
    EXPECT_TRUE(CompactTextOf(a->mNameText).empty());
    // Asking again gives the same record, not a new one, while FindAbility creates nothing for an
    // unknown id.
    EXPECT_EQ(TarnGlobalData::GetOrCreateAbility(kFireballId), a);
    EXPECT_EQ(TarnGlobalData::FindAbility(kFireballId), a);
    EXPECT_EQ(TarnGlobalData::FindAbility(0x12345678u), nullptr);
}

TEST_F(TarnGlobalDataTest, RegisterAbilityFillsTheTableAndWritesIdAndName)
{
    RegisterAbility(mScripts, "Fireball",
                    V::Table().Set("namespace", V::Text("nFireball")).Set("cooldown", V::Numbers({1, 2, 3})));
    const ability* a = TarnGlobalData::FindAbility(kFireballId);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->mNamespace, "nFireball");
    // The three values from the table come first, and the other five elements keep their default
    // of 0.
    const float cooldown[8] = {1, 2, 3, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a->mCooldown[i], cooldown[i]) << i;
    EXPECT_EQ(a->mId, kFireballId);
    // Reads the id again by its byte offset, which pins the layout of the record and not just the
    // member name. Moving a field in front of it fails here.
    uint32_t idAt96 = 0;
    std::memcpy(&idAt96, reinterpret_cast<const uint8_t*>(a) + 96, 4);
    EXPECT_EQ(idAt96, kFireballId);
    EXPECT_EQ(CompactTextOf(a->mNameText), "Fireball");
    EXPECT_EQ(a->mDamageCoefficient, 0.5f); // untouched by the table
}

TEST_F(TarnGlobalDataTest, ASecondRegistrationNeedsRedefinition)
{
    // Fills all eight elements, so that a later partial write can be seen.
    RegisterAbility(mScripts, "Fireball", V::Table().Set("cooldown", V::Numbers({9, 9, 9, 9, 9, 9, 9, 9})));
    // Modifiers share the table of the abilities, and the name differs only in case, so this meets
    // the existing entry. With a redefinition count of 0 it is ignored and the 9 stays.
    RegisterModifier(mScripts, "FIREBALL", V::Table().Set("cooldown", V::Number(5)));
    EXPECT_EQ(TarnGlobalData::FindAbility(kFireballId)->mCooldown[0], 9.0f);
    // A count other than 0 allows the entry to be written again. It is updated in place and not
    // reset: the single 5 replaces element 0, and element 1 keeps its 9.
    mScripts.mRedefinitions = 1;
    RegisterAbility(mScripts, "Fireball", V::Table().Set("cooldown", V::Number(5)));
    const ability* a = TarnGlobalData::FindAbility(kFireballId);
    EXPECT_EQ(a->mCooldown[0], 5.0f);
    EXPECT_EQ(a->mCooldown[1], 9.0f);
    EXPECT_EQ(TarnGlobalData::AbilityCount(), 1u);

    // The same rule for the other tables.
    mScripts.mRedefinitions = 0;
    // Each pair below registers one name twice with the values 1 and 2; the 1 must remain.
    RegisterObjective(mScripts, "KillBoss", V::Table().Set("errorText", V::Number(1)));
    RegisterObjective(mScripts, "KillBoss", V::Table().Set("errorText", V::Number(2)));
    RegisterAffix(mScripts, "Haste", V::Table().Set("objective", V::Number(1)));
    RegisterAffix(mScripts, "Haste", V::Table().Set("objective", V::Number(2)));
    RegisterCondition(mScripts, "Low", V::Table().Set("conditionType", V::Number(1)));
    RegisterCondition(mScripts, "Low", V::Table().Set("conditionType", V::Number(2)));
    ASSERT_NE(TarnGlobalData::FindObjective(0x1c8b3d72u), nullptr); // "killboss"
    EXPECT_EQ(TarnGlobalData::FindObjective(0x1c8b3d72u)->mErrorText, 1u);
    EXPECT_EQ(TarnGlobalData::FindObjective(0x1c8b3d72u)->mId, 0x1c8b3d72u);
    EXPECT_EQ(CompactTextOf(TarnGlobalData::FindObjective(0x1c8b3d72u)->mNameText), "KillBoss");
    ASSERT_NE(TarnGlobalData::FindAffix(0x6319264eu), nullptr); // "haste"
    EXPECT_EQ(TarnGlobalData::FindAffix(0x6319264eu)->mObjective, 1u);
    EXPECT_EQ(CompactTextOf(TarnGlobalData::FindAffix(0x6319264eu)->mNameText), "Haste");
    ASSERT_NE(TarnGlobalData::FindCondition(0x2081b4e5u), nullptr); // "low"
    EXPECT_EQ(TarnGlobalData::FindCondition(0x2081b4e5u)->mConditionType, 1);
}

// The entry is stored and counted, yet a lookup by the id of "none" gives null.
TEST_F(TarnGlobalDataTest, TheNoneIdFindsNoAbility)
{
    RegisterAbility(mScripts, "none", V::Table());
    EXPECT_EQ(TarnGlobalData::AbilityCount(), 1u);
    EXPECT_EQ(TarnGlobalData::FindAbility(kNoneDefinitionId), nullptr);
    EXPECT_EQ(TarnGlobalData::FindAbility(0x2ca33bdbu), nullptr);
}

TEST_F(TarnGlobalDataTest, Ability257LivesOnTheHeapAndIsFound)
{
    // Indexes 0 to 256 make 257 entries, one more than the inline storage takes, so "ability256"
    // is the one that goes to the heap.
    for (int i = 0; i < 257; ++i)
        RegisterAbility(mScripts, ("ability" + std::to_string(i)).c_str(), V::Table().Set("modifierPriority", V::Number(i)));
    const ability* first = TarnGlobalData::FindAbility(0x7fca4f73u);    // "ability0"
    const ability* last = TarnGlobalData::FindAbility(0x2bb85ad4u);     // "ability256"
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(TarnGlobalData::IsAbilityInline(first));
    EXPECT_FALSE(TarnGlobalData::IsAbilityInline(last));
    EXPECT_EQ(last->mModifierPriority, 256);
    // An entry on the heap starts with the same defaults as an inline one, to the last array
    // element.
    EXPECT_EQ(last->mManaCoefficient[7], 0.1f);
    EXPECT_EQ(CompactTextOf(last->mNameText), "ability256");
}

TEST_F(TarnGlobalDataTest, ConditionNameIsCutAndTheFullNameKept)
{
    // The name given to the registration wins over the "name" field of the table. It has 22
    // characters, more than the record's field can hold, so the full text is kept apart and found
    // through FindConditionName.
    RegisterCondition(mScripts, "AVeryLongConditionName",
                      V::Table().Set("namespace", V::Text("nCond")).Set("name", V::Text("ignored")));
    const cAICondition* c = TarnGlobalData::FindCondition(0xf9aed02au);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->mName, "AVeryLongCondit"); // 15 characters and the terminator
    EXPECT_EQ(c->mId, 0xf9aed02au);
    EXPECT_STREQ(TarnGlobalData::FindConditionName(0xf9aed02au), "AVeryLongConditionName");
    // Starts at 1 so that the 0 has to be written. The const_cast is needed because PropertiesOf
    // takes a vector that is not const.
    uint32_t count = 1;
    PropertiesOf(const_cast<cAICondition*>(c)->mProperties, &count);
    EXPECT_EQ(count, 0u);
}

class cFakeConditionScripts : public IConditionScripts
{
public:
    // Notes the table name and agent handle of each call, such as "nLow 5", and puts a 7 into the
    // result, which shows that the caller's own result object was passed on.
    bool CallCondition(const char* tableName, uint32_t agentHandle, cConditionResult& result) override
    {
        mCalls.push_back(std::string(tableName) + " " + std::to_string(agentHandle));
        result.mByte = 7;
        return mAnswer;
    }
    // Set by the test and returned unchanged from each call.
    bool mAnswer = false;
    std::vector<std::string> mCalls;
};

TEST_F(TarnGlobalDataTest, ConditionEvaluation)
{
    cFakeConditionScripts scripts;
    cConditionResult result;
    // An id without a registered condition counts as fulfilled, and the scripts are not asked.
    EXPECT_TRUE(TarnGlobalData::EvaluateCondition(0x467ac680u, 5, result, scripts)); // nobody registered it
    EXPECT_TRUE(scripts.mCalls.empty());
    RegisterCondition(mScripts, "low", V::Table().Set("namespace", V::Text("nLow")));
    // For a registered condition the answer of the script decides: first false, then true once
    // mAnswer is changed.
    EXPECT_FALSE(TarnGlobalData::EvaluateCondition(0x2081b4e5u, 5, result, scripts));
    EXPECT_EQ(result.mByte, 7);
    scripts.mAnswer = true;
    EXPECT_TRUE(TarnGlobalData::EvaluateCondition(0x2081b4e5u, 6, result, scripts));
    EXPECT_EQ(scripts.mCalls, (std::vector<std::string>{"nLow 5", "nLow 6"}));
    // A kind without a handler passes without a call.
    mScripts.mRedefinitions = 1;
    RegisterCondition(mScripts, "low", V::Table().Set("conditionType", V::Number(3)));
    // With a script that would answer false, a true result can only mean that it was not called;
    // the number of calls stays at 2.
    scripts.mAnswer = false;
    EXPECT_TRUE(TarnGlobalData::EvaluateCondition(0x2081b4e5u, 7, result, scripts));
    EXPECT_EQ(scripts.mCalls.size(), 2u);
}

TEST_F(TarnGlobalDataTest, RunDefinitionScriptsBindsTheHooks)
{
    // A raw pointer, so that the test can fill the double before handing it over. The factory
    // below passes ownership on, after which the object is gone and only the copied log may be
    // read.
    auto* made = new cDefinitionScriptDouble;
    made->mScripts.push_back([](cDefinitionScriptDouble& s) {
        RegisterAbility(s, "Fireball", V::Table().Set("namespace", V::Text("nFireball")));
        RegisterAbility(s, "Frost", V::Table().Set("namespace", V::Text("nFrost")));
        RegisterAbility(s, "Plain", V::Table());
        PreloadAsset("Fireball", 7);
        // Preloads go by the same id as the ability, so the 7 and the 8 end up in one list, in the
        // order of the calls.
        PreloadAsset("FIREBALL", 8);
        PreloadAsset("Frost", 9);
        PreloadModifier("Fireball", 10);
        PreloadAnimation("Frost", 11);
    });
    // A hook is found either by function name or by numeric key. SomethingElse and key 5 are there
    // to show that entries which are no hook set no flag.
    made->mTables["nFireball"].mNames = {"IsAbleToHit", "SomethingElse"};
    made->mTables["nFireball"].mKeys = {2, 5};
    made->mTables["nFrost"].mNames = {"GetWarmupData", "AbsorbDamage", "ImmuneToDamage", "CanUseModifier"};
    made->mTables["nFrost"].mKeys = {1, 3, 4};
    std::vector<std::string> log;
    made->mLogOut = &log;
    TarnGlobalData::RunDefinitionScripts([&]() {
        std::unique_ptr<IDefinitionScriptSystem> system(made);
        return system;
    });
    EXPECT_EQ(log, (std::vector<std::string>{"Init 0 60 0", "RegisterSimulatorBindings", "Shutdown"}));

    // Key 2 sets element 1 and IsAbleToHit sets element 5. For Frost the keys 1, 3 and 4 set
    // elements 0, 2 and 3, and its four names set 4, 6, 7 and 8.
    const uint8_t fireball[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
    const uint8_t frost[9] = {1, 0, 1, 1, 1, 0, 1, 1, 1};
    const ability* a = TarnGlobalData::FindAbility(kFireballId);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::memcmp(a->mHookFlags, fireball, 9), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a)[85], 0); // key 4 (byte 84) unset, IsAbleToHit at 86
    // The flags start at byte 81, right after the byte checked next, so element 5 is byte 86.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a)[86], 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a)[80], 0);
    const ability* c = TarnGlobalData::FindAbility(0x6821cd99u); // "frost"
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::memcmp(c->mHookFlags, frost, 9), 0);
    const uint8_t none[9] = {};
    const ability* d = TarnGlobalData::FindAbility(0x0dd5cf93u); // "plain": no namespace table, all clear
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::memcmp(d->mHookFlags, none, 9), 0);

    EXPECT_EQ(TarnGlobalData::GetPreloads(TarnGlobalData::kPreloadAssets, kFireballId), (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(TarnGlobalData::GetPreloads(TarnGlobalData::kPreloadModifiers, kFireballId), (std::vector<uint32_t>{10}));
    // The only animation was preloaded for Frost, so the list for Fireball is empty.
    EXPECT_TRUE(TarnGlobalData::GetPreloads(TarnGlobalData::kPreloadAnimations, kFireballId).empty());
}

TEST_F(TarnGlobalDataTest, NoFactoryRunsNothing)
{
    // Both a missing factory and a factory that returns no system are accepted and leave the
    // tables empty.
    TarnGlobalData::RunDefinitionScripts(nullptr);
    TarnGlobalData::RunDefinitionScripts([] { return std::unique_ptr<IDefinitionScriptSystem>(); });
    EXPECT_EQ(TarnGlobalData::AbilityCount(), 0u);
}

TEST_F(TarnGlobalDataTest, DefaultFingerprints)
{
    // There is one word for each field, in field order. A value of 1 or 4 bytes stands as its own
    // bit pattern, so 0.5 is 0x3f000000 and -1 is 0xffffffff, while a larger field is hashed:
    // cooldown is 8 floats, hence 32 bytes.
    const std::vector<uint32_t> words = TarnGlobalData::ComputeDefaultFingerprints(gabilityType.mTypeId);
    ASSERT_EQ(words.size(), 46u);
    EXPECT_EQ(words[0], 0xc1b82605u);  // namespace: FNV-1 of 80 zero bytes
    EXPECT_EQ(words[8], 1500u);        // minimumChannelTimeMs
    EXPECT_EQ(words[9], 1u);           // faceTargetOnCreate
    EXPECT_EQ(words[15], 0x3f000000u); // damageCoefficient 0.5
    EXPECT_EQ(words[36], 0x0b2ae445u); // cooldown: FNV-1 of 32 zero bytes
    EXPECT_EQ(words[41], 0xffffffffu); // scalingAttribute -1
    EXPECT_TRUE(TarnGlobalData::ComputeDefaultFingerprints(0x12345678u).empty());
    // Builds the stored fingerprints that DefaultFingerprints reads; an unknown type gives an
    // empty list there too.
    TarnGlobalData::BuildDefaultFingerprints();
    EXPECT_TRUE(TarnGlobalData::DefaultFingerprints(0x12345678u).empty());
    // The director's six fields all default to 0, each a value of 1 or 4 bytes.
    EXPECT_EQ(TarnGlobalData::DefaultFingerprints(gcAIDirectorType.mTypeId), (std::vector<uint32_t>(6, 0u)));
}

} // namespace
} // namespace OV
