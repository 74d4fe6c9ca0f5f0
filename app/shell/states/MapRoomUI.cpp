/*
 * Drives the map room's Flash movie, from which the player starts tutorial, chain or PvP games.
 * The movie's StartGame callback is turned into a create request for the online platform and a
 * phase on the game client; Tick waits for that client to be in a game, plays the outro and moves
 * the state machine on. Matchmaking messages are passed to the movie, and UpdateIndicators sends
 * it account and party values when they change. CreateMapRoomScreen must be matched by
 * DestroyMapRoomScreen, because the message server and the Flash UI hold plain pointers to the
 * screen in between.
 */
#include "app/shell/states/MapRoomUI.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/MovieNumber.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "data/descriptors/tables/StartupNames.h"
#include "gameplay/SimClock.h"
#include "simulator/assets/AssetReader.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/MatchmakingMessages.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>

namespace {

constexpr const char* kStartGame = "MapRoomUI.StartGame";
constexpr const char* kNotReady = "MapRoomUI.HandleAttemptToStartWhenNotReady";
constexpr const char* kCancelMatchmaking = "MapRoomUI.CancelMatchmaking";
constexpr const char* kGetProgressionWarning = "MapRoomUI.GetProgressionWarning";
constexpr const char* kSetCustomTeams = "MapRoomUI.SetCustomTeams";

// SetUp and TearDown both walk this list, so an id added here is registered and removed. It also
// needs its own case in HandleMessage.
constexpr uint32_t kHandledIds[] = {kMessageMatchmakingStatusUpdate, kMessagePlaygroupConnectingToGame,
                                    kMessagePlaygroupMatchmaking, kMessageMatchmakingSucceeded};

// Texts of the map room's table, and the matchmaking failure of the tips' table.
constexpr uint32_t kTextTable = 0x5D39BDBB;
enum : uint32_t
{
    kTextRecommendedGearScore = 0x0B20E1CC,
    kTextSquadGearScore = 0x0B5A9E48,
    kTextProgressionWarning = 0x0B67C722,
    // The first of three consecutive ids: OnGetProgressionWarning adds mode - 1 to it, so the two
    // ids that follow have to be the names of modes 2 and 3.
    kTextModeNormal = 0x0B5043B0,
    kTextNotInMapRoomTitle = 0x0B4ECA0C,
    kTextNotInMapRoomText = 0x0B4ECA0D,
    kTextNotReadyTitle = 0x0B5697F6,
    kTextNotReadyText = 0x0B5697F7,
};
constexpr uint32_t kFailureTable = 0x22307350;
constexpr uint32_t kTextMatchmakingFailed = 0x0AEA8B90;

// Game types of the online layer.
enum : int32_t
{
    kGameTypeTutorial = 1,
    kGameTypeArena = 3,
};
// The kinds the movie's start passes.
enum : int32_t
{
    // StartGame hands the kind on to CreateGame in the place where the tutorial passes its game
    // type, so these numbers have to stay in step with the game types.
    kStartChain = 2,
    kStartPvp = 3,
};
// Mode 2 starts without matchmaking. Mode 0 matchmakes with the extra flag of CreateGame set, and
// other numbers matchmake without it.
constexpr int32_t kPvpModeDirect = 2;
constexpr int32_t kPvpModeCustom = 0;
constexpr int32_t kStepMapRoom = 1000;
// StartGame and ShowIntro treat a step up to and including this one as a new player; it takes a
// higher step to get past the tutorial.
constexpr int32_t kStepTutorialDone = 2000;
constexpr int32_t kTipMapRoomVisited = 8;

IFlashUI* FlashUI()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetFlashUI() : nullptr;
}

// Null without a game client or party manager. LoadComplete and UpdateIndicators read null as a
// player on their own, who leads a party of one whose members are ready.
PartyManager* Party()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetPartyManager() : nullptr;
}

// The format must take exactly one double. Longer results are cut to the 63 characters that fit
// the buffer.
std::u16string Wide(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return ConvertToString16(text);
}

