#pragma once
// A client-mode simulator with the real object manager over the neighbour doubles, current on
// this thread, on virtual time; nouns made as test assets in the record arena.

#include "Core/AxlKernel/time/ClockSource.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"
#include "gameplay/rules/ObjectManager.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestNeighbours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

class RulesFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        Gameplay::ResetGameplayTuning();
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime();
        OV::AssetCatalog::Init({});
        mManager = MakeManager();
        mNeighbours.mGameWorld.mObjects = mManager;
        cSimulatorNeighbours neighbours = mNeighbours.Neighbours();
        if (mWorld)
            neighbours.mGameWorld = mWorld;
        if (mPhysicsWorld)
            neighbours.mPhysicsWorld = mPhysicsWorld;
        if (mDirector)
            neighbours.mLevelDirector = mDirector;
        mSim = cGameSimulator::Create(mManager, 0, mClientMode, neighbours);
        cGameSimulator::SetCurrent(mSim);
    }
    void TearDown() override
    {
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
        for (OV::cAsset* asset : mAssets)
            asset->mData = nullptr;
        OV::AssetCatalog::Shutdown();
        for (uint32_t offset : mArena)
            OV::cRecordArena::Global().Free(offset);
    }
    virtual Gameplay::cObjectManager* MakeManager() { return new Gameplay::cObjectManager(); }

    void Tick(uint64_t ms)
    {
        mClock.AdvanceMilliseconds(ms);
        Gameplay::AdvanceWallTime();
        mSim->Tick(false, 0);
    }
    // A catalog entry over a record that the fixture keeps.
    template <class T>
    OV::cAsset* MakeAsset(const char* name, T** record = nullptr)
    {
        auto* data = new T;
        std::memset(static_cast<void*>(data), 0, sizeof(T));
        mRecords.emplace_back(data, [](void* p) { delete static_cast<T*>(p); });
        OV::cAsset* asset = OV::AssetCatalog::CreateAsset(name);
        if (!asset)
            return nullptr;
        asset->mData = data;
        asset->mDataOwner = OV::kAssetDataNone;
        mAssets.push_back(asset);
        if (record)
            *record = data;
        return asset;
    }
    OV::cAsset* MakeNoun(const char* name, OV::Noun** record = nullptr) { return MakeAsset<OV::Noun>(name, record); }
    // A zeroed record of T in the record arena (for the slots of markers).
    template <class T>
    T* ArenaRecord()
    {
        const uint32_t offset = OV::cRecordArena::Global().Allocate(sizeof(T));
        mArena.push_back(offset);
        T* record = static_cast<T*>(OV::cRecordArena::Global().Resolve(offset));
        std::memset(static_cast<void*>(record), 0, sizeof(T));
        return record;
    }
    OV::cTarnMarker* Marker(OV::cAsset* noun, uint32_t id)
    {
        OV::cTarnMarker* marker = ArenaRecord<OV::cTarnMarker>();
        marker->mMarkerId = id;
        marker->mScale = 1.0f;
        marker->mVisible = true;
        if (noun)
            marker->mNounDef.SetOffset(OV::AssetCatalog::SlotOf(noun));
        return marker;
    }
    cGameObject* Spawn(OV::cAsset* noun = nullptr)
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = noun;
        return mManager->CreateObject(request);
    }

    bool mClientMode = true;
    Gameplay::IGameWorld* mWorld = nullptr; // set before SetUp: the world in place of the double
    IPhysicsWorld* mPhysicsWorld = nullptr; // set before SetUp: the physics world in place of the double
    ILevelDirector* mDirector = nullptr;    // set before SetUp: the level director in place of the double
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    SimTest::cTestNeighbours mNeighbours;
    Gameplay::cObjectManager* mManager = nullptr;
    cGameSimulator* mSim = nullptr;
    std::vector<std::unique_ptr<void, void (*)(void*)>> mRecords;
    std::vector<OV::cAsset*> mAssets;
    std::vector<uint32_t> mArena;
};
