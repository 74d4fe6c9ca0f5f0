/*
 * Checks the image codec against stored records built by hand, in both directions. A record is
 * five big-endian words (version, width, height, format, data size), then the pixel bytes, then
 * one more word for pitched images. Reads take such bytes through a memory stream into an image
 * that already holds data, so a failed read can be told from a partial one; writes go to a growing
 * stream whose bytes are compared with the expected record. Images are reference counted: each
 * test takes a reference after creation and releases it at the end.
 */
#include "graphics/core/textures/ImageDataCodec.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the high byte first, whatever the host's byte order: 0x01020304 goes out as 1, 2, 3, 4.
void PutU32(Bytes& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A stored record: header, size pixel bytes (0, 1, 2, ...) and an optional pitch.
Bytes Record(uint32_t version, uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t pixels,
             const uint32_t* pitch = nullptr)
{
    Bytes b;
    for (uint32_t v : {version, width, height, format, size})
        PutU32(b, v);
    // The loop runs to pixels while the header holds size, so a record can announce more data than
    // it carries. Byte i is i * 7 + 1 cut to eight bits: 1, 8, 15, 22 and so on.
    for (uint32_t i = 0; i < pixels; ++i)
        b.push_back(uint8_t(i * 7 + 1));
    if (pitch)
        PutU32(b, *pitch);
    return b;
}

struct cInput
{
    // The stream is given the address of the member vector, not of the parameter, so mBytes has to
    // stay declared before mStream: members are initialised in declaration order.
    explicit cInput(Bytes bytes) : mBytes(std::move(bytes)), mStream(mBytes.data(), uint32_t(mBytes.size()), true, false) {}
    Bytes mBytes;
    Zo::IO::MemoryStream mStream;
};

// Returns whatever the writer left in the stream, also after a failure, so callers can check that
// a refused write produced no bytes.
Bytes Written(uint32_t writer, const cImageData& image, bool* ok = nullptr)
{
    Zo::IO::MemoryStream out;
    // The stream is made without a buffer, so it has to be allowed to grow.
    out.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const bool written = cImageDataCodec::Get().WriteImageData(writer, image, &out);
    if (ok)
        *ok = written;
    const auto* data = static_cast<const uint8_t*>(out.GetData());
    return data ? Bytes(data, data + out.GetSize()) : Bytes{};
}

// An image that already holds data, to show what a failed read keeps.
cImageData* Filled(bool pitched)
{
    // The caller owns the one reference taken here. The values differ, field by field, from those
    // in the failing records, so a single field overwritten by a failed read shows up in
    // ExpectUnchanged.
    auto* image = new cImageData(5, pitched);
    image->AddRef();
    image->mWidth = 2;
    image->mHeight = 3;
    image->mPixels = {9, 8, 7};
    image->mExtraWord = 44;
    return image;
}

void ExpectUnchanged(const cImageData& image)
{
    EXPECT_EQ(image.mWidth, 2u);
    EXPECT_EQ(image.mHeight, 3u);
    EXPECT_EQ(image.mFormat, 5);
    EXPECT_EQ(image.mPixels, (Bytes{9, 8, 7}));
    EXPECT_EQ(image.mExtraWord, 44u);
}

TEST(ImageDataCodecTest, FailedReadsLeaveTheImageAsItWas)
{
    const uint32_t pitch = 4;
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool pitched;
        // Counts the bytes consumed, because a failed read restores the image but does not rewind
        // the stream.
        uint32_t positionAfter;
    };
    // The positions follow the record: 4 after the version, 20 after the five header words, 28
    // after 8 pixel bytes. A header of 10 bytes is used up to its end, and a pitch with one byte
    // missing leaves 20 + 8 + 3 = 31.
    const Case cases[] = {
        {"version 1, refused before anything else", Record(1, 4, 4, 1, 2, 2), false, 4},
        {"size past the stream, nothing read", Record(0, 4, 4, 1, 0x7FFFFFFF, 8), false, 20},
        {"size one past the stream", Record(0, 4, 4, 1, 9, 8), false, 20},
        {"size above 256 MiB", Record(0, 4, 4, 1, (256u << 20) + 1, 8), false, 20},
        {"header cut short", Bytes{0, 0, 0, 0, 0, 0, 0, 4, 0, 0}, false, 10},
        {"pitch missing", Record(0, 1, 2, 0, 8, 8), true, 28},
        {"pitch cut short", [&] { Bytes b = Record(0, 1, 2, 0, 8, 8, &pitch); b.pop_back(); return b; }(), true, 31},
    };
    for (const Case& c : cases)
    {
        cInput in(c.bytes);
        cImageData* image = Filled(c.pitched);
        EXPECT_FALSE(cImageDataCodec::Get().ReadImageData(&in.mStream, *image)) << c.name;
        ExpectUnchanged(*image);
        EXPECT_EQ(in.mStream.GetPosition(0), int32_t(c.positionAfter)) << c.name;
        image->Release();
    }
}

