/*
 * Drives the two stops between chain levels from server messages and per-frame polling. A
 * registered callback passes a family message to a sub-message table, whose handlers cast the
 * target back to its state and call a public method on it. In voting, StartVote fills the payload
 * and starts the camera flight, PostUpdate builds the planet screen on arrival, and EndVote asks
 * the machine for cash-out. In cash-out, the record goes to the screen made in OnEnter and the
 * online game is left. The client, UI and graphics pointers come from gNeighbourServices and may
 * be null.
 */
#include "app/shell/states/ChainStates.h"

#include "app/kernel/DirectPropertyList.h"
#include "src/MessageReader.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/PlanetScreen.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "graphics/objects/IGameGraphics.h"
#include "simulator/assets/AssetCatalog.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"
#include "src/online/GameServerMessageIds.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <vector>

namespace {

constexpr float kCashOutFadeSeconds = 1.0f;
constexpr const char* kCashOutMixMode = "mixmode_inCashout";

cChainVotingState* gVotingState = nullptr;
cChainCashOutState* gCashOutState = nullptr;

bool PlayInterlevelMovies()
{
    // The id is hashed on the first call and kept for later ones.
    static const uint32_t kId =
        Zo::StdC::FNV1HashString8("playInterlevelFMVs", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    return AppPropertyList().GetBool(kId);
}

// Reads the rest of the message (at least the sub-message's fields) into bytes.
std::vector<uint8_t> RestOf(nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    std::vector<uint8_t> bytes(message.GetRemaining(context));
    // Read's result cuts the vector to the bytes that really arrived, so a short read reaches the
    // record as a smaller size and not as zero padding.
    bytes.resize(message.Read(bytes.data(), uint32_t(bytes.size()), context));
    return bytes;
}

void OnVoteStart(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    const std::vector<uint8_t> bytes = RestOf(message, context);
    // Init binds OnVotingMessage to a cChainVotingState, which is what makes this unchecked cast
    // valid. Binding the handler to another state type would break it.
    static_cast<cChainVotingState*>(target)->StartVote(bytes.data(), bytes.size());
}

void OnVoteTime(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    float seconds = 0.0f;
    // If the float cannot be read, the current vote time stays as it is.
    if (nOrvelNet::cMessageReader(message, context).F32(seconds))
        static_cast<cChainVotingState*>(target)->SetVoteTime(seconds);
}

void OnVoteEnd(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    uint8_t stay = 0;
    if (message.Read(&stay, 1, context) == 1)
        static_cast<cChainVotingState*>(target)->EndVote(stay);
}

void OnVotingMessage(cState* target, nOrvelNet::cMessage* message)
{
    // An entry joins a sub-message id to the byte size of its fields and its handler. A new
    // sub-message needs an entry here as well as its id in the header.
    static const cSubMessageEntry kEntries[] = {
        {cChainVotingState::kSubVoteStart, uint32_t(cChainVotePayload::kSize), &OnVoteStart},
        {cChainVotingState::kSubVoteTime, 4, &OnVoteTime},
        {cChainVotingState::kSubVoteEnd, 1, &OnVoteEnd},
    };
    if (message)
        DispatchSubMessage(target, *message, kEntries, uint32_t(std::size(kEntries)));
}

void OnCashOutRecord(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    const std::vector<uint8_t> bytes = RestOf(message, context);
    static_cast<cChainCashOutState*>(target)->TakeCashOutRecord(bytes.data(), bytes.size());
}

void OnCashOutMessage(cState* target, nOrvelNet::cMessage* message)
{
    static const cSubMessageEntry kEntries[] = {
        {cChainCashOutState::kSubCashOutRecord, uint32_t(cCashOutRecord::kSize), &OnCashOutRecord},
    };
    // The entry count is written out as 1, so it must grow together with the table.
    if (message)
        DispatchSubMessage(target, *message, kEntries, 1);
}

cStateMachine* Machine()
{
    // Null without a game client; EndVote then requests no state change.
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetStateMachine() : nullptr;
}

} // namespace

cChainVotingState* GetChainVotingState()
{
    return gVotingState;
}

cChainCashOutState* GetChainCashOutState()
{
    return gCashOutState;
}

// Voting.

cChainVotingState::cChainVotingState()
{
    gVotingState = this;
}

cChainVotingState::~cChainVotingState()
{
    // A newer instance may have taken over the pointer, so it is cleared only if it still names
    // this one.
    if (gVotingState == this)
        gVotingState = nullptr;
}

void cChainVotingState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    // The state owns the callback from Init to Shutdown; registration is handed the raw pointer.
    mCallback = std::make_unique<cStateMessageCallback>(&OnVotingMessage, this);
}

