#pragma once
// cUIState: the UI state block that gameplay code, script bindings and network handlers write
// and the HUD widgets read. The game UI manager embeds the one instance. It holds the front
// end's blink flags (one-frame requests, cleared at the end of every HUD update), the status
// record of the game server, the queued crystal-slot events and loot toasts, and two timers.
// Main thread only.

#include "Core/AxlKernel/memory/InlineVector.h"
#include "ui/flash/IGameUI.h"

#include <cstdint>
#include <cstring>

// One crystal-slot event of the game server as the crystal slots read it (29 bytes).
struct cUICrystalMove
{
    uint8_t mBytes[29] = {};
};

// One loot toast as the toaster reads it (332 bytes).
struct cUIToast
{
    uint8_t mBytes[332] = {};
};

// The 7-byte status record of a game-server message: a byte, then three 16-bit values.
struct cUIStatusRecord
{
    uint8_t mFirst = 0;
    uint16_t mValues[3] = {};

    // From its stored form, the 16-bit values little-endian.
    static cUIStatusRecord FromBytes(const uint8_t bytes[7])
    {
        cUIStatusRecord record;
        record.mFirst = bytes[0];
        for (int i = 0; i < 3; ++i)
            record.mValues[i] = uint16_t(bytes[1 + 2 * i] | (uint16_t(bytes[2 + 2 * i]) << 8));
        return record;
    }
};

struct cUIState
{
    static constexpr size_t kInlineRecords = 4;

    uint8_t mInLevel = 0;
    cUIStatusRecord mStatus;
    cUIBlinkFlags mBlinks;
    tInlineVector<cUICrystalMove, kInlineRecords> mCrystalMoves;
    uint8_t mScoreboardHeld = 0;
    uint8_t mShowCreatureSwap = 0;
    tInlineVector<cUIToast, kInlineRecords> mToasts;
    float mCountdownSeconds = 0.0f;
    float mSwapTimerSeconds = 0.0f;
    // Whether the local player only watches the match; kept for the front end.
    uint8_t mWatching = 0;

    // Everything back to 0; the queues empty but keep the room they have.
    void Reset()
    {
        mInLevel = 0;
        mStatus = cUIStatusRecord();
        mBlinks = cUIBlinkFlags();
        mCrystalMoves.clear();
        mScoreboardHeld = 0;
        mShowCreatureSwap = 0;
        mToasts.clear();
        mCountdownSeconds = 0.0f;
        mSwapTimerSeconds = 0.0f;
        mWatching = 0;
    }

    // The one-frame requests: every blink and stop request back to 0.
    void ClearFrameRequests() { mBlinks = cUIBlinkFlags(); }

    // The float whose bits a 32-bit value carries (the arena values of the game server).
    static float FloatFromBits(uint32_t bits)
    {
        float value = 0.0f;
        static_assert(sizeof(value) == sizeof(bits));
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
};
