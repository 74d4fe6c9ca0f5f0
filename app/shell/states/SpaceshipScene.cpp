/*
 * Moves the spaceship view between six rooms by playing spline cameras, and keeps the settings the
 * scene needs while it is shown. Show applies those settings once and passes the request to
 * GoToRoom, which picks a camera and records the target room as soon as that camera is accepted.
 * Update, called regularly, starts the waiting camera once the level is ready and turns its end
 * into an arrival flag that lasts one update. Hide takes the settings back and returns to the
 * start room. States and the navigation bar share the one object from GetSpaceshipScene.
 */
#include "app/shell/states/SpaceshipScene.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/IAppMode.h"
#include "app/script/modes/IModeCameras.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "client/IClientSimulator.h"
#include "client/cameras/IGameCameraController.h"
#include "client/IGameClient.h"
#include "client/input/ITriggerSets.h"
#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "data/descriptors/tables/StartupNames.h"
#include "graphics/core/IMaterialManager.h"
#include "graphics/objects/IGameGraphics.h"
#include "sharing/IMovieManager.h"
#include "simulator/assets/AssetReader.h"
#include "src/online/IOrvelOnline.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kPropertyShadowsOn = 89;
constexpr uint32_t kPropertyLowDetailCreatures = 0x0A8CB749;
constexpr uint32_t kPropertyCreatureDetail = 0x0A89E644;
constexpr uint32_t kPropertySceneCameraName = 0xFAC73727;
constexpr uint32_t kShadowMaterial = 0xA6CA81CD;
constexpr const char* kShadowParameter = "GlobalShadows";
constexpr const char* kTriggerFile = "TrundleTriggers";
constexpr uint32_t kSquadDialogTable = 0xAE63D045;
constexpr uint32_t kSquadDialogTitle = 0x0B50FDF5;
constexpr uint32_t kSquadDialogText = 0x0B50FDF6;
// Weight sums below this are not used as a divisor.
constexpr float kSmallestWeightSum = 1.52587890625e-05f; // 2^-16

// Camera list by (from room, to room).
constexpr int8_t kTransitions[cSpaceshipScene::kRoomCount][cSpaceshipScene::kRoomCount] = {
    {0, 1, 2, 0, 3, 11},   // start
    {0, 0, 4, 5, 3, 11},   // collection
    {0, 6, 0, 7, 10, 11},  // map
    {0, 8, 9, 0, 3, 11},   // editor
    {0, 12, 2, 13, 0, 11}, // planet
    {0, 0, 2, 0, 0, 0},    // game
};

bool IsRoom(int32_t room)
{
    return room >= 0 && room < cSpaceshipScene::kRoomCount;
}

IClientSimulator* ClientSimulator()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetClientSimulator() : nullptr;
}

IGameCameraController* GameCamera()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetGameCameraController() : nullptr;
}

ITriggerSets* TriggerSets()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetTriggerSets() : nullptr;
}

IChatUI* ChatScreen()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetChatUI() : nullptr;
}

// Some PvE squad is complete.
bool HasFullSquad(IGameClient& client)
{
    // Without catalogs no squad counts as complete, so GoToRoom asks for one.
    const cTarnAccountCatalogs* catalogs = client.GetItemCatalogs();
    if (!catalogs)
        return false;
    for (const AccountDeck& squad : catalogs->mPveSquads)
        if (IsDeckComplete(squad))
            return true;
    return false;
}

IModeCameras* ModeCameras()
{
    // The cast is unchecked and relies on the manager being an AppModeManager. The dynamic_cast
    // below gives null both for no mode and for a mode without camera support.
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    IAppMode* mode = modes ? modes->GetCurrentMode() : nullptr;
    return dynamic_cast<IModeCameras*>(mode);
}

void SetSceneShadows(float value)
{
    if (IMaterialManager* materials = gNeighbourServices.mMaterials)
        materials->SetMaterialParameter(kShadowMaterial,
                                        Zo::StdC::FNV1HashString8(kShadowParameter, Zo::StdC::kFNV1OffsetBasis,
                                                                  Zo::StdC::kFNV1CaseLower),
                                        value);
}

// The entries of a camera list of the tuning.
struct CameraList
{
    // Points into the tuning and owns nothing; GoToRoom uses it while its tuning reader is in
    // scope.
    const OV::cSpaceshipCameraTuning* mEntries = nullptr;
    int32_t mCount = 0;
};

