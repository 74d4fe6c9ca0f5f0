#pragma once
// The GIF reader's data-block helpers: data sub-blocks (a length byte and up to 255 bytes,
// ended by a length of 0) and the start of LZW decoding.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

struct GIFDecoder
{
    static constexpr int32_t kTableSize = 4096;
    static constexpr uint16_t kNoCode = 4098;

    Zo::IO::IStream* mStream = nullptr; // not owned
    uint8_t mSubBlock[256] = {};        // the length byte and the data
    int32_t mMinCodeSize = 0;
    int32_t mClearCode = 0;
    int32_t mEndCode = 0;
    int32_t mNextCode = 0;
    int32_t mCodeSize = 0;  // bits
    int32_t mCodeLimit = 0; // the first code that needs one more bit
    int32_t mPreviousCode = kNoCode;
    int32_t mBitState[3] = {};
    uint16_t mPrefix[kTableSize] = {};
};

// A decoder reading stream (which it does not own); free it with GIFFreeDecoder.
GIFDecoder* GIFNewDecoder(Zo::IO::IStream* stream);
// Reads the next data sub-block into the decoder: *block is its buffer (length byte first),
// or null for the length 0 that ends the data. 1, or 0 when a read fails.
int GIFReadSubBlock(GIFDecoder* decoder, const uint8_t** block);
// Passes over sub-blocks up to and including the length 0. 1, or 0 when a read or a move
// fails.
int GIFSkipSubBlocks(Zo::IO::IStream* stream);
// Reads the minimum code size s and sets up the codes for it: clear 2^s, end 2^s + 1, next
// 2^s + 2, code size s + 1 bits, limit 2^(s + 1), no previous code, every prefix "none".
// 0 for a size outside 2 to 8 (nothing else changed) or a failed read, else 1.
int GIFInitDecoder(GIFDecoder* decoder);
// The first character (low 8 bits) of a code's string, following the prefix table from
// code while it is above the clear code. -1 for a code outside the table (from 4096) or a
// chain longer than the table, as only damaged data gives.
int GIFFirstCharacter(int32_t code, int32_t clearCode, const uint16_t* prefix);
// 0 for null, else 1 after freeing the decoder.
int GIFFreeDecoder(GIFDecoder* decoder);

} // namespace Pixor
