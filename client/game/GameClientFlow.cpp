// What the game client does over time: the frame steps, the level's life, replays, the
// creature downloads' timed entries, the idle time-out, leaving and quitting, and opening the
// creature editor.

#include "client/game/GameClient.h"
#include "src/online/GameServerMessageIds.h"
#include "client/game/ReplayObjects.h"
#include "client/game/LevelMarkersets.h"
#include "client/game/LevelModels.h"
#include "client/feedback/ClientFeedback.h"
#include "client/actions/ActionRequests.h"
#include "client/actions/AgentSummary.h"
#include "client/actions/LocalAbilityState.h"
#include "client/audio/SoundCommands.h"

#include "client/cameras/CameraManager.h"
#include "client/cameras/GameCamera.h"
#include "client/cameras/ViewVolume.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/IViewer.h"
#include "gameplay/rules/GameWorld.h"
#include "gameplay/rules/SphereTree.h"
#include "client/game/ClientNeighbours.h"
#include "client/game/EditorSetup.h"
#include "client/telemetry/GameTelemetry.h"
#include "client/cameras/IGameCameraController.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/modes/AppModeManager.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/RecordBytes.h"
#include "app/kernel/NeighbourServices.h"
#include "ui/flash/GameScreenIds.h"
#include "ui/flash/IGameUI.h"
#include "src/online/ChainVoteRecord.h"
#include "app/shell/states/StateMachine.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/SimClock.h"
#include "graphics/objects/IGameGraphics.h"
#include "sharing/ISharedAssetCache.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/replay/IReplayState.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"
#include "src/online/OrvelOnline.h"
#include "src/online/GameStartMessage.h"
#include "src/Message.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

cCameraManager* ModeCameraManager()
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    return modes ? dynamic_cast<cCameraManager*>(modes->GetCameraManager()) : nullptr;
}

// The game UI's screen where the player confirms quitting.
constexpr int32_t kQuitConfirmationScreen = 5;
// Without a viewer or a field of view of its own the view volume takes a wide one, so that the
// activation reaches at least what any viewer shows.
constexpr float kActivationFieldOfView = 90.0f;
constexpr float kActivationAspect = 2.0f;
constexpr float kLocalCreatureSphereRadius = 20.0f;

// The game graphics hub's per-view update (its view-dependent effects and level instances)
// belongs to the hub, which has none yet: the call is skipped, said once.
void SkipGraphicsViewUpdate()
{
    static bool said = false;
    if (!said)
        AppLog("GameClient: game graphics per-view update: absent, skipped (the game graphics hub has none yet)");
    said = true;
}

// The level's music: the sound whose id is the instance of the level record's music key; 0 for
// none (or a level without its record).
uint32_t LevelMusicSound(OV::cAsset* level)
{
    OV::tAssetReader<OV::Level> reader(level);
    return reader.Get() ? reader.Get()->mMusicKey.mInstance : 0;
}

// Stops the level's sound on the voice, if any, and clears the voice.
void StopLevelSound(uint32_t& voice)
{
    if (voice != 0)
        nAudio::StopSound(voice, 0);
    voice = 0;
}

// Reads every asset the level's marker sets name, so that all are loaded before play.
void PreloadLevel(OV::cAsset* level)
{
    for (OV::cAsset* set : LevelMarkersets(level))
    {
        if (!AssetHasSuffix(set, ".Markerset"))
            continue;
        OV::tAssetReader<OV::Markerset> reader(set);
        const OV::Markerset* record = reader.Get();
        const OV::cTarnMarker* markers = record ? record->mMarkers.Get() : nullptr;
        for (uint32_t m = 0; markers && m < record->mMarkersCount; ++m)
            if (OV::cAsset* noun = OV::AssetCatalog::AssetAt(markers[m].mNounDef.Offset()))
            {
                OV::cAssetLock lock;
                noun->LockForRead(lock);
                lock.Release();
            }
    }
}

bool IsInGameState(int32_t state)
{
    return (state >= 5 && state <= 8) || (state >= 10 && state <= 12) || (state >= 14 && state <= 19);
}

} // namespace

