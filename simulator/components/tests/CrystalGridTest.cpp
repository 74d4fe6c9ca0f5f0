// The crystal grid: the line test, counts through the centre, slot unlocking, level bands,
// drop chance, the crystal message layouts and crystal-drag requests, including slots from
// the message that lie outside the grid.

#include "simulator/components/CrystalGrid.h"

#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "data/descriptors/tables/TarnRecords.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/tests/RecordingMessageSender.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/tests/SimFixture.h"
#include "src/tests/support/LoopbackSession.h"

#include <cstring>
#include <vector>

namespace {

// Drives the grid functions with raw noun numbers instead of a catalog, so every crystal counts as
// red and lines depend only on which slots are filled. The fixture gives player 3 a creature and
// an open grid, Put writes slots directly, and Drag builds the request that ApplyCrystalDrag
// reads. Answers end up in mSender, which is registered globally and must be taken off before the
// fixture goes away. A derived server fixture sends the same drag through a session instead of
// calling the grid itself.
class CrystalGridTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        SetGameMessageSender(&mSender);
        mPlayer = mSim->AddPlayer(3, 0);
        mPlayer->mCurrentCreatureId = mOwner->Create()->mHandle;
        mPlayer->SetCrystalUnlockLevel(9);
    }
    void TearDown() override
    {
        // The global sender points at a member of this fixture, so it is cleared before the member
        // dies; otherwise a later test could send into freed memory.
        SetGameMessageSender(nullptr);
        SimFixture::TearDown();
    }
    OV::tarnCrystal* Crystals() { return reinterpret_cast<OV::tarnCrystal*>(mPlayer->mCrystals); }
    // A crystal whose noun is not in any catalog: it counts as red.
    void Put(uint32_t slot, uint32_t noun, uint16_t level)
    {
        // A noun offset of 0 means an empty slot, so Put(slot, 0, 0) clears one.
        Crystals()[slot].mTarnCrystal_crystalNoun.SetOffset(noun);
        Crystals()[slot].mTarnCrystal_level = level;
    }
    // Same record layout as a drop request, but the point at bytes 8 to 15 stays zero because
    // moves and swaps do not use it.
    std::vector<uint8_t> Drag(uint32_t source, uint32_t action, uint32_t destination)
    {
        std::vector<uint8_t> record(104, 0);
        std::memcpy(record.data(), &source, 4);
        std::memcpy(record.data() + 4, &action, 4);
        std::memcpy(record.data() + 20, &destination, 4);
        return record;
    }

    cRecordingMessageSender mSender;
    cSimPlayer* mPlayer = nullptr;
};

