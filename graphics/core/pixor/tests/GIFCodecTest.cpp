/*
 * Tests the GIF codec from both ends. Small files are assembled byte by byte with a known screen,
 * so decoding can be compared digit by digit; files from the writer are decoded again or given to
 * gifsicle or PIL, which would expose a mistake shared by our reader and writer. The last two
 * tests keep one ImageReader open over several images, because a screen can depend on earlier
 * images: results must not change with the reading order, and a pass in order must not replay the
 * file for each image.
 */
#include "PixorTestSupport.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageReader.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>

using namespace PixorTest;

namespace {

constexpr uint32_t kGIF = Pixor::kPixorCodecGIF;

// LZW data of 2-bit pixels with a clear code before each, so every code keeps 3 bits:
// minimum code size 2, the sub-blocks and the terminator. extra codes go before the end.
std::vector<uint8_t> PlainLZW(const std::vector<uint8_t>& pixels, const std::vector<int>& extra = {})
{
    // With 2-bit pixels, 4 is the clear code, 5 the end code and 6 the first free one. The clear
    // before each pixel keeps the code table from growing, so the width stays at 3 bits.
    std::vector<int> codes;
    for (uint8_t p : pixels)
    {
        codes.push_back(4);
        codes.push_back(p);
    }
    codes.insert(codes.end(), extra.begin(), extra.end());
    codes.push_back(5);
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes)
    {
        // Codes are packed from the lowest bit up. Two pixels of value 2 give codes 4, 2, 4, 2, 5:
        // the first three make 0x114, so 0x14 goes out and 1 bit stays; the last two bring the
        // rest to 0x55.
        bits |= uint32_t(code) << count;
        count += 3;
        while (count >= 8)
        {
            data.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count)
        data.push_back(uint8_t(bits));
    std::vector<uint8_t> out = {2};
    // A sub-block starts with its length in one byte, so it can hold up to 255 bytes; length 0
    // ends the list.
    for (size_t i = 0; i < data.size(); i += 255)
    {
        const size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out.push_back(0);
    return out;
}

// A 4 x 4 screen with a 4-colour global table (0 black, 1 red, 2 green, 3 blue), background 1.
struct GIFBuilder
{
    // Bytes 6 to 9 are the screen width and height, low byte first, which some tests overwrite. In
    // 0x81 the top bit announces a colour table and the low bits, 1, give 2^(1 + 1) = 4 colours.
    std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x81, 1, 0,
                                  0,   0,   0,   255, 0,   0,   0, 255, 0, 0,   0, 255};
    // Describes the Image added next, so it must be called before it. The disposal code sits above
    // the transparency bit: disposal 1 without a transparent index gives 4. The delay is in
    // hundredths of a second, low byte first.
    void Control(int disposal, int delay, int transparent = -1)
    {
        bytes.insert(bytes.end(), {0x21, 0xF9, 4, uint8_t(disposal << 2 | (transparent >= 0 ? 1 : 0)),
                                   uint8_t(delay), uint8_t(delay >> 8), uint8_t(transparent >= 0 ? transparent : 0), 0});
    }
    // The high bytes of position and size are fixed at 0, so these must stay below 256, and value
    // must be 0 to 3 to fit the 2-bit pixels.
    void Image(int left, int top, int width, int height, uint8_t value, bool localTable = false,
               const std::vector<int>& extra = {})
    {
        bytes.insert(bytes.end(), {',', uint8_t(left), 0, uint8_t(top), 0, uint8_t(width), 0, uint8_t(height), 0,
                                   uint8_t(localTable ? 0x81 : 0)});
        if (localTable)
            bytes.insert(bytes.end(), {9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6});
        const std::vector<uint8_t> data = PlainLZW(std::vector<uint8_t>(size_t(width * height), value), extra);
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    // Adds the trailer to bytes itself, so call it once per builder, after the last image.
    std::vector<uint8_t> Finish()
    {
        bytes.push_back(';');
        return bytes;
    }
};

std::string Screen(const Decoded& d)
{
    std::string s;
    for (uint8_t p : d.pixels)
        s += char('0' + p);
    return s;
}

// The delay field of the first graphic control extension, or -1.
int Delay(const std::vector<uint8_t>& file)
{
    // Searches the raw bytes without parsing blocks. The delay is joined low byte first: 0x70,
    // 0x17 gives 6000. The bound i + 6 keeps the read of i + 5 inside the file.
    for (size_t i = 0; i + 6 < file.size(); ++i)
        if (file[i] == 0x21 && file[i + 1] == 0xF9 && file[i + 2] == 4)
            return file[i + 4] | file[i + 5] << 8;
    return -1;
}

Pixor::ImageInfo PaletteInfo(int32_t width, int32_t height)
{
    Pixor::ImageInfo info = BlankInfo(width, height, 8);
    info.mFileBitsPerPixel = 8;
    info.mPaletteCount = 256;
    // 255 - i differs for each i, so no two entries share a colour and a matching colour proves a
    // matching index.
    for (int i = 0; i < 256; ++i)
        info.mPalette[i] = {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7), 255};
    return info;
}

} // namespace