std::u16string WideInt(int32_t value)
{
    // Large enough for the longest value, "-2147483648" with 11 characters, and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return ConvertToString16(text);
}

// The movie takes its arguments as texts, so bools are spelled the way it reads them.
std::u16string BoolText(bool value)
{
    return value ? u"true" : u"false";
}

void ShowDialog(uint32_t table, uint32_t title, uint32_t text)
{
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->ShowDialogBox(FrontEndText(table, title), FrontEndText(table, text), 0, false, true, nullptr, nullptr);
}

// With this property set, UpdateIndicators reports PvP as unlocked and startable and the
// progression as the maximum, whatever the account and the party say.
bool UnlockAll()
{
    return AppPropertyList().GetBool(cMapRoomUI::kPropertyUnlockAll);
}

// Puts the user into the first empty slot of the team (1 or 2); a full team, or another team
// number, leaves the request as it is.
void PlaceInTeam(nOrvelNet::cGameCreateRequest& request, int32_t team, uint64_t userId)
{
    if (team != 1 && team != 2)
        return;
    // mTeams is one flat array with two slots per team: team 1 has indexes 0 and 1, team 2 has 2
    // and 3. An id of 0 marks an empty slot, so placing user 0 does not use one up.
    uint64_t* slots = &request.mTeams[team == 1 ? 0 : 2];
    for (int slot = 0; slot < 2; ++slot)
        if (slots[slot] == 0)
        {
            slots[slot] = userId;
            return;
        }
}

// A missing or unreadable entry gives team 0. PlaceInTeam ignores that number, while
// OnSetCustomTeams passes it on to the platform.
int32_t TeamOf(const std::vector<std::u16string>& elements, size_t index)
{
    int32_t team = 0;
    return index < elements.size() && MovieNumberToInt(elements[index], team) ? team : 0;
}

} // namespace

// Types count from 1, so type 3 reads index 2, "Arena". Numbers outside 1 to 7 get the fallback
// name instead of a read outside the table.
const char* cMapRoomUI::GameTypeName(int32_t type)
{
    static const char* const kNames[] = {"Tutorial", "Chain_Premade", "Arena",      "KillRace",
                                         "Juggernaut", "QuickPlay",   "DirectEntry"};
    return type >= 1 && type <= 7 ? kNames[type - 1] : "UnknownGameMode";
}

// Runs parallel to the table in GameTypeName, so a new type needs an entry in both and a wider
// range test. Types 1, 6 and 7 share the pre-dungeon state.
int32_t cMapRoomUI::StateOfGameType(int32_t type)
{
    static const int32_t kStates[] = {kStatePreDungeon,     kStateChainVoting,     kStateArenaLobby, kStateKillRaceLobby,
                                      kStateJuggernautLobby, kStatePreDungeon, kStatePreDungeon};
    return type >= 1 && type <= 7 ? kStates[type - 1] : kStateNone;
}

// Writes a running level number as "chapter-level". With four levels per chapter, level 4 gives (4
// + 3) / 4 = 1 and remainder 0, shown as "1-4"; level 5 gives 8 / 4 = 2 and remainder 1, shown as
// "2-1".
std::u16string cMapRoomUI::LevelText(int32_t level)
{
    // The sums are done in 64 bits, because adding n - 1 to a level near the int32 maximum would
    // overflow.
    const int64_t n = kLevelsPerChapter;
    const int64_t value = level;
    // Rounded up and the remainder taken towards minus infinity, for any level.
    const int64_t chapter = value >= 0 ? (value + n - 1) / n : -((-value) / n);
    // The % operator keeps the sign of the dividend, so n is added and the remainder taken again:
    // with n = 4, -1 gives -1, then 3.
    const int64_t within = ((value % n) + n) % n;
    char text[48];
    std::snprintf(text, sizeof text, "%lld-%lld", static_cast<long long>(chapter),
                  static_cast<long long>(within == 0 ? n : within));
    return ConvertToString16(text);
}

