/*
 * Checks the readers of sample headers, chunks and seek tables, along with the stream callback and
 * the seek number writer, against bytes worked by hand and against files from a Python generator.
 * For the generated cases a test runs the script, which writes a binary file into a temporary
 * folder, and then reads that file back. The expected values are the script's own arguments for
 * headers and its printed text for seek numbers and tables. The hand-worked cases also hold the
 * limits: input one byte short, impossible sizes and values out of range must be refused.
 */
#include "audio/middleware/codecs/SampleAsset.h"
#include "audio/middleware/codecs/SeekTable.h"
#include "audio/middleware/core/DecoderRegistry.h"
#include "audio/middleware/core/System.h"
#include "CodecTestSupport.h"
#include "compat/dsound/tests/support/ReferenceTools.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace tz::audio::codecs;
using compat::dsound::test::ReadWholeFile;
using compat::dsound::test::RunCommand;

namespace {

// The start of a shell command; callers append a mode, the quoted output path and the mode's
// parameters.
std::string Generator() { return "/usr/bin/python3 '" + test::DataFolder() + "/sample_asset.py'"; }

} // namespace

// The first eight bytes hold the version and codec (four bits each), the channels less one (6
// bits), the rate (18), the type (2), the loop flag (1) and the sample count (29). In the second
// case 0x15 is version 1, codec 5, and 0x04 is two channels. Optional 32-bit words follow in this
// order: loop start, RAM frame count, loop offset.
TEST(SampleHeader, LayoutsByTypeAndLoop)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        // Filled by position, so the initialisers below depend on the order of SampleHeader's
        // members. A sample that does not loop expects a loop start of -1.
        SampleHeader want;
    };
    // Worked by hand from the bit layout.
    const Case cases[] = {
        {"mono 48000 Xas0 RAM, 1000 frames looped from 200",
         {0x00, 0x00, 0xBB, 0x80, 0x20, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x00, 0xC8},
         {0, 0, 1, SampleHeader::kRam, true, 48000, 1000, 200, 0, 0, 12}},
        {"stereo 44100 ZL31 RAM, not looped",
         {0x15, 0x04, 0xAC, 0x44, 0x00, 0x00, 0x10, 0x00},
         {1, 5, 2, SampleHeader::kRam, false, 44100, 4096, -1, 0, 0, 8}},
        {"gigastream looping inside its RAM part",
         {0x04, 0x00, 0xBB, 0x80, 0xA0, 0x00, 0x27, 0x10, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x01, 0xF4},
         {0, 4, 1, SampleHeader::kGigastream, true, 48000, 10000, 100, 500, 0, 16}},
        {"gigastream looping in its stream part",
         {0x04, 0x00, 0xBB, 0x80, 0xA0, 0x00, 0x27, 0x10, 0x00, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x01, 0xF4, 0x00, 0x01,
          0x00, 0x00},
         {0, 4, 1, SampleHeader::kGigastream, true, 48000, 10000, 2000, 500, 65536, 20}},
        {"stream, looped", {0x01, 0x04, 0xBB, 0x80, 0x60, 0x00, 0x00, 0x64, 0, 0, 0, 10, 0, 0, 0x12, 0x34},
         {0, 1, 2, SampleHeader::kStream, true, 48000, 100, 10, 0, 0x1234, 16}},
        {"gigastream, not looped", {0x02, 0x00, 0x5D, 0xC0, 0x80, 0, 0, 50, 0, 0, 0, 20},
         {0, 2, 1, SampleHeader::kGigastream, false, 24000, 50, -1, 20, 0, 12}},
    };
    // The two looped gigastreams show when the loop offset is present: a loop start of 100 lies
    // inside the 500 RAM frames and the header ends at 16 bytes, while 2000 lies beyond them and
    // adds a word, making 20.
    for (const Case& c : cases) {
        SampleHeader h;
        ASSERT_TRUE(ReadSampleHeader(c.bytes.data(), c.bytes.size(), h)) << c.what;
        EXPECT_EQ(h.mVersion, c.want.mVersion) << c.what;
        EXPECT_EQ(h.mCodec, c.want.mCodec) << c.what;
        EXPECT_EQ(h.mChannels, c.want.mChannels) << c.what;
        EXPECT_EQ(h.mType, c.want.mType) << c.what;
        EXPECT_EQ(h.mLooped, c.want.mLooped) << c.what;
        EXPECT_EQ(h.mSampleRate, c.want.mSampleRate) << c.what;
        EXPECT_EQ(h.mSampleCount, c.want.mSampleCount) << c.what;
        EXPECT_EQ(h.mLoopStart, c.want.mLoopStart) << c.what;
        EXPECT_EQ(h.mRamFrameCount, c.want.mRamFrameCount) << c.what;
        EXPECT_EQ(h.mLoopOffset, c.want.mLoopOffset) << c.what;
        EXPECT_EQ(h.mHeaderBytes, c.want.mHeaderBytes) << c.what;
        // One byte short of its layout is refused.
        EXPECT_FALSE(ReadSampleHeader(c.bytes.data(), c.bytes.size() - 1, h)) << c.what;
    }
}

