// The arena lobby and round results states: the lobby screen made once from the lobby
// message, the results records handed to the results screen, the player messages, the local
// player's numbers as telemetry, and what leaving takes back.

#include "app/shell/states/ArenaLobbyState.h"
#include "app/shell/states/ArenaResultsRecord.h"
#include "app/shell/states/tests/support/PvpStateFixture.h"
#include "src/online/GameServerMessageIds.h"

#include <bit>

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// One player's numbers for a hand-made record. mSlot only picks where the entry lies; mIndex is
// the player index written into it, and the tests let the two differ to show that a lookup goes by
// index and not by position.
struct Entry
{
    uint32_t mSlot; // 0-5
    uint8_t mIndex;
    int32_t mKills;
    float mDealt, mTaken, mHealed;
};

// Writes the value lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34
// 12. Nothing checks the range, so offset + 3 must lie inside the buffer.
void Put32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// A 1,174-byte results record laid out by hand: the has-results word at 4, six entries of 193
// bytes from 16 (index +0, kills +1, dealt +9, taken +13, healed +17). Entries not given hold
// index 0xEE.
Bytes Record(uint32_t hasResults, const std::vector<Entry>& entries)
{
    // The size is the 16 bytes before the entries plus six entries: 16 + 6 * 193 = 1174.
    Bytes bytes(1174, 0);
    Put32(bytes, 4, hasResults);
    // A zero-filled slot would read as an entry for player index 0, so each slot first gets an
    // index that no test looks for.
    for (size_t slot = 0; slot < 6; ++slot)
        bytes[16 + 193 * slot] = 0xEE;
    for (const Entry& e : entries)
    {
        // Slot 5 starts at 16 + 965 = 981 and ends with the record's last byte, 1173. A larger
        // slot would write outside the vector.
        const size_t at = 16 + 193 * size_t(e.mSlot);
        bytes[at] = e.mIndex;
        // The cast keeps the bit pattern of a negative count, so -1 is stored as FF FF FF FF and
        // must be read back as signed.
        Put32(bytes, at + 1, uint32_t(e.mKills));
        // Copies the float's bits rather than converting its value: 1.0f is stored as 00 00 80 3F,
        // where a plain cast would store the integer 1.
        Put32(bytes, at + 9, std::bit_cast<uint32_t>(e.mDealt));
        Put32(bytes, at + 13, std::bit_cast<uint32_t>(e.mTaken));
        Put32(bytes, at + 17, std::bit_cast<uint32_t>(e.mHealed));
    }
    return bytes;
}

// The sub-message id, then the fields.
Bytes Message(uint8_t sub, const Bytes& fields)
{
    Bytes bytes;
    bytes.reserve(1 + fields.size());
    bytes.push_back(sub);
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    return bytes;
}

// Five bytes of lobby data, then the record.
Bytes LobbyMessage(uint8_t first, const Bytes& record)
{
    // With a full record the fields come to 5 + 1174 = 1179 bytes, and the message to 1180 with
    // its id. The first byte can be chosen so that a test can tell one message's lobby data from
    // another's.
    Bytes fields;
    fields.reserve(5 + record.size());
    for (uint8_t b : {first, uint8_t(2), uint8_t(3), uint8_t(4), uint8_t(5)})
        fields.push_back(b);
    fields.insert(fields.end(), record.begin(), record.end());
    return Message(3, fields);
}

// The local player has index 2 in these tests. It is the second byte of each announcement and the
// index by which the telemetry picks an entry, so an entry with mIndex 2 is the local player's.
class ArenaStatesTest : public cPvpStateFixture
{
protected:
    void SetUp() override
    {
        cPvpStateFixture::SetUp();
        mFakes.mTransport.mLocalIndex = 2;
    }
    cFakePvpScreens& Screens() { return mFakes.mUI.mPvp; }
    const std::string kLobbyMix = "client.mixOn aeaf88a9";    // FNV-1 of "mixmode_inprepvp"
    const std::string kResultsMix = "client.mixOn 48e99b83";  // FNV-1 of "mixmode_pvpresults"
};

} // namespace

