/*
 * Checks the crystal grid in both directions. Incoming server events wait as raw bytes in
 * mState.mCrystalMoves until an Update drains them, changing the grid's own record of filled slots
 * and telling the movie; outgoing drags start as calls from the movie and leave through the
 * match's sends. The events are built, and the requests read back, with the simulator's own
 * functions, so a change of layout on one side alone shows up here. Updates drain the queue only
 * with the movie loaded and a local player present.
 */
#include "ui/flash/hud/Catalysts.h"

#include "simulator/components/CrystalGrid.h"
#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class cCatalystsTest : public cHudFixture
{
protected:
    std::vector<std::string> Frame(cHUDElement& widget)
    {
        mKit.ClearLog();
        widget.Update();
        return TakeInvokes(widget.GetMovieName());
    }
    // Events as the game server's simulator builds them.
    void QueuePickedUp(uint32_t slot, uint32_t asset, uint32_t colour)
    {
        uint8_t bytes[kCrystalMessageSize];
        BuildCrystalPickedUpMessage(slot, asset, colour, 4, bytes);
        Queue(bytes);
    }
    void QueueDragResult(bool success, uint32_t source, uint32_t destination)
    {
        uint8_t bytes[kCrystalMessageSize];
        BuildCrystalDragResult(success, source, destination, bytes);
        Queue(bytes);
    }
    // Taking the array by reference fixes its size at compile time. The copy reads as many bytes
    // as the record holds, so mBytes must not be larger than kCrystalMessageSize.
    void Queue(const uint8_t (&bytes)[kCrystalMessageSize])
    {
        cUICrystalMove move;
        std::memcpy(move.mBytes, bytes, sizeof move.mBytes);
        mState.mCrystalMoves.push_back(move);
    }
};

TEST_F(cCatalystsTest, TheGridIsMadeWithTheAccountsUnlocksAndThePlayersCrystals)
{
    const struct
    {
        int32_t mUnlocked;
        bool mDiagonal;
        const char* mGrid;
    } cases[] = {{0, false, "createGrid(3, 3, 9, 3, false)"}, {6, true, "createGrid(3, 3, 9, 6, true)"}};
    for (const auto& c : cases)
    {
        mMatch.mUnlocked = c.mUnlocked;
        mMatch.mDiagonal = c.mDiagonal;
        mMatch.mCrystalSlots = {{1, 4.0}, {8, 3.0}};
        mKit.ClearLog();
        cCatalysts grid(mUI, mState, &mMatch);
        grid.Load(159);
        // The grid and its contents are sent by Load itself, before any Update.
        EXPECT_EQ(TakeInvokes("HarloHUDCatalysts"), (std::vector<std::string>{c.mGrid, "setSlotContents(1, 4, 3)",
                                                                             "setSlotContents(8, 3, 3)"}));
        EXPECT_TRUE(grid.IsSlotFilled(1));
        EXPECT_FALSE(grid.IsSlotFilled(0));
        grid.Unload();
    }
}

TEST_F(cCatalystsTest, ServerEventsFillAndMoveSlotsAndARejectionKeepsThem)
{
    mMatch.mCrystalAssets = {{0x5001, 2.0}};
    cCatalysts grid(mUI, mState, &mMatch);
    grid.Load(159);
    QueuePickedUp(4, 0x5001, 3);
    QueuePickedUp(5, 0x9999, 2); // an asset the catalog does not know
    // Events are handled in the order queued, so slot 4 is already filled when this rejection
    // arrives, and it must stay filled.
    QueueDragResult(false, 4, 7);
    // The unknown asset sends nothing and leaves slot 5 empty, yet its event is used up like the
    // others.
    EXPECT_EQ(Frame(grid), (std::vector<std::string>{"setSlotContents(4, 3, 3)", "moveAccepted(false)"}));
    EXPECT_TRUE(grid.IsSlotFilled(4));
    EXPECT_FALSE(grid.IsSlotFilled(5));
    EXPECT_FALSE(grid.IsSlotFilled(7));
    EXPECT_TRUE(mState.mCrystalMoves.empty());
    QueueDragResult(true, 4, 7);
    // An accepted move sends no new slot contents; only the acceptance goes out, while the grid
    // moves the crystal in its own record.
    EXPECT_EQ(Frame(grid), (std::vector<std::string>{"moveAccepted(true)"}));
    EXPECT_FALSE(grid.IsSlotFilled(4));
    EXPECT_TRUE(grid.IsSlotFilled(7));
    // Into the world: only the source empties.
    QueueDragResult(true, 7, 0xFFFFFFFFu);
    EXPECT_EQ(Frame(grid), (std::vector<std::string>{"moveAccepted(true)"}));
    for (int32_t slot = 0; slot < 9; ++slot)
        EXPECT_FALSE(grid.IsSlotFilled(slot)) << slot;
    grid.Unload();
}