// Apart from type 3, which has no layout, the cases have their full length, so it is the value
// that gets them refused. The limits are tight: with 1000 samples the last usable loop start is
// 999, and 17 RAM frames are one too many for 16 samples.
TEST(SampleHeader, UnusableHeadersAreRefused)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"sample rate 0", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8}},
        {"type 3", {0x00, 0x00, 0xBB, 0x80, 0xC0, 0x00, 0x03, 0xE8}},
        {"loop start at the sample count", {0x00, 0x00, 0xBB, 0x80, 0x20, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x03, 0xE8}},
        {"RAM frames above the sample count", {0x00, 0x00, 0xBB, 0x80, 0x80, 0x00, 0x00, 0x10, 0, 0, 0, 0x11}},
    };
    for (const auto& c : cases) {
        SampleHeader h;
        EXPECT_FALSE(ReadSampleHeader(c.bytes.data(), c.bytes.size(), h)) << c.what;
    }
}

// The first case fills its fields to the top: 64 channels, a rate of 2^18 - 1 and a count of 2^29
// - 1, looping at the last sample. The second has as many RAM frames as samples, which is still
// accepted.
TEST(SampleHeader, HeadersTheGeneratorWritesReadBack)
{
    test::TempFolder folder;
    const std::string path = folder.Path("h.bin");
    // codec channels rate type count loop ram loopoffset
    const int cases[][8] = {{7, 64, 262143, 1, 536870911, 536870910, 0, 99},
                            {2, 6, 8000, 2, 9000, 8999, 9000, 123456},
                            {6, 3, 11025, 2, 100, -1, 40, 0}};
    for (const auto& c : cases) {
        std::string command = Generator() + " header '" + path + "'";
        for (int v : c)
            command += " " + std::to_string(v);
        // In this mode the script prints nothing, so any output counts as a failure.
        ASSERT_EQ(RunCommand(command), "");
        const std::vector<uint8_t> bytes = ReadWholeFile(path);
        SampleHeader h;
        ASSERT_TRUE(ReadSampleHeader(bytes.data(), bytes.size(), h));
        EXPECT_EQ(h.mCodec, c[0]);
        EXPECT_EQ(h.mChannels, c[1]);
        EXPECT_EQ(h.mSampleRate, uint32_t(c[2]));
        EXPECT_EQ(h.mType, c[3]);
        EXPECT_EQ(h.mSampleCount, c[4]);
        EXPECT_EQ(h.mLoopStart, c[5]);
        EXPECT_EQ(h.mRamFrameCount, c[3] == 2 ? c[6] : 0);
        // An offset passed to the script is expected back only when the loop lies in the stream.
        // In the second case the loop start 8999 is below the 9000 RAM frames, so 123456 must not
        // appear. The length check below confirms that the word was left out.
        EXPECT_EQ(h.mLoopOffset, h.LoopInStream() ? uint32_t(c[7]) : 0u);
        EXPECT_EQ(h.mHeaderBytes, bytes.size());
    }
}

