/*
 * SetUp loads the test script into a Lua system of the fixture's own and puts that system into the
 * current simulator, so rules code going through mLuaSystem reaches the test tables. A test calls
 * Ability() to make the record for a table, then Check() or Use() with mCaster as the user, then
 * Log() to see which handlers ran. C++ and script share the gLog global and the instance handles,
 * which cross into Lua as userdata pointers. The ability records and the instance access are
 * global state, so TearDown resets them for the next test.
 */
#pragma once
// A server-mode simulator with a real Lua script system holding small test abilities: every
// handler appends "<ability>.<key> " to gLog, EndInstance(instance) ends an instance from a
// script, and Ability() registers a table's ability with its hook flags bound.

#include "ai/behavior/AbilityInstances.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityEvents.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/tests/AttributeFixture.h"
#include "lua/LuaScriptSystem.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstring>
#include <string>



// Each handler appends "<ability>.<key> " to gLog; EndInstance(instance) is the test's way for a
// script to end its own instance.
inline constexpr const char* kAbilityTestScript = R"lua(
gLog = ""
local function Log(text) gLog = gLog .. text .. " " end
nAbility = {}
local function Ask(namespace, name, ...)
    local t = _G[namespace]
    if type(t) ~= "table" or type(t[name]) ~= "function" then return nil end
    return t[name](...)
end
function nAbility.GetManaCost(namespace, caster, rank) return Ask(namespace, "GetManaCost", caster, rank) end
function nAbility.GetNumAnims(namespace) local t = _G[namespace]; return t and t.numAnims or 0 end
function nAbility.GetAnimSequenceType(namespace) local t = _G[namespace]; return t and t.animSequenceType or 0 end
function nAbility.GetTimeToRelease(namespace, caster, rank, animation) return nil end
function nAbility.GetDuration(namespace, target, source, rank) return Ask(namespace, "GetDuration", target, source, rank) end

local function Plain(name, cost)
    local t = {}
    t.GetManaCost = function() return cost end
    t.IsAbleToHit = function() return true end
    t[1] = function(i) Log(name .. ".1") end
    t[2] = function(i) Log(name .. ".2") end
    t[3] = function(i) Log(name .. ".3") end
    _G[name] = t
    return t
end
Plain("nBolt", 5)
Plain("nSwing", 0).numAnims = 3
Plain("nStill", 0).numAnims = 0
Plain("nAgent", 0)
Plain("nSelfEnd", 0)[1] = function(i) Log("nSelfEnd.1"); EndInstance(i); Log("marked") end
local function Modifier(name, seconds)
    local t = Plain(name, 0)
    t.GetDuration = function() return seconds end
    return t
end
Modifier("nStun", 4)
Modifier("nPoison", 10)
Modifier("nFear", 6)
Modifier("nShield", 5)
Modifier("nEndless", 0)
local function Listener(kind)
    _G["nHear" .. kind] = { [2] = function() end, [4] = function(i, e) Log("nHear" .. kind .. ".4") return true end }
end
Listener(512)
Listener(1024)
Listener(2048)
Listener(4096)
nHear4 = { [2] = function() end, [4] = function(i, e) Log("nHear4.4") return true end }
nHear256 = { [2] = function() end, [4] = function(i, e) Log("nHear256.4") return false end }
)lua";

// Takes the instance handle as its one argument and returns 0, which tells Lua that there are no
// results. The script goes on after the call: nSelfEnd still logs "marked" after ending itself, so
// that handler adds "nSelfEnd.1 marked " to the log.
inline int EndInstanceFromLua(lua_State* L)
{
    Gameplay::EndAbilityInstance(HandleFromLua(lua_touserdata(L, 1)));
    return 0;
}

