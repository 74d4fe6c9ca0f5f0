/*
 * Checks the ability, modifier and condition script functions by running Lua snippets against a
 * real simulator and comparing the results as text. Expressions run in two ways: plainly, with no
 * instance as context, or through a probe function called while a chosen instance is the context,
 * as handlers are. The tests then look at both sides, the value Lua got and the C++ state or
 * outgoing messages behind it. A second fixture builds AI definition records by hand, so that
 * property lookups can be followed from a brain to its data.
 */
#include "lua/bindings/AIScriptBindings.h"
#include "lua/bindings/GameObjectAIBindings.h"
#include "lua/bindings/tests/AIBindingFixture.h"

#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/Modifiers.h"
#include "gameplay/rules/CombatData.h"
#include "data/descriptors/level/AssetProperty.h"
#include "ai/messages/SimulatorMessages.h"
#include "src/Message.h"

#include <cstring>
#include <tuple>

namespace {

// The fixture enters the three script tables after the base has built the Lua state. Each entries
// call overwrites count, so a table must be entered before the next one is fetched.
class AIScriptBindingsTest : public AIBindingFixture
{
protected:
    void SetUp() override
    {
        AIBindingFixture::SetUp();
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = AbilityEntries(&count);
        Enter("nAbility", entries, count);
        entries = ModifierEntries(&count);
        Enter("nModifier", entries, count);
        entries = ConditionEntries(&count);
        Enter("nCondition", entries, count);
        // Probe(expression) evaluates the expression inside a call whose context is the
        // instance the test names, as an instance's handlers run.
        ASSERT_TRUE(Run("nProbe = {}\n"
                        "function nProbe.Run(code) local v = loadstring_(code)() return tostring(v) end\n"));
        // Registering this after nProbe.Run is defined is fine: Lua looks the global up when Run
        // is called, not when it is compiled.
        lua_register(State(), "loadstring_", &LoadString);
    }
    // Lua's loadstring is gone from the sandbox; the test brings its own.
    static int LoadString(lua_State* L)
    {
        // The length is taken along with the pointer, so the chunk is not cut at an embedded zero.
        size_t size = 0;
        const char* text = lua_tolstring(L, 1, &size);
        const std::string chunk = std::string("return ") + (text ? std::string(text, size) : "nil");
        // A failed load leaves its message on top of the stack, which is the value lua_error
        // raises; a successful one leaves the compiled chunk there as the result.
        if (LoadScriptSource(L, chunk.data(), chunk.size(), "probe") != 0)
            return lua_error(L);
        return 1;
    }
    // The expression's value as tostring gives it, evaluated with the instance as context.
    std::string InContext(uint32_t instance, const std::string& expression)
    {
        // This text survives when the call raises an error, so a failure cannot pass for a real
        // result. The probe keeps just the first value of the expression, which is why a later
        // result has to be picked with select.
        std::string text = "<failed>";
        lua_State* L = State();
        const int top = lua_gettop(L);
        lua_getglobal(L, "nProbe");
        lua_getfield(L, -1, "Run");
        lua_pushstring(L, expression.c_str());
        mScripts.GetLuaSystem().PushContext(instance);
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1))
            text = lua_tostring(L, -1);
        // lua_pcall catches the script's errors, so this line is reached either way. Without it
        // the instance would remain the context for the expressions that follow.
        mScripts.GetLuaSystem().PopContext();
        lua_settop(L, top);
        return text;
    }
    // Counts over the simulator's whole list of outgoing events, so the tests take a count first
    // and compare with it afterwards.
    size_t Messages(uint32_t id) const
    {
        size_t n = 0;
        for (const auto& event : mSim->GetOutgoingEvents())
            if (event.mMessage && event.mMessage->GetMessageId() == id)
                ++n;
        return n;
    }
    // Applies a modifier from the caster to the target. The stack maximum is set to 5 in every
    // slot, so the limit is the same whichever rank is read. The result is null when no instance
    // was made, and callers assert on that before using it.
    cAbilityInstanceData* Stun()
    {
        OV::ability& stun = Ability("nStun");
        for (int32_t& count : stun.mMaxStackCount)
            count = 5;
        const uint32_t handle = Gameplay::ApplyModifier(stun.mId, mTarget->mHandle, mCaster->mHandle, 0, 1, 0);
        return cAbilityInstanceData::Find(handle);
    }
};

