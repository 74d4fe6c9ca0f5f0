/*
 * Checks the TGA codec against three references: headers and pixels built by hand, files made by
 * PIL, and files it wrote itself that PIL then decodes. Header supplies the fixed 18 bytes, and
 * tests append the map and pixel bytes in the order the format stores them. Decoding uses either
 * the explicit codec id or format detection, so the detection scores matter to the round trips as
 * well.
 */
#include "PixorTestSupport.h"

#include "graphics/core/pixor/CodecRegistry.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <random>

using namespace PixorTest;

namespace {

constexpr uint32_t kTGA = Pixor::kPixorCodecTGA;

// An 18-byte header.
std::vector<uint8_t> Header(int mapType, int imageType, int mapFirst, int mapLength, int mapBits, int width, int height,
                            int depth, int descriptor)
{
    // Two-byte fields are stored low byte first: a width of 300 becomes 0x2C, 0x01. The leading 0
    // means no identification field, so whatever follows the header starts at byte 18.
    return {0,
            uint8_t(mapType),
            uint8_t(imageType),
            uint8_t(mapFirst),
            uint8_t(mapFirst >> 8),
            uint8_t(mapLength),
            uint8_t(mapLength >> 8),
            uint8_t(mapBits),
            0,
            0,
            0,
            0,
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8),
            uint8_t(depth),
            uint8_t(descriptor)};
}

} // namespace

TEST(TGACodecTest, DetectionChecksTheHeader)
{
    Pixor::RegisterBuiltInCodecs();
    // The lookup needs the codecs registered first, and its result is used below without a null
    // check.
    const Pixor::CodecDescriptor* tga = Pixor::FindCodec(Pixor::GetReaderRegistry(), kTGA);
    // Plausible headers score 100, unusual but legal ones 60 (a width of 4097, a 300-entry map),
    // and impossible ones 0 (image type 4, depth 12, map type 2).
    const struct
    {
        std::vector<uint8_t> header;
        int32_t score;
    } cases[] = {
        {Header(0, 2, 0, 0, 0, 64, 64, 24, 0), 100},
        {Header(0, 2, 0, 0, 0, 4097, 64, 24, 0), 60},
        {Header(1, 1, 0, 300, 24, 64, 64, 8, 0), 60},
        {Header(0, 4, 0, 0, 0, 64, 64, 24, 0), 0},
        {Header(0, 2, 0, 0, 0, 64, 64, 12, 0), 0},
        {Header(2, 2, 0, 0, 0, 64, 64, 24, 0), 0},
    };
    for (const auto& c : cases)
    {
        Bytes data(c.header);
        // The message names the image type and the width, put together again from its two bytes.
        EXPECT_EQ(tga->mDetect(data.stream), c.score) << int(c.header[2]) << " " << int(c.header[12] | c.header[13] << 8);
    }
}

TEST(TGACodecTest, ReadsPILFilesEitherWayUpAndRunLength)
{
    Scratch scratch;
    std::vector<uint8_t> first;
    for (const char* kind : {"tgabottomup", "tgatopdown", "tgarle"})
    {
        const std::string path = scratch.File(std::string(kind) + ".tga");
        ASSERT_TRUE(PilMake(kind, path)) << kind;
        const Decoded image = Decode(ReadFile(path), Pixor::kPixorFormatDetect);
        ASSERT_TRUE(image.ok) << kind;
        EXPECT_EQ(image.pixels, PilDecode(path).bgra) << kind;
        // The order of the kinds matters: the bottom-up file fills first, the top-down file is
        // compared with it, and the last branch is left to the run-length file.
        if (first.empty())
            first = image.pixels;
        else if (std::string(kind) == "tgatopdown")
            EXPECT_EQ(image.pixels, first); // the same picture stored the other way up
        else
            EXPECT_EQ(image.info.mCompressionFlag, 1);
    }
}