TEST(SampleHeader, CodecIndexesNameTheirTags)
{
    EXPECT_EQ(SampleCodecTag(0), test::TagOf("Xas0"));
    EXPECT_EQ(SampleCodecTag(2), test::TagOf("P6B0"));
    EXPECT_EQ(SampleCodecTag(3), test::TagOf("ZXm0"));
    EXPECT_EQ(SampleCodecTag(5), test::TagOf("ZL31"));
    EXPECT_EQ(SampleCodecTag(7), test::TagOf("L32S"));
    // The header's four codec bits reach 15, but indexes from 8 up have no tag and give 0.
    for (uint32_t codec = 8; codec < 16; ++codec)
        EXPECT_EQ(SampleCodecTag(codec), 0u) << codec;
    test::CodecHarness harness;
    // The decoders must be registered before the look-ups. Index 3 has a tag but no decoder, so
    // callers must expect a null from Find even for a known codec index.
    ASSERT_TRUE(harness.System()->RegisterAllDecoders());
    EXPECT_EQ(harness.System()->GetDecoderRegistry()->Find(SampleCodecTag(3)), nullptr);
    EXPECT_NE(harness.System()->GetDecoderRegistry()->Find(SampleCodecTag(4)), nullptr);
}

TEST(SampleChunk, HeadersAndTheirLimits)
{
    // The top bit of the first word marks the last chunk and is not part of the size. The size, 12
    // here, counts the 8-byte header, which leaves 4 bytes of data. The second word is the frame
    // count, 0x20 = 32.
    const uint8_t last[] = {0x80, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x20, 1, 2, 3, 4};
    SampleChunk c;
    ASSERT_TRUE(ReadSampleChunk(last, sizeof last, c));
    EXPECT_EQ(c.mSize, 12u);
    EXPECT_TRUE(c.mLast);
    EXPECT_EQ(c.mFrames, 32);
    EXPECT_EQ(c.mpData, last + 8);
    EXPECT_FALSE(ReadSampleChunk(last, 11, c)); // larger than what is there
    const uint8_t tiny[] = {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01};
    EXPECT_FALSE(ReadSampleChunk(tiny, sizeof tiny, c)); // would make the next chunk this one
    EXPECT_FALSE(ReadSampleChunk(tiny, 7, c));
}

// The callback returns 0 while the chunk is incomplete, 1 for a whole chunk and 2 for the last
// one, with the chunk's bytes in size. Here 7 bytes do not make a header, and 9 are one short of
// the 10 the header asks for.
TEST(SampleChunk, TheStreamCallbackWaitsForWholeChunksAndMarksTheLast)
{
    std::vector<uint8_t> data = {0x80, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x05, 7, 7};
    uint32_t size = 0;
    EXPECT_EQ(SampleStreamChunk(data.data(), 7, 0, nullptr, nullptr, 0, &size), 0);
    EXPECT_EQ(SampleStreamChunk(data.data(), 9, 0, nullptr, nullptr, 0, &size), 0);
    EXPECT_EQ(SampleStreamChunk(data.data(), 10, 0, nullptr, nullptr, 0, &size), 2);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(data[0], 0x00); // the last-chunk bit is cleared in place
    // The same bytes now give 1: with the bit cleared, the buffer no longer tells that this chunk
    // was the last. The 2 from the first call is the only notice, so it must not be lost.
    EXPECT_EQ(SampleStreamChunk(data.data(), 10, 0, nullptr, nullptr, 0, &size), 1);

    // Too small a size, or more than the buffer can hold: the header alone ends the request.
    std::vector<uint8_t> tiny = {0x00, 0x00, 0x00, 0x03, 0, 0, 0, 1};
    EXPECT_EQ(SampleStreamChunk(tiny.data(), 8, 0, nullptr, nullptr, 0, &size), 2);
    EXPECT_EQ(size, 8u);
    std::vector<uint8_t> huge = {0x00, 0x01, 0x00, 0x00, 0, 0, 0, 1};
    // The buffer's capacity travels as a number in the pointer argument: 65536 bytes can never fit
    // in 4096, so waiting for them would not end. The null passed in the calls above sets no such
    // limit.
    EXPECT_EQ(SampleStreamChunk(huge.data(), 8, 0, reinterpret_cast<void*>(uintptr_t(4096)), nullptr, 0, &size), 2);
    EXPECT_EQ(size, 8u);
    SampleChunk c;
    EXPECT_FALSE(ReadSampleChunk(huge.data(), size, c)); // and its reader refuses it
}

