#pragma once
// The rules fixture over an asset catalog on a scratch root: the test writes its loot assets as
// XML, then starts the catalog, which scans them and binds the loot module's references.

#include "data/descriptors/AssetRef.h"
#include "data/descriptors/tables/LootComponent.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <string>

class LootFixture : public RulesFixture
{
protected:
    void TearDown() override
    {
        RulesFixture::TearDown();
        OV::AssetCatalog::Shutdown();
    }
    void Write(const std::string& name, const std::string& xml) { mRoot.WriteXml(name, xml); }
    void WritePreferences(const std::string& fields)
    {
        Write("_generated/lootpreferences1.lootpreferences.xml", "<LootPreferences>" + fields + "</LootPreferences>");
    }
    void StartCatalog()
    {
        OV::AssetCatalog::Shutdown();
        OV::testing::StartCatalog(mRoot, true, true);
        for (OV::cAssetRef& reference : OV::gLootRefs)
            reference.JoinPending();
    }
    OV::cAsset* Asset(const char* name) { return OV::AssetCatalog::FindAssetByName(name); }

    OV::testing::ScratchRoot mRoot;
};