TEST(GIFCodecTest, EarlierImagesShowOnlyWhenLeftInPlace)
{
    const struct
    {
        int disposal;
        // Read as rows of four, case 1 is 2211, 2211, 1133, 1133: image 0 kept at the top left,
        // image 1 at the bottom right.
        const char* screen; // image 1 as read
    } cases[] = {
        {0, "1111111111331133"}, // image 0 not drawn: the fill index only
        {1, "2211221111331133"}, // left in place (code 4)
        {2, "1111111111331133"}, // restored to the background
    };
    for (const auto& c : cases)
    {
        GIFBuilder gif;
        gif.Control(c.disposal, 0);
        gif.Image(0, 0, 2, 2, 2);
        gif.Control(0, 5);
        gif.Image(3, 3, 2, 2, 3); // partly outside: moved inside to (2, 2)
        // This image follows the one read: it raises the count to 3 but must leave no mark on the
        // screen.
        gif.Image(0, 0, 1, 1, 0);
        const Decoded image1 = Decode(gif.Finish(), kGIF, 1);
        ASSERT_TRUE(image1.ok) << c.disposal;
        EXPECT_EQ(image1.imageCount, 3);
        EXPECT_EQ(Screen(image1), c.screen) << c.disposal;
        EXPECT_EQ(image1.info.mFrameRate, 20.0f); // 100 / delay 5
    }
}

TEST(GIFCodecTest, TransparentIndexFillsTheScreenAndLocalTablesAreNotReported)
{
    GIFBuilder gif;
    // Transparent index 0 replaces background 1 as the fill; the image covers the middle four
    // pixels, so the rows are 0000, 0330, 0330, 0000.
    gif.Control(0, 0, 0);
    gif.Image(1, 1, 2, 2, 3, true);
    const Decoded image = Decode(gif.Finish(), kGIF, 0);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(Screen(image), "0000033003300000");
    EXPECT_EQ(image.info.mAlphaBits, 1);
    EXPECT_EQ(image.info.mPaletteCount, 4);
    EXPECT_EQ(image.info.mPalette[0].mAlpha, 0);
    EXPECT_EQ(image.info.mPalette[1].mRed, 255); // the global colours, not the local ones
    EXPECT_EQ(image.info.mPalette[3].mBlue, 255);
    EXPECT_EQ(image.info.mFrameRate, 15.0f); // no delay
}

TEST(GIFCodecTest, CodesPastTheNextFreeCodeFailThePass)
{
    GIFBuilder good;
    good.Image(0, 0, 2, 1, 2);
    EXPECT_TRUE(Decode(good.Finish(), kGIF).ok);

    // After a clear and one pixel the next free code is 6: 7 points past the table.
    GIFBuilder bad;
    // The image already has its two pixels when 4, 1, 7 arrive, so the decoder has to check the
    // data up to the end code.
    bad.Image(0, 0, 2, 1, 2, false, {4, 1, 7});
    const Decoded image = Decode(bad.Finish(), kGIF);
    EXPECT_EQ(image.imageCount, 1); // counting skips the data
    EXPECT_FALSE(image.ok);
}