// Frame steps.

void cGameClient::UpdateFrame(uint8_t)
{
    if (mReplay)
        mReplay->FeedPendingMessages();
    if (mActionRequests)
        mActionRequests->PumpActionRequests();
    const uint8_t local = GetLocalPlayerIndex();
    if (mSimulator)
        mSimulator->Tick(mReplay != nullptr, local, &cActionRequests::OnSimulatorAction);
    cAgentSummary::UpdateAll();
    UpdateCamera();
}

void cGameClient::UpdateCamera()
{
    // One camera update a frame, through the mode's camera manager (its current controller is
    // the game camera while a level plays), with the frame's global time step in whole
    // milliseconds.
    cCameraManager* cameras = ModeCameraManager();
    if (cameras)
        cameras->Update(uint32_t(Gameplay::GetGlobalTimeSeconds() * 1000.0f));
    UpdateWorldActivation(cameras);
}

void cGameClient::UpdateWorldActivation(cCameraManager* cameras)
{
    auto* world = mSimulator ? dynamic_cast<Gameplay::cGameWorld*>(mSimulator->GetGameWorld()) : nullptr;
    if (!world)
        return;
    world->UpdateMovedObjects();
    if (mLevelModels)
        mLevelModels->Update(*mSimulator);
    // The view volume of the mode's viewer; without one that has a camera, the game camera's.
    Gameplay::SphereTreePlane planes[6];
    IViewer* viewer = cameras ? cameras->GetViewer() : nullptr;
    Matrix4 viewProjection;
    if (viewer && viewer->GetViewProjection(viewProjection))
        ViewVolumeFromMatrix(viewProjection, planes);
    else
    {
        auto* camera = cameras ? dynamic_cast<cGameCamera*>(cameras->GetControllerById(kGameCameraId)) : nullptr;
        if (!camera)
            return; // no view, no activation pass
        const float fov = camera->GetCameraFOV() > 0.0f ? camera->GetCameraFOV() : kActivationFieldOfView;
        BuildViewVolume(camera->GetTransform(), fov, kActivationAspect, camera->NearClip().mCurrent,
                        camera->GetFarClip(), planes);
    }
    if (viewer)
        SkipGraphicsViewUpdate();
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    if (const cGameObject* creature = GetLocalPlayerObject())
    {
        centre[0] = creature->mPosition.x, centre[1] = creature->mPosition.y, centre[2] = creature->mPosition.z;
        radius = kLocalCreatureSphereRadius;
    }
    world->UpdateActivation(planes, centre, radius);
}

void cGameClient::UpdateVisibleSet()
{
    UpdateWorldActivation(ModeCameraManager());
}

int32_t cGameClient::ComputePresenceStatus() const
{
    const int32_t state = mStateMachine ? mStateMachine->GetCurrentId() : kStateNone;
    if (state == kStateBoot || state == kStateLogin || state == kStateNone)
        return -1;
    if (state == kStateSpaceship)
        return mPlanetScreenMode == 1 ? 3 : mPlanetScreenMode == 2 ? 4 : 2;
    if (state == kStateEditor)
        return 7;
    if (IsInGameState(state))
    {
        if (mMatchJoinState != kGamePhaseInGame)
            return -1;
        return mJoinedGameType == 2 ? 5 : mJoinedGameType == 3 ? 6 : 2;
    }
    return 2;
}

void cGameClient::UpdateAfterStates()
{
    if (mPartyManager)
        mPartyManager->Update(Gameplay::GetGlobalTimeSeconds());
    cAccountServices services;
    services.mWeb = gNeighbourServices.mWebServices;
    services.mGraphics = gNeighbourServices.mGameGraphics;
    services.mBlockData = gNeighbourServices.mBlockData;
    mCatalogs.UpdateCreatureModelRequests(services);

    const int32_t status = ComputePresenceStatus();
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    if (status >= 0 && platform)
    {
        int32_t current = 0;
        int32_t partySize = 0;
        const int32_t members = mPartyManager ? mPartyManager->GetPartySize() : 1;
        if (!platform->GetOwnPresence(current, partySize) || current != status || partySize != members)
            platform->SetOwnPresence(status, members, mCatalogs.mAccount.mXp,
                                     uint16_t(mCatalogs.mAccount.mChainProgression));
    }
    TelemetryUpdate();
    CheckIdle();
}