CameraList ListOf(const OV::SpaceshipTuning& tuning, int32_t list)
{
    using Member = OV::tArenaPointer<OV::cSpaceshipCameraTuning> OV::SpaceshipTuning::*;
    using CountMember = uint32_t OV::SpaceshipTuning::*;
    // The order is fixed by the numbers in kTransitions. An entry added in the middle shifts all
    // later ones, so add at the end or renumber the table.
    static const struct
    {
        Member mEntries;
        CountMember mCount;
    } kLists[] = {
        {&OV::SpaceshipTuning::mCamera_start_collection, &OV::SpaceshipTuning::mCamera_start_collectionCount},
        {&OV::SpaceshipTuning::mCamera_start_map, &OV::SpaceshipTuning::mCamera_start_mapCount},
        {&OV::SpaceshipTuning::mCamera_start_planet, &OV::SpaceshipTuning::mCamera_start_planetCount},
        {&OV::SpaceshipTuning::mCamera_collection_map, &OV::SpaceshipTuning::mCamera_collection_mapCount},
        {&OV::SpaceshipTuning::mCamera_collection_editor, &OV::SpaceshipTuning::mCamera_collection_editorCount},
        {&OV::SpaceshipTuning::mCamera_map_collection, &OV::SpaceshipTuning::mCamera_map_collectionCount},
        {&OV::SpaceshipTuning::mCamera_map_editor, &OV::SpaceshipTuning::mCamera_map_editorCount},
        {&OV::SpaceshipTuning::mCamera_editor_collection, &OV::SpaceshipTuning::mCamera_editor_collectionCount},
        {&OV::SpaceshipTuning::mCamera_editor_map, &OV::SpaceshipTuning::mCamera_editor_mapCount},
        {&OV::SpaceshipTuning::mCamera_map_planet, &OV::SpaceshipTuning::mCamera_map_planetCount},
        {&OV::SpaceshipTuning::mCamera_planet_game, &OV::SpaceshipTuning::mCamera_planet_gameCount},
        {&OV::SpaceshipTuning::mCamera_planet_collection, &OV::SpaceshipTuning::mCamera_planet_collectionCount},
        {&OV::SpaceshipTuning::mCamera_planet_editor, &OV::SpaceshipTuning::mCamera_planet_editorCount},
    };
    if (list < 1 || list > int32_t(std::size(kLists)))
        return {};
    const auto& entry = kLists[list - 1];
    const OV::cSpaceshipCameraTuning* entries = (tuning.*entry.mEntries).Get();
    // A list without entries gets count 0 whatever its count field says.
    return {entries, entries ? int32_t(tuning.*entry.mCount) : 0};
}

} // namespace

cSpaceshipScene& GetSpaceshipScene()
{
    static cSpaceshipScene scene;
    return scene;
}

int32_t cSpaceshipScene::TransitionList(int32_t from, int32_t to)
{
    // An unknown room gives 0, the same answer as a pair without a camera.
    return IsRoom(from) && IsRoom(to) ? kTransitions[from][to] : 0;
}

bool cSpaceshipScene::KeepsScene(int32_t stateId)
{
    switch (stateId)
    {
    case kStateSpaceship:
    case kStatePreDungeon:
    case kStateChainVoting:
    case kStateChainCashOut:
        return true;
    default:
        // Depends on the numeric order of the states: one added between these two is included as
        // well.
        return stateId >= kStateArenaLobby && stateId <= kStateKillRaceResults;
    }
}

bool cSpaceshipScene::Show(bool skippable, int32_t room, uint32_t camera)
{
    if (!IsRoom(room))
        return false;
    OV::tAssetReader<OV::SpaceshipTuning> tuning(OV::gSpaceshipSceneTuningRef);
    // Runs once until Hide. A second pass would create another trigger set and lose the id of the
    // first.
    if (!mShown)
    {
        cDirectPropertyList& properties = AppPropertyList();
        if (properties.GetBool(kPropertyShadowsOn))
            properties.SetBool(kPropertyShadowsOn, false);
        if (properties.GetBool(kPropertyLowDetailCreatures))
            properties.SetBool(kPropertyCreatureDetail, false);
        SetSceneShadows(0.0f);
        if (IChatUI* chat = ChatScreen())
            chat->SetLayout(0);
        if (IModeCameras* cameras = ModeCameras())
        {
            cameras->TakeCameraName(properties.GetUInt32(kPropertySceneCameraName));
            cameras->SetCameraManagerState(1);
        }
        if (ITriggerSets* triggers = TriggerSets())
        {
            // The id is kept even if the file fails to load, so that Hide can release the set.
            mTriggerSet = triggers->CreateSet();
            if (!triggers->LoadTriggerFile(mTriggerSet, kTriggerFile))
                AppLog("spaceship: the trigger file %s could not be loaded", kTriggerFile);
        }
        IGameClient* client = gNeighbourServices.mGameClient;
        if (!tuning.Get())
            AppLog("spaceship: no spaceship tuning, the scene has no level");
        else if (client)
            client->LoadLevel(static_cast<OV::cAsset*>(tuning.Get()->mLevel.Get()));
        // Set even if no level could be loaded, because Hide must still undo the settings made
        // above.
        mShown = true;
    }
    mSkippable = skippable;
    // The start room is only a point of departure, so a request for it leads to the collection.
    return GoToRoom(room == kRoomStart ? kRoomCollection : room, camera);
}