// The session is dropped before the state is reached, so the whole entry runs without one.
// Registering and announcing must still happen here, unlike on entry to the results state.
TEST_F(ArenaStatesTest, LobbyEntryShowsThePlanetRoomAndAnnouncesThePlayerEvenWithoutASession)
{
    mFakes.mTransport.mConnected = false;
    Reach(kStateArenaLobby);
    EXPECT_TRUE(GetSpaceshipScene().IsShown());
    EXPECT_EQ(Count("spline.play 00000103"), 1u); // start -> planet
    EXPECT_EQ(Count("transport.register 151"), 1u);
    // Byte 0 tells the lobby's announcement from that of the results state, which sends 1 there;
    // the local index follows.
    EXPECT_EQ(SentOf(kGmsArenaPlayerMsgs), (std::vector<Bytes>{{0, 2}}));
    EXPECT_EQ(mFakes.mClient.mWatchModes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Count(kLobbyMix), 1u);
}

// The two messages differ in both their first byte and their record, which shows what a second
// message may change: the results are replaced, while the screen and its lobby data stay those of
// the first.
TEST_F(ArenaStatesTest, TheFirstLobbyMessageMakesTheScreenAndEveryOneUpdatesTheResults)
{
    Reach(kStateArenaLobby);
    const Bytes first = Record(1, {{0, 2, 1, 1.0f, 1.0f, 1.0f}});
    const Bytes second = Record(1, {{0, 2, 9, 9.0f, 9.0f, 9.0f}});
    const Bytes message = LobbyMessage(0xA1, first);
    ASSERT_TRUE(mFakes.mTransport.Deliver(kGmsArenaLobbyGMSMsgs, message));
    // The screen gets everything behind the sub-message id, so the record is part of the lobby
    // data as well as being passed on separately as results.
    EXPECT_EQ(Screens().mLobbyData, Bytes(message.begin() + 1, message.end()));
    EXPECT_EQ(Screens().mResults, first);
    mFakes.mTransport.Deliver(kGmsArenaLobbyGMSMsgs, LobbyMessage(0xB2, second));
    EXPECT_EQ(Screens().mArenaLobbies, 1);
    EXPECT_EQ(Screens().mLobbyData[0], 0xA1);
    EXPECT_EQ(Screens().mResults, second);
    auto* state = static_cast<cArenaLobbyState*>(mMachine.GetState(kStateArenaLobby));
    EXPECT_NE(state->GetLobbyScreen(), nullptr);
}

// Each message fails for one reason: one byte too few, the right length under sub-message id 4,
// and no bytes at all, where there is not even an id to read.
TEST_F(ArenaStatesTest, LobbyMessagesShortOrOfAnotherKindAreIgnored)
{
    Reach(kStateArenaLobby);
    Bytes shortMessage = LobbyMessage(1, Record(1, {}));
    shortMessage.pop_back(); // 1,178 bytes of fields
    mFakes.mTransport.Deliver(kGmsArenaLobbyGMSMsgs, shortMessage);
    mFakes.mTransport.Deliver(kGmsArenaLobbyGMSMsgs, Message(4, Bytes(1179, 1)));
    mFakes.mTransport.Deliver(kGmsArenaLobbyGMSMsgs, {});
    EXPECT_EQ(Screens().mArenaLobbies, 0);
    EXPECT_TRUE(Screens().mResults.empty());
}

// The first frame runs before a lobby message has made the screen and must cope without it. Three
// frames therefore give two updates.
TEST_F(ArenaStatesTest, LobbyFramesUpdateTheScreenWithoutTheConnectionCheck)
{
    Reach(kStateArenaLobby);
    Frame();
    mFakes.mTransport.Deliver(kGmsArenaLobbyGMSMsgs, LobbyMessage(1, Record(1, {})));
    Frame();
    Frame();
    EXPECT_EQ(Count("arenaLobby.update 1"), 2u);
    EXPECT_EQ(mFakes.mClient.mConnectionChecks, 0);
}

