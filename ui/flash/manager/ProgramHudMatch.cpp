/*
 * Gives the HUD its view of the match and passes the HUD's requests on to the game. The lookups in
 * the unnamed namespace fetch the client, local player, simulator and viewer anew on each call,
 * and where a link in that chain is missing, queries fall back to a neutral value or false. The
 * player, loot and overhead-bar queries start from an index or handle, find the simulator's object
 * and copy its fields into the caller's struct. Names, fades, window size and display options come
 * from neighbouring services, which may also be absent.
 */
#include "ui/flash/manager/ProgramHudMatch.h"
#include "ui/flash/manager/LogOnce.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "client/account/TarnAccountCatalogs.h"
#include "client/game/GameClient.h"
#include "data/descriptors/tables/LootParts.h"
#include "editor/mode/IInventoryManager.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/LootItem.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/objects/IGameGraphics.h"
#include "graphics/world/IViewer.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/CrystalGrid.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/manager/GameUI.h"
#include "ui/flash/manager/texts/LootTexts.h"
#include "ui/windows/IUILayouts.h"

namespace {

cGameClient* Client() { return cGameClient::Get(); }

cSimPlayer* Local()
{
    cGameClient* client = Client();
    return client ? client->GetLocalPlayer() : nullptr;
}

cGameSimulator* Simulator()
{
    cGameClient* client = Client();
    return client ? client->GetSimulator() : nullptr;
}

// Viewer 0 serves both GetCameraAxes and ProjectPoint, so camera axes and projected points belong
// to the same view.
IViewer* Viewer()
{
    auto* renderer = static_cast<cRenderer*>(GetRenderer());
    return renderer ? renderer->GetViewer(0) : nullptr;
}

} // namespace

// Fills out only when there is a local player; on false the caller's struct keeps its old
// contents.
bool cProgramHudMatch::GetLocalStatus(cHudLocalStatus& out)
{
    const cSimPlayer* player = Local();
    if (!player)
        return false;
    out.mOverdrive = player->GetEnergyPoints();
    out.mOverdriveActive = player->GetOverdriveState();
    out.mOverdriveLocked = player->mbLockedOverdrive;
    out.mLevel = player->mAvatarLevel;
    out.mXPFraction = player->GetAvatarLevelProgress();
    out.mLevelProgress = int32_t(player->mChainProgression);
    out.mTeam = player->mTeam;
    out.mIndex = player->mPlayerIndex;
    return true;
}

bool cProgramHudMatch::CanOverdrive()
{
    const cSimPlayer* player = Local();
    return player && player->CanUseOverdrive();
}

void cProgramHudMatch::RequestOverdrive()
{
    LogOnce(mOverdriveLogged, "game UI: the HUD's overdrive request: absent, skipped (no overdrive request of the client yet)");
}

bool cProgramHudMatch::GetCreaturePosition(float position[3])
{
    cGameClient* client = Client();
    return client && client->GetTelemetryPlayerPosition(position[0], position[1], position[2]);
}

// Returns 0 both without a client and when the client reports no game type, so a caller cannot
// tell these from a reported type of 0.
int32_t cProgramHudMatch::GetGameMode()
{
    int32_t type = 0;
    cGameClient* client = Client();
    return client && client->GetOnlineGameType(type) ? type : 0;
}

// Returns -1 when there is no client or no state machine.
int32_t cProgramHudMatch::GetCurrentState()
{
    cGameClient* client = Client();
    cStateMachine* machine = client ? client->GetStateMachine() : nullptr;
    return machine ? machine->GetCurrentId() : -1;
}

// Only hands the id to the state machine as its next state; the id is not checked here, and
// without a machine the request is dropped.
void cProgramHudMatch::RequestState(int32_t state)
{
    cGameClient* client = Client();
    if (cStateMachine* machine = client ? client->GetStateMachine() : nullptr)
        machine->SetNextState(state);
}

int64_t cProgramHudMatch::GetElapsedMs()
{
    cGameSimulator* simulator = Simulator();
    return simulator ? int64_t(simulator->GetTimeMs64()) : 0;
}

