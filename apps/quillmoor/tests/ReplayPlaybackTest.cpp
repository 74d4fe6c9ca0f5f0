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
#include "simulator/core/GameSimulator.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"
#include "src/online/GameStartMessage.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/system/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFrameLimit = 600;
// The sample replay lasts 9.9 s; at speed 8 it plays in about 1.3 s of frames, however many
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
                // Eight times as fast, as the layout's speed button 8 asks.
                if (auto* state = dynamic_cast<cReplayGameState*>(machine->GetState(kStateReplay)))
                    state->HandleWindowMessage(kWindowMessageCommand,
                                               cReplayGameState::kCommandSpeedBase + 8);
            }
            if (machine)
                sLastState = machine->GetCurrentId();
            if (cPreDungeonState* preDungeon = GetPreDungeonState())
                sPreDungeonPhase = preDungeon->GetPhase();
            if (sReachedReplayState && replay && replay->IsReplaying() && replay->IsReplayAtEnd()) {
                sPlayedToEnd = true;
                if (client->GetSimulator()) {
                    uint8_t indices[256];
                    sPlayers = client->GetSimulator()->ListPlayerIndices(indices, sizeof indices, false);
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
    static inline int32_t sPreDungeonPhase = -1;
    static inline cReplayProgress sProgress;
};

TEST_F(ReplayOfTheSampleMatch, TheReplayIsOpenedItsLevelLoadedAndItPlaysToItsEndInTheReplayState)
{
    // A record for each of the match's 300 ticks.
    EXPECT_TRUE(Logged("replay: Sample.replay opened, 300 ticks, 2 players"));
    EXPECT_TRUE(Logged("pre-dungeon: level Test.Level loaded (seed 1)"));
    EXPECT_TRUE(Logged("replay state: playing Sample.replay, 9.9 s at speed x1.00, 2 players, following player 0"));
    EXPECT_FALSE(Logged("the ReplayControl layout could not be loaded")) << "the default data's layout";
    EXPECT_TRUE(sReachedReplayState) << "the last state was " << sLastState << ", the pre-dungeon phase "
                                     << sPreDungeonPhase;
    ASSERT_TRUE(sPlayedToEnd);
    EXPECT_TRUE(Logged("replay state: Sample.replay played to its end"));
    EXPECT_EQ(sPlayers, 2u) << "both players joined the client simulator";
    EXPECT_EQ(sProgress.mVersion, 75);
    EXPECT_NEAR(sProgress.mLengthSeconds, 9.9f, 0.001f);
    EXPECT_GE(sProgress.mElapsedSeconds, sProgress.mLengthSeconds);
    EXPECT_EQ(sSpeed, 8.0f);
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