// The level's life.

void cGameClient::LoadLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh)
{
    mLoadingLevel = true;
    PreloadLevel(level);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->LoadLevelGraphics(level);
    if (mSimulator)
        mSimulator->LoadLevel(level, uint64_t(seedHigh) << 32 | seedLow);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->BuildLevelInstances(level);
    mLoadingLevel = false;
}

void cGameClient::StartLevelFromLoading(OV::cAsset* level)
{
    LoadLevel(level, 0, 0);
    LevelReady();
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetScreenEffect(IGameGraphics::kScreenEffectScreenClear, false);
}

void cGameClient::StartLevel(OV::cAsset* level, int32_t first, int32_t second)
{
    LoadLevel(level, uint32_t(first), uint32_t(second));
    LevelReady();
}

void cGameClient::LevelReady()
{
    if (mSimulator)
        mSimulator->BeginPlay(nullptr, 0, 0);
    mReadySent = false;
    if (cGameClient::Get() == this)
        gNeighbourServices.mLevelClient = GetLevelClient();
    // The level's music on a new voice of the game audio; without a sound system the voice
    // stays 0.
    StopLevelSound(mLevelAmbienceVoice);
    if (const uint32_t sound = LevelMusicSound(mSimulator ? mSimulator->GetLevelAsset() : nullptr))
    {
        mLevelAmbienceVoice = nAudio::NewVoice();
        if (mLevelAmbienceVoice != 0)
            nAudio::StartSound(mLevelAmbienceVoice, sound);
    }
}

void cGameClient::EndLevel()
{
    if (gNeighbourServices.mLevelClient == GetLevelClient())
        gNeighbourServices.mLevelClient = nullptr;
    OV::cAsset* level = mSimulator ? mSimulator->GetLevelAsset() : nullptr;
    if (level && !std::strstr(level->mName.c_str(), "Editor"))
        TelemetryLogEvent("TARN_LEVEL_END");
    if (mSimulator)
        mSimulator->EndLevel(true);
    if (mLocalAbilityState)
        mLocalAbilityState->Reset();
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->EndLevelGraphics();
    StopLevelSound(mLevelAmbienceVoice);
    if (nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get())
        online->ClearReceivedObjects();
    mReadySent = false;
}

void cGameClient::StopLevelSimulation()
{
    if (gNeighbourServices.mLevelClient == GetLevelClient())
        gNeighbourServices.mLevelClient = nullptr;
    if (mSimulator)
        mSimulator->EndLevel(true);
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->ReleaseLevelInstances();
    StopLevelSound(mLevelAmbienceVoice);
}

void cGameClient::AdvanceClockOnly()
{
    if (mSimulator)
        mSimulator->UpdateClock();
    UpdateCamera();
}

void cGameClient::RunGameStart()
{
    std::vector<std::string> names;
    for (OV::cAsset* set : LevelMarkersets(mSimulator ? mSimulator->GetLevelAsset() : nullptr))
        names.push_back(set->mName.c_str());
    SendLevelStartTelemetry(*this, names);
}

// Timed entries of the creature downloads. The countdowns run on the global clock's time since
// the previous update (the time of the update that found the map empty counts from the first
// entry's arrival).

void cGameClient::AddTimedEntry(uint64_t contentId)
{
    if (mTimedEntries.empty())
        mTimedEntriesStampMs = Gameplay::GetGlobalTimeMs64();
    mTimedEntries[contentId] = kTimedEntrySeconds;
}

void cGameClient::RemoveTimedEntry(uint64_t contentId)
{
    mTimedEntries.erase(contentId);
}

bool cGameClient::HasTimedEntry(uint64_t contentId) const
{
    return mTimedEntries.count(contentId) != 0;
}