// "Zap" and "ZAP" fold to one id, and abilities and modifiers share one table, so the second
// registration meets the first although it goes through the other function. The refused call still
// succeeds as a script; only the stored record shows that it was dropped.
TEST_F(AIScriptBindingsTest, RegisteringANameTwiceKeepsTheFirstUnlessTheCallerAllowsRedefinition)
{
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase("zap");
    ASSERT_TRUE(Run("nAbility.RegisterAbility('Zap', { namespace = 'nZapOne', cooldownType = 1 })")) << mLastError;
    ASSERT_TRUE(Run("nModifier.RegisterModifier('ZAP', { namespace = 'nZapTwo', cooldownType = 2 })"));
    const OV::ability* zap = OV::TarnGlobalData::FindAbility(id);
    ASSERT_NE(zap, nullptr);
    EXPECT_STREQ(zap->mNamespace, "nZapOne");
    EXPECT_EQ(zap->mCooldownType, 1);
    EXPECT_EQ(zap->mId, id);
    // A counter above zero lets a redefinition replace the record. It is put back to 0 so that the
    // registrations below run under the normal rule.
    mScripts.GetLuaSystem().mRedefinitionCounter = 1;
    ASSERT_TRUE(Run("nModifier.RegisterModifier('ZAP', { namespace = 'nZapTwo', cooldownType = 2 })"));
    mScripts.GetLuaSystem().mRedefinitionCounter = 0;
    EXPECT_STREQ(OV::TarnGlobalData::FindAbility(id)->mNamespace, "nZapTwo");
    // A name that is not text registers nothing.
    ASSERT_TRUE(Run("nAbility.RegisterAbility(nil, { namespace = 'nNone' })"));
    ASSERT_TRUE(Run("nCondition.RegisterCondition('Near', { namespace = 'nNear' })"));
    EXPECT_NE(OV::TarnGlobalData::FindCondition(Zo::StdC::FNV1HashString8NoCase("near")), nullptr);
}

TEST_F(AIScriptBindingsTest, StackCountsStopAtTheRankMaximumAndAnnounceOnlyChanges)
{
    cAbilityInstanceData* stun = Stun();
    ASSERT_NE(stun, nullptr);
    const size_t before = Messages(nSimMessages::kGmsModifierUpdated);
    // Written straight into the field, which sends no message: the first increment then goes from
    // 4 to the maximum of 5 and is the first change announced.
    stun->mStackCount = 4;
    EXPECT_EQ(InContext(stun->mHandle, "nModifier.IncrementStackCount()"), "true");
    EXPECT_EQ(stun->mStackCount, 5);
    EXPECT_EQ(Messages(nSimMessages::kGmsModifierUpdated), before + 1);
    EXPECT_EQ(InContext(stun->mHandle, "nModifier.IncrementStackCount()"), "false");
    EXPECT_EQ(Messages(nSimMessages::kGmsModifierUpdated), before + 1);
    // 99 differs from 5: stored as the maximum, and announced.
    InContext(stun->mHandle, "nModifier.SetStackCount(99)");
    EXPECT_EQ(stun->mStackCount, 5);
    EXPECT_EQ(Messages(nSimMessages::kGmsModifierUpdated), before + 2);
    // The count is already 5, so this call must leave the number of messages at before + 2.
    InContext(stun->mHandle, "nModifier.SetStackCount(5)");
    EXPECT_EQ(Messages(nSimMessages::kGmsModifierUpdated), before + 2);
    EXPECT_EQ(InContext(stun->mHandle, "nModifier.GetMyStackCount()"), "5");
    // Without a context nothing changes.
    EXPECT_EQ(Eval("nModifier.IncrementStackCount()"), "false");
    EXPECT_EQ(Eval("nModifier.GetMyStackCount()"), "0");
}

