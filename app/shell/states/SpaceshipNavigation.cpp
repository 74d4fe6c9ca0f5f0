/*
 * Drives a Flash navigation bar from the new-player step and the state of the spaceship scene.
 * Create hooks the bar up to messages, clicks and the movie load; LoadComplete then sets mLoaded,
 * and until that moment ticks, messages and movie calls do nothing. Clicks travel from the movie
 * through GoToRoomClicked into the scene, while Tick polls the scene's arrival flags and answers
 * with hints, tips and step changes. The handler and the callback hold a raw pointer to the
 * object, so it has to end through Destroy.
 */
#include "app/shell/states/SpaceshipNavigation.h"

#include "app/kernel/AppLog.h"
#include "app/shell/states/MovieNumber.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "ui/flash/GameScreenIds.h"
#include "ui/flash/IGameUI.h"

namespace {

constexpr const char* kTimeStart = "TARN_local_UI_TIME_START";
constexpr const char* kTimeStop = "TARN_local_UI_TIME_STOP";
constexpr const char* kTimerArsenal = "TARN_UI_TIME_ARSENAL";
constexpr const char* kTimerNav = "TARN_UI_TIME_NAV";

// The new-player steps the bar acts on, and its tips.
enum : int32_t
{
    kStepFirstVisit = 0,
    kStepMapRoom = 1000,
    kStepTutorialDone = 2000,
    kStepCollectionUnlocked = 3000,
    kStepCollectionVisited = 4000,
    kStepEditorUnlocked = 5000,
    kStepMapUnlocked = 6000,
    // Has no case of its own in LoadComplete or Tick, so it falls to their default branches, where
    // the rooms are open for selection.
    kStepMapUnlockSeen = 6500,
};
enum : int32_t
{
    kTipCollectionRoom = 0,
    kTipCollectionAgain = 1,
    kTipEditorRoom = 2,
    kTipMapRoom = 4,
};

IFlashUI* FlashUI()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetFlashUI() : nullptr;
}

// Widening char by char is enough because std::to_string yields only ASCII digits and a minus
// sign: 12 becomes u"12".
std::u16string NumberText(int32_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// A missing client or missing catalogs count as online.
bool IsOffline()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    const cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    return catalogs && catalogs->mOffline;
}

} // namespace

cSpaceshipNavigation* cSpaceshipNavigation::Create()
{
    auto* navigation = new cSpaceshipNavigation();
    // At step 5000 LoadComplete already gives the editor hint, so the one-time hint in Tick is
    // kept for a step that reaches 5000 while the bar exists.
    navigation->mEditorHintShown = GetNewPlayerStep() == kStepEditorUnlocked;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->AddHandler(navigation, kMsgCreatureJoinedCollection);
    IFlashUI* flash = FlashUI();
    // The object is returned even without Flash, so callers can treat it as usual: mLoaded stays
    // false and Update does nothing.
    if (!flash)
    {
        AppLog("spaceship navigation: no Flash UI, the bar is not shown");
        return navigation;
    }
    flash->RegisterCallback(navigation, kGoToRoomCallback, &OnGoToRoomClicked);
    if (!flash->LoadMovie(kMovieFile, kMovieName, kMovieDepth, &OnLoadComplete, navigation))
        AppLog("spaceship navigation: %s could not be loaded", kMovieFile);
    return navigation;
}

void cSpaceshipNavigation::Destroy(cSpaceshipNavigation* navigation)
{
    if (!navigation)
        return;
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->HideWebHost();
    // Both the message server and the Flash UI were given this pointer, so both registrations are
    // taken back before the delete.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->RemoveHandler(navigation, kMsgCreatureJoinedCollection, Zo::Messaging::kPriorityAny);
    navigation->mLoaded = false;
    if (IFlashUI* flash = FlashUI())
    {
        flash->UnregisterCallback(kGoToRoomCallback);
        flash->UnloadMovie(kMovieName);
    }
    LogTelemetryEvent(kTimeStop, kTimerNav);
    delete navigation;
}

void cSpaceshipNavigation::Update(cSpaceshipNavigation* navigation)
{
    if (navigation && navigation->mLoaded)
        navigation->Tick();
}

