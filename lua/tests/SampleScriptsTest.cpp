#include "lua/tests/LuaTestSupport.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace LuaTest;

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// The default data's scripts, under the keys the build packs them with, run at a simulator's
// start; the error handler they define shapes the reports.
TEST_F(LuaFixture, SampleScriptsRunAtStartAndDefineTheErrorHandler)
{
    const std::filesystem::path root = std::filesystem::path(QmTest::TestPath("QM_SOURCE_DIR")) / "data/default/Scripts";
    for (const char* folder : {"lua", "abilities"})
        for (const auto& entry : std::filesystem::directory_iterator(root / folder))
            Put({Zo::StdC::FNV1HashString8NoCase(entry.path().stem().string().c_str()), cLuaSystem::kLuaTypeId,
                 Zo::StdC::FNV1HashString8NoCase(folder)},
                ReadText(entry.path()));
    Put(ScriptKey(1, 0xD79FA88Cu), "error({})"); // a later group
    ASSERT_TRUE(mLua.Init(1, 60, 0));
    mLua.RunSimulatorScripts();
    EXPECT_EQ(Global("type(_TRACEBACK)"), "function");
    EXPECT_EQ(mOutput, "Lua: (error object is a table value)\n");
    cLuaValue rank, cost;
    rank.mKind = cLuaValue::kInt;
    rank.mInt = 2;
    cost.mKind = cLuaValue::kInt;
    cLuaValue arguments[2] = {cLuaValue(), rank};
    EXPECT_TRUE(mLua.CallFunctionByPath("nSampleAbility.GetManaCost", 0, arguments, 2, &cost, 1));
    EXPECT_EQ(cost.mInt, 20);
    // require by resource name finds the packed script.
    EXPECT_EQ(Global("tostring(require('lua!Traceback.lua'))"), "true");
}
