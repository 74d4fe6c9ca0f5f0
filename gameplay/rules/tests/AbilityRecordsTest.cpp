// Ability records: per-rank lookups with their fallbacks, texts, and the script hooks run
// through a real Lua script system holding the default data's sample ability scripts.

#include "gameplay/rules/AbilityRecords.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/tests/AttributeFixture.h"
#include "lua/LuaScriptSystem.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "testing/paths/TestPaths.h"

#include <lauxlib.h>
#include <lua.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Gameplay;

namespace {

// The hook flags read from the script system's tables, as the global data binds them.
class cHookReader final : public OV::IDefinitionScriptSystem
{
public:
    // Keeps a reference, so the Lua system must outlive the reader; Ability uses it only as a
    // temporary.
    explicit cHookReader(cLuaSystem& lua) : mLua(lua) {}
    void Init(uint32_t, uint32_t, uint32_t) override {}
    void RegisterSimulatorBindings() override {}
    void Shutdown() override {}
    bool HasFunction(const char* table, const char* name) const override { return mLua.HasFunction(table, name); }
    bool HasFunction(const char* table, int32_t key) const override { return mLua.HasFunction(table, key); }
    uint32_t RedefinitionCount() const override { return 0; }

private:
    cLuaSystem& mLua;
};

// Gives each test its own Lua system with the sample scripts loaded, and puts it in place of the
// current one until the test ends.
class AbilityRecordsTest : public ServerAttributeFixture
{
protected:
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        // Cleared here and again in TearDown, so that abilities registered by one test are not
        // seen by the next.
        OV::TarnGlobalData::Clear();
        mScripts.Init(1, 0x3C, 0);
        const std::filesystem::path folder = std::filesystem::path(QmTest::TestPath("QM_SOURCE_DIR")) / "data/default/Scripts/abilities";
        // The iterator gives files in no specified order, so a sample script must not need another
        // one to be loaded first. A missing folder throws.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            Run(ReadText(entry.path()));
        cTrundleSystems* systems = cTrundleSystems::GetCurrent();
        // The previous script system is kept, not destroyed, because TearDown puts it back.
        mPreviousScripts = systems->mLuaSystem;
        systems->mLuaSystem = &mScripts;
    }
    void TearDown() override
    {
        // Put back before mScripts shuts down, so the current systems never point at a script
        // system that is already closed.
        cTrundleSystems::GetCurrent()->mLuaSystem = mPreviousScripts;
        OV::TarnGlobalData::Clear();
        mScripts.Shutdown();
        ServerAttributeFixture::TearDown();
    }
    static std::string ReadText(const std::filesystem::path& path)
    {
        // Binary mode passes the bytes to Lua without newline conversion.
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void Run(const std::string& source)
    {
        // Loading leaves the chunk on the Lua stack and the call takes it off. On failure an error
        // message is left there instead, which the assertion prints. A failed assertion leaves
        // only this function; the calling test goes on.
        lua_State* L = mScripts.GetLuaSystem().GetState();
        ASSERT_EQ(luaL_loadbuffer(L, source.data(), source.size(), "test"), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }
    // A registered ability on the table of that namespace, its hook flags bound.
    OV::ability& Ability(const char* space)
    {
        // The record is keyed by the hash of the namespace without regard to case. Scripts a test
        // adds with Run must be loaded before this call, since the hook flags are read from the
        // Lua tables during it.
        OV::ability* a = OV::TarnGlobalData::GetOrCreateAbility(Zo::StdC::FNV1HashString8NoCase(space));
        OV::WriteFixedText(a->mNamespace, space);
        OV::TarnGlobalData::BindAbilityScriptHooks(cHookReader(mScripts.GetLuaSystem()));
        return *a;
    }

    cLuaScriptSystem mScripts;
    IScriptSystem* mPreviousScripts = nullptr;
    // Three different coordinates, so a hook that checks x == 1 and z == 3 also shows that they
    // arrive in the right order.
    const float mPoint[3] = {1.0f, 2.0f, 3.0f};
};

} // namespace

TEST_F(AbilityRecordsTest, RangesFallBackToRankOneThenToTheMeleeDefault)
{
    OV::ability& a = Ability("nBasicAttack");
    // Ranks count from 1 and entries from 0: rank 1 reads mRange[0], rank 2 reads mRange[1].
    a.mRange[0] = 7.0f;
    a.mRange[1] = 4.0f;
    EXPECT_EQ(GetAbilityRange(a, 2), 4.0f);
    EXPECT_EQ(GetAbilityRange(a, 3), 7.0f) << "entry 0 above rank 1: the rank-1 range";
    EXPECT_EQ(GetAbilityRange(a, 0), 7.0f) << "ranks below 1 read rank 1";
    // Rank 99 is limited to 8 and reads mRange[7]; that entry is 0, so the result falls back to
    // the 7 of rank 1.
    EXPECT_EQ(GetAbilityRange(a, 99), 7.0f) << "ranks above 8 read rank 8, whose entry is 0";
    a.mRange[0] = 0.0f;
    EXPECT_EQ(GetAbilityRange(a, 3), 0.0f) << "not melee: no default";
    // With the melee bit set, the rank-1 fallback of 0 is replaced by the melee default of 2.
    a.mDescriptors = kAbilityMelee | kAbilityBasicAttack;
    EXPECT_EQ(GetAbilityRange(a, 3), 2.0f);
    a.mRange[0] = -1.0f;
    EXPECT_EQ(GetAbilityRange(a, 1), 2.0f) << "a negative reach of a melee ability";
}

TEST_F(AbilityRecordsTest, DebuffCategoriesAndMovement)
{
    OV::ability& a = Ability("nStunDebuff");
    // 0x401 joins 0x1, which alone gives category 0, with 0x400 and expects 1, so category 1 wins
    // when both are present. 0x2 belongs to neither and gives -1 like an empty mask.
    const struct
    {
        uint32_t bits;
        int32_t category;
    } cases[] = {{0x0, -1}, {0x1, 0}, {0x100, 0}, {0x200, 0}, {0x40, 1}, {0x1000, 1}, {0x201, 0}, {0x401, 1}, {0x2, -1}};
    for (const auto& c : cases) {
        a.mDebuffDescriptors = c.bits;
        EXPECT_EQ(GetDebuffCategory(a), c.category) << std::hex << c.bits;
    }
    // The value 2 must read as false, so the field is not a plain non-zero test.
    a.mAllowsMovement = 2;
    EXPECT_FALSE(AbilityAllowsMovement(a));
    a.mAllowsMovement = 1;
    EXPECT_TRUE(AbilityAllowsMovement(a));
}

TEST_F(AbilityRecordsTest, TextsUseTheirTablesAndRankOneDescriptions)
{
    OV::ability& a = Ability("nHealOverTime");
    a.mLocalizedName = 0x11;
    a.mLocalizedDescription[0] = 0x21;
    a.mLocalizedDescription[1] = 0x22;
    a.mLootDescription[2] = 0x33;
    cAbilityText name = GetAbilityNameText(a);
    // The test has set no table for the name, so this id has to come without its help.
    EXPECT_EQ(name.mTable, 0x46A91A19u);
    EXPECT_EQ(name.mTextId, 0x11u);
    EXPECT_STREQ(name.mFallback, "Unknown Ability Name");
    EXPECT_EQ(GetAbilityDescriptionText(a, 2).mTextId, 0x22u);
    EXPECT_EQ(GetAbilityDescriptionText(a, 3).mTextId, 0x21u) << "entry 0: the rank-1 description";
    EXPECT_EQ(GetAbilityDescriptionText(a, 12).mTextId, 0x21u) << "rank 12 reads rank 8, entry 0";
    EXPECT_STREQ(GetAbilityDescriptionText(a, 1).mFallback, "Unknown Ability Description");
    EXPECT_STREQ(GetAbilityOverdriveDescriptionText(a).mFallback, "Unknown Ability Overdrive Description");
    // Two different groups show that the overdrive text takes its table from mLocalizedGroup and
    // the loot text from mLootGroup.
    a.mLocalizedGroup = 0x99;
    a.mLootGroup = 0x77;
    EXPECT_EQ(GetAbilityOverdriveDescriptionText(a).mTable, 0x99u);
    // Rank 3 reads mLootDescription[2], the only loot entry set.
    const cAbilityText loot = GetAbilityLootDescriptionText(a, 3);
    EXPECT_EQ(loot.mTable, 0x77u);
    EXPECT_EQ(loot.mTextId, 0x33u);
    EXPECT_STREQ(loot.mFallback, "Unknown Description for Loot");
}

TEST_F(AbilityRecordsTest, ManaCostScalesOnlyANonZeroScriptCostAndOverdriveMakesItFree)
{
    // Strength 40 is the scaling value for the costs below; the assertion on scaling checks this
    // first, so a wrong cost is not blamed on the attributes.
    mStats->mBaseStrength = 40.0f;
    mHero->mPrimaryAttribute = 0; // Strength
    cSimPlayer* player = mSim->AddPlayer(0, 0);
    player->mAvatarLevel = 1;
    cGameObject* hero = SpawnHero();
    ASSERT_NE(hero, nullptr);
    float scaling = 0.0f;
    ASSERT_TRUE(GetScalingValue(*hero, nullptr, scaling));
    ASSERT_EQ(scaling, 40.0f);

    OV::ability& stun = Ability("nStunDebuff"); // the script's cost is 5
    stun.mManaCoefficient[1] = 0.1f;
    // Rank 2 uses mManaCoefficient[1]: 5 + 0.1 x 40 = 9.
    EXPECT_FLOAT_EQ(GetAbilityManaCost(stun, *hero, 2), 9.0f);
    EXPECT_FLOAT_EQ(GetAbilityManaCost(stun, *hero, 1), 5.0f + 0.1f * 40.0f) << "the record's default coefficient";
    OV::ability& basic = Ability("nBasicAttack"); // the script's cost is 0
    // If the coefficient were applied to a zero cost, the result would be 3 x 40 = 120; a script
    // cost of 0 has to stay 0.
    basic.mManaCoefficient[0] = 3.0f;
    EXPECT_EQ(GetAbilityManaCost(basic, *hero, 1), 0.0f);
    OV::ability& unknown = Ability("nNoSuchTable");
    EXPECT_EQ(GetAbilityManaCost(unknown, *hero, 1), 0.0f) << "no number from the hook";
    // The same call gave 9 above, so only the player's charged state can make it 0.
    player->mbIsCharged = true;
    EXPECT_EQ(GetAbilityManaCost(stun, *hero, 2), 0.0f);
}

TEST_F(AbilityRecordsTest, ScalingAttributeComesFromTheAbilityThenTheClass)
{
    OV::ability& a = Ability("nHealOverTime");
    OV::PlayerClass playerClass{};
    playerClass.mPrimaryAttribute = 2;
    // With no class and an ability that still has its default of -1, there is nothing to choose
    // from.
    EXPECT_EQ(GetScalingAttribute(nullptr, &a), -1);
    EXPECT_EQ(GetScalingAttribute(&playerClass, &a), 2) << "scalingAttribute defaults to -1";
    // The ability's own attribute 1 now goes before the class's 2.
    a.mScalingAttribute = 1;
    EXPECT_EQ(GetScalingAttribute(&playerClass, &a), 1);
    cGameObject* grunt = SpawnGrunt();
    // A start value no attribute would give, to show that a failed lookup leaves the output
    // untouched.
    float value = -5.0f;
    EXPECT_FALSE(GetScalingValue(*grunt, &a, value)) << "no player class";
    EXPECT_EQ(value, -5.0f);
}

TEST_F(AbilityRecordsTest, TimingAndAnimationHooksWithTheirDefaults)
{
    OV::ability& basic = Ability("nBasicAttack");
    OV::ability& stun = Ability("nStunDebuff");
    OV::ability& heal = Ability("nHealOverTime");
    OV::ability& unknown = Ability("nNoSuchTable");
    EXPECT_EQ(GetAbilityTimeToRelease(basic, 5, 1, 0), 250u);
    EXPECT_EQ(GetAbilityTimeToRelease(heal, 5, 1, 0), 400u);
    EXPECT_EQ(GetAbilityTimeToRelease(unknown, 5, 1, 0), 0u);
    EXPECT_EQ(GetAbilityDuration(stun, 5, 6, 1), 4.0f);
    EXPECT_EQ(GetAbilityDuration(heal, 5, 6, 3), 9.0f) << "6 + rank";
    EXPECT_EQ(GetAbilityDuration(basic, 5, 6, 1), 0.0f) << "no duration function: no number";
    EXPECT_EQ(GetAbilityAnimationCount(basic), 2);
    EXPECT_EQ(GetAbilityAnimSequenceType(basic), 0);
    EXPECT_EQ(GetAbilityAnimationCount(heal), 3);
    EXPECT_EQ(GetAbilityAnimSequenceType(heal), 1);
    EXPECT_EQ(GetAbilityAnimationCount(unknown), 0);
    EXPECT_EQ(GetAbilityWarmupData(basic, 5, 6, mPoint, 1, 0), 0u);

    // Each hook covers one conversion: a time in seconds that becomes 0.6 ms, a text where a
    // number is expected, and a target handed back only for animation 2 and z 3. For animation 1
    // the last returns nothing, which reads as 0.
    Run("nTimed = {} function nTimed.GetTimeToRelease() return 0.0006 end "
        "function nTimed.GetDuration() return 'long' end "
        "function nTimed.GetWarmupData(c, t, x, y, z, rank, anim) if anim == 2 and z == 3 then return t end end");
    OV::ability& timed = Ability("nTimed");
    EXPECT_EQ(GetAbilityTimeToRelease(timed, 5, 1, 0), 1u) << "0.6 ms rounds to 1";
    EXPECT_EQ(GetAbilityDuration(timed, 5, 6, 1), 0.0f) << "a text is not a number";
    EXPECT_EQ(GetAbilityWarmupData(timed, 5, 42, mPoint, 1, 2), 42u) << "a light userdata comes back";
    EXPECT_EQ(GetAbilityWarmupData(timed, 5, 42, mPoint, 1, 1), 0u);
}

TEST_F(AbilityRecordsTest, IsAbleToHitAsksTheHookOnlyForCreatures)
{
    // The counter goes up before the error is raised, so failed calls are counted too.
    Run("nAimed = {} nAimed.calls = 0 "
        "function nAimed.IsAbleToHit(caster, target, x, y, z, rank) "
        "  nAimed.calls = nAimed.calls + 1 "
        "  if rank == 2 then error('broken aim') end "
        "  return x == 1 and z == 3 end");
    OV::ability& aimed = Ability("nAimed");
    // Checks that the hook is bound, so that the results below really come from the script.
    ASSERT_TRUE(aimed.mHookFlags[OV::kAbilityHook_IsAbleToHit]);
    mSim->AddPlayer(0, 0);
    cGameObject* hero = SpawnHero();
    cGameObject* grunt = SpawnGrunt();
    EXPECT_TRUE(IsAbleToHit(aimed, *grunt, nullptr, mPoint, 1));
    EXPECT_FALSE(IsAbleToHit(aimed, *grunt, nullptr, mPoint, 2)) << "a failing hook cannot hit";
    // Rank 2 would raise the script's error, so a true result here means that the hook was passed
    // over.
    EXPECT_TRUE(IsAbleToHit(aimed, *hero, grunt, mPoint, 2)) << "a player always hits";
    lua_State* L = mScripts.GetLuaSystem().GetState();
    lua_getglobal(L, "nAimed");
    lua_getfield(L, -1, "calls");
    // The two calls are the creature's at ranks 1 and 2; the player's would have made it 3.
    EXPECT_EQ(lua_tointeger(L, -1), 2) << "the player's use never reached the script";
    // Removes the table and the number pushed by the two reads, leaving the stack as it was.
    lua_pop(L, 2);
}

TEST_F(AbilityRecordsTest, CanUseModifierWithoutHookOrTargetIsTrue)
{
    Run("nPicky = {} function nPicky.CanUseModifier(target, snapshot, rank) return rank > 1 end "
        "nFailing = {} function nFailing.CanUseModifier() error('no') end");
    OV::ability& picky = Ability("nPicky");
    OV::ability& failing = Ability("nFailing");
    OV::ability& stun = Ability("nStunDebuff");
    EXPECT_TRUE(CanUseModifier(stun, 7, 0, 1)) << "no hook";
    // The hook refuses rank 1, as the next line shows, so true without a target means that it was
    // not asked.
    EXPECT_TRUE(CanUseModifier(picky, 0, 0, 1)) << "no target";
    EXPECT_FALSE(CanUseModifier(picky, 7, 0, 1));
    EXPECT_TRUE(CanUseModifier(picky, 7, 0, 2));
    // An error in the hook counts as a refusal, even at a rank the other ability accepts.
    EXPECT_FALSE(CanUseModifier(failing, 7, 0, 2));
}

// The sample abilities answer the description tokens of the UI through nAbility.TranslateToken
// (ability namespace, token in any case, rank, value); a token they do not know gives no number.
TEST_F(AbilityRecordsTest, SampleAbilitiesAnswerTheirDescriptionTokens)
{
    struct Case
    {
        const char* mNamespace;
        const char* mToken;
        int64_t mRank;
        double mExpected; // < 0: no number
    };
    const Case kCases[] = {
        {"nBasicAttack", "minDamage", 1, 8.0},      {"nBasicAttack", "MAXDAMAGE", 1, 12.0},
        {"nHealOverTime", "healing", 3, 7.0},       {"nHealOverTime", "duration", 2, 8.0},
        {"nSampleAbility", "channelDuration", 1, 2.5}, {"nBasicAttack", "healing", 1, -1.0},
        {"nNoSuchTable", "damage", 1, -1.0},
    };
    ILuaSystem& lua = mScripts.GetLuaSystem();
    for (const Case& c : kCases)
    {
        const char* texts[2] = {c.mNamespace, c.mToken};
        // The rank comes first, then the value, which is 0 for every case here.
        const int64_t integers[2] = {c.mRank, 0};
        double result = -1.0;
        const bool answered = lua.CallTextNumberFunction("nAbility", "TranslateToken", texts, 2, integers, 2, result);
        // An expected 0 or more means that an answer must come; -1 means that none may, and then
        // the result is not compared.
        EXPECT_EQ(answered, c.mExpected >= 0.0) << c.mNamespace << " " << c.mToken;
        if (answered) {
            EXPECT_EQ(result, c.mExpected) << c.mNamespace << " " << c.mToken;
        }
    }
}