bool cSpaceshipNavigation::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    if (messageId == kMsgCreatureJoinedCollection && GetNewPlayerStep() == kStepEditorUnlocked && mLoaded)
        Invoke("NewPlayerUnlockedEditorRoom");
    return false;
}

void cSpaceshipNavigation::OnLoadComplete(void* target, const std::vector<std::u16string>&)
{
    static_cast<cSpaceshipNavigation*>(target)->LoadComplete();
}

// The callback itself returns void; the movie gets its answer through SetCallbackResult.
void cSpaceshipNavigation::OnGoToRoomClicked(void* target, const std::vector<std::u16string>& arguments)
{
    const bool moved = static_cast<cSpaceshipNavigation*>(target)->GoToRoomClicked(arguments);
    if (IFlashUI* flash = FlashUI())
        flash->SetCallbackResult(moved);
}

void cSpaceshipNavigation::LoadComplete()
{
    // Has to come first, because Invoke drops every call made while mLoaded is false.
    mLoaded = true;
    LogTelemetryEvent(kTimeStart, kTimerArsenal);
    const cSpaceshipScene& scene = GetSpaceshipScene();
    // While a camera is still flying, the hints below are held back; Tick reacts when the ship
    // arrives.
    const bool moving = scene.IsMoving();
    switch (const int32_t step = GetNewPlayerStep())
    {
    case kStepFirstVisit:
    case kStepMapRoom:
    case kStepTutorialDone:
        Invoke("disableAllSelections");
        break;
    case kStepCollectionUnlocked:
    case kStepCollectionVisited:
        if (!moving)
        {
            Invoke("NewPlayerUnlockedCollectionRoom");
            ShowNewPlayerTip(step == kStepCollectionUnlocked ? kTipCollectionRoom : kTipCollectionAgain);
        }
        break;
    case kStepEditorUnlocked:
        if (!moving)
        {
            Invoke("NewPlayerUnlockedEditorRoom");
            ShowNewPlayerTip(kTipEditorRoom);
        }
        break;
    case kStepMapUnlocked:
        if (!moving)
        {
            // Moving on to 6500 here keeps the step 6000 case in Tick from giving the same hint
            // and tip again.
            SetNewPlayerStep(kStepMapUnlockSeen);
            Invoke("NewPlayerUnlockedMapRoom");
            ShowNewPlayerTip(kTipMapRoom);
        }
        break;
    default:
        if (!moving)
            Invoke("enableNewSelection", {NumberText(scene.GetRoom())});
        break;
    }
}

bool cSpaceshipNavigation::GoToRoomClicked(const std::vector<std::u16string>& arguments)
{
    int32_t room = 0;
    if (arguments.empty() || !MovieNumberToInt(arguments[0], room) || room < cSpaceshipScene::kRoomStart ||
        room >= cSpaceshipScene::kRoomCount)
        return false;
    cSpaceshipScene& scene = GetSpaceshipScene();
    // Read before Show, which can change the room at once.
    const int32_t old = scene.GetRoom();
    // Show also returns true for the room the ship is already in, so that case is ruled out first
    // and reported to the movie as no move.
    const bool moved = room != old && scene.Show(false, room, 0);
    if (room == cSpaceshipScene::kRoomCollection)
    {
        LogTelemetryEvent(kTimeStart, kTimerArsenal);
        // A click on the collection while in the map room starts the arsenal timer and stops the
        // nav timer; the opposite click does the reverse.
        if (old == cSpaceshipScene::kRoomMap)
            LogTelemetryEvent(kTimeStop, kTimerNav);
    }
    else
    {
        LogTelemetryEvent(kTimeStop, kTimerArsenal);
        if (room == cSpaceshipScene::kRoomMap)
            LogTelemetryEvent(kTimeStart, kTimerNav);
    }
    return moved;
}

