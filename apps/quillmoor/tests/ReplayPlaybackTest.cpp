// The real App on a copy of the build's default data folder, headless, started with the sample
// replay ("-replay:"): the game client opens it at sign-in, the pre-dungeon state loads its
// level, the replayed game-start message moves on to the replay state, and the replay plays to
// its end (eight times as fast, as the replay control's speed button 8 asks). Every message the replay hands the game client is, in order, a
// message the scripted match sent (its golden event log), and none is missing.

#include "apps/quillmoor/tests/ProgramNeighbours.h"

#include "ai/replay/ReplayPlayback.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/shell/states/PreDungeonState.h"
#include "app/shell/states/ReplayGameState.h"
#include "app/shell/states/StateMachine.h"
#include "client/IReplayClient.h"
#include "client/game/ClientNeighbours.h"
#include "client/game/GameClient.h"
#include "client/game/ReplayClientFace.h"
#include "client/game/ReplayObjects.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/assets/Asset.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"
#include "src/online/GameStartMessage.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/system/CommandLine.h"
#include "compat/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFrameLimit = 600;
// The sample replay lasts 11.9 s; at speed 1 it plays in about 12 s of frames, however many
// those are (this only bounds a run that never gets there).
constexpr int kReplayFrameLimit = 20000;

std::string Hex(const uint8_t* bytes, uint32_t length)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (uint32_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Notes each replayed message ("<id> <payload hex>") and hands it on to the game client.
class cNotingReceiver final : public nOrvelNet::cTransportMessageCallback
{
public:
    void HandleTransportMessage(nOrvelNet::cMessage* message) override
    {
        if (message)
            mLines.push_back(std::to_string(message->GetMessageId()) + ' ' + Hex(message->GetStart(), message->GetLength()));
        ReplayMessageReceiver().HandleTransportMessage(message);
    }
    std::vector<std::string> mLines;
};

// The golden log's message lines ("<tick> <player> <id> <hex>") as "<id> <hex>", in order.
std::vector<std::string> GoldenMessages()
{
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/testing/match/golden/FirstMatch.log");
    const std::regex line("^[0-9]+ [0-9]+ ([0-9]+) ([0-9a-f]*)$");
    std::vector<std::string> messages;
    std::string text;
    std::smatch match;
    while (std::getline(file, text))
        if (std::regex_match(text, match, line))
            messages.push_back(match[1].str() + ' ' + match[2].str());
    return messages;
}

class ReplayOfTheSampleMatch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InstallProgramNeighbours();
        static Navigation::cReplayPlaybackFactory sPlayback;
        sPlayback.SetReceiver(&sReceiver);
        gClientNeighbours.mReplayPlayback = &sPlayback;
        sScratch.Start("qm_replay");
        const fs::path replayFile = sScratch.mFolder / "Data" / "Replays" / "Sample.replay";
        sHaveReplay = fs::exists(replayFile);
        if (!sHaveReplay)
            return;
        SetStartupReplay(replayFile.u16string(), false);

        sStarted = sScratch.StartApp(sApp, kFrameLimit);
        if (!sStarted)
            return;
        IReplayClient* replay = nullptr;
        for (int frame = 0; frame < kReplayFrameLimit; ++frame) {
            Frame();
            cGameClient* client = cGameClient::Get();
            cStateMachine* machine = client ? client->GetStateMachine() : nullptr;
            replay = gNeighbourServices.mReplayClient;
            if (machine && machine->GetCurrentId() == kStateReplay && !sReachedReplayState) {
                sReachedReplayState = true;
                // The layout's speed button 8 asks for eight times as fast; button 1 then brings
                // the replay back to its own speed, at which a frame moves it by at most the
                // game clock's longest step (a third of a second), so every stretch the
                // sightings look at is seen however slowly the machine runs the frames.
                if (auto* state = dynamic_cast<cReplayGameState*>(machine->GetState(kStateReplay))) {
                    state->HandleWindowMessage(kWindowMessageCommand,
                                               cReplayGameState::kCommandSpeedBase + 8);
                    sSpeedAsked = state->GetSpeed();
                    state->HandleWindowMessage(kWindowMessageCommand,
                                               cReplayGameState::kCommandSpeedBase + 1);
                }
            }
            if (machine)
                sLastState = machine->GetCurrentId();
            if (cPreDungeonState* preDungeon = GetPreDungeonState())
                sPreDungeonPhase = preDungeon->GetPhase();
            if (sReachedReplayState && replay && replay->IsReplaying())
                NotePlayers(*client, *replay);
            if (sReachedReplayState && replay && replay->IsReplaying() && replay->IsReplayAtEnd()) {
                sPlayedToEnd = true;
                if (client->GetSimulator()) {
                    uint8_t indices[256];
                    sPlayers = client->GetSimulator()->ListPlayerIndices(indices, sizeof indices, false);
                    for (uint32_t i = 0; i < sPlayers; ++i)
                        if (const cSimPlayer* player = client->GetSimulator()->FindPlayer(indices[i])) {
                            const cGameObject* creature = client->GetSimulator()->FindObject(player->mCurrentCreatureId);
                            const char* name = client->GetReplayPlayerName(player->mPlayerOnlineId);
                            sClientPlayers.push_back({player->mPlayerIndex, player->mTeam, player->mPlayerOnlineId,
                                                      creature ? int(creature->mTeam) : -1, name ? name : "(none)",
                                                      player->CountDeckCreatures(),
                                                      player->GetDeckCreatureMaxHealth(1), player->mCurrentDeckIndex,
                                                      player->mAvatarLevel, player->mAvatarXP});
                        }
                }
                replay->GetReplayProgress(sProgress);
                if (auto* state = dynamic_cast<cReplayGameState*>(machine->GetState(kStateReplay)))
                    sSpeed = state->GetSpeed();
                break;
            }
        }
    }
    static void TearDownTestSuite()
    {
        if (const char* dump = std::getenv("QM_TEST_LOG_FILE")) {
            std::ofstream out(dump);
            for (const std::string& line : AppLogLines())
                out << line << '\n';
        }
        if (sApp) {
            if (sStarted)
                sApp->Shutdown();
            sApp->Release();
            sApp = nullptr;
        }
        gClientNeighbours.mReplayPlayback = nullptr;
        sScratch.Finish();
    }
    void SetUp() override
    {
        ASSERT_TRUE(sHaveReplay) << "the default data has no Replays/Sample.replay";
        ASSERT_TRUE(sStarted) << "the App did not start";
    }
    static void Frame() { sApp->Tick(); }

    // What the client simulator shows of each player's creature at a moment of the replay.
    struct cSighting
    {
        float mElapsed = 0;
        uint8_t mPlayer = 0;
        uint32_t mCreature = 0;
        bool mFound = false;
        std::string mNoun;
        float mPosition[3] = {};
        float mVelocity[3] = {};
        float mHitPoints = -1.0f; // -1: no combat data
        float mManaPoints = -1.0f;
        float mManaFraction = -1.0f;
        float mMaxHitPoints = -1.0f;
        float mMaxManaPoints = -1.0f;
    };
    static void NotePlayers(cGameClient& client, IReplayClient& replay)
    {
        cReplayProgress progress;
        cGameSimulator* simulator = client.GetSimulator();
        if (!simulator || !replay.GetReplayProgress(progress))
            return;
        for (const uint8_t player : replay.ListNonObserverPlayers()) {
            cSighting seen;
            seen.mElapsed = progress.mElapsedSeconds;
            seen.mPlayer = player;
            seen.mCreature = replay.GetPlayerCreature(player);
            if (cGameObject* object = simulator->FindObject(seen.mCreature)) {
                seen.mFound = true;
                seen.mNoun = object->mNoun ? object->mNoun->mName.c_str() : "";
                const float at[3] = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
                const float v[3] = {object->mLinearVelocity.x, object->mLinearVelocity.y, object->mLinearVelocity.z};
                std::copy(at, at + 3, seen.mPosition);
                std::copy(v, v + 3, seen.mVelocity);
                if (object->mCombatantData) {
                    seen.mHitPoints = object->mCombatantData->mHitPoints;
                    seen.mManaPoints = object->mCombatantData->mManaPoints;
                    seen.mManaFraction = Gameplay::GetManaFraction(object);
                    seen.mMaxHitPoints = Gameplay::GetMaxHitPoints(object);
                    seen.mMaxManaPoints = Gameplay::GetMaxManaPoints(object);
                }
            }
            sSightings.push_back(seen);
        }
        sReplayObjects = client.GetReplayObjects().Count();
    }
    // The last sighting of the player at or before the time (null when none).
    static const cSighting* SeenAt(uint8_t player, float from, float to)
    {
        const cSighting* last = nullptr;
        for (const cSighting& seen : sSightings)
            if (seen.mPlayer == player && seen.mElapsed >= from && seen.mElapsed < to)
                last = &seen;
        return last;
    }
    static bool Logged(const std::string& text)
    {
        const auto& lines = AppLogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    static inline cScratchApp sScratch;
    static inline cNotingReceiver sReceiver;
    static inline App* sApp = nullptr;
    static inline bool sHaveReplay = false;
    static inline bool sStarted = false;
    static inline bool sReachedReplayState = false;
    static inline bool sPlayedToEnd = false;
    static inline uint32_t sPlayers = 0;
    static inline int32_t sLastState = -1;
    static inline float sSpeed = 0.0f;
    static inline float sSpeedAsked = 0.0f;
    static inline int32_t sPreDungeonPhase = -1;
    static inline cReplayProgress sProgress;
    static inline std::vector<cSighting> sSightings;
    static inline size_t sReplayObjects = 0;
    // The client simulator's players at the replay's end.
    struct cClientPlayer
    {
        uint8_t mIndex;
        uint8_t mTeam;
        uint64_t mOnlineId;
        int mCreatureTeam; // -1: no creature object
        std::string mName; // what the replay names its online id by
        int32_t mDeckCreatures;
        float mSecondMaxHealth; // the stored maximum health of deck creature 1
        int32_t mCurrentDeckIndex;
        uint32_t mAvatarLevel;
        float mAvatarXP;
    };
    static inline std::vector<cClientPlayer> sClientPlayers;
};

