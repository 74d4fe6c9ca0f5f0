/*
 * Tests the DXT compressor against blocks worked out by hand, against libsquish on the same
 * pixels, and against its own output under other thread counts, step sizes and queued jobs. Encode
 * drives CompressBlocks on a single 4 x 4 block, while MakeImage supplies whole images for
 * CompressImage. The thread count, the blocks-per-step property and the job manager are settings
 * shared by the whole process, so a test that changes one puts it back at its end.
 */
#include "graphics/core/textures/DXTCompressor.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"
#include "app/kernel/JobManager.h"
#include "Core/AxlKernel/thread/ThreadHandle.h"

#include <gtest/gtest.h>

#include <squish.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace OV::Graphics;

namespace {

// The members follow the byte order of a pixel in memory, so initialisers list blue first: {0, 0,
// 255, 255} is opaque red.
struct Colour
{
    uint8_t b, g, r, a;
};

// A 4 x 4 block of 32-bit pixels (bytes blue, green, red, alpha), row pitch 16.
std::vector<uint8_t> BlockOf(const std::vector<Colour>& pixels)
{
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < 16; ++i)
    {
        const Colour c = pixels[i];
        bytes[i * 4 + 0] = c.b;
        bytes[i * 4 + 1] = c.g;
        bytes[i * 4 + 2] = c.r;
        bytes[i * 4 + 3] = c.a;
    }
    return bytes;
}

// Pixels run row by row, so the first colour fills the upper two rows and the second the lower
// two. A colour block has one index byte per row, so the halves show up as two equal pairs of
// bytes.
std::vector<Colour> Halves(Colour first, Colour second)
{
    std::vector<Colour> pixels(16, first);
    for (size_t i = 8; i < 16; ++i)
        pixels[i] = second;
    return pixels;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& block, uint32_t flags, int32_t quality)
{
    // DXT1 (flags 0) takes 8 bytes a block; the other formats put 8 bytes of alpha before the
    // colour. The 0xCD fill makes a byte the encoder fails to write stand out in the comparison,
    // where a zero could pass unnoticed.
    std::vector<uint8_t> out(flags ? 16 : 8, 0xCD);
    CompressBlocks(out.data(), block.data(), 16, 1, flags, quality);
    return out;
}

// The same size and seed give the same pixels on each call, which lets
// QueuedWorkMatchesTheDirectWork build two equal images. Blue and green are smooth ramps, red
// carries noise and alpha varies too, so blocks are neither flat nor purely random.
cImageLevel* MakeImage(int32_t width, int32_t height, uint32_t seed)
{
    cImageLevel* level = cImageLevel::Create(width, height, kImageARGB);
    uint32_t state = seed;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // Unsigned arithmetic wraps at 32 bits. Only the top four bits are used below, because
            // the low bits of such a generator repeat after a short cycle.
            state = state * 1664525u + 1013904223u;
            uint8_t* p = level->mPixels.data() + (size_t(y) * width + x) * 4;
            // The max keeps an image one pixel wide from dividing by zero; its ramp is then just
            // 0.
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = uint8_t(((x + y) * 16) ^ (state >> 28));
            p[3] = uint8_t((x * 37 + y * 11) & 0xFF);
        }
    return level;
}

const Colour kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

} // namespace

