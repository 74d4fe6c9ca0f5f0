/*
 * Checks the PNG codec in both directions, with pngcheck and PIL as outside judges. PNG loses
 * nothing, so random pixels go through Encode and must come back exactly. Pngcheck writes
 * check.png into the scratch directory, where later PilDecode calls find it, so it has to run
 * first. For files the writer would not produce, the tests patch the bytes of a good file or build
 * one chunk by chunk with AppendChunk and PNGWithText.
 */
#include "PixorTestSupport.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageWriter.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace PixorTest;

namespace {

constexpr uint32_t kPNG = Pixor::kPixorCodecPNG;

// The C++ standard fixes the output of mt19937 for a given seed, so a failing picture comes back
// the same in each run.
std::vector<uint8_t> RandomPixels(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// pngcheck's verdict and listing of a file.
std::string Pngcheck(const Scratch& scratch, const std::vector<uint8_t>& file, const char* options)
{
    WriteFile(scratch.File("check.png"), file);
    std::string output;
    EXPECT_EQ(PixorTest::Run(std::string("pngcheck ") + options + " '" + scratch.File("check.png") + "'", &output), 0)
        << output;
    return output;
}

} // namespace

TEST(PNGCodecTest, DetectionScoresTheSignature)
{
    Pixor::RegisterBuiltInCodecs();
    const Pixor::CodecDescriptor* png = Pixor::FindCodec(Pixor::GetReaderRegistry(), kPNG);
    // Four matching bytes are enough for 50, whether the rest is wrong or absent; the full eight
    // give 100. Data too short for a signature, even empty data, must give a score and not an
    // error.
    const struct
    {
        std::vector<uint8_t> bytes;
        int32_t score;
    } cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 100},
        {{0x89, 'P', 'N', 'G', 0, 0, 0, 0}, 50},
        {{0x89, 'P', 'N', 'G'}, 50},
        {{0x89, 'P', 'N', 'X', 0x0D, 0x0A, 0x1A, 0x0A}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
    {
        Bytes data(c.bytes);
        EXPECT_EQ(png->mDetect(data.stream), c.score) << c.bytes.size();
    }
}

TEST(PNGCodecTest, ReadsWhatPILReads)
{
    Scratch scratch;
    // Buffer and file depth can differ: the 64-bit RGBA file is read into 32 bits a pixel while
    // its file depth stays 64 and its alpha depth 16. The 48-bit file keeps its full samples.
    const struct
    {
        const char* kind;
        int32_t bits;      // of the buffer
        int32_t fileBits;  // in the file
        int32_t palette;   // entries
        int32_t alphaBits;
    } cases[] = {
        {"png16rgba", 32, 64, 0, 16},
        {"png16rgb", 48, 48, 0, 0},
        {"png4grey", 8, 4, 16, 0},
        {"pngpalette", 8, 4, 16, 8}, // PIL packs 16 colours in 4 bits
    };
    for (const auto& c : cases)
    {
        const std::string path = scratch.File(std::string(c.kind) + ".png");
        ASSERT_TRUE(PilMake(c.kind, path)) << c.kind;
        const Decoded image = Decode(ReadFile(path), Pixor::kPixorFormatDetect);
        ASSERT_TRUE(image.ok) << c.kind;
        EXPECT_EQ(image.info.mBitsPerPixel, c.bits) << c.kind;
        EXPECT_EQ(image.info.mFileBitsPerPixel, c.fileBits) << c.kind;
        EXPECT_EQ(image.info.mPaletteCount, c.palette) << c.kind;
        EXPECT_EQ(image.info.mAlphaBits, c.alphaBits) << c.kind;
        const PilImage pil = PilDecode(path);
        ASSERT_EQ(pil.width * pil.height, image.info.mWidth * image.info.mHeight);
        // Samples are stored red, green, blue at two bytes each, against PIL's blue, green, red at
        // one. For pixel 1 and k = 2 (blue), byte 10 is compared with byte 4.
        if (c.bits == 48)
        {
            // Three big-endian 16-bit samples; PIL keeps their high bytes.
            for (size_t i = 0; i < size_t(pil.width * pil.height); ++i)
                for (size_t k = 0; k < 3; ++k)
                    ASSERT_EQ(image.pixels[i * 6 + k * 2], pil.bgra[i * 4 + 2 - k]) << c.kind << " " << i;
            continue;
        }
        EXPECT_EQ(ToBGRA(image), pil.bgra) << c.kind;
    }
    // The 4-bit grey file reads as indices 0..15 over the ramp 0, 17, ..., 255.
    const Decoded grey = Decode(ReadFile(scratch.File("png4grey.png")), kPNG);
    // A maximum of 15 shows that the buffer holds indices; samples scaled to grey levels would
    // reach 255.
    EXPECT_EQ(*std::max_element(grey.pixels.begin(), grey.pixels.end()), 15);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(grey.info.mPalette[i].mRed, 17 * i);
}

TEST(PNGCodecTest, WritesTrueColourAndPaletteFilesThatPILReadsBack)
{
    Scratch scratch;
    const std::vector<uint8_t> pixels = RandomPixels(19 * 11 * 4, 3);
    // With 0 alpha bits the random fourth bytes are still passed in, but must not reach the file:
    // both readers have to give 255 there.
    for (int32_t alphaBits : {8, 0})
    {
        Pixor::ImageInfo info = BlankInfo(19, 11, 32);
        info.mAlphaBits = alphaBits;
        const std::vector<uint8_t> file = Encode(kPNG, {{&info, pixels.data(), 19 * 4}});
        ASSERT_FALSE(file.empty());
        EXPECT_NE(Pngcheck(scratch, file, "-v").find(alphaBits ? "RGB+alpha" : "RGB"), std::string::npos);
        std::vector<uint8_t> expected = pixels;
        if (!alphaBits)
            for (size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
        EXPECT_EQ(PilDecode(scratch.File("check.png")).bgra, expected) << alphaBits;
        EXPECT_EQ(Decode(file, kPNG).pixels, expected);
    }

    // A palette with alpha bits gets a tRNS chunk as long as the palette.
    Pixor::ImageInfo info = BlankInfo(19, 11, 8);
    info.mPaletteCount = 7;
    info.mAlphaBits = 8;
    for (int i = 0; i < 7; ++i)
        info.mPalette[i] = {uint8_t(i * 30), uint8_t(200 - i), uint8_t(i * 9), uint8_t(i * 40)};
    std::vector<uint8_t> indices = RandomPixels(19 * 11, 4);
    // Keeps each index below the palette's seven entries.
    for (auto& i : indices)
        i %= 7;
    const std::vector<uint8_t> file = Encode(kPNG, {{&info, indices.data(), 19}});
    const std::string listing = Pngcheck(scratch, file, "-v");
    EXPECT_NE(listing.find("chunk tRNS at offset"), std::string::npos) << listing;
    EXPECT_NE(listing.find("7 transparency entries"), std::string::npos) << listing;
    // Put together by hand from the writer's input, so ToBGRA gives the expected picture without
    // going through the PNG reader.
    Decoded written;
    written.info = info;
    written.pixels = indices;
    EXPECT_EQ(PilDecode(scratch.File("check.png")).bgra, ToBGRA(written));
}

// A grey PNG has no palette: the sample is the grey level. That equals the index just when entry i
// is grey i. In the reversed palette every entry is grey too, but index 0 means white, so writing
// it as grey would invert the picture.
TEST(PNGCodecTest, GreyPalettesAreWrittenAsGreyOnlyWhenTheyAreTheRamp)
{
    Scratch scratch;
    std::vector<uint8_t> indices = RandomPixels(8 * 8, 5);
    for (bool ramp : {true, false})
    {
        Pixor::ImageInfo info = BlankInfo(8, 8, 8);
        info.mPaletteCount = 256;
        for (int i = 0; i < 256; ++i)
        {
            const uint8_t v = uint8_t(ramp ? i : 255 - i);
            info.mPalette[i] = {v, v, v, 255};
        }
        const std::vector<uint8_t> file = Encode(kPNG, {{&info, indices.data(), 8}});
        const std::string listing = Pngcheck(scratch, file, "-v");
        EXPECT_EQ(listing.find("grayscale") != std::string::npos, ramp) << listing;
        Decoded written;
        written.info = info;
        written.pixels = indices;
        EXPECT_EQ(PilDecode(scratch.File("check.png")).bgra, ToBGRA(written)) << ramp;
    }
}

TEST(PNGCodecTest, CommentsUpTo1023CharactersBecomeATextChunk)
{
    Scratch scratch;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    for (size_t length : {size_t(0), size_t(5), size_t(1023), size_t(1024)})
    {
        Pixor::ImageInfo info = BlankInfo(1, 1, 32);
        // memset adds no terminator; the shorter comments end at a zero that BlankInfo left in the
        // array.
        std::memset(info.mComment, 'c', length);
        info.mDensity = 72.0f;
        const std::vector<uint8_t> file = Encode(kPNG, {{&info, pixel, 4}});
        const std::string text = Pngcheck(scratch, file, "-t");
        // A comment of 1024 characters is left out whole, not cut to 1023, and an empty one makes
        // no chunk.
        const bool written = length >= 1 && length <= 1023;
        EXPECT_EQ(text.find("PIXOR COMMENT:") != std::string::npos, written) << length << text;
        // An empty search string is found in any text, so length 0 looks for five letters instead.
        EXPECT_EQ(text.find(std::string(length ? length : 5, 'c')) != std::string::npos, written) << length;
        const Decoded back = Decode(file, kPNG);
        EXPECT_EQ(std::strlen(back.info.mComment), written ? length : 0);
        // PNG stores whole pixels a metre: 72 / 0.0254 = 2834.6 is written as 2834, which reads
        // back as 71.98, within the 0.02 allowed.
        EXPECT_NEAR(back.info.mDensity, 72.0f, 0.02f); // 2834 pixels a metre
    }
}

TEST(PNGCodecTest, OneImagePerFile)
{
    auto* stream = new Zo::IO::MemoryStream();
    // The test holds its own reference, so the stream outlives the writer, which ends with the
    // inner block before Release.
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    {
        Pixor::ImageWriter writer;
        ASSERT_TRUE(writer.AttachStream(stream));
        ASSERT_TRUE(writer.Open(kPNG, 1));
        Pixor::ImageInfo info = BlankInfo(1, 1, 32);
        const uint8_t pixel[4] = {};
        EXPECT_TRUE(writer.WriteImage(&info, pixel, 4));
        // The second image is refused, yet Close still succeeds: the refusal does not spoil the
        // file already written.
        EXPECT_FALSE(writer.WriteImage(&info, pixel, 4));
        EXPECT_TRUE(writer.Close());
    }
    stream->Release();
}

TEST(PNGCodecTest, DamagedAndOversizedFilesFail)
{
    Pixor::ImageInfo info = BlankInfo(5, 5, 32);
    const std::vector<uint8_t> pixels(100, 7);
    std::vector<uint8_t> file = Encode(kPNG, {{&info, pixels.data(), 20}});
    ASSERT_TRUE(Decode(file, kPNG).ok);
    // The closing IEND chunk takes 12 bytes, so this cut removes it and 18 bytes before it. A cut
    // PNG fails, where a cut JPEG still reads.
    std::vector<uint8_t> truncated(file.begin(), file.end() - 30);
    EXPECT_FALSE(Decode(truncated, kPNG).ok);

    // The header asks for 16385 x 1 pixels (with a valid checksum).
    file[16] = 0;
    file[17] = 0;
    file[18] = 0x40;
    file[19] = 0x01;
    // The signature (8) and the length (4) put the chunk type at offset 12. The checksum covers
    // the type and the 13 header bytes, 17 in all, and is stored at 29, high byte first. Without
    // this update the file would fail for its checksum and not for its width, 0x4001 = 16385.
    const uLong crc = crc32(0, file.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        file[29 + i] = uint8_t(crc >> (24 - 8 * i));
    Scratch scratch;
    EXPECT_NE(Pngcheck(scratch, file, "").find("16385"), std::string::npos) << "pngcheck reads the size";
    const Decoded big = Decode(file, kPNG);
    // The file opens and counts its image; the refusal comes when the image itself is asked for.
    EXPECT_EQ(big.imageCount, 1);
    EXPECT_FALSE(big.ok); // no information block for it
}

namespace {

// The declared length is separate from the data, so a chunk can announce more than it holds. The
// checksum is taken over the bytes really present.
void AppendChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data,
                 uint32_t declaredLength)
{
    for (int i = 0; i < 4; ++i)
        file.push_back(uint8_t(declaredLength >> (24 - 8 * i)));
    // Marked after the length field, because a PNG checksum covers the type and the data but not
    // the length.
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    const uLong crc = crc32(0, file.data() + start, uInt(file.size() - start));
    for (int i = 0; i < 4; ++i)
        file.push_back(uint8_t(crc >> (24 - 8 * i)));
}

// A 1 x 1 grey PNG whose only text chunk holds a comment of textBytes characters, declared
// as declaredLength bytes (the true length when 0); without IDAT and IEND when truncated.
std::vector<uint8_t> PNGWithText(size_t textBytes, uint32_t declaredLength, bool truncated)
{
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Width 1, height 1, 8 bits a sample, colour type 0 (grey), then compression, filter and
    // interlace methods, all 0.
    AppendChunk(file, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}, 13);
    // A tEXt chunk is a keyword, a zero byte and the text, so the data is 8 bytes longer than
    // textBytes.
    std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    text.resize(text.size() + textBytes, 't');
    AppendChunk(file, "tEXt", text, declaredLength ? declaredLength : uint32_t(text.size()));
    if (truncated)
        return file;
    const uint8_t row[2] = {0, 0x80}; // filter byte, one grey sample
    // compress needs room for the worst case; it sets packedSize to the real size, and the buffer
    // is cut to that before it becomes a chunk.
    std::vector<uint8_t> packed(compressBound(2));
    uLongf packedSize = packed.size();
    EXPECT_EQ(compress(packed.data(), &packedSize, row, 2), Z_OK);
    packed.resize(packedSize);
    AppendChunk(file, "IDAT", packed, uint32_t(packed.size()));
    AppendChunk(file, "IEND", {}, 0);
    return file;
}

} // namespace

TEST(PNGCodecTest, ChunksLongerThanEightMiBFailTheFileBeforeTheyAreRead)
{
    // A chunk of 1 MiB is read; one of 9 MiB fails the file at its header, and so does a
    // 54-byte file that declares a text chunk of 0x6F000000 bytes.
    const std::vector<uint8_t> small = PNGWithText(size_t(1) << 20, 0, false);
    const Decoded read = Decode(small, kPNG);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.pixels, std::vector<uint8_t>{0x80});
    // The text is a full MiB, but the comment field takes its first 1023 characters.
    EXPECT_EQ(std::strlen(read.info.mComment), 1023u);

    const std::vector<uint8_t> large = PNGWithText(size_t(9) << 20, 0, false);
    Scratch scratch;
    WriteFile(scratch.File("large.png"), large);
    std::string output;
    // pngcheck accepts the file, so the refusal below comes from the reader's own limit and not
    // from damage.
    EXPECT_EQ(PixorTest::Run("pngcheck -q '" + scratch.File("large.png") + "'", &output), 0) << output;
    const Decoded refused = Decode(large, kPNG);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.imageCount, 0);

    const std::vector<uint8_t> bomb = PNGWithText(1, 0x6F000000, true);
    // 8 signature bytes, 25 for IHDR, and 12 + 9 for the text chunk. The declared length, about
    // 1.7 GiB, is still below PNG's limit of 2^31 - 1, so the number itself is legal.
    ASSERT_EQ(bomb.size(), 54u);
    EXPECT_FALSE(Decode(bomb, kPNG).ok);
}
