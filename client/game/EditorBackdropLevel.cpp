/*
 * Makes sure a game client runs for the editor and loads a backdrop level into it. sStartedClient
 * is set only when the editor did the starting, which is how StopEditorGameClient tells that
 * client from one started elsewhere.
 */
#include "client/game/EditorBackdropLevel.h"

#include "client/game/GameClient.h"
#include "client/game/GameClientStart.h"

#include "app/kernel/AppLog.h"
#include "simulator/assets/AssetCatalog.h"

namespace {

// The game client the editor started (null: none, or it is gone).
cGameClient* sStartedClient = nullptr;

} // namespace

bool StartEditorGameClient()
{
    if (cGameClient::Get())
        return true;
    AppLog("editor graphics: no game client runs yet; the editor starts it");
    if (!StartGameClient() || !cGameClient::Get())
    {
        AppLog("editor graphics: the game client could not be started");
        return false;
    }
    sStartedClient = cGameClient::Get();
    return true;
}

bool LoadEditorBackdropLevel(const std::string& levelName)
{
    if (!StartEditorGameClient())
    {
        AppLog("editor graphics: backdrop level \"%s\": no game client runs to load it", levelName.c_str());
        return false;
    }
    // The catalog is searched only while it runs; a stopped catalog ends in the same failure as an
    // unknown name.
    OV::cAsset* level = OV::AssetCatalog::IsRunning() ? OV::AssetCatalog::FindAssetByName(levelName.c_str()) : nullptr;
    if (!level)
    {
        AppLog("editor graphics: backdrop level \"%s\": no such level asset", levelName.c_str());
        return false;
    }
    cGameClient::Get()->StartLevelFromLoading(level);
    AppLog("editor graphics: backdrop level \"%s\" loaded", levelName.c_str());
    return true;
}

void StopEditorGameClient()
{
    cGameClient* started = sStartedClient;
    sStartedClient = nullptr;
    // The remembered pointer is only compared, not followed, because that client may already have
    // been destroyed.
    if (started && cGameClient::Get() == started)
        StopGameClient();
}
