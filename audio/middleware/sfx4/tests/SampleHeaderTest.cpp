// The sample header in both forms, with the speaker set-up's layout defaults for two, four
// and six channels (315/45, 315/45/225/135 and 315/0/45/225/135/0 degrees).
#include "audio/middleware/sfx4/SampleHeader.h"

#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

// Feeds hand-written tag lists to the sample header parser and checks the codec parameters, header
// record and description it fills. Parse keeps the bytes and the results in the fixture, because
// parsed user data points into the bytes while time-stretch data is copied through the recording
// allocator. The fixture's destructor gives those copies back, and the error cases check that a
// refused header has already done so. The layout table supplies the per-channel defaults that the
// expected values build on.
struct LayoutDefaults
{
    uint16_t v[kLayoutDefaultEntries] = {};
    LayoutDefaults()
    {
        const uint16_t two[] = {0xE000, 0x2000};
        const uint16_t four[] = {0xE000, 0x2000, 0xA000, 0x6000};
        const uint16_t six[] = {0xE000, 0, 0x2000, 0xA000, 0x6000, 0};
        // The defaults for n channels start at entry 6 x n: 12 for two, 24 for four, 36 for six.
        // Other entries stay 0, which is what the mono cases expect. The values are fractions of a
        // turn in 65536ths: 315 degrees is 0.875 x 65536 = 0xE000.
        std::memcpy(v + 12, two, sizeof two);
        std::memcpy(v + 24, four, sizeof four);
        std::memcpy(v + 36, six, sizeof six);
    }
};

struct Parsed
{
    int32_t result = 0;
    CodecParameters codec;
    SampleHeaderRecord header;
    SampleDescription description;
    // Starts as Gstr, so a "PT" test sees Pt only if the parser has written it.
    HeaderForm form = HeaderForm::Gstr;
};

class SampleHeader : public ::testing::Test
{
protected:
    // Runs while the allocator and the parsed header still exist, since members are destroyed
    // after this body.
    ~SampleHeader() override { FreeSampleHeader(mParsed.header, mAllocator); }

    // Returns a reference to the fixture's one result, which the next call overwrites. It does not
    // free the earlier header's copies itself. The base is what channel data offsets are added to.
    const Parsed& Parse(const std::vector<uint8_t>& bytes, const uint8_t* base = nullptr)
    {
        // Kept as a member because user data pointers refer to these bytes after the call returns.
        mBytes = bytes;
        mParsed.result = ParseSampleHeader(base, mBytes.data(), mBytes.size(), mLayout.v, mAllocator, mParsed.codec,
                                           mParsed.header, mParsed.description, mParsed.form);
        return mParsed;
    }

    LayoutDefaults mLayout;
    test::RecordingAllocator mAllocator;
    std::vector<uint8_t> mBytes;
    Parsed mParsed;
};

// Puts the tag list behind a four-byte "PT" prefix, so the first tag stands at offset 4.
std::vector<uint8_t> Pt(std::vector<uint8_t> tags)
{
    std::vector<uint8_t> bytes = {'P', 'T', 0, 0};
    bytes.insert(bytes.end(), tags.begin(), tags.end());
    return bytes;
}

TEST_F(SampleHeader, PtWithOnlyTheEndTagGivesTheDefaults)
{
    const Parsed& p = Parse(Pt({255}));
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.form, HeaderForm::Pt);
    EXPECT_EQ(p.codec.sampleRate, 22050);
    EXPECT_EQ(p.codec.channels, 1);
    EXPECT_EQ(p.codec.codecKind, 10);
    EXPECT_EQ(p.header.fixed127, 127);
    EXPECT_EQ(p.header.fixed64, 64);
    EXPECT_EQ(p.header.tag128, 0);
    EXPECT_EQ(p.header.perChannel[0], 0);
}

TEST_F(SampleHeader, ValuesAreSignExtendedBigEndianIntegers)
{
    struct Case
    {
        std::vector<uint8_t> value;
        uint32_t expected;
    };
    // The top bit of the first byte gives the sign, whatever the length: 0x80 becomes 0xFFFFFF80,
    // while 0x7F stays 127. A four-byte value fills the field as it is.
    const Case cases[] = {
        {{0xFF, 0x38}, uint32_t(-200)},
        {{0x80}, uint32_t(-128)},
        {{0x7F}, 127},
        {{0x80, 0x00, 0x00}, uint32_t(-8388608)},
        {{0x12, 0x34, 0x56, 0x78}, 0x12345678},
        {{0xFF, 0xFF, 0xFF, 0xFE}, 0xFFFFFFFE},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> tags = {133, uint8_t(c.value.size())};
        tags.insert(tags.end(), c.value.begin(), c.value.end());
        tags.push_back(255);
        const Parsed& p = Parse(Pt(tags));
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.description.TotalFrames(), c.expected) << c.value.size() << " bytes";
    }
}