TEST_F(AIScriptBindingsTest, RemainingDurationCountsDownToZeroAndNeverBelow)
{
    cAbilityInstanceData* stun = Stun();
    ASSERT_NE(stun, nullptr);
    // The field holds milliseconds and the script reads seconds: 4000 is read as 4.
    stun->mDurationMs = 4000;
    SetHandle("stun", stun->mHandle);
    EXPECT_EQ(Eval("nModifier.GetDuration(stun)"), "4");
    EXPECT_EQ(Eval("nModifier.GetRemainingDuration(stun)"), "4");
    const uint64_t start = mSim->GetTimeMs64();
    while (mSim->GetTimeMs64() < start + 1500)
        Tick(100);
    // The expected 2.5 is exact (4000 - 1500 ms), so the clock must stand exactly there; a step
    // that overshot would fail here and not in the value below.
    ASSERT_EQ(mSim->GetTimeMs64(), start + 1500);
    EXPECT_EQ(Eval("nModifier.GetRemainingDuration(stun)"), "2.5");
    // Runs 500 ms past the end, where a plain subtraction would give -0.5.
    while (mSim->GetTimeMs64() < start + 4500)
        Tick(100);
    EXPECT_EQ(Eval("nModifier.GetRemainingDuration(stun)"), "0");
    EXPECT_EQ(Eval("nModifier.GetRemainingDuration(0)"), "0");
}

// The values after the rank fill the modifier's float properties in order: 1.5, -3 and 7 go to
// indexes 0 to 2, and index 3 stays 0. Indexes -1 and 8 lie outside the range and read 0.
TEST_F(AIScriptBindingsTest, RequestedModifierTakesNumbersAsScriptValuesAndIgnoresATableOnASharedThread)
{
    Ability("nPoison");
    SetHandle("poison", Zo::StdC::FNV1HashString8NoCase("nPoison"));
    ASSERT_TRUE(Run("m = nModifier.RequestModifier(target, caster, poison, 0, 2, 1.5, -3, 7)")) << mLastError;
    const std::string m = Eval("m");
    // Eval writes a handle as "h" and its number, so "h0" means that no modifier was made.
    ASSERT_NE(m, "h0");
    EXPECT_EQ(Eval("nModifier.GetRank(m)"), "2");
    EXPECT_EQ(Eval("nModifier.GetFloatProperty(m, 0)") + " " + Eval("nModifier.GetFloatProperty(m, 1)") + " " +
                  Eval("nModifier.GetFloatProperty(m, 2)") + " " + Eval("nModifier.GetFloatProperty(m, 3)"),
              "1.5 -3 7 0");
    EXPECT_EQ(Eval("nModifier.GetFloatProperty(m, -1)") + " " + Eval("nModifier.GetFloatProperty(m, 8)"), "0 0");
    EXPECT_EQ(Eval("nModifier.GetInitiatorID(m)"), H(mCaster->mHandle));
    EXPECT_EQ(Eval("nModifier.GetModifierGUID(m)"), Eval("poison"));
    // A table on a thread without globals of its own changes nothing and raises nothing.
    mManager->DestroyObject(mTarget->mHandle);
    // The second request gets a new target that does not carry the first modifier. The Lua global
    // still holds the old handle and has to be set again.
    mTarget = SpawnGrunt();
    SetHandle("target", mTarget->mHandle);
    ASSERT_TRUE(Run("n = nModifier.RequestModifier(target, caster, poison, 0, 1, { speed = 2 })")) << mLastError;
    ASSERT_NE(Eval("n"), "h0");
    EXPECT_EQ(Eval("nModifier.GetFloatProperty(n, 0)"), "0");
    // The table must not have leaked into the shared globals under this name.
    EXPECT_EQ(Eval("RequestModifierParams"), "nil");
}