// Signs are folded into the lowest bit: a value n from 0 up is coded as 2n and a negative one as
// -2n - 1. So 95 becomes 190 (0xBE) and -96 becomes 191 (0xBF), the last single byte. 96 folds to
// 192 and starts the two-byte form at 0xC0 0x00.
TEST(SeekNumbers, WorkedCodingsAndEveryGeneratedValueReadBack)
{
    const struct
    {
        int32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {{95, {0xBE}}, {-96, {0xBF}}, {96, {0xC0, 0x00}}, {-97, {0xC0, 0x01}}, {0, {0x00}}, {-1, {0x01}}};
    for (const auto& c : cases) {
        const uint8_t* cursor = c.bytes.data();
        int32_t value = 0;
        ASSERT_TRUE(ReadSeekNumber(cursor, c.bytes.data() + c.bytes.size(), value)) << c.value;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(cursor, c.bytes.data() + c.bytes.size());
        uint8_t written[5];
        // WriteSeekNumber returns the number of bytes written. It runs while the arguments are
        // evaluated, so the buffer is filled before the vector copies from it.
        EXPECT_EQ(std::vector<uint8_t>(written, written + WriteSeekNumber(c.value, written)), c.bytes);
    }

    test::TempFolder folder;
    const std::string path = folder.Path("n.bin");
    std::istringstream values(RunCommand(Generator() + " numbers '" + path + "'"));
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    const uint8_t* cursor = bytes.data();
    const uint8_t* end = bytes.data() + bytes.size();
    std::vector<uint8_t> rewritten;
    // Wider than the result, so a printed number outside 32 bits would show as a mismatch.
    int64_t want;
    size_t count = 0;
    while (values >> want) {
        int32_t got = 0;
        ASSERT_TRUE(ReadSeekNumber(cursor, end, got)) << want;
        EXPECT_EQ(got, want);
        uint8_t written[5];
        rewritten.insert(rewritten.end(), written, written + WriteSeekNumber(got, written));
        ++count;
    }
    // Without this, a script that printed nothing would pass, as the loop would not run at all.
    // The two checks below show that no bytes are left over and that the writer reproduces the
    // generator's coding exactly.
    EXPECT_GT(count, 20u);
    EXPECT_EQ(cursor, end);
    EXPECT_EQ(rewritten, bytes);

    // A number cut off in the middle is refused and the cursor stays where it was, so a caller can
    // still tell where the bad number starts.
    const uint8_t cut[] = {0xFC, 0x00, 0x00};
    cursor = cut;
    int32_t value;
    EXPECT_FALSE(ReadSeekNumber(cursor, cut + sizeof cut, value));
    EXPECT_EQ(cursor, cut);
}

TEST(SeekTable, LookUpsInBothLayoutsMatchTheModel)
{
    test::TempFolder folder;
    for (int layout = 0; layout < 2; ++layout) {
        const std::string path = folder.Path("t.sek");
        std::istringstream lines(RunCommand(Generator() + " seek '" + path + "' " + std::to_string(layout)));
        const std::vector<uint8_t> table = ReadWholeFile(path);
        ASSERT_GT(table.size(), 8u);
        std::string line;
        size_t checked = 0;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            // A line is either "target none" or the target, entry start, byte offset, skip, last
            // flag and extra index. The entry is read as text first because it may be the word
            // none.
            int32_t target;
            std::string entry;
            fields >> target >> entry;
            SeekResult r;
            const bool found = SeekLookup(table.data(), table.size(), target, 1 << 20, r);
            ++checked;
            if (entry == "none") {
                EXPECT_FALSE(found) << layout << " " << target;
                continue;
            }
            ASSERT_TRUE(found) << layout << " " << target;
            int64_t offset, skip, last, extra;
            fields >> offset >> skip >> last >> extra;
            EXPECT_EQ(r.mEntryStart, std::stoi(entry)) << layout << " " << target;
            EXPECT_EQ(int64_t(r.mByteOffset), offset) << layout << " " << target;
            EXPECT_EQ(r.mSkip, skip) << layout << " " << target;
            EXPECT_EQ(r.mLastEntry, last != 0) << layout << " " << target;
            EXPECT_EQ(r.mPreRoll, 100);
            EXPECT_EQ(r.mCodecHint, 5);
            // A negative index means that the entry has no extra data. Otherwise the first extra
            // byte is the index plus one, which tells the areas of different entries apart.
            if (extra < 0)
                EXPECT_EQ(r.mpExtra, nullptr) << layout << " " << target;
            else
                ASSERT_TRUE(r.mpExtra && *r.mpExtra == extra + 1) << layout << " " << target;
        }
        EXPECT_GT(checked, 10u);
        // A target of 0 under a pre-roll of 100 takes the first entry with nothing to skip.
        SeekResult r;
        ASSERT_TRUE(SeekLookup(table.data(), table.size(), 0, 1 << 20, r));
        EXPECT_EQ(r.mEntryStart, 0);
        EXPECT_EQ(r.mSkip, 0);
        EXPECT_EQ(r.mByteOffset, 0u);
        // The walk stops once the entry start passes the sample count.
        EXPECT_FALSE(SeekLookup(table.data(), table.size(), 9000, 4000, r));
    }
}