TEST_F(ReplayOfTheSampleMatch, TheReplayIsOpenedItsLevelLoadedAndItPlaysToItsEndInTheReplayState)
{
    // A record for each of the match's 360 ticks.
    EXPECT_TRUE(Logged("replay: Sample.replay opened, 360 ticks, 2 players"));
    EXPECT_TRUE(Logged("pre-dungeon: level Test.Level loaded (seed 1)"));
    EXPECT_TRUE(Logged("replay state: playing Sample.replay, 11.9 s at speed x1.00, 2 players, following player 0"));
    EXPECT_FALSE(Logged("the ReplayControl layout could not be loaded")) << "the default data's layout";
    EXPECT_TRUE(sReachedReplayState) << "the last state was " << sLastState << ", the pre-dungeon phase "
                                     << sPreDungeonPhase;
    ASSERT_TRUE(sPlayedToEnd);
    EXPECT_TRUE(Logged("replay state: Sample.replay played to its end"));
    EXPECT_EQ(sPlayers, 2u) << "both players joined the client simulator";
    EXPECT_EQ(sProgress.mVersion, 75);
    EXPECT_NEAR(sProgress.mLengthSeconds, 11.88f, 0.001f);
    EXPECT_GE(sProgress.mElapsedSeconds, sProgress.mLengthSeconds);
    EXPECT_EQ(sSpeedAsked, 8.0f);
    EXPECT_EQ(sSpeed, 1.0f);
}

