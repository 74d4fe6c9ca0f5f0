// Replays: the header a recording writes (read back by Python's struct module), stored replays
// made here byte by byte, plain and zlib-compressed by Python's zlib module, the reader's
// refusals and limits, and playback on a simulator.

#include "ai/replay/ReplayState.h"
#include "ai/replay/tests/ReplayTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "gameplay/SimClock.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "simulator/core/SimPlayer.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Navigation::cReplayState;

// Replay bytes written by hand, big-endian.
class cReplayBytes
{
public:
    cReplayBytes& U8(uint8_t v)
    {
        mBytes.push_back(char(v));
        return *this;
    }
    cReplayBytes& U32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            U8(uint8_t(v >> shift));
        return *this;
    }
    cReplayBytes& U64(uint64_t v) { return U32(uint32_t(v >> 32)).U32(uint32_t(v)); }
    cReplayBytes& F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return U32(bits);
    }
    cReplayBytes& Text(const std::string& t)
    {
        mBytes += t;
        return *this;
    }
    // "rply", version, header value.
    cReplayBytes& Start(uint32_t version = 75, uint64_t header = 0x1122334455667788ull)
    {
        return U32(0x72706C79).U32(version).U64(header);
    }
    cReplayBytes& Event(uint8_t kind, uint8_t value, uint8_t id, const std::string& payload)
    {
        return U8(kind).U8(value).U8(id).U32(uint32_t(payload.size())).Text(payload);
    }
    std::string mBytes;
};

// Two players (the first with 5 bytes of data and 4 slots, the last not kept), difficulty 7,
// match words 11, 22, 33, then records of 0.5, 0.25 and 1.0 seconds.
std::string Fixture()
{
    cReplayBytes b;
    b.Start().U32(2);
    b.U64(1001).U32(5).Text("Alice").U32(4);
    b.U64(0xAA).U32(3).U64(0xBB).U32(0).U64(0).U32(9).U64(0xCC).U32(4);
    b.U64(1002).U32(0).U32(1).U64(0xDD).U32(5);
    b.U32(7).U32(11).U32(22).U32(33);
    b.F32(0.5f).U32(1).U32(2).Event(2, 0, 9, "abc").Event(0, 3, 255, "");
    b.F32(0.25f).U32(1).U32(0);
    b.F32(1.0f).U32(1).U32(1).Event(1, 3, 255, "");
    return b.mBytes;
}

using ReplayTest::Memory;
using ReplayTest::ReadFile;
using ReplayTest::cRecordingReceiver;
using ReplayStateTest = ReplayTest::cReplayFixture;

using ReplayTest::RunPython;

cReplayState* NewState()
{
    const uint32_t words[3] = {};
    return cReplayState::Create(nullptr, nullptr, 0, words, false);
}

int32_t LoadBytes(cReplayState& state, const std::string& bytes)
{
    Zo::IO::MemoryStream* stream = Memory(bytes);
    const int32_t result = state.Load(*stream);
    stream->Release();
    return result;
}


TEST_F(ReplayStateTest, ARecordingWithoutAServerConnectionIsItsSixteenByteHeader)
{
    const fs::path path = mFolder / "match.replay";
    auto* file = new Zo::IO::FileStream(path.c_str());
    file->AddRef();
    ASSERT_TRUE(file->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways, Zo::IO::kShareRead, 0));
    Navigation::cReplayWriterFactory factory;
    IReplayState* state = factory.CreateWriter(*file, *mSim, 0x01020304u, 0x0A0B0C0Du, 5, 6, 7);
    file->Release();
    ASSERT_NE(state, nullptr);
    state->RecordPlayerPresent(2);
    state->RecordPlayerRemoved(2);
    state->Release();

    const std::string bytes = ReadFile(path);
    const std::string expected("\x72\x70\x6C\x79\x00\x00\x00\x4B\x0A\x0B\x0C\x0D\x01\x02\x03\x04", 16);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(RunPython("import struct\nd = open('" + path.string() +
                            "', 'rb').read()\nprint(len(d), *struct.unpack('>4sIQ', d))\n",
                        mFolder),
              "16 b'rply' 75 723685415114113796\n");
}