TEST_F(AIScriptBindingsTest, EventDataIndexesOutsideTheEightWordsReadZeroAndWriteNothing)
{
    ASSERT_TRUE(Run("e = nAbility.CreateAbilityEvent(16)"));
    ASSERT_NE(Eval("e"), "h0");
    EXPECT_EQ(Eval("nAbility.GetAbilityEventType(e)"), "16");
    // Writes the first and the last word, then one index beyond each end. The outer two writes
    // must neither raise an error nor land in a neighbouring word.
    ASSERT_TRUE(Run("nAbility.SetAbilityEventIntData(e, 0, 42); nAbility.SetAbilityEventFloatData(e, 7, 1.0);"
                    "nAbility.SetAbilityEventIntData(e, -1, 5); nAbility.SetAbilityEventIntData(e, 8, 6)"));
    EXPECT_EQ(Eval("nAbility.GetAbilityEventIntData(e, 0)"), "42");
    // Float 1.0 read back as its bits.
    EXPECT_EQ(Eval("nAbility.GetAbilityEventIntData(e, 7)"), "1065353216");
    EXPECT_EQ(Eval("nAbility.GetAbilityEventIntData(e, -1)") + " " + Eval("nAbility.GetAbilityEventIntData(e, 8)"),
              "0 0");
    // substr(1) drops the "h" that Eval puts before the handle, leaving the number for the C++
    // lookup.
    const cAbilityEvent* event = FindAbilityEvent(uint32_t(std::stoul(Eval("e").substr(1))));
    ASSERT_NE(event, nullptr);
    // Words 0 and 7 were written on purpose; the six between them must still be zero, which shows
    // that no stray write reached them.
    for (uint32_t i = 1; i < 7; ++i)
        EXPECT_EQ(event->mValueWords[i], 0u) << i;
    ASSERT_TRUE(Run("nAbility.DestroyAbilityEvent(e)"));
    // A handle whose event is destroyed reads as type 0, not as the old 16.
    EXPECT_EQ(Eval("nAbility.GetAbilityEventType(e)"), "0");
}

TEST_F(AIScriptBindingsTest, ContextGettersReadTheCallingInstanceAndGiveDefaultsWithoutOne)
{
    // The descriptors 0x6 are the bits 2 and 4. A mask of 7 also asks for bit 1, so the all-match
    // test fails; of the masks 1 and 3, the second shares bit 2, which is enough for the any-match
    // test.
    OV::ability& bolt = Ability("nBolt", 0x6);
    const float point[3] = {1.0f, 2.0f, 3.0f};
    const uint32_t handle = Gameplay::UseAbility(bolt.mId, mCaster->mHandle, mTarget->mHandle, point, 3, 0, 1);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(InContext(handle, "nAbility.GetAgentID() == caster and nAbility.GetTargetID() == target"), "true");
    // select(3, ...) picks the third coordinate of the point, 3.0, which tostring gives as "3".
    EXPECT_EQ(InContext(handle, "select(3, nAbility.GetTargetPosition())"), "3");
    EXPECT_EQ(InContext(handle, "nAbility.GetRank()"), "3");
    EXPECT_EQ(InContext(handle, "nAbility.TargetInRangeAtStart()"), "true");
    EXPECT_EQ(InContext(handle, "nAbility.CheckDescriptors_AllMatch(6)"), "true");
    EXPECT_EQ(InContext(handle, "nAbility.CheckDescriptors_AllMatch(7)"), "false");
    EXPECT_EQ(InContext(handle, "nAbility.CheckDescriptors_AnyMatch(1, 3)"), "true");
    EXPECT_EQ(InContext(handle, "nAbility.GetAbilityNamespace(nAbility.GetAbilityInstanceID())"), "nBolt");
    // A function run on the instance's thread gives back all its results.
    SetHandle("bolt", handle);
    // The trailing nil matters: the results are counted on the stack, so a nil at the end must
    // still arrive as a third value.
    EXPECT_EQ(Eval("nAbility.CallFunctionInContext(bolt, function(a, b) return a + b, 'x', nil end, 1, 2)"),
              "3,x,nil");
    EXPECT_EQ(Eval("nAbility.CallFunctionInContext(0, function() return 1 end)"), "");
    // An unknown property is the integer 0.
    EXPECT_EQ(InContext(handle, "nAbility.GetProperty('Nothing')"), "0");
    // From here on no instance is the context, and the same getters must give their defaults
    // without raising an error.
    EXPECT_EQ(Eval("nAbility.GetAgentID()"), "h0");
    EXPECT_EQ(Eval("nAbility.GetRank()"), "0");
    EXPECT_EQ(Eval("nAbility.GetProperty('Nothing')"), "0");
    EXPECT_EQ(Eval("nCondition.GetProperty(caster, 'Nothing')"), "0");
    EXPECT_EQ(Eval("nAbility.GetAbilityNamespace()"), "");
}

