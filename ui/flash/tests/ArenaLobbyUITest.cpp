/*
 * Tests the arena lobby screen against a logged Flash movie and fake simulator, client and
 * transport objects. Each case fills the fakes first, creates the screen, and then compares the
 * calls logged on the movie or the bytes handed to the transport. Creating the screen already
 * loads the movie and makes the first calls, so data set afterwards shows up only through a
 * refresh, an update or a movie callback. The last case checks the message encoder alone, without
 * the fixture.
 */
#include "ui/flash/arena/ArenaLobbyUI.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "src/online/GameServerMessageIds.h"

#include <cmath>
#include <limits>

namespace {

using FlashKit::cLoggedValue;

// Adds lobby helpers to the shared screen fixture. Tests set up squads and creatures with them
// before calling Create, and destroy the screen themselves.
class ArenaLobbyUITest : public cScreenFixture
{
protected:
    // The screen takes a record of five flag bytes; all zero is the plain case.
    cArenaLobbyUI* Create(std::vector<uint8_t> flags = {0, 0, 0, 0, 0})
    {
        return cArenaLobbyUI::Create(flags.data(), flags.size());
    }
    // Squads of creature keys; squad i has id 7 + i.
    void SetSquads(const std::vector<std::array<uint32_t, 3>>& squads)
    {
        mNeighbours.mClient.SetSquads(squads);
        auto& list = mNeighbours.mClient.mCatalogs.mPveSquads;
        for (size_t i = 0; i < list.size(); ++i)
        {
            // The ids differ from the list positions on purpose: position 2 in the movie is index
            // 1 here and id 8, so mixing them up fails a test.
            list[i].mDeckId = int32_t(7 + i);
            list[i].mName.SetText(i == 0 ? u"Alpha" : u"Beta", true);
        }
    }
    void SetCreature(uint32_t key, uint64_t creatureId, int32_t genre, bool shared)
    {
        AccountCreature& creature = mNeighbours.mClient.mCatalogs.FindCachedEntry(key);
        creature.mCreatureId = creatureId;
        creature.mCreatureType = genre;
        // Without a shared key the creature still has its id and genre, but its image argument
        // reaches the movie as undefined.
        if (shared)
            mNeighbours.mClient.mSharedKeys[creatureId] = Zo::ResourceKey{uint32_t(creatureId), 0x1234, 0xCD};
    }
    cLoggedValue AcceptMission(const cLoggedValue& position)
    {
        return mKit.CallFromMovie("ArenaLobby.AcceptMission", {position});
    }
};

TEST_F(ArenaLobbyUITest, TheModeFollowsThePlayerCount)
{
    const struct
    {
        int32_t mPlayers;
        std::vector<std::string> mTwo;
        std::vector<std::string> mFour;
    } kCases[] = {
        {2, {"HarloArenaLobby#movie.SetTwoPlayerMode()"}, {}},
        {3, {}, {"HarloArenaLobby#movie.SetFourPlayerMode()"}},
        {4, {}, {"HarloArenaLobby#movie.SetFourPlayerMode()"}},
        {5, {}, {}},
    };
    // Two players select the two-player mode, three or four the four-player mode, and five
    // neither, so both lists are empty for the last case.
    for (const auto& c : kCases)
    {
        mNeighbours.mSimulator.mPlayers.clear();
        for (int32_t i = 0; i < c.mPlayers; ++i)
            AddPlayer(uint8_t(i), 100 + i, 1, "p");
        // The log still holds the calls of the previous screen, which would otherwise count
        // towards this case.
        mKit.ClearLog();
        cArenaLobbyUI* screen = Create();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->IsLoaded());
        EXPECT_EQ(Invokes("SetTwoPlayerMode"), c.mTwo) << c.mPlayers;
        EXPECT_EQ(Invokes("SetFourPlayerMode"), c.mFour) << c.mPlayers;
        cArenaLobbyUI::Destroy(screen);
    }
    cArenaLobbyUI::Destroy(nullptr);
}

