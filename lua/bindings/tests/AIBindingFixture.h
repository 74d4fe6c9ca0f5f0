#pragma once
// The ability-script fixture (a server-mode simulator with a real Lua state, a caster and a
// target grunt) with the AI script tables entered in its state, and helpers that run Lua there.

#include "ai/behavior/tests/AbilityScriptFixture.h"
#include "lua/LuaSystem.h"

#include <string>

class AIBindingFixture : public AbilityScriptFixture
{
protected:
    void SetUp() override
    {
        AbilityScriptFixture::SetUp();
        ASSERT_TRUE(Run("function _TRACEBACK(m) return m end"));
        SetHandle("caster", mCaster->mHandle);
        SetHandle("target", mTarget->mHandle);
    }
    lua_State* State() { return mScripts.GetLuaSystem().GetState(); }
    void Enter(const char* name, const cLuaNamespaceEntry* entries, uint32_t count)
    {
        ASSERT_TRUE(RegisterLuaNamespace(State(), name, entries, count));
    }
    bool Run(const std::string& text)
    {
        lua_State* L = State();
        const int top = lua_gettop(L);
        const bool ok = LoadScriptSource(L, text.data(), text.size(), "test") == 0 && lua_pcall(L, 0, 0, 0) == 0;
        if (!ok && lua_isstring(L, -1))
            mLastError = lua_tostring(L, -1);
        lua_settop(L, top);
        return ok;
    }
    // The results of "return <expression>" as tostring gives them (handles as "h<n>"), joined by
    // ","; "" for no results.
    std::string Eval(const std::string& expression)
    {
        lua_State* L = State();
        const int top = lua_gettop(L);
        const std::string text = "return " + expression;
        if (LoadScriptSource(L, text.data(), text.size(), "expr") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            std::string error = std::string("<error>") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
            lua_settop(L, top);
            return error;
        }
        std::string result;
        for (int i = top + 1; i <= lua_gettop(L); ++i) {
            if (i > top + 1)
                result += ",";
            if (lua_islightuserdata(L, i)) {
                result += "h" + std::to_string(HandleFromLua(lua_touserdata(L, i)));
                continue;
            }
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            result += lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        lua_settop(L, top);
        return result;
    }
    void SetHandle(const char* name, uint32_t handle)
    {
        lua_pushlightuserdata(State(), HandleToLua(handle));
        lua_setglobal(State(), name);
    }
    std::string H(uint32_t handle) { return "h" + std::to_string(handle); }

    std::string mLastError;
};
