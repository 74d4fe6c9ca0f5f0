// The game client object: creation and publication, the local player rule, the null-safe
// accessors, the match-join state and the client-ready notice.

#include "client/tests/support/GameClientFixture.h"

#include "client/game/EditorSetup.h"
#include "client/game/GameClientMessages.h"
#include "client/game/GameUICreator.h"
#include "src/Message.h"
#include "src/online/GameServerMessageIds.h"
#include "client/ILevelClient.h"
#include "client/feedback/ClientFeedback.h"
#include "app/shell/states/tests/support/FakeReplay.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "simulator/assets/Asset.h"

#include <algorithm>

#include "app/kernel/NeighbourServices.h"
#include "gameplay/rules/GameplayGlobals.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

namespace {

using GameClientObjectTest = GameClientFixture;

TEST_F(GameClientObjectTest, PublishesItselfAndItsPartyManagerWhileCurrent)
{
    EXPECT_EQ(cGameClient::Get(), mClient);
    EXPECT_EQ(gNeighbourServices.mGameClient, static_cast<IGameClient*>(mClient));
    ASSERT_NE(mClient->GetPartyManager(), nullptr);
    EXPECT_EQ(gNeighbourServices.mPartyManager, mClient->GetPartyManager());
    EXPECT_EQ(cGameSimulator::GetCurrent(), mClient->GetSimulator());
    cGameClient::SetCurrent(nullptr);
    EXPECT_EQ(gNeighbourServices.mGameClient, nullptr);
    EXPECT_EQ(gNeighbourServices.mPartyManager, nullptr);
}

TEST_F(GameClientObjectTest, CreationStateMatchesAFreshClient)
{
    EXPECT_EQ(mClient->GetMatchJoinState(), 0);
    EXPECT_FALSE(mClient->IsMatchmakingFlagSet());
    int32_t type = 7;
    EXPECT_FALSE(mClient->GetJoinedGameType(type));
    OV::cAsset* level = nullptr;
    uint32_t low = 0;
    uint32_t high = 0;
    EXPECT_FALSE(mClient->GetPendingLevel(level, low, high));
    EXPECT_FALSE(mClient->IsReadySent());
    EXPECT_FALSE(mClient->IsReplayAttached());
    AccountDeck deck = mClient->GetDefaultDeck();
    EXPECT_EQ(std::u16string(deck.mName.GetText()), u"Default Deck");
    EXPECT_EQ(deck.mCreatures[0] | deck.mCreatures[1] | deck.mCreatures[2], 0u);
    // The client is one handler of each id (the party manager shares the account reply).
    std::vector<uint32_t> before;
    for (uint32_t id : kGameClientMessageIds)
        before.push_back(mServer.GetHandlerCount(id));
    mClient->UnregisterMessages();
    for (size_t i = 0; i < std::size(kGameClientMessageIds); ++i)
        EXPECT_EQ(mServer.GetHandlerCount(kGameClientMessageIds[i]), before[i] - 1) << std::hex << kGameClientMessageIds[i];
}

TEST_F(GameClientObjectTest, BeforeTheHelloPlayerMessageThereIsNoLocalPlayer)
{
    mClient->GetSimulator()->AddPlayer(0, 0);
    EXPECT_EQ(mClient->GetLocalPlayerIndex(), 255);
    EXPECT_EQ(mClient->GetLocalPlayer(), nullptr);
    EXPECT_EQ(mClient->GetLocalPlayerObjectId(), 0u);
    nOrvelNet::cOrvelOnline::Set(nullptr);
    EXPECT_EQ(GetLocalPlayerIndex(), 255);
    EXPECT_EQ(GetLocalPlayer(), nullptr);
}

TEST_F(GameClientObjectTest, AnAttachedReplayChoosesTheLocalPlayerWhateverTheOnlineObjectSays)
{
    cGameSimulator* simulator = mClient->GetSimulator();
    cSimPlayer* online = simulator->AddPlayer(1, 0);
    cSimPlayer* watched = simulator->AddPlayer(2, 0);
    online->mCurrentCreatureId = 0x101;
    watched->mCurrentCreatureId = 0x202;
    mOnline.mIndex = 1;
    EXPECT_EQ(mClient->GetLocalPlayer(), online);

    mClient->SetReplayLocalPlayer(2);
    ASSERT_EQ(mClient->AttachReplay(nullptr), 0);
    EXPECT_EQ(mClient->GetLocalPlayerIndex(), 2);
    EXPECT_EQ(mClient->GetLocalTeamIndex(), 2);
    EXPECT_EQ(mClient->GetLocalPlayer(), watched);
    EXPECT_EQ(mClient->GetLocalPlayerObjectId(), 0x202u);
    EXPECT_TRUE(mClient->IsLocalPlayerObject(0x202));
    EXPECT_FALSE(mClient->IsLocalPlayerObject(0x101));

    mClient->DetachReplay();
    EXPECT_EQ(mClient->GetLocalPlayer(), online);
}

TEST_F(GameClientObjectTest, NullSafeAccessorsAnswerNothingWithoutAClient)
{
    cGameClient::SetCurrent(nullptr);
    EXPECT_EQ(cGameClient::GetCurrentStateMachine(), nullptr);
    EXPECT_EQ(cGameClient::GetCurrentMatchJoinState(), 0);
    cGameClient::SetCurrentMatchJoinState(3);
    EXPECT_EQ(cGameClient::GetCurrentMatchJoinState(), 0);
    cGameClient::SetCurrentMatchmakingFlag(true);
    EXPECT_FALSE(cGameClient::IsCurrentMatchmakingFlagSet());
    OV::cAsset* level = nullptr;
    uint32_t low = 0;
    uint32_t high = 0;
    EXPECT_FALSE(cGameClient::GetCurrentPendingLevel(level, low, high));
    EXPECT_EQ(mClient->GetMatchJoinState(), 0);
}

TEST_F(GameClientObjectTest, MatchmakingAndJoiningClearTheMatchmakingFlag)
{
    const struct
    {
        int32_t state;
        bool flagAfter;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {0, true}};
    for (const auto& c : cases)
    {
        mClient->SetMatchmakingFlag(true);
        mClient->SetOnlineGamePhase(c.state);
        EXPECT_EQ(mClient->GetOnlineGamePhase(), c.state);
        EXPECT_EQ(mClient->IsMatchmakingFlagSet(), c.flagAfter) << c.state;
    }
}

TEST_F(GameClientObjectTest, TheJoinedGameTypeIsKnownOnlyInANetworkGame)
{
    auto* result = new OV::MessageBasicRC(kMsgNetworkGameJoinResult, 1);
    result->AddRef();
    result->SetInt32(0, 3);
    mServer.Send(kMsgNetworkGameJoinResult, result);
    result->Release();
    int32_t type = 0;
    ASSERT_TRUE(mClient->GetOnlineGameType(type));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(mClient->GetSimulator()->GetGameType(), 3u);
    mClient->SetMatchJoinState(4);
    EXPECT_FALSE(mClient->GetOnlineGameType(type));
}

TEST_F(GameClientObjectTest, ThePendingLevelKeepsItsSeedWords)
{
    OV::cAsset level("Arena.Level", 0x1234, 0, 0);
    mClient->SetPendingLevel(&level, 0xAABBCCDD, 0x11223344);
    OV::cAsset* out = nullptr;
    int32_t first = 0;
    int32_t second = 0;
    ASSERT_TRUE(static_cast<IGameClient*>(mClient)->GetPendingLevel(out, first, second));
    EXPECT_EQ(out, &level);
    EXPECT_EQ(uint32_t(first), 0xAABBCCDDu);
    EXPECT_EQ(uint32_t(second), 0x11223344u);
}

TEST_F(GameClientObjectTest, TheReadyNoticeWaitsForAGameServerSession)
{
    mOnline.mIndex = 3;
    mClient->SetReadySent();
    EXPECT_FALSE(mClient->IsReadySent());
    EXPECT_TRUE(mOnline.mSent.empty());

    mOnline.mSession = true;
    mClient->SetReadySent();
    mClient->SetReadySent();
    EXPECT_TRUE(mClient->IsReadySent());
    // Id 9, player 3, status word 32, value 1, little-endian.
    const std::vector<uint8_t> expected = {9, 3, 32, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(mOnline.mSent.size(), 1u);
    EXPECT_EQ(mOnline.mSent[0], expected);
    EXPECT_EQ(mOnline.mPriority, 1);
    EXPECT_EQ(mOnline.mReliability, 3);
}

TEST_F(GameClientObjectTest, ShutdownAfterTheRegistrationWentRemovesNothingTwice)
{
    // Another handler on every id keeps its place through both removals.
    struct cOther final : Zo::Messaging::IHandler
    {
        bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return false; }
    } other;
    for (uint32_t id : kGameClientMessageIds)
        mServer.AddHandler(&other, id);
    mClient->UnregisterMessages();
    EXPECT_FALSE(mClient->IsMessageRegistrationLive());
    cGameClient::Destroy(mClient);
    mClient = nullptr;
    for (uint32_t id : kGameClientMessageIds)
    {
        EXPECT_EQ(mServer.GetHandlerCount(id), 1u) << std::hex << id;
        mServer.RemoveHandler(&other, id, Zo::Messaging::kPriorityAny);
    }
    EXPECT_EQ(cGameClient::Get(), nullptr);
}

TEST_F(GameClientObjectTest, CreationSendsTheGameStartReport)
{
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().front(), "TARN_GAMESTART data=version");
    EXPECT_EQ(mWeb.mTelemetryCalls.front(), "startPeriod");
    EXPECT_NE(std::find(mWeb.mTelemetryCalls.begin(), mWeb.mTelemetryCalls.end(), "interval 60000"),
              mWeb.mTelemetryCalls.end());
}

} // namespace