// Converts the simulator's own frame length, so 20 ms gives 0.02. Unlike
// cProgramHudGame::GetSimFrameSeconds it keeps no time mark, so calling it repeatedly does not
// change the answer.
double cProgramHudMatch::GetFrameSeconds()
{
    cGameSimulator* simulator = Simulator();
    return simulator ? double(simulator->GetFrameMs()) * 0.001 : 0.0;
}

void cProgramHudMatch::SendClientCommand(int32_t command, float value) { SendPlayerStatus(uint32_t(command), value); }

void cProgramHudMatch::GetCrystalUnlocks(int32_t& unlocked, bool& diagonal)
{
    // Both outputs are set first, so that without a client or catalogs the caller reads 0 and
    // false, not leftovers.
    unlocked = 0;
    diagonal = false;
    cGameClient* client = Client();
    if (cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr)
    {
        unlocked = catalogs->mAccount.mUnlockCatalysts;
        diagonal = catalogs->mAccount.mUnlockDiagonalCatalysts != 0;
    }
}

bool cProgramHudMatch::GetCrystalSlot(int32_t slot, double& displayValue)
{
    const cSimPlayer* player = Local();
    const OV::tarnCrystal* crystal = nullptr;
    // The slot read can succeed and still leave the crystal null, so both are tested; displayValue
    // is untouched on false.
    if (!player || !player->GetCrystalSlot(slot, &crystal) || !crystal)
        return false;
    // The value shown is a colour number worked out from the crystal's noun, not an amount.
    displayValue = double(CrystalColour(crystal->mTarnCrystal_crystalNoun.Offset()));
    return true;
}

// Answers only whether the catalog holds the asset; secondValue is 0 whether it is found or not.
bool cProgramHudMatch::FindCrystalAsset(uint32_t assetId, double& secondValue)
{
    secondValue = 0.0;
    return OV::AssetCatalog::FindAsset(assetId) != nullptr;
}

// The leading :: is needed to reach the free function of the same name instead of recursing into
// this method.
bool cProgramHudMatch::IsGameServerConnected() { return ::IsGameServerConnected(); }

bool cProgramHudMatch::SendToGameServer(uint32_t family, const uint8_t* bytes, uint32_t count)
{
    return SendFamilyMessage(family, bytes, count);
}

void cProgramHudMatch::GetPlayerIndices(std::vector<uint8_t>& out)
{
    // Cleared before the simulator check, so a caller without a running game gets an empty list
    // instead of the previous one.
    out.clear();
    cGameSimulator* simulator = Simulator();
    if (!simulator)
        return;
    // Player indices are bytes, so 256 entries have room for each distinct value from 0 to 255.
    uint8_t indices[256];
    const uint32_t count = simulator->ListPlayerIndices(indices, uint32_t(sizeof indices), false);
    out.assign(indices, indices + count);
}

bool cProgramHudMatch::GetPlayer(uint8_t index, cHudPlayer& out)
{
    cGameSimulator* simulator = Simulator();
    const cSimPlayer* player = simulator ? simulator->FindPlayer(index) : nullptr;
    if (!player)
        return false;
    // The reset matters for mDeckCount, which is only counted up below: a reused struct would
    // otherwise keep adding to its old count.
    out = cHudPlayer();
    out.mIndex = index;
    out.mTeam = player->mTeam;
    out.mOnlineId = player->mPlayerOnlineId;
    out.mHasLivingCreature = player->CountLivingDeckCreatures() > 0;
    out.mProgress = player->mStatusProgress;
    // Assets and vitals are copied for each slot, filled or not, while mDeckCount counts just the
    // filled ones. With only slot 1 filled the count is 1 but the data sits at index 1, so the
    // count must not be used as a bound for the arrays.
    for (int32_t j = 0; j < cHudPlayer::kDeck; ++j)
    {
        out.mSharedAssets[j] = player->GetDeckCreatureAssetId(j);
        if (player->HasDeckCreature(j))
            ++out.mDeckCount;
        out.mHealth[j] = player->GetDeckCreatureHealth(j);
        out.mMaxHealth[j] = player->GetDeckCreatureMaxHealth(j);
        out.mMana[j] = player->GetDeckCreatureMana(j);
        out.mMaxMana[j] = player->GetDeckCreatureMaxMana(j);
    }
    return true;
}