TEST_F(ReplayStateTest, AConnectedRecordingWritesPlayersDifficultyAndMatchWords)
{
    mSim->AddPlayer(0, 0)->mPlayerOnlineId = 0x77;
    mSim->AddPlayer(4, 0)->mPlayerOnlineId = 0x88;
    mSim->SetDifficultyLevel(9);
    Zo::IO::MemoryStream* out = Memory();
    const uint32_t words[3] = {1, 2, 3};
    cReplayState* state = cReplayState::Create(out, mSim, 5, words, true);
    // 16 + count 4 + 2 x (id 8, length 4, slots 4, 3 x 12) + difficulty 4 + words 12.
    ASSERT_EQ(out->GetSize(), 140u);
    const auto* b = static_cast<const uint8_t*>(out->GetData());
    EXPECT_EQ(b[19], 2) << "player count";
    EXPECT_EQ(b[27], 0x77);
    EXPECT_EQ(b[35], 3) << "three slots";
    EXPECT_EQ(b[127], 9) << "difficulty";
    EXPECT_EQ(b[139], 3);
    state->Release();
    out->Release();
}

// A named player's data is its form byte and name; an unnamed one has none.
TEST_F(ReplayStateTest, AConnectedRecordingWritesEachNamedPlayersName)
{
    mSim->AddPlayer(0, 0)->mPlayerOnlineId = 0x77;
    mSim->AddPlayer(4, 0)->mPlayerOnlineId = 0x88;
    mSim->SetPlayerPersonaName(0, "Wren");
    const fs::path path = mFolder / "named.replay";
    const uint32_t words[3] = {1, 2, 3};
    cReplayState* state = RecordTo(path, words, 5);
    ASSERT_NE(state, nullptr);
    state->Release();
    // The players as a reader of the format reads them: id, data, slot count.
    const std::string script = "import struct\n"
                               "d = open('" + path.string() + "', 'rb').read()\n"
                               "o = 16\n"
                               "(n,) = struct.unpack('>I', d[o:o+4]); o += 4\n"
                               "for _ in range(n):\n"
                               "    i, l = struct.unpack('>QI', d[o:o+12]); o += 12\n"
                               "    data = d[o:o+l]; o += l\n"
                               "    (s,) = struct.unpack('>I', d[o:o+4]); o += 4 + 12 * s\n"
                               "    print(hex(i), data.hex(), s)\n"
                               "print(len(d) - o)\n";
    EXPECT_EQ(RunPython(script, mFolder), "0x77 015772656e 3\n0x88  3\n16\n");
}

TEST_F(ReplayStateTest, APlainReplayIsReadAfterRewindingTheSource)
{
    cReplayState* state = NewState();
    ASSERT_EQ(LoadBytes(*state, Fixture()), 0);
    EXPECT_EQ(state->GetHeaderValue(), 0x1122334455667788ull);
    EXPECT_EQ(state->GetDifficulty(), 7u);
    EXPECT_EQ(state->GetMatchWords()[2], 33u);
    EXPECT_EQ(state->GetRecordCount(), 3u);
    EXPECT_FLOAT_EQ(state->GetTotalLength(), 1.75f);
    const Navigation::cReplayPlayer* alice = state->FindPlayer(1001);
    ASSERT_NE(alice, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(alice->mData), alice->mDataLength), "Alice");
    EXPECT_EQ(alice->mSlots[2].mValue, 9u) << "three slots kept, the fourth (0xCC) read past";
    EXPECT_EQ(state->FindPlayer(1003), nullptr);
    const std::vector<Navigation::cReplayDeckSlot> slots = state->ListDeckSlots();
    ASSERT_EQ(slots.size(), 2u) << "slots with an id and a value";
    EXPECT_EQ(slots[0].mCreatureId, 0xAAu);
    EXPECT_EQ(slots[1].mCreatureId, 0xDDu);
    const auto& events = state->GetRecords()[0].mEvents;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::string(events[0].mPayload.begin(), events[0].mPayload.end()), "abc");
    state->Release();
}

TEST_F(ReplayStateTest, AReplayCompressedByZlibReadsTheSame)
{
    const fs::path plain = mFolder / "plain.bin";
    std::ofstream(plain, std::ios::binary) << Fixture();
    RunPython("import zlib\nd = open('" + plain.string() + "', 'rb').read()\nopen('" + (mFolder / "packed.bin").string() +
                  "', 'wb').write(zlib.compress(d, 9))\n",
              mFolder);
    const std::string packed = ReadFile(mFolder / "packed.bin");
    ASSERT_FALSE(packed.empty());
    ASSERT_NE(packed, Fixture());
    cReplayState* state = NewState();
    EXPECT_EQ(LoadBytes(*state, packed), 0);
    EXPECT_EQ(state->GetRecordCount(), 3u);
    EXPECT_FLOAT_EQ(state->GetTotalLength(), 1.75f);
    ASSERT_NE(state->FindPlayer(1002), nullptr);
    state->Release();
}