TEST(GIFCodecTest, WrittenFilesLoopForeverWithTheirDelaysAsGifsicleShows)
{
    std::mt19937 random(7);
    Pixor::ImageInfo first = PaletteInfo(23, 17);
    first.mFrameRate = 20.0f;
    Pixor::ImageInfo second = PaletteInfo(30, 20);
    // 100 / 0.01 would be 10000 hundredths; the delay stops at 6000, which gifsicle prints as
    // 60.00s.
    second.mFrameRate = 0.01f;
    std::vector<uint8_t> pixels1(23 * 17), pixels2(30 * 20);
    for (auto& p : pixels1)
        p = uint8_t(random());
    for (auto& p : pixels2)
        p = uint8_t(random() % 3);
    const std::vector<uint8_t> file = Encode(kGIF, {{&first, pixels1.data(), 23}, {&second, pixels2.data(), 30}}, 2);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a"); // it carries GIF89a extensions

    Scratch scratch;
    WriteFile(scratch.File("out.gif"), file);
    std::string info;
    ASSERT_EQ(PixorTest::Run("gifsicle --info '" + scratch.File("out.gif") + "'", &info), 0) << info;
    EXPECT_NE(info.find("2 images"), std::string::npos) << info;
    EXPECT_NE(info.find("logical screen 30x20"), std::string::npos) << info; // rewritten for frame 2
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.05s"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 60.00s"), std::string::npos) << info;

    // PIL reads frame 0 with our pixels; on its own screen size the rest is background.
    const PilImage pil = PilDecode(scratch.File("out.gif"));
    ASSERT_EQ(pil.width, 30);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
        {
            const Pixor::PaletteEntry& e = first.mPalette[pixels1[size_t(y * 23 + x)]];
            const uint8_t* p = &pil.bgra[size_t(y * 30 + x) * 4];
            ASSERT_EQ(p[0], e.mBlue) << x << "," << y;
            ASSERT_EQ(p[1], e.mGreen) << x << "," << y;
            ASSERT_EQ(p[2], e.mRed) << x << "," << y;
        }
}

TEST(GIFCodecTest, FrameRatesBecomeDelays)
{
    const struct
    {
        // The delay is 100 / rate as a whole number: 3 gives 33, and 1000 gives 0 but still an
        // extension. A rate of 0 writes no extension unless transparency needs one.
        float rate;
        int delay; // -1: no graphic control extension
    } cases[] = {{20.0f, 5}, {0.01f, 6000}, {3.0f, 33}, {1000.0f, 0}, {0.0f, -1}};
    for (const auto& c : cases)
    {
        Pixor::ImageInfo info = PaletteInfo(2, 2);
        info.mFrameRate = c.rate;
        const uint8_t pixels[4] = {};
        EXPECT_EQ(Delay(Encode(kGIF, {{&info, pixels, 2}})), c.delay) << c.rate;
    }
    // A transparent entry forces the extension; a zero rate then gives the default 10.
    Pixor::ImageInfo info = PaletteInfo(2, 2);
    info.mAlphaBits = 1;
    info.mPalette[9].mAlpha = 10;
    const uint8_t pixels[4] = {9, 1, 2, 3};
    const std::vector<uint8_t> file = Encode(kGIF, {{&info, pixels, 2}});
    EXPECT_EQ(Delay(file), 10);
    const Decoded back = Decode(file, kGIF);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.info.mAlphaBits, 1);
    // GIF marks an index as transparent or not, with no degrees, so alpha 10 comes back as 0.
    EXPECT_EQ(back.info.mPalette[9].mAlpha, 0);
    EXPECT_EQ(back.pixels, std::vector<uint8_t>({9, 1, 2, 3}));
}