int32_t cGameClient::UpdateTimedEntries()
{
    if (mTimedEntries.empty())
        return 2;
    const uint64_t now = Gameplay::GetGlobalTimeMs64();
    const float elapsed = now > mTimedEntriesStampMs ? float(now - mTimedEntriesStampMs) * 0.001f : 0.0f;
    mTimedEntriesStampMs = now;
    ISharedAssetCache* cache = gClientNeighbours.mSharedAssets;
    bool missing = false;
    for (auto entry = mTimedEntries.begin(); entry != mTimedEntries.end();)
    {
        entry->second -= elapsed;
        const bool pending = cache && cache->IsPending(entry->first);
        if (pending && entry->second > 0.0f)
        {
            ++entry;
            continue;
        }
        if (!cache || !cache->Lookup(entry->first, nullptr))
            missing = true;
        entry = mTimedEntries.erase(entry);
    }
    if (missing)
        return 1;
    return mTimedEntries.empty() ? 2 : 0;
}

// Idle time-out.

void cGameClient::ResetIdleDeadline()
{
    const uint32_t minutes = AppPropertyList().GetUInt32(kIdlePropertyId);
    if (minutes == 0)
    {
        mIdleDeadline = 0;
        return;
    }
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    mIdleDeadline = clock.PerformanceCounter() + uint64_t(minutes) * 60 * clock.PerformanceFrequency();
}

int32_t cGameClient::CheckIdle()
{
    nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get();
    if (online && online->IsOffline())
        return 0;
    const int32_t state = mStateMachine ? mStateMachine->GetCurrentId() : kStateNone;
    if (state == kStateBoot || state == kStateLogin)
        return 0;
    return CheckIdleTimeout();
}

int32_t cGameClient::CheckIdleTimeout()
{
    if (mIdleDeadline == 0 || Zo::Time::GetPerformanceCounter() < mIdleDeadline)
        return 0;
    mIdleDeadline = 0;
    return LeaveNetworkGame();
}

// Leaving and quitting.

int32_t cGameClient::LeaveNetworkGame()
{
    // A connection lost from here on was the player's choice.
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->MarkLeftByChoice();
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    if (mMatchJoinState == kGamePhaseMatchmaking && platform)
        platform->CancelMatchmaking();
    else if (mMatchJoinState == kGamePhaseInGame)
    {
        if (platform)
            platform->LeaveGame(kStateSpaceship);
        mMatchJoinState = kGamePhaseLeaving;
    }
    SetMatchJoinState(kGamePhaseNone);
    if (mPartyManager)
        mPartyManager->Reset();
    if (platform)
        platform->EndSession();
    IOrvelOnline* online = gNeighbourServices.mOnline;
    if (online && online->IsConnectedToGameServer())
    {
        online->CloseClientSession();
        return 1;
    }
    return 0;
}

void cGameClient::LeaveAndQuit()
{
    LeaveNetworkGame();
    auto* quit = new OV::MessageBasicRC(kMsgQuit, 0);
    quit->AddRef();
    OV::PostBasicMessage(Zo::Messaging::GetMessageServer(), kMsgQuit, quit);
    quit->Release();
}

void cGameClient::RequestQuit()
{
    mQuitPending = true;
    // The game UI's quit confirmation screen confirms (the dialog-closed message).
    if (IGameUI* ui = gNeighbourServices.mGameUI)
    {
        ui->ShowScreen(kQuitConfirmationScreen);
        return;
    }
    static bool logged = false;
    if (!logged)
        AppLog("GameClient: the quit confirmation screen: absent, skipped (no game UI)");
    logged = true;
}

// The creature editor.