// The replay's header and its player-added records name the players by index only; who each
// one is comes in the server's player messages. The scripted match gives its two players online
// ids 1001 and 1002 and puts both, with their creatures, on team 1.
TEST_F(ReplayOfTheSampleMatch, TheClientsPlayersGetTheirTeamAndOnlineIdFromTheReplayedPlayerMessages)
{
    ASSERT_TRUE(sPlayedToEnd);
    ASSERT_EQ(sClientPlayers.size(), 2u);
    for (const cClientPlayer& player : sClientPlayers) {
        ASSERT_LT(player.mIndex, 2) << int(player.mIndex);
        EXPECT_EQ(player.mOnlineId, 1001u + player.mIndex) << int(player.mIndex);
        EXPECT_EQ(player.mTeam, 1) << int(player.mIndex);
        EXPECT_EQ(player.mCreatureTeam, 1) << "player " << int(player.mIndex) << "'s creature is on its team";
    }
    EXPECT_NE(sClientPlayers[0].mIndex, sClientPlayers[1].mIndex);
}

// The server names its players "Wren" and "Tamsin"; the replay's header keeps each name with
// the player's online id, and the client names the player by it (the HUD's overhead bars
// read the same).
TEST_F(ReplayOfTheSampleMatch, TheClientNamesEachPlayerByTheNameTheReplayRecordedForItsOnlineId)
{
    ASSERT_TRUE(sPlayedToEnd);
    ASSERT_EQ(sClientPlayers.size(), 2u);
    const char* names[] = {"Wren", "Tamsin"};
    for (const cClientPlayer& player : sClientPlayers) {
        ASSERT_LT(player.mIndex, 2) << int(player.mIndex);
        EXPECT_EQ(player.mName, names[player.mIndex]) << "online id " << player.mOnlineId;
    }
    cGameClient* client = cGameClient::Get();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetReplayPlayerName(1003), nullptr) << "no player has online id 1003";
}

