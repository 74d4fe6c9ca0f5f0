// A server-mode simulator on a loopback session: the three client requests it takes, its
// answers to action commands, its server command queue and its session's attach and detach.

#include "simulator/core/tests/SimFixture.h"

#include "Core/AxlKernel/trace/DebugOutput.h"
#include "simulator/core/ServerCommandQueue.h"
#include "simulator/core/SimPlayer.h"
#include "src/tests/support/LoopbackSession.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

// Peer id and player index differ on purpose, so code that mixes up the sender and the player it
// stands for fails these tests.
constexpr uint32_t kPeer = 77;
constexpr uint8_t kPlayer = 3;

// The context is the std::string registered together with this function. Text is appended, so
// output piles up until a test clears it.
void Capture(const char* text, void* context)
{
    static_cast<std::string*>(context)->append(text);
}

// Counts newlines, not calls: text without a closing newline adds nothing. The tests use it to
// count refused messages, one line for each.
size_t Lines(const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// The crystal grid's part, recorded.
std::vector<Bytes> gDrags;
// Filled in the same callback as gDrags, so equal indices belong to the same drag. Both are
// globals because a lambda converted to a plain function pointer cannot capture the fixture; SetUp
// clears them for the next test.
std::vector<uint8_t> gDragPlayers;
const cServerComponentHooks kRecordingHooks = {
    nullptr, nullptr, [](cSimPlayer& player, const uint8_t* record, size_t size) {
        // Copies the bytes, so the checks do not depend on the message still existing after the
        // delivery.
        gDrags.emplace_back(record, record + size);
        gDragPlayers.push_back(player.mPlayerIndex);
    }};

class ServerModeTest : public SimFixture
{
protected:
    void SetUp() override
    {
        // Has to come before SimFixture::SetUp, which passes this flag to Create. Set later, it
        // would leave a client simulator, and AttachSession would return false.
        mClientMode = false;
        // The hooks are set through a static function and outlast a single simulator, so the
        // earlier ones are kept and put back in TearDown.
        mPreviousHooks = cGameSimulator::SetServerComponentHooks(&kRecordingHooks);
        gDrags.clear();
        gDragPlayers.clear();
        SimFixture::SetUp();
        mSim->SetAbilityEvents(&mEvents);
        ASSERT_TRUE(mSim->AttachSession(&mSession));
        // Two steps make a sender valid: the session maps the peer to a player index, and the
        // simulator holds a player under that index. With either one missing, its messages are
        // refused.
        mSession.Connect(kPeer, kPlayer);
        mSim->AddPlayer(kPlayer, 0);
        // Comes last, so that output from the set-up stays out of mLog and a test can count lines
        // from zero.
        Zo::Trace::SetDebugOutputFunction(&Capture, &mLog);
    }
    void TearDown() override
    {
        Zo::Trace::SetDebugOutputFunction(nullptr, nullptr);
        // Needs mSim alive, so it must precede SimFixture::TearDown, which destroys the simulator.
        mSim->SetAbilityEvents(nullptr);
        SimFixture::TearDown();
        cGameSimulator::SetServerComponentHooks(mPreviousHooks);
    }
    // Dereferences the lookup without a check, so it may be used only while kPlayer is in the
    // simulator.
    cSimPlayer& Player() { return *mSim->FindPlayer(kPlayer); }

    const cServerComponentHooks* mPreviousHooks = nullptr;
    cLoopbackSession mSession;
    SimTest::cRecordingAbilityEvents mEvents;
    std::string mLog;
};

// Builds nine bytes: a leading 0xAB, the status, then the bit pattern of progress, both words
// little-endian. A progress of 0.5 has the bits 0x3F000000 and so ends the message as 00 00 00 3F.
Bytes StatusMessage(uint32_t status, float progress)
{
    Bytes m = {0xAB};
    uint32_t bits;
    std::memcpy(&bits, &progress, 4);
    for (uint32_t word : {status, bits})
        for (int i = 0; i < 4; ++i)
            m.push_back(uint8_t(word >> (8 * i)));
    return m;
}

// A command of the kind: header bytes 1..39 count up from 0x40, the payload from 0x90.
Bytes CommandMessage(uint8_t kind, uint32_t payloadSize)
{
    // The 40-byte header and the payload use separate value ranges: with the largest payload, 44
    // bytes, the header ends at 0x67 and the payload runs from 0x90 to 0xBB. A byte copied from
    // the wrong part is therefore noticed.
    Bytes m(40 + payloadSize);
    m[0] = kind;
    for (size_t i = 1; i < 40; ++i)
        m[i] = uint8_t(0x40 + i);
    for (size_t i = 0; i < payloadSize; ++i)
        m[40 + i] = uint8_t(0x90 + i);
    return m;
}

TEST(ActionCommands, PayloadSizesByKind)
{
    // Indexed by kind. Kinds 0 and 12 lie just outside the known range 1 to 11 and have size zero,
    // as has the largest 32-bit value below, which must not index past a table.
    const uint32_t expected[] = {0, 12, 16, 24, 24, 4, 1, 44, 44, 20, 24, 4, 0};
    for (uint32_t kind = 0; kind < std::size(expected); ++kind)
        EXPECT_EQ(GetActionCommandPayloadSize(kind), expected[kind]) << kind;
    EXPECT_EQ(GetActionCommandPayloadSize(0xFFFFFFFFu), 0u);
}

TEST_F(ServerModeTest, AttachRegistersTheThreeMessagesAndShutdownRemovesThem)
{
    // The loopback session notes a registration as the message id and a removal as its negative.
    // Comparing whole vectors fixes the order as well as the ids.
    EXPECT_EQ(mSession.mRegistrations, (std::vector<int64_t>{28, 9, 66}));
    EXPECT_EQ(mSim->GetAttachedSession(), &mSession);
    EXPECT_EQ(cGameSimulator::GetSession(), &mSession);
    cLoopbackSession other;
    EXPECT_FALSE(mSim->AttachSession(&other)) << "already attached";
    // TearDown still calls Destroy on this simulator, so destroying one that has already been shut
    // down has to work.
    mSim->Shutdown();
    EXPECT_EQ(mSession.mRegistrations, (std::vector<int64_t>{28, 9, 66, -28, -9, -66}));
    EXPECT_EQ(mSim->GetAttachedSession(), nullptr);
}

TEST_F(ServerModeTest, AClientSimulatorIsNeverAttached)
{
    auto* client = cGameSimulator::Create(new SimTest::cTestObjectManager(), 1, true, mNeighbours.Neighbours());
    cLoopbackSession session;
    EXPECT_FALSE(client->AttachSession(&session));
    EXPECT_TRUE(session.mRegistrations.empty());
    EXPECT_EQ(client->GetServerCommandQueue(), nullptr);
    cGameSimulator::Destroy(client);
    // Makes the fixture's simulator current again after a second one was created and destroyed on
    // the same thread.
    cGameSimulator::SetCurrent(mSim);
}

TEST_F(ServerModeTest, PlayerStatusSetsBitsAndReportsTheCreatureDownOnce)
{
    cGameObject* creature = mOwner->Create();
    Player().mCurrentCreatureId = creature->mHandle;
    // Starts with another bit set, so the result 0x21 shows that the message's bits are added to
    // the status and do not replace it.
    Player().mStatus = 0x1;
    ASSERT_TRUE(mSession.Deliver(kGmsPlayerStatusUpdate, StatusMessage(0x20, 0.5f), kPeer));
    EXPECT_EQ(Player().mStatus, 0x21u);
    EXPECT_EQ(Player().mStatusProgress, 0.5f);
    EXPECT_EQ(mEvents.mLog, Strings{"event 0x659a387f " + SimTest::Hex(creature->mHandle)});

    // Already down, or a set that is more than the down bit: no second report.
    mSession.Deliver(kGmsPlayerStatusUpdate, StatusMessage(0x20, 0.25f), kPeer);
    // With the status cleared, the down bit 0x20 is new again, but it arrives together with 0x40.
    // The status takes both bits and the event log still stays at one entry.
    Player().mStatus = 0;
    mSession.Deliver(kGmsPlayerStatusUpdate, StatusMessage(0x60, 0.75f), kPeer);
    EXPECT_EQ(Player().mStatus, 0x60u);
    EXPECT_EQ(Player().mStatusProgress, 0.75f);
    EXPECT_EQ(mEvents.mLog.size(), 1u);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(ServerModeTest, PlayerStatusOneByteShortOrFromNoPlayerIsRefused)
{
    // Eight bytes in place of nine. The whole message is refused: the status stays zero even
    // though its own four bytes are all present.
    Bytes shortMessage = StatusMessage(0x4, 1.0f);
    shortMessage.pop_back();
    mSession.Deliver(kGmsPlayerStatusUpdate, shortMessage, kPeer);
    EXPECT_EQ(Player().mStatus, 0u);
    EXPECT_EQ(Lines(mLog), 1u);

    mSession.Deliver(kGmsPlayerStatusUpdate, StatusMessage(0x4, 1.0f), kPeer + 1); // not connected
    // The session knows this peer as player 9, but the simulator has no such player. This refusal
    // and the one for the unknown peer bring the log from one line to three.
    mSession.Connect(kPeer + 2, 9); // connected, but not a player of the simulator
    mSession.Deliver(kGmsPlayerStatusUpdate, StatusMessage(0x4, 1.0f), kPeer + 2);
    EXPECT_EQ(Player().mStatus, 0u);
    EXPECT_EQ(Lines(mLog), 3u);
}

TEST_F(ServerModeTest, EveryCommandKindIsQueuedWholeAndRefusedOneByteShort)
{
    const uint32_t sizes[] = {12, 16, 24, 24, 4, 1, 44, 44, 20, 24, 4};
    for (uint8_t kind = 1; kind <= 11; ++kind) {
        // The table starts at kind 1, hence the index kind - 1.
        const uint32_t size = sizes[kind - 1];
        Bytes shortMessage = CommandMessage(kind, size);
        shortMessage.pop_back();
        mSession.Deliver(kGmsActionCommandMsgs, shortMessage, kPeer);
        EXPECT_TRUE(mSim->GetActionCommands().empty()) << int(kind);

        const Bytes whole = CommandMessage(kind, size);
        mSession.Deliver(kGmsActionCommandMsgs, whole, kPeer);
        ASSERT_EQ(mSim->GetActionCommands().size(), 1u) << int(kind);
        const cActionCommand& command = mSim->GetActionCommands()[0];
        EXPECT_EQ(command.mPlayerIndex, kPlayer);
        // A queued record has a fixed 104 bytes, zero after the message's end. Kind 6 brings 40 +
        // 1 = 41 bytes, so 63 zeros must follow; leftovers from an earlier, longer command would
        // fail the comparison.
        Bytes record(104, 0);
        std::copy(whole.begin(), whole.end(), record.begin());
        EXPECT_EQ(Bytes(command.mRecord, command.mRecord + 104), record) << int(kind);
        // Empties the queue, so the next kind again expects no command after its short message and
        // exactly one after its whole one.
        mSim->TakeActionCommands();
    }
    EXPECT_EQ(Lines(mLog), 11u);
}

TEST_F(ServerModeTest, CommandsOfNoKnownKindShortHeadersAndStrangersAreRefused)
{
    // A 44-byte payload is as long as the largest known kind needs, so the kind alone causes these
    // refusals.
    for (uint8_t kind : {0, 12, 255})
        mSession.Deliver(kGmsActionCommandMsgs, CommandMessage(kind, 44), kPeer);
    // One byte short of the header, with a first byte that names a known kind, so here the length
    // is the cause.
    mSession.Deliver(kGmsActionCommandMsgs, Bytes(39, 1), kPeer);
    mSession.Deliver(kGmsActionCommandMsgs, CommandMessage(6, 1), kPeer + 1);
    EXPECT_TRUE(mSim->GetActionCommands().empty());
    // Three unknown kinds, one short header and one unknown peer make five lines.
    EXPECT_EQ(Lines(mLog), 5u);
    // A longer message is read as far as its kind needs.
    mSession.Deliver(kGmsActionCommandMsgs, CommandMessage(6, 9), kPeer);
    ASSERT_EQ(mSim->GetActionCommands().size(), 1u);
    // Kind 6 needs one payload byte, at index 40. The message's next byte, 0x91, must not be
    // copied, so index 41 keeps its zero.
    EXPECT_EQ(mSim->GetActionCommands()[0].mRecord[41], 0u);
}

TEST_F(ServerModeTest, CrystalDragsReachTheGridWhole)
{
    Bytes drag(104);
    // Steps of three wrap past 255 (index 86 gives 258, stored as 2), which makes a shifted or
    // truncated copy differ from the original.
    for (size_t i = 0; i < drag.size(); ++i)
        drag[i] = uint8_t(i * 3);
    mSession.Deliver(kGmsCrystalDragMessage, Bytes(drag.begin(), drag.end() - 1), kPeer);
    mSession.Deliver(kGmsCrystalDragMessage, drag, kPeer + 1);
    EXPECT_TRUE(gDrags.empty());
    EXPECT_EQ(Lines(mLog), 2u);
    mSession.Deliver(kGmsCrystalDragMessage, drag, kPeer);
    ASSERT_EQ(gDrags.size(), 1u);
    EXPECT_EQ(gDrags[0], drag);
    EXPECT_EQ(gDragPlayers[0], kPlayer);
}

TEST_F(ServerModeTest, AnswersToCommands)
{
    cGameObject* creature = mOwner->Create();
    creature->mCurrentActionCommand = 7;
    const uint32_t h = creature->mHandle;
    // Moves simulator time away from zero; otherwise a response stamped with the current time
    // would look the same as one with no time.
    Tick(300);

    // Command id 0 is turned down: the call returns false, sends nothing and leaves the creature's
    // current command 7 as it was.
    EXPECT_FALSE(mSim->SendActionCancelResponse(creature, kPlayer, 0, true));
    EXPECT_EQ(creature->mCurrentActionCommand, 7u);
    EXPECT_TRUE(mSession.mSent.empty());

    EXPECT_TRUE(mSim->SendActionCancelResponse(creature, kPlayer, 7, true));
    EXPECT_EQ(creature->mCurrentActionCommand, 0u);
    // A time argument of zero is replaced by the current simulator time, here 300. The next call
    // passes a time that needs more than 32 bits, and it must arrive unchanged.
    EXPECT_TRUE(mSim->SendActionResponseKind1(kPlayer, 8, h, 0));
    EXPECT_TRUE(mSim->SendActionResponseKind1(kPlayer, 9, h, 0x0102030405LL));
    // Index 2 was never added as a player, yet the response goes out: sending goes by index and
    // needs no player record.
    EXPECT_TRUE(mSim->SendActionResponseKind4(2, 10, h, 0xCAFEu));
    ASSERT_EQ(mSession.mSent.size(), 4u);

    // Spells out the 48-byte response: kind at 0, command id at 4, object handle at 8, a 64-bit
    // time at 12 and a value at 20, little-endian. The remaining bytes start as zero, so the
    // comparison also covers the padding and fields that a kind leaves unused.
    auto expected = [h](uint32_t kind, uint8_t id, uint64_t time, uint32_t value) {
        Bytes m(48, 0);
        m[0] = uint8_t(kind);
        m[4] = id;
        for (int i = 0; i < 4; ++i)
            m[8 + i] = uint8_t(h >> (8 * i));
        for (int i = 0; i < 8; ++i)
            m[12 + i] = uint8_t(time >> (8 * i));
        for (int i = 0; i < 4; ++i)
            m[20 + i] = uint8_t(value >> (8 * i));
        return m;
    };
    const uint64_t now = mSim->GetTimeMs64();
    EXPECT_EQ(now, 300u);
    EXPECT_EQ(mSession.mSent[0].mBytes, expected(2, 7, 0, 0));
    EXPECT_EQ(mSession.mSent[1].mBytes, expected(1, 8, now, 0));
    EXPECT_EQ(mSession.mSent[2].mBytes, expected(1, 9, 0x0102030405ull, 0));
    EXPECT_EQ(mSession.mSent[3].mBytes, expected(4, 10, 0, 0xCAFEu));
    for (const auto& sent : mSession.mSent)
        EXPECT_EQ(sent.mMessageId, kGmsActionCommandResponse);
    EXPECT_EQ(mSession.mSent[0].mPlayerIndex, kPlayer);
    EXPECT_EQ(mSession.mSent[3].mPlayerIndex, 2u);
}

TEST_F(ServerModeTest, OtherMessageIdsAreIgnored)
{
    cGameObject* creature = mOwner->Create();
    Player().mCurrentCreatureId = creature->mHandle;
    // A complete status message with the down bit, from a valid sender, so the id 27 is the one
    // thing that keeps it from being handled. Passing null afterwards must do nothing either.
    nOrvelNet::cMessage message(27, StatusMessage(0x20, 1.0f).data(), 9);
    message.SetSender(kPeer);
    mSim->HandleTransportMessage(&message);
    mSim->HandleTransportMessage(nullptr);
    EXPECT_EQ(Player().mStatus, 0u);
    EXPECT_TRUE(mLog.empty());
}

// A player flooding the server gets 32 commands a tick, one log line for the rest; each tick
// moves them into the server command queue (the player's latest under its index) and empties
// the action-command queue, so neither grows however long the flood lasts.
TEST_F(ServerModeTest, TicksDrainTheCommandsAndAPlayerGets32ATick)
{
    constexpr uint8_t kSecond = 5;
    mSession.Connect(kPeer + 1, kSecond);
    mSim->AddPlayer(kSecond, 0);
    cServerCommandQueueGlobals* queue = mSim->GetServerCommandQueue();
    ASSERT_NE(queue, nullptr);
    for (int tick = 0; tick < 500; ++tick) {
        mLog.clear();
        for (int i = 0; i < 100; ++i) {
            Bytes command = CommandMessage(6, 1);
            command[40] = uint8_t(i); // the payload tells the commands apart
            mSession.Deliver(kGmsActionCommandMsgs, command, kPeer);
        }
        // Sent after the first player has passed the limit, and still accepted: the limit counts
        // per player. That gives 32 + 1 = 33 queued commands.
        mSession.Deliver(kGmsActionCommandMsgs, CommandMessage(5, 4), kPeer + 1);
        ASSERT_EQ(mSim->GetActionCommands().size(), 33u) << tick;
        // The whole text is compared, so the 68 refused commands of this tick must share one line.
        // The log is cleared at the start of the loop, so a new line is expected in the next tick.
        // The 41 bytes are the header plus one payload byte.
        EXPECT_EQ(mLog, "Simulator: message 28 of 41 bytes refused: player 3 sent more than 32 action commands "
                        "this tick\n");
        Tick(33);
        ASSERT_TRUE(mSim->GetActionCommands().empty()) << tick;
        // Entries are keyed by player index and a later command replaces the earlier one, so two
        // players leave two entries after any number of ticks.
        ASSERT_EQ(queue->GetSize(), 2u) << tick;
    }
    const cServerCommand* first = queue->Find(kPlayer);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mKey, kPlayer);
    // An entry's data starts with the player index as four little-endian bytes, followed by the
    // 104-byte record: 108 bytes in all.
    Bytes expected = {kPlayer, 0, 0, 0};
    Bytes record = CommandMessage(6, 1);
    // Payloads 0 to 31 are accepted and 32 to 99 refused, so the latest command kept is 31 and not
    // 99.
    record[40] = 31; // the last one taken
    record.resize(104, 0);
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(Bytes(first->mData, first->mData + 108), expected);
    ASSERT_NE(queue->Find(kSecond), nullptr);
    // Byte 4 is the first byte of the record, which is the command's kind.
    EXPECT_EQ(queue->Find(kSecond)->mData[4], 5u);
    // Taking the commands also lets a player send again.
    for (int i = 0; i < 40; ++i)
        mSession.Deliver(kGmsActionCommandMsgs, CommandMessage(6, 1), kPeer);
    // No tick runs in between, so taking the commands by hand must reset the player's count by
    // itself; the next delivery is accepted.
    EXPECT_EQ(mSim->TakeActionCommands().size(), 32u);
    mSession.Deliver(kGmsActionCommandMsgs, CommandMessage(6, 1), kPeer);
    EXPECT_EQ(mSim->GetActionCommands().size(), 1u);
}

TEST_F(ServerModeTest, TheCommandQueueExistsFromResetToShutdown)
{
    cServerCommandQueueGlobals* queue = mSim->GetServerCommandQueue();
    ASSERT_NE(queue, nullptr);
    // A queue without entries reports one bucket and uses the array shared between queues. The
    // first insert moves it to buckets of its own.
    EXPECT_EQ(queue->GetBucketCount(), 1u);
    EXPECT_EQ(queue->GetSize(), 0u);
    EXPECT_EQ(queue->GetMaxLoadFactor(), 1.0f);
    EXPECT_EQ(queue->GetGrowthFactor(), 2.0f);
    EXPECT_TRUE(queue->UsesSharedBuckets());
    cServerCommand command{};
    command.mKey = 5;
    EXPECT_TRUE(queue->Insert(command));
    mSim->Shutdown(); // frees the queue with its command (the leak checker watches)
    EXPECT_EQ(mSim->GetServerCommandQueue(), nullptr);
}

TEST(ServerCommandQueue, GrowsByItsFactorNeverIntoTheSharedArray)
{
    cServerCommandQueueGlobals queue;
    // Bucket counts after each of 9 inserts: out of the shared array at once, then doubling
    // whenever the count would pass the buckets (load factor 1).
    const uint32_t buckets[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (uint32_t i = 0; i < std::size(buckets); ++i) {
        cServerCommand command{};
        // Spreads the keys from 0 to 56 in steps of seven. The marks in bytes 0 and 287 show that
        // an entry is copied far beyond its first bytes.
        command.mKey = i * 7;
        command.mData[0] = uint8_t(i);
        command.mData[287] = uint8_t(~i);
        ASSERT_TRUE(queue.Insert(command));
        EXPECT_EQ(queue.GetBucketCount(), buckets[i]) << i;
        EXPECT_FALSE(queue.UsesSharedBuckets());
        // Other empty queues may use the same array, so an entry stored there would turn up in
        // them too.
        EXPECT_TRUE(cServerCommandQueueGlobals::SharedBucketsEmpty());
    }
    EXPECT_EQ(queue.GetSize(), 9u);
    // Looks the keys up after all the growth, so entries inserted while there were two buckets
    // must have survived each later move.
    for (uint32_t i = 0; i < 9; ++i) {
        const cServerCommand* found = queue.Find(i * 7);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->mData[0], uint8_t(i));
        EXPECT_EQ(found->mData[287], uint8_t(~i));
    }
    EXPECT_EQ(queue.Find(1), nullptr);

    // Replacing keeps the count; erasing frees.
    cServerCommand again{};
    // 14 is the key of the third insert (2 x 7), so this insert replaces an entry and the size
    // stays 9.
    again.mKey = 14;
    again.mData[0] = 0xEE;
    EXPECT_TRUE(queue.Insert(again));
    EXPECT_EQ(queue.GetSize(), 9u);
    EXPECT_EQ(queue.Find(14)->mData[0], 0xEE);
    EXPECT_TRUE(queue.Erase(14));
    EXPECT_FALSE(queue.Erase(14));
    EXPECT_EQ(queue.Find(14), nullptr);
    EXPECT_EQ(queue.GetSize(), 8u);
}

TEST(ServerCommandQueue, AnEmptyQueueFindsNothing)
{
    cServerCommandQueueGlobals queue;
    EXPECT_EQ(queue.Find(0), nullptr);
    // Finding and erasing in an empty queue must cope with the shared array and must not make the
    // queue allocate buckets.
    EXPECT_FALSE(queue.Erase(0));
    EXPECT_TRUE(queue.UsesSharedBuckets());
}

} // namespace
