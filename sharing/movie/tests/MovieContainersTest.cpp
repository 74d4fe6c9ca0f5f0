/*
 * Checks the VP6 and AVI chunk splitters and header readers on byte images built in memory. The
 * helpers write size fields separately from the payload, so a test can make chunks that are cut
 * short, oversized or impossible. A splitter answers ready with a length to advance by, need more,
 * or end; SplitAvi repeats that step over a whole file and keeps the results for comparison. The
 * header tests damage one field at a time and expect a result without video.
 */
#include "sharing/movie/AviContainer.h"
#include "sharing/movie/Vp6Container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Movie;
using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the host's byte order, as RIFF wants it: 5000 (0x1388)
// becomes 88 13 00 00.
void Put32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies exactly four characters and no terminator, so the code must be at least four long.
void PutCode(Bytes& out, const char* code)
{
    out.insert(out.end(), code, code + 4);
}

// A VP6 chunk whose size field says size (the bytes that follow are payloadBytes zeros).
Bytes Vp6Chunk(const char* tag, uint32_t size, uint32_t payloadBytes)
{
    Bytes out;
    PutCode(out, tag);
    Put32(out, size);
    // The size field counts the 8-byte header too, so a whole chunk has size == payloadBytes + 8;
    // other pairs give partial or impossible chunks.
    out.resize(out.size() + payloadBytes);
    return out;
}

// Builds a 32-byte chunk, 8 of header and 24 of payload, and fills the fields at fixed offsets
// from the chunk start. The two memcpy calls store host byte order, which matches the file's order
// on a little-endian machine.
Bytes MovieHeader(uint16_t width, uint16_t height, uint32_t frames, uint32_t rate, uint16_t scale)
{
    Bytes out = Vp6Chunk("MVhd", 32, 24);
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    std::memcpy(out.data() + 16, &frames, 4);
    std::memcpy(out.data() + 24, &rate, 4);
    out[28] = static_cast<uint8_t>(scale);
    out[29] = static_cast<uint8_t>(scale >> 8);
    return out;
}

struct Vp6SplitCase
{
    const char* name;
    uint32_t sizeField;
    uint32_t buffered;  // bytes after the 8-byte header
    // With 0 here there is no upper limit: the 20-byte chunks are accepted under it.
    uint32_t bufferSize;
    int result;
    // The test presets length to 0xFFFF, so that value means the splitter left it alone while
    // waiting; an impossible size sets it to 0.
    uint32_t length;
};

TEST(Vp6ContainerTest, SplitsChunksAndEndsOnImpossibleSizes)
{
    // The last two rows pin the limit: 4194305 bytes can never fit a buffer of 4194304, so the
    // stream ends, while exactly 4194304 can still arrive and is waited for.
    const Vp6SplitCase cases[] = {
        {"whole chunk", 20, 12, 0, kChunkReady, 20},
        {"more buffered than the chunk", 20, 40, 0, kChunkReady, 20},
        {"partial chunk", 20, 4, 0, kChunkNeedMore, 0xFFFF},
        {"header-only chunk", 8, 0, 0, kChunkReady, 8},
        {"size below the header never advances", 4, 16, 0, kChunkEnd, 0},
        {"size 0", 0, 16, 0, kChunkEnd, 0},
        {"larger than the stream buffer", 4194305, 16, 4194304, kChunkEnd, 0},
        {"as large as the stream buffer waits", 4194304, 16, 4194304, kChunkNeedMore, 0xFFFF},
    };
    for (const Vp6SplitCase& c : cases)
    {
        Bytes chunk = Vp6Chunk("MVi0", c.sizeField, c.buffered);
        ChunkSplitContext context;
        context.mBufferSize = c.bufferSize;
        uint32_t length = 0xFFFF;
        EXPECT_EQ(ParseVp6Chunk(chunk.data(), static_cast<uint32_t>(chunk.size()), context, &length), c.result) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }
    Bytes shortBytes = Vp6Chunk("MVi0", 20, 0);
    uint32_t length = 0;
    // Seven bytes are one short of a header, so the size field cannot be relied on yet and the
    // answer is to wait.
    EXPECT_EQ(ParseVp6Chunk(shortBytes.data(), 7, ChunkSplitContext{}, &length), kChunkNeedMore);
}