TEST_F(ArenaStatesTest, LeavingTheLobbyClosesTheScreenAndKeepsTheSceneForTheRound)
{
    Reach(kStateArenaLobby);
    mFakes.mTransport.Deliver(kGmsArenaLobbyGMSMsgs, LobbyMessage(1, Record(1, {})));
    // Cleared just before leaving, so that the exit's lines are the first in the log and can be
    // compared as a prefix.
    mFakes.mLog.Clear();
    Leave(kStatePreDungeon);
    // The lobby's exit comes first; the pre-dungeon state's entry follows it.
    const Lines exit{"client.mixOff aeaf88a9 0", "transport.unregister 151", "arenaLobby.close 1", "arenaLobby.delete 1"};
    const Lines& lines = mFakes.mLog.Lines();
    // Must stop the test when the log is too short, because the range built below would otherwise
    // run past its end.
    ASSERT_GE(lines.size(), exit.size());
    // Compares order as well as content: the callback is taken back before the screen is closed,
    // and the screen is closed before it is deleted.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(exit.size())), exit);
    EXPECT_TRUE(GetSpaceshipScene().IsShown());
}

TEST_F(ArenaStatesTest, LeavingTheLobbyForSignInHidesTheScene)
{
    Reach(kStateArenaLobby);
    Leave(kStateLogin);
    EXPECT_FALSE(GetSpaceshipScene().IsShown());
}

// The lobby registers whatever the session; a session lost meanwhile still gets the callback
// back, so no later message reaches the state.
TEST_F(ArenaStatesTest, LeavingTheLobbyAfterTheSessionDroppedStillTakesTheCallbackBack)
{
    Reach(kStateArenaLobby);
    mFakes.mTransport.mConnected = false;
    Leave(kStateLogin);
    EXPECT_EQ(Count("transport.unregister 151"), 1u);
    // Deliver returning false shows that no callback is registered for the family any more.
    EXPECT_FALSE(mFakes.mTransport.Deliver(kGmsArenaLobbyGMSMsgs, LobbyMessage(1, Record(1, {}))));
}

TEST_F(ArenaStatesTest, ResultsEntryWhileConnectedListensAndAnnounces)
{
    Reach(kStateArenaRoundResults);
    EXPECT_EQ(Count("spline.play 00000103"), 1u);
    EXPECT_EQ(Count("transport.register 153"), 1u);
    EXPECT_EQ(SentOf(kGmsArenaPlayerMsgs), (std::vector<Bytes>{{1, 2}}));
    EXPECT_EQ(mFakes.mClient.mWatchModes, (std::vector<int32_t>{0}));
    EXPECT_EQ(Count(kResultsMix), 1u);
}

// Here the session decides about both the callback and the announcement, but not about the mix
// mode, which is still switched on.
TEST_F(ArenaStatesTest, ResultsEntryWithoutASessionNeitherListensNorAnnounces)
{
    mFakes.mTransport.mConnected = false;
    Reach(kStateArenaRoundResults);
    EXPECT_EQ(Count("transport.register 153"), 0u);
    EXPECT_TRUE(mFakes.mTransport.mSent.empty());
    EXPECT_EQ(Count(kResultsMix), 1u);
}

TEST_F(ArenaStatesTest, AResultsRecordLogsTheLocalNumbersShowsTheRecordAndLeaves)
{
    Reach(kStateArenaRoundResults);
    // The local entry lies in slot 3, behind another player's in slot 1 with 50 kills, so taking
    // the first entry or using the index as a slot would log wrong numbers. The float nearest to
    // 12.345 lies just above it, hence 12.35 at two decimals.
    const Bytes record = Record(1, {{1, 7, 50, 1.0f, 1.0f, 1.0f}, {3, 2, 3, 12.345f, 7.5f, 100.0f}});
    ASSERT_TRUE(mFakes.mTransport.Deliver(kGmsArenaResultsGMSMsgs, Message(4, record)));
    EXPECT_EQ(mFakes.mWeb.mEvents, (Lines{"TARN_PVP_DMGDEALT data=12.35", "TARN_PVP_DMGTAKEN data=7.50",
                                          "TARN_PVP_HEALDEALT data=100.00", "TARN_PVP_KILLS data=3"}));
    EXPECT_EQ(Screens().mResults, record);
    EXPECT_EQ(Count("arenaResults.show 1"), 1u);
    EXPECT_EQ(Count("platform.leave 15"), 1u);
    EXPECT_EQ(mFakes.mClient.mPhase, kGamePhaseLeaving);
}

