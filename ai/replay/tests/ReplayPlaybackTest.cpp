// The server's recording (frames and messages after the connected header, read back by
// Python's struct module) and the game client's playback over it: what it reports, its
// refusals, and its messages reaching the receiver in order.

#include "ai/replay/ReplayPlayback.h"
#include "ai/replay/ReplayState.h"
#include "ai/replay/tests/ReplayTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "simulator/core/SimPlayer.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;
using Navigation::cReplayPlayback;
using Navigation::cReplayState;

using ReplayTest::Memory;
using ReplayTest::ReadFile;
using ReplayTest::cRecordingReceiver;

class ReplayPlaybackTest : public ReplayTest::cReplayFixture
{
protected:

    // A connected recording of two players (online ids 1001 and 1002), match words 7, 1, 0:
    // frame 1 (0.5 s) player 0 joins and "go" goes to everyone as message 6, frame 2 (0.25 s)
    // "ab" to player 1 as message 35; "cd" (message 62) is still open when it is released.
    fs::path Record()
    {
        mSim->AddPlayer(0, 0)->mPlayerOnlineId = 1001;
        mSim->AddPlayer(1, 0)->mPlayerOnlineId = 1002;
        const fs::path path = mFolder / "match.replay";
        const uint32_t words[3] = {7, 1, 0};
        cReplayState* state = RecordTo(path, words);
        if (!state)
            return path;
        state->RecordPlayerPresent(0);
        state->RecordMessage(255, 6, reinterpret_cast<const uint8_t*>("go"), 2);
        state->EndFrame(0.5f);
        state->RecordMessage(1, 35, reinterpret_cast<const uint8_t*>("ab"), 2);
        state->EndFrame(0.25f);
        state->RecordMessage(0, 62, reinterpret_cast<const uint8_t*>("cd"), 2);
        state->Release();
        return path;
    }

    std::string RunPython(const std::string& script) { return ReplayTest::RunPython(script, mFolder); }

    cReplayPlayback* Open(const std::string& bytes, int32_t& result, cRecordingReceiver* receiver = nullptr)
    {
        Navigation::cReplayPlaybackFactory factory;
        factory.SetReceiver(receiver);
        auto* playback = static_cast<cReplayPlayback*>(factory.CreatePlayback());
        Zo::IO::MemoryStream* stream = Memory(bytes);
        result = playback->Open(stream);
        stream->Release();
        return playback;
    }
};

TEST_F(ReplayPlaybackTest, AConnectedRecordingWritesEachClosedFrameAndTheOpenOneAtItsRelease)
{
    const fs::path path = Record();
    // The records after the 140-byte header of two players, as a reader of the format reads them.
    const std::string script = "import struct\n"
                               "d = open('" + path.string() + "', 'rb').read()\n"
                               "o = 140\n"
                               "while o < len(d):\n"
                               "    t, w, n = struct.unpack('>fII', d[o:o+12]); o += 12\n"
                               "    ev = []\n"
                               "    for _ in range(n):\n"
                               "        k, v, m, l = struct.unpack('>BBBI', d[o:o+7]); o += 7\n"
                               "        ev.append('%d/%d/%d/%s' % (k, v, m, d[o:o+l].decode())); o += l\n"
                               "    print(t, w, *ev)\n";
    EXPECT_EQ(RunPython(script), "0.5 1 0/0/255/ 2/255/6/go\n0.25 1 2/1/35/ab\n0.0 1 2/0/62/cd\n");
}

TEST_F(ReplayPlaybackTest, ThePlaybackReportsTheRecordingAndPlaysItsMessagesInOrder)
{
    const std::string bytes = ReadFile(Record());
    cRecordingReceiver receiver;
    int32_t result = 0;
    cReplayPlayback* playback = Open(bytes, result, &receiver);
    EXPECT_EQ(result, int32_t(bytes.size()));
    EXPECT_EQ(playback->CountRecords(), 3u);
    EXPECT_EQ(playback->CountPlayers(), 2u);
    EXPECT_EQ(playback->GetLevelId(), 7u);
    EXPECT_EQ(playback->GetLevelSeed(), 1u);
    int32_t version = 0;
    float length = 0.0f, elapsed = 0.0f;
    playback->GetProgress(version, length, elapsed);
    EXPECT_EQ(version, 75);
    EXPECT_FLOAT_EQ(length, 0.75f);

    // Frames of 0.25 s: at 0.5 s the player joins and the first message plays, by 1 s the rest.
    for (int frame = 0; frame < 2; ++frame) {
        Tick(250);
        playback->FeedPendingMessages();
    }
    EXPECT_NE(mSim->FindPlayer(0), nullptr);
    EXPECT_EQ(receiver.mLog, std::vector<std::string>{"6:go"});
    for (int frame = 0; frame < 2; ++frame) {
        Tick(250);
        playback->FeedPendingMessages();
    }
    EXPECT_EQ(receiver.mLog, (std::vector<std::string>{"6:go", "35:ab", "62:cd"}));
    EXPECT_TRUE(playback->IsAtEnd());
    playback->Rewind();
    EXPECT_FALSE(playback->IsAtEnd());
    playback->Destroy();
}

