/*
 * Runs the hub from entry to exit. OnEnter picks a room, starts the scene's move to it and puts a
 * hold on the client's loading. PostUpdate then polls until graphics and client are ready, creates
 * the screens, and after sign-in waits a little longer before it restores the cursor. OnExit takes
 * back what the entry set up, so a visit cut short while still waiting ends the same way. The
 * requested room is the one thing carried between visits: it can arrive while another state is
 * current and is read by a later entry.
 */
#include "app/shell/states/SpaceshipState.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/states/MapRoomUI.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "app/shell/states/SpaceshipNavigation.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "bake/IBlockDataManager.h"
#include "client/IGameClient.h"
#include "gameplay/SimClock.h"
#include "graphics/objects/IGameGraphics.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/IGameUI.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

namespace {

// Chat contexts of the hub and of the rest of the front end.
constexpr int32_t kChatHub = 0;
constexpr int32_t kChatFrontEnd = 1;

void SetCursor(uint32_t id)
{
    if (ICursorManager* cursors = GetCursorManagerInterface())
        cursors->SetActiveCursor(id);
}

IChatUI* ChatScreen()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetChatUI() : nullptr;
}

Zo::Messaging::MessageServer* Server()
{
    return Zo::Messaging::GetMessageServer();
}

} // namespace

bool cSpaceshipState::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMsgPartListStored)
    {
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->RebuildInventoryUnlessOpen();
    }
    else if (messageId == kMsgRequestRoom)
    {
        // A null message or one of another type fails the cast and leaves the earlier request in
        // place.
        if (const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message))
            mRequestedRoom = basic->GetInt32(0);
    }
    return false;
}

void cSpaceshipState::Shutdown()
{
    // Clearing the flag lets the first entry after a restart register the handler again.
    if (mRoomRequestRegistered)
        if (Zo::Messaging::MessageServer* server = Server())
            server->RemoveHandler(this, kMsgRequestRoom, Zo::Messaging::kPriorityAny);
    mRoomRequestRegistered = false;
}

void cSpaceshipState::OnEnter(int32_t previousId, int32_t thisId)
{
    // The base sets watch mode 0, so it has to run before mode 1 is set below; the other way round
    // the hub would end up with 0.
    cState::OnEnter(previousId, thisId);
    IGameClient* client = gNeighbourServices.mGameClient;
    if (client)
        client->SetConnectionWatchMode(1);
    mPreviousState = previousId;
    cStateMachine* machine = GetMachine();
    // On a machine that has shut down, entry stops before any handler, scene or loading hold is
    // set up.
    if (machine && machine->IsShutDown())
        return;

    if (Zo::Messaging::MessageServer* server = Server())
    {
        server->AddHandler(this, kMsgPartListStored);
        // The part-list handler is added on each entry because OnExit removes it. This one
        // survives OnExit, so the flag prevents a second registration; it keeps AddHandler's
        // result, and a failed attempt is repeated on the next entry.
        if (!mRoomRequestRegistered)
            mRoomRequestRegistered = server->AddHandler(this, kMsgRequestRoom);
    }

    cSpaceshipScene& scene = GetSpaceshipScene();
    // OnExit towards the editor keeps the lobby chat and chat mode, so coming back does not enter
    // them again. The room must be set before Show, since the camera is chosen from the room being
    // left: with no request and a default step, the move is from 3 to 1.
    if (previousId == kStateEditor)
    {
        scene.SetRoom(cSpaceshipScene::kRoomEditor);
    }
    else
    {
        if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
            platform->EnterLobbyChat();
        if (IChatUI* chat = ChatScreen())
            chat->SetChatMode(kChatHub);
    }

    int32_t room = cSpaceshipScene::kRoomCollection;
    uint32_t camera = 0;
    switch (GetNewPlayerStep())
    {
    case 0:
    case 1000:
        room = cSpaceshipScene::kRoomMap;
        camera = AppPropertyList().GetBool(kPropertyFixedFirstCamera) ? kFirstCamera : 0;
        break;
    case 2000:
    case 6000:
        room = cSpaceshipScene::kRoomMap;
        break;
    default:
        // Only this branch uses up a request, and 0 means there is none. With step 2000 and a
        // request for room 3, the camera goes to the map and the 3 stays stored until an entry
        // whose step lands here.
        if (mRequestedRoom != 0)
        {
            room = mRequestedRoom;
            mRequestedRoom = 0;
        }
        break;
    }
    scene.Show(false, room, camera);

    mPhase = kPhaseWaitForScene;
    // PostUpdate creates no screens until the client reports this hold released.
    if (client)
        client->HoldLoading();
    if (IWebServices* web = gNeighbourServices.mWebServices)
        web->SendApiRequest("api.inventory.getPartList", {});
    SetCursor(kCursorWait);
}