void cSpaceshipNavigation::Tick()
{
    // HasArrived holds for one scene update, so the arrival reactions below run once per arrival,
    // provided scene and bar are each updated once per frame.
    const cSpaceshipScene& scene = GetSpaceshipScene();
    const int32_t step = GetNewPlayerStep();
    if (IFlashUI* flash = FlashUI())
        flash->SetMovieVisible(kMovieName, step != kStepFirstVisit && step != kStepMapRoom);
    switch (step)
    {
    case kStepFirstVisit:
        // Step 0 lasts a single tick. The local step keeps its old value, so the rest of this tick
        // still works with 0.
        SetNewPlayerStep(kStepMapRoom);
        break;
    case kStepMapRoom:
    case kStepTutorialDone:
        break;
    case kStepCollectionUnlocked:
        if (scene.HasArrived(cSpaceshipScene::kRoomCollection))
        {
            ShowNewPlayerTip(kTipCollectionRoom);
            Invoke("NewPlayerArrivedCollectionRoom");
        }
        break;
    case kStepEditorUnlocked:
        // The first tick at this step gives the hint wherever the ship is; after that it is
        // repeated only on arrival in the collection room.
        if (!mEditorHintShown)
        {
            mEditorHintShown = true;
            Invoke("NewPlayerUnlockedEditorRoom");
        }
        else if (scene.HasArrived(cSpaceshipScene::kRoomCollection))
        {
            Invoke("NewPlayerUnlockedEditorRoom");
        }
        break;
    case kStepMapUnlocked:
        if (scene.HasArrived(cSpaceshipScene::kRoomMap))
        {
            ShowNewPlayerTip(kTipMapRoom);
            Invoke("NewPlayerUnlockedMapRoom");
            SetNewPlayerStep(kStepMapUnlockSeen);
        }
        break;
    default:
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        // Buttons are enabled outside an online game phase, and also when there is no client. The
        // movie is told only when the value changes, starting from enabled.
        const bool enabled = !client || client->GetOnlineGamePhase() == kGamePhaseNone;
        if (enabled != mRoomButtonsEnabled)
        {
            mRoomButtonsEnabled = enabled;
            Invoke("SetRoomButtonsEnabled", {enabled ? u"true" : u"false"});
        }
        if (scene.HasArrived(-1))
        {
            Invoke("enableNewSelection");
            CheckInventoryTip();
        }
        if (scene.HasArrived(cSpaceshipScene::kRoomCollection) && client && client->HasPendingRewards())
        {
            if (IGameUI* ui = gNeighbourServices.mGameUI)
                ui->ShowGamePanel(kScreenRewards);
        }
        break;
    }
    }
    // Placed after the switch so that it applies at every step, using the step read at the start
    // of the tick.
    if (scene.HasArrived(cSpaceshipScene::kRoomEditor) && !IsOffline())
        OpenEditorOnSquadCreature(step);
}

void cSpaceshipNavigation::OpenEditorOnSquadCreature(int32_t step)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    if (!client)
        return;
    uint32_t creature = 0;
    // Static, so the reference below has an empty list to bind to that outlives the statement.
    static const cTarnAccountCatalogs::DeckList kNoSquads;
    const cTarnAccountCatalogs* catalogs = client->GetItemCatalogs();
    const cTarnAccountCatalogs::DeckList& squads = catalogs ? catalogs->mPveSquads : kNoSquads;
    // Step 5000 takes the very first slot, even if it is 0; other steps take the first nonzero
    // slot in deck order. With squads {0, 0, 7} and {5, 0, 0} the results are 0 and 7.
    if (step == kStepEditorUnlocked)
    {
        creature = squads.empty() ? 0 : squads[0].mCreatures[0];
    }
    else
    {
        for (size_t deck = 0; deck < squads.size() && creature == 0; ++deck)
            for (uint32_t slot = 0; slot < 3 && creature == 0; ++slot)
                creature = squads[deck].mCreatures[slot];
    }
    const AccountCreature& record = client->FindCachedEntry(creature);
    const void* sharedInfo = client->LookupSharedAssetInfo(record.mCreatureId);
    AppLog("spaceship navigation: the editor room opens the creature editor on squad creature 0x%08X (creature %llu, %s)",
           creature, static_cast<unsigned long long>(record.mCreatureId),
           sharedInfo ? "its shared asset known" : "no shared asset");
    client->OpenCreatureEditor(kEditorModeCreature, sharedInfo, record.mCreatureId, record.mpNoun);
}

void cSpaceshipNavigation::Invoke(const char* method, const std::vector<std::u16string>& arguments)
{
    // Calls made too early are lost, not queued.
    if (!mLoaded)
        return;
    if (IFlashUI* flash = FlashUI())
        flash->Invoke(kMovieName, method, arguments);
}
