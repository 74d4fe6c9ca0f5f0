/*
 * Runs definition scripts and checks the records they leave in TarnGlobalData. Some tests store a
 * script under a key, run the scripts through the factory and look the ability up by id. Others
 * drive single parts directly on a Lua state: the hook lookup, the condition calls, and the
 * reading of script values and property lists. The global tables are static, so the fixture clears
 * them before and after each test.
 */
#include "lua/tests/LuaTestSupport.h"

#include "lua/LuaBindings.h"
#include "lua/LuaDefinitionScripts.h"
#include "lua/LuaScriptValue.h"

#include "simulator/globaldata/TarnGlobalData.h"
#include "testing/paths/TestPaths.h"

#include "data/descriptors/level/AssetProperty.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace LuaTest;

namespace {

constexpr uint32_t kFireballId = 0xE4F4133Au; // "fireball"

// Stands in for the registration function of the rule bindings: the C++ entry point with the
// script's table.
int RegisterAbilityForTest(lua_State* L)
{
    // The system is found through the Lua state. If there is none, or the name is not a string,
    // nothing is registered and the script goes on.
    cLuaDefinitionScriptSystem* system = cLuaDefinitionScriptSystem::FromState(L);
    if (system && lua_isstring(L, 1))
        OV::RegisterAbility(*system, lua_tostring(L, 1), ReadScriptValue(L, 2));
    return 0;
}

const cLuaNamespaceEntry kTestEntries[] = {{"RegisterAbility", &RegisterAbilityForTest}};

// Provides nAbility with the single entry the scripts need. It doesn't start mLua; tests that use
// that state call Init themselves.
class DefinitionScripts : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        OV::TarnGlobalData::Clear();
        AddSimulatorNamespace("nAbility", kTestEntries, 1);
    }
    void TearDown() override
    {
        // Repeats the call from SetUp with a count of 0, so no test entry is handed on under
        // nAbility.
        AddSimulatorNamespace("nAbility", kTestEntries, 0);
        OV::TarnGlobalData::Clear();
        LuaFixture::TearDown();
    }
};

} // namespace

TEST_F(DefinitionScripts, ALuaDefinitionScriptFillsTheAbilityTable)
{
    // The script registers "Fireball" with a capital, yet the record is found under the id of
    // "fireball", as ids ignore case.
    Put(ScriptKey(1, 0x7153BBB1u), // abilities
        "nFireball = { GetManaCost = function() return 5 end, [2] = function() end }\n"
        "nAbility.RegisterAbility('Fireball', { namespace = 'nFireball', cooldown = {1, 2, 3} })\n");
    OV::TarnGlobalData::RunDefinitionScripts(LuaDefinitionScriptFactory());
    const OV::ability* a = OV::TarnGlobalData::FindAbility(kFireballId);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->mNamespace, "nFireball");
    // Three values were given for eight places; the rest are 0.
    const float cooldown[8] = {1, 2, 3, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a->mCooldown[i], cooldown[i]) << i;
    EXPECT_EQ(a->mId, kFireballId);
    EXPECT_EQ(a->mDamageCoefficient, 0.5f); // untouched by the table
}

// The default data's basic attack registers under its name (id 0x8c160685, the FNV-1 of
// "basicattack", as the sample hero names it) with its display name in the ability texts' table,
// whose English text of the id is "Basic Attack".
TEST_F(DefinitionScripts, TheDefaultBasicAttackNamesItselfBasicAttack)
{
    const std::filesystem::path data = std::filesystem::path(QmTest::TestPath("QM_SOURCE_DIR")) / "data/default";
    // A file that can't be opened reads as empty text. For the script that means no ability is
    // registered, and the null check below stops the test.
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    Put(ScriptKey(1, 0x7153BBB1u), read(data / "Scripts/abilities/BasicAttack.lua"));
    OV::TarnGlobalData::RunDefinitionScripts(LuaDefinitionScriptFactory());
    const OV::ability* a = OV::TarnGlobalData::FindAbility(0x8C160685u);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->mNamespace, "nBasicAttack");
    EXPECT_EQ(a->mLocalizedGroup, 0x46A91A19u);
    ASSERT_EQ(a->mLocalizedName, 0x08916320u);
    std::istringstream lines(read(data / "Locale/en-us/0x46A91A19.txt"));
    std::string line, text;
    // The id and the space after it take 11 characters, so the text starts at position 11. The
    // file was read as binary, so a carriage return at the line end would stay in the text and
    // fail the comparison.
    while (std::getline(lines, line))
        if (line.rfind("0x08916320 ", 0) == 0)
            text = line.substr(11);
    EXPECT_EQ(text, "Basic Attack");
}

