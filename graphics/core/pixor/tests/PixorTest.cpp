/*
 * Tests the parts beneath the codecs: the registries, the GIF block and code-table helpers, the
 * stream callbacks and the image size limits. Most GIF tests wrap a few bytes in a Bytes stream
 * and call a helper directly, so each length byte and return value can be followed by hand. A
 * decoder made with GIFNewDecoder is given back with GIFFreeDecoder.
 */
#include "PixorTestSupport.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/GIFDecoder.h"
#include "graphics/core/pixor/PixorStream.h"
#include "graphics/core/pixor/PixorTypes.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PixorTest::Bytes;

// Follows the mNext links from the head, so the result shows order as well as content; a null
// registry gives an empty list.
std::vector<uint32_t> Formats(const Pixor::CodecDescriptor* registry)
{
    std::vector<uint32_t> formats;
    for (; registry; registry = registry->mNext)
        formats.push_back(registry->mFormatId);
    return formats;
}

} // namespace

TEST(PixorTest, RegistriesListEachCodecOnceNewestFirst)
{
    Pixor::RegisterBuiltInCodecs();
    Pixor::RegisterBuiltInCodecs();
    // Registering PNG again must neither add a second entry nor move it to the front.
    Pixor::RegisterPNGReader(); // as the text library does on its own
    const std::vector<uint32_t> expected = {7, 4, 2, 6}; // GIF, PNG, JPEG, TGA
    EXPECT_EQ(Formats(Pixor::GetReaderRegistry()), expected);
    EXPECT_EQ(Formats(Pixor::GetWriterRegistry()), expected);
    const Pixor::CodecDescriptor* png = Pixor::FindCodec(Pixor::GetReaderRegistry(), Pixor::kFormatPNG);
    ASSERT_NE(png, nullptr);
    ASSERT_NE(Pixor::FindReaderCodecByExtension("PNG"), nullptr);
    EXPECT_EQ(Pixor::FindReaderCodecByExtension("PNG")->mFormatId, Pixor::kFormatPNG);
    EXPECT_EQ(Pixor::FindCodec(Pixor::GetWriterRegistry(), 5), nullptr);
}

TEST(PixorTest, SkipSubBlocksStopsAfterTheZeroLength)
{
    Bytes data({3, 'a', 'b', 'c', 0, 9});
    EXPECT_EQ(Pixor::GIFSkipSubBlocks(data.stream), 1);
    // Three data bytes, their length byte and the zero make 5; the 9 after them is left for the
    // next reader.
    EXPECT_EQ(Pixor::StreamTell(data.stream), 5);

    Bytes truncated({3, 'a', 'b', 'c', 2, 'd'});
    EXPECT_EQ(Pixor::GIFSkipSubBlocks(truncated.stream), 0);
    Bytes empty({});
    EXPECT_EQ(Pixor::GIFSkipSubBlocks(empty.stream), 0);
}

TEST(PixorTest, ReadSubBlockGivesTheBlockOrNullAtTheEnd)
{
    Bytes data({2, 'x', 'y', 0, 4, 'z'});
    Pixor::GIFDecoder* decoder = Pixor::GIFNewDecoder(data.stream);
    const uint8_t* block = nullptr;
    // The block starts with its length byte, so the data begins at index 1.
    ASSERT_EQ(Pixor::GIFReadSubBlock(decoder, &block), 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[1], 'x');
    EXPECT_EQ(block[2], 'y');
    ASSERT_EQ(Pixor::GIFReadSubBlock(decoder, &block), 1);
    // The zero-length block is a success with a null pointer, which tells the normal end of the
    // data from the failure below, where the call returns 0.
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(Pixor::GIFReadSubBlock(decoder, &block), 0); // 4 bytes announced, 1 there
    EXPECT_EQ(Pixor::GIFFreeDecoder(decoder), 1);
    EXPECT_EQ(Pixor::GIFFreeDecoder(nullptr), 0);
}