// Sends the type by name, for example "type=Arena". Tick calls it when it first sees the game the
// player has entered.
void LogGameTypeTelemetry(int32_t type)
{
    const std::string data = std::string("type=") + cMapRoomUI::GameTypeName(type);
    LogTelemetryEvent("TARN_GAME_TYPE", data.c_str());
}

cMapRoomUI* CreateMapRoomScreen(Zo::ICoreAllocator* allocator)
{
    // The object comes from the core allocator, so it has to be freed by DestroyMapRoomScreen and
    // not by a plain delete.
    cMapRoomUI* screen = Zo::NewObjectWithCoreAllocator<cMapRoomUI>(allocator, "OV_UI/cMapRoomUI");
    if (!screen)
    {
        AppLog("map room: the screen could not be allocated");
        return nullptr;
    }
    screen->SetUp();
    return screen;
}

void UpdateMapRoomScreen(cMapRoomUI* screen)
{
    if (screen)
        screen->Tick();
}

void DestroyMapRoomScreen(cMapRoomUI* screen)
{
    if (!screen)
        return;
    // Must come before the deletion: until TearDown has run, the message server and the Flash UI
    // can still call into the screen.
    screen->TearDown();
    Zo::DeleteObjectWithCoreAllocator(screen);
}

void cMapRoomUI::SetUp()
{
    // Messages can arrive from here on, but HandleMessage ignores them until the movie has loaded.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        for (uint32_t id : kHandledIds)
            server->AddHandler(this, id);
    IGameClient* client = gNeighbourServices.mGameClient;
    // Looks up the spawn point's position, to which Tick adds the tuned offset to place the movie
    // in the room. Without a simulator mAnchor keeps its initial value.
    if (IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr)
        simulator->FindLastObjectPosition(OV::gMapRoomSpawnPointRef.Id(), mAnchor);
    IFlashUI* flash = FlashUI();
    if (!flash)
    {
        AppLog("map room: no Flash UI, the screen is not shown");
        return;
    }
    // Registered before the movie is loaded, so the callbacks exist when its script starts
    // calling.
    flash->RegisterCallback(this, kStartGame, &OnStartGame);
    flash->RegisterCallback(this, kNotReady, &OnNotReady);
    flash->RegisterCallback(this, kCancelMatchmaking, &OnCancelMatchmaking);
    flash->RegisterCallback(this, kGetProgressionWarning, &OnGetProgressionWarning);
    flash->RegisterCallback(this, kSetCustomTeams, &OnSetCustomTeams);
    // After a failed load mLoaded stays false. Tick can then still follow a game that has started,
    // but leaves out the movie's part.
    if (!flash->LoadMovie(kMovieFile, kMovieName, kMovieDepth, &OnLoadComplete, this))
        AppLog("map room: %s could not be loaded", kMovieFile);
}

void cMapRoomUI::TearDown()
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        for (uint32_t id : kHandledIds)
            server->RemoveHandler(this, id, Zo::Messaging::kPriorityAny);
    // From here on Invoke and HandleMessage do nothing, so no call is sent to a movie that is
    // being unloaded.
    mLoaded = false;
    if (IFlashUI* flash = FlashUI())
    {
        for (const char* name : {kStartGame, kNotReady, kCancelMatchmaking, kGetProgressionWarning, kSetCustomTeams})
            flash->UnregisterCallback(name);
        flash->UnloadMovie(kMovieName);
    }
}

// Calls made before the load has finished are dropped, not queued. A caller that remembers what it
// sent must therefore not run earlier.
void cMapRoomUI::Invoke(const char* method, const std::vector<std::u16string>& arguments)
{
    if (!mLoaded)
        return;
    if (IFlashUI* flash = FlashUI())
        flash->Invoke(kMovieName, method, arguments);
}

void cMapRoomUI::OnLoadComplete(void* target, const std::vector<std::u16string>&)
{
    // The target is the this pointer given to LoadMovie in SetUp.
    static_cast<cMapRoomUI*>(target)->LoadComplete();
}

