#pragma once
// A client simulator whose path-finding system carries a navigation space (the kit started, the
// navigation hooks installed, the object-level navigation its neighbour), and walkers with locomotion that get their movers through the
// system's callbacks.

#include "ai/navigation/MoverSettings.h"
#include "ai/navigation/ObjectNavigation.h"
#include "ai/navigation/SimulatorNavigation.h"
#include "compat/navpower/tests/NavTestGeometry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/core/TarnAStarSystem.h"

#include <utility>

// Without a record of its own, the space holds the walled floor (a wall over x in [-0.5, 0.5]
// from y = -10 to 6, the doorway above it), layers of radius 0.5 and 1.5.
class SimulatorNavigation : public RulesFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(compat::navpower::SystemCreate({}, nullptr));
        cTarnAStarSystem::SetHooks(&Navigation::GetAStarSystemHooks());
        RulesFixture::SetUp();
        // The simulator again, with the real object-level navigation among its neighbours.
        cGameSimulator::Destroy(mSim);
        mManager = MakeManager();
        mNeighbours.mGameWorld.mObjects = mManager;
        cSimulatorNeighbours neighbours = mNeighbours.Neighbours();
        neighbours.mNavigation = &Navigation::cObjectNavigation::Instance();
        if (mPhysicsWorld)
            neighbours.mPhysicsWorld = mPhysicsWorld;
        mSim = cGameSimulator::Create(mManager, 0, mClientMode, neighbours);
        cGameSimulator::SetCurrent(mSim);
        mNavigation = Navigation::GetCurrentSimulatorNavigation();
        ASSERT_NE(mNavigation, nullptr);
        if (!mWalledFloor)
            return;
        std::string error;
        mRecord = compat::navpower::BuildNavMeshRecord(NavTest::WalledFloor(), {{}, {1.5f, 2, 0.5f, 45, 0.25f, 0.1f}},
                                                       error);
        ASSERT_TRUE(mNavigation->space.LoadRecord(mRecord.data(), mRecord.size())) << error;
    }
    void TearDown() override
    {
        RulesFixture::TearDown();
        cTarnAStarSystem::SetHooks(nullptr);
        compat::navpower::SystemDestroy();
    }
    // A walker of footprint radius about 0.42 (layer 0) with a locomotion component.
    cGameObject* Walker(float x, float y, bool player = false)
    {
        if (!mWalkerNoun)
        {
            OV::Noun* noun = nullptr;
            mWalkerNoun = MakeNoun("Walker.Noun", &noun);
            noun->mBbox.mMin = {-0.3f, -0.3f, 0};
            noun->mBbox.mMax = {0.3f, 0.3f, 2};
            mWalkerTuning = ArenaRecord<OV::LocomotionTuning>();
            *mWalkerTuning = {12.0f, 20.0f, 90.0f};
            noun->mLocomotionTuning.SetOffset(mArena.back());
        }
        cGameObject* object = Spawn(mWalkerNoun);
        object->mPosition = {x, y, 0};
        object->mbPlayerControlled = player;
        object->mbHasCollision = true;
        cLocomotionData::AddToObject(object);
        mSim->GetAStarSystem()->NotifyCollisionAdded(*object);
        return object;
    }
    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            compat::navpower::SimulateSpace(mNavigation->space.Space(), 1.0f / 30);
    }
    // The object's facing as the mover holds it: the game's yaw quaternion (z, w).
    std::pair<float, float> MoverYaw(const cGameObject& object)
    {
        float kit[4] = {}, yaw[4] = {};
        EXPECT_TRUE(compat::navpower::MoverGetRotation(Navigation::ObjectMover(object), kit));
        Navigation::KitRotationToYaw(kit, yaw);
        return {yaw[2], yaw[3]};
    }

    bool mWalledFloor = true;
    Navigation::cSimulatorNavigation* mNavigation = nullptr;
    std::vector<uint8_t> mRecord;
    OV::cAsset* mWalkerNoun = nullptr;
    OV::LocomotionTuning* mWalkerTuning = nullptr;
};