TEST_F(SampleHeader, LengthByte255AnnouncesAFourByteLength)
{
    // The length bytes 0, 0, 1, 0 read as 256, big-endian. The value runs through all byte values,
    // tag numbers and 255 among them, so a parser that looked inside it would go astray.
    std::vector<uint8_t> tags = {20, 255, 0, 0, 1, 0};
    for (int i = 0; i < 256; ++i)
        tags.push_back(uint8_t(i));
    tags.insert(tags.end(), {6, 1, 9, 255});
    const Parsed& p = Parse(Pt(tags));
    ASSERT_EQ(p.result, 0);
    ASSERT_EQ(p.header.userDataCount, 1u);
    EXPECT_EQ(p.header.userDataBytes[0], 256u);
    // 4 prefix bytes, the tag, the 255 and 4 length bytes put the value at offset 10.
    EXPECT_EQ(p.header.userData[0], mBytes.data() + 10);
    EXPECT_EQ(p.header.tag6, 9); // the tag after the long value is read in place
}

TEST_F(SampleHeader, SixTimeStretchTagsAreCopiedUnderTheirChannelNames)
{
    std::vector<uint8_t> tags = {130, 1, 6};
    // Channels 4 and 5 do not follow on from 155: their tags are 164 and 165. The middle byte of
    // each value is the channel number, which shows that no two channels were swapped.
    const uint8_t numbers[] = {152, 153, 154, 155, 164, 165};
    for (uint8_t i = 0; i < 6; ++i)
        tags.insert(tags.end(), {numbers[i], 3, 1, uint8_t(i), 0x40});
    tags.push_back(255);
    const Parsed& p = Parse(Pt(tags));
    ASSERT_EQ(p.result, 0);
    const auto calls = mAllocator.Calls();
    ASSERT_EQ(calls.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(calls[i].name, "Time Stretch Data Chan " + std::to_string(i));
        EXPECT_EQ(calls[i].alignment, 16u);
        ASSERT_EQ(p.header.timeStretchBytes[i], 3u);
        EXPECT_EQ(p.header.timeStretch[i][1], i);
        EXPECT_NE(p.header.timeStretch[i], mBytes.data() + 0); // a copy, not the header bytes
    }
}

TEST_F(SampleHeader, GstrFormCollectsTheCodecTagsAndTakesLayoutDefaults)
{
    struct Case
    {
        std::vector<uint8_t> tags;
        uint16_t rate;
        uint8_t channels;
        uint8_t kind;
        uint32_t frames;
        std::vector<uint16_t> perChannel;
    };
    // The second case gives rate 0x5622 = 22050 and 0x0100 = 256 frames. In the third, 252 and 253
    // stand alone without a length byte, and 255 ends the list as 254 does in the others.
    const Case cases[] = {
        {{254}, 48000, 1, 10, 0, {0}},
        {{130, 1, 2, 132, 2, 0x56, 0x22, 160, 1, 3, 133, 2, 0x01, 0x00, 6, 1, 7, 254},
         22050, 2, 3, 256, {0xE000, 0x2000}},
        {{252, 130, 1, 4, 253, 255}, 48000, 4, 10, 0, {0xE000, 0x2000, 0xA000, 0x6000}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = {'G', 'S', 'T', 'R', 0, 0, 0, 0};
        bytes.insert(bytes.end(), c.tags.begin(), c.tags.end());
        const Parsed& p = Parse(bytes);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.form, HeaderForm::Gstr);
        EXPECT_EQ(p.codec.sampleRate, c.rate);
        EXPECT_EQ(p.codec.channels, c.channels);
        EXPECT_EQ(p.codec.codecKind, c.kind);
        EXPECT_EQ(p.description.TotalFrames(), c.frames);
        EXPECT_EQ(p.header.tag128, 2);
        EXPECT_EQ(p.header.tag6, 0); // collected, not stored
        for (size_t i = 0; i < c.perChannel.size(); ++i)
            EXPECT_EQ(p.header.perChannel[i], c.perChannel[i]) << i;
    }
}