// False means an unknown room or a missing squad. True also covers a ship already there, a camera
// still active and no playable camera, so mRoom and mMoving tell whether it set off.
bool cSpaceshipScene::GoToRoom(int32_t room, uint32_t camera)
{
    if (!IsRoom(room))
        return false;
    if (room == mRoom)
        return true;
    IGameClient* client = gNeighbourServices.mGameClient;
    IOrvelOnline* online = gNeighbourServices.mOnline;
    // Leaving the collection needs a complete squad, except offline or without a client. A missing
    // online service counts as online.
    if (mRoom == kRoomCollection && client && !HasFullSquad(*client) && !(online && online->IsOffline()))
    {
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->ShowDialogBox(FrontEndText(kSquadDialogTable, kSquadDialogTitle),
                              FrontEndText(kSquadDialogTable, kSquadDialogText), 0, false, true, nullptr, nullptr);
        return false;
    }
    IClientSimulator* simulator = ClientSimulator();
    // An active camera is not interrupted, and the new request is dropped, not queued.
    if (simulator && simulator->HasActiveSplineCamera())
        return true;
    {
        OV::tAssetReader<OV::SpaceshipTuning> tuning(OV::gSpaceshipSceneTuningRef);
        // A camera named by the caller wins over the tuning. If the pair has no list, the pick
        // returns 0 and the ship stays.
        if (camera == 0 && tuning.Get())
        {
            const CameraList list = ListOf(*tuning.Get(), TransitionList(mRoom, room));
            camera = PickWeightedCamera(list.mEntries, list.mCount);
        }
    }
    // Tested while mRoom is still the room being left.
    if (mRoom == kRoomCollection && client)
        client->SaveDecksIfChanged();
    // This makes the camera active; Update starts it later, when the level graphics are loaded.
    if (camera != 0 && simulator && simulator->FindSplineCamera(camera) && simulator->PlaySplineCamera(camera))
    {
        AppLog("spaceship: moving from room %d to room %d (camera 0x%08X)", mRoom, room, camera);
        mMoving = true;
        // Names the destination for the whole flight, with mMoving telling that the ship is still
        // under way. The log line above needs the old value.
        mRoom = room;
    }
    else
    {
        AppLog("spaceship: no camera from room %d to room %d (camera 0x%08X), the ship stays", mRoom, room, camera);
    }
    if (room == kRoomPlanet)
        LogTelemetryEvent("TARN_local_UI_TIME_START", "TARN_UI_TIME_NAV");
    else if (room == kRoomGame)
        LogTelemetryEvent("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_NAV");
    return true;
}

void cSpaceshipScene::Hide()
{
    // Without this check, a Hide with no Show before it would switch shadows and cameras for a
    // scene that was never set up.
    if (!mShown)
        return;
    if (mTriggerSet != 0)
    {
        if (ITriggerSets* triggers = TriggerSets())
            triggers->ReleaseSet(mTriggerSet);
        mTriggerSet = 0;
    }
    SetSceneShadows(1.0f);
    cDirectPropertyList& properties = AppPropertyList();
    if (properties.GetBool(kPropertyLowDetailCreatures))
        properties.SetBool(kPropertyCreatureDetail, true);
    if (!properties.GetBool(kPropertyShadowsOn))
        properties.SetBool(kPropertyShadowsOn, true);
    if (IChatUI* chat = ChatScreen())
        chat->RestoreLayout();
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->UnloadSpaceshipLevel();
    if (IModeCameras* cameras = ModeCameras())
        cameras->SetCameraManagerState(0);
    if (IClientSimulator* simulator = ClientSimulator())
        simulator->StopActiveSplineCamera();
    if (IGameCameraController* camera = GameCamera())
        camera->Activate();
    mShown = false;
    // The next Show departs from the start room again, so a request for the map uses list 2,
    // mCamera_start_map.
    mRoom = kRoomStart;
}

void cSpaceshipScene::SetRoom(int32_t room)
{
    // Changes the room without a camera and leaves mMoving alone, so it does not announce an
    // arrival itself; Update still reports the change of room.
    if (IsRoom(room))
        mRoom = room;
}