// With cooldown type 2 the script pays, not the use. The test lets 200 ms pass before paying, so a
// cooldown counted from the payment would end at start + 3200 and not at the expected start +
// 3000. The mana goes from 20 to 15.
TEST_F(AIScriptBindingsTest, PayingLaterStartsTheCooldownFromTheUseAndTakesTheMana)
{
    OV::ability& bolt = Ability("nBolt");
    bolt.mCooldownType = 2;
    bolt.mCooldown[0] = 3.0f;
    bolt.mNoGlobalCooldown = false;
    for (float& coefficient : bolt.mManaCoefficient)
        coefficient = 0.0f; // the cost is the script's 5
    const uint32_t handle = Gameplay::UseAbility(bolt.mId, mCaster->mHandle, 0, kOrigin, 1, 0, 0);
    ASSERT_NE(handle, 0u);
    const uint64_t start = cAbilityInstanceData::Find(handle)->mStartTime;
    // count is used here because operator[] would insert the very entry whose absence is being
    // checked.
    EXPECT_EQ(mContainer->mCooldowns.count(bolt.mId), 0u) << "type 2 pays nothing at the use";
    EXPECT_FLOAT_EQ(Gameplay::GetManaPoints(mCaster), 20.0f);
    while (mSim->GetTimeMs64() < start + 200)
        Tick(100);
    ASSERT_EQ(mSim->GetTimeMs64(), start + 200);
    const size_t before = Messages(nSimMessages::kGmsCooldownUpdate);
    InContext(handle, "nAbility.PayCooldownAndMana()");
    EXPECT_EQ(mContainer->mCooldowns[bolt.mId], start + 3000);
    EXPECT_EQ(mContainer->mGlobalCooldownEnd, start + 500);
    EXPECT_FLOAT_EQ(Gameplay::GetManaPoints(mCaster), 15.0f);
    EXPECT_EQ(Messages(nSimMessages::kGmsCooldownUpdate), before + 1);
    // Other cooldown types pay at the use, never here.
    bolt.mCooldownType = 0;
    // The first payment left the mana at 15; a second one would bring it to 10.
    InContext(handle, "nAbility.PayCooldownAndMana()");
    EXPECT_FLOAT_EQ(Gameplay::GetManaPoints(mCaster), 15.0f);
}

// The cases run in order on one cooldown, so each starts from the time the case before it left,
// and reordering them changes the expected values. The clock is not ticked in between, so now
// stays the same throughout.
TEST_F(AIScriptBindingsTest, CooldownEditsNeedTheirExactArgumentCounts)
{
    OV::ability& bolt = Ability("nBolt");
    bolt.mCooldown[0] = 2.0f;
    SetHandle("bolt", bolt.mId);
    const uint64_t now = mSim->GetTimeMs64();
    // The first case adds 1.5 s to this: now + 1000 becomes now + 2500. The next two have an
    // argument too many or too few and must leave that value alone. Later, the reset with four
    // arguments gives now + 2000, from the 2 second cooldown set above, while the one with three
    // does nothing.
    mContainer->mCooldowns[bolt.mId] = now + 1000;
    struct Case
    {
        const char* script;
        uint64_t ready; // after the call
    } cases[] = {
        {"nAbility.AddCooldownTime(caster, bolt, 1.5)", now + 2500},
        {"nAbility.AddCooldownTime(caster, bolt, 1.5, 0)", now + 2500},
        {"nAbility.AddCooldownTime(caster, bolt)", now + 2500},
        {"nAbility.RemoveCooldownTime(caster, bolt)", now},
        {"nAbility.ResetAbilityCooldown(caster, bolt, 0)", now},
        {"nAbility.ResetAbilityCooldown(caster, bolt, 0, 1)", now + 2000},
        {"nAbility.RemoveCooldownTime(caster)", now},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.script)) << mLastError;
        EXPECT_EQ(mContainer->mCooldowns[bolt.mId], c.ready) << c.script;
    }
}