TEST(SeekTable, UnusableTablesGiveNothing)
{
    // Fixed layout: {bytes, extra, frames, last}.
    std::vector<uint8_t> table = {0, 0x00, 0, 0, 0, 0, 0, 0,       //
                                  0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0,  // 256 bytes, 1024 frames
                                  0, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}; // frames -1
    SeekResult r;
    // The broken second entry does no harm to a target that the first one covers: the walk starts
    // at 0, there is no pre-roll, and 500 frames are left to skip.
    ASSERT_TRUE(SeekLookup(table.data(), table.size(), 500, 5000, r));
    EXPECT_EQ(r.mSkip, 500);
    EXPECT_FALSE(SeekLookup(table.data(), table.size(), 1500, 5000, r)); // a negative frame count ends it
    EXPECT_FALSE(SeekLookup(table.data(), table.size() - 1, 1500, 5000, r));
    EXPECT_FALSE(SeekLookup(nullptr, 0, 0, 5000, r));
    // From here one byte at a time is spoiled and then put back, with target 500, which worked
    // above, so a refusal comes from that byte alone.
    table[0] = 1;
    EXPECT_FALSE(SeekLookup(table.data(), table.size(), 500, 5000, r));
    table[0] = 0;
    table[1] = 0x20; // no such layout
    EXPECT_FALSE(SeekLookup(table.data(), table.size(), 500, 5000, r));
    table[1] = 0x00;
    // Byte 15 is the low byte of the first entry's extra word: 8 for the header, 4 for the byte
    // count, then the word's last byte.
    table[15] = 2; // extra data but no extra area
    EXPECT_FALSE(SeekLookup(table.data(), table.size(), 500, 5000, r));
}
