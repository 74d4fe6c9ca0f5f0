/*
 * Checks how mip chains are built, filtered, stored and saved. The building tests pass a level 0
 * to the plain or the bleeding builder and look at the levels that come back; the storing tests
 * compare the serialized bytes with a layout worked out by hand, then with the record read back
 * from a package. Levels and chains are reference counted, and a chain keeps its own reference to
 * each level added, so the tests release theirs separately.
 */
#include "graphics/core/textures/MipChain.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/textures/ImageLevel.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace OV::Graphics;

namespace {

// Create already sizes the pixel buffer for the kind, and some tests fill it in place; pixels
// passed here replace that buffer whole, so their count has to match the size and kind. The caller
// owns the returned reference.
cImageLevel* Level(int32_t width, int32_t height, int32_t kind, const std::vector<uint8_t>& pixels = {})
{
    cImageLevel* level = cImageLevel::Create(width, height, kind);
    if (!pixels.empty())
        level->mPixels = pixels;
    return level;
}

// Valid for 32-bit levels only: four bytes per texel and rows without padding, so texel (x, y)
// starts at (y * width + x) * 4.
std::vector<uint8_t> Texel(const cImageLevel* level, int32_t x, int32_t y)
{
    const uint8_t* p = level->mPixels.data() + (size_t(y) * level->mWidth + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(MipChainTest, ChainsOfSquarePowerOfTwoLevelsOnly)
{
    struct Case
    {
        int32_t width, height, kind;
        bool bleed;
        // Halving runs down to one texel, so 64 gives 64, 32, 16, 8, 4, 2, 1: seven levels. A
        // single texel is a complete chain of one.
        size_t levels; // 0: refused
    } cases[] = {
        {64, 64, kImageARGB, false, 7}, {64, 32, kImageARGB, false, 0}, {48, 48, kImageARGB, false, 0},
        {8, 8, kImageA8, false, 4},     {8, 8, kImageA8, true, 0},      {8, 8, kImageDXT1, false, 0},
        {1, 1, kImageARGB, true, 1},
    };
    for (const Case& c : cases)
    {
        cImageLevel* level0 = Level(c.width, c.height, c.kind);
        // Starts as null so that the refused cases can show that no chain was handed out.
        cMipChain* chain = nullptr;
        const bool ok = c.bleed ? BuildMipChainWithBleeding(level0, &chain, 0, nullptr)
                                : BuildMipChain(level0, &chain, 0, nullptr);
        EXPECT_EQ(ok, c.levels != 0) << c.width << "x" << c.height << " kind " << c.kind;
        if (ok)
        {
            ASSERT_EQ(chain->mLevels.size(), c.levels);
            // The chain refers to the caller's level itself and not to a copy, so changes the
            // builder makes to level 0 are seen by the caller.
            EXPECT_EQ(chain->mLevels[0], level0);
            for (size_t i = 0; i < c.levels; ++i)
                EXPECT_EQ(chain->mLevels[i]->mWidth, c.width >> i);
            chain->Release();
        }
        else
        {
            EXPECT_EQ(chain, nullptr);
        }
        level0->Release();
    }
}

TEST(MipChainTest, DownsampleRoundsAsSpecified)
{
    // 32-bit: per byte avg(avg(10, 11), avg(12, 13)) with averages rounded up = avg(11, 13) = 12.
    cImageLevel* source = Level(2, 2, kImageARGB, {10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43});
    // The target has to exist at the reduced size beforehand; downsampling fills it and does not
    // resize it.
    cImageLevel* out = Level(1, 1, kImageARGB);
    ASSERT_TRUE(DownsampleLevel(source, out));
    EXPECT_EQ(out->mPixels, (std::vector<uint8_t>{12, 22, 32, 42}));

    // 8-bit: (1 + 2 + 3 + 5 + 2) >> 2 = 3; one texel wide: (4 + 7 + 1) >> 1 = 6.
    cImageLevel* a8 = Level(2, 2, kImageA8, {1, 2, 3, 5});
    cImageLevel* a8Out = Level(1, 1, kImageA8);
    ASSERT_TRUE(DownsampleLevel(a8, a8Out));
    EXPECT_EQ(a8Out->mPixels[0], 3);
    // A side that is already one texel stays at one and only the other is halved, so 1 x 2 also
    // goes to 1 x 1.
    cImageLevel* column = Level(1, 2, kImageA8, {4, 7});
    ASSERT_TRUE(DownsampleLevel(column, a8Out));
    EXPECT_EQ(a8Out->mPixels[0], 6);

    // Wrong size or kind.
    EXPECT_FALSE(DownsampleLevel(source, a8Out));
    EXPECT_FALSE(DownsampleLevel(a8, source));
    cImageLevel* big = Level(4, 4, kImageARGB);
    // The kinds match, but 4 x 4 has to go to 2 x 2; a step may not be skipped.
    EXPECT_FALSE(DownsampleLevel(big, out));
    for (cImageLevel* level : {source, out, a8, a8Out, column, big})
        level->Release();
}

// Colour runs from the coarsest level to the finest: level 1 is laid over itself first, and level
// 0 then takes the result, weighted by 255 minus its own alpha. Alpha 0 takes all of 187, alpha
// 255 takes nothing. Alpha bytes keep their values, as the 10 and 194 in the second case show.
TEST(MipChainTest, BleedingFillsTransparentTexelsAndSaturates)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> level0; // 2 x 2, bytes blue, green, red, alpha
        std::vector<uint8_t> expected0, expected1;
    } cases[] = {
        // Level 1: red avg(avg(0, 200), 200) = 150, alpha avg(avg(0, 255), 255) = 192; over itself
        // red 150 + (150 x 63 + 128 + 37) >> 8 = 187; level 0's transparent texel takes 187 and
        // the opaque ones stay.
        {"transparent black takes the coarser colour",
         {0, 0, 0, 0, 0, 0, 200, 255, 0, 0, 200, 255, 0, 0, 200, 255},
         {0, 0, 187, 0, 0, 0, 200, 255, 0, 0, 200, 255, 0, 0, 200, 255},
         {0, 0, 187, 192}},
        // Bright red over alpha 10 (not premultiplied): level 1 red 250 alpha 194, over itself
        // 250 + 60 saturates at 255 (8-bit wrap would give 54); the low-alpha texel saturates too.
        {"bright colour over low alpha saturates",
         {0, 0, 250, 10, 0, 0, 250, 255, 0, 0, 250, 255, 0, 0, 250, 255},
         {0, 0, 255, 10, 0, 0, 250, 255, 0, 0, 250, 255, 0, 0, 250, 255},
         {0, 0, 255, 194}},
    };
    for (const Case& c : cases)
    {
        cImageLevel* level0 = Level(2, 2, kImageARGB, c.level0);
        cMipChain* chain = nullptr;
        ASSERT_TRUE(BuildMipChainWithBleeding(level0, &chain, 0, nullptr)) << c.name;
        // Level 0 is changed in place, so the image passed in is no longer the original
        // afterwards.
        EXPECT_EQ(level0->mPixels, c.expected0) << c.name;
        EXPECT_EQ(Texel(chain->mLevels[1], 0, 0), c.expected1) << c.name;
        chain->Release();
        level0->Release();
    }
}

TEST(MipChainTest, StoredDXT1ChainLayout)
{
    cMipChain* chain = cMipChain::Create();
    // Gives 16, 8, 4, 2, 1; the integer division of 1 by 2 yields 0 and ends the loop.
    for (int32_t size = 16; size >= 1; size /= 2)
    {
        cImageLevel* level = Level(size, size, kImageDXT1);
        // The first byte of each level equals its size, which lets the check below tell which
        // level a record belongs to.
        for (size_t i = 0; i < level->mPixels.size(); ++i)
            level->mPixels[i] = uint8_t(size + i);
        chain->Add(level);
        level->Release();
    }
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(WriteMipChain(chain, &stream));
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    const std::vector<uint8_t> bytes(data, data + stream.GetSize());

    // Words are little-endian here: both sides 16 and five levels, with the four format characters
    // closing the 24 bytes.
    const std::vector<uint8_t> header = {1, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 5, 0, 0, 0, 8, 0, 0, 0, 'D', 'X', 'T', '1'};
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 24), header);
    size_t at = 24;
    // DXT1 takes 8 bytes per 4 x 4 block: 16 blocks give 128 and 4 blocks give 32. Sides of 2 and
    // 1 still fill a whole block, hence 8 for each of the last three.
    const uint32_t counts[] = {128, 32, 8, 8, 8};
    for (int i = 0; i < 5; ++i)
    {
        // Has to stop the test on failure, since the count is read from these four bytes and moves
        // the offset for the next round.
        ASSERT_LE(at + 4, bytes.size());
        uint32_t count = 0;
        std::memcpy(&count, &bytes[at], 4);
        EXPECT_EQ(count, counts[i]) << "level " << i;
        EXPECT_EQ(bytes[at + 4], uint8_t(16 >> i)) << "level " << i; // its first byte
        at += 4 + count;
    }
    // Nothing follows the last level: 24 + 5 x 4 + 184 = 228 bytes.
    EXPECT_EQ(at, bytes.size());

    // A level that is not half the one before makes no record.
    cImageLevel* odd = Level(4, 4, kImageDXT1);
    chain->Add(odd);
    odd->Release();
    Zo::IO::MemoryStream rejected;
    rejected.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    EXPECT_FALSE(WriteMipChain(chain, &rejected));
    // The whole chain is checked before the header goes out, so a refused chain leaves the stream
    // empty.
    EXPECT_EQ(rejected.GetSize(), 0u);
    chain->Release();
}