TEST(PixorTest, InitDecoderSetsTheCodesForTheMinimumCodeSize)
{
    Bytes data({8});
    Pixor::GIFDecoder* decoder = Pixor::GIFNewDecoder(data.stream);
    // Dirties the last entry, so the loop below can tell whether the reset reaches the end of the
    // table.
    decoder->mPrefix[4095] = 7;
    ASSERT_EQ(Pixor::GIFInitDecoder(decoder), 1);
    // A minimum size of 8 gives clear code 1 << 8 = 256, with end and next code right after it.
    // Codes start one bit wider, at 9 bits, so the limit is 1 << 9 = 512.
    EXPECT_EQ(decoder->mClearCode, 256);
    EXPECT_EQ(decoder->mEndCode, 257);
    EXPECT_EQ(decoder->mNextCode, 258);
    EXPECT_EQ(decoder->mCodeSize, 9);
    EXPECT_EQ(decoder->mCodeLimit, 512);
    EXPECT_EQ(decoder->mPreviousCode, 4098);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(decoder->mPrefix[i], 4098) << i; // the last entry as well
    Pixor::GIFFreeDecoder(decoder);

    const std::pair<uint8_t, int> sizes[] = {{2, 1}, {1, 0}, {0, 0}, {9, 0}, {12, 0}, {255, 0}};
    for (const auto& [size, result] : sizes)
    {
        Bytes one({size});
        Pixor::GIFDecoder* d = Pixor::GIFNewDecoder(one.stream);
        EXPECT_EQ(Pixor::GIFInitDecoder(d), result) << int(size);
        if (result == 0)
        {
            // A refused size must leave the clear code unset.
            EXPECT_EQ(d->mClearCode, 0) << int(size);
        }
        Pixor::GIFFreeDecoder(d);
    }
    Bytes none({});
    Pixor::GIFDecoder* d = Pixor::GIFNewDecoder(none.stream);
    EXPECT_EQ(Pixor::GIFInitDecoder(d), 0);
    Pixor::GIFFreeDecoder(d);
}

TEST(PixorTest, FirstCharacterFollowsPrefixesWithinTheTable)
{
    std::vector<uint16_t> prefix(4096, 4098);
    prefix[258] = 65; // 'A': the chain ends at or below the clear code
    prefix[260] = 258;
    prefix[261] = 4098; // "no prefix": outside the table
    prefix[262] = 263;
    prefix[263] = 262; // a loop, as only damaged data makes
    // A code below the clear code is its own character, so 200 gives 200, while the clear code
    // itself gives 0. Code 260 goes to 258 and then to 65.
    EXPECT_EQ(Pixor::GIFFirstCharacter(200, 256, prefix.data()), 200);
    EXPECT_EQ(Pixor::GIFFirstCharacter(256, 256, prefix.data()), 0);
    EXPECT_EQ(Pixor::GIFFirstCharacter(260, 256, prefix.data()), 65);
    EXPECT_EQ(Pixor::GIFFirstCharacter(261, 256, prefix.data()), -1);
    // 262 and 263 point at each other, so the walk needs a bound on its steps or it would never
    // return.
    EXPECT_EQ(Pixor::GIFFirstCharacter(262, 256, prefix.data()), -1);
    EXPECT_EQ(Pixor::GIFFirstCharacter(4096, 256, prefix.data()), -1);
    EXPECT_EQ(Pixor::GIFFirstCharacter(4095, 256, prefix.data()), -1);
}

TEST(PixorTest, StreamCallbacks)
{
    Bytes data({1, 2, 3});
    uint8_t buffer[4] = {};
    EXPECT_EQ(Pixor::StreamRead(data.stream, buffer, -1), 0);
    // The refused negative count has not moved the position, so all three bytes are still there;
    // asking for four gives a short count.
    EXPECT_EQ(Pixor::StreamRead(data.stream, buffer, 4), 3);
    EXPECT_TRUE(Pixor::StreamSeek(data.stream, 1));
    EXPECT_EQ(Pixor::StreamTell(data.stream), 1);
    EXPECT_FALSE(Pixor::StreamSeek(data.stream, -1));
}

TEST(PixorTest, ImageSizeLimits)
{
    // Two limits apply together: each side from 1 to 16384, and at most 256 MiB of pixels. 16384 *
    // 4096 * 4 bytes is exactly that, and one more row adds 64 KiB. 16385 x 1 is tiny and still
    // refused for its side.
    const struct
    {
        int64_t width, height;
        int32_t bits;
        bool allowed;
    } cases[] = {
        {16384, 4096, 32, true},   // 256 MiB exactly
        {16384, 4097, 32, false},  // one row more
        {16384, 16384, 8, true},   // 256 MiB of indices
        {16385, 1, 8, false},      // a side above 16384
        {1, 16385, 8, false},
        {0, 10, 32, false},
        {10, -1, 32, false},
        {100, 100, 48, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pixor::ImageSizeAllowed(c.width, c.height, c.bits), c.allowed) << c.width << "x" << c.height;
}
