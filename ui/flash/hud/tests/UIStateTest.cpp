/*
 * Checks the state block the game and the HUD widgets share: its two queues with inline storage,
 * its one-frame blink flags, the full reset and the decoding of raw values.
 */
#include "ui/flash/UIState.h"

#include <gtest/gtest.h>

namespace {

// Three records stay within the inline room of four, so the queues are emptied here without having
// touched the heap. Each scalar is set to a non-zero value first, so that the checks for 0 prove
// something.
TEST(UIState, ResetEmptiesBothQueuesKeepingTheirInlineRoom)
{
    cUIState state;
    for (int i = 0; i < 3; ++i)
    {
        state.mCrystalMoves.push_back(cUICrystalMove());
        state.mToasts.push_back(cUIToast());
    }
    state.mInLevel = 1;
    state.mStatus = cUIStatusRecord{3, {1, 2, 3}};
    state.mBlinks.mAbilityBlink[4] = 1;
    state.mScoreboardHeld = 1;
    state.mShowCreatureSwap = 1;
    state.mCountdownSeconds = 4.5f;
    state.mSwapTimerSeconds = 2.2f;
    state.Reset();
    EXPECT_TRUE(state.mCrystalMoves.empty());
    EXPECT_TRUE(state.mToasts.empty());
    EXPECT_TRUE(state.mCrystalMoves.IsInline());
    EXPECT_TRUE(state.mToasts.IsInline());
    EXPECT_EQ(state.mCrystalMoves.capacity(), 4u);
    EXPECT_EQ(state.mInLevel, 0);
    EXPECT_EQ(state.mStatus.mFirst, 0);
    EXPECT_EQ(state.mStatus.mValues[2], 0);
    EXPECT_EQ(state.mBlinks.mAbilityBlink[4], 0);
    EXPECT_EQ(state.mScoreboardHeld, 0);
    EXPECT_EQ(state.mShowCreatureSwap, 0);
    EXPECT_EQ(state.mCountdownSeconds, 0.0f);
    EXPECT_EQ(state.mSwapTimerSeconds, 0.0f);
}

TEST(UIState, AFifthRecordMovesAQueueToTheHeap)
{
    cUIState state;
    for (int i = 0; i < 4; ++i)
        state.mToasts.push_back(cUIToast());
    EXPECT_TRUE(state.mToasts.IsInline());
    cUIToast fifth;
    // A mark far into the record shows that its bytes arrive whole when the queue moves. The other
    // queue has its own storage and stays inline.
    fifth.mBytes[331] = 0x5A;
    state.mToasts.push_back(fifth);
    EXPECT_FALSE(state.mToasts.IsInline());
    EXPECT_EQ(state.mToasts.size(), 5u);
    EXPECT_EQ(state.mToasts[4].mBytes[331], 0x5A);
    EXPECT_TRUE(state.mCrystalMoves.IsInline());
}

// Blinks last one frame, but the swap request and its timer must outlive it: the swap window
// counts the timer down over several frames while its cards load.
TEST(UIState, ClearFrameRequestsClearsOnlyTheBlinks)
{
    cUIState state;
    state.mBlinks.mHealthBlink = state.mBlinks.mManaBlink = state.mBlinks.mOverdriveBlink = 1;
    for (int i = 0; i < 9; ++i)
        state.mBlinks.mAbilityBlink[i] = state.mBlinks.mAbilityBlinkStop[i] = 1;
    for (int i = 0; i < 3; ++i)
        state.mBlinks.mCreatureBlink[i] = 1;
    state.mShowCreatureSwap = 1;
    state.mSwapTimerSeconds = 3.0f;
    state.ClearFrameRequests();
    // Reading the struct as raw bytes checks all of it, so a flag left out of the clearing shows
    // up by its byte offset.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&state.mBlinks);
    for (size_t i = 0; i < sizeof(cUIBlinkFlags); ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(state.mShowCreatureSwap, 1);
    EXPECT_EQ(state.mSwapTimerSeconds, 3.0f);
}

// One byte is followed by three 16-bit values, low byte first: 0x34, 0x12 gives 0x1234. The last,
// 0x8001, would compare as negative if the values were signed. Arena values keep their bits;
// converting 0x40100000 as a number would give about 1.07 billion instead.
TEST(UIState, TheStatusRecordReadsLittleEndianAndArenaValuesAreFloatBits)
{
    const uint8_t bytes[7] = {0x07, 0x34, 0x12, 0xFF, 0x00, 0x01, 0x80};
    const cUIStatusRecord record = cUIStatusRecord::FromBytes(bytes);
    EXPECT_EQ(record.mFirst, 7);
    EXPECT_EQ(record.mValues[0], 0x1234);
    EXPECT_EQ(record.mValues[1], 0x00FF);
    EXPECT_EQ(record.mValues[2], 0x8001);
    // 0x40100000 is 2.25 in single precision; 0xC0000000 is -2.
    EXPECT_EQ(cUIState::FloatFromBits(0x40100000u), 2.25f);
    EXPECT_EQ(cUIState::FloatFromBits(0xC0000000u), -2.0f);
}

} // namespace