void cSpaceshipState::PostUpdate()
{
    cState::PostUpdate();
    IGameUI* ui = gNeighbourServices.mGameUI;
    switch (mPhase)
    {
    case kPhaseWaitForScene:
    {
        IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
        IGameClient* client = gNeighbourServices.mGameClient;
        // A missing service counts as not ready, so the phase stays and the test is repeated next
        // frame. The screens are created once, because both branches below leave this phase.
        if (!graphics || !graphics->AreLevelGraphicsLoaded() || !client || !client->IsLoadingReleased())
            break;
        if (ui)
            mCollectionRoomUI = ui->CreateCollectionRoomScreen();
        mMapRoomUI = CreateMapRoomScreen();
        mNavigationUI = cSpaceshipNavigation::Create();
        if (mPreviousState == kStateLogin)
        {
            mDelay = kSignInDelaySeconds;
            mPhase = kPhaseDelay;
        }
        else
        {
            SetCursor(kCursorDefault);
            mPhase = kPhaseScreensUp;
        }
        break;
    }
    case kPhaseDelay:
        // The countdown starts on the frame after the screens were created and ends only below
        // zero. If each frame takes off 0.25, the 0.5 seconds go to 0.25, 0 and -0.25, so the
        // third frame finishes it.
        mDelay -= Gameplay::GetGlobalTimeSeconds();
        if (mDelay < 0.0f)
        {
            SetCursor(kCursorDefault);
            if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
                graphics->SetScreenEffect(kScreenClearStage, false);
            mPhase = kPhaseScreensUp;
        }
        break;
    default:
        break;
    }
    // These three calls run in every phase, so until the screens exist they are handed null.
    if (ui)
        ui->UpdateCollectionRoomScreen(mCollectionRoomUI);
    UpdateMapRoomScreen(mMapRoomUI);
    cSpaceshipNavigation::Update(mNavigationUI);
}

void cSpaceshipState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    if (Zo::Messaging::MessageServer* server = Server())
        server->RemoveHandler(this, kMsgPartListStored, Zo::Messaging::kPriorityAny);
    // Leaving during the wait phase would otherwise keep the client's loading held.
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->ReleaseLoading();
    if (IBlockDataManager* blocks = gNeighbourServices.mBlockData)
        blocks->CancelRequestGroup(kCreatureAssetRequestGroup);
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SaveDecksIfChanged();
    DestroyScreens();
    if (nextId != kStateEditor)
    {
        nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
        if (platform && platform->IsConnected())
            platform->LeaveLobbyChat();
        if (IChatUI* chat = ChatScreen())
            chat->SetChatMode(kChatFrontEnd);
    }
    // The editor is not among the states that keep the scene, so going there unloads it and the
    // next entry's Show loads it again.
    if (!cSpaceshipScene::KeepsScene(nextId))
        GetSpaceshipScene().Hide();
}

void cSpaceshipState::DestroyScreens()
{
    if (mCollectionRoomUI)
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->DestroyCollectionRoomScreen(mCollectionRoomUI);
    // PostUpdate passes these pointers on every frame, including the wait phase of the next entry,
    // so they must not keep pointing at destroyed screens.
    mCollectionRoomUI = nullptr;
    DestroyMapRoomScreen(mMapRoomUI);
    mMapRoomUI = nullptr;
    cSpaceshipNavigation::Destroy(mNavigationUI);
    mNavigationUI = nullptr;
}