// A null and an empty user name both count as unknown: the method returns false and name keeps its
// old value, so the caller can supply its own fallback.
bool cProgramHudMatch::GetPlayerName(uint64_t onlineId, std::string& name)
{
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    const char* text = platform ? platform->GetUserName(onlineId) : nullptr;
    if (!text || !*text)
        return false;
    name = text;
    return true;
}

bool cProgramHudMatch::GetReplayPlayerName(uint64_t onlineId, std::string& name)
{
    cGameClient* client = Client();
    // The replay is asked for a name only while one is attached; otherwise this ends like an
    // unknown name.
    const char* text = client && client->IsReplayAttached() ? client->GetReplayPlayerName(onlineId) : nullptr;
    if (!text || !*text)
        return false;
    name = text;
    return true;
}

bool cProgramHudMatch::LookupSharedAssetKey(uint64_t assetId, Zo::ResourceKey& key)
{
    cGameClient* client = Client();
    return client && client->LookupSharedAssetKey(assetId, key);
}

// Without the online service the answer is 0, which looks the same as a local player at index 0.
uint8_t cProgramHudMatch::GetGameplayIndex()
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    return online ? online->GetLocalPlayerIndex() : 0;
}

// Follows the handle to the object, its loot data and the part asset, then composes the name from
// a loot record. A failure at any of these steps returns false; as out may already have been reset
// by then, use it only on true.
bool cProgramHudMatch::GetLootItem(uint32_t handle, cHudLootItem& out)
{
    cGameSimulator* simulator = Simulator();
    cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    if (!object || !object->mLootData)
        return false;
    const Gameplay::LootItem item = Gameplay::ReadLootItem(*static_cast<OV::cLootData*>(object->mLootData));
    // An unset part reference leaves partAsset null, and the reader built on it is tested before
    // partAsset->mId is read below.
    OV::cAsset* partAsset = item.rigblockAsset ? OV::AssetCatalog::AssetAt(item.rigblockAsset.Offset()) : nullptr;
    OV::tAssetReader<OV::LootRigblock> part(partAsset);
    if (!part.Get())
        return false;
    cLootRecord record;
    record.mLootId = item.id;
    record.mPartAssetId = partAsset->mId;
    // The suffix goes in slot 0 and the prefixes in 1 and 2. GetLootName of the web bridge also
    // puts its single modifier in slot 0, so the order must stay the same in both.
    record.mModifierAssetIds[0] = item.suffixAssetId;
    record.mModifierAssetIds[1] = item.prefixAssetId1;
    record.mModifierAssetIds[2] = item.prefixAssetId2;
    record.mLevel = item.itemLevel;
    record.mRarity = item.rarity;
    out = cHudLootItem();
    if (!ComposeLootName(out.mName, record, true, false))
        return false;
    // The icon is optional: a part without one still succeeds, with mIcon left at its reset value.
    if (const char* icon = part.Get()->mRigblockPngKey.Get())
        out.mIcon = icon;
    out.mFirstMask = part.Get()->mClassMask;
    out.mSecondMask = part.Get()->mScienceMask;
    out.mRarity = item.rarity;
    return true;
}

void cProgramHudMatch::LogTelemetry(const char* name, const std::string& data)
{
    // Empty data is passed as null, not as an empty string, the same way closeWindow of the web
    // bridge reports an event without data.
    LogScreenTelemetry(name, data.empty() ? nullptr : data.c_str());
}

void cProgramHudMatch::DisplayTextAlert(const std::u16string& text, int32_t kind)
{
    if (cGameUI* ui = cGameUI::Get())
        ui->DisplayTextAlert(text, kind);
}

void cProgramHudMatch::StartFadeOut(float seconds)
{
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->StartScreenFade(IGameGraphics::kFadeOut, seconds);
}

// Without graphics the fade counts as finished. StartFadeOut does nothing in that case, so code
// waiting for the fade would otherwise never get past it.
bool cProgramHudMatch::IsFadeFinished()
{
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    return !graphics || graphics->IsFadeFinished();
}