void cMapRoomUI::LoadComplete()
{
    // Set first, because the Invoke calls below depend on it.
    mLoaded = true;
    std::vector<std::u16string> texts;
    {
        OV::tAssetReader<OV::DifficultyTuning> tuning(OV::gMapRoomDifficultyTuningRef);
        const OV::cOVVector2* ranges = tuning.Get() ? tuning.Get()->mGearScoreRange.Get() : nullptr;
        const uint32_t count = ranges ? tuning.Get()->mGearScoreRangeCount : 0;
        // One text per gear score range, in the order of the tuning asset: a range of 10 to 20
        // fills the tokens with "10" and "20". Without the asset the list is empty and is sent
        // like that.
        for (uint32_t i = 0; i < count; ++i)
            texts.push_back(FrontEndTextWithTokens(kTextTable, kTextRecommendedGearScore,
                                                   {{"gearScoreMin", Wide("%.0f", double(ranges[i].x))},
                                                    {"gearScoreMax", Wide("%.0f", double(ranges[i].y))}}));
    }
    Invoke("SetRecommendedGearScoreText", texts);
    PartyManager* party = Party();
    // Remembers the value just sent, so UpdateIndicators reports it again when it changes and not
    // on the next tick.
    mLastMembersReady = !party || party->AreMembersInMapRoom();
    Invoke("SetPartyMembersReadyToStartGame", {BoolText(mLastMembersReady)});
}

void cMapRoomUI::OnStartGame(void* target, const std::vector<std::u16string>& arguments)
{
    static_cast<cMapRoomUI*>(target)->StartGame(arguments);
}

// Checks come before changes: the phase is set after the platform has accepted the request, so a
// refused start leaves the player free to try again. Arguments by position: 0 is the kind; for a
// chain, 1 is the difficulty and 2 the matchmaking switch; for PvP, 2 is the mode and 3 the teams.
void cMapRoomUI::StartGame(const std::vector<std::u16string>& arguments)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    if (!client)
        return;
    const int32_t phase = client->GetOnlineGamePhase();
    // A start is already under way, so a second click must not create another game.
    if (phase == kGamePhaseJoining || phase == kGamePhaseMatchmaking)
        return;
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    nOrvelNet::cGameCreateRequest request;
    // A new player gets the tutorial whatever was picked in the movie, which is why the arguments
    // are not looked at before this point.
    if (GetNewPlayerStep() <= kStepTutorialDone)
    {
        request.mGameType = kGameTypeTutorial;
        request.mDifficulty = 1;
        if (platform && platform->CreateGame(request, kGameTypeTutorial, false, false))
            client->SetOnlineGamePhase(kGamePhaseJoining);
        return;
    }
    int32_t kind = 0;
    if (arguments.empty() || !MovieNumberToInt(arguments[0], kind))
        return;
    bool matchmake = false;
    bool flag = false;
    if (kind == kStartChain)
    {
        int32_t difficulty = 0;
        if (arguments.size() < 2 || !MovieNumberToInt(arguments[1], difficulty))
            return;
        // The third argument may be left out, which means no matchmaking.
        matchmake = arguments.size() > 2 && MovieBool(arguments[2]);
        request.mGameType = kGameTypeChain;
        request.mDifficulty = difficulty;
    }
    else if (kind == kStartPvp)
    {
        int32_t mode = 0;
        if (arguments.size() < 3 || !MovieNumberToInt(arguments[2], mode))
            return;
        // Mode 2 gives matchmake false and flag false, mode 0 gives true and true, and mode 1
        // gives true and false.
        matchmake = mode != kPvpModeDirect;
        flag = mode == kPvpModeCustom;
        request.mGameType = kGameTypeArena;
        request.mDifficulty = 1;
        std::vector<std::u16string> teams;
        PartyManager* party = Party();
        IFlashUI* flash = FlashUI();
        // The teams are optional. Without them, or without a party, the request goes out with its
        // team slots as they were created.
        if (arguments.size() > 3 && party && flash && flash->GetCallbackArray(3, teams))
        {
            if (!teams.empty())
                PlaceInTeam(request, TeamOf(teams, 0), platform ? platform->GetLocalUserId() : 0);
            // Entry 0 belongs to the local player and the others follow the order of Members(), so
            // the movie has to list the party in that order. A list shorter than the party leaves
            // the remaining members without a slot.
            size_t i = 1;
            for (const auto& [userId, member] : party->Members())
            {
                if (i >= teams.size())
                    break;
                PlaceInTeam(request, TeamOf(teams, i++), userId);
            }
        }
    }
    else
    {
        return;
    }
    request.mMatchmake = matchmake;
    // The matchmaking and joining phases both block another start in the test at the top. A
    // missing platform is treated like a refused request, and the movie is told that it failed.
    if (platform && platform->CreateGame(request, kind, matchmake, flag))
        client->SetOnlineGamePhase(matchmake ? kGamePhaseMatchmaking : kGamePhaseJoining);
    else
        Invoke("OnMatchmakingFailed");
}