void cChainVotingState::Shutdown()
{
    mCallback.reset();
}

void cChainVotingState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    GetSpaceshipScene().PreloadLevel();
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SetConnectionWatchMode(1);
    mPhase = kPhaseWaiting;
    // The callback is registered before the server hears that the player entered, so a vote start
    // sent in answer finds its handler.
    if (mCallback)
        RegisterStateCallback(kGmsChainVoteGMSMsgs, mCallback.get());
    if (IsGameServerConnected())
        SendPlayerMessage(kGmsChainPlayerMsgs, kSubPlayerEntered);
}

void cChainVotingState::StartVote(const uint8_t* bytes, size_t size)
{
    // A payload that cannot be read leaves the phase alone, so no flight starts and PostUpdate
    // builds no screen.
    if (!mPayload.Read(bytes, size))
        return;
    IGameUI* ui = gNeighbourServices.mGameUI;
    // At chain position 0 no level results are shown.
    if (mPayload.ChainPosition() > 0 && ui)
        ui->ShowLevelResults(mPayload.ChainRecord(), cChainVotePayload::kChainSize);
    // Ids that the catalog does not know are skipped.
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        for (int32_t i = 0; i < cChainVotePayload::kPreloadCount; ++i)
            if (OV::cAsset* asset = OV::AssetCatalog::FindAsset(mPayload.PreloadAssetId(i)))
                graphics->PrepareCreatureGraphics(asset);
    // Camera 0 is passed when the movies are switched off. Otherwise a non-zero override wins over
    // the interlevel camera: override 0 with interlevel camera 7 gives 7, override 5 gives 5.
    uint32_t camera = 0;
    if (PlayInterlevelMovies())
        camera = mPayload.CameraOverride() != 0 ? mPayload.CameraOverride() : mPayload.InterlevelCamera();
    GetSpaceshipScene().Show(true, cSpaceshipScene::kRoomPlanet, camera);
    // Set after Show has started the flight, because PostUpdate tests HasArrived as soon as it
    // sees this phase.
    mPhase = kPhaseFlying;
}

void cChainVotingState::SetVoteTime(float seconds)
{
    // The payload takes the new time even while there is no planet screen whose timer could be
    // reset.
    mPayload.SetVoteSeconds(seconds);
    if (mPlanetScreen)
        mPlanetScreen->ResetTimer(seconds);
}

void cChainVotingState::EndVote(uint8_t stayInParty)
{
    if (stayInParty != 0)
        if (IGameClient* client = gNeighbourServices.mGameClient)
            if (PartyManager* party = client->GetPartyManager())
                party->SetStayInParty();
    // Cash-out follows whether or not the player stays in the party; the flag affects the party
    // manager alone.
    if (cStateMachine* machine = Machine())
        machine->SetNextState(kStateChainCashOut);
}

void cChainVotingState::PostUpdate()
{
    cState::PostUpdate();
    if (mPhase == kPhaseFlying && GetSpaceshipScene().HasArrived(cSpaceshipScene::kRoomPlanet))
    {
        // The phase moves on at once, so the screen is created and the arrival event considered a
        // single time per flight.
        mPhase = kPhaseScreen;
        mPlanetScreen = cPlanetScreen::Create(mPayload.LevelRecord(), cChainVotePayload::kLevelSize,
                                              mPayload.ChainRecord(), cChainVotePayload::kChainSize);
        IGameClient* client = gNeighbourServices.mGameClient;
        IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr;
        int32_t progress = 0;
        const uint32_t event = mPayload.ArrivalEvent();
        // The event marks the level right after the local player's progress. Planet 2, level 3
        // gives (2 - 1) * 4 + 3 = 7, so progress 6 posts the event and 5 or 7 does not. Being
        // unsigned, planet 0 wraps round: with level 1 the index is 4294967293. A non-null
        // simulator implies a non-null client, which makes the client calls here valid.
        if (event != 0 && simulator && simulator->GetPlayerProgressValue(client->GetLocalTeamIndex(), progress))
        {
            // The level's index on the chain map, as 32-bit arithmetic.
            const uint32_t index =
                (mPayload.Planet() - 1u) * uint32_t(kLevelsPerPlanet) + mPayload.Level();
            if (index == uint32_t(progress) + 1u)
                client->PostClientFeedbackEvent(event, 0, 0);
        }
    }
    // Runs in all phases; the pointer is still null until the camera has arrived.
    cPlanetScreen::Update(mPlanetScreen);
}

