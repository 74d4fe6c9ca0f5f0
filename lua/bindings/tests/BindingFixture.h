#pragma once
// A client-mode simulator over the test doubles (with a physics world whose ground is the plane
// z = 0), current on this thread on virtual time, and a Lua system whose state holds the tables
// a test enters. Scripts run in the main state or in threads the scheduler drives.

#include "lua/LuaBindings.h"
#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "ai/physics/IGroundQuery.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace BindingTest {

// Ground at z = 0 for rays cast downwards; boxes overlap for the first mBlockedBoxes questions.
class cGroundPhysics : public SimTest::cRecordingPhysicsWorld, private IGroundQuery
{
public:
    void* GetPhysicsInterface() override { return static_cast<IGroundQuery*>(this); }
    float GetGroundHeight(const float[3]) override { return mGroundHeight; }
    void GetGroundPoint(float out[3], const float point[3]) override
    {
        out[0] = point[0];
        out[1] = point[1];
        out[2] = mGroundHeight;
    }
    void GetGroundNormal(float out[3], const float[3]) override
    {
        out[0] = out[1] = 0.0f;
        out[2] = 1.0f;
    }
    void GetUpVector(float out[3], const float point[3]) override { GetGroundNormal(out, point); }
    bool RaycastGround(const float[3], const float[3], float[3], float[3], bool) override { return false; }