namespace {

TEST_F(GameClientObjectTest, SigningOutEndsWhatThePhaseHasStartedAndLogsOff)
{
    const struct
    {
        int32_t phase;
        const char* first; // the platform's first call
    } cases[] = {{1, "platform.cancelCreate"}, {3, "platform.leave 1"}, {0, "platform.signOff"}};
    for (const auto& c : cases)
    {
        mLog.Clear();
        mClient->SetOnlineGamePhase(c.phase);
        mTransport.mHasTransport = true;
        mClient->SignOut();
        EXPECT_EQ(mClient->GetOnlineGamePhase(), 0);
        EXPECT_TRUE(mClient->IsSignedOut());
        EXPECT_EQ(mLog.LastAfter("platform."), "signOff");
        ASSERT_GE(mLog.Index(c.first), 0) << c.phase;
        EXPECT_LE(mLog.Index(c.first), mLog.Index("platform.signOff"));
    }
}

} // namespace

namespace {

// The front end's feedback calls reach the game client's feedback, which reads the client's
// own simulator clock and players.
TEST_F(GameClientObjectTest, TheFrontEndsFeedbackCallsDriveTheClientFeedback)
{
    cFakeSoundSystem sound(mLog);
    sound.mKnownMixes.insert(0x1234);
    gNeighbourServices.mSoundSystem = &sound;
    IGameClient& client = *mClient;
    ASSERT_NE(cClientFeedback::Find(), nullptr);
    EXPECT_EQ(client.PostClientFeedbackEvent(0xA1, 0, 0), kVoicePlayed);
    EXPECT_EQ(client.PostClientFeedbackEvent(0xA2, 0, 0), kVoiceDropped);
    EXPECT_EQ(client.PostClientFeedbackEvent(0xA2, 4000, 0), kVoiceQueued);
    sound.mVoices[cClientFeedback::Find()->GetPlayingVoice()].mPlaying = false;
    client.UpdateClientFeedback(0.1f);
    EXPECT_EQ(sound.CountPlaying(0xA2), 1u);
    EXPECT_TRUE(client.ActivateMixMode(0x1234));
    EXPECT_FALSE(client.ActivateMixMode(0x4321));
    client.DeactivateMixMode(0x1234, 1);
    EXPECT_EQ(mLog.Count("sound.mix off 00001234 1"), 1u);

    // A cooldown runs on the simulator's clock and goes with the level's reset.
    EXPECT_EQ(client.PostClientFeedbackEvent(0xA3, 4000, 60000), kVoiceQueued);
    sound.mVoices[cClientFeedback::Find()->GetPlayingVoice()].mPlaying = false;
    client.UpdateClientFeedback(0.1f);
    sound.mVoices[cClientFeedback::Find()->GetPlayingVoice()].mPlaying = false;
    client.UpdateClientFeedback(0.1f);
    EXPECT_EQ(client.PostClientFeedbackEvent(0xA3, 0, 0), kVoiceCoolingDown);
    mClient->GetLevelClient()->ResetLevelFeedback();
    EXPECT_EQ(client.PostClientFeedbackEvent(0xA3, 0, 0), kVoicePlayed);
    gNeighbourServices.mSoundSystem = nullptr;
}

TEST_F(GameClientObjectTest, TheCollectableItemsLiveWithTheGameSystemsAndGoWithTheEditorSetUp)
{
    cTarnCollectableItems* items = mClient->GetCollectables();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(cGameClient::GetCurrentCollectables(), items);
    EXPECT_TRUE(items->IsInitialised());
    EXPECT_EQ(items->GetRefCount(), 1);
    // A set-up of the editor holds them too, and outlives the client.
    auto* setup = new cEditorSetup();
    setup->AddRef();
    setup->SetCollectables(items);
    EXPECT_EQ(items->GetRefCount(), 2);
    cGameClient::Destroy(mClient);
    mClient = nullptr;
    EXPECT_EQ(cGameClient::GetCurrentCollectables(), nullptr);
    EXPECT_FALSE(items->IsInitialised());
    EXPECT_TRUE(items->IsCleanedUp());
    EXPECT_EQ(items->GetRefCount(), 1);
    EXPECT_EQ(setup->GetCollectables(), items);
    setup->Release(); // the last reference: the items go with it
}

TEST_F(GameClientObjectTest, ShutdownDestroysTheFeedback)
{
    ASSERT_NE(cClientFeedback::Find(), nullptr);
    ASSERT_NE(GetFeedbackWorld(), nullptr);
    cGameClient::Destroy(mClient);
    mClient = nullptr;
    EXPECT_EQ(cClientFeedback::Find(), nullptr);
    EXPECT_EQ(GetFeedbackWorld(), nullptr);
}

std::vector<std::string> gNavigationLog;

// The path-finding kit's start and stop, with whether a simulator was current then.
void RecordStart()
{
    gNavigationLog.push_back(cGameSimulator::GetCurrent() ? "start with a simulator" : "start");
}

void RecordStop()
{
    gNavigationLog.push_back(cGameSimulator::GetCurrent() ? "stop with a simulator" : "stop");
}

TEST_F(GameClientObjectTest, ThePathFindingKitStartsBeforeTheSimulatorAndStopsAfterIt)
{
    cGameClient::Destroy(mClient);
    mClient = nullptr;
    gNavigationLog.clear();
    Gameplay::SetNavigationHooks(&RecordStart, &RecordStop);
    cGameClient* client = cGameClient::Create();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(gNavigationLog, (std::vector<std::string>{"start"}));
    cGameClient::Destroy(client);
    Gameplay::SetNavigationHooks(nullptr, nullptr);
    EXPECT_EQ(gNavigationLog, (std::vector<std::string>{"start", "stop"}));
}

} // namespace