TEST_F(ArenaLobbyUITest, PlayersAreAddedBySideWithTheirPositionsNamesAndScores)
{
    // The movie's side is relative to the local team: with team 2 local, bob is on side 1 and ann
    // on side 2.
    SetLocalTeam(2);
    AddPlayer(1, 501, 1, "ann", 40);
    AddPlayer(2, 502, 2, "bob", 50);
    AddPlayer(3, 503, 3, "cat", 60); // on neither side
    AddPlayer(4, 504, 2, nullptr, 70);
    // The results are handed out in call order, so ann gets clipA, bob clipB and the nameless
    // player clipC. The player on team 3 makes no call and uses up no result.
    mMovies["PvPMatchmaking.swf"].mResults["AddPlayer"] = {cLoggedValue::String("clipA"), cLoggedValue::String("clipB"),
                                                          cLoggedValue::String("clipC")};
    RegisterMovies();
    cArenaLobbyUI* screen = Create();
    // The arguments are name, side, position within the side and score. The nameless player is
    // second on side 1 after bob, hence 1, 2, 70, and a null name becomes an empty text.
    EXPECT_EQ(Invokes("AddPlayer"), (std::vector<std::string>{
                                        "HarloArenaLobby#movie.AddPlayer(\"ann\", 2, 1, 40)",
                                        "HarloArenaLobby#movie.AddPlayer(\"bob\", 1, 1, 50)",
                                        "HarloArenaLobby#movie.AddPlayer(\"\", 1, 2, 70)",
                                    }));
    // Ready marks carry the text AddPlayer returned, once per player; one listed after the
    // load gets an empty text.
    mNeighbours.mSimulator.FindPlayer(2)->mStatusByte = 0x80;
    // Bit 7 of the status byte means ready, so 0x81 counts although another bit is set too.
    AddPlayer(9, 509, 1, "late", 0, 0x81);
    cArenaLobbyUI::RefreshReadyMarks(screen);
    // Goes over the same ready players again; the expected list has one call for each, so a repeat
    // would fail.
    screen->Update();
    mNeighbours.mSimulator.FindPlayer(2)->mStatusByte = 0; // unready later keeps the mark
    mNeighbours.mSimulator.FindPlayer(4)->mStatusByte = 0x7F; // bit 7 clear
    cArenaLobbyUI::RefreshReadyMarks(screen);
    EXPECT_EQ(Invokes("PlayerReady"), (std::vector<std::string>{
                                          "HarloArenaLobby#movie.PlayerReady(\"clipB\", true)",
                                          "HarloArenaLobby#movie.PlayerReady(\"\", true)",
                                      }));
    cArenaLobbyUI::Destroy(screen);
}

TEST_F(ArenaLobbyUITest, SquadDataListsCompleteSquadsWithTheirCreatures)
{
    SetSquads({{11, 12, 13}});
    SetCreature(11, 1001, 5, true);
    SetCreature(12, 1002, 6, true);
    SetCreature(13, 1003, 9, false); // not in the content-sharing cache
    // Id 7 belongs to the first squad, which gives the selection 1 in the expected call.
    mNeighbours.mClient.mCatalogs.mAccount.mDefaultDeckPveId = 7;
    cArenaLobbyUI* screen = Create({1, 0, 0, 1, 0});
    const std::vector<std::string> squad = Invokes("SetSquadData");
    ASSERT_EQ(squad.size(), 1u);
    // The complete squad takes nine arguments: true, name, a text and three pairs of image and
    // genre. Two empty squad places give one false each, then come the selection and two booleans,
    // 9 + 2 + 1 + 2 = 14.
    ASSERT_EQ(mKit.Log().back().mArguments.size(), 14u);
    // The images carry the creature ids in hex, 0x3e9 for 1001 and 0x3ea for 1002. The third
    // creature has no shared key, so undefined stands before its genre 9.
    EXPECT_EQ(squad[0], "HarloArenaLobby#movie.SetSquadData(true, u\"Alpha\", u\"9d08139f:0b2f2a45 700\", "
                        "\"0x000000cd!0x000003e9.0x2f7d0004\", 5, \"0x000000cd!0x000003ea.0x2f7d0004\", 6, "
                        "undefined, 9, false, false, 1, true, true)");
    cArenaLobbyUI::Destroy(screen);
}

TEST_F(ArenaLobbyUITest, AnIncompleteSquadIsOneFalseAndTheSelectionDefaultsToOne)
{
    // The second squad has creature key 0 in its middle slot, which makes it incomplete.
    SetSquads({{11, 12, 13}, {11, 0, 13}});
    mNeighbours.mClient.mCatalogs.mPveSquads[0].mEditBlocked = 1;
    mNeighbours.mClient.mCatalogs.mAccount.mDefaultDeckPveId = 8; // the incomplete one
    cArenaLobbyUI* screen = Create({0, 0, 0, 0, 0});
    // A squad that is not offered shrinks to a single false, so the call has six arguments here
    // and not fourteen. The default squad, id 8, is not offered, and the selection falls back to
    // 1.
    EXPECT_EQ(Invokes("SetSquadData"),
              std::vector<std::string>{"HarloArenaLobby#movie.SetSquadData(false, false, false, 1, false, false)"});
    cArenaLobbyUI::Destroy(screen);
}

