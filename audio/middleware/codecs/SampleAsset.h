#pragma once
// Sample assets of the sample players, all big-endian.
//
// Header (a bit string, most significant bit first), at the start of the RAM part:
//   version 4 | codec 4 | channels-1 6 | sample rate 18 | type 2 | loop 1 | sample count 29
//   then 32-bit fields: loop start (looped), RAM frame count (type 2), loop offset (looped and
//   type 1, or type 2 with the loop start at or past the RAM frame count): 8 to 20 bytes.
// Types: 0 RAM sample (all chunks follow the header), 1 stream (the RAM part is the header;
// the chunks are in a file part), 2 gigastream (the first RAM-frame-count frames follow the
// header, the rest are in the file part).
// Chunk: {size including this 8-byte header, bit 31 marking the file part's last chunk;
// frames}, then the codec's data. Codec index -> tag: 0 "Xas0", 1 "ZL30", 2 "P6B0", 3 "ZXm0"
// (no decoder), 4 "Xas1", 5 "ZL31", 6 "L32P", 7 "L32S"; 8 to 15 name nothing.

#include <cstddef>
#include <cstdint>

namespace tz::audio::codecs {

struct SampleHeader
{
    enum Type : uint8_t
    {
        kRam = 0,
        kStream = 1,
        kGigastream = 2,
    };
    uint8_t mVersion = 0;
    uint8_t mCodec = 0;
    uint8_t mChannels = 0; // 1..64
    uint8_t mType = kRam;
    bool mLooped = false;
    uint32_t mSampleRate = 0;
    int32_t mSampleCount = 0;
    int32_t mLoopStart = -1;     // -1 when not looped
    int32_t mRamFrameCount = 0;  // gigastreams
    uint32_t mLoopOffset = 0;    // byte offset of the loop chunk in the file part, or 0
    uint32_t mHeaderBytes = 0;   // where the first chunk starts

    // True when the loop's chunk is read from the file part.
    bool LoopInStream() const
    {
        return mLooped && (mType == kStream || (mType == kGigastream && mLoopStart >= mRamFrameCount));
    }
};

// The header at data, or false when bytes cannot hold it or it is unusable: type 3, a
// sample rate of 0, a loop start not inside the sample, a RAM frame count above the sample
// count. out is filled as far as it was read.
bool ReadSampleHeader(const uint8_t* data, size_t bytes, SampleHeader& out);

// The four-character tag of a codec index (packed big-endian), or 0 for 8 to 15.
uint32_t SampleCodecTag(uint32_t codec);

struct SampleChunk
{
    uint32_t mSize = 0;   // bytes including the 8-byte header
    int32_t mFrames = 0;
    bool mLast = false;   // bit 31 of the size field
    const uint8_t* mpData = nullptr; // the codec's data (after the header)
};

// The chunk at data with bytes available; false when fewer than 8 bytes are there, its size
// is below 8 or more than available, or its frame count is negative.
bool ReadSampleChunk(const uint8_t* data, size_t bytes, SampleChunk& out);

// The chunk-size callback of a stream reader reading a file part: 0 until the 8-byte header
// and then the whole chunk are there; then clears bit 31 in the buffer and answers 2 for the
// last chunk, 1 for the others. maxChunkBytes (the request's user data as an integer, 0 for
// no limit) is the largest chunk the reader's buffer can complete: a larger chunk, or a size
// below 8, is handed on as its 8-byte header alone with the answer 2, so the request ends
// and its reader finds the chunk unusable.
int SampleStreamChunk(uint8_t* data, uint32_t available, uint32_t requestId, void* maxChunkBytes, void* rule,
                      uint32_t ruleValue, uint32_t* chunkSize);

} // namespace tz::audio::codecs