TEST(DXTCompressorTest, HandWorkedBlocks)
{
    struct Case
    {
        const char* name;
        std::vector<Colour> pixels;
        uint32_t flags;
        int32_t quality;
        // Colour bytes read as two 16-bit endpoints, low byte first, then one index byte per row
        // with two bits a pixel. So 00 F8 E0 07 is 0xF800 red and 0x07E0 green, a row of 0x00
        // takes index 0 and a row of 0x55 index 1. In the tie case 0xAA puts all pixels at index
        // 2, two thirds yellow. Equal endpoints select the three-colour mode, in which index 3 is
        // transparent.
        std::vector<uint8_t> expected;
    };
    // Red over green: the extremes are yellow and black; the sample pairs (from quality 5) and
    // the pixel pairs of the search find red and green exactly.
    const Case cases[] = {
        // 0xC408 expands to red 198, green 130, blue 66.
        {"one colour DXT1 at 70: equal endpoints, three-colour index 0", std::vector<Colour>(16, {0x42, 0x82, 0xC6, 255}),
         0, 70, {0x08, 0xC4, 0x08, 0xC4, 0, 0, 0, 0}},
        {"fast path at 0: yellow and black, red and green tie between the thirds", Halves(kRed, kGreen), 0x100, 0,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0xFF, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"fast path at 5: the sample pair red, green", Halves(kRed, kGreen), 0x200, 5,
         {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0xE0, 0x07, 0x00, 0x00, 0x55, 0x55}},
        {"search at 70: the pixel pair red, green, red first", Halves(kRed, kGreen), 0, 70,
         {0x00, 0xF8, 0xE0, 0x07, 0x00, 0x00, 0x55, 0x55}},
        {"transparent DXT1 block: three colours, transparent index 3", std::vector<Colour>(16, {0, 0, 0, 0}), 0, 70,
         {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(BlockOf(c.pixels), c.flags, c.quality), c.expected) << c.name;
}

TEST(DXTCompressorTest, AlphaEncoders)
{
    // Interpolated alpha: 255 at pixel 0, 0 at pixel 1, 128 at pixel 2, 0 elsewhere.
    // factor = 0x7FFFFFF / 255 = 526344; 128 * 526344 >> 24 = 4 -> index 4; 255 -> 7 -> index 0.
    std::vector<Colour> pixels(16, {0, 0, 0, 0});
    pixels[0].a = 255;
    pixels[2].a = 128;
    const std::vector<uint8_t> dxt5 = Encode(BlockOf(pixels), 0x200, 50);
    const std::vector<uint8_t> alpha5(dxt5.begin(), dxt5.begin() + 8);
    // Indices are packed three bits a pixel from the lowest bit up. Pixels 0 to 7 have 0, 1, 4, 1,
    // 1, 1, 1, 1, which makes 0x249308, stored low byte first; pixels 8 to 15 are all 1 and make
    // 0x249249. Index 4 decodes to 4/7 of 255, about 146, the step nearest to 128.
    EXPECT_EQ(alpha5, (std::vector<uint8_t>{0xFF, 0x00, 0x08, 0x93, 0x24, 0x49, 0x92, 0x24}));

    // Constant alpha: equal endpoints and zero indices.
    const std::vector<uint8_t> constant = Encode(BlockOf(std::vector<Colour>(16, {1, 2, 3, 0x80})), 0x200, 50);
    EXPECT_EQ(std::vector<uint8_t>(constant.begin(), constant.begin() + 8), (std::vector<uint8_t>{0x80, 0x80, 0, 0, 0, 0, 0, 0}));

    // Explicit alpha: high nibbles, first pixel in the low nibble.
    pixels.assign(16, {0, 0, 0, 0x1F});
    pixels[1].a = 0xE0;
    pixels[14].a = 0x7A;
    const std::vector<uint8_t> dxt3 = Encode(BlockOf(pixels), 0x100, 50);
    // Pixel 1's 0xE0 lands in the high nibble beside pixel 0's 1, giving 0xE1, and pixel 14's 0x7A
    // leaves 7 in the low nibble of the last byte, giving 0x17. The low nibble is cut off and not
    // rounded: 0x1F becomes 1, although 2 would be nearer.
    EXPECT_EQ(std::vector<uint8_t>(dxt3.begin(), dxt3.begin() + 8),
              (std::vector<uint8_t>{0xE1, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x17}));
}

TEST(DXTCompressorTest, EdgeBlocksRepeatTheLastRowAndColumn)
{
    // 5 x 3: 2 x 1 blocks; the fourth row repeats row 2, columns 5..7 repeat column 4.
    cImageLevel* source = MakeImage(5, 3, 7);
    cImageLevel* out = nullptr;
    ASSERT_TRUE(CompressImage(source, &out, kImageDXT5, 100, false, 0, nullptr));
    ASSERT_EQ(out->mKind, kImageDXT5);
    ASSERT_EQ(out->mPixels.size(), 32u);
    for (int32_t bx = 0; bx < 2; ++bx)
    {
        std::vector<uint8_t> padded(64);
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
            {
                // The clamps do the repeating: in block 1 the columns 4 to 7 all read column 4,
                // and row 3 reads row 2 in both blocks.
                const int32_t sx = std::min(bx * 4 + column, 4), sy = std::min(row, 2);
                std::memcpy(&padded[(row * 4 + column) * 4], &source->mPixels[(sy * 5 + sx) * 4], 4);
            }
        // Encoding the block padded by hand, with the same flags and quality, must give the same
        // 16 bytes as the compressor made from the unpadded image.
        EXPECT_EQ(Encode(padded, 0x200, 100), std::vector<uint8_t>(out->mPixels.begin() + bx * 16,
                                                                   out->mPixels.begin() + bx * 16 + 16))
            << "block " << bx;
    }
    out->Release();
    source->Release();
}

TEST(DXTCompressorTest, RefusesWhatItCannotCompress)
{
    cImageLevel* a8 = cImageLevel::Create(8, 8, kImageA8);
    cImageLevel* argb = cImageLevel::Create(8, 8, kImageARGB);
    // Starts as a non-null value that is never dereferenced, so the check below proves that a
    // refusal sets the pointer to null itself.
    cImageLevel* out = reinterpret_cast<cImageLevel*>(uintptr_t(1));
    EXPECT_FALSE(CompressImage(a8, &out, kImageDXT1, 50, false, 0, nullptr));
    EXPECT_EQ(out, nullptr);
    // ARGB is taken as a source but not as a target, and a source of the right kind does not help
    // when the target kind is refused.
    EXPECT_FALSE(CompressImage(argb, &out, kImageARGB, 50, false, 0, nullptr));
    EXPECT_FALSE(CompressImage(argb, &out, 3, 50, false, 0, nullptr));
    a8->Release();
    argb->Release();
}

TEST(DXTCompressorTest, ABlocksPerStepOfZeroStillFinishes)
{
    // Taken literally, a step of no blocks would never get through the image, so this would hang
    // or leave blocks unwritten.
    AppPropertyList().SetInt32(kPropDXTBlocksPerStep, 0);
    cImageLevel* source = MakeImage(16, 16, 3);
    cImageLevel* out = nullptr;
    const bool ok = CompressImage(source, &out, kImageDXT1, 20, false, 0, nullptr);
    // Removed before the assertion, so that a failure here does not carry the setting into later
    // tests.
    AppPropertyList().RemoveProperty(kPropDXTBlocksPerStep);
    ASSERT_TRUE(ok);
    // Every block was written: a default level of zeros decodes DXT1 index 0 of colour 0 (black);
    // compare with libsquish's decode of the same blocks instead of trusting ours.
    std::vector<uint8_t> decoded(16 * 16 * 4);
    squish::DecompressImage(decoded.data(), 16, 16, out->mPixels.data(), squish::kDxt1);
    int32_t bright = 0;
    // Counts pixels whose red or blue is above 128. Blocks left at zero would decode to black and
    // leave the count at 0.
    for (size_t i = 0; i < decoded.size(); i += 4)
        bright += decoded[i] > 128 || decoded[i + 2] > 128;
    EXPECT_GT(bright, 0);
    out->Release();
    source->Release();
}

namespace {

// Decodes blocks with libsquish into bytes blue, green, red, alpha.
std::vector<uint8_t> SquishDecode(const cImageLevel* level, int32_t kind)
{
    const int flags = kind == kImageDXT1 ? squish::kDxt1 : kind == kImageDXT3 ? squish::kDxt3 : squish::kDxt5;
    std::vector<uint8_t> rgba(size_t(level->mWidth) * level->mHeight * 4);
    squish::DecompressImage(rgba.data(), level->mWidth, level->mHeight, level->mPixels.data(), flags);
    // libsquish writes red first. After the swap the bytes line up with mPixels and can be
    // compared directly.
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    return rgba;
}

// Root mean square difference over blue, green and red; alpha is left out. Both vectors must have
// the same size and must not be empty. For one 4 x 4 block there are 64 / 4 * 3 = 48 differences,
// so a single channel off by 12 gives sqrt(144 / 48), about 1.7.
double RmsColourError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            sum += (double(a[i + k]) - b[i + k]) * (double(a[i + k]) - b[i + k]);
    return std::sqrt(sum / double(a.size() / 4 * 3));
}

} // namespace

TEST(DXTCompressorTest, BlocksAreTheSameWhateverTheThreadCount)
{
    // 203 x 77: 51 blocks a row, the last column and the last row repeated; quality 5 takes the
    // fast pieces, 50 the searched ones, and a step of 60 blocks two rows.
    cImageLevel* source = MakeImage(203, 77, 9);
    struct Case
    {
        int32_t kind, quality, blocksPerStep;
    };
    for (const Case& c : {Case{kImageDXT1, 50, 0}, Case{kImageDXT5, 5, 0}, Case{kImageDXT3, 30, 60}})
    {
        // A 0 in the table means that the property is left unset, not a step of zero blocks.
        if (c.blocksPerStep)
            AppPropertyList().SetInt32(kPropDXTBlocksPerStep, c.blocksPerStep);
        std::vector<uint8_t> one;
        // One thread has to come first, because its output is the reference for the other counts.
        for (int32_t threads : {1, 2, 3, 8})
        {
            SetCompressionThreads(threads);
            cImageLevel* out = nullptr;
            ASSERT_TRUE(CompressImage(source, &out, c.kind, c.quality, false, 0, nullptr));
            if (threads == 1)
                one = out->mPixels;
            else
                EXPECT_EQ(out->mPixels, one) << c.kind << " " << c.quality << " on " << threads << " threads";
            out->Release();
        }
        AppPropertyList().RemoveProperty(kPropDXTBlocksPerStep);
    }
    SetCompressionThreads(0);
    source->Release();
}

// The helpers are threads of the program's own kind: named, and at the priority given (here
// the lowest, which needs no privilege: a nice value above the process's), which a later
// count alone leaves as it is.
TEST(DXTCompressorTest, HelpersRunAtTheGivenPriority)
{
    // getpriority may return -1 as a true nice value, so only errno, cleared beforehand, tells a
    // failure from a result.
    errno = 0;
    const int processNice = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    // 19 is the highest nice value on Linux, so no helper could be placed above the process and
    // the comparison below could not hold.
    if (processNice >= 19)
        GTEST_SKIP() << "the process runs at the lowest priority already";
    cImageLevel* source = MakeImage(203, 77, 4);
    SetCompressionThreads(3, Zo::Thread::kThreadPriorityLowest);
    cImageLevel* out = nullptr;
    ASSERT_TRUE(CompressImage(source, &out, kImageDXT1, 50, false, 0, nullptr));
    out->Release();
    source->Release();
    // Changes the count without naming a priority; the helpers looked at below must still have the
    // lowered one.
    SetCompressionThreads(4);

    int32_t helpers = 0;
    // Linux lists each thread of the process here as a directory named by its thread id, with the
    // thread's name in the file comm.
    DIR* tasks = opendir("/proc/self/task");
    ASSERT_NE(tasks, nullptr);
    while (const dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::string name;
        std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
        if (name != "DXT blocks")
            continue;
        ++helpers;
        errno = 0;
        // On Linux a thread id given with PRIO_PROCESS yields the nice value of that thread alone,
        // which is how helpers can differ from the process.
        const int nice = getpriority(PRIO_PROCESS, id_t(std::stoi(entry->d_name)));
        EXPECT_EQ(errno, 0);
        EXPECT_GT(nice, processNice) << "helper " << entry->d_name;
    }
    closedir(tasks);
    // Without this the test would pass when no thread carried the expected name and the loop
    // compared nothing.
    EXPECT_GE(helpers, 2);
    SetCompressionThreads(0);
}

TEST(DXTCompressorTest, LibsquishReadsOurBlocksBackToTheSource)
{
    // Our blocks decoded by libsquish: explicit alpha is the source's high nibble times 17,
    // and the colours of every format and quality stay near the source.
    for (int32_t kind : {kImageDXT1, kImageDXT3, kImageDXT5})
        for (int32_t quality : {0, 7, 30, 100})
        {
            // 13 x 10 is no multiple of 4 either way, so partial blocks at both edges are covered
            // as well. The seed differs for each kind and quality.
            cImageLevel* source = MakeImage(13, 10, uint32_t(kind * 100 + quality));
            if (kind == kImageDXT1) // libsquish makes alpha below 128 transparent in DXT1
                for (size_t i = 3; i < source->mPixels.size(); i += 4)
                    source->mPixels[i] = 255;
            cImageLevel* out = nullptr;
            ASSERT_TRUE(CompressImage(source, &out, kind, quality, false, 0, nullptr));
            const std::vector<uint8_t> decoded = SquishDecode(out, kind);
            if (kind == kImageDXT3)
            {
                // Four bits widen to eight by repeating the nibble, which is the same as times 17:
                // 0x7A keeps 7 and decodes to 119, or 0x77.
                for (size_t i = 3; i < decoded.size(); i += 4)
                    ASSERT_EQ(decoded[i], (source->mPixels[i] >> 4) * 17) << i;
            }
            // libsquish's own quick encoder (range fit) on the same pixels as the yardstick.
            std::vector<uint8_t> rgba(source->mPixels);
            // libsquish expects red first, so its encoder gets a swapped copy and the source stays
            // as it is for the error measure.
            for (size_t i = 0; i < rgba.size(); i += 4)
                std::swap(rgba[i], rgba[i + 2]);
            const int flags = kind == kImageDXT1 ? squish::kDxt1 : kind == kImageDXT3 ? squish::kDxt3 : squish::kDxt5;
            cImageLevel* theirs = cImageLevel::Create(13, 10, kind);
            squish::CompressImage(rgba.data(), 13, 10, theirs->mPixels.data(), flags | squish::kColourRangeFit);
            const double reference = RmsColourError(SquishDecode(theirs, kind), source->mPixels);
            const double ours = RmsColourError(decoded, source->mPixels);
            // From quality 30 on our error may not exceed that of the range fit; the fast
            // qualities 0 and 7 may reach one and a half times it.
            EXPECT_LE(ours, reference * (quality >= 30 ? 1.0 : 1.5)) << "kind " << kind << " quality " << quality;
            theirs->Release();
            out->Release();
            source->Release();
        }
}

TEST(DXTCompressorTest, SearchIsNoWorseThanLibsquishRangeFit)
{
    // A smooth opaque image: at quality 100 the search's error stays within libsquish's range
    // fit (its quick encoder), and the higher quality is no worse than the lower.
    cImageLevel* source = cImageLevel::Create(32, 32, kImageARGB);
    for (int32_t i = 0; i < 32 * 32; ++i)
    {
        uint8_t* p = &source->mPixels[size_t(i) * 4];
        // No channel wraps: blue runs from 0 to 248, green from 20 to 206 and red from 200 down to
        // 107, so the image has no sharp edges.
        p[0] = uint8_t((i % 32) * 8);
        p[1] = uint8_t((i / 32) * 6 + 20);
        p[2] = uint8_t(200 - (i % 32) * 3);
        p[3] = 255;
    }
    std::vector<uint8_t> rgba(source->mPixels);
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    // 32 x 32 pixels are 8 x 8 blocks, at 8 bytes each for DXT1.
    std::vector<uint8_t> blocks(8 * 8 * 8);
    squish::CompressImage(rgba.data(), 32, 32, blocks.data(), squish::kDxt1 | squish::kColourRangeFit);
    std::vector<uint8_t> squished(rgba.size());
    squish::DecompressImage(squished.data(), 32, 32, blocks.data(), squish::kDxt1);
    for (size_t i = 0; i < squished.size(); i += 4)
        std::swap(squished[i], squished[i + 2]);
    const double reference = RmsColourError(squished, source->mPixels);

    double errors[2];
    int n = 0;
    for (int32_t quality : {10, 100})
    {
        cImageLevel* out = nullptr;
        ASSERT_TRUE(CompressImage(source, &out, kImageDXT1, quality, false, 0, nullptr));
        // Filled in the order of the loop: errors[0] belongs to quality 10 and errors[1] to
        // quality 100.
        errors[n++] = RmsColourError(SquishDecode(out, kImageDXT1), source->mPixels);
        out->Release();
    }
    EXPECT_LE(errors[1], errors[0]);
    EXPECT_LE(errors[1], reference);
    source->Release();
}

TEST(DXTCompressorTest, QueuedWorkMatchesTheDirectWork)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0, nullptr));
    cJobThread* main = jobs.CreateThread(0xFFFFFFFFu, false, -1); // jobs run when the test says so
    IJobManager* previous = SetJobManager(&jobs);
    AppPropertyList().SetInt32(kPropDXTBlocksPerStep, 8); // many steps

    cImageLevel* source = MakeImage(32, 24, 11);
    cImageLevel* direct = nullptr;
    cImageLevel* queued = nullptr;
    ASSERT_TRUE(CompressImage(source, &direct, kImageDXT5, 40, false, 0, nullptr));
    // The direct call above passes 0 in this place and has its pixels on return. With a nonzero
    // value the level exists at once, but its blocks are complete only after the loop below has
    // run the jobs.
    ASSERT_TRUE(CompressImage(source, &queued, kImageDXT5, 40, false, 0x4321, nullptr));
    ASSERT_NE(queued, nullptr);
    int32_t runs = 0;
    // Runs jobs on this thread until RunJobs reports that none was run, so the comparison sees
    // finished work.
    while (jobs.RunJobs(main, nullptr, true))
        ++runs;
    EXPECT_EQ(queued->mPixels, direct->mPixels);

    // A queued mip chain likewise.
    cImageLevel* level0 = MakeImage(16, 16, 5);
    cMipChain* directChain = nullptr;
    cMipChain* queuedChain = nullptr;
    ASSERT_TRUE(BuildMipChainWithBleeding(level0, &directChain, 0, nullptr));
    cImageLevel* copy = MakeImage(16, 16, 5); // bleeding changes level 0 in place
    ASSERT_TRUE(BuildMipChainWithBleeding(copy, &queuedChain, 0x4322, nullptr));
    while (jobs.RunJobs(main, nullptr, true))
        ++runs;
    // An assertion and not an expectation, because the loop below indexes both chains by the
    // direct chain's count.
    ASSERT_EQ(queuedChain->mLevels.size(), directChain->mLevels.size());
    for (size_t i = 0; i < directChain->mLevels.size(); ++i)
        EXPECT_EQ(queuedChain->mLevels[i]->mPixels, directChain->mLevels[i]->mPixels) << i;

    AppPropertyList().RemoveProperty(kPropDXTBlocksPerStep);
    // Released only after all queued jobs have run, since those jobs work on these images and
    // chains.
    for (Zo::COM::IRefCount* object : std::initializer_list<Zo::COM::IRefCount*>{
             source, direct, queued, level0, copy, directChain, queuedChain})
        object->Release();
    // The previous manager goes back in before the local one shuts down, so the shared pointer
    // does not outlive the object it refers to.
    SetJobManager(previous);
    jobs.Shutdown();
}