// The server names its players; the client's playback of its recording gives each user id
// its name, and none to a player the server named not or a user the replay does not hold.
TEST_F(ReplayPlaybackTest, ThePlaybackGivesEachUserTheNameTheServersRecordingKeptForIt)
{
    mSim->AddPlayer(0, 0)->mPlayerOnlineId = 1001;
    mSim->AddPlayer(1, 0)->mPlayerOnlineId = 1002;
    mSim->AddPlayer(2, 0)->mPlayerOnlineId = 1003;
    mSim->SetPlayerPersonaName(0, "Wren");
    mSim->SetPlayerPersonaName(1, "Zo\xC3\xAB");
    mSim->SetPlayerPersonaName(2, "Gone");
    mSim->RemovePlayer(2);
    mSim->AddPlayer(2, 0)->mPlayerOnlineId = 1003;
    const fs::path path = mFolder / "named.replay";
    const uint32_t words[3] = {7, 1, 0};
    cReplayState* state = RecordTo(path, words);
    ASSERT_NE(state, nullptr);
    state->EndFrame(0.5f);
    state->Release();

    int32_t result = 0;
    cReplayPlayback* playback = Open(ReadFile(path), result);
    ASSERT_GT(result, 0);
    EXPECT_STREQ(playback->GetPersonaName(1001), "Wren");
    EXPECT_STREQ(playback->GetPersonaName(1002), "Zo\xC3\xAB");
    EXPECT_STREQ(playback->GetPersonaName(1001), "Wren") << "asked again";
    EXPECT_EQ(playback->GetPersonaName(1003), nullptr) << "the name left with the player";
    EXPECT_EQ(playback->GetPersonaName(1004), nullptr);
    // Players added again are new players, unnamed: their recording (the form replays had
    // before names were kept) plays with none.
    cReplayPlayback* unnamed = Open(ReadFile(Record()), result);
    ASSERT_GT(result, 0);
    EXPECT_EQ(unnamed->GetPersonaName(1001), nullptr);
    unnamed->Destroy();
    playback->Destroy();
}

TEST_F(ReplayPlaybackTest, AReplayThatCannotBePlayedIsRefusedWithItsReason)
{
    const std::string good = ReadFile(Record());
    std::string newer = good;
    newer[7] = 76;
    std::string older = good;
    older[7] = 74;
    // A zlib stream of the good replay whose checksum is broken.
    const fs::path plain = mFolder / "plain.bin";
    std::ofstream(plain, std::ios::binary) << good;
    RunPython("import zlib\nd = bytearray(zlib.compress(open('" + plain.string() +
              "', 'rb').read(), 9))\nd[-1] ^= 0xFF\nopen('" + (mFolder / "bad.bin").string() + "', 'wb').write(d)\n");
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "it is shorter than a replay header"},
        {"a text file", "hello, this is not a replay at all", "it is not a replay (no \"rply\" mark)"},
        {"cut inside the header", good.substr(0, 40), "its header is cut short"},
        {"version 74", older, "its version 74 is older than 75"},
        {"version 76", newer, "its version 76 is not 75"},
    };
    for (const auto& c : cases) {
        int32_t result = 0;
        cReplayPlayback* playback = Open(c.bytes, result);
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_STREQ(playback->GetRefusal(), c.reason) << c.what;
        EXPECT_EQ(playback->CountRecords(), 0u) << c.what;
        playback->Destroy();
    }
    // Cut inside its last record, or compressed with its end damaged: the records before it
    // are read, and the playback says it was cut short.
    for (const std::string& bytes : {good.substr(0, good.size() - 3), ReadFile(mFolder / "bad.bin")}) {
        int32_t result = 0;
        cReplayPlayback* playback = Open(bytes, result);
        EXPECT_GT(result, 0);
        EXPECT_EQ(playback->CountRecords(), 2u);
        ASSERT_NE(playback->GetState(), nullptr);
        EXPECT_TRUE(playback->GetState()->WasCutShort());
        playback->Destroy();
    }
}

} // namespace