void cGameClient::OpenCreatureEditor(const cCreatureEditRequest& request)
{
    auto* setup = new cEditorSetup();
    setup->AddRef();
    if (request.mAsset)
        TelemetryLogEventWithData("TARN_CREATURE_EDITOR",
                                  (std::string("data=") + request.mAsset->mName.c_str()).c_str());
    setup->mKind = request.mExisting ? kEditorKindExistingCreature : kEditorKindNewCreature;
    setup->mAsset = request.mAsset;
    setup->mContentId = request.mContentId;
    setup->SetCollectables(mCollectables);
    setup->SetLootInventory(mLootInventory);
    setup->mReturnModeId = kEditorModeId;
    if (request.mMetadata)
    {
        setup->mHasMetadata = true;
        setup->mMetadata = *request.mMetadata;
    }
    if (mStateMachine && mStateMachine->GetCurrentId() == kStateEditor)
    {
        auto* message = new OV::MessageBasicRC(kMsgEditorSetup, 1);
        message->AddRef();
        message->SetObjectParam<IEditingTarget>(0, setup);
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            server->Send(kMsgEditorSetup, message);
        message->Release();
    }
    else if (mStateMachine)
    {
        mStateMachine->SetEditorTarget(setup);
        mStateMachine->SetNextState(kStateEditor);
    }
    setup->Release();
}

// Replays.

int32_t cGameClient::AttachReplay(Zo::IO::IStream* stream)
{
    if (nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get())
        online->ClearReceivedObjects();
    DetachReplay();
    IReplayPlaybackFactory* factory = gClientNeighbours.mReplayPlayback;
    IReplayPlayback* replay = factory ? factory->CreatePlayback() : nullptr;
    if (!replay)
        return -1;
    const int32_t result = replay->Open(stream);
    if (result == -1)
    {
        replay->Destroy();
        return -1;
    }
    StartPlayback(replay);
    return result;
}

void cGameClient::StartPlayback(IReplayPlayback* replay)
{
    mReplay = replay;
    mReplayMessages = 0;
    mReplayGameType = -1;
    if (IWebServices* web = gNeighbourServices.mWebServices)
        if (ITelemetry* telemetry = web->GetTelemetry())
            telemetry->MarkReplay();
    if (nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get())
        online->ReinitializeForReplay();
    if (mStateMachine)
        mStateMachine->SetNextState(kStatePreDungeon);
}

namespace {

// The file part of a path, for the log.
const char* FileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Why the loaded replay cannot be played on this data: its level or one of its creatures is
// not there; empty when it can.
std::string CheckReplayData(IReplayPlayback& replay)
{
    char why[96];
    if (!OV::AssetCatalog::FindAsset(replay.GetLevelId())) {
        std::snprintf(why, sizeof why, "its level 0x%08X is not in the data", replay.GetLevelId());
        return why;
    }
    std::vector<IReplayPlayback::cCreatureContent> contents;
    replay.ListCreatureContents(contents);
    for (const auto& content : contents)
        if (content.mContentId && content.mKind &&
            (content.mContentId >> 32 || !OV::AssetCatalog::FindAsset(uint32_t(content.mContentId)))) {
            std::snprintf(why, sizeof why, "its creature 0x%llX is not in the data",
                          static_cast<unsigned long long>(content.mContentId));
            return why;
        }
    return {};
}

} // namespace

int32_t cGameClient::OpenReplayFile(const char* path)
{
    const char* name = FileName(path);
    auto* file = new Zo::IO::FileStream(path);
    file->AddRef();
    if (!file->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionOpenExisting, Zo::IO::kShareRead | Zo::IO::kShareWrite))
    {
        file->Release();
        AppLog("replay: %s refused: it cannot be opened", name);
        return -1;
    }
    IReplayPlaybackFactory* factory = gClientNeighbours.mReplayPlayback;
    IReplayPlayback* replay = factory ? factory->CreatePlayback() : nullptr;
    int32_t result = -1;
    std::string why = "no replay playback in this program";
    if (replay)
    {
        result = replay->Open(file);
        why = result == -1 ? replay->GetRefusal() : CheckReplayData(*replay);
        if (why.empty() && result == -1)
            why = "it is not a replay";
    }
    file->Close();
    file->Release();
    if (!why.empty())
    {
        if (replay)
            replay->Destroy();
        AppLog("replay: %s refused: %s", name, why.c_str());
        return -1;
    }
    // The checked playback replaces the loaded one, as AttachReplay does.
    if (nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get())
        online->ClearReceivedObjects();
    DetachReplay();
    AppLog("replay: %s opened, %u ticks, %u players", name, replay->CountRecords(), replay->CountPlayers());
    if (replay->WasCutShort())
        AppLog("replay: %s is cut short inside a tick; the %u ticks before it play", name, replay->CountRecords());
    // The players of the match played before (another replay, or this one) leave with it, as
    // when a game is left: the replay joins its own as it plays, and the pre-dungeon state
    // would otherwise wait for ever on the old ones to be ready.
    if (mSimulator)
        cGameSimulator::RemoveAllPlayers(mSimulator);
    StartPlayback(replay);
    return result;
}

