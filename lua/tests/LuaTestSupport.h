/*
 * Gives the Lua tests a common base class, with helpers to store scripts, run source text and read
 * globals back. SetUp replaces process-wide state and TearDown restores it, so a derived fixture
 * that overrides either must call the base version. The Lua system is not opened here: each test
 * calls Init with its own thread count, library mask and arena before it uses Run or Global.
 */
#pragma once
// A Lua system over an in-memory script database published as the resource manager, with the
// debugger output collected and alerts on.

#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"

#include "app/kernel/tests/PropertyTestDatabase.h"

#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/trace/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

namespace LuaTest {

// The default group has the same number as the script type, so chunk names repeat it:
// 914478933-914478933-7 for instance 7.
inline Zo::ResourceKey ScriptKey(uint32_t instance, uint32_t group = 0x3681D755u)
{
    return {instance, cLuaSystem::kLuaTypeId, group};
}

class LuaFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mResources.Initialize());
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mDatabase, 0));
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        mSwitch = Zo::Trace::AcquireAlertSwitch();
        // Read before the alerts are turned on, so that TearDown can restore the earlier setting.
        mWasEnabled = Zo::Trace::IsAssertDialogEnabled();
        Zo::Trace::SetAssertDialogEnabled(true);
        Zo::Trace::SetDebugOutputFunction(
            [](const char* text, void* context) { static_cast<std::string*>(context)->append(text).append("\n"); },
            &mOutput);
    }
    void TearDown() override
    {
        // Lua goes first, while the resource manager and the output function are still in place.
        // The output function goes next because it holds a pointer to mOutput.
        mLua.Shutdown();
        Zo::Trace::SetDebugOutputFunction(nullptr, nullptr);
        Zo::Trace::SetAssertDialogEnabled(mWasEnabled);
        Zo::Trace::ReleaseAlertSwitch(mSwitch);
        SetResourceManager(mPreviousResources);
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
    }
    void Put(const Zo::ResourceKey& key, const std::string& text) { mDatabase.Put(key, KernelTest::TextBytes(text)); }
    // Runs source text in the main state; true when it loaded and ran.
    bool Run(const std::string& text)
    {
        lua_State* L = mLua.GetState();
        const int top = lua_gettop(L);
        // A failed load skips the call. Either failure leaves a message, which the settop drops.
        bool ok = LoadScriptSource(L, text.data(), text.size(), "test") == 0 && lua_pcall(L, 0, 0, 0) == 0;
        lua_settop(L, top);
        return ok;
    }
    // The global name as text ("nil" and so on for other types, through tostring).
    std::string Global(const char* expression)
    {
        lua_State* L = mLua.GetState();
        const int top = lua_gettop(L);
        std::string text = std::string("return ") + expression;
        std::string result = "<error>";
        // A failure answers the error marker followed by Lua's message, so a comparison that fails
        // shows the cause.
        if (LoadScriptSource(L, text.data(), text.size(), "expr") == 0 && lua_pcall(L, 0, 1, 0) == 0)
        {
            if (lua_isstring(L, -1))
                result = lua_tostring(L, -1);
            else
                result = lua_typename(L, lua_type(L, -1));
        }
        else if (lua_isstring(L, -1))
            result = std::string("<error>") + lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }

    ResourceManager mResources;
    KernelTest::MemoryDatabase mDatabase;
    cLuaSystem mLua;
    std::string mOutput;

private:
    ResourceManager* mPreviousResources = nullptr;
    bool mWasEnabled = false;
    Zo::StdC::OSGlobal* mSwitch = nullptr;
};

} // namespace LuaTest