TEST(TGACodecTest, SixteenBitPixelsWithAttributeBitsReadOpaque)
{
    // Descriptor 0x21 declares one attribute bit and rows stored from the top.
    std::vector<uint8_t> file = Header(0, 2, 0, 0, 0, 2, 1, 16, 0x21);
    // Low byte first, the pixels are 0x001F and 0x7FE0. Five-bit 31 widens to 255, and alpha must
    // read 255 although both attribute bits are 0.
    file.insert(file.end(), {0x1F, 0x00, 0xE0, 0x7F}); // blue 31 and red+green 31, top bits 0
    const Decoded image = Decode(file, kTGA);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.info.mAlphaBits, 0);
    EXPECT_EQ(image.info.mFileBitsPerPixel, 15);
    EXPECT_EQ(image.pixels, std::vector<uint8_t>({255, 0, 0, 255, 0, 255, 255, 255}));
}

TEST(TGACodecTest, ColourMapsMustEndWithinThePalette)
{
    // First entry plus length may reach 256 but not pass it: 200 + 56 = 256 is accepted, 200 + 57
    // = 257 is refused.
    const struct
    {
        int first, length;
        bool ok;
    } cases[] = {{0, 256, true}, {200, 56, true}, {200, 57, false}, {255, 255, false}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> file = Header(1, 1, c.first, c.length, 24, 2, 1, 8, 0);
        // Map entries are stored blue, green, red, so entry i has blue i and red 9. The entry at
        // first + 1 therefore has blue 1, as checked below.
        for (int i = 0; i < c.length; ++i)
            file.insert(file.end(), {uint8_t(i), uint8_t(i), 9});
        // Pixel values count from palette entry 0, not from the first stored entry. For first =
        // 255 the second index wraps to 0, but that file must be refused anyway.
        file.insert(file.end(), {uint8_t(c.first), uint8_t(c.first + 1)});
        const Decoded image = Decode(file, kTGA);
        EXPECT_EQ(image.ok, c.ok) << c.first << "+" << c.length;
        if (image.ok)
        {
            EXPECT_EQ(image.info.mFirstPaletteEntry, c.first);
            EXPECT_EQ(image.info.mPalette[c.first + 1].mRed, 9);
            EXPECT_EQ(image.info.mPalette[c.first + 1].mBlue, 1);
        }
    }
    // A colour-mapped type without a map: its length field does not make the palette
    // longer than 256 entries.
    std::vector<uint8_t> noMap = Header(0, 1, 0, 300, 24, 2, 1, 8, 0);
    // The pixels follow the header directly, so a reader that skipped 300 map entries would not
    // find them.
    noMap.insert(noMap.end(), {7, 8});
    const Decoded grey = Decode(noMap, kTGA);
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.info.mPaletteCount, 256);
    EXPECT_EQ(grey.pixels, std::vector<uint8_t>({7, 8}));

    // Sides above 16384 are refused before anything is allocated.
    EXPECT_FALSE(Decode(Header(0, 2, 0, 0, 0, 16385, 1, 24, 0), kTGA).ok);
}

TEST(TGACodecTest, RunsOf130PixelsBecomePacketsOf128And2)
{
    // Both the alpha bits and the compression flag have to be set by hand, since BlankInfo leaves
    // them 0.
    Pixor::ImageInfo info = BlankInfo(130, 1, 32);
    info.mAlphaBits = 8;
    info.mCompressionFlag = 1;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 130; ++i)
        pixels.insert(pixels.end(), {1, 2, 3, 4});
    const std::vector<uint8_t> file = Encode(kTGA, {{&info, pixels.data(), 130 * 4}});
    // Each packet is a count byte and one 4-byte pixel, so two packets take 10 bytes after the
    // header.
    ASSERT_EQ(file.size(), 18u + 10u);
    EXPECT_EQ(file[2], 10);  // true colour, run-length
    EXPECT_EQ(file[16], 32); // bits per pixel
    // A run's count byte is 0x80 plus the length less one: 0xFF stands for 128 pixels and 0x81 for
    // 2, together 130.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.end()),
              std::vector<uint8_t>({0xFF, 1, 2, 3, 4, 0x81, 1, 2, 3, 4}));
    EXPECT_EQ(Decode(file, kTGA).pixels, pixels);
}