TEST(CrystalLineTest, WildMatchesAnyColourButTwoColoursNeverMatch)
{
    // Wild, red, blue is the case that matters most: comparing each crystal only with the first
    // would accept it, since wild matches both of the others.
    const struct
    {
        uint32_t a, b, c;
        bool line;
    } cases[] = {
        {kCrystalWild, kCrystalWild, kCrystalRed, true}, {kCrystalRed, kCrystalWild, kCrystalRed, true},
        {kCrystalRed, kCrystalWild, kCrystalBlue, false}, {kCrystalWild, kCrystalRed, kCrystalBlue, false},
        {kCrystalWild, kCrystalRed, kCrystalRed, true},  {kCrystalRed, kCrystalRed, kCrystalWild, true},
        {kCrystalGold, kCrystalGold, kCrystalGold, true}, {kCrystalGold, kCrystalGreen, kCrystalGold, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrystalLineTest(c.a, c.b, c.c), c.line) << c.a << " " << c.b << " " << c.c;
}

TEST_F(CrystalGridTest, TheCentreOfAFullGridCountsFourLinesWithDiagonals)
{
    for (uint32_t slot = 0; slot < 9; ++slot)
        Put(slot, 0x100 + slot * 8, 11);
    // The optional second argument receives the number of complete lines through each slot.
    uint32_t counts[9];
    RecomputeCrystalGrid(*mPlayer, counts);
    // Without diagonals each slot has only its row and its column, so even the centre gets 2.
    EXPECT_EQ(counts[4], 2u);
    EXPECT_EQ(counts[0], 2u);
    EXPECT_FALSE(mPlayer->mCrystalBonuses[6]);
    mPlayer->SetDiagonalLinesEnabled(1);
    RecomputeCrystalGrid(*mPlayer, counts);
    // The centre lies on both diagonals (2 + 2 = 4), a corner on one (2 + 1 = 3), and an edge slot
    // such as 1 on none.
    EXPECT_EQ(counts[4], 4u);
    EXPECT_EQ(counts[0], 3u);
    EXPECT_EQ(counts[1], 2u);
    for (bool bonus : mPlayer->mCrystalBonuses)
        EXPECT_TRUE(bonus);
    // An empty corner breaks its row, column and diagonal.
    Put(0, 0, 0);
    RecomputeCrystalGrid(*mPlayer, counts);
    // The centre loses only the diagonal through slot 0 and keeps its row, its column and the
    // other diagonal.
    EXPECT_EQ(counts[4], 3u);
    EXPECT_FALSE(mPlayer->mCrystalBonuses[0]);
    // Flag 6 belongs to the diagonal through slot 0: it was off before diagonals were enabled and
    // goes off again with that corner.
    EXPECT_FALSE(mPlayer->mCrystalBonuses[6]);
}

TEST_F(CrystalGridTest, UnlockLevelFiveOpensSlotsZeroToThreeAndSix)
{
    mPlayer->SetCrystalUnlockLevel(5);
    std::vector<uint32_t> open;
    // Runs one past the grid on purpose: slot 9 must be reported as locked.
    for (uint32_t slot = 0; slot < 10; ++slot)
        if (IsCrystalSlotUnlocked(slot, *mPlayer))
            open.push_back(slot);
    EXPECT_EQ(open, (std::vector<uint32_t>{0, 1, 2, 3, 6}));
    for (uint32_t slot : {0u, 1u, 2u, 3u})
        Put(slot, 0x100, 11);
    // Slots 4 and 5 are empty as well, but a locked slot does not count as free.
    EXPECT_EQ(FindFreeCrystalSlot(*mPlayer), 6);
    Put(6, 0x100, 11);
    EXPECT_FALSE(IsCrystalSlotAvailable(*mPlayer));
}

TEST_F(CrystalGridTest, LevelBandsWithoutLevelTable)
{
    const OV::CrystalTuning tuning{};
    const struct
    {
        int32_t level;
        // The result is ten times the band plus a step from 1 to 4. Level 5 is band 2, step 1, so
        // 21; level 8 is band 2, step 4, so 24; level 0 falls in band 0 at step 4 and gives 4.
        uint32_t base;
    } cases[] = {{8, 24}, {0, 4}, {5, 21}, {1, 11}, {4, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(PickCrystalLevel(tuning, c.level), c.base) << c.level;
}

TEST_F(CrystalGridTest, ChanceTenWithoutAttributeDataIsTwoPercent)
{
    // The percentage is a fifth of the chance (10 / 5 = 2). A creature without attribute data and
    // the null handle both leave it unchanged.
    EXPECT_FLOAT_EQ(CrystalDropPercent(10, mPlayer->mCurrentCreatureId), 2.0f);
    EXPECT_FLOAT_EQ(CrystalDropPercent(10, 0), 2.0f);
    OV::tarnCrystal out{};
    // Chance 1000 would be far above certain, so the refusal comes from level 1 alone.
    EXPECT_FALSE(RollCrystalDrop(OV::CrystalTuning{}, 1, out, 1000, 0)) << "levels below 2 drop nothing";
}

TEST_F(CrystalGridTest, PickupMessageLayout)
{
    uint8_t message[kCrystalMessageSize];
    BuildCrystalPickedUpMessage(7, 0xA1B2C3D4u, kCrystalGold, 24, message);
    // One kind byte followed by seven 32-bit fields makes 1 + 7 * 4 = 29 bytes, so the fields
    // start at 1, 5, 9 and so on, unaligned; they are read through MessageU32 rather than a cast.
    const std::vector<uint8_t> m(message, message + sizeof message);
    EXPECT_EQ(m.size(), 29u);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(MessageU32(m, 1), 7u);
    EXPECT_EQ(MessageU32(m, 5), 0xA1B2C3D4u);
    EXPECT_EQ(MessageU32(m, 9), 0u);
    EXPECT_EQ(MessageU32(m, 13), 2u);
    EXPECT_EQ(MessageU32(m, 17), 24u);
    // Bytes 21 and 25 hold the source and destination slots in drag answers; a pickup leaves them
    // zero.
    EXPECT_EQ(MessageU32(m, 21), 0u);
    EXPECT_EQ(MessageU32(m, 25), 0u);
}

TEST_F(CrystalGridTest, MovingAndSwappingAnswerSuccess)
{
    Put(0, 0x100, 11);
    Put(1, 0x200, 12);
    const std::vector<uint8_t> move = Drag(0, 2, 5);
    ApplyCrystalDrag(*mPlayer, move.data(), move.size());
    EXPECT_EQ(Crystals()[5].mTarnCrystal_crystalNoun.Offset(), 0x100u);
    EXPECT_EQ(Crystals()[5].mTarnCrystal_level, 11);
    EXPECT_TRUE(Crystals()[0].mTarnCrystal_crystalNoun.IsNull());
    // Slot 5 is now occupied, so the same action swaps: noun and level travel together in both
    // directions.
    const std::vector<uint8_t> swap = Drag(1, 2, 5);
    ApplyCrystalDrag(*mPlayer, swap.data(), swap.size());
    EXPECT_EQ(Crystals()[5].mTarnCrystal_crystalNoun.Offset(), 0x200u);
    EXPECT_EQ(Crystals()[1].mTarnCrystal_crystalNoun.Offset(), 0x100u);
    EXPECT_EQ(Crystals()[1].mTarnCrystal_level, 11);
    ASSERT_EQ(mSender.mMessages.size(), 2u);
    EXPECT_EQ(mSender.mPlayers[1], 3);
    EXPECT_EQ(mSender.mIds[1], 67u);
    EXPECT_EQ(mSender.mMessages[1][0], 2);
    EXPECT_EQ(MessageU32(mSender.mMessages[1], 21), 1u);
    EXPECT_EQ(MessageU32(mSender.mMessages[1], 25), 5u);
}

// A server-mode simulator hands a player's crystal drag from its session to the grid.
class ServerCrystalDragTest : public CrystalGridTest
{
protected:
    void SetUp() override
    {
        // Cleared before the base SetUp, which creates the simulator; the session can be attached
        // only after that.
        mClientMode = false;
        CrystalGridTest::SetUp();
        ASSERT_TRUE(mSim->AttachSession(&mSession));
        // Ties connection 40 to player 3, the player the base fixture added.
        mSession.Connect(40, 3);
    }
    cLoopbackSession mSession;
};

TEST_F(ServerCrystalDragTest, ADragFromTheSessionMovesThePlayersCrystal)
{
    Put(0, 0x100, 11);
    // The record names no player, so the simulator has to find player 3 through connection 40.
    // Message 66 carries the request and 67 the answer.
    ASSERT_TRUE(mSession.Deliver(66, Drag(0, 2, 5), 40));
    EXPECT_EQ(Crystals()[5].mTarnCrystal_crystalNoun.Offset(), 0x100u);
    EXPECT_TRUE(Crystals()[0].mTarnCrystal_crystalNoun.IsNull());
    ASSERT_EQ(mSender.mMessages.size(), 1u);
    EXPECT_EQ(mSender.mPlayers[0], 3);
    EXPECT_EQ(mSender.mIds[0], 67u);
    EXPECT_EQ(MessageU32(mSender.mMessages[0], 25), 5u);
}

TEST_F(CrystalGridTest, ADragToALockedSlotChangesAndSendsNothing)
{
    mPlayer->SetCrystalUnlockLevel(5);
    Put(0, 0x100, 11);
    const std::vector<uint8_t> record = Drag(0, 2, 4);
    ApplyCrystalDrag(*mPlayer, record.data(), record.size());
    // A locked slot inside the grid gets no answer at all, whereas a slot outside the grid is
    // answered with failure.
    EXPECT_TRUE(mSender.mMessages.empty());
    EXPECT_EQ(Crystals()[0].mTarnCrystal_crystalNoun.Offset(), 0x100u);
    EXPECT_TRUE(Crystals()[4].mTarnCrystal_crystalNoun.IsNull());
}

TEST_F(CrystalGridTest, SlotsOutsideTheGridAndShortRecordsAnswerFailure)
{
    Put(0, 0x100, 11);
    const struct
    {
        uint32_t source, action, destination;
    } cases[] = {{9, 2, 1}, {0xFFFFFFFFu, 2, 1}, {0, 2, 9}, {0, 2, 0x80000000u}, {0, 7, 1}};
    for (const auto& c : cases) {
        mSender.mMessages.clear();
        const std::vector<uint8_t> record = Drag(c.source, c.action, c.destination);
        ApplyCrystalDrag(*mPlayer, record.data(), record.size());
        ASSERT_EQ(mSender.mMessages.size(), 1u) << c.source << " " << c.destination;
        EXPECT_EQ(mSender.mMessages[0][0], 3);
    }
    mSender.mMessages.clear();
    const std::vector<uint8_t> record = Drag(0, 2, 1);
    // The destination occupies bytes 20 to 23, so 23 bytes cut off its last byte; the request must
    // be refused without reading it.
    ApplyCrystalDrag(*mPlayer, record.data(), 23);
    ASSERT_EQ(mSender.mMessages.size(), 1u);
    EXPECT_EQ(mSender.mMessages[0][0], 3);
    EXPECT_EQ(Crystals()[0].mTarnCrystal_crystalNoun.Offset(), 0x100u);
}

} // namespace