// The scripted match deals each player three heroes of 100 health; the player messages carry
// the deck, so the client's players (and the HUD's deck, which counts them) hold three.
TEST_F(ReplayOfTheSampleMatch, EachClientPlayerHoldsTheThreeDeckCreaturesOfThePlayerMessages)
{
    ASSERT_TRUE(sPlayedToEnd);
    ASSERT_EQ(sClientPlayers.size(), 2u);
    for (const cClientPlayer& player : sClientPlayers) {
        EXPECT_EQ(player.mDeckCreatures, 3) << int(player.mIndex);
        EXPECT_EQ(player.mSecondMaxHealth, 100.0f) << int(player.mIndex);
    }
}

// The scripted match deploys each player's first deck creature; the player messages carry the
// deck index with the creature, so the client's players (and the HUD) play deck entry 0.
TEST_F(ReplayOfTheSampleMatch, EachClientPlayerPlaysTheDeckEntryThePlayerMessagesName)
{
    ASSERT_TRUE(sPlayedToEnd);
    ASSERT_EQ(sClientPlayers.size(), 2u);
    for (const cClientPlayer& player : sClientPlayers)
        EXPECT_EQ(player.mCurrentDeckIndex, 0) << int(player.mIndex);
}

// Each avatar starts at level 1 with no experience, and the boss's kill earns the first player
// 25 (a quarter of level 1, which the shipped experience table ends at 100): the player messages
// carry both, so the client's players (and the HUD's XP bar) end the match at level 1 with 25 and 0.
TEST_F(ReplayOfTheSampleMatch, EachClientPlayerHoldsTheLevelAndExperienceOfThePlayerMessages)
{
    ASSERT_TRUE(sPlayedToEnd);
    ASSERT_EQ(sClientPlayers.size(), 2u);
    for (const cClientPlayer& player : sClientPlayers) {
        EXPECT_EQ(player.mAvatarLevel, 1u) << int(player.mIndex);
        EXPECT_EQ(player.mAvatarXP, player.mIndex == 0 ? 25.0f : 0.0f) << int(player.mIndex);
    }
}

TEST_F(ReplayOfTheSampleMatch, TheReplayedMessagesAreTheScriptedMatchsGoldenMessagesInOrder)
{
    ASSERT_TRUE(sPlayedToEnd);
    const std::vector<std::string> golden = GoldenMessages();
    ASSERT_FALSE(golden.empty()) << "the golden log holds no message lines";
    std::vector<std::string> played = sReceiver.mLines;
    // The game start comes first, from the game server's side of the recording.
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), std::to_string(kGmsGameStart) + " 04000000") << "difficulty 4";
    played.erase(played.begin());
    EXPECT_EQ(played, golden);
}

} // namespace

