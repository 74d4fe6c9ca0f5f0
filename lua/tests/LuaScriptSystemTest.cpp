/*
 * Drives cLuaScriptSystem through the calls a simulator makes, both when it owns its Lua state and
 * when it shares a master's. A callback is looked up by its dotted name with ReferenceFunction,
 * called by that number with a thread handle or 0, and given back with ReleaseReference. Scripts
 * come from the in-memory database of the base fixture, so they are put there before the system
 * starts. A shared system is shut down before the master whose state it uses.
 */
#include "lua/tests/LuaTestSupport.h"

#include "lua/LuaScriptSystem.h"
#include "lua/ThreadDataBindings.h"
#include "simulator/core/TrundleSystems.h"

using namespace LuaTest;

namespace {

// These tests run on mScripts and leave the fixture's own mLua without Init. mScripts goes down
// before the base teardown takes the resource manager away. Some tests have already shut it down
// by then, so Shutdown must accept a second call.
class ScriptSystem : public LuaFixture
{
protected:
    void TearDown() override
    {
        mScripts.Shutdown();
        LuaFixture::TearDown();
    }
    cLuaScriptSystem mScripts;
};

// A script system that wraps another one and adds nothing (a simulator's per-tick wrapper).
class cWrapper final : public IScriptSystem
{
public:
    explicit cWrapper(IScriptSystem* inner) : mInner(inner) {}
    void Init(uint32_t, uint32_t, uint32_t) override {}
    void InitShared(uint32_t, uint32_t, IScriptSystem&) override {}
    void RegisterSimulatorBindings() override {}
    void Shutdown() override {}
    void CollectGarbage() override {}
    void RunScheduler() override {}
    // The one call that does something: it asks the next layer, so nested wrappers pass the
    // question down until a real system or a null inner ends it.
    cLuaSystem* FindLuaSystem() override { return mInner ? mInner->FindLuaSystem() : nullptr; }
    uint32_t ReferenceFunction(const char*) override { return 0; }
    uint32_t GetFirstThread() const override { return 0; }
    bool ThreadExists(uint32_t) const override { return false; }
    bool CallFunction(uint32_t, uint32_t, const uint32_t*, uint32_t) override { return false; }
    void ReleaseReference(uint32_t, uint32_t) override {}

private:
    // Not owned; the inner system has to outlive its wrapper.
    IScriptSystem* mInner;
};

} // namespace

TEST_F(ScriptSystem, TheLuaSystemIsFoundThroughWrappers)
{
    cLuaScriptSystem master;
    master.Init(4, 60, 0);
    cWrapper wrapped(&master);
    cWrapper twice(&wrapped);
    cWrapper none(nullptr); // runs on no Lua system
    mScripts.InitShared(2, 60, twice);
    // The master is the Lua system at the bottom, not one of the two wrappers it was reached
    // through.
    EXPECT_EQ(mScripts.GetLuaSystem().GetMaster(), &master.GetLuaSystem());

    cTrundleSystems systems;
    // The current systems object is global, and the one installed here is a local. The old pointer
    // is put back below so that later code does not meet a dead object.
    cTrundleSystems* previous = cTrundleSystems::GetCurrent();
    cTrundleSystems::SetCurrent(&systems);
    const struct
    {
        IScriptSystem* mInstalled;
        cLuaSystem* mFound;
    } cases[] = {
        {nullptr, nullptr},
        {&master, &master.GetLuaSystem()},
        {&twice, &master.GetLuaSystem()},
        {&none, nullptr},
    };
    for (const auto& c : cases) {
        systems.mLuaSystem = c.mInstalled;
        EXPECT_EQ(CurrentLuaSystem(), c.mFound);
    }
    cTrundleSystems::SetCurrent(previous);

    // Sharing with something that has no Lua system must leave this one without a state instead of
    // failing hard.
    cLuaScriptSystem orphan;
    orphan.InitShared(2, 60, none);
    EXPECT_EQ(orphan.GetLuaSystem().GetState(), nullptr);
    mScripts.Shutdown();
    master.Shutdown();
}

