#pragma once
// A server-mode simulator with the rules' object manager, creature nouns with combat data and a
// real Lua system holding every simulator namespace; Tick advances the clock and runs the
// script scheduler. Scripts run in the main state (Eval, Run) or as scheduled threads
// (StartThread).

#include "gameplay/rules/tests/AttributeFixture.h"
#include "lua/LuaBindings.h"
#include "lua/LuaScriptSystem.h"
#include "lua/bindings/GameBindings.h"
#include "simulator/core/TrundleSystems.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

class ServerBindingFixture : public ServerAttributeFixture
{
protected:
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        mScripts.Init(64, 0x3C, 0);
        AddGameBindingNamespaces();
        mScripts.GetLuaSystem().RegisterSimulatorBindings();
        cTrundleSystems* systems = cTrundleSystems::GetCurrent();
        mPreviousScripts = systems->mLuaSystem;
        systems->mLuaSystem = &mScripts;
        L = mScripts.GetLuaSystem().GetState();
    }
    void TearDown() override
    {
        cTrundleSystems::GetCurrent()->mLuaSystem = mPreviousScripts;
        mScripts.Shutdown();
        ServerAttributeFixture::TearDown();
    }
    cLuaSystem& Lua() { return mScripts.GetLuaSystem(); }
    // Runs code in the main state; "" on success, else the error text.
    std::string Run(const std::string& code)
    {
        lua_settop(L, 0);
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_settop(L, 0);
            return error.empty() ? "?" : error;
        }
        return "";
    }
    // "return <expression>" in the main state; its results stay on the stack (cleared first).
    int Eval(const std::string& expression)
    {
        lua_settop(L, 0);
        const std::string code = "return " + expression;
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        {
            ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
            lua_settop(L, 0);
            return 0;
        }
        return lua_gettop(L);
    }
    float Number(const std::string& expression) { return Eval(expression) >= 1 ? float(lua_tonumber(L, 1)) : -12345.0f; }
    uint32_t Id(const std::string& expression)
    {
        return Eval(expression) >= 1 ? uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1))) : 0xDEADu;
    }
    std::string Text(const std::string& expression)
    {
        if (Eval(expression) < 1)
            return "<none>";
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return lua_tostring(L, -1);
    }
    // Defines the function body and starts it as a scheduled thread that runs at the next tick.
    cLuaThread* StartThread(const std::string& body)
    {
        EXPECT_EQ(Run("function nTestThreadBody() " + body + " end"), "");
        cLuaThread* thread = Lua().CreateThread(false);
        EXPECT_TRUE(thread && thread->StartFunction("", "nTestThreadBody", 0, nullptr, 0));
        Lua().ScheduleThread(thread->GetHandle());
        return thread;
    }
    void Tick(uint64_t ms = 100)
    {
        RulesFixture::Tick(ms);
        mScripts.RunScheduler();
    }
    void SetGlobalObject(const char* name, const cGameObject* object)
    {
        lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(object ? object->mHandle : 0u)));
        lua_setglobal(L, name);
    }

    cLuaScriptSystem mScripts;
    IScriptSystem* mPreviousScripts = nullptr;
    lua_State* L = nullptr;
};