TEST(Vp6ContainerTest, AcceptanceCheckAndLimitRecord)
{
    Bytes chunk = Vp6Chunk("MVi0", 16, 8);
    ChunkSplitContext refusing;
    refusing.mAccept = [](const uint8_t*, void*) { return false; };
    uint32_t length = 0;
    // All 16 bytes are there, so only the refusal can cause this answer; a refused chunk reads as
    // need more, not as the end.
    EXPECT_EQ(ParseVp6Chunk(chunk.data(), 16, refusing, &length), kChunkNeedMore);

    // The limit record keeps a running total between calls through mpLimit, so it has to outlive
    // them: 16 and 32 stay under 40, and the third chunk brings 48. Ending this way leaves length
    // at 16, where an impossible size would zero it.
    Vp6ChunkLimit limit;
    limit.mByteLimit = 40;
    ChunkSplitContext limited;
    limited.mpLimit = &limit;
    EXPECT_EQ(ParseVp6Chunk(chunk.data(), 16, limited, &length), kChunkReady);
    EXPECT_EQ(ParseVp6Chunk(chunk.data(), 16, limited, &length), kChunkReady);
    EXPECT_EQ(ParseVp6Chunk(chunk.data(), 16, limited, &length), kChunkEnd);  // 48 >= 40
    EXPECT_EQ(length, 16u);

    // A fresh record starts its own count, and 16 is far below 1000, so this end can come only
    // from the tag.
    Vp6ChunkLimit byTag;
    byTag.mByteLimit = 1000;
    byTag.mEndTag = FourCC("MVi0");
    limited.mpLimit = &byTag;
    EXPECT_EQ(ParseVp6Chunk(chunk.data(), 16, limited, &length), kChunkEnd);
}

TEST(Vp6ContainerTest, ChunkTests)
{
    // The chunks are bare 8-byte headers, so the tag alone decides. Some tags belong to neither
    // consumer, and the lower-case row shows that case matters.
    const struct
    {
        const char* tag;
        bool video;
        bool audio;
    } cases[] = {{"MVhd", true, false}, {"MV0F", true, false}, {"MPxx", true, false}, {"MAxx", false, false},
                 {"SCAU", false, true}, {"SDxx", false, false}, {"mvhd", false, false}};
    for (const auto& c : cases)
    {
        Bytes chunk = Vp6Chunk(c.tag, 8, 0);
        EXPECT_EQ(IsVp6VideoChunk(chunk.data(), 8), c.video) << c.tag;
        EXPECT_EQ(IsVp6AudioChunk(chunk.data(), 8), c.audio) << c.tag;
    }
}