void cMapRoomUI::OnNotReady(void*, const std::vector<std::u16string>&)
{
    PartyManager* party = Party();
    if (!party)
        return;
    // Being in the map room is tested first, so the player sees one dialog at a time. In that case
    // the members also get a nudge; members who are present but not ready cause a dialog alone.
    if (!party->AreMembersInMapRoom())
    {
        ShowDialog(kTextTable, kTextNotInMapRoomTitle, kTextNotInMapRoomText);
        party->SendCodeToMembers(kLobbyCodeReadyNudge);
    }
    else if (!party->AreMembersReady())
    {
        ShowDialog(kTextTable, kTextNotReadyTitle, kTextNotReadyText);
    }
}

void cMapRoomUI::OnCancelMatchmaking(void*, const std::vector<std::u16string>&)
{
    if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
        platform->CancelCreate();
    // Tells the listeners in the game that matchmaking was cancelled. The message has no content,
    // so its receivers must accept a null message.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->Send(kMessageMatchmakingCancelled, nullptr);
}

void cMapRoomUI::OnGetProgressionWarning(void*, const std::vector<std::u16string>& arguments)
{
    IFlashUI* flash = FlashUI();
    if (!flash)
        return;
    int32_t mode = 0;
    int32_t level = 0;
    if (arguments.size() < 2 || !MovieNumberToInt(arguments[0], mode) || !MovieNumberToInt(arguments[1], level))
    {
        // The movie reads the result as the return value of its call, so unreadable arguments are
        // answered with an empty text.
        flash->SetCallbackResultText({});
        return;
    }
    // Modes 1 to 3 select three neighbouring text ids. Another number gives an empty name, and the
    // warning is still built with the level.
    const std::u16string modeName =
        mode >= 1 && mode <= 3 ? FrontEndText(kTextTable, kTextModeNormal + uint32_t(mode - 1)) : std::u16string();
    flash->SetCallbackResultText(FrontEndTextWithTokens(
        kTextTable, kTextProgressionWarning, {{"difficultyMode", modeName}, {"difficultyLevel", LevelText(level)}}));
}

void cMapRoomUI::OnSetCustomTeams(void*, const std::vector<std::u16string>&)
{
    PartyManager* party = Party();
    IFlashUI* flash = FlashUI();
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    std::vector<std::u16string> teams;
    if (!party || !flash || !platform || !flash->GetCallbackArray(0, teams))
        return;
    // The first entry goes out under user id 0, the members' entries below under their own ids.
    platform->SetUserTeam(uint64_t(int64_t(TeamOf(teams, 0))), 0);
    size_t i = 1;
    // Unlike StartGame, this does not stop at the end of a short list: members without an entry
    // are sent team 0.
    for (const auto& [userId, member] : party->Members())
        platform->SetUserTeam(uint64_t(int64_t(TeamOf(teams, i++))), userId);
}