namespace {

// The game UI's creator as a recorder: the order of its calls and whether a simulator was
// current then.
std::vector<std::string> gGameUILog;
cCallLog gGameUICalls;
cFakeGameUI gCreatedGameUI{gGameUICalls};

IGameUI* RecordGameUICreate()
{
    gGameUILog.push_back(cGameSimulator::GetCurrent() ? "create with a simulator" : "create");
    return &gCreatedGameUI;
}

void RecordGameUIDestroy(IGameUI* ui)
{
    gGameUILog.push_back(std::string(ui == &gCreatedGameUI ? "destroy the one made" : "destroy another") +
                         (cGameSimulator::GetCurrent() ? " with a simulator" : ""));
}

TEST_F(GameClientObjectTest, TheGameUIIsMadeOnceWithTheSystemsAndDestroyedFirst)
{
    cGameClient::Destroy(mClient);
    mClient = nullptr;
    gGameUILog.clear();
    gGameUICreator = {&RecordGameUICreate, &RecordGameUIDestroy};
    cGameClient* client = cGameClient::Create();
    ASSERT_NE(client, nullptr);
    client->UpdateFrame(0);
    EXPECT_EQ(gGameUILog, (std::vector<std::string>{"create with a simulator"}));
    cGameClient::Destroy(client);
    gGameUICreator = {};
    EXPECT_EQ(gGameUILog, (std::vector<std::string>{"create with a simulator", "destroy the one made with a simulator"}));
}

// The vote start the game server sends when it has ended a level of a chain (family 41,
// sub-message 0): 338 bytes after the sub-message id, the 78-byte level record (its chain
// position at 20) and the 260-byte chain record. Played from a replay, a won level's record goes
// to the level results screen and the screen (id 16) is shown; the first level of a chain
// (position 0), another sub-message or a short message shows nothing.
// A client of its own whose game UI is the recording one, made; null on failure.
cGameClient* ClientWithTheRecordingUI()
{
    gGameUICreator = {&RecordGameUICreate, &RecordGameUIDestroy};
    cGameClient* client = cGameClient::Create();
    if (client)
        client->UpdateFrame(0);
    return client;
}

// Plays the message of the id and bytes as the replay would.
void PlayReplayed(cGameClient& client, uint32_t id, const std::vector<uint8_t>& bytes)
{
    nOrvelNet::cMessage* message = new nOrvelNet::cMessage(id, bytes.data(), uint32_t(bytes.size()));
    message->AddRef();
    client.HandleReplayMessage(*message);
    message->Release();
}

TEST_F(GameClientObjectTest, AReplayedVoteStartOfAWonLevelShowsItsResults)
{
    cGameClient::Destroy(mClient);
    mClient = nullptr;
    cGameClient* client = ClientWithTheRecordingUI();
    ASSERT_NE(client, nullptr);
    std::vector<uint8_t> vote(1 + 78 + 260, 0);
    for (size_t i = 0; i < 260; ++i)
        vote[1 + 78 + i] = uint8_t(i * 7 + 3);
    const auto play = [&](const std::vector<uint8_t>& bytes) { PlayReplayed(*client, kGmsChainVoteGMSMsgs, bytes); };
    gGameUICalls.Clear();
    gCreatedGameUI.mLevelResults.clear();
    play(vote);
    EXPECT_EQ(gGameUICalls.Count("ui.levelResults 260"), 0u) << "position 0: the chain's first planet";
    vote[1 + 20] = 2;
    std::vector<uint8_t> shorter(vote.begin(), vote.end() - 1);
    play(shorter);
    std::vector<uint8_t> other = vote;
    other[0] = 1;
    play(other);
    EXPECT_TRUE(gGameUICalls.Lines().empty());
    play(vote);
    EXPECT_EQ(gGameUICalls.Lines(), (std::vector<std::string>{"ui.levelResults 260", "ui.panel 16"}));
    EXPECT_EQ(gCreatedGameUI.mLevelResults, std::vector<uint8_t>(vote.begin() + 79, vote.end()));
    // The vote's outcome (sub-message 2) shows nothing of its own.
    gGameUICalls.Clear();
    play({2, 1});
    EXPECT_TRUE(gGameUICalls.Lines().empty());
    cGameClient::Destroy(client);
    gGameUICreator = {};
}

// The cash-out record the game server sends once the party voted to cash the chain out (family
// 43, sub-message 0, the 708-byte record). Played from a replay, it hides the level results
// (every screen: -1) and goes to a cash-out screen of the game UI, made for the first record
// and fed again by a second; a short record or another sub-message does nothing; the screen is
// destroyed when the replay is rewound or detached, and with the game UI.
TEST_F(GameClientObjectTest, AReplayedCashOutRecordGoesToACashOutScreenOverTheResults)
{
    cGameClient::Destroy(mClient);
    mClient = nullptr;
    cGameClient* client = ClientWithTheRecordingUI();
    ASSERT_NE(client, nullptr);
    std::vector<uint8_t> record(1 + 708, 0);
    for (size_t i = 0; i < 708; ++i)
        record[1 + i] = uint8_t(i * 5 + 1);
    const auto play = [&](const std::vector<uint8_t>& bytes) { PlayReplayed(*client, kGmsChainCashOutGMSMsgs, bytes); };
    gGameUICalls.Clear();
    gCreatedGameUI.mCashOutRecords.clear();
    play(std::vector<uint8_t>(record.begin(), record.end() - 1));
    std::vector<uint8_t> other = record;
    other[0] = 1;
    play(other);
    EXPECT_TRUE(gGameUICalls.Lines().empty());
    play(record);
    play(record);
    EXPECT_EQ(gGameUICalls.Lines(), (std::vector<std::string>{"ui.panel -1", "ui.cashOut.create", "ui.cashOut.record 708",
                                                              "ui.panel -1", "ui.cashOut.record 708"}));
    ASSERT_EQ(gCreatedGameUI.mCashOutRecords.size(), 2u);
    EXPECT_EQ(gCreatedGameUI.mCashOutRecords[0], std::vector<uint8_t>(record.begin() + 1, record.end()));
    gGameUICalls.Clear();
    client->RewindReplay();
    client->RewindReplay();
    EXPECT_EQ(gGameUICalls.Count("ui.cashOut.destroy"), 1u);
    play(record);
    gGameUICalls.Clear();
    cGameClient::Destroy(client);
    EXPECT_EQ(gGameUICalls.Count("ui.cashOut.destroy"), 1u) << "with the game UI";
    gGameUICreator = {};
}

} // namespace
