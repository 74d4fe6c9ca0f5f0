#include "client/game/GameDataStart.h"

#include "app/kernel/AppLog.h"
#include "gameplay/rules/GameplayRulesData.h"
#include "data/descriptors/TypeRegistry.h"
#include "lua/LuaDefinitionScripts.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/globaldata/GlobalDataPackages.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/FlashScreenServices.h"

namespace {

bool sGlobalDataStarted = false;
bool sCatalogOwned = false;

} // namespace

void StartGameData(const std::u16string& dataFolder)
{
    static const bool sTypesReady = (OV::InitTypeDescriptors(), true);
    (void)sTypesReady;
    if (!OV::AssetCatalog::IsRunning() && !dataFolder.empty())
    {
        OV::AssetCatalog::Options options;
        options.mRoot = dataFolder;
        if (options.mRoot.back() != u'/' && options.mRoot.back() != u'\\')
            options.mRoot += u'/';
        OV::AssetCatalog::Init(options);
        sCatalogOwned = OV::AssetCatalog::IsRunning();
        AppLog(sCatalogOwned ? "asset catalog: started" : "asset catalog: could not be started");
    }
    if (sGlobalDataStarted)
        return;
    // The client loads no server packages.
    OV::TarnGlobalData::Init(false, LuaDefinitionScriptFactory());
    sGlobalDataStarted = true;
    AppLog("global game data: started, %zu ability definitions", OV::TarnGlobalData::AbilityCount());
    // The screens' gameplay rules (experience levels among them) answer from the data loaded.
    if (!gFlashScreenServices.mGameplay)
        gFlashScreenServices.mGameplay = &Gameplay::GameplayRulesData();
}

void StopGameData()
{
    // The global data's packages go while the resource manager still runs; a later start
    // opens them again.
    if (gFlashScreenServices.mGameplay == &Gameplay::GameplayRulesData())
        gFlashScreenServices.mGameplay = nullptr;
    if (sGlobalDataStarted)
    {
        OV::GlobalDataPackages::CloseAll();
        sGlobalDataStarted = false;
    }
    if (!sCatalogOwned)
        return;
    sCatalogOwned = false;
    OV::AssetCatalog::Shutdown();
    AppLog("asset catalog: shut down");
}