TEST(Vp6ContainerTest, MovieHeader)
{
    Bytes header = MovieHeader(64, 48, 30, 30000, 2000);
    MovieVideoInfo info = ReadVp6MovieHeader(header.data(), 32);
    EXPECT_EQ(info.mWidth, 64u);
    EXPECT_EQ(info.mHeight, 48u);
    EXPECT_EQ(info.mFrameCount, 30u);
    // 30000 / 2000 = 15 frames a second; rate and scale are a fraction, not a rate by itself.
    EXPECT_DOUBLE_EQ(info.FramesPerSecond(), 15.0);
    EXPECT_TRUE(info.HasVideo());

    // Each row spoils one thing in an otherwise good header. The 29-byte row loses the high byte
    // of the scale, which sits at offset 29. The good fields must come back as zero too, so a
    // caller never sees a half-filled result.
    const struct
    {
        const char* name;
        Bytes bytes;
    } noVideo[] = {
        {"not MVhd", [] { Bytes b = MovieHeader(64, 48, 30, 15, 1); b[3] = 'x'; return b; }()},
        {"scale 0", MovieHeader(64, 48, 30, 15, 0)},
        {"rate 0", MovieHeader(64, 48, 30, 0, 1)},
        {"width 0", MovieHeader(0, 48, 30, 15, 1)},
        {"height 0", MovieHeader(64, 0, 30, 15, 1)},
        {"too short", [] { Bytes b = MovieHeader(64, 48, 30, 15, 1); b.resize(29); return b; }()},
    };
    for (const auto& c : noVideo)
    {
        MovieVideoInfo none = ReadVp6MovieHeader(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_FALSE(none.HasVideo()) << c.name;
        EXPECT_EQ(none.mWidth, 0u) << c.name;
        EXPECT_EQ(none.mHeight, 0u) << c.name;
        EXPECT_EQ(none.mRate, 0u) << c.name;
        EXPECT_EQ(none.FramesPerSecond(), 0.0) << c.name;
    }
}

// A small AVI as capture lays it out, with VP6 frames in its video chunks.
struct AviBuilder
{
    Bytes bytes;
    size_t riffSize = 0;

    // The size is written as given and never corrected later. Headers passes 0 for its lists, so
    // the splitter cannot find the end of the header block from list sizes.
    void List(const char* code, const char* type, uint32_t size)
    {
        PutCode(bytes, code);
        Put32(bytes, size);
        PutCode(bytes, type);
    }
    void Record(const char* code, uint32_t size, uint8_t fill = 0)
    {
        PutCode(bytes, code);
        Put32(bytes, size);
        // Rounds the payload up to an even count while the size field keeps the real one: size 5
        // stores 6 bytes, 14 with the header.
        bytes.insert(bytes.end(), (size + 1) & ~1u, fill);
    }
    static Bytes Headers(uint32_t width, uint32_t height, uint32_t frames, uint32_t rate, uint32_t scale)
    {
        AviBuilder b;
        b.List("RIFF", "AVI ", 0);
        b.List("LIST", "hdrl", 0);
        AviMainHeader main{};
        main.mTotalFrames = frames;
        main.mWidth = width;
        main.mHeight = height;
        b.Struct("avih", main);
        b.List("LIST", "strl", 0);
        AviStreamHeader video{};
        video.mType = FourCC("vids");
        video.mHandler = FourCC("VP62");
        video.mRate = rate;
        video.mScale = scale;
        b.Struct("strh", video);
        // Only the structure size is set here, so the picture size that HeaderParse expects has to
        // come from the avih chunk.
        AviBitmapHeader bitmap{};
        bitmap.mSize = 40;
        b.Struct("strf", bitmap);
        b.List("LIST", "strl", 0);
        AviStreamHeader audio{};
        audio.mType = FourCC("auds");
        b.Struct("strh", audio);
        // 22050 samples a second at 2 bytes each make the 44100 bytes a second.
        AviWaveFormat wave{1, 1, 22050, 44100, 2, 16};
        b.Struct("strf", wave);
        // A chunk of no use to the reader, placed so that it must be skipped on the way to movi.
        b.Record("JUNK", 4);
        b.List("LIST", "movi", 0);
        return b.bytes;
    }
    template <typename T>
    void Struct(const char* code, const T& value)
    {
        // Copies the value's memory as it stands, so T must be trivially copyable and laid out as
        // in the file. No pad byte is added, so its size must be even.
        PutCode(bytes, code);
        Put32(bytes, sizeof(T));
        const auto* at = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), at, at + sizeof(T));
    }
};

struct SplitStep
{
    int result;
    uint32_t length;
    std::string id;
};

// Splits the whole file as the stream would, one chunk after another.
std::vector<SplitStep> SplitAvi(const Bytes& file, uint32_t bufferSize = 0)
{
    std::vector<SplitStep> steps;
    ChunkSplitContext context;
    context.mBufferSize = bufferSize;
    size_t at = 0;
    // The cap keeps a splitter that answers ready with length 0 from looping forever.
    while (steps.size() < 32)
    {
        uint32_t length = 0;
        int result = ParseAviChunk(file.data() + at, static_cast<uint32_t>(file.size() - at), context, &length);
        std::string id = at + 4 <= file.size() ? std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4) : "";
        // Stored before the result is tested, so the last step shows why splitting stopped. Its id
        // is empty when fewer than four bytes remain.
        steps.push_back({result, length, id});
        if (result != kChunkReady)
            break;
        at += length;
    }
    return steps;
}

TEST(AviContainerTest, SplitsHeaderBlockAndStreamChunks)
{
    Bytes file = AviBuilder::Headers(64, 48, 3, 15, 1);
    const size_t headerBytes = file.size();
    AviBuilder movi{file};
    movi.Record("00dc", 5, 0xAB);  // odd: its pad byte belongs to it
    movi.Record("00dc", 0);        // empty: the previous picture repeats
    movi.Record("01wb", 4);
    movi.Record("00pc", 2);
    movi.Record("00db", 6);
    movi.Record("idx1", 16);
    std::vector<SplitStep> steps = SplitAvi(movi.bytes);
    const std::vector<SplitStep> expected = {
        {kChunkReady, static_cast<uint32_t>(headerBytes), "RIFF"},
        {kChunkReady, 14, "00dc"},
        {kChunkReady, 8, "00dc"},
        {kChunkReady, 12, "01wb"},
        {kChunkReady, 10, "00pc"},
        {kChunkReady, 14, "00db"},
        {kChunkEnd, 0, "idx1"},
    };
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_EQ(steps[i].result, expected[i].result) << i;
        EXPECT_EQ(steps[i].length, expected[i].length) << i;
        EXPECT_EQ(steps[i].id, expected[i].id) << i;
    }
    // The offsets below add up the lengths above: after the header block the chunks start at 0,
    // 14, 22 (01wb), 34 (00pc) and 44 (00db). The header block itself counts as a video chunk.
    const uint8_t* header = movi.bytes.data();
    EXPECT_TRUE(IsAviVideoChunk(header, 12));
    EXPECT_TRUE(IsAviVideoChunk(header + headerBytes, 14));
    EXPECT_FALSE(IsAviAudioChunk(header + headerBytes, 14));
    EXPECT_TRUE(IsAviAudioChunk(header + headerBytes + 22, 12));
    EXPECT_FALSE(IsAviVideoChunk(header + headerBytes + 34, 10));  // "pc" goes to no consumer
    EXPECT_FALSE(IsAviAudioChunk(header + headerBytes + 34, 10));
    EXPECT_TRUE(IsAviVideoChunk(header + headerBytes + 44, 14));
}

