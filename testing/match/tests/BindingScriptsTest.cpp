// The binding check scripts of the script package (lua/BindingChecks.lua), run as level threads
// of a match: every check in them passes, and the sleeping and waiting threads resume on the
// ticks the thread rules give.

#include "lua/LuaScriptSystem.h"
#include "lua/LuaSystem.h"
#include "testing/match/tests/MatchFixture.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdlib>
#include <string>

namespace {

class BindingScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(mMatch.Error(), "");
        cLuaSystem* lua = CurrentLuaSystem();
        ASSERT_NE(lua, nullptr);
        lua_State* L = lua->GetState();
        const std::string path = MatchOptions().mScriptDir + "/lua/BindingChecks.lua";
        ASSERT_EQ(luaL_loadfile(L, path.c_str()), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }

    // The tick of the level line with this text; -1 when there is none.
    int TickOf(const std::string& text) const
    {
        for (const std::string& line : mMatch.Log()) {
            const size_t at = line.find(" level ");
            if (at != std::string::npos && line.substr(at + 7) == text)
                return std::atoi(line.c_str());
        }
        return -1;
    }

    void ExpectNoFailures() const
    {
        for (const std::string& line : mMatch.Log())
            EXPECT_EQ(line.find(" level fail "), std::string::npos) << line;
    }

    Match::cMatchSimulator mMatch{MatchOptions(false)};
};

TEST_F(BindingScripts, TheObjectChecksPass)
{
    ASSERT_TRUE(mMatch.StartScript("BindingChecks", "Objects"));
    mMatch.Run(3);
    ExpectNoFailures();
    EXPECT_GE(TickOf("objects checked"), 0) << "the checks stopped early";
}

TEST_F(BindingScripts, WaitsOfNoTimeReturnAtOnceAndASleeperWakesTheTickAfterItsWaker)
{
    ASSERT_TRUE(mMatch.StartScript("BindingChecks", "Sleeper"));
    ASSERT_TRUE(mMatch.StartScript("BindingChecks", "Waker"));
    mMatch.Run(20);
    ExpectNoFailures();
    const int started = TickOf("sleeper started");
    ASSERT_GE(started, 0);
    EXPECT_EQ(TickOf("no wait"), started) << "a wait of 0 or less does not yield";
    EXPECT_EQ(TickOf("until"), started + 1) << "a wait until time 0 resumes on the next tick";
    const int wake = TickOf("wake");
    // 0.2 s in 33 ms frames: the waker's timer runs out on the seventh tick after its start.
    EXPECT_EQ(wake, started + 7);
    EXPECT_EQ(TickOf("awake"), wake + 1);
}

} // namespace