void cGameClient::HandleReplayMessage(const nOrvelNet::cMessage& message)
{
    ++mReplayMessages;
    if (mSimulator && mReplayObjects->Handle(*mSimulator, message.GetMessageId(), message.GetStart(), message.GetLength()))
        return;
    if (message.GetMessageId() == kGmsChainVoteGMSMsgs)
    {
        ShowReplayedLevelResults(message.GetStart(), message.GetLength());
        return;
    }
    if (message.GetMessageId() == kGmsChainCashOutGMSMsgs)
    {
        ShowReplayedCashOut(message.GetStart(), message.GetLength());
        return;
    }
    if (message.GetMessageId() == kGmsGameState)
    {
        ApplyReplayedGameState(message.GetStart(), message.GetLength());
        return;
    }
    if (message.GetMessageId() != kGmsGameStart)
        return;
    const uint8_t* bytes = message.GetStart();
    if (message.GetLength() >= kGameStartPayloadSize && mSimulator)
        mSimulator->SetDifficultyLevel(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                       uint32_t(bytes[3]) << 24);
    if (mReplay && mStateMachine)
        mStateMachine->SetNextState(kStateReplay);
}

void cGameClient::ApplyReplayedGameState(const uint8_t* bytes, size_t length)
{
    // The replay's clock runs on its own records, so the server's time is not taken; the
    // objective's completion, the game-state value and the game type are, and the game type
    // becomes the client's own while the replay plays.
    const cRecordBytes record(bytes, length);
    uint64_t completion = 0;
    uint8_t flag = 0;
    uint32_t type = 0, value = 0;
    if (!mReplay || length < kGameStatePayloadSize || !record.U64(8, completion) || !record.U8(16, flag) ||
        !record.U32(kGameStateTypeOffset, type) || !record.U32(kGameStateValueOffset, value))
        return;
    if (mSimulator)
    {
        cGameSimulator::SetObjectiveCompletionTime(mSimulator, completion, flag);
        mSimulator->SetGameStateValue(value);
        cGameSimulator::SetGameType(mSimulator, type);
    }
    if (mReplayGameType != int32_t(type))
        AppLog("replay: the game's state names game type %u%s", type, type == kGameStateArenaType ? " (the arena)" : "");
    mReplayGameType = int32_t(type);
}

void cGameClient::ShowReplayedLevelResults(const uint8_t* bytes, size_t length)
{
    // The vote start of a level the server ended: the results screen shows its chain record
    // once a level of the chain is won. A replay has no vote to take part in, so its client
    // shows the results at once, as the planet screen brings them up.
    // The vote's outcome (sub-message 2): a cash-out, the party staying together or not.
    if (bytes && length >= 2 && bytes[0] == 2)
    {
        AppLog("replay: the chain's vote ended in a cash-out (%s)",
               bytes[1] ? "the party stays together" : "the party splits");
        return;
    }
    const uint8_t* chain = VoteStartChainRecord(bytes, length);
    if (!chain || !mGameUI)
        return;
    mGameUI->ShowLevelResults(chain, cChainVotePayload::kChainSize);
    mGameUI->ShowGamePanel(kScreenLevelResults);
    AppLog("replay: the level ended; its results are shown (chain position %u)",
           unsigned(bytes[1 + cChainVotePayload::kChainPositionOffset]));
}

