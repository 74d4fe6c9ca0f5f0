#pragma once
// Seek tables (".sek") of sample assets, big-endian:
//   0  1  zero (any other value: the table is unusable)
//   1  1  entry layout (high 4 bits: 0 fixed, 1 compressed) | codec hint (low 4 bits)
//   2  2  pre-roll in frames
//   4  4  offset of the extra data area from the table's start, or 0
//   8  .. entries of four values: bytes, extra (bytes of extra data), frames (negative ends
//         the table), last-entry flag
// Fixed entries are four signed 32-bit values. Compressed entries are four columns read in
// the order bytes, extra, frames, flag for every entry from one byte stream; a column is a
// sequence of runs, each opened by a signed number r: r >= 0 reads one delta and repeats the
// column's running value (plus it) for r + 1 entries, r < 0 reads a delta per entry for 1 - r
// entries. Running values start at 0. A signed number is m coded in 1 to 5 bytes (first byte
// 00-BF: a >> 1; C0-EF: +96 with one more byte; F0-FB: +6240 with two; FC-FE: +399456 with
// three; FF: a 32-bit value as is), the last byte's low bit marking -m - 1.

#include <cstddef>
#include <cstdint>

namespace tz::audio::codecs {

// Reads one signed number at *cursor (not past end) and advances the cursor; false when the
// number does not fit before end.
bool ReadSeekNumber(const uint8_t*& cursor, const uint8_t* end, int32_t& value);

// Appends the coding of value to out (at most 5 bytes) and returns the byte count.
size_t WriteSeekNumber(int32_t value, uint8_t* out);

struct SeekResult
{
    int32_t mEntryStart = 0;           // first frame of the entry
    uint64_t mByteOffset = 0;          // of the entry in the coded data
    const uint8_t* mpExtra = nullptr;  // the entry's extra data, or null
    int32_t mSkip = 0;                 // frames the decoder drops inside the entry
    uint16_t mPreRoll = 0;
    uint8_t mCodecHint = 0;
    bool mLastEntry = false;
};

// The entry to start target frame from, or false when there is no table, it is unusable, or
// the walk runs off its end: past its bytes, at a negative frame count, at an entry of 0
// frames that is not the last, past sampleCount, or at extra data outside the table. The
// decoder is to drop mSkip frames, and playback counts from mEntryStart + mSkip, which is
// target less up to the pre-roll.
bool SeekLookup(const uint8_t* table, size_t bytes, int32_t target, int32_t sampleCount, SeekResult& out);

} // namespace tz::audio::codecs