TEST(GIFCodecTest, LargeImagesRoundTripThroughPIL)
{
    // 256 colours over 320 x 64 random pixels: the code table fills and clears many times.
    std::mt19937 random(11);
    Pixor::ImageInfo info = PaletteInfo(320, 64);
    std::vector<uint8_t> pixels(320 * 64);
    for (auto& p : pixels)
        p = uint8_t(random());
    // In a run the writer can emit the code it has only just defined, so the reader meets a code
    // equal to its next free one, which is still valid.
    for (size_t i = 0; i < 2000; ++i) // and some long runs
        pixels[i] = 5;
    const std::vector<uint8_t> file = Encode(kGIF, {{&info, pixels.data(), 320}});
    ASSERT_FALSE(file.empty());
    const Decoded back = Decode(file, kGIF);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.pixels, pixels);

    Scratch scratch;
    WriteFile(scratch.File("big.gif"), file);
    const PilImage pil = PilDecode(scratch.File("big.gif"));
    EXPECT_EQ(pil.bgra, ToBGRA(back));
}

TEST(GIFCodecTest, ReadsPILInterlacedFiles)
{
    Scratch scratch;
    ASSERT_TRUE(PilMake("gifinterlaced", scratch.File("i.gif")));
    const std::vector<uint8_t> file = ReadFile(scratch.File("i.gif"));
    const Decoded image = Decode(file, Pixor::kPixorFormatDetect);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.info.mFormatFlag, 1); // interlaced
    const PilImage pil = PilDecode(scratch.File("i.gif"));
    // Interlaced rows are stored in four passes, so rows left in file order would not match PIL's
    // picture.
    EXPECT_EQ(ToBGRA(image), pil.bgra);
}

TEST(GIFCodecTest, OversizedScreensAreRefused)
{
    GIFBuilder gif;
    // Low byte first, 0x01 and 0x40 make 0x4001 = 16385. The image is still counted; it is the
    // decoding that is refused.
    gif.bytes[6] = 0x01; // 16385 wide
    gif.bytes[7] = 0x40;
    gif.Image(0, 0, 1, 1, 1);
    const Decoded image = Decode(gif.Finish(), kGIF);
    EXPECT_EQ(image.imageCount, 1);
    EXPECT_FALSE(image.ok);
}

namespace {

// A read-only stream over bytes that counts the bytes read from it.
class CountingStream final : public Zo::tPlainCounted<Zo::IO::IStream>
{
public:
    explicit CountingStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    uint32_t GetType() override { return 0x434E5453; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagRead; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return uint32_t(mBytes.size()); }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return int32_t(mPosition); }
    // The sums are 64-bit, so a negative offset is caught instead of wrapping. Moving to the very
    // end is allowed, and a refused move leaves the position as it was. A type other than current
    // or end counts from the start.
    bool SetPosition(int32_t offset, int32_t positionType) override
    {
        const int64_t base = positionType == Zo::IO::kPositionTypeCurrent ? int64_t(mPosition)
                             : positionType == Zo::IO::kPositionTypeEnd   ? int64_t(mBytes.size())
                                                                          : 0;
        if (base + offset < 0 || base + offset > int64_t(mBytes.size()))
            return false;
        mPosition = size_t(base + offset);
        return true;
    }
    // This cannot go below zero: SetPosition and Read both keep mPosition between 0 and the size.
    uint32_t GetAvailable() override { return uint32_t(mBytes.size() - mPosition); }
    uint32_t Read(void* data, uint32_t size) override
    {
        const size_t n = std::min<size_t>(size, mBytes.size() - mPosition);
        std::memcpy(data, mBytes.data() + mPosition, n);
        mPosition += n;
        // Counts bytes delivered, not requested, and a range read twice counts twice.
        mRead += n;
        return uint32_t(n);
    }
    bool Flush() override { return true; }
    bool Write(const void*, uint32_t) override { return false; }
    size_t BytesRead() const { return mRead; }

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
    size_t mRead = 0;
};