TEST(AviContainerTest, EndsWithoutIndexOrOnOversizedChunk)
{
    AviBuilder noIndex{AviBuilder::Headers(64, 48, 1, 15, 1)};
    noIndex.Record("00dc", 6);
    std::vector<SplitStep> steps = SplitAvi(noIndex.bytes);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].result, kChunkNeedMore);  // the stream simply runs out

    AviBuilder oversized{AviBuilder::Headers(64, 48, 1, 15, 1)};
    PutCode(oversized.bytes, "00dc");
    Put32(oversized.bytes, 5000);
    oversized.bytes.resize(oversized.bytes.size() + 100);
    // The chunk claims 5000 bytes with 100 present. It can never fit in 4096, so that ends the
    // stream; 8192 has room, so the splitter waits for the rest.
    steps = SplitAvi(oversized.bytes, 4096);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].result, kChunkEnd);
    steps = SplitAvi(oversized.bytes, 8192);
    EXPECT_EQ(steps.back().result, kChunkNeedMore);

    // A header block that cannot fit the buffer ends too.
    Bytes header = AviBuilder::Headers(64, 48, 1, 15, 1);
    // Dropping the last four bytes removes the movi type, so the block is incomplete. Waiting
    // would be pointless with a 64-byte buffer that is already too small.
    steps = SplitAvi(Bytes(header.begin(), header.end() - 4), 64);
    EXPECT_EQ(steps.back().result, kChunkEnd);
}

TEST(AviContainerTest, HeaderParse)
{
    Bytes header = AviBuilder::Headers(640, 480, 30, 30000, 1001);
    AviHeaders headers;
    MovieVideoInfo info;
    ASSERT_TRUE(ParseAviHeader(header.data(), static_cast<uint32_t>(header.size()), &headers, &info));
    EXPECT_EQ(info.mWidth, 640u);
    EXPECT_EQ(info.mHeight, 480u);
    EXPECT_EQ(info.mFrameCount, 30u);
    EXPECT_NEAR(info.FramesPerSecond(), 29.97, 0.001);
    EXPECT_EQ(headers.mVideo.mHandler, FourCC("VP62"));
    EXPECT_TRUE(headers.mHasAudioStream);
    EXPECT_EQ(headers.mWave.mSamplesPerSec, 22050u);
    EXPECT_EQ(headers.mBitmap.mSize, 40u);

    // Cuts of 1 and 4 damage just the closing movi type and the others reach further back, yet
    // each must fail: the block counts only when complete.
    for (uint32_t cut : {1u, 4u, 60u, 120u})
        EXPECT_FALSE(ParseAviHeader(header.data(), static_cast<uint32_t>(header.size() - cut), &headers, &info)) << cut;

    const struct
    {
        const char* name;
        Bytes bytes;
    } noVideo[] = {{"scale 0", AviBuilder::Headers(640, 480, 30, 15, 0)},
                   {"width 0", AviBuilder::Headers(0, 480, 30, 15, 1)},
                   {"height 0", AviBuilder::Headers(640, 0, 30, 15, 1)}};
    for (const auto& c : noVideo)
    {
        // Parsing succeeds here although there is no video: the return value speaks for the
        // layout, HasVideo for usable numbers. Scale 0 must give a rate of 0, not a division by
        // zero.
        ASSERT_TRUE(ParseAviHeader(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &headers, &info)) << c.name;
        EXPECT_FALSE(info.HasVideo()) << c.name;
        EXPECT_EQ(info.FramesPerSecond(), 0.0) << c.name;
    }
}

} // namespace