// Properties a brain's AI definition gives: the ability form reads the gambit entry the
// instance's brain reference names (then the ability's own list), the condition form the agent's
// current node's condition.
class AIPropertyTest : public AIScriptBindingsTest
{
protected:
    // count zeroed records in the arena, their block's slot in offset.
    template <class T> T* Block(uint32_t count, uint32_t& offset)
    {
        auto* records = reinterpret_cast<T*>(ArenaBlock(count * sizeof(T)));
        std::memset(static_cast<void*>(records), 0, count * sizeof(T));
        // The slot is read from the end of mArena directly after the block is made, before another
        // block can be added behind it.
        offset = mArena.back();
        return records;
    }
    // Builds a property list from name, type and text. The key is the hash of the name folded to
    // lower case, which is why lookups such as 'power' and 'RANGE' find their entries.
    void Properties(OV::cAssetPropertyList& list,
                    std::initializer_list<std::tuple<const char*, uint32_t, const char*>> entries)
    {
        uint32_t offset = 0;
        OV::cAssetProperty* properties = Block<OV::cAssetProperty>(uint32_t(entries.size()), offset);
        list.mpAssetProperties.SetOffset(offset);
        list.mpAssetPropertiesCount = uint32_t(entries.size());
        for (const auto& [name, type, value] : entries) {
            std::strcpy(properties->mName, name);
            properties->mKey = Zo::StdC::FNV1HashString8NoCase(name);
            properties->mType = type;
            std::strcpy(properties->mValue, value);
            // Called last, when the type and the text it works from are both in place.
            OV::ParseAssetProperty(*properties);
            ++properties;
        }
    }
};