TEST(TGACodecTest, GreyPaletteWithPartialAlphaIsWrittenColourMapped)
{
    Pixor::ImageInfo info = BlankInfo(4, 1, 8);
    info.mFileBitsPerPixel = 8;
    info.mPaletteCount = 4;
    for (int i = 0; i < 4; ++i)
        info.mPalette[i] = {uint8_t(i * 80), uint8_t(i * 80), uint8_t(i * 80), 255};
    // One entry that is not opaque is enough to keep this grey ramp from being written as a plain
    // grey image.
    info.mPalette[2].mAlpha = 128;
    const uint8_t pixels[4] = {3, 2, 1, 0};
    const std::vector<uint8_t> file = Encode(kTGA, {{&info, pixels, 4}});
    // Stops the test before the fixed offsets below could read past a short or empty file.
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(file[1], 1);  // a colour map
    EXPECT_EQ(file[2], 1);  // colour-mapped
    EXPECT_EQ(file[7], 24); // 24-bit entries: alpha bits 0
    // 18 header bytes, 4 entries of 3 bytes and 4 uncompressed pixels make 34.
    EXPECT_EQ(file.size(), 18u + 4 * 3 + 4);
}

TEST(TGACodecTest, WrittenFilesReadBackInPIL)
{
    Scratch scratch;
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(9);
    struct Case
    {
        const char* name;
        int32_t bits, alphaBits, compression, fileBits;
        bool greyPalette;
    };
    // Cases named rgb hold 32-bit pixels in memory but ask for 24 bits in the file.
    const Case cases[] = {
        {"rgba-rle", 32, 8, 1, 32, false}, {"rgb-raw", 32, 0, 0, 24, false},  {"rgb-rle", 32, 0, 1, 24, false},
        {"mapped", 8, 0, 1, 8, false},     {"grey", 8, 0, 0, 8, true},          {"grey-rle", 8, 0, 1, 8, true},
    };
    for (const Case& c : cases)
    {
        Pixor::ImageInfo info = BlankInfo(37, 9, c.bits);
        info.mAlphaBits = c.alphaBits;
        info.mCompressionFlag = c.compression;
        info.mFileBitsPerPixel = c.fileBits;
        std::vector<uint8_t> pixels(size_t(37 * 9 * c.bits / 8));
        // In each 40-byte cycle the first 20 bytes are equal, which is five identical 32-bit
        // pixels, and the rest are random values 0 to 4. Rows of 148 or 37 bytes do not divide by
        // 40, so runs fall at different places in each row.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i % 40 < 20 ? 77 : random() % 5); // runs and literals
        if (c.bits == 8)
        {
            info.mPaletteCount = 256;
            // The coloured palette's green wraps at 256: entry 100 gets 300 - 256 = 44.
            for (int i = 0; i < 256; ++i)
                info.mPalette[i] = c.greyPalette ? Pixor::PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 255}
                                                 : Pixor::PaletteEntry{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 255};
        }
        const std::vector<uint8_t> file = Encode(kTGA, {{&info, pixels.data(), 37 * c.bits / 8}});
        ASSERT_FALSE(file.empty()) << c.name;
        const std::string path = scratch.File(std::string(c.name) + ".tga");
        WriteFile(path, file);
        // Wrapping the source in a Decoded lets ToBGRA apply the palette, so one expected buffer
        // serves both depths.
        Decoded written;
        written.info = info;
        written.pixels = pixels;
        std::vector<uint8_t> expected = ToBGRA(written);
        // Without alpha bits the source's fourth byte is not kept, and both decoders must report
        // opaque pixels.
        if (!c.alphaBits)
            for (size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
        // PIL comes first because a mistake shared by this writer and reader would still pass the
        // round trip below.
        EXPECT_EQ(PilDecode(path).bgra, expected) << c.name;
        const Decoded back = Decode(file, Pixor::kPixorFormatDetect);
        ASSERT_TRUE(back.ok) << c.name;
        EXPECT_EQ(ToBGRA(back), expected) << c.name;
    }
}