// The first record has results but no entry with index 2; the second has such an entry, but its
// has-results word is 0. Both are full-length records, so they still reach the screen.
TEST_F(ArenaStatesTest, RecordsWithoutTheLocalNumbersAreShownButLogNothing)
{
    struct Case
    {
        const char* mWhat;
        Bytes mRecord;
    };
    const Case cases[] = {
        {"no entry of the local index", Record(1, {{0, 5, 1, 1.0f, 1.0f, 1.0f}})},
        {"no results", Record(0, {{0, 2, 1, 1.0f, 1.0f, 1.0f}})},
    };
    for (const Case& c : cases)
    {
        Reach(kStateArenaRoundResults);
        ASSERT_TRUE(mFakes.mTransport.Deliver(kGmsArenaResultsGMSMsgs, Message(4, c.mRecord))) << c.mWhat;
        EXPECT_TRUE(mFakes.mWeb.mEvents.empty()) << c.mWhat;
        EXPECT_EQ(Screens().mResults, c.mRecord) << c.mWhat;
        EXPECT_EQ(Count("arenaResults.show 1"), 1u) << c.mWhat;
    }
}

// One missing byte drops the whole record: no telemetry, nothing on the screen, and the game is
// not left.
TEST_F(ArenaStatesTest, AShortResultsRecordIsIgnored)
{
    Reach(kStateArenaRoundResults);
    Bytes record = Record(1, {{0, 2, 3, 1.0f, 1.0f, 1.0f}});
    record.pop_back();
    mFakes.mTransport.Deliver(kGmsArenaResultsGMSMsgs, Message(4, record));
    EXPECT_TRUE(mFakes.mWeb.mEvents.empty());
    EXPECT_TRUE(Screens().mResults.empty());
    EXPECT_EQ(Count("platform.leave 15"), 0u);
}

TEST_F(ArenaStatesTest, TheFirstEntryOfTheLocalIndexCountsAndTheLastSlotIsRead)
{
    cArenaPlayerNumbers numbers;
    // Index 2 stands in slots 2 and 4; the lower slot wins, which gives 4 kills and not 6.
    const Bytes twice = Record(1, {{2, 2, 4, 0, 0, 0}, {4, 2, 6, 0, 0, 0}});
    ASSERT_TRUE(FindArenaPlayerNumbers(twice.data(), twice.size(), 2, numbers));
    EXPECT_EQ(numbers.mKills, 4);
    const Bytes last = Record(1, {{5, 9, -1, 2.5f, 0.25f, 8.0f}});
    ASSERT_TRUE(FindArenaPlayerNumbers(last.data(), last.size(), 9, numbers));
    EXPECT_EQ(numbers.mKills, -1);
    EXPECT_EQ(numbers.mDamageDealt, 2.5f);
    EXPECT_EQ(numbers.mDamageTaken, 0.25f);
    EXPECT_EQ(numbers.mHealingDealt, 8.0f);
    // The numbers of slot 5 end at byte 1001, well inside the cut record, yet it is refused: the
    // size must cover the whole record and not just the fields read.
    EXPECT_FALSE(FindArenaPlayerNumbers(last.data(), last.size() - 1, 9, numbers));
}

// The record holds results for local index 2, so only the null online object can keep the events
// from being logged.
TEST_F(ArenaStatesTest, NoTelemetryWithoutTheOnlineObject)
{
    const Bytes record = Record(1, {{0, 2, 3, 1.0f, 1.0f, 1.0f}});
    gNeighbourServices.mOnline = nullptr;
    LogArenaResultsTelemetry(record.data(), record.size());
    EXPECT_TRUE(mFakes.mWeb.mEvents.empty());
}

TEST_F(ArenaStatesTest, LeavingTheResultsTakesTheCallbackBackAndKeepsTheSceneForTheLobby)
{
    Reach(kStateArenaRoundResults);
    mFakes.mLog.Clear();
    // The lobby's entry writes to the same log, so the lines are counted here and not compared by
    // position.
    Leave(kStateArenaLobby);
    EXPECT_EQ(Count("client.mixOff 48e99b83 0"), 1u);
    EXPECT_EQ(Count("transport.unregister 153"), 1u);
    EXPECT_TRUE(GetSpaceshipScene().IsShown());
}