// Adapter that lets BindAbilityScriptHooks ask the test's Lua state which functions a table has.
// The other overrides do nothing, because the fixture itself starts and shuts down the script
// system. It keeps only a reference, so it must not outlive that system; Ability() uses it as a
// temporary.
class cHookReader final : public OV::IDefinitionScriptSystem
{
public:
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

class AbilityScriptFixture : public ServerAttributeFixture
{
protected:
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        OV::TarnGlobalData::Clear();
        // Installed before the two spawns below, so that mCaster has a container by the time it is
        // looked up.
        InstallAbilityContainerSteps(*mManager);
        Gameplay::InstallAbilityInstanceAccess();
        mScripts.Init(64, 0x3C, 0);
        lua_State* L = mScripts.GetLuaSystem().GetState();
        lua_register(L, "EndInstance", &EndInstanceFromLua);
        // Loading only compiles the chunk; the lua_pcall after it runs the chunk, and that is what
        // creates gLog, nAbility and the ability tables.
        ASSERT_EQ(luaL_loadbuffer(L, kAbilityTestScript, std::strlen(kAbilityTestScript), "test"), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
        cTrundleSystems* systems = cTrundleSystems::GetCurrent();
        // Kept so that TearDown can put it back; the simulator points at a member of this fixture
        // from here on.
        mPreviousScripts = systems->mLuaSystem;
        systems->mLuaSystem = &mScripts;

        mCaster = SpawnGrunt();
        mTarget = SpawnGrunt();
        ASSERT_NE(mCaster->mCombatantData, nullptr);
        ASSERT_NE(mTarget->mCombatantData, nullptr);
        mContainer = cAbilityDataContainer::Of(*mCaster);
        ASSERT_NE(mContainer, nullptr);
        // Three units along x from kOrigin, inside the default range of 10 that Ability() gives.
        mTarget->mPosition = {3.0f, 0.0f, 0.0f};
        mTarget->mCombatantData->mHitPoints = 50.0f;
        // Four times the 5 mana that nBolt asks for.
        Gameplay::SetManaPoints(mCaster, 20.0f);
    }
    void TearDown() override
    {
        SetAbilityInstanceAccess({});
        // The old script system goes back before the objects are destroyed and mScripts is shut
        // down, so nothing can reach the closed Lua state through mLuaSystem.
        cTrundleSystems::GetCurrent()->mLuaSystem = mPreviousScripts;
        mManager->DestroyObject(mCaster->mHandle);
        mManager->DestroyObject(mTarget->mHandle);
        OV::TarnGlobalData::Clear();
        mScripts.Shutdown();
        ServerAttributeFixture::TearDown();
    }
    // The name must match a global table of the script exactly, since Lua names are
    // case-sensitive, although the id hash ignores case. A second call with the same name gets the
    // same record and overwrites its descriptors and range.
    OV::ability& Ability(const char* space, uint32_t descriptors = 0, float range = 10.0f)
    {
        OV::ability* a = OV::TarnGlobalData::GetOrCreateAbility(Zo::StdC::FNV1HashString8NoCase(space));
        OV::WriteFixedText(a->mNamespace, space);
        a->mId = Zo::StdC::FNV1HashString8NoCase(space); // as registration sets it
        a->mDescriptors = descriptors;
        a->mRange[0] = range;
        a->mNoGlobalCooldown = true; // one use does not hold the next ability here
        // Binding comes last, once the record has its namespace, and is done again at each call so
        // that a newly added ability gets its flags too.
        OV::TarnGlobalData::BindAbilityScriptHooks(cHookReader(mScripts.GetLuaSystem()));
        return *a;
    }
    // Reading also empties the log, so each call returns only what was written since the last one.
    // After nBolt's first handler has run it gives "nBolt.1 ", trailing space included, and an
    // immediate second call gives an empty string. The text is copied before the pop because Lua
    // may free the string once it leaves the stack.
    std::string Log()
    {
        lua_State* L = mScripts.GetLuaSystem().GetState();
        lua_getglobal(L, "gLog");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        lua_pushstring(L, "");
        lua_setglobal(L, "gLog");
        return text;
    }
    // Returns only the result code; the inRange output is dropped. A null point means kOrigin.
    int32_t Check(const OV::ability& a, int32_t rank = 1, uint32_t target = 0, const float* point = nullptr)
    {
        bool inRange = false;
        return Gameplay::CheckAbilityUse(a.mId, mCaster->mHandle, target, point ? point : kOrigin, rank, inRange);
    }
    // Uses the ability at rank 1 and aims it at kOrigin, whatever the target.
    uint32_t Use(const OV::ability& a, uint32_t target = 0)
    {
        return Gameplay::UseAbility(a.mId, mCaster->mHandle, target, kOrigin, 1, 0, 0);
    }

    static constexpr float kOrigin[3] = {0.0f, 0.0f, 0.0f};
    cLuaScriptSystem mScripts;
    IScriptSystem* mPreviousScripts = nullptr;
    cGameObject* mCaster = nullptr;
    cGameObject* mTarget = nullptr;
    cAbilityDataContainer* mContainer = nullptr;
};

