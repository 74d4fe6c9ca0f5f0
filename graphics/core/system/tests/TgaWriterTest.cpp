/*
 * Writes small and large pictures with WriteTgaFile and checks them in two ways: byte for byte
 * against files put together by hand, and pixel for pixel through outside readers run in a shell.
 * The hand-made files are a header, optional id and colour map, pixel data and a footer, joined in
 * that order. Refused headers are checked for their error code and for leaving the disk as it was.
 * InitTgaHeader leaves the image type at 0, which the writer refuses, so a test sets the type
 * before it expects a file.
 */
#include "graphics/core/system/TgaWriter.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace GraphicsCore;

namespace {

using Bytes = std::vector<uint8_t>;

// The same name gives the same path within a run, so the tests remove their files before the name
// is used again.
std::string TempPath(const std::string& name)
{
    return Zo::Test::ProcessScratchDirectory() / ("tga_" + name + ".tga");
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A file that can't be opened reads as empty, so a missing file shows up as a failed comparison.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns what the command prints, read in blocks so that zero bytes survive. The redirection is
// added at the end, so in a pipeline it silences only the last command. The exit status isn't
// looked at: a missing tool shows as missing output.
std::string Shell(const std::string& command)
{
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return "no shell";
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The 18-byte header of an image without id or colour map, worked out by hand.
Bytes PlainHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t depth)
{
    // Width and height are stored low byte first: 600 becomes 0x58, 0x02. The closing 32 is the
    // descriptor bit that puts the first row at the top of the picture.
    return {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), depth, 32};
}

// The footer has 26 bytes: eight zeros for two absent file offsets, the 17 characters of the
// signature, and its closing zero.
Bytes Footer()
{
    Bytes footer(8, 0);
    for (char c : std::string("TRUEVISION-XFILE."))
        footer.push_back(uint8_t(c));
    footer.push_back(0);
    return footer;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// In a packet's first byte the high bit marks a run and the low seven bits hold the pixel count
// less one. 0x83 is thus a run of 4 pixels, 0x02 a raw packet of 3, and 0xFF the longest run, 128.
TEST(TgaWriter, RunLengthPacketsOfARow)
{
    struct Case
    {
        const char* name;
        uint8_t type, depth;
        Bytes row;
        Bytes packets;
    };
    Bytes run130, twelve;
    for (int i = 0; i < 130; ++i)
        run130.insert(run130.end(), {1, 2, 3});
    // Pixel size matters to the choice: the one-byte pair 5, 5 before a 7 stays in a raw packet,
    // while an equal 24-bit pair before another pixel becomes a run of 2.
    const Case cases[] = {
        {"four equal 24-bit pixels: one run", 10, 24, {9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7}, {0x83, 9, 8, 7}},
        {"5, 5, 7 in one-byte pixels: one raw packet", 11, 8, {5, 5, 7}, {0x02, 5, 5, 7}},
        {"130 equal pixels: runs of 128 and 2", 10, 24, run130, {0xFF, 1, 2, 3, 0x81, 1, 2, 3}},
        {"raw then run", 11, 8, {1, 2, 3, 3, 3}, {0x01, 1, 2, 0x82, 3}},
        {"a lone last pixel", 11, 8, {4, 4, 4, 9}, {0x82, 4, 0x00, 9}},
        // A raw packet always takes its second pixel, even when a run starts there.
        {"raw packet takes the run's first pixel", 10, 16, {1, 0, 6, 6, 6, 6}, {0x02, 1, 0, 6, 6, 6, 6}},
        {"two pixels left, equal, 16-bit: a run of 2", 10, 16, {1, 0, 2, 0, 6, 6, 6, 6}, {0x01, 1, 0, 2, 0, 0x81, 6, 6}},
        // Equal 24-bit pixels followed by another: only each pixel's own three bytes count.
        {"24-bit pixels equal up to the next one's first byte", 10, 24, {5, 5, 5, 5, 5, 5, 6, 6, 6},
         {0x81, 5, 5, 5, 0x00, 6, 6, 6}},
        // The raw packet takes its second pixel, then the third, which has none after it.
        {"24-bit pixels differing only in their last byte", 10, 24, {1, 2, 3, 1, 2, 4, 1, 2, 4},
         {0x02, 1, 2, 3, 1, 2, 4, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        // The width follows from the row's bytes: the 390 bytes of run130 at 3 bytes a pixel make
        // 130 pixels.
        const uint16_t width = uint16_t(c.row.size() / (c.depth / 8));
        TgaHeader header;
        InitTgaHeader(header, c.row.data(), width, 1, c.depth);
        header.mImageType = c.type;
        const std::string path = TempPath("row");
        ASSERT_EQ(WriteTgaFile(path.c_str(), header), kTgaOk) << c.name;
        // The whole file is compared, so stray bytes between or after the parts fail too.
        EXPECT_EQ(ReadFile(path), Join({PlainHeader(c.type, width, 1, c.depth), c.packets, Footer()})) << c.name;
        std::remove(path.c_str());
    }
}

TEST(TgaWriter, RawImagesAndTheirIdAndColourMap)
{
    const uint8_t pixels[4] = {2, 0, 1, 2};
    // The pointer given to the writer addresses entry 0, although the stored map begins at entry
    // 1. The 0xAA bytes of entry 0 must therefore not turn up in the file.
    const uint8_t map[12] = {0xAA, 0xAA, 0xAA, 10, 20, 30, 40, 50, 60, 70, 80, 90}; // entries 0..3
    TgaHeader header;
    InitTgaHeader(header, pixels, 2, 2, 8);
    header.mImageType = 1;
    header.mColorMapType = 1;
    header.mColorMapFirst = 1;
    header.mColorMapLength = 3;
    header.mColorMapEntrySize = 24;
    header.mColorMap = map;
    // The id is written by its length, without a closing zero.
    header.mIdLength = 2;
    header.mIdData = "hi";
    const std::string path = TempPath("mapped");
    ASSERT_EQ(WriteTgaFile(path.c_str(), header), kTgaOk);
    // The map from its first index: three entries, starting 3 bytes in.
    const Bytes expected = Join({{2, 1, 1, 1, 0, 3, 0, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 32},
                                 {'h', 'i'},
                                 {10, 20, 30, 40, 50, 60, 70, 80, 90},
                                 {2, 0, 1, 2},
                                 Footer()});
    EXPECT_EQ(ReadFile(path), expected);
    std::remove(path.c_str());
}

// Each case starts from the same header and spoils it through its change function. That header is
// written once to a path with no file and once over a good file, so a refusal has to come before
// the target is touched.
TEST(TgaWriter, RefusedHeadersLeaveNoFileAndKeepAnEarlierOne)
{
    const uint8_t pixels[16] = {};
    const uint8_t map[6] = {};
    struct Case
    {
        const char* name;
        int32_t code;
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer.
        void (*change)(TgaHeader&);
    };
    const Case cases[] = {
        {"colour map type 2", kTgaBadColorMapType, [](TgaHeader& h) { h.mColorMapType = 2; }},
        {"image type 4", kTgaUnsupportedImageType, [](TgaHeader& h) { h.mImageType = 4; }},
        {"image type 0", kTgaNoImageType, [](TgaHeader& h) { h.mImageType = 0; }},
        {"mapped without a map", kTgaMissingColorMap, [](TgaHeader& h) { h.mImageType = 9, h.mColorMapType = 0; }},
        {"true colour with a map", kTgaUnexpectedColorMap, [](TgaHeader& h) { h.mColorMapType = 1; }},
        {"map of length 0", kTgaEmptyColorMap,
         [](TgaHeader& h) { h.mImageType = 1, h.mColorMapType = 1, h.mColorMapEntrySize = 24; }},
        {"map entries of 8 bits", kTgaBadColorMapEntrySize,
         [](TgaHeader& h) { h.mImageType = 1, h.mColorMapType = 1, h.mColorMapLength = 2, h.mColorMapEntrySize = 8; }},
        {"width 0", kTgaEmptyImage, [](TgaHeader& h) { h.mWidth = 0; }},
        {"height 0", kTgaEmptyImage, [](TgaHeader& h) { h.mHeight = 0; }},
        {"depth 12", kTgaBadPixelDepth, [](TgaHeader& h) { h.mPixelDepth = 12; }},
        {"mapped 24-bit pixels", kTgaBadPixelDepth,
         [](TgaHeader& h) { h.mImageType = 1, h.mColorMapType = 1, h.mColorMapLength = 2, h.mColorMapEntrySize = 24;
             h.mPixelDepth = 24;
         }},
    };
    const std::string kept = TempPath("kept");
    TgaHeader good;
    InitTgaHeader(good, pixels, 2, 2, 32);
    good.mImageType = 2;
    ASSERT_EQ(WriteTgaFile(kept.c_str(), good), kTgaOk);
    const Bytes before = ReadFile(kept);
    for (const Case& c : cases) {
        TgaHeader header;
        InitTgaHeader(header, pixels, 2, 2, 8);
        header.mImageType = 2;
        // The map pointer is set in every case, yet "mapped without a map" is still refused:
        // mColorMapType decides whether there is a map, not the pointer.
        header.mColorMap = map;
        c.change(header);
        const std::string path = TempPath("refused");
        EXPECT_EQ(WriteTgaFile(path.c_str(), header), c.code) << c.name;
        EXPECT_FALSE(Exists(path)) << c.name;
        EXPECT_EQ(WriteTgaFile(kept.c_str(), header), c.code) << c.name;
        EXPECT_EQ(ReadFile(kept), before) << c.name << ": the earlier file stays whole";
    }
    // The header is the good one from above, so only the path can cause this failure.
    EXPECT_EQ(WriteTgaFile("/nonexistent-folder/x.tga", good), kTgaOpenFailed);
    TgaHeader defaults;
    EXPECT_EQ(InitTgaHeader(defaults, pixels, 2, 2, 32).mImageType, 0);
    EXPECT_EQ(WriteTgaFile(kept.c_str(), defaults), kTgaNoImageType) << "the default type is refused";
    std::remove(kept.c_str());
}

// Every type written reads back, through Pillow and through netpbm's tgatoppm, to the pixels
// given: a 4 x 3 image with runs and raw stretches in its rows.
TEST(TgaWriter, OutsideReadersSeeThePixelsOfEveryType)
{
    // Colours by index: (r, g, b).
    const uint8_t colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {200, 100, 50}, {7, 7, 7}};
    // Read as rows of four, this gives a run then a single pixel (0 0 0 1), different pixels then
    // a pair (2 3 4 4), and a full row of one colour (5 5 5 5).
    const uint8_t index[12] = {0, 0, 0, 1, 2, 3, 4, 4, 5, 5, 5, 5};
    Bytes bgra, bgr, grey, map;
    for (uint8_t i : index) {
        const uint8_t* c = colours[i];
        // The file format stores blue first, so the colours are turned round here while the
        // expected text keeps red first.
        bgra.insert(bgra.end(), {c[2], c[1], c[0], 255});
        bgr.insert(bgr.end(), {c[2], c[1], c[0]});
        grey.push_back(uint8_t(40 * i + 5));
    }
    for (const auto& c : colours)
        map.insert(map.end(), {c[2], c[1], c[0]});
    std::string expectedRgb, expectedGrey;
    for (uint8_t i : index) {
        for (int k = 0; k < 3; ++k)
            expectedRgb += std::to_string(colours[i][k]) + " ";
        // The readers are asked for three channels, so a grey value appears three times: index 3
        // gives "125 125 125 ".
        for (int k = 0; k < 3; ++k)
            expectedGrey += std::to_string(40 * i + 5) + " ";
    }
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3. The remainder by 8 folds both
    // forms together, so 9 and 1 both count as mapped.
    for (uint8_t type : {1, 2, 3, 9, 10, 11}) {
        for (uint8_t depth : {24, 32}) {
            // Depth 32 applies to true colour only. Mapped and grey images always use 8-bit
            // pixels, so a second pass would repeat the first.
            if (type % 8 != 2 && depth == 32)
                continue;
            TgaHeader header;
            const bool mapped = type % 8 == 1, isGrey = type % 8 == 3;
            InitTgaHeader(header, mapped ? index : isGrey ? grey.data() : depth == 32 ? bgra.data() : bgr.data(), 4,
                          3, mapped || isGrey ? 8 : depth);
            header.mImageType = type;
            if (mapped) {
                header.mColorMapType = 1;
                header.mColorMapLength = 6;
                header.mColorMapEntrySize = 24;
                header.mColorMap = map.data();
            }
            const std::string path = TempPath("outside");
            ASSERT_EQ(WriteTgaFile(path.c_str(), header), kTgaOk) << int(type);
            const std::string& expected = isGrey ? expectedGrey : expectedRgb;
            const std::string pillow =
                Shell("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                    "').convert('RGB'); print(' '.join(str(v) for p in im.getdata() for v in p) + ' ')\"");
            // The script ends its text with a space and print adds the newline, hence the extra
            // "\n" here.
            EXPECT_EQ(pillow, expected + "\n") << "type " << int(type) << " depth " << int(depth);
            // tgatoppm writes a P6 image; pnmtoplainpnm prints its samples as text.
            const std::string netpbm = Shell("tgatoppm " + path + " | pnmtoplainpnm | tail -n +4 | tr -s ' \\n' ' '");
            EXPECT_EQ(netpbm, expected) << "type " << int(type) << " depth " << int(depth);
            std::remove(path.c_str());
        }
    }
}

// A picture far larger than the writer's buffer (bands of one colour, stretches of noise and
// runs longer than a packet in every row), read back through Pillow to the same pixels.
TEST(TgaWriter, ALargePictureReadsBackWhole)
{
    // Both sides exceed 255, so the high bytes of width and height count as well.
    constexpr uint16_t kWidth = 600, kHeight = 400;
    Bytes bgra(size_t(kWidth) * kHeight * 4), bgr, rgba;
    // The fixed seed and the wrapping 32-bit arithmetic make the same noise on each run, so a
    // failure can be repeated.
    uint32_t state = 12345;
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
        const size_t x = i % kWidth, y = i / kWidth;
        state = state * 1664525u + 1013904223u;
        // This lays out a chequerboard of cells 150 pixels wide and 20 high: the cell at x 0 to
        // 149, y 0 to 19 is flat, and its neighbours to the right and below are noise.
        const bool flat = (x / 150 + y / 20) % 2 == 0;
        uint8_t* q = &bgra[i * 4];
        q[0] = flat ? uint8_t(y) : uint8_t(state >> 24);
        q[1] = flat ? 80 : uint8_t(state >> 16);
        q[2] = uint8_t(x / 7);
        q[3] = flat ? 255 : uint8_t(state >> 8);
    }
    for (size_t i = 0; i < bgra.size(); i += 4) {
        bgr.insert(bgr.end(), {bgra[i], bgra[i + 1], bgra[i + 2]});
        rgba.insert(rgba.end(), {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]});
    }
    for (uint8_t type : {2, 10}) {
        for (uint8_t depth : {24, 32}) {
            TgaHeader header;
            InitTgaHeader(header, depth == 32 ? bgra.data() : bgr.data(), kWidth, kHeight, depth);
            header.mImageType = type;
            const std::string path = TempPath("large"), read = path + ".rgba";
            ASSERT_EQ(WriteTgaFile(path.c_str(), header), kTgaOk) << int(type) << " " << int(depth);
            // The script writes the decoded bytes to a second file and prints nothing. If it
            // fails, that file is missing, reads as empty, and the size check below reports it.
            Shell("/usr/bin/python3 -c \"from PIL import Image; open('" + read + "', 'wb').write(Image.open('" + path +
                  "').convert('RGBA').tobytes())\"");
            Bytes expected = rgba;
            // A 24-bit file carries no alpha, and the conversion to RGBA fills it with 255.
            if (depth == 24)
                for (size_t i = 3; i < expected.size(); i += 4)
                    expected[i] = 255;
            const Bytes got = ReadFile(read);
            EXPECT_EQ(got.size(), expected.size()) << "type " << int(type) << " depth " << int(depth);
            EXPECT_TRUE(got == expected) << "type " << int(type) << " depth " << int(depth);
            std::remove(path.c_str());
            std::remove(read.c_str());
        }
    }
}