TEST_F(SampleHeader, PtPerChannelValuesAddTheLayoutDefaultsAndOffsetsPointPastTheBase)
{
    const uint8_t data[64] = {};
    // Six channels: per-channel values 0x100 (channel 0) and 0x2001 (channel 5), offsets of
    // channels 0-3 in tags 136, 137, 148, 149; channels 4 and 5 take the loop points.
    const Parsed& p = Parse(Pt({130, 1, 6, 156, 2, 0x01, 0x00, 167, 2, 0x20, 0x01, 136, 1, 4, 137, 1, 8,
                                148, 1, 12, 149, 1, 16, 162, 1, 20, 163, 1, 24, 255}),
                            data);
    ASSERT_EQ(p.result, 0);
    // Channel 0 is 0xE000 + 0x100 and channel 5 is 0 + 0x2001; channels without a tag keep the
    // bare default.
    const uint16_t expected[6] = {0xE100, 0, 0x2000, 0xA000, 0x6000, 0x2001};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(p.header.perChannel[i], expected[i]) << i;
        EXPECT_EQ(p.description.channelData[i], data + 4 * (i + 1)) << i;
    }
    EXPECT_EQ(p.description.LoopStart(), 20u);
    EXPECT_EQ(p.description.LoopEnd(), 24u);
}

TEST_F(SampleHeader, MoreThanFourUserDataBlocksAreIgnored)
{
    const Parsed& p = Parse(Pt({20, 1, 1, 20, 1, 2, 20, 1, 3, 20, 1, 4, 20, 1, 5, 255}));
    ASSERT_EQ(p.result, 0);
    ASSERT_EQ(p.header.userDataCount, 4u);
    // The fourth block still holds its own value, so the fifth did not replace it.
    EXPECT_EQ(*p.header.userData[3], 4);
}

TEST_F(SampleHeader, BadHeadersAreRefusedAndLeaveNothingAllocated)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t error;
    };
    // Two cases carry a time-stretch tag before the fault, so a copy already exists when the
    // header is refused. In "long length past the end" the length is 256 with two bytes left.
    const Case cases[] = {
        {"empty", {}, kHeaderTruncated},
        {"value past the end", Pt({133, 4, 1, 2}), kHeaderTruncated},
        {"long length past the end", Pt({152, 2, 0, 0, 20, 255, 0, 0, 1, 0, 1, 2}), kHeaderTruncated},
        {"length byte missing", Pt({133}), kHeaderTruncated},
        {"cut four-byte length", Pt({20, 255, 0, 0}), kHeaderTruncated},
        {"no channel", Pt({130, 1, 0, 255}), kHeaderBadChannels},
        {"seven channels", Pt({130, 1, 7, 255}), kHeaderBadChannels},
        {"GSTR seven channels", {'G', 'S', 'T', 'R', 0, 0, 0, 0, 130, 1, 7, 254}, kHeaderBadChannels},
        {"GSTR value past the end", {'G', 'S', 'T', 'R', 0, 0, 0, 0, 132, 3, 1}, kHeaderTruncated},
        {"time stretch then bad channels", Pt({152, 2, 1, 2, 130, 1, 9, 255}), kHeaderBadChannels},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.bytes).result, c.error) << c.what;
        EXPECT_EQ(mAllocator.LiveCount(), 0u) << c.what;
        // The pointer must be cleared along with the memory, as the fixture's destructor passes
        // this header to FreeSampleHeader again.
        EXPECT_EQ(mParsed.header.timeStretch[0], nullptr) << c.what;
    }
}

TEST_F(SampleHeader, AFailedCopyRefusesTheHeader)
{
    // The copy for channel 0 succeeds and the one for channel 1 fails, so the first must be given
    // back.
    mAllocator.FailNth(2);
    EXPECT_EQ(Parse(Pt({152, 2, 1, 2, 153, 2, 3, 4, 255})).result, kHeaderNoMemory);
    EXPECT_EQ(mAllocator.LiveCount(), 0u);
}

TEST_F(SampleHeader, AHeaderWithoutEndTagEndsWithItsBytes)
{
    // 254, 253 and 252 are single bytes here. If 254 took a length, it would read 253 and run past
    // the end instead of reaching tag 6.
    const Parsed& p = Parse(Pt({130, 1, 2, 254, 253, 252, 6, 1, 5}));
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.codec.channels, 2);
    EXPECT_EQ(p.header.tag6, 5); // 254 does not end a "PT" list
}

} // namespace
} // namespace tz::audio::sfx4
