#pragma once
// A creature for the name placard's tests whose player class names it: the catalog holds
// "Veski.Noun" with the class "Veski.PlayerClass", whose full-name key is string 5 of string
// table 0xA11C, and the application's resource manager serves that table with the text
// "Thornback". Restores the resource manager and shuts the catalog down when it goes.

#include "app/kernel/AppServiceTables.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "ui/flash/host/tests/support/StringTables.h"

class cNamedCreatureClass
{
public:
    static constexpr const char16_t* kClassName = u"Thornback";

    cNamedCreatureClass()
    {
        mRoot.WriteXml("Veski.Noun.xml", "<Noun><playerClassData>Veski.PlayerClass</playerClassData></Noun>");
        mRoot.WriteXml("Veski.PlayerClass.xml",
                       "<PlayerClass><nameLocaleKey>0x0000A11C!0x00000005</nameLocaleKey></PlayerClass>");
        OV::testing::StartCatalog(mRoot, true, true);
        mTables.Add(0xA11C, "0x05 Thornback\n");
        mPrevious = GetResourceManager();
        SetResourceManager(&mTables);
    }
    ~cNamedCreatureClass()
    {
        SetResourceManager(mPrevious);
        OV::AssetCatalog::Shutdown();
    }
    cNamedCreatureClass(const cNamedCreatureClass&) = delete;
    cNamedCreatureClass& operator=(const cNamedCreatureClass&) = delete;

    // The creature's noun asset; its id keys the creature cache.
    OV::cAsset* Creature() const { return OV::AssetCatalog::FindAssetByName("Veski.Noun"); }

private:
    OV::testing::ScratchRoot mRoot;
    cTableManager mTables;
    ResourceManager* mPrevious = nullptr;
};
