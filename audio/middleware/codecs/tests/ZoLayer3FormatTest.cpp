// The ZoLayer3 stored forms and the MPEG audio header, against records assembled bit by bit
// here and values worked out by hand from the format tables.
#include "audio/middleware/codecs/ZoLayer3Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tz::audio::codecs {
namespace {

// Writes bits most significant first.
class BitWriter
{
public:
    // Goes from bit count - 1 down to 0 and opens a fresh zero byte at each byte boundary, so a
    // record that ends mid-byte is padded with zeros. Put(5, 3) on an empty writer gives 0xA0.
    BitWriter& Put(uint32_t value, uint32_t count)
    {
        for (uint32_t i = count; i-- > 0;) {
            if (mBits % 8 == 0)
                mBytes.push_back(0);
            if ((value >> i) & 1)
                mBytes.back() |= uint8_t(0x80 >> (mBits % 8));
            ++mBits;
        }
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return mBytes; }
    size_t Bits() const { return mBits; }

private:
    std::vector<uint8_t> mBytes;
    size_t mBits = 0;
};

// The defaults describe a granule that parses without error, so a test changes just the field it
// is about. r0 and r1 are written only when switched is false, blockType and mixed only when it is
// true.
struct Side
{
    uint32_t part23 = 20, bigValues = 10, gain = 150, compress = 5;
    bool switched = false;
    uint32_t blockType = 2, mixed = 0;
    uint32_t r0 = 7, r1 = 5;
};

// Both branches of the switched flag write 22 bits, so the length depends on the version alone: 12
// + 9 + 8 + 4 + 1 + 22 + 3 = 59 bits for MPEG-1, and 63 otherwise, where the compress field has 9
// bits and the preflag bit is absent.
void PutSide(BitWriter& w, const Side& s, bool mpeg1)
{
    w.Put(s.part23, 12).Put(s.bigValues, 9).Put(s.gain, 8).Put(s.compress, mpeg1 ? 4 : 9).Put(s.switched, 1);
    if (s.switched)
        w.Put(s.blockType, 2).Put(s.mixed, 1).Put(1, 5).Put(2, 5).Put(1, 3).Put(2, 3).Put(3, 3);
    else
        w.Put(1, 5).Put(2, 5).Put(3, 5).Put(s.r0, 4).Put(s.r1, 3);
    if (mpeg1)
        w.Put(1, 1);
    w.Put(0, 1).Put(1, 1);
}

// The 9 header bits are version, rate index, channel mode and mode extension at 2 bits each, then
// the granule number. Mode 3 is mono, so one side follows, and there are no selection bits since
// this is granule 0.
TEST(GranuleRecord, MonoMpeg1GranuleHasOneSideAndItsMainData)
{
    BitWriter w;
    w.Put(3, 2).Put(0, 2).Put(3, 2).Put(0, 2).Put(0, 1);
    PutSide(w, Side{}, true);
    w.Put(0xABCDE, 20);
    ASSERT_EQ(w.Bits(), 9u + 59 + 20);
    std::vector<uint8_t> bytes = w.Bytes();
    bytes.push_back(0x55); // the next record
    GranuleHeader h;
    ASSERT_EQ(ReadGranuleHeader(bytes.data(), bytes.size(), h), GranuleError::None);
    EXPECT_EQ(h.mBytes, 11u); // 88 bits
    EXPECT_EQ(h.mChannels, 1);
    EXPECT_EQ(h.mSampleRate, 44100u);
    EXPECT_EQ(h.mMainDataBit, 68u);
    const GranuleChannelInfo& c = h.mChannel[0];
    EXPECT_EQ(c.mPart23Length, 20);
    EXPECT_EQ(c.mBigValues, 10);
    EXPECT_EQ(c.mGlobalGain, 150);
    EXPECT_EQ(c.mScalefacCompress, 5);
    EXPECT_EQ(c.mTableSelect[2], 3);
    EXPECT_EQ(c.mRegion0Count, 7);
    EXPECT_EQ(c.mRegion1Count, 5);
    EXPECT_EQ(c.mPreflag, 1);
    EXPECT_EQ(c.mCount1TableSelect, 1);
    // One byte short of the main data.
    EXPECT_EQ(ReadGranuleHeader(bytes.data(), 10, h), GranuleError::Truncated);
}

// Two 4-bit selection fields sit between the header and the sides here, which moves everything
// after them by 8 bits; granule 0 and the lower MPEG versions do not have them.
TEST(GranuleRecord, StereoMpeg1GranuleOneCarriesScaleFactorSelection)
{
    BitWriter w;
    w.Put(3, 2).Put(1, 2).Put(1, 2).Put(2, 2).Put(1, 1).Put(0xA, 4).Put(0x5, 4);
    Side shortBlocks;
    shortBlocks.switched = true;
    Side mixedBlocks = shortBlocks;
    mixedBlocks.mixed = 1;
    PutSide(w, shortBlocks, true);
    PutSide(w, mixedBlocks, true);
    w.Put(0, 20).Put(0, 20);
    GranuleHeader h;
    const std::vector<uint8_t> bytes = w.Bytes();
    ASSERT_EQ(ReadGranuleHeader(bytes.data(), bytes.size(), h), GranuleError::None);
    EXPECT_EQ(h.mBytes, (9u + 8 + 118 + 40 + 7) / 8);
    EXPECT_EQ(h.mSampleRate, 48000u);
    EXPECT_EQ(h.mModeExtension, 2);
    EXPECT_EQ(h.mScfsi[0], 0xA);
    EXPECT_EQ(h.mScfsi[1], 0x5);
    // Switched sides carry no region counts in the bits, so the reader fills them in: 8 for short
    // blocks or 7 for mixed ones, and the rest up to 20 in region 1.
    EXPECT_EQ(h.mChannel[0].mRegion0Count, 8);
    EXPECT_EQ(h.mChannel[0].mRegion1Count, 12);
    EXPECT_EQ(h.mChannel[1].mRegion0Count, 7);
    EXPECT_EQ(h.mChannel[1].mRegion1Count, 13);
    EXPECT_EQ(h.mChannel[1].mSubblockGain[2], 3);
}

// Granule number 1 is set here and still no selection bits follow, because the version is not
// MPEG-1. The 92 bits round up to 12 bytes.
TEST(GranuleRecord, Mpeg2SideInformationIs63BitsWithoutSelectionOrPreflag)
{
    for (auto [version, rate] : {std::pair{2u, 16000u}, std::pair{0u, 8000u}}) {
        BitWriter w;
        w.Put(version, 2).Put(2, 2).Put(3, 2).Put(0, 2).Put(1, 1);
        Side s;
        s.compress = 400;
        PutSide(w, s, false);
        w.Put(0, 20);
        ASSERT_EQ(w.Bits(), 9u + 63 + 20);
        GranuleHeader h;
        const std::vector<uint8_t> bytes = w.Bytes();
        ASSERT_EQ(ReadGranuleHeader(bytes.data(), bytes.size(), h), GranuleError::None);
        EXPECT_EQ(h.mBytes, 12u);
        EXPECT_EQ(h.mSampleRate, rate);
        EXPECT_EQ(h.mChannel[0].mScalefacCompress, 400);
        EXPECT_EQ(h.mChannel[0].mPreflag, 0);
        EXPECT_EQ(h.mScfsi[0], 0);
    }
}

TEST(GranuleRecord, MalformedSideInformationFails)
{
    struct Case
    {
        Side side;
        uint32_t rateIndex;
        GranuleError error;
    };
    Side blockTypeZero;
    blockTypeZero.switched = true;
    blockTypeZero.blockType = 0;
    Side bigValues;
    // Big values count pairs of samples, so 288 pairs fill the 576 samples of a granule and 289 is
    // the first count too many.
    bigValues.bigValues = 289;
    Side regions;
    // 15 + 6 + 2 = 23 bands, one more than the 22 allowed; the 2 is there because the stored
    // counts are one less than the real ones.
    regions.r0 = 15;
    regions.r1 = 6;
    Side atTheLimit; // 14 + 6 + 2 = 22 bands
    atTheLimit.r0 = 14;
    atTheLimit.r1 = 6;
    atTheLimit.bigValues = 288;
    const Case cases[] = {{blockTypeZero, 0, GranuleError::BlockTypeZero},
                          {bigValues, 0, GranuleError::BigValues},
                          {regions, 0, GranuleError::Regions},
                          {Side{}, 3, GranuleError::BadRate},
                          {atTheLimit, 0, GranuleError::None}};
    for (const Case& c : cases) {
        BitWriter w;
        w.Put(3, 2).Put(c.rateIndex, 2).Put(3, 2).Put(0, 2).Put(0, 1);
        PutSide(w, c.side, true);
        w.Put(0, 20);
        GranuleHeader h;
        const std::vector<uint8_t> bytes = w.Bytes();
        EXPECT_EQ(ReadGranuleHeader(bytes.data(), bytes.size(), h), c.error) << int(c.error);
    }
    GranuleHeader h;
    EXPECT_EQ(ReadGranuleHeader(nullptr, 0, h), GranuleError::Truncated);
}

// Bit 7 of the first byte is clear, which selects the 2-byte header. In this form an empty payload
// still counts as a granule and yields 576 samples. The 0x99 lies outside the block.
TEST(L32Block, ShortHeaderOfSizeTwoCarriesAnEmptyGranule)
{
    const uint8_t block[] = {0x00, 0x02, 0x99};
    L32BlockHeader h;
    ASSERT_TRUE(ReadL32BlockHeader(block, sizeof(block), 2, h));
    EXPECT_EQ(h.mHeaderBytes, 2u);
    EXPECT_EQ(h.mBlockSize, 2u);
    EXPECT_EQ(h.mPayloadSize, 0u);
    EXPECT_TRUE(h.mHasGranule);
    EXPECT_EQ(h.OutputSamples(), 576u);
}

TEST(L32Block, ExtendedHeaderFieldsAndOutputCounts)
{
    // word = payload | PCM count << 10 | offset << 20 | mode << 30
    struct Case
    {
        uint32_t mode, offset, pcm, payload, expectedOutput;
    };
    // With a payload, mode 0 drops the first offset samples (576 - 100 = 476) and the others keep
    // all 576. Without one, modes 0 to 2 put out just the PCM count and mode 3 still a full 576.
    const Case cases[] = {
        {0, 100, 3, 40, 476}, {1, 100, 3, 40, 576}, {2, 100, 3, 40, 576}, {3, 0, 0, 40, 576},
        {0, 10, 5, 0, 5},     {1, 10, 5, 0, 5},     {2, 10, 5, 0, 5},     {3, 10, 5, 0, 576},
    };
    for (const Case& c : cases) {
        const uint32_t word = c.payload | c.pcm << 10 | c.offset << 20 | c.mode << 30;
        const uint32_t size = 6 + c.payload + 2 * c.pcm * 2;
        // In the first byte 0x80 marks the extended header and 0x40 is the channels bit; the bits
        // below them are the top of the size.
        std::vector<uint8_t> block = {uint8_t(0xC0 | size >> 8), uint8_t(size), uint8_t(word >> 24),
                                      uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
        block.resize(size);
        L32BlockHeader h;
        ASSERT_TRUE(ReadL32BlockHeader(block.data(), block.size(), 2, h)) << c.mode;
        EXPECT_EQ(h.mHeaderBytes, 6u);
        EXPECT_EQ(h.mChannelsBit, 1u);
        EXPECT_EQ(h.mMode, c.mode);
        EXPECT_EQ(h.mOffset, c.offset);
        EXPECT_EQ(h.mPcmCount, c.pcm);
        EXPECT_EQ(h.mPayloadSize, c.payload);
        EXPECT_EQ(h.OutputSamples(), c.expectedOutput) << c.mode << " " << c.payload;
    }
}

TEST(L32Block, BlocksReachingPastTheirSizeOrTheDataFail)
{
    auto make = [](uint32_t size, uint32_t word) {
        std::vector<uint8_t> b = {uint8_t(0x80 | size >> 8), uint8_t(size), uint8_t(word >> 24), uint8_t(word >> 16),
                                  uint8_t(word >> 8), uint8_t(word)};
        b.resize(std::max<size_t>(size, 6));
        return b;
    };
    L32BlockHeader h;
    const std::vector<uint8_t> payloadPast = make(20, 15);         // 6 + 15 > 20
    const std::vector<uint8_t> pcmPast = make(20, 10 | 2u << 10);  // 6 + 10 + 2 x 2 x 2 > 20
    // Payload and PCM count are 0 and the size is exactly the header, so the offset above 576 is
    // the one thing wrong.
    const std::vector<uint8_t> offsetPast = make(6, 577u << 20 & 0x3FF00000u);
    const std::vector<uint8_t> fine = make(24, 10 | 2u << 10);
    EXPECT_FALSE(ReadL32BlockHeader(payloadPast.data(), payloadPast.size(), 2, h));
    EXPECT_FALSE(ReadL32BlockHeader(pcmPast.data(), pcmPast.size(), 2, h));
    EXPECT_FALSE(ReadL32BlockHeader(offsetPast.data(), offsetPast.size(), 2, h));
    EXPECT_TRUE(ReadL32BlockHeader(fine.data(), fine.size(), 2, h));
    EXPECT_FALSE(ReadL32BlockHeader(fine.data(), 23, 2, h)); // the data ends inside the block
    const uint8_t shortOne[] = {0x00, 0x01};
    EXPECT_FALSE(ReadL32BlockHeader(shortOne, 2, 1, h));
    EXPECT_FALSE(ReadL32BlockHeader(shortOne, 1, 1, h));
}

TEST(PcmPatchBlocks, ZeroCountPatchesOccupyOnlyTheirHeaders)
{
    // The stream form has a 4-byte count and a 4-byte position, big-endian. The packet form has a
    // marker byte 0xEE, then a signed 16-bit position and a 16-bit count, so 0xFF 0xFE is -2.
    PcmPatch p;
    const uint8_t stream[] = {0, 0, 0, 0, 0xC0, 0, 0, 7};
    ASSERT_TRUE(ReadStreamPatch(stream, sizeof(stream), 2, p));
    EXPECT_EQ(p.mBytes, 8u);
    EXPECT_EQ(p.mCount, 0u);
    EXPECT_EQ(p.mPosition, 7); // the top two bits are not part of it
    const uint8_t packet[] = {0xEE, 0xFF, 0xFE, 0, 0};
    ASSERT_TRUE(ReadPacketPatch(packet, sizeof(packet), 2, p));
    EXPECT_EQ(p.mBytes, 5u);
    EXPECT_EQ(p.mPosition, -2);
}

TEST(PcmPatchBlocks, NegativeOrOverlongCountsAreRefused)
{
    PcmPatch p;
    const uint8_t negative[] = {0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ReadStreamPatch(negative, sizeof(negative), 1, p));
    const uint8_t two[] = {0, 0, 0, 2, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(ReadStreamPatch(two, sizeof(two), 2, p));
    EXPECT_EQ(p.mBytes, 16u);
    EXPECT_FALSE(ReadStreamPatch(two, sizeof(two) - 1, 2, p));
    const uint8_t packetNegative[] = {0xEE, 0, 0, 0xFF, 0xFF};
    EXPECT_FALSE(ReadPacketPatch(packetNegative, sizeof(packetNegative), 1, p));
    const uint8_t packetLong[] = {0xEE, 0, 0, 0, 2, 1, 2, 3};
    EXPECT_FALSE(ReadPacketPatch(packetLong, sizeof(packetLong), 1, p));
    const uint8_t notAPatch[] = {0xED, 0, 0, 0, 0};
    EXPECT_FALSE(ReadPacketPatch(notAPatch, sizeof(notAPatch), 1, p));
}

TEST(MpegHeader, FieldsFrameLengthsAndSamples)
{
    struct Case
    {
        uint32_t word;
        MpegVersion version;
        uint32_t layer, bitRate, rate, frameBytes, samples;
    };
    // Frame lengths from 144000 x bit rate / rate (72000 for layer III below MPEG-1) plus
    // padding, or 4 x (12000 x bit rate / rate + padding) for layer I, less the header.
    const Case cases[] = {
        {0xFFFB9064, MpegVersion::Mpeg1, 3, 128, 44100, 413, 1152},
        {0xFFFB9264, MpegVersion::Mpeg1, 3, 128, 44100, 414, 1152},
        {0xFFF38000, MpegVersion::Mpeg2, 3, 64, 22050, 204, 576},
        {0xFFE31800, MpegVersion::Mpeg25, 3, 8, 8000, 68, 576},
        {0xFFFDA400, MpegVersion::Mpeg1, 2, 192, 48000, 572, 1152},
        {0xFFFF1A00, MpegVersion::Mpeg1, 1, 32, 32000, 48, 384},
    };
    for (const Case& c : cases) {
        MpegHeader h;
        ASSERT_TRUE(ReadMpegHeader(c.word, h)) << std::hex << c.word;
        EXPECT_EQ(h.mVersion, c.version);
        EXPECT_EQ(h.mLayer, c.layer);
        EXPECT_EQ(h.mBitRate, c.bitRate);
        EXPECT_EQ(h.mSampleRate, c.rate);
        EXPECT_EQ(h.mFrameBytes, c.frameBytes) << std::hex << c.word;
        EXPECT_EQ(h.mSamples, c.samples);
        EXPECT_EQ(h.mProtected, 0);
    }
    MpegHeader h;
    // The protection bit is inverted: clear, as in 0xFFFA, means a checksum follows. The last byte
    // 0x64 holds mode 1 and extension 2 in its top four bits.
    ASSERT_TRUE(ReadMpegHeader(0xFFFA9064, h));
    EXPECT_EQ(h.mProtected, 1);
    EXPECT_EQ(h.mChannelMode, 1);
    EXPECT_EQ(h.mModeExtension, 2);
}

TEST(MpegHeader, InvalidHeadersAreRejected)
{
    MpegHeader h;
    // In order: a cleared sync bit, no sync at all, reserved layer, bit rate index 15, bit rate
    // index 0 (free format), reserved version and reserved sample rate.
    for (uint32_t word : {0xFFDFFFFFu, 0x00000000u, 0xFFF99064u, 0xFFFBF064u, 0xFFFB0064u, 0xFFEB9064u, 0xFFFB9C64u})
        EXPECT_FALSE(ReadMpegHeader(word, h)) << std::hex << word;
}

// At the stream start in modes 0 and 2, steps x 576 plus both skips equals a + 1105, the start
// skip being part of the distance. So 47 gives 1152, exactly 2 steps, and 2000 gives 3105 = 5 x
// 576 + 225. Away from the start, 600 is just 576 + 24.
TEST(Seek, PlansByStreamStartAndMode)
{
    struct Case
    {
        uint32_t a;
        bool start;
        uint32_t mode, steps, startSkip, seekSkip;
    };
    const Case cases[] = {
        {46, true, 0, 1, 529, 46}, {47, true, 0, 2, 0, 0},    {46, true, 2, 1, 529, 46},
        {46, true, 1, 0, 0, 46},   {600, false, 0, 1, 0, 24}, {2000, true, 2, 5, 0, 225},
    };
    for (const Case& c : cases) {
        const SeekPlan plan = PlanSeek(c.a, c.start, c.mode);
        EXPECT_EQ(plan.mSteps, c.steps) << c.a << " " << c.mode;
        EXPECT_EQ(plan.mStartSkip, c.startSkip) << c.a << " " << c.mode;
        EXPECT_EQ(plan.mSeekSkip, c.seekSkip) << c.a << " " << c.mode;
    }
}

TEST(Seek, DistancesFromTheSeekTables)
{
    // Big-endian 16-bit byte counts: 100, 256 and 50. Two steps add the first two; asking for more
    // steps than there are entries gives -1.
    const uint8_t table[] = {0, 100, 0x01, 0x00, 0, 50};
    EXPECT_EQ(SeekDistanceZL31(table, 3, 2), 356);
    EXPECT_EQ(SeekDistanceZL31(table, 3, 0), 0);
    EXPECT_EQ(SeekDistanceZL31(table, 3, 4), -1);

    // L32, one pair: 12 steps are table entry 0 (steps 0-9) then two blocks walked.
    std::vector<uint8_t> data(100, 0);
    data.push_back(0x00);
    data.push_back(0x05);
    data.resize(105);
    data.push_back(0x80);
    data.push_back(0x07);
    data.resize(112);
    EXPECT_EQ(SeekDistanceL32(table, 3, 12, data.data(), data.size(), 1), 112);
    EXPECT_EQ(SeekDistanceL32(table, 3, 11, data.data(), data.size(), 1), 105);
    // Ten steps take no table entry ((10 - 1) / 10 = 0): all ten are walked, and the first
    // block here has size 0.
    EXPECT_EQ(SeekDistanceL32(table, 3, 10, data.data(), data.size(), 1), -1);
    // The second block would end at 112, past the 110 bytes given.
    EXPECT_EQ(SeekDistanceL32(table, 3, 12, data.data(), 110, 1), -1);
}

} // namespace
} // namespace tz::audio::codecs