void cChainVotingState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    UnregisterStateCallback(kGmsChainVoteGMSMsgs);
    cPlanetScreen::Destroy(mPlanetScreen);
    mPlanetScreen = nullptr;
    // The scene stays up when the next state also uses it, so moving on to such a state does not
    // hide it in between.
    if (!cSpaceshipScene::KeepsScene(nextId))
        GetSpaceshipScene().Hide();
}

// Cash-out.

cChainCashOutState::cChainCashOutState()
{
    gCashOutState = this;
}

cChainCashOutState::~cChainCashOutState()
{
    if (gCashOutState == this)
        gCashOutState = nullptr;
}

void cChainCashOutState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    mCallback = std::make_unique<cStateMessageCallback>(&OnCashOutMessage, this);
}

void cChainCashOutState::Shutdown()
{
    mCallback.reset();
}

void cChainCashOutState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    GetSpaceshipScene().Show(true, cSpaceshipScene::kRoomPlanet, 0);
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    // The fade-in is started only from a faded-out screen; otherwise the picture is left as it is.
    if (graphics && graphics->IsFadedOut())
        graphics->StartScreenFade(IGameGraphics::kFadeIn, kCashOutFadeSeconds);
    IGameClient* client = gNeighbourServices.mGameClient;
    if (IsGameServerConnected())
    {
        if (mCallback)
            RegisterStateCallback(kGmsChainCashOutGMSMsgs, mCallback.get());
        SendPlayerMessage(kGmsChainPlayerMsgs, kSubPlayerEntered);
        IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr;
        std::vector<uint8_t> players;
        if (simulator)
            simulator->ListPlayerIndices(players);
        // The list can be filled only through a simulator, which comes from the client, so client
        // is not null inside the loop. Players whose user id is not found are passed over.
        for (uint8_t player : players)
        {
            uint64_t account = 0;
            if (client->FindUserIdOfPlayer(player, account))
                RequestAccount(account);
        }
    }
    IGameUI* ui = gNeighbourServices.mGameUI;
    // An existing screen is kept. Without a UI the handle stays null and the state runs on without
    // a screen.
    if (!mCashOutScreen && ui)
        mCashOutScreen = ui->CreateCashOutScreen();
    if (client)
        client->ActivateMixMode(MixModeId(kCashOutMixMode));
}

void cChainCashOutState::TakeCashOutRecord(const uint8_t* bytes, size_t size)
{
    // An unreadable record neither changes the screen nor leaves the game, so a later good one can
    // still do both.
    if (!mRecord.Read(bytes, size))
        return;
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->SetCashOutRecord(mCashOutScreen, mRecord.Bytes(), cCashOutRecord::kSize);
    // The target is this state's own id: the online game is left while the rewards stay on show.
    LeaveGameToState(kStateChainCashOut);
}

void cChainCashOutState::Update()
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->PollChatTriggers();
}

void cChainCashOutState::PostUpdate()
{
    cState::PostUpdate();
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->UpdateCashOutScreen(mCashOutScreen);
}

void cChainCashOutState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    if (IsGameServerConnected())
        UnregisterStateCallback(kGmsChainCashOutGMSMsgs);
    if (mCashOutScreen)
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->DestroyCashOutScreen(mCashOutScreen);
    // Cleared even without a UI, so the next OnEnter creates a new screen.
    mCashOutScreen = nullptr;
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->DeactivateMixMode(MixModeId(kCashOutMixMode), 0);
    if (!cSpaceshipScene::KeepsScene(nextId))
        GetSpaceshipScene().Hide();
}