TEST_F(DefinitionScripts, HooksAndRedefinitionReadTheLuaState)
{
    cLuaDefinitionScriptSystem system;
    system.Init(0, 60, 0);
    lua_State* L = system.GetLuaSystem().GetState();
    // print is a C function and counts as a hook just like one written in Lua.
    const std::string hooks = "nHooks = { Go = function() end, [3] = print }";
    ASSERT_EQ(LoadScriptSource(L, hooks.data(), hooks.size(), "hooks"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_TRUE(system.HasFunction("nHooks", "Go"));
    EXPECT_TRUE(system.HasFunction("nHooks", 3));
    EXPECT_FALSE(system.HasFunction("nHooks", "Stop"));
    EXPECT_FALSE(system.HasFunction("nNone", 3));
    EXPECT_EQ(system.RedefinitionCount(), 0u);
    system.GetLuaSystem().mRedefinitionCounter = 2;
    // The count is read from the Lua system's counter on each call, so a change there shows at
    // once.
    EXPECT_EQ(system.RedefinitionCount(), 2u);
    EXPECT_EQ(cLuaDefinitionScriptSystem::FromState(L), &system);
    system.Shutdown();
    // Shutdown also ends the link from the state to its system.
    EXPECT_EQ(cLuaDefinitionScriptSystem::FromState(L), nullptr);
}

TEST_F(DefinitionScripts, ConditionsCallEntryOneWithTheAgent)
{
    ASSERT_TRUE(mLua.Init(1, 60, 0));
    ASSERT_TRUE(Run("function _TRACEBACK(m) return m end\n"
                    "nLow = { function(agent) seen = agent; return false, 1.5, 2, 3, agent end }\n"
                    "nQuiet = { function() end }\n"));
    cLuaConditionScripts scripts(mLua);
    OV::cConditionResult result;
    // The five return values map in order to the verdict, the three position parts and the byte.
    // The agent 7 comes back as the last of them, which shows that it was passed in.
    EXPECT_FALSE(scripts.CallCondition("nLow", 7, result));
    EXPECT_EQ(result.mPosition[0], 1.5f);
    EXPECT_EQ(result.mPosition[2], 3.0f);
    EXPECT_EQ(result.mByte, 7);
    OV::cConditionResult quiet;
    quiet.mPosition[1] = 9.0f;
    // A function that returns nothing counts as true, but the result is still written: the 9
    // becomes 0 and the byte becomes 255.
    EXPECT_TRUE(scripts.CallCondition("nQuiet", 7, quiet));
    EXPECT_EQ(quiet.mPosition[1], 0.0f);
    EXPECT_EQ(quiet.mByte, 255);
    OV::cConditionResult untouched;
    untouched.mByte = 3;
    // With no function to call the condition also holds, and here the result is left as it was.
    EXPECT_TRUE(scripts.CallCondition("nMissing", 7, untouched));
    EXPECT_EQ(untouched.mByte, 3);
}

TEST_F(DefinitionScripts, ScriptValuesReadTablesAndStopAtCycles)
{
    ASSERT_TRUE(mLua.Init(1, 60, 0));
    lua_State* L = mLua.GetState();
    // The table contains itself, so a reader that followed each table without a check would not
    // end.
    const std::string code = "local t = { name = 'x', 4, 5, flag = true } t.self = t return t";
    ASSERT_EQ(LoadScriptSource(L, code.data(), code.size(), "v"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    const OV::cScriptValue value = ReadScriptValue(L, -1);
    lua_settop(L, 0);
    ASSERT_TRUE(value.IsTable());
    // Array values and named entries are kept apart: 4 and 5 are elements, while self still counts
    // as an entry.
    ASSERT_EQ(value.Elements().size(), 2u);
    EXPECT_EQ(value.Elements()[1].AsNumber(), 5.0);
    EXPECT_EQ(value.Entries().size(), 3u); // name, flag, self
}

TEST_F(DefinitionScripts, PropertyVectorsReadFromLuaParseTheirValues)
{
    ASSERT_TRUE(mLua.Init(1, 60, 0));
    OV::ability* a = OV::TarnGlobalData::GetOrCreateAbility(kFireballId);
    lua_State* L = mLua.GetState();
    // The type words are the ids of "guid", "bool" and "int"; a non-array entry is not a property.
    const std::string code = "return { properties = { { name = 'Range', type = 0x2e10aaae, value = '0x1F' },"
                             " { name = 'Flag', type = 0x68fe5f59, value = 'True' },"
                             " { name = 'Bad', type = 0x2e10aaae, value = '0xZZ' }, extra = { name = 'x' } } }";
    ASSERT_EQ(LoadScriptSource(L, code.data(), code.size(), "props"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    ReadLuaTableIntoRecord(L, -1, a, OV::gabilityType);
    lua_settop(L, 0);
    uint32_t count = 0;
    OV::cAssetProperty* properties = OV::PropertiesOf(a->mProperties, &count);
    // The three array entries count, even the one whose value can't be parsed; extra has a string
    // key and is left out.
    ASSERT_EQ(count, 3u);
    // The number is the id of "range", so both ways of searching must reach the same property,
    // though the script spells it "Range".
    const OV::cAssetProperty* range = OV::FindAssetPropertyByKey(properties, count, 0x71f1d77cu);
    ASSERT_EQ(range, OV::FindAssetProperty(properties, count, "range"));
    ASSERT_NE(range, nullptr);
    ZoVariant value;
    ASSERT_TRUE(OV::ReadAssetPropertyValue(*range, value));
    // 0x1F is 31.
    EXPECT_EQ(*value.GetUInt32Ptr(), 31u);
    ASSERT_TRUE(OV::ReadAssetPropertyValue(properties[1], value));
    // "True" with a capital is read as false, and the read still succeeds.
    EXPECT_FALSE(*value.GetBoolPtr());
    ASSERT_TRUE(OV::ReadAssetPropertyValue(properties[2], value));
    // "0xZZ" has no valid digits and gives 0 rather than a failed read.
    EXPECT_EQ(*value.GetUInt32Ptr(), 0u);
}
