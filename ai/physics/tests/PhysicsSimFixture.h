/*
 * Builds the simulator around mWorld in SetUp, makes it current, and takes everything down again
 * in TearDown. Tests make nouns and levels, place objects with Spawn and run frames with Tick.
 * Nouns, levels and assets belong to the fixture and stay valid until the test ends. A derived
 * fixture that overrides SetUp or TearDown must call the ones here, as the simulator exists only
 * between them.
 */
#pragma once
// A client-mode simulator over the test doubles whose physics world is the real one, current
// on this thread, on virtual time; nouns and levels made as test catalog entries.

#include "Core/AxlKernel/time/ClockSource.h"
#include "ai/physics/PhysXObjectData.h"
#include "ai/physics/PhysXWorld.h"
#include "compat/physx/PhysXControl.h"
#include "compat/physx/PhysicsSDK.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

class PhysicsSimFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::physx::ClearFailures();
        compat::physx::ClearCallLog();
        Gameplay::ResetGameplayTuning();
        // Runs under mScope, so wall time starts from the manual clock and not from the machine's.
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime();
        mOwner = new SimTest::cTestObjectManager();
        // The neighbours and the simulator must share one object manager, so this is set before
        // Neighbours() builds the struct from it.
        mNeighbours.mGameWorld.mObjects = mOwner;
        cSimulatorNeighbours neighbours = mNeighbours.Neighbours();
        neighbours.mPhysicsWorld = &mWorld;
        mSim = cGameSimulator::Create(mOwner, 0, true, neighbours);
        cGameSimulator::SetCurrent(mSim);
        // Init is not called here: creating the simulator has to initialise the world it was
        // given.
        ASSERT_NE(mWorld.GetScene(), nullptr);
    }
    void TearDown() override
    {
        // The simulator goes first, while the assets its objects were made from still exist;
        // mWorld, a member, outlives both.
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
    }

    // One frame of ms of virtual time, ticked by the simulator.
    void Tick(uint64_t ms)
    {
        // The order matters: the clock moves, then wall time reads it, then the simulator ticks on
        // the new time.
        mClock.AdvanceMilliseconds(ms);
        Gameplay::AdvanceWallTime();
        mSim->Tick(false, 0);
    }
    // A noun whose box runs from lo to hi (origin at the object's position).
    OV::Noun& NewNoun(OV::cOVVector3 lo, OV::cOVVector3 hi, int32_t physicsType)
    {
        // The deque keeps references valid as more nouns are added; the assets and the caller hold
        // on to this one.
        OV::Noun& noun = mNouns.emplace_back();
        noun.mBbox.mMin = lo;
        noun.mBbox.mMax = hi;
        noun.mPhysicsType = physicsType;
        noun.mDensity = 10.0f;
        return noun;
    }
    OV::cAsset* AssetOf(OV::Noun& noun, const char* name = "Thing.Noun")
    {
        mAssets.push_back(SimTest::NewTestAsset(name, &noun));
        return mAssets.back();
    }
    // An object of the noun at a position with its physics record and actor.
    cGameObject* Spawn(OV::Noun& noun, float x, float y, float z, bool withActor = true)
    {
        // Each call makes a new asset, so several objects can share one noun. With withActor false
        // the object gets neither record nor actor from here, which leaves it to the test or to
        // the simulator's activation. The result is null when the manager makes no object.
        Gameplay::cObjectCreateRequest request;
        request.mNoun = AssetOf(noun);
        request.mPosition[0] = x;
        request.mPosition[1] = y;
        request.mPosition[2] = z;
        cGameObject* object = mOwner->CreateObject(request);
        if (object != nullptr && withActor)
        {
            // Must precede CreateActorForObject, which builds the actor for an object that already
            // has its physics record.
            mWorld.AddPhysicsData(*object, uint32_t(noun.mPhysicsType), noun.mPhysicsKeyKey, noun.mDensity);
            mWorld.CreateActorForObject(*object);
        }
        return object;
    }
    OV::cPhysXObjectData* DataOf(const cGameObject& object)
    {
        // An unchecked downcast, right only for data made by a cPhysXWorld. Null stays null.
        return static_cast<OV::cPhysXObjectData*>(object.mPhysXObjectData);
    }
    OV::cAsset* NewLevel(const Zo::ResourceKey& physicsMesh)
    {
        OV::Level& level = mLevels.emplace_back();
        level.mPhysicsMeshKey = physicsMesh;
        mAssets.push_back(SimTest::NewTestAsset("Test.Level", &level));
        return mAssets.back();
    }

    // Declared before mScope, which refers to it, and so destroyed after it. Both come before
    // mWorld, so virtual time lasts for the world's whole life.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    SimTest::cTestNeighbours mNeighbours;
    SimTest::cTestObjectManager* mOwner = nullptr;
    OV::cPhysXWorld mWorld;
    cGameSimulator* mSim = nullptr;
    std::deque<OV::Noun> mNouns;
    std::deque<OV::Level> mLevels;
    std::vector<OV::cAsset*> mAssets;
};