TEST_F(ScriptSystem, StartsAsASimulatorDoesAndCallsReferencedCallbacks)
{
    // The callback reports in two ways: the global 'seen' tells whether nThreadData existed during
    // the call, and the return value tells whether both arguments arrived equal.
    Put(ScriptKey(1), "function _TRACEBACK(m) return m end\n"
                      "nLevel = { OnEnter = function(trigger, other) seen = nThreadData ~= nil\n"
                      "  return trigger == other end }");
    mScripts.Init(16, 60, 4u * 1024 * 1024);
    mScripts.RegisterSimulatorBindings();
    cLuaSystem& lua = mScripts.GetLuaSystem();
    ASSERT_NE(lua.GetHeap(), nullptr);

    const uint32_t reference = mScripts.ReferenceFunction("nLevel.OnEnter");
    ASSERT_NE(reference, 0u);
    // The name leads to a table and not to a function, so it gets 0, the number that means no
    // reference.
    EXPECT_EQ(mScripts.ReferenceFunction("nLevel"), 0u);
    const uint32_t same[2] = {0x10005u, 0x10005u};
    const uint32_t different[2] = {0x10005u, 0x20006u};
    // The result is the callback's own answer. A missing thread or a released reference also gives
    // false, so false alone does not show that the callback ran.
    EXPECT_TRUE(mScripts.CallFunction(0, reference, same, 2));
    EXPECT_FALSE(mScripts.CallFunction(0, reference, different, 2));
    lua_getglobal(lua.GetState(), "seen");
    EXPECT_TRUE(lua_toboolean(lua.GetState(), -1)); // the thread-data table was registered
    lua_settop(lua.GetState(), 0);

    EXPECT_EQ(mScripts.GetFirstThread(), 0u);
    cLuaThread* thread = lua.CreateThread(false);
    EXPECT_EQ(mScripts.GetFirstThread(), thread->GetHandle());
    EXPECT_TRUE(mScripts.ThreadExists(thread->GetHandle()));
    EXPECT_TRUE(mScripts.CallFunction(thread->GetHandle(), reference, same, 2)); // in the coroutine
    EXPECT_FALSE(mScripts.CallFunction(0x7777u, reference, same, 2));           // no such thread

    mScripts.ReleaseReference(0, reference);
    EXPECT_FALSE(mScripts.CallFunction(0, reference, same, 2));
}

TEST_F(ScriptSystem, ACallbackMayAnswerAHandle)
{
    Put(ScriptKey(1), "function _TRACEBACK(m) return m end\n"
                      "nShot = { Handle = function(shot, target) return shot end,\n"
                      "  Number = function() return 65541 end, Fraction = function() return 1.5 end,\n"
                      "  Nothing = function() end, Text = function() return 'x' end,\n"
                      "  Fails = function() error('no') end }");
    mScripts.Init(16, 60, 4u * 1024 * 1024);
    mScripts.RegisterSimulatorBindings();
    const uint32_t handles[2] = {0x20006u, 0x10005u};
    // 65541 is 0x10005, a whole number that can be a handle; 1.5 cannot, nor can nil, text or a
    // failed call.
    const struct
    {
        const char* mPath;
        bool mAnswered;
        uint32_t mHandle;
    } cases[] = {
        {"nShot.Handle", true, 0x20006u}, {"nShot.Number", true, 65541u}, {"nShot.Fraction", false, 7u},
        {"nShot.Nothing", false, 7u},     {"nShot.Text", false, 7u},      {"nShot.Fails", false, 7u},
    };
    for (const auto& c : cases) {
        const uint32_t reference = mScripts.ReferenceFunction(c.mPath);
        ASSERT_NE(reference, 0u) << c.mPath;
        // No callback returns 7, so finding it afterwards proves that a refused answer leaves the
        // output alone.
        uint32_t handle = 7u;
        EXPECT_EQ(mScripts.CallFunctionForHandle(0, reference, handles, 2, handle), c.mAnswered) << c.mPath;
        EXPECT_EQ(handle, c.mHandle) << c.mPath;
        mScripts.ReleaseReference(0, reference);
    }
}

TEST_F(ScriptSystem, ASharedSystemUsesTheMastersStateWithItsOwnThreads)
{
    cLuaScriptSystem master;
    master.Init(4, 60, 0);
    mScripts.InitShared(2, 60, master);
    EXPECT_EQ(mScripts.GetLuaSystem().GetState(), master.GetLuaSystem().GetState());
    EXPECT_EQ(mScripts.GetLuaSystem().GetMaster(), &master.GetLuaSystem());
    // The shared system has its own two slots, so the third creation fails while the master can
    // still create a thread.
    EXPECT_NE(mScripts.GetLuaSystem().CreateThread(false), nullptr);
    EXPECT_NE(mScripts.GetLuaSystem().CreateThread(false), nullptr);
    EXPECT_EQ(mScripts.GetLuaSystem().CreateThread(false), nullptr);
    mScripts.Shutdown(); // leaves the master's state alone
    EXPECT_NE(master.GetLuaSystem().GetState(), nullptr);
    EXPECT_NE(master.GetLuaSystem().CreateThread(false), nullptr);
    master.Shutdown();
}