bool cMapRoomUI::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (!mLoaded)
        return false;
    switch (messageId)
    {
    case kMessageMatchmakingStatusUpdate:
    {
        AppLog("GameClient: MapRoomUI received kMessageMatchmakingStatusUpdate");
        const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
        // The low byte of the first slot tells of a failure: a value of 0x100 has a low byte of 0
        // and is passed over, while 0x101 counts.
        if (basic && (basic->GetUInt64(0) & 0xFF) != 0)
        {
            Invoke("OnMatchmakingFailed");
            PartyManager* party = Party();
            // The movie is updated for everyone, but the dialog is kept to the leader or a player
            // without a party. The same text serves as title and body.
            if (!party || party->IsPartyLeader())
                ShowDialog(kFailureTable, kTextMatchmakingFailed, kTextMatchmakingFailed);
        }
        break;
    }
    case kMessagePlaygroupConnectingToGame:
        Invoke("OnPlaygroupConnectingToGame");
        break;
    case kMessagePlaygroupMatchmaking:
        Invoke("OnPlaygroupMatchmaking");
        break;
    case kMessageMatchmakingSucceeded:
        Invoke("OnMatchmakingSucceeded");
        break;
    default:
        break;
    }
    return false;
}

void cMapRoomUI::Tick()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    int32_t type = 0;
    // The target state is picked once; as long as it is kStateNone, Tick keeps asking the client
    // whether a game has been entered.
    if (mTargetState == kStateNone && client && client->GetOnlineGamePhase() == kGamePhaseInGame &&
        client->GetOnlineGameType(type))
    {
        LogGameTypeTelemetry(type);
        mTargetState = StateOfGameType(type);
    }
    // Stands before the mLoaded test on purpose of order: a movie that did not load must not keep
    // the player from reaching the game. The change also waits until the game server is connected.
    if (mTargetState != kStateNone && IsGameServerConnected())
    {
        // A timer at zero means the outro has not begun, so the countdown is started and the movie
        // told at the same moment.
        if (mOutroTimer <= 0.0f)
        {
            mOutroTimer = kOutroSeconds;
            Invoke("OutroUI");
        }
        mOutroTimer -= Gameplay::GetGlobalTimeSeconds();
        if (mOutroTimer <= 0.0f)
        {
            mOutroTimer = 0.0f;
            if (cStateMachine* machine = client ? client->GetStateMachine() : nullptr)
                machine->SetNextState(mTargetState);
        }
    }
    if (!mLoaded)
        return;
    const cSpaceshipScene& scene = GetSpaceshipScene();
    // The intro waits until the view has arrived at the map. mIntroShown keeps it from repeating
    // and is reset on leaving the room, so the next visit shows it again.
    if (!mIntroShown && scene.HasArrived(cSpaceshipScene::kRoomMap))
        ShowIntro();
    if (GetNewPlayerStep() == kStepMapRoom)
    {
        if (scene.IsMoving())
        {
            // The step is finished by a movement that was seen and has ended. Without this flag, a
            // scene that is still at rest before its first move would finish it at once.
            mFirstMoveSeen = true;
        }
        else if (mFirstMoveSeen)
        {
            ShowNewPlayerTip(kTipMapRoomVisited);
            SetNewPlayerStep(kStepTutorialDone);
        }
    }
    if (mIntroShown && scene.HasLeftRoom(cSpaceshipScene::kRoomMap))
    {
        mIntroShown = false;
        Invoke("OutroUI");
    }
    {
        OV::tAssetReader<OV::SpaceshipTuning> tuning(OV::gMapRoomTuningRef);
        IFlashUI* flash = FlashUI();
        if (tuning.Get() && flash)
        {
            const OV::SpaceshipTuning& t = *tuning.Get();
            // Placed again on every tick from the tuning: the spawn point plus the tuned offset
            // gives the position, while rotation and scale are passed on as they are. Without the
            // tuning asset the movie stays where it was.
            const float position[3] = {mAnchor[0] + t.mMap_room_ui_offset.x, mAnchor[1] + t.mMap_room_ui_offset.y,
                                       mAnchor[2] + t.mMap_room_ui_offset.z};
            const float rotation[3] = {t.mMap_room_ui_rotation.x, t.mMap_room_ui_rotation.y,
                                       t.mMap_room_ui_rotation.z};
            flash->PlaceMovie3D(kMovieName, position, rotation, t.mMap_room_ui_scale);
        }
    }
    UpdateIndicators();
}