// Builds a definition with one node, which refers to a start phase holding two gambit entries and
// to a condition. Each property is placed in just one of these lists, so the value found tells
// which list was read. The offset variable is reused, so it must be stored in its owner before the
// next block is made.
TEST_F(AIPropertyTest, PropertiesComeFromTheReferencedGambitEntryByTheirTypeWord)
{
    OV::ability& bolt = Ability("nBolt");
    OV::cAsset* definitionAsset = nullptr;
    OV::AIDefinition* definition = Record<OV::AIDefinition>("Caster.AIDefinition", &definitionAsset);
    uint32_t offset = 0;
    OV::cAINode* nodes = Block<OV::cAINode>(1, offset);
    definition->mAinode.SetOffset(offset);
    definition->mAinodeCount = 1;
    OV::cAsset* phaseAsset = nullptr;
    OV::Phase* phase = Record<OV::Phase>("Fight.Phase", &phaseAsset);
    phase->mStartNode = true;
    nodes[0].mpPhaseData.SetOffset(OV::AssetCatalog::SlotOf(phaseAsset));
    OV::cGambitDefinition* gambits = Block<OV::cGambitDefinition>(2, offset);
    phase->mGambit.SetOffset(offset);
    phase->mGambitCount = 2;
    // This key ties entry 0 to the bolt, which is also how the descriptor checks at the end get
    // from the brain to the ability.
    gambits[0].mAbilityKey.mInstance = bolt.mId;
    Properties(gambits[0].mAbilityProps, {{"Power", OV::kPropertyTypeFloat, "2.5"},
                                           {"Count", OV::kPropertyTypeInt, "-3"},
                                           {"Mark", OV::kPropertyTypeGuid, "0x10"},
                                           {"Loud", OV::kPropertyTypeBool, "true"},
                                           {"Word", OV::kPropertyTypeChar, "boom"}});
    Properties(gambits[1].mAbilityProps, {{"Other", OV::kPropertyTypeInt, "7"}});
    OV::cAsset* conditionAsset = nullptr;
    OV::Condition* condition = Record<OV::Condition>("Near.Condition", &conditionAsset);
    Properties(condition->mConditionProps, {{"Range", OV::kPropertyTypeFloat, "12"}});
    nodes[0].mpConditionData.SetOffset(OV::AssetCatalog::SlotOf(conditionAsset));

    // A caster with a brain on that definition: its abilities copy the reference (node 0,
    // entry -1 as the brain starts); the test points the instance at entry 0.
    static_cast<OV::Noun*>(mGruntNoun->mData)->mAiDefinition.SetOffset(OV::AssetCatalog::SlotOf(definitionAsset));
    // The definition is already on the noun and the brain steps are installed before the spawn, so
    // the new grunt comes up with a brain; the fixture's caster was spawned earlier and has none.
    InstallAgentBrainSteps(*mManager);
    cGameObject* thinker = SpawnGrunt();
    ASSERT_NE(cAgentBrain::Of(*thinker), nullptr);
    SetHandle("thinker", thinker->mHandle);
    const uint32_t handle = Gameplay::UseAbility(bolt.mId, thinker->mHandle, 0, kOrigin, 1, 0, 0);
    cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
    ASSERT_NE(instance, nullptr);
    // The three words are the definition's slot, the node index and the gambit entry; 0xFFFFFFFF
    // is -1 held unsigned.
    EXPECT_EQ(instance->mBrainRequest[0], OV::AssetCatalog::SlotOf(definitionAsset));
    EXPECT_EQ(instance->mBrainRequest[1], 0u);
    EXPECT_EQ(instance->mBrainRequest[2], 0xFFFFFFFFu);
    EXPECT_EQ(InContext(handle, "nAbility.GetProperty('Power')"), "0") << "no entry -1";
    // Changes the instance's own copy only. The brain itself still has no entry chosen, which the
    // condition lookup below depends on.
    instance->mBrainRequest[2] = 0;
    EXPECT_EQ(InContext(handle, "nAbility.GetProperty('power')"), "2.5");
    EXPECT_EQ(InContext(handle, "nAbility.GetProperty('Count')"), "-3");
    // A guid crosses as light userdata, whose tostring form is not a plain number, so the type is
    // compared instead.
    EXPECT_EQ(InContext(handle, "type(nAbility.GetProperty('Mark'))"), "userdata");
    EXPECT_EQ(InContext(handle, "nAbility.GetProperty('Loud')"), "true");
    EXPECT_EQ(InContext(handle, "nAbility.GetProperty('Word')"), "boom");
    // A property of another entry is not this entry's.
    EXPECT_EQ(InContext(handle, "nAbility.GetProperty('Other')"), "0");
    // The condition form: the current node's condition while no entry is chosen.
    EXPECT_EQ(Eval("nCondition.GetProperty(thinker, 'RANGE')"), "12");
    // "Power" is in the gambit's list and not in the condition's, so this form must not find it.
    EXPECT_EQ(Eval("nCondition.GetProperty(thinker, 'Power')"), "0");
    // The brain's gambits name the abilities whose descriptors it can use.
    bolt.mDescriptors = 0x40;
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = GameObjectAIEntries(&count);
    Enter("nGameObject", entries, count);
    // One shared bit is enough: 0x41 has 0x40 in common with the bolt, while 0x1 has nothing in
    // common with it.
    EXPECT_EQ(Eval("nGameObject.HasAbilityWithDescriptor(thinker, 0x41)"), "true");
    EXPECT_EQ(Eval("nGameObject.HasAbilityWithDescriptor(thinker, 0x1)"), "false");
    EXPECT_EQ(Eval("nGameObject.HasAbilityWithDescriptor(caster, 0x40)"), "false") << "no brain";
    mManager->DestroyObject(thinker->mHandle);
}

} // namespace