bool cSpaceshipScene::HasArrived(int32_t room) const
{
    // -1 asks for an arrival in any room.
    return room == -1 ? mArrived : mArrived && mRoom == room;
}

bool cSpaceshipScene::HasLeftRoom(int32_t room) const
{
    // Works because mPreviousRoom keeps the old room for as long as mRoomChanged is set. It
    // reports the departure when the camera is accepted, not when the flight ends.
    return room == -1 ? mRoomChanged : mRoomChanged && mPreviousRoom == room;
}

void cSpaceshipScene::PreloadLevel()
{
    if (mShown)
        return;
    OV::tAssetReader<OV::SpaceshipTuning> tuning(OV::gSpaceshipSceneTuningRef);
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (tuning.Get() && graphics)
        graphics->PreloadLevelGraphics(static_cast<OV::cAsset*>(tuning.Get()->mLevel.Get()));
}

void cSpaceshipScene::Update()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (mShown && client)
    {
        if (IGameCameraController* camera = client->GetGameCameraController())
            client->ApplyGameCameraSettings(camera);
        client->PollChatTriggers();
        if (graphics)
            graphics->SetDrawFlag();
        client->UpdateSceneView();
    }
    IClientSimulator* simulator = ClientSimulator();
    const bool active = simulator && simulator->HasActiveSplineCamera();
    ITriggerSets* triggers = TriggerSets();
    // The camera waits until the level and its graphics are loaded, so the flight is not spent on
    // a scene that is still loading. Escape is looked at only in updates that do not start a
    // camera.
    if (active && !simulator->IsActiveSplineCameraStarted() && graphics && graphics->AreLevelGraphicsLoaded() &&
        !(client && client->IsLoadingLevel()))
    {
        simulator->StartActiveSplineCamera();
    }
    else if (mSkippable && triggers && triggers->KeyWentDown(kEscapeKey))
    {
        cCameraPose pose;
        const bool skipped = simulator && simulator->SkipActiveSplineCamera(pose);
        // The pose is used only after a successful skip, to put the game camera at the place the
        // skip reported.
        if (IGameCameraController* camera = GameCamera(); skipped && camera)
            camera->PlaceCamera(pose.mEye, pose.mTarget, pose.mView);
        if (IMovieManager* movies = gNeighbourServices.mMovieManager)
            movies->Stop();
    }
    // Asks the simulator again instead of using active, because a skip above may have ended the
    // camera; the arrival then counts in this same update.
    if (mMoving && !(simulator && simulator->HasActiveSplineCamera()))
    {
        mMoving = false;
        mArrived = true;
        AppLog("spaceship: arrived in room %d", mRoom);
    }
    else
    {
        mArrived = false;
    }
    // Going from room 1 to room 2, one update sets mRoomChanged with mPreviousRoom still 1, and
    // the next clears it and stores 2. HasLeftRoom(1) is therefore true for one update.
    if (mRoomChanged)
    {
        mRoomChanged = false;
        mPreviousRoom = mRoom;
    }
    else if (mPreviousRoom != mRoom)
    {
        mRoomChanged = true;
    }
}

// Draws one camera with a chance in proportion to its weight. Weights 1 and 3 give shares 0.25 and
// 0.75, so a draw of 0.5 passes over the first (0.25) and takes the second (1.0). No entries give
// 0, which GoToRoom takes as no camera.
uint32_t PickWeightedCamera(const OV::cSpaceshipCameraTuning* entries, int32_t count)
{
    if (count < 1 || !entries)
        return 0;
    struct Pair
    {
        uint32_t mCamera;
        float mWeight;
    };
    // A copy, so that sorting leaves the tuning's own order alone.
    std::vector<Pair> pairs;
    pairs.reserve(size_t(count));
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        pairs.push_back({entries[i].mNameKey.mInstance, entries[i].mWeight});
        sum += entries[i].mWeight;
    }
    // With all weights zero this avoids dividing by zero; the total then stays 0 and the last
    // entry is returned.
    const float divisor = sum < kSmallestWeightSum ? 1.0f : sum;
    // Stable, so cameras of equal weight keep their tuning order and a given draw picks the same
    // one each time.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.mWeight < b.mWeight; });
    IClientSimulator* simulator = ClientSimulator();
    const float r = simulator ? simulator->RandomRange(0.0f, 1.0f) : 0.0f;
    float total = 0.0f;
    for (const Pair& pair : pairs)
    {
        total += pair.mWeight / divisor;
        // Strictly greater, so a camera of weight 0 at the front is not taken on a draw of 0.
        if (total > r)
            return pair.mCamera;
    }
    // Reached when rounding or a draw of 1 leaves the total no higher than r; the heaviest camera
    // is the fallback.
    return pairs.back().mCamera;
}