int32_t cProgramHudMatch::GetDisplaySetting(const char* name)
{
    ConfigManager* config = GetConfigManager();
    // Options are found by a hash of the name that ignores case, so two spellings differing only
    // in case read the same option. Without a config manager the answer is 0.
    return config ? config->GetOption(Zo::StdC::FNV1HashString8NoCase(name)) : 0;
}

bool cProgramHudMatch::GetCameraAxes(float eye[3], float forward[3], float up[3], float right[3])
{
    IViewer* viewer = Viewer();
    if (!viewer)
        return false;
    viewer->GetAxes(eye, forward, up, right);
    return true;
}

void cProgramHudMatch::ProjectPoint(const float point[3], float out[3])
{
    // Zeroed first so that out is defined even without a viewer; three zeros therefore need not be
    // a real projection.
    out[0] = out[1] = out[2] = 0.0f;
    if (IViewer* viewer = Viewer())
        viewer->ProjectPoint(point, out);
}

bool cProgramHudMatch::GetScreenSize(float& width, float& height)
{
    IUILayouts* layouts = gNeighbourServices.mUILayouts;
    // The window layer has priority; the Flash display size is asked for only when that layer is
    // absent or gives no answer.
    if (layouts && layouts->GetMainWindowSize(width, height))
        return true;
    // Without the window layer's answer, the display the Flash UI draws on (the back buffer,
    // whose pixels the overhead bars are placed in).
    cGameUI* ui = cGameUI::Get();
    const cFlashUI* flash = ui ? ui->GetFlashUI() : nullptr;
    // Starting from 0 lets the one check below cover a missing Flash UI as well as a display that
    // has no size yet.
    int32_t w = 0, h = 0;
    if (flash)
        flash->GetDisplaySize(w, h);
    if (w <= 0 || h <= 0)
        return false;
    width = float(w);
    height = float(h);
    return true;
}

// Handle 0 means no object and is not looked up. Once an object is found the method always
// succeeds, and the flags in out tell the caller what kind of object it is.
bool cProgramHudMatch::GetBarObject(uint32_t handle, cHudBarObject& out)
{
    cGameSimulator* simulator = Simulator();
    cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    if (!object)
        return false;
    out = cHudBarObject();
    const cSimPlayer* local = Local();
    out.mHasGraphics = object->mGraphicsHandle != 0;
    out.mCombatantByte = object->mCombatantData != nullptr;
    // Both flags rest on the same test, the presence of combatant data.
    out.mQualifies = out.mCombatantByte;
    out.mPlayerControlled = object->IsPlayerControlled();
    out.mIsLocalCreature = local && local->mCurrentCreatureId == handle;
    // The player record is looked up only for player-controlled objects, so the mPlayerIdx of any
    // other object cannot attach a player to it. The simulator needs no new check, since the
    // object was found through it.
    const cSimPlayer* owner = out.mPlayerControlled ? simulator->FindPlayer(object->mPlayerIdx) : nullptr;
    out.mHasPlayerRecord = owner != nullptr;
    // The test for an owner comes first because two null pointers compare equal: without it, an
    // ownerless object would count as the local player's whenever there is no local player.
    out.mIsLocalPlayer = owner && owner == local;
    out.mOnlineId = owner ? owner->mPlayerOnlineId : 0;
    out.mTeam = object->mTeam;
    out.mHasNpcData = object->mNpcClass != nullptr;
    out.mHealth = Gameplay::GetHitPoints(object);
    out.mMaxHealth = Gameplay::GetMaxHitPoints(object);
    out.mManaFraction = Gameplay::GetManaFraction(object);
    out.mFootprintRadius = Gameplay::GetObjectFootprintRadius(*object);
    // This point lies on the object itself and has not been through ProjectPoint.
    const OV::cOVVector3 top = Gameplay::GetObjectTopPoint(*object);
    out.mOverheadPoint[0] = top.x;
    out.mOverheadPoint[1] = top.y;
    out.mOverheadPoint[2] = top.z;
    return true;
}