TEST_F(ReplayStateTest, TheReaderRefusesBadHeadersAndEndsRecordsThatDoNotFit)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int32_t result;
        uint32_t records;
    } cases[] = {
        {"wrong magic", cReplayBytes().U32(0x72706C78).U32(75).U64(0).U32(0).mBytes, -1, 0},
        {"version 74", cReplayBytes().Start(74).U32(0).U32(1).U32(2).U32(3).U32(4).mBytes, -1, 0},
        {"the 16-byte recording", cReplayBytes().Start().mBytes, -1, 0},
        {"player id 0", cReplayBytes().Start().U32(1).U64(0).U32(0).U32(0).mBytes, -1, 0},
        {"81 bytes of player data", cReplayBytes().Start().U32(1).U64(5).U32(81).Text(std::string(81, 'x')).mBytes, -1, 0},
        {"80 bytes of player data",
         cReplayBytes().Start().U32(1).U64(5).U32(80).Text(std::string(80, 'x')).U32(0).U32(1).U32(2).U32(3).U32(4).mBytes,
         0, 0},
        {"a short last record", Fixture() + cReplayBytes().F32(2.0f).U32(1).U32(1).U8(2).mBytes, 0, 3},
        {"a payload longer than the rest",
         Fixture() + cReplayBytes().F32(2.0f).U32(1).U32(1).U8(2).U8(0).U8(1).U32(0xFFFFFFF0u).Text("xy").mBytes, 0, 3},
        {"an event count the rest cannot hold", Fixture() + cReplayBytes().F32(2.0f).U32(1).U32(0xFFFFFFFFu).mBytes, 0, 3},
    };
    for (const Case& c : cases) {
        cReplayState* state = NewState();
        EXPECT_EQ(LoadBytes(*state, c.bytes), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(state->GetRecordCount(), c.records) << c.what;
        }
        state->Release();
    }
}

TEST_F(ReplayStateTest, PlaybackReplaysTheRecordsThatFallDueAndStopsWhilePaused)
{
    cReplayBytes b;
    b.Start().U32(0).U32(0).U32(0).U32(0).U32(0);
    b.F32(0.1f).U32(1).U32(1).Event(0, 3, 255, "");
    b.F32(0.1f).U32(1).U32(1).Event(2, 0, 42, "hi");
    b.F32(0.1f).U32(1).U32(1).Event(1, 3, 255, "");
    b.F32(1.0f).U32(1).U32(0);
    cReplayState* state = NewState();
    ASSERT_EQ(LoadBytes(*state, b.mBytes), 0);
    cRecordingReceiver receiver;

    Tick(250);
    ASSERT_EQ(mSim->GetFrameMs(), 250u);
    mSim->GetClock()->SetPaused(true);
    state->PlaybackTick(*mSim, &receiver);
    EXPECT_EQ(state->GetElapsed(), 0.0f) << "paused";
    EXPECT_EQ(mSim->FindPlayer(3), nullptr);
    mSim->GetClock()->SetPaused(false);

    // 0.25 s: the records due at 0.1 and 0.2 play in one frame.
    state->PlaybackTick(*mSim, &receiver);
    EXPECT_NE(mSim->FindPlayer(3), nullptr);
    EXPECT_EQ(receiver.mLog, std::vector<std::string>{"42:hi"});
    EXPECT_FLOAT_EQ(state->GetElapsed(), 0.25f);
    state->PlaybackTick(*mSim, &receiver);
    EXPECT_EQ(mSim->FindPlayer(3), nullptr) << "removed at 0.3";
    EXPECT_FALSE(state->IsAtEnd());
    for (int i = 0; i < 5; ++i)
        state->PlaybackTick(*mSim, &receiver);
    EXPECT_TRUE(state->IsAtEnd());
    const float elapsed = state->GetElapsed();
    state->PlaybackTick(*mSim, &receiver);
    EXPECT_EQ(state->GetElapsed(), elapsed) << "every record played";

    state->Rewind();
    EXPECT_FALSE(state->IsAtEnd());
    EXPECT_EQ(state->GetElapsed(), 0.0f);
    state->PlaybackTick(*mSim, &receiver);
    EXPECT_EQ(receiver.mLog.size(), 2u);
    state->Release();
}

} // namespace