TEST_F(ArenaLobbyUITest, AcceptingAMissionSelectsTheSquadAndTellsTheGameServer)
{
    SetSquads({{11, 12, 13}, {14, 15, 16}});
    mNeighbours.mTransport.mLocalIndex = 4;
    cArenaLobbyUI* screen = Create();
    AcceptMission(cLoggedValue::Number(2.4)); // rounds to 2
    EXPECT_EQ(mNeighbours.mClient.mCatalogs.mAccount.mDefaultDeckPveId, 8);
    ASSERT_EQ(mNeighbours.mTransport.mSent.size(), 1u);
    const auto& sent = mNeighbours.mTransport.mSent[0];
    EXPECT_EQ(sent.mFamily, uint32_t(kGmsArenaPlayerMsgs));
    // The second byte is the local player index 4, and the last four are squad id 8 in
    // little-endian order.
    EXPECT_EQ(sent.mBytes, (std::vector<uint8_t>{2, 4, 1, 8, 0, 0, 0}));
    EXPECT_EQ(sent.mPriority, 1);
    EXPECT_EQ(sent.mReliability, 3);
    EXPECT_EQ(sent.mChannel, 0);

    // Positions outside the list, and numbers no integer holds, send squad id 0 and keep the
    // selection.
    const cLoggedValue kOutside[] = {cLoggedValue::Number(0),
                                     cLoggedValue::Number(-1),
                                     cLoggedValue::Number(3),
                                     cLoggedValue::Number(std::nan("")),
                                     cLoggedValue::Number(1e300),
                                     cLoggedValue::Number(-std::numeric_limits<double>::infinity()),
                                     cLoggedValue::String("2"),
                                     cLoggedValue::Undefined()};
    for (const cLoggedValue& position : kOutside)
        AcceptMission(position);
    AcceptMission(cLoggedValue::Number(0.5)); // rounds to 1: halves go away from zero
    // One message from the first accept, eight from the outside positions and one from 0.5 make
    // ten.
    ASSERT_EQ(mNeighbours.mTransport.mSent.size(), 10u);
    // Entries 1 to 8 are the outside positions; each still sends a message, with four zero bytes
    // as its id.
    for (size_t i = 1; i < 9; ++i)
        EXPECT_EQ(mNeighbours.mTransport.mSent[i].mBytes, (std::vector<uint8_t>{2, 4, 1, 0, 0, 0, 0})) << i;
    EXPECT_EQ(mNeighbours.mTransport.mSent[9].mBytes, (std::vector<uint8_t>{2, 4, 1, 7, 0, 0, 0}));
    EXPECT_EQ(mNeighbours.mClient.mCatalogs.mAccount.mDefaultDeckPveId, 7);

    // Not connected: the selection is made, nothing is sent.
    mNeighbours.mTransport.mConnected = false;
    // The selection was 7 after the last accept, so the change to 8 shows that it is made without
    // a connection too.
    AcceptMission(cLoggedValue::Number(2));
    EXPECT_EQ(mNeighbours.mClient.mCatalogs.mAccount.mDefaultDeckPveId, 8);
    EXPECT_EQ(mNeighbours.mTransport.mSent.size(), 10u);
    cArenaLobbyUI::Destroy(screen);
}

TEST_F(ArenaLobbyUITest, DestroyReleasesTheMovieAndItsCallbacks)
{
    cArenaLobbyUI* screen = Create();
    EXPECT_TRUE(mUI.IsRegistered("ArenaLobby.AcceptMission"));
    cArenaLobbyUI::Destroy(screen);
    EXPECT_FALSE(mUI.IsRegistered("ArenaLobby.AcceptMission"));
    EXPECT_FALSE(mUI.IsRegistered("HarloArenaLobby.OnLoadComplete"));
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloArenaLobby"));
    // The unload must be the last call logged, so nothing may be invoked on the movie after it.
    EXPECT_EQ(mKit.LogTexts().back(), "gContainer.UnloadMovie(\"HarloArenaLobby\")");
    // A short record makes no screen.
    const uint8_t flags[4] = {};
    // Four bytes are one fewer than the record needs.
    EXPECT_EQ(cArenaLobbyUI::Create(flags, 4), nullptr);
}

TEST(ArenaSquadChosenTest, TheMessageIsSevenBytesLittleEndian)
{
    // An id with four different bytes shows the order: 0x12345678 is written as 78 56 34 12, after
    // the player index 3 in the second byte.
    const auto bytes = EncodeArenaSquadChosen(3, 0x12345678u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              (std::vector<uint8_t>{2, 3, 1, 0x78, 0x56, 0x34, 0x12}));
}

} // namespace