TEST_F(cCatalystsTest, EventsWaitWhileTheGridIsNotLoadedOrThereIsNoPlayer)
{
    mMatch.mCrystalAssets = {{0x5001, 0.0}};
    // Loading completes only at the next Advance, so the first Update finds a grid that is not
    // ready.
    mMovies["HUD_Crystals.swf"].mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
    RegisterMovies();
    cCatalysts grid(mUI, mState, &mMatch);
    grid.Load(159);
    QueuePickedUp(2, 0x5001, 1);
    grid.Update();
    // The event has to stay queued here: dropping it would lose a crystal the server has already
    // given.
    EXPECT_EQ(mState.mCrystalMoves.size(), 1u);
    mKit.Advance();
    ASSERT_TRUE(grid.IsLoaded());
    // A loaded movie is not enough; without a local player the event still waits.
    mMatch.mHasLocal = false;
    grid.Update();
    EXPECT_EQ(mState.mCrystalMoves.size(), 1u);
    mMatch.mHasLocal = true;
    EXPECT_EQ(Frame(grid), (std::vector<std::string>{"setSlotContents(2, 1, 1)"}));
    EXPECT_TRUE(mState.mCrystalMoves.empty());
    grid.Unload();
}

TEST_F(cCatalystsTest, SlotsOutsideTheGridChangeNothingAndReachNoMovieFunction)
{
    mMatch.mCrystalAssets = {{0x5001, 0.0}};
    // Slot 0 starts filled so that the bad drags out of it below would have something to lose.
    mMatch.mCrystalSlots = {{0, 3.0}};
    cCatalysts grid(mUI, mState, &mMatch);
    grid.Load(159);
    // Slots run from 0 to 8, so 9 is the first one outside. 0xFFFFFFFE would be -2 as a signed
    // number, which a check of the upper bound alone would let through.
    QueuePickedUp(9, 0x5001, 1);
    QueuePickedUp(0xFFFFFFFEu, 0x5001, 1);
    QueueDragResult(true, 0, 9);
    // One below 0xFFFFFFFF, the value that means the world, so this must not empty slot 0 as a
    // drop would.
    QueueDragResult(true, 0, 0xFFFFFFFEu);
    // The world is valid only as a destination, never as a source.
    QueueDragResult(true, 0xFFFFFFFFu, 3);
    // A rejection naming a slot outside the grid is not passed on to the movie either.
    QueueDragResult(false, 12, 3);
    uint8_t other[kCrystalMessageSize] = {1};
    Queue(other);
    // None of the seven events reaches the movie, yet the queue ends up empty, so bad events
    // cannot pile up or hold back later ones.
    EXPECT_TRUE(Frame(grid).empty());
    EXPECT_TRUE(grid.IsSlotFilled(0));
    for (int32_t slot = 1; slot < 9; ++slot)
        EXPECT_FALSE(grid.IsSlotFilled(slot)) << slot;
    EXPECT_TRUE(mState.mCrystalMoves.empty());
    grid.Unload();
}

TEST_F(cCatalystsTest, DragsSendTheRequestTheServerReads)
{
    cCatalysts grid(mUI, mState, &mMatch);
    grid.Load(159);
    // Slots are rounded to the nearest here, 1.6 to 2 and 4.4 to 4, unlike the action bar, which
    // cuts the fraction off.
    mKit.CallFromMovie(cCatalysts::kIntoSlot,
                       {FlashKit::cLoggedValue::Number(1.6), FlashKit::cLoggedValue::Number(4.4)});
    mKit.CallFromMovie(cCatalysts::kIntoWorld, {FlashKit::cLoggedValue::Number(7.0)});
    ASSERT_EQ(mMatch.mSends.size(), 2u);
    // Little-endian 32-bit fields: the source slot at byte 0, the action at byte 4 and the
    // destination at byte 20, with zeros between.
    const std::vector<uint8_t> intoSlot = {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};
    const std::vector<uint8_t> intoWorld = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(mMatch.mSends[0].mFamily, 66u);
    EXPECT_EQ(mMatch.mSends[0].mBytes, intoSlot);
    EXPECT_EQ(mMatch.mSends[1].mFamily, 66u);
    EXPECT_EQ(mMatch.mSends[1].mBytes, intoWorld);
    // The game server's reader takes them as a move into slot 4 and a drop at the creature.
    cCrystalDragRequest request{};
    ASSERT_TRUE(ReadCrystalDragRequest(mMatch.mSends[0].mBytes.data(), mMatch.mSends[0].mBytes.size(), request));
    EXPECT_EQ(request.mSource, 2u);
    EXPECT_EQ(request.mAction, 2u);
    EXPECT_EQ(request.mDestination, 4u);
    ASSERT_TRUE(ReadCrystalDragRequest(mMatch.mSends[1].mBytes.data(), mMatch.mSends[1].mBytes.size(), request));
    EXPECT_EQ(request.mSource, 7u);
    EXPECT_EQ(request.mAction, 0u);
    grid.Unload();
    // Both callbacks must go with the grid, since a later drag would otherwise call into an object
    // that no longer exists.
    EXPECT_FALSE(mUI.IsRegistered(cCatalysts::kIntoSlot));
    EXPECT_FALSE(mUI.IsRegistered(cCatalysts::kIntoWorld));
}

} // namespace