void cMapRoomUI::ShowIntro()
{
    mIntroShown = true;
    // A flat list of pairs, a name followed by its score text: two unlocked squads give four
    // entries.
    std::vector<std::u16string> texts;
    IGameClient* client = gNeighbourServices.mGameClient;
    if (cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr)
        for (AccountDeck& squad : catalogs->mPveSquads)
        {
            if (squad.mLocked != 0)
                continue;
            const char16_t* name = squad.mName.GetText();
            // A squad without a name still adds an empty text; leaving it out would shift the
            // pairs after it.
            texts.push_back(name ? name : u"");
            texts.push_back(FrontEndTextWithTokens(kTextTable, kTextSquadGearScore,
                                                   {{"gearScore", WideInt(client->GetDeckScore(squad))}}));
        }
    Invoke("SetSquadGearScores", texts);
    // Tells the movie whether this is a new player, by the same test that makes StartGame choose
    // the tutorial.
    Invoke("IntroUI", {BoolText(GetNewPlayerStep() <= kStepTutorialDone)});
}

// Compares the current values with those last sent and calls the movie on a difference, since this
// runs on every tick. The remembered value is updated even if Invoke drops the call, so the method
// must run after the movie has loaded; Tick makes sure of that.
void cMapRoomUI::UpdateIndicators()
{
    const bool unlockAll = UnlockAll();
    IGameClient* client = gNeighbourServices.mGameClient;
    const cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    PartyManager* party = Party();

    // Without catalogs PvP counts as locked, unless the unlock property is set.
    const bool pvpUnlocked = unlockAll || (catalogs && catalogs->mPvpUnlocked);
    if (pvpUnlocked != mLastPvpUnlocked)
    {
        mLastPvpUnlocked = pvpUnlocked;
        Invoke("SetPvPUnlocked", {BoolText(pvpUnlocked)});
    }
    const bool leader = !party || party->IsPartyLeader();
    if (leader != mLastIsPartyLeader)
    {
        mLastIsPartyLeader = leader;
        Invoke("SetIsPartyLeader", {BoolText(leader)});
    }
    const int32_t size = party ? party->GetPartySize() : 1;
    if (size != mLastPartySize)
    {
        mLastPartySize = size;
        Invoke("SetNumPartyMembers", {WideInt(size)});
    }
    int32_t progression = kMaxProgression;
    if (!unlockAll)
    {
        // The party can go as far as its least advanced member allows, so the lowest value counts;
        // a player without a party uses their own, or 0 without catalogs.
        const int32_t lowest = party ? party->GetLowestProgression()
                                     : (catalogs ? catalogs->mAccount.mChainProgression : 0);
        // One more than what has been completed, up to the maximum: a lowest value of 7 opens 8,
        // if the maximum allows it. The cap is tested before the addition.
        progression = lowest >= kMaxProgression ? kMaxProgression : lowest + 1;
    }
    if (progression != mLastProgression)
    {
        mLastProgression = progression;
        Invoke("SetPartyProgression", {WideInt(progression)});
    }
    const bool inMapRoom = !party || party->AreMembersInMapRoom();
    if (inMapRoom != mLastMembersReady)
    {
        mLastMembersReady = inMapRoom;
        Invoke("SetPartyMembersReadyToStartGame", {BoolText(inMapRoom)});
    }
    // Asks whether the members are ready, which is a different question from their being in the
    // map room above; the unlock property overrides this one but not the other.
    const bool canStartPvp = unlockAll || !party || party->AreMembersReady();
    if (canStartPvp != mLastCanStartPvp)
    {
        mLastCanStartPvp = canStartPvp;
        Invoke("SetYouAndPartyMembersCanStartPvP", {BoolText(canStartPvp)});
    }
}