TEST(ImageDataCodecTest, ReadTakesFieldsPixelsAndPitch)
{
    // Four different bytes, so a swapped byte order would give another value.
    const uint32_t pitch = 0x01020304;
    // The format word is unsigned in the record but signed in the image, so 0xFFFFFFFF has to come
    // back as -1.
    cInput in(Record(0, 3, 2, 0xFFFFFFFF, 6, 6, &pitch));
    cImageData* image = Filled(true);
    ASSERT_TRUE(cImageDataCodec::Get().ReadImageData(&in.mStream, *image));
    EXPECT_EQ(image->mWidth, 3u);
    EXPECT_EQ(image->mHeight, 2u);
    EXPECT_EQ(image->mFormat, -1);
    EXPECT_EQ(image->mPixels, (Bytes{1, 8, 15, 22, 29, 36}));
    EXPECT_EQ(image->mExtraWord, 0x01020304u);
    uint32_t w = 0, h = 0;
    const uint8_t* pixels = nullptr;
    image->GetImage(w, h, pixels);
    // GetImage hands out a pointer into the image's own storage, which is therefore tied to the
    // image's lifetime.
    EXPECT_EQ(pixels, image->mPixels.data());
    image->Release();

    // A data size of zero is a valid record: the read succeeds and empties the old pixels instead
    // of keeping them.
    cInput empty(Record(0, 0, 0, 1, 0, 0));
    cImageData* blank = Filled(false);
    ASSERT_TRUE(cImageDataCodec::Get().ReadImageData(&empty.mStream, *blank));
    EXPECT_TRUE(blank->mPixels.empty());
    EXPECT_EQ(blank->mExtraWord, 44u) << "unpitched kinds keep no pitch";
    blank->Release();
}

TEST(ImageDataCodecTest, WritersWriteTheSizeOfTheirKind)
{
    auto* plain = new cImageData(1);
    plain->AddRef();
    plain->mWidth = 16;
    plain->mHeight = 8;
    // More bytes than needed: the writer takes 16 x 8 = 128 of the 200, so the size comes from the
    // dimensions and not from the length of the pixel vector.
    plain->mPixels.assign(200, 0xAB);
    const Bytes bytes = Written(3, *plain);
    ASSERT_EQ(bytes.size(), 20u + 128u) << "128 data bytes, no trailing field";
    // With zero pixels, Record gives the bare 20-byte header while its size word still says 128.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 20), Record(0, 16, 8, 1, 128, 0));

    auto* pitched = new cImageData(0, true);
    pitched->AddRef();
    pitched->mWidth = 3;
    pitched->mHeight = 4;
    pitched->mExtraWord = 12;
    pitched->mPixels.assign(48, 0x5A);
    // This writer counts whole rows: pitch 12 x height 4 = 48 bytes. The pitch itself follows the
    // pixels as the last four bytes.
    const Bytes rows = Written(1, *pitched);
    ASSERT_EQ(rows.size(), 20u + 48u + 4u);
    EXPECT_EQ(Bytes(rows.begin(), rows.begin() + 20), Record(0, 3, 4, 0, 48, 0));
    EXPECT_EQ(Bytes(rows.end() - 4, rows.end()), (Bytes{0, 0, 0, 12}));

    // Fewer pixel bytes than the kind writes: nothing is written.
    pitched->mPixels.resize(47);
    bool ok = true;
    EXPECT_TRUE(Written(1, *pitched, &ok).empty());
    EXPECT_FALSE(ok);
    // The image has enough pixels here, so the refusal is due to writer number 7 alone.
    EXPECT_TRUE(Written(7, *plain, &ok).empty());
    EXPECT_FALSE(ok);
    plain->Release();
    pitched->Release();
}

TEST(ImageDataCodecTest, EveryKindRoundTripsByteForByte)
{
    struct Kind
    {
        // Only labels failures; the codec is driven by the writer number and the pitched flag.
        uint32_t type;
        int32_t format;
        uint32_t writer;
        bool pitched;
        uint32_t bytes; // for width 5, height 3, pitch 24
    };
    // Pitched kinds take height x pitch, once (72) or six times (432); the others take width x
    // height x 1, 2, 4 or 6 bytes. Writer 6 appears with formats -1 and 3, and both give 90 bytes.
    const Kind kinds[] = {
        {0x3E421E9, 0, 1, true, 3 * 24},      {0x3E421EA, -1, 2, true, 3 * 24 * 6}, {0x3E421EB, -1, 6, false, 5 * 3 * 6},
        {0x3E421EC, 1, 3, false, 5 * 3},      {0x3E421ED, 2, 5, false, 5 * 3 * 4},  {0x3E421EF, 3, 6, false, 5 * 3 * 6},
        {0x3E421F0, 7, 4, false, 5 * 3 * 2},
    };
    const uint32_t pitch = 24;
    for (const Kind& k : kinds)
    {
        const Bytes stored = Record(0, 5, 3, uint32_t(k.format), k.bytes, k.bytes, k.pitched ? &pitch : nullptr);
        cInput in(stored);
        // The pitched flag is not part of the record, so it has to be set before the read, which
        // depends on it to take the trailing word.
        auto* image = new cImageData(k.format, k.pitched);
        image->AddRef();
        ASSERT_TRUE(cImageDataCodec::Get().ReadImageData(&in.mStream, *image)) << std::hex << k.type;
        EXPECT_EQ(Written(k.writer, *image), stored) << std::hex << k.type;
        image->Release();
    }
}

} // namespace