    bool RaycastClosest(const float origin[3], const float direction[3], float point[3]) const override
    {
        if (direction[2] >= 0.0f)
            return false;
        point[0] = origin[0];
        point[1] = origin[1];
        point[2] = 0.0f;
        return true;
    }
    bool CheckBoxOverlap(const float centre[3], const float halfExtents[3], const float rotation[4]) const override
    {
        SimTest::cRecordingPhysicsWorld::CheckBoxOverlap(centre, halfExtents, rotation);
        return int(mBoxes.size()) <= mBlockedBoxes;
    }
    // With mStaticRays, rays going down meet the level's ground at the ground height (within
    // the length), where its normal is mStaticNormal.
    bool RaycastStatic(const float origin[3], const float direction[3], float length, float point[3], float normal[3],
                       float* distance) const override
    {
        if (!mStaticRays || direction[2] >= 0.0f)
            return false;
        const float t = (mGroundHeight - origin[2]) / direction[2];
        if (t < 0.0f || t > length)
            return false;
        for (int i = 0; i < 3; ++i)
        {
            point[i] = origin[i] + t * direction[i];
            if (normal)
                normal[i] = mStaticNormal[i];
        }
        if (distance)
            *distance = t;
        return true;
    }
    int mBlockedBoxes = 0;
    float mGroundHeight = 0.0f;
    bool mStaticRays = false;
    float mStaticNormal[3] = {0.0f, 0.0f, 1.0f};
};

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gameplay::ResetGameplayTuning();
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime();
        mOwner = new SimTest::cTestObjectManager();
        mNeighbours.mGameWorld.mObjects = mOwner;
        cSimulatorNeighbours neighbours = mNeighbours.Neighbours();
        mPhysics.mObjects = mOwner;
        neighbours.mPhysicsWorld = &mPhysics;
        mSim = cGameSimulator::Create(mOwner, 0, mClientMode, neighbours);
        cGameSimulator::SetCurrent(mSim);
        ASSERT_TRUE(mLua.Init(8, 60, 0));
        ASSERT_TRUE(Run("function _TRACEBACK(m) return m end\n"));
    }
    void TearDown() override
    {
        mLua.Shutdown();
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
    }

    void Enter(const char* name, const cLuaNamespaceEntry* entries, uint32_t count)
    {
        ASSERT_TRUE(RegisterLuaNamespace(mLua.GetState(), name, entries, count));
    }

    // Runs source text in the main state; true when it loaded and ran.
    bool Run(const std::string& text)
    {
        lua_State* L = mLua.GetState();
        const int top = lua_gettop(L);
        const bool ok = LoadScriptSource(L, text.data(), text.size(), "test") == 0 && lua_pcall(L, 0, 0, 0) == 0;
        if (!ok && lua_isstring(L, -1))
            mLastError = lua_tostring(L, -1);
        lua_settop(L, top);
        return ok;
    }
    // The results of "return <expression>", each as tostring gives it, joined by ",".
    std::string Eval(const std::string& expression)
    {
        lua_State* L = mLua.GetState();
        const int top = lua_gettop(L);
        const std::string text = "return " + expression;
        std::string result;
        if (LoadScriptSource(L, text.data(), text.size(), "expr") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        {
            result = std::string("<error>") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
            lua_settop(L, top);
            return result;
        }
        for (int i = top + 1; i <= lua_gettop(L); ++i)
        {
            if (i > top + 1)
                result += ",";
            if (lua_isuserdata(L, i))
                result += "h" + std::to_string(HandleFromLua(lua_touserdata(L, i)));
            else
            {
                lua_getglobal(L, "tostring");
                lua_pushvalue(L, i);
                lua_call(L, 1, 1);
                result += lua_tostring(L, -1);
                lua_pop(L, 1);
            }
        }
        lua_settop(L, top);
        return result;
    }
    // The numbers "return <expression>" gives (non-numbers read as 0).
    std::vector<double> Numbers(const std::string& expression)
    {
        lua_State* L = mLua.GetState();
        const int top = lua_gettop(L);
        const std::string text = "return " + expression;
        std::vector<double> result;
        if (LoadScriptSource(L, text.data(), text.size(), "expr") == 0 && lua_pcall(L, 0, LUA_MULTRET, 0) == 0)
            for (int i = top + 1; i <= lua_gettop(L); ++i)
                result.push_back(lua_tonumber(L, i));
        lua_settop(L, top);
        return result;
    }
    // A global holding the object's handle as a light userdata.
    void SetHandle(const char* name, uint32_t handle)
    {
        lua_pushlightuserdata(mLua.GetState(), HandleToLua(handle));
        lua_setglobal(mLua.GetState(), name);
    }
    cGameObject* Create(const char* name, float x, float y, float z, float footprint = 0.0f)
    {
        cGameObject* object = mOwner->Create(x, y, z);
        mOwner->mFootprints[object->mHandle] = footprint;
        SetHandle(name, object->mHandle);
        return object;
    }
    // A noun entry over a record the fixture keeps (a 1 x 1 x 2 box standing on its origin).
    OV::Noun& NewNoun(const char* name, OV::cAsset** asset = nullptr)
    {
        mNouns.emplace_back(new OV::Noun{});
        OV::Noun& noun = *mNouns.back();
        noun.mBbox.mMin = {-0.5f, -0.5f, 0.0f};
        noun.mBbox.mMax = {0.5f, 0.5f, 2.0f};
        noun.mPresetExtents = -1;
        noun.mGraphicsScale = 1.0f;
        mAssets.push_back(SimTest::NewTestAsset(name, &noun));
        if (asset)
            *asset = mAssets.back();
        return noun;
    }
    cGameObject* CreateWithNoun(const char* name, OV::cAsset* noun, float x, float y, float z)
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = noun;
        request.mPosition[0] = x;
        request.mPosition[1] = y;
        request.mPosition[2] = z;
        cGameObject* object = mOwner->CreateObject(request);
        if (object)
            SetHandle(name, object->mHandle);
        return object;
    }
    // Moves the clock by ms and runs one simulator tick and one scheduler pass.
    void Tick(uint64_t ms)
    {
        if (!mSim->IsRunning())
            mSim->BeginPlay(nullptr, 0, 0);
        mClock.AdvanceMilliseconds(ms);
        Gameplay::AdvanceWallTime();
        mSim->Tick(false, 0);
        mLua.Update();
    }

    bool mClientMode = true;
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    SimTest::cTestNeighbours mNeighbours;
    cGroundPhysics mPhysics;
    SimTest::cTestObjectManager* mOwner = nullptr;
    cGameSimulator* mSim = nullptr;
    cLuaSystem mLua;
    std::string mLastError;
    std::vector<std::unique_ptr<OV::Noun>> mNouns;
    std::vector<OV::cAsset*> mAssets;
};

} // namespace BindingTest
