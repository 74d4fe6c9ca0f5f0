/*
 * Steps through the length-prefixed blocks of GIF image data and sets up the LZW state for
 * decoding them. GIFInitDecoder takes its size byte from the stream's current position, so it has
 * to run before GIFReadSubBlock reads the blocks that follow. Blocks share one buffer inside the
 * decoder, so a pointer handed out earlier shows the newer data after the next read.
 */
#include "graphics/core/pixor/GIFDecoder.h"

#include "graphics/core/pixor/PixorStream.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace Pixor {

GIFDecoder* GIFNewDecoder(Zo::IO::IStream* stream)
{
    auto* decoder = new (std::nothrow) GIFDecoder();
    if (decoder)
        decoder->mStream = stream;
    return decoder;
}

int GIFReadSubBlock(GIFDecoder* decoder, const uint8_t** block)
{
    if (!decoder || !block)
        return 0;
    uint8_t length = 0;
    if (StreamRead(decoder->mStream, &length, 1) != 1)
        return 0;
    // The end of the data also returns 1, so a caller has to test *block for null to stop.
    if (length == 0)
    {
        *block = nullptr;
        return 1;
    }
    // The largest length, 255, and its own byte exactly fill the 256-byte buffer.
    decoder->mSubBlock[0] = length;
    if (StreamRead(decoder->mStream, decoder->mSubBlock + 1, length) != length)
        return 0;
    *block = decoder->mSubBlock;
    return 1;
}

int GIFSkipSubBlocks(Zo::IO::IStream* stream)
{
    for (;;)
    {
        uint8_t length = 0;
        if (StreamRead(stream, &length, 1) != 1)
            return 0;
        if (length == 0)
            return 1;
        const int64_t position = StreamTell(stream);
        if (position < 0 || !StreamSeek(stream, position + length))
            return 0;
    }
}

int GIFInitDecoder(GIFDecoder* decoder)
{
    if (!decoder)
        return 0;
    uint8_t size = 0;
    if (StreamRead(decoder->mStream, &size, 1) != 1 || size < 2 || size > 8)
        return 0;
    // A size of 8 gives clear 256, end 257, next 258, 9-bit codes and limit 512.
    decoder->mMinCodeSize = size;
    decoder->mClearCode = 1 << size;
    decoder->mEndCode = decoder->mClearCode + 1;
    decoder->mNextCode = decoder->mClearCode + 2;
    decoder->mCodeSize = size + 1;
    decoder->mCodeLimit = 1 << (size + 1);
    decoder->mPreviousCode = GIFDecoder::kNoCode;
    std::fill(std::begin(decoder->mBitState), std::end(decoder->mBitState), 0);
    decoder->mSubBlock[0] = 0;
    // kNoCode lies past the table, so GIFFirstCharacter returns -1 when a chain reaches an unset
    // entry.
    std::fill(std::begin(decoder->mPrefix), std::end(decoder->mPrefix), GIFDecoder::kNoCode);
    return 1;
}

int GIFFirstCharacter(int32_t code, int32_t clearCode, const uint16_t* prefix)
{
    // With clearCode 256, prefix[300] = 260 and prefix[260] = 65, code 300 gives 65. The step
    // count ends a chain that loops back on itself.
    for (int32_t steps = 0; code > clearCode; ++steps)
    {
        if (code >= GIFDecoder::kTableSize || steps >= GIFDecoder::kTableSize || !prefix)
            return -1;
        code = prefix[code];
    }
    return code < 0 ? -1 : code & 0xFF;
}

int GIFFreeDecoder(GIFDecoder* decoder)
{
    if (!decoder)
        return 0;
    delete decoder;
    return 1;
}

} // namespace Pixor