void cGameClient::ShowReplayedCashOut(const uint8_t* bytes, size_t length)
{
    // The server's cash-out record once the party voted to cash the chain out. A replay has no
    // spaceship scene to stand the screen in, so it stays on the stage over the level.
    if (!bytes || length < 1 + cCashOutRecord::kSize || bytes[0] != 0 || !mGameUI)
        return;
    mGameUI->ShowGamePanel(kScreenNone);
    if (!mReplayCashOut)
        mReplayCashOut = mGameUI->CreateCashOutScreen();
    if (!mReplayCashOut)
        return;
    mGameUI->SetCashOutRecord(mReplayCashOut, bytes + 1, cCashOutRecord::kSize);
    AppLog("replay: the chain was cashed out; its cash-out screen is shown");
}

void cGameClient::CloseReplayedCashOut()
{
    if (mReplayCashOut && mGameUI)
        mGameUI->DestroyCashOutScreen(mReplayCashOut);
    mReplayCashOut = nullptr;
}

void cGameClient::DetachReplay()
{
    // The game type a replayed game state gave the simulator goes with its replay.
    if (mReplayGameType >= 0 && mSimulator)
        cGameSimulator::SetGameType(mSimulator,
                                    mMatchJoinState == kGamePhaseInGame ? uint32_t(mJoinedGameType) : 0u);
    mReplayGameType = -1;
    CloseReplayedCashOut();
    mReplayObjects->Clear();
    if (mReplay)
    {
        mReplay->Destroy();
        mReplay = nullptr;
    }
    if (nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get())
        online->ClearReceivedObjects();
}

void cGameClient::RewindReplay()
{
    CloseReplayedCashOut();
    mReplayObjects->Clear();
    if (mSimulator)
        cGameSimulator::RemoveAllPlayers(mSimulator);
    if (mReplay)
        mReplay->Rewind();
    if (nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get())
        online->ClearReceivedObjects();
}

const char* cGameClient::GetReplayPlayerName(uint64_t userId) const
{
    return mReplay ? mReplay->GetPersonaName(userId) : nullptr;
}

void cGameClient::StartReplayLevel()
{
    if (!mReplay)
        return;
    OV::cAsset* level = OV::AssetCatalog::FindAsset(mReplay->GetLevelId());
    if (!level)
    {
        AppLog("pre-dungeon: the replay's level 0x%08X is not in the data", mReplay->GetLevelId());
        return;
    }
    const uint64_t seed = mReplay->GetLevelSeed();
    LoadLevel(level, uint32_t(seed), uint32_t(seed >> 32));
    AppLog("pre-dungeon: level %s loaded (seed %u)", level->mName.c_str(), uint32_t(seed));
    IGameCameraController* camera = GetGameCameraController();
    if (!camera || !mSimulator)
        return;
    const uint32_t spawnId = Zo::StdC::FNV1HashString8NoCase("CameraSpawnPoint.Noun");
    Gameplay::IObjectManager* objects = mSimulator->GetOwner();
    if (!objects)
        return;
    int32_t index = objects->FirstIndex();
    while (cGameObject* object = objects->NextObject(index))
    {
        if (!object->mNoun || object->mNoun->mId != spawnId)
            continue;
        const float point[3] = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
        const float view[3] = {-1.0f, -1.0f, -1.0f};
        camera->PlaceCamera(point, point, view);
        break;
    }
}

void cGameClient::RequestReplayCreatureAssets()
{
    IWebServices* web = gNeighbourServices.mWebServices;
    if (!mReplay || !web)
        return;
    std::vector<IReplayPlayback::cCreatureContent> contents;
    mReplay->ListCreatureContents(contents);
    for (const auto& content : contents)
        if (content.mContentId && content.mKind)
            web->MakeContentAvailable(content.mContentId, int32_t(content.mKind));
}

int32_t cGameClient::CountReplayCreatureAssets(int32_t& total)
{
    if (!mReplay)
        return 0;
    std::vector<IReplayPlayback::cCreatureContent> contents;
    mReplay->ListCreatureContents(contents);
    int32_t missing = 0;
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    for (const auto& content : contents)
    {
        if (!content.mContentId || !content.mKind)
            continue;
        ++total;
        if (!graphics || graphics->RequestCreatureAsset(nullptr, content.mContentId, false))
            ++missing;
    }
    return missing;
}