namespace {

// The server told the players of their creatures (object create, player messages) and moved
// them (object updates): the scripted match walks the first hero from (2, 2) to (0.5, 3) from
// tick 40 and back from tick 110, the second from (4, 2) to (6, 3) from tick 150 and back from
// tick 195, at 1.5 units a second, ticks 33 ms apart. The first hero's walk out takes
// sqrt(1.5^2 + 1^2) / 1.5 = 1.20 s, so it stands at (0.5, 3) from about 2.5 s to 3.6 s; at 5.6
// s the second hero is on its way out (since 4.95 s), moving along (2, 1) / sqrt(5).
TEST_F(ReplayOfTheSampleMatch, EachPlayersCreatureIsAClientObjectAtItsPlaceMovedByTheReplayedMessages)
{
    ASSERT_TRUE(sPlayedToEnd);
    EXPECT_EQ(sReplayObjects, 2u) << "an object for each player's creature";
    EXPECT_FALSE(Logged("the replay's players have no creatures"));
    for (uint8_t player : {uint8_t(0), uint8_t(1)}) {
        const cSighting* early = SeenAt(player, 0.5f, 1.0f);
        ASSERT_NE(early, nullptr) << int(player);
        ASSERT_TRUE(early->mFound) << "player " << int(player) << " has creature " << early->mCreature;
        EXPECT_EQ(early->mNoun, "MatchHero.Noun");
    }
    // Where a player's creature stands in a stretch of the replay.
    const auto expectAt = [](uint8_t player, float from, float to, float x, float y) {
        const cSighting* seen = SeenAt(player, from, to);
        ASSERT_TRUE(seen && seen->mFound) << int(player) << " at " << from;
        EXPECT_FLOAT_EQ(seen->mPosition[0], x) << int(player) << " at " << from;
        EXPECT_FLOAT_EQ(seen->mPosition[1], y) << int(player) << " at " << from;
        EXPECT_FLOAT_EQ(seen->mVelocity[0], 0.0f) << "it stands";
    };
    expectAt(0, 0.5f, 1.0f, 2.0f, 2.0f);
    expectAt(0, 2.8f, 3.4f, 0.5f, 3.0f);
    expectAt(1, 2.8f, 3.4f, 4.0f, 2.0f);
    // On the way out: between its two places, moving along (2, 1) at 1.5 units a second.
    const cSighting* going1 = SeenAt(1, 5.4f, 5.8f);
    ASSERT_TRUE(going1 && going1->mFound);
    EXPECT_GT(going1->mPosition[0], 4.05f);
    EXPECT_LT(going1->mPosition[0], 5.95f);
    EXPECT_NEAR(going1->mPosition[1] - 2.0f, (going1->mPosition[0] - 4.0f) * 0.5f, 1e-4f);
    EXPECT_NEAR(going1->mVelocity[0], 1.5f * 2.0f / std::sqrt(5.0f), 1e-4f);
    EXPECT_NEAR(going1->mVelocity[1], 1.5f / std::sqrt(5.0f), 1e-4f);
    // Both are back where they started at the end.
    expectAt(0, 9.0f, 100.0f, 2.0f, 2.0f);
    expectAt(1, 9.0f, 100.0f, 4.0f, 2.0f);
}

// The client's copies of the players' creatures hold the hit points the server sends in its
// combatant updates, whatever changed them: the scripted match's first hero, at the 100 of its
// class (its maximum, as the client's copy has it), is hurt to 75 at tick 205 (6.765 s); the
// health orb at tick 220 (7.26 s) restores a quarter of its maximum, 25, back to 100; the first
// grunt hits it for 90 at tick 255 (8.415 s) and a heal of 49 follows at tick 294 (9.702 s), so
// it shows 10, then 59; after the level's end the grunt kills it at tick 300 (9.9 s: a hit of
// 120, more than the 59 it has, which stops at 0) and a heal of 50 raises it at tick 319
// (10.527 s), so it shows 0, then 50. The second hero is only healed (25 at tick 120, at its
// maximum of 100; the orb finds it full) and keeps its 100.
TEST_F(ReplayOfTheSampleMatch, TheReplayedCombatantUpdatesGiveTheHeroesTheirHitPoints)
{
    ASSERT_TRUE(sPlayedToEnd);
    const auto expectHitPoints = [](uint8_t player, float from, float to, float hitPoints) {
        const cSighting* seen = SeenAt(player, from, to);
        ASSERT_TRUE(seen && seen->mFound) << int(player) << " at " << from;
        EXPECT_FLOAT_EQ(seen->mHitPoints, hitPoints) << int(player) << " from " << from << " to " << to;
    };
    expectHitPoints(0, 6.2f, 6.7f, 100.0f);
    expectHitPoints(0, 6.8f, 7.2f, 75.0f);
    expectHitPoints(0, 7.3f, 8.3f, 100.0f);
    expectHitPoints(0, 8.6f, 9.6f, 10.0f);
    expectHitPoints(0, 9.75f, 9.85f, 59.0f);
    expectHitPoints(0, 9.95f, 10.5f, 0.0f);
    expectHitPoints(0, 10.6f, 100.0f, 50.0f);
    expectHitPoints(1, 4.0f, 5.0f, 100.0f);
    expectHitPoints(1, 9.75f, 100.0f, 100.0f);
}

// The replayed combatant and attribute updates give the client's copies the mana the server holds
// and the maxima: each hero is spawned with 60 mana, the 60 maximum of its deck card, and the 100
// hit points of its class, also its maximum; all are told with its first messages (tick 1,
// 0.033 s) and the maxima and the mana never change after, so both copies, which start at 100 of
// each, hold 60 of 60 mana from then to the end, and the HUD's mana bar is 60 / 60 = 1, full.
TEST_F(ReplayOfTheSampleMatch, TheReplayedUpdatesGiveTheHeroesTheServersManaAndMaxima)
{
    ASSERT_TRUE(sPlayedToEnd);
    for (uint8_t player : {0, 1})
        for (const auto& [from, to] : {std::pair{0.5f, 2.0f}, {6.0f, 8.0f}, {11.0f, 100.0f}}) {
            const cSighting* seen = SeenAt(player, from, to);
            ASSERT_TRUE(seen && seen->mFound) << int(player) << " at " << from;
            EXPECT_FLOAT_EQ(seen->mManaPoints, 60.0f) << int(player) << " from " << from << " to " << to;
            EXPECT_FLOAT_EQ(seen->mMaxManaPoints, 60.0f) << int(player) << " from " << from << " to " << to;
            EXPECT_FLOAT_EQ(seen->mMaxHitPoints, 100.0f) << int(player) << " from " << from << " to " << to;
            EXPECT_FLOAT_EQ(seen->mManaFraction, 1.0f) << int(player) << " from " << from << " to " << to;
        }
}

// The grunt's hit at tick 255 (8.415 s) takes 90 of the followed hero's 100 hit points: a share
// of 0.9, at least the heavy-hit share 0.05 of the gameplay tuning, so the combat feedback flashes
// the screen at 0.25 + 0.75 x 0.9 x 20 = 13.75, held to the most 1.9, and as the share is at
// least the high hurt share 0.05 it plays the high hurt sound 0xFCD39570.
TEST_F(ReplayOfTheSampleMatch, TheGruntsHitOnTheFollowedHeroReachesItsCombatFeedback)
{
    ASSERT_TRUE(sPlayedToEnd);
    EXPECT_TRUE(Logged("combat feedback: a hit of 90 on the local creature, 0.90 of its hit points: hit flash 1.90, "
                       "hurt sound 0xFCD39570"));
}

// A person opens a replay file through the replay controls while one plays (here the same
// file, from the file dialog), then restarts it: each time the client goes back through the
// pre-dungeon state and plays the replay again in the replay state.
TEST_F(ReplayOfTheSampleMatch, AReplayOpenedOrRestartedFromTheControlsPlaysAgainFromItsStart)
{
    ASSERT_TRUE(sPlayedToEnd);
    cGameClient* client = cGameClient::Get();
    ASSERT_NE(client, nullptr);
    cStateMachine* machine = client->GetStateMachine();
    ASSERT_NE(machine, nullptr);
    auto* state = dynamic_cast<cReplayGameState*>(machine->GetState(kStateReplay));
    ASSERT_NE(state, nullptr);
    const auto playing = [] {
        return std::count_if(AppLogLines().begin(), AppLogLines().end(), [](const std::string& line) {
            return line.find("replay state: playing Sample.replay") != std::string::npos;
        });
    };
    // Frames until the client has left the replay state and come back to it.
    const auto playsAgain = [&](const char* what) {
        bool left = false, back = false;
        int32_t phase = -1;
        for (int frame = 0; frame < 3000 && !back; ++frame) {
            Frame();
            left = left || machine->GetCurrentId() != kStateReplay;
            if (cPreDungeonState* preDungeon = GetPreDungeonState())
                phase = preDungeon->GetPhase();
            back = left && machine->GetCurrentId() == kStateReplay;
        }
        EXPECT_TRUE(left) << what << ": the client did not leave the replay state";
        EXPECT_TRUE(back) << what << ": the client did not come back to the replay state; the pre-dungeon phase is "
                          << phase;
    };

    const auto before = playing();
    Win32Layer::SetFileDialogAnswer((sScratch.mFolder / "Data" / "Replays" / "Sample.replay").u16string());
    state->HandleWindowMessage(kWindowMessageCommand, cReplayGameState::kCommandOpenFile);
    Win32Layer::SetFileDialogCancel();
    playsAgain("opened");
    EXPECT_EQ(playing(), before + 1);

    state->HandleWindowMessage(kWindowMessageCommand, cReplayGameState::kCommandRestart);
    playsAgain("restarted");
    EXPECT_EQ(playing(), before + 2);
}

} // namespace
