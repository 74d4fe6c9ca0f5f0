#pragma once
// The stored forms of the ZoLayer3 streams (big-endian throughout) and of standard MPEG audio
// frames, read with every field bounded by the bytes given.
//
// Granule record, read as bits most significant first and padded to a byte:
//   version 2 (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 read as MPEG-2), rate index 2, channel
//   mode 2 (3 = one channel), mode extension 2, granule index 1; MPEG-1 granule 1 then has 4
//   scale-factor selection bits per channel; then per channel the side information (59 bits
//   MPEG-1, 63 bits MPEG-2/2.5); then the main data, sum of the channels' part2_3_length bits.
// L32 block header: 16 bits {extended 1, channels 1, unused 2, block size 12}; when extended,
//   32 more {mode 2, offset 10, PCM count 10, payload size 10}.
// PCM patch blocks: "ZL30"/"ZL31" {count 32, position 32 (low 30 bits), count samples per
//   channel, planar}; packets {0xEE, offset s16, count s16, count interleaved frames}.
// MPEG audio header: 32 bits as the MPEG-1 and MPEG-2 audio standards define them.

#include <cstddef>
#include <cstdint>

namespace tz::audio::codecs {

enum class MpegVersion : uint8_t { Mpeg1, Mpeg2, Mpeg25 };

struct GranuleChannelInfo
{
    uint16_t mPart23Length;
    uint16_t mBigValues;
    uint16_t mGlobalGain;
    uint16_t mScalefacCompress;
    uint8_t mWindowSwitching;
    uint8_t mBlockType;
    uint8_t mMixedBlock;
    uint8_t mTableSelect[3];
    uint8_t mSubblockGain[3];
    uint8_t mRegion0Count;
    uint8_t mRegion1Count;
    uint8_t mPreflag;
    uint8_t mScalefacScale;
    uint8_t mCount1TableSelect;
};

struct GranuleHeader
{
    MpegVersion mVersion;
    uint8_t mRateIndex;
    uint8_t mChannelMode;
    uint8_t mModeExtension;
    uint8_t mGranule;
    uint8_t mChannels;
    uint8_t mScfsi[2]; // 4 bits per channel, MPEG-1 granule 1 only
    uint32_t mSampleRate;
    GranuleChannelInfo mChannel[2];
    size_t mMainDataBit; // bit position of channel 0's main data
    size_t mBytes;       // record length, header byte to the pad boundary
};

enum class GranuleError { None, Truncated, BadRate, BlockTypeZero, BigValues, Regions };

class BitReader;
// Reads one channel's side information (59 bits MPEG-1, 63 bits MPEG-2/2.5) with the checks
// of ReadGranuleHeader.
GranuleError ReadChannelSideInfo(BitReader& bits, bool mpeg1, GranuleChannelInfo& info);

// Reads the granule record at data (bytes available). On success fills header and returns
// None; a record whose fields or main data would reach past bytes, whose big_values pass 288,
// whose regions pass the band table, or whose window-switched channel has block_type 0 fails.
// The last three still fill mBytes, so the record can be stepped over as a silent granule.
GranuleError ReadGranuleHeader(const uint8_t* data, size_t bytes, GranuleHeader& header);

struct L32BlockHeader
{
    uint32_t mHeaderBytes; // 2 or 6
    uint32_t mBlockSize;
    uint32_t mChannelsBit;
    uint32_t mMode;
    uint32_t mOffset;
    uint32_t mPcmCount;
    uint32_t mPayloadSize;
    bool mHasGranule; // the short header always carries one (possibly empty); else payload > 0
    // Samples the block yields (the PCM count for blocks without a granule in modes 0-2).
    uint32_t OutputSamples() const;
};

// Reads an L32 block header; false when the block reaches past bytes, its parts (header,
// payload, 2 x PCM count x channels) pass its size, or offset and PCM samples pass 576.
bool ReadL32BlockHeader(const uint8_t* data, size_t bytes, uint32_t channels, L32BlockHeader& header);

struct PcmPatch
{
    uint32_t mCount;    // sample frames
    int32_t mPosition;  // "ZL30"/"ZL31": position; packets: offset
    const uint8_t* mpSamples;
    uint32_t mBytes;    // size of the whole patch block
};

// A "ZL30"/"ZL31" patch block; false when it reaches past bytes or its count is negative.
bool ReadStreamPatch(const uint8_t* data, size_t bytes, uint32_t channels, PcmPatch& patch);
// A packet patch block (starting at its 0xEE byte); false when malformed or past bytes.
bool ReadPacketPatch(const uint8_t* data, size_t bytes, uint32_t channels, PcmPatch& patch);

struct MpegHeader
{
    MpegVersion mVersion;
    uint8_t mLayer; // 1..3
    uint8_t mProtected; // 1: a 16-bit check word follows the header
    uint32_t mBitRate;  // kbit/s
    uint32_t mSampleRate;
    uint8_t mPadding;
    uint8_t mChannelMode;
    uint8_t mModeExtension;
    uint32_t mFrameBytes; // after the 4-byte header
    uint32_t mSamples;    // per channel
};

// Reads a 32-bit big-endian MPEG audio header; false for fewer than eleven sync bits, the
// reserved version, layer bits 00, bit-rate index 0 or 15, or rate index 3.
bool ReadMpegHeader(uint32_t word, MpegHeader& header);

// Where a seek to sample a of a chunk lands (a > 0): whole granule steps to skip, the start
// skip left and the samples still to drop after those steps. Mode 0 "ZL31", 1 "L32P",
// 2 "L32S".
struct SeekPlan
{
    uint32_t mSteps;
    uint32_t mStartSkip;
    uint32_t mSeekSkip;
};
SeekPlan PlanSeek(uint32_t a, bool streamStart, uint32_t mode);

// The bytes of the first steps granule steps of a "ZL31" stream from its seek table of
// entries 16-bit big-endian sizes; -1 when the table is too short.
int64_t SeekDistanceZL31(const uint8_t* table, size_t entries, uint32_t steps);
// The same for L32 streams (table entries cover ten steps; the rest are walked block by
// block through their headers, pairs blocks a step, within bytes of data); -1 when the table
// or the data is too short.
int64_t SeekDistanceL32(const uint8_t* table, size_t entries, uint32_t steps, const uint8_t* data, size_t bytes,
                        uint32_t pairs);

} // namespace tz::audio::codecs