namespace {

// Widens byte by byte without decoding, so it suits ASCII paths only.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

TEST(MipChainTest, SavedChainsHoldTheStoredBytes)
{
    ScratchFolder scratch;
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(scratch / "Baked.package"), 3);
    ASSERT_NE(package, nullptr);
    cImageLevel* level0 = Level(4, 4, kImageARGB);
    for (size_t i = 0; i < level0->mPixels.size(); ++i)
        level0->mPixels[i] = uint8_t(i * 5);
    cMipChain* chain = nullptr;
    ASSERT_TRUE(BuildMipChain(level0, &chain, 0, nullptr));

    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(WriteMipChain(chain, &stream));
    // Built with an explicit length because the stored bytes contain zeros.
    const std::string expected(static_cast<const char*>(stream.GetData()), stream.GetSize());
    ASSERT_EQ(expected.size(), 24u + 3 * 4 + 64 + 16 + 4); // three levels of 4, 2 and 1 texels

    const Zo::ResourceKey key{0x1234, 0x2F7D0004u, 0x40464200};
    ASSERT_TRUE(SaveMipChain(chain, key, package, false));
    EXPECT_EQ(PackageTest::ReadRecord(package, key), expected);

    // A broken chain is not saved.
    cMipChain* broken = cMipChain::Create();
    // Not square, which is enough to break a chain of a single level.
    cImageLevel* odd = Level(4, 2, kImageARGB);
    broken->Add(odd);
    odd->Release();
    EXPECT_FALSE(SaveMipChain(broken, {0x99, 0x2F7D0004u, 0}, package, false));
    // The text ReadRecord gives for a key without a record: a refused save leaves no empty entry
    // behind.
    EXPECT_EQ(PackageTest::ReadRecord(package, {0x99, 0x2F7D0004u, 0}), "<missing>");
    broken->Release();

    chain->Release();
    level0->Release();
    package->Close();
    package->Release();
}