// Reads image index of an open reader as digits, or "failed".
std::string ReadScreen(Pixor::ImageReader& reader, int32_t index)
{
    Pixor::ImageInfo* info = reader.ReadInfo(index);
    if (!info)
        return "no information";
    // Filled with 0xCD so that a pixel the reader leaves unwritten shows up as something other
    // than a digit.
    std::vector<uint8_t> pixels(size_t(info->mWidth) * size_t(info->mHeight), 0xCD);
    const bool ok = reader.ReadImage(info, pixels.data(), info->mWidth);
    // Freed before ok is looked at, so the failure path releases it as well.
    reader.FreeInfo(info);
    if (!ok)
        return "failed";
    std::string s;
    for (uint8_t p : pixels)
        s += char('0' + p);
    return s;
}

} // namespace

TEST(GIFCodecTest, ImagesReadInAnyOrderThroughOneReaderShowTheirScreens)
{
    // The three images of EarlierImagesShowOnlyWhenLeftInPlace, read forwards, backwards and
    // again: each shows what it shows read alone.
    const struct
    {
        int disposal;
        // Image 1 has disposal 0, so image 2 is shown without it: in case 1 that gives 0211, 2211,
        // 1111, 1111, one new pixel over the kept square.
        const char* screens[3];
    } cases[] = {
        {0, {"2211221111111111", "1111111111331133", "0111111111111111"}},
        {1, {"2211221111111111", "2211221111331133", "0211221111111111"}},
        {2, {"2211221111111111", "1111111111331133", "0111111111111111"}},
    };
    Pixor::RegisterBuiltInCodecs();
    for (const auto& c : cases)
    {
        GIFBuilder gif;
        gif.Control(c.disposal, 0);
        gif.Image(0, 0, 2, 2, 2);
        gif.Control(0, 5);
        gif.Image(3, 3, 2, 2, 3);
        gif.Image(0, 0, 1, 1, 0);
        Bytes data(gif.Finish());
        Pixor::ImageReader reader;
        int32_t count = 0;
        ASSERT_TRUE(reader.AttachStream(data.stream) && reader.Open(kGIF, &count));
        ASSERT_EQ(count, 3);
        // The order has steps forward and back, a jump over image 1 and a repeat, so a screen
        // wrongly kept from the previous read would show.
        for (int32_t index : {0, 1, 2, 1, 0, 2, 2})
            EXPECT_EQ(ReadScreen(reader, index), c.screens[index]) << c.disposal << " image " << index;
    }
}

TEST(GIFCodecTest, ReadingEveryImageInOrderReadsTheFileAFewTimesNotOncePerImage)
{
    // 10,000 one-pixel images on a one-pixel screen, image i of colour i % 4, each left in
    // place. Counting, the information blocks and the images are a walk each over the file.
    GIFBuilder gif;
    gif.bytes[6] = 1;
    gif.bytes[8] = 1;
    constexpr int32_t kImages = 10000;
    for (int32_t i = 0; i < kImages; ++i)
    {
        gif.Control(1, 0);
        gif.Image(0, 0, 1, 1, uint8_t(i % 4));
    }
    const std::vector<uint8_t> file = gif.Finish();
    Pixor::RegisterBuiltInCodecs();
    auto* stream = new CountingStream(file);
    // The test's own reference keeps the stream alive after the reader is gone, so BytesRead can
    // still be asked.
    stream->AddRef();
    {
        Pixor::ImageReader reader;
        int32_t count = 0;
        ASSERT_TRUE(reader.AttachStream(stream) && reader.Open(kGIF, &count));
        ASSERT_EQ(count, kImages);
        int32_t wrong = 0;
        for (int32_t i = 0; i < kImages; ++i)
            wrong += ReadScreen(reader, i) != std::string(1, char('0' + i % 4));
        EXPECT_EQ(wrong, 0);
    }
    // The file is 25 + 10,000 * 23 + 1 = 230,026 bytes, so the limit is 921,104. Replaying the
    // earlier images for each one would read about 5,000 times the file.
    EXPECT_LT(stream->BytesRead(), 4 * file.size() + 1000) << "a file of " << file.size() << " bytes";
    stream->Release();
}
