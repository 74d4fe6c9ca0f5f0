/*
 * Checks EncodeDDS against independent readers and writers: the header against bytes packed by
 * Python's struct module, and the pixels against what Pillow reads from the file. Pattern makes a
 * small square image, ChainOf turns it into a mip chain of the wanted kind, and the encoded bytes
 * are then compared as hex text. The Python helpers run /usr/bin/python3 through a shell, so the
 * tests need it, with Pillow installed. Levels and chains are reference counted and released by
 * hand.
 */
#include "graphics/core/textures/DDSWriter.h"

#include "graphics/core/textures/DXTCompressor.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace OV::Graphics;

namespace {

// Returns what the command prints, with newlines and spaces cut from the end so that it compares
// equal to a plain string. If the command cannot be started the result is empty, and the
// comparison in the test then fails.
std::string Run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string Hex(const uint8_t* bytes, size_t n)
{
    std::string s;
    // Two hex digits and the terminating null.
    char b[3];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
    }
    return s;
}

// The 128 header bytes written by Python's struct module from the format's field list.
std::string PythonHeader(int width, int levels, const char* fourcc, int top)
{
    // A null fourcc selects the uncompressed 32-bit layout. The parts add up to 4 + 28 + 44 + 32 +
    // 20 = 128 bytes in both layouts.
    const bool compressed = fourcc != nullptr;
    std::string pf = compressed ? "struct.pack('<2I4s5I', 32, 4, b'" + std::string(fourcc) + "', 0, 0, 0, 0, 0)"
                                : "struct.pack('<8I', 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)";
    const std::string flags = compressed ? "0xA1007" : "0x2100F";
    // One header field with two meanings: bytes per row for plain pixels, 4 * 4 = 16 at width 4,
    // but the byte size of level 0 for blocks, where 8 x 8 DXT1 has four blocks of 8 bytes, so 32.
    const std::string pitch = compressed ? std::to_string(top) : std::to_string(width * 4);
    const std::string caps = levels > 1 ? "0x401008" : "0x1000";
    return Run("/usr/bin/python3 -c \"import struct; h = b'DDS ' + struct.pack('<7I', 124, " + flags + ", " +
               std::to_string(width) + ", " + std::to_string(width) + ", " + pitch + ", 0, " + std::to_string(levels) +
               ") + bytes(44) + " + pf + " + struct.pack('<5I', " + caps + ", 0, 0, 0, 0); print(h.hex())\"");
}

// The RGBA bytes of level 0 as Pillow reads the file, in hex.
std::string PillowPixels(const std::string& path)
{
    return Run("/usr/bin/python3 -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert('RGBA'); "
               "print('%dx%d' % i.size, i.tobytes().hex())\" '" +
               path + "'");
}

// A kind-2 level of size x size with varied pixels and alpha.
cImageLevel* Pattern(int32_t size)
{
    cImageLevel* level = cImageLevel::Create(size, size, kImageARGB);
    for (int32_t i = 0; i < size * size; ++i)
    {
        // The casts wrap at 256, which keeps neighbouring pixels unlike: pixel 7 gets blue 7 * 37
        // = 259, stored as 3. Alpha repeats after 16 pixels.
        uint8_t* p = level->mPixels.data() + 4 * i;
        p[0] = uint8_t(i * 37), p[1] = uint8_t(255 - i * 11), p[2] = uint8_t(i * 5 + 40), p[3] = uint8_t(i * 16);
    }
    return level;
}

// Gives the caller a chain to release, while top stays the caller's own. For ARGB that is the
// chain as built; for a DXT kind each level is compressed by itself into a second chain and the
// first is released.
cMipChain* ChainOf(cImageLevel* top, int32_t kind)
{
    cMipChain* chain = nullptr;
    EXPECT_TRUE(BuildMipChain(top, &chain, 0, nullptr));
    if (kind == kImageARGB)
        return chain;
    cMipChain* compressed = cMipChain::Create();
    for (cImageLevel* level : chain->mLevels)
    {
        cImageLevel* out = nullptr;
        EXPECT_TRUE(CompressImage(level, &out, kind, 50, false, 0, nullptr));
        compressed->Add(out);
        // The compressed chain goes on using the level after this, so it relies on Add having
        // taken a reference of its own.
        out->Release();
    }
    chain->Release();
    return compressed;
}

