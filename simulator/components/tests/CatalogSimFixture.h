#pragma once
// A client-mode simulator (server mode when mClientMode is cleared before SetUp) over the test
// doubles, with an asset catalog on a scratch root whose XML the test writes, a recording
// message sender, and a loot data component on every new object whose noun name does not
// begin with "NoLoot".

#include "data/descriptors/AssetRef.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "data/descriptors/tables/LootComponent.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/tests/RecordingMessageSender.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/tests/SimFixture.h"

#include <cstring>
#include <string>

class CatalogSimFixture : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        mSim->SetAbilityEvents(&mAbilities);
        SetGameMessageSender(&mSender);
        mOwner->mSetUp = [this](cGameObject& object) {
            if (object.mNoun && std::strncmp(object.mNoun->mName.c_str(), "NoLoot", 6) == 0)
                return;
            cComponentPool* pool = cComponentPool::In(mSim->GetComponentStorage(), OV::kLootDataComponentId);
            object.mLootData = pool ? pool->Alloc() : nullptr;
        };
    }
    void TearDown() override
    {
        SetGameMessageSender(nullptr);
        SimFixture::TearDown();
        OV::AssetCatalog::Shutdown();
    }
    // Starts the catalog once the test's XML files are written, and binds the static
    // references used here (other tests of the program may have taken them off the list).
    void StartCatalog()
    {
        OV::testing::StartCatalog(mRoot);
        for (OV::cAssetRef& reference : OV::gLootRefs)
            reference.JoinPending();
        OV::gCrystalTuningRef.JoinPending();
    }
    OV::cAsset* Asset(const char* name) { return OV::AssetCatalog::BindAssetName(name); }
    static OV::cLootData& Loot(const cGameObject& object) { return *static_cast<OV::cLootData*>(object.mLootData); }

    OV::testing::ScratchRoot mRoot;
    cRecordingMessageSender mSender;
    SimTest::cRecordingAbilityEvents mAbilities;
};
