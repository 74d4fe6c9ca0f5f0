#include "client/game/GameClientStart.h"

#include "client/game/GameClient.h"
#include "client/game/GameDataStart.h"
#include "client/input/TriggerSetManager.h"

#include "app/kernel/IAppFramework.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/AppLog.h"
#include "app/shell/states/StateMachine.h"

namespace {

// The game's input triggers while no game UI brings its own: one manager, published as the
// current one, with the game's trigger file in one set.
constexpr const char* kGameTriggerFile = "GameTriggers";
constexpr int32_t kConfigDatabasePriority = 1;
cTriggerSetManager* sTriggers = nullptr;
uint32_t sGameTriggerSet = 0;
// The data folder's Config folder as loose data files (its file names give group and
// instance, its DDFMap.txt the types), registered while the triggers run when the resource
// manager had no trigger file of its own.
DatabaseDirectoryFiles* sConfigFiles = nullptr;

bool OpenConfigFiles(const std::u16string& dataFolder)
{
    ResourceManager* resources = ResourceManager::Get();
    if (!resources || dataFolder.empty())
        return false;
    std::u16string folder = dataFolder;
    if (folder.back() != u'/' && folder.back() != u'\\')
        folder += u'/';
    auto* files = new DatabaseDirectoryFiles((folder + u"Config").c_str()); // one reference
    if (!files->Init() || !files->Open(1, 6, false) || !resources->RegisterDatabase(true, files, kConfigDatabasePriority))
    {
        files->Release();
        return false;
    }
    sConfigFiles = files;
    return true;
}

void CloseConfigFiles()
{
    if (!sConfigFiles)
        return;
    if (ResourceManager* resources = ResourceManager::Get())
        resources->RegisterDatabase(false, sConfigFiles, kConfigDatabasePriority);
    sConfigFiles->Close();
    sConfigFiles->Release();
    sConfigFiles = nullptr;
}

void StartGameTriggers(const std::u16string& dataFolder)
{
    if (sTriggers || cTriggerSetManager::GetCurrent())
        return;
    sTriggers = cTriggerSetManager::Create();
    if (!sTriggers)
    {
        AppLog("trigger sets: the manager could not be made");
        return;
    }
    cTriggerSetManager::SetCurrent(sTriggers);
    sGameTriggerSet = sTriggers->CreateTriggerSet();
    bool loaded = sGameTriggerSet && sTriggers->LoadTriggerSet(sGameTriggerSet, kGameTriggerFile);
    if (!loaded && sGameTriggerSet && OpenConfigFiles(dataFolder))
        loaded = sTriggers->LoadTriggerSet(sGameTriggerSet, kGameTriggerFile);
    if (loaded)
        AppLog("trigger sets: started, the game's triggers loaded from %s", kGameTriggerFile);
    else
        AppLog("trigger sets: started, the game's trigger file %s could not be read", kGameTriggerFile);
}

void StopGameTriggers()
{
    if (!sTriggers)
        return;
    if (cTriggerSetManager::GetCurrent() == sTriggers)
        cTriggerSetManager::SetCurrent(nullptr);
    sTriggers->DestroyTriggerSet(sGameTriggerSet);
    delete sTriggers;
    sTriggers = nullptr;
    CloseConfigFiles();
    AppLog("trigger sets: shut down");
}

} // namespace

bool StartGameClient()
{
    if (cGameClient::Get())
        return true;
    // The game data the simulator and the client scripts read.
    const IAppFramework* framework = AppFrameworkInterface();
    const std::u16string dataFolder = framework ? framework->DataFolder() : std::u16string();
    StartGameData(dataFolder);
    StartGameTriggers(dataFolder);
    cGameClient* client = cGameClient::Create();
    if (!client)
    {
        AppLog("GameClient: the game client could not be started");
        return false;
    }
    cGameClient::SetCurrent(client);
    AppLog("GameClient: the game client started");
    if (IClientStateMachine* machine = client->GetClientStateMachine())
        machine->Start();
    return true;
}

void StopGameClient()
{
    cGameClient* client = cGameClient::Get();
    if (!client)
        return;
    cGameClient::Destroy(client);
    cGameClient::SetCurrent(nullptr);
    AppLog("GameClient: the game client stopped");
    StopGameTriggers();
    StopGameData();
}