class DDSWriterTest : public ::testing::Test
{
protected:
    std::string mPath = Zo::Test::ProcessScratchDirectory() / "qm_dds.dds";
    // Tests that only encode to memory leave no file, and remove then simply fails without effect.
    void TearDown() override { std::remove(mPath.c_str()); }
};

TEST_F(DDSWriterTest, TheHeaderIsTheOnePythonsStructWrites)
{
    cImageLevel* top = Pattern(4);
    cMipChain* argb = ChainOf(top, kImageARGB);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeDDS(*argb, bytes));
    EXPECT_EQ(Hex(bytes.data(), 128), PythonHeader(4, 3, nullptr, 0));
    // Levels of 4 x 4, 2 x 2 and 1 x 1 pixels at 4 bytes each.
    EXPECT_EQ(bytes.size(), 128u + (16 + 4 + 1) * 4u);
    argb->Release();

    cImageLevel* big = Pattern(8);
    cMipChain* dxt1 = ChainOf(big, kImageDXT1);
    ASSERT_TRUE(EncodeDDS(*dxt1, bytes));
    EXPECT_EQ(Hex(bytes.data(), 128), PythonHeader(8, 4, "DXT1", 32));
    // Levels smaller than a block still take a whole one, so 4 x 4, 2 x 2 and 1 x 1 add 8 bytes
    // each.
    EXPECT_EQ(bytes.size(), 128u + 32u + 8u + 8u + 8u);
    dxt1->Release();
    big->Release();
    top->Release();
}

TEST_F(DDSWriterTest, PillowReadsEveryKindAsLibsquishDecodesOurBlocks)
{
    struct Case
    {
        int32_t kind;
        int flags;
    };
    for (const Case& c : {Case{kImageARGB, 0}, Case{kImageDXT1, squish::kDxt1}, Case{kImageDXT3, squish::kDxt3},
                          Case{kImageDXT5, squish::kDxt5}})
    {
        cImageLevel* top = Pattern(8);
        cMipChain* chain = ChainOf(top, c.kind);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodeDDS(*chain, bytes)) << c.kind;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before Python opens it.
        std::ofstream(mPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
        std::vector<uint8_t> rgba(8 * 8 * 4);
        const cImageLevel& level0 = *chain->mLevels[0];
        if (c.kind == kImageARGB)
            for (size_t i = 0; i < 64; ++i)
            {
                const uint8_t* p = level0.mPixels.data() + 4 * i;
                // Our pixels start with blue and Pillow's with red, so bytes 0 and 2 change
                // places.
                rgba[4 * i] = p[2], rgba[4 * i + 1] = p[1], rgba[4 * i + 2] = p[0], rgba[4 * i + 3] = p[3];
            }
        else
            squish::DecompressImage(rgba.data(), 8, 8, level0.mPixels.data(), c.flags);
        EXPECT_EQ(PillowPixels(mPath), "8x8 " + Hex(rgba.data(), rgba.size())) << c.kind;
        chain->Release();
        top->Release();
    }
}

TEST_F(DDSWriterTest, ChainsTheFormatCannotHoldAreRefused)
{
    std::vector<uint8_t> bytes;
    cMipChain* empty = cMipChain::Create();
    EXPECT_FALSE(EncodeDDS(*empty, bytes));
    cImageLevel* wide = cImageLevel::Create(8, 4, kImageARGB);
    empty->Add(wide);
    EXPECT_FALSE(EncodeDDS(*empty, bytes)) << "not square";
    empty->Release();
    wide->Release();

    cMipChain* skipping = cMipChain::Create();
    cImageLevel* a = cImageLevel::Create(8, 8, kImageARGB);
    cImageLevel* b = cImageLevel::Create(2, 2, kImageARGB);
    skipping->Add(a);
    skipping->Add(b);
    EXPECT_FALSE(EncodeDDS(*skipping, bytes)) << "levels must halve";
    // The same vector went through the refusals above, so this also shows that a refused chain
    // leaves no partial output.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(WriteLevelsAsDDS(skipping, Zo::ResourceKey{1, 2, 3}, nullptr));
    skipping->Release();
    a->Release();
    b->Release();

    cMipChain* alpha = cMipChain::Create();
    cImageLevel* l = cImageLevel::Create(4, 4, kImageA8);
    alpha->Add(l);
    EXPECT_FALSE(EncodeDDS(*alpha, bytes)) << "kind 1 is not written";
    alpha->Release();
    l->Release();
}

} // namespace
