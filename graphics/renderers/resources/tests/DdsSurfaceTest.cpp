// DDS surfaces over files written by ImageMagick (tests/data/make_dds_files.sh), and headers
// changed from them for the cases ImageMagick does not write (cube maps, volumes, 8 bits).
#include "graphics/renderers/resources/DdsSurface.h"

#include "graphics/renderers/resources/tests/support/ResourceTestSupport.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/RasterRecord.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The four characters of each code read as a little-endian word.
constexpr uint32_t kDXT1 = 0x31545844, kDXT5 = 0x35545844;

// The offset counts from the start of the file, magic included. The tests below change the height
// at 12, the width at 16, the depth at 24, the mip count at 28, the bits per pixel at 88 and the
// cube and volume bits at 112.
void PutWord(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// What one file should give: the bytes of each level, largest first, and their sum.
struct Sizes
{
    const char* file;
    uint32_t kind;
    std::vector<uint64_t> levels;
    uint64_t total;
};

TEST(DdsSurfaceDesc, LevelSizesOfImageMagicksFiles)
{
    // Compressed levels are counted in whole 4 x 4 blocks. 256 x 256 in DXT1 is 64 x 64 blocks of
    // 8 bytes, or 32768, and the last three levels (4, 2 and 1 pixels wide) take one block each.
    const Sizes cases[] = {
        {"dxt1_256.dds", 1, {32768, 8192, 2048, 512, 128, 32, 8, 8, 8}, 43704},
        {"dxt5_2x2.dds", 5, {16}, 16},
        {"rgba_64x32.dds", 0, {8192, 2048}, 10240},
        {"dxt5_64.dds", 5, {4096, 1024, 256, 64, 16, 16, 16}, 5488},
    };
    for (const Sizes& c : cases) {
        const Bytes file = ReadTestFile(c.file);
        // The reader gets a bare pointer without a length, so a short file has to be stopped here.
        ASSERT_GE(file.size(), kDdsHeaderBytes) << c.file;
        DdsSurfaceDesc desc{};
        ASSERT_EQ(ReadDdsSurfaceDesc(desc, file.data()), 1u) << c.file;
        EXPECT_EQ(desc.mKind, c.kind) << c.file;
        EXPECT_EQ(desc.mDepth, 1u) << "depth 0 reads as 1";
        ASSERT_EQ(desc.mMipCount, c.levels.size()) << c.file;
        uint64_t sizes[kDdsMostLevels] = {};
        EXPECT_EQ(ComputeDdsLevelSizes(desc, sizes), c.total) << c.file;
        EXPECT_EQ(std::vector<uint64_t>(sizes, sizes + desc.mMipCount), c.levels) << c.file;
        EXPECT_EQ(file.size(), kDdsHeaderBytes + c.total) << "ImageMagick wrote exactly the chain";
    }
}

TEST(DdsSurfaceDesc, ZeroDepthAndMipCountReadAsOneAndAWrongMagicAsNothing)
{
    Bytes header = ReadTestFile("dxt5_2x2.dds");
    header.resize(kDdsHeaderBytes);
    PutWord(header, 28, 0);
    // Sets the cube and the volume bit together, to show that both are kept in mKind beside the
    // format number 5.
    PutWord(header, 112, 0x200 | 0x200000);
    DdsSurfaceDesc desc{};
    ASSERT_EQ(ReadDdsSurfaceDesc(desc, header.data()), 1u);
    EXPECT_EQ(desc.mMipCount, 1u);
    EXPECT_EQ(desc.mDepth, 1u);
    EXPECT_EQ(desc.mKind, 5u | DdsSurfaceDesc::kCube | DdsSurfaceDesc::kVolume);
    // Differs from the right magic by one in its lowest byte.
    PutWord(header, 0, 0x20534445);
    // The sevens are marker values: a width still at 7 afterwards shows that a refused header did
    // not overwrite it.
    DdsSurfaceDesc untouched{7, 7, 7, 7, 7, 7};
    EXPECT_EQ(ReadDdsSurfaceDesc(untouched, header.data()), 0u);
    EXPECT_EQ(untouched.mWidth, 7u);
}

// The tests above work on header bytes alone; these create rasters and so build on DeviceTest.
class DdsRasterTest : public DeviceTest
{
protected:
    // Takes the bytes by value, so the stream has a writable buffer of its own that lives until
    // the read is over, and the caller's file stays unchanged for comparison.
    bool Read(Bytes bytes, DdsStaging& staging)
    {
        Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
        return ReadDdsBuffer(&stream, staging);
    }
    // The raster's bytes of one level of the selected face.
    static Bytes Level(tz::graphics::Raster* raster, uint32_t level)
    {
        Bytes out(raster->GetLevelSize(level));
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(raster->GetPixels(out.data(), level));
        return out;
    }
};

TEST_F(DdsRasterTest, ImageMagicksFilesLoadEveryLevel)
{
    struct Case
    {
        const char* file;
        uint32_t format;
    };
    for (const Case& c : {Case{"dxt1_256.dds", kDXT1}, Case{"dxt5_64.dds", kDXT5}, Case{"rgba_64x32.dds", 21u}}) {
        const Bytes file = ReadTestFile(c.file);
        DdsStaging staging;
        ASSERT_TRUE(Read(file, staging)) << c.file;
        tz::graphics::Raster* raster = nullptr;
        ASSERT_TRUE(CreateRasterFromDds(staging, raster)) << c.file;
        ASSERT_NE(raster, nullptr);
        EXPECT_TRUE(staging.mData.empty()) << "the data is freed";
        EXPECT_EQ(raster->format, c.format) << c.file;
        EXPECT_EQ(raster->flags & 0xFF, 8u);
        size_t at = kDdsHeaderBytes;
        for (uint32_t level = 0; level < raster->levelCount; ++level) {
            const Bytes got = Level(raster, level);
            // Compares only as many bytes as both the raster's level and the rest of the file can
            // supply.
            const size_t take = std::min(got.size(), file.size() - at);
            EXPECT_EQ(Bytes(file.begin() + long(at), file.begin() + long(at + take)), Bytes(got.begin(), got.begin() + long(take)))
                << c.file << " level " << level;
            // Advances by the size of the level in the file, not in the raster. The level sizes
            // are still available after the pixel data has been freed.
            at += staging.mLevelSizes[level];
        }
        DestroyRaster(raster);
    }
}

TEST_F(DdsRasterTest, EightBitsWithoutFourCCIsLuminance)
{
    Bytes file = ReadTestFile("rgba_64x32.dds");
    file.resize(kDdsHeaderBytes);
    PutWord(file, 88, 8);
    // At one byte per pixel the header's two levels need 64 x 32 = 2048 and 32 x 16 = 512 bytes.
    // The fill value is arbitrary, since only the format is checked.
    file.insert(file.end(), 2048 + 512, 0x5A);
    DdsStaging staging;
    ASSERT_TRUE(Read(file, staging));
    tz::graphics::Raster* raster = nullptr;
    ASSERT_TRUE(CreateRasterFromDds(staging, raster));
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->format, 50u);
    DestroyRaster(raster);
}

// ImageMagick's 24-bit file of a red-to-blue gradient, 5 x 3; Pillow reads its rows as red,
// (128, 0, 128) and blue. The raster holds them as blue, green, red and an opaque alpha.
TEST_F(DdsRasterTest, TwentyFourBitPixelsAreWidenedAndOtherSizesRefused)
{
    const Bytes file = ReadTestFile("rgb_5x3.dds");
    DdsStaging staging;
    ASSERT_TRUE(Read(file, staging));
    tz::graphics::Raster* raster = nullptr;
    ASSERT_TRUE(CreateRasterFromDds(staging, raster));
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->format, 21u);
    Bytes expected;
    // Each row has a single colour, so five equal pixels are appended per row: 3 x 5 x 4 = 60
    // bytes in all.
    for (const Bytes& bgra : {Bytes{0, 0, 255, 255}, Bytes{128, 0, 128, 255}, Bytes{255, 0, 0, 255}})
        for (int x = 0; x < 5; ++x)
            expected.insert(expected.end(), bgra.begin(), bgra.end());
    EXPECT_EQ(Level(raster, 0), expected);
    DestroyRaster(raster);

    Bytes sixteen = file;
    PutWord(sixteen, 88, 16);
    // Reading still succeeds, since 16-bit pixels need fewer bytes than the file holds; the
    // refusal comes when the raster is created. The pointer still has its old value from above, so
    // finding null shows that the failed call cleared it.
    ASSERT_TRUE(Read(sixteen, staging));
    EXPECT_FALSE(CreateRasterFromDds(staging, raster));
    EXPECT_EQ(raster, nullptr);
}

TEST_F(DdsRasterTest, AVolumeTextureLoadsWithoutARaster)
{
    Bytes file = ReadTestFile("rgba_64x32.dds");
    PutWord(file, 24, 2);
    PutWord(file, 112, 0x200000);
    file.insert(file.end(), file.begin() + kDdsHeaderBytes, file.end()); // two slices
    DdsStaging staging;
    ASSERT_TRUE(Read(file, staging));
    // Both levels are counted with two slices: (8192 + 2048) x 2 = 20480.
    EXPECT_EQ(staging.mTotal, 20480u);
    // A non-null start value that is never dereferenced, so the null found below must have been
    // written by the call. Success with a null raster is a valid result that callers have to allow
    // for.
    tz::graphics::Raster* raster = reinterpret_cast<tz::graphics::Raster*>(1);
    EXPECT_TRUE(CreateRasterFromDds(staging, raster));
    EXPECT_EQ(raster, nullptr);
}

// A cube of six DXT1 chains, face f filled with the byte 0x10 + f.
Bytes CubeFile()
{
    Bytes file = ReadTestFile("dxt1_256.dds");
    file.resize(kDdsHeaderBytes);
    // The cube bit plus the six face bits, 0x0400 to 0x8000.
    PutWord(file, 112, 0x200 | 0xFC00);
    // Each face brings its complete chain of nine levels before the next face starts, 6 x 43704 =
    // 262224 bytes in all. The differing fill bytes reveal faces that are swapped or read from a
    // wrong offset.
    for (uint8_t face = 0; face < 6; ++face)
        file.insert(file.end(), 43704, uint8_t(0x10 + face));
    return file;
}

TEST_F(DdsRasterTest, ACubeMapLoadsSixFacesAndSavesAndReadsBackFaceForFace)
{
    DdsStaging staging;
    ASSERT_TRUE(Read(CubeFile(), staging));
    tz::graphics::Raster* raster = nullptr;
    ASSERT_TRUE(CreateRasterFromDds(staging, raster));
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->flags & 0x1FFF, 0x1008u);
    EXPECT_EQ(raster->face, 0);
    for (uint8_t face = 0; face < 6; ++face) {
        // The face field selects which face Level reads, so it is set before each read and put
        // back to 0 before the raster is saved.
        raster->face = face;
        EXPECT_EQ(Level(raster, 0), Bytes(32768, uint8_t(0x10 + face))) << int(face);
        // Level 8 is the single-pixel end of the chain, one block of 8 bytes. Checking both ends
        // shows that the offsets hold across the whole chain of a face.
        EXPECT_EQ(Level(raster, 8), Bytes(8, uint8_t(0x10 + face))) << int(face);
    }
    raster->face = 0;

    Zo::IO::MemoryStream saved;
    // The stream starts without a buffer and has to grow while the record is written.
    saved.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(WriteRasterRecord(raster, &saved));
    // Writing leaves the position at the end, so it is moved back before the record is read.
    ASSERT_TRUE(saved.SetPosition(0));
    RasterRecord record;
    ASSERT_TRUE(ReadRasterRecord(&saved, record));
    ASSERT_EQ(record.mFaces, 6u);
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(record.mBlocks[face], Bytes(32768, uint8_t(0x10 + face))) << face;
    tz::graphics::Raster* again = CreateRasterFromRecord(record);
    ASSERT_NE(again, nullptr);
    for (uint8_t face = 0; face < 6; ++face) {
        again->face = face;
        // A level from inside the chain: 32 x 32 pixels are 8 x 8 blocks of 8 bytes, or 512.
        EXPECT_EQ(Level(again, 3), Bytes(512, uint8_t(0x10 + face))) << int(face);
    }
    again->face = 0;
    DestroyRaster(again);
    DestroyRaster(raster);
}

TEST_F(DdsRasterTest, BrokenHeadersAreRefusedBeforeTheData)
{
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each case changes one word of a good file. The width 0x40000000 with height 256 would need
    // 2^28 x 64 blocks of 8 bytes, or 2^37 bytes, and the cube announces six chains while the file
    // holds one.
    const Case cases[] = {
        {"17 levels", 28, 17},
        {"width 0", 16, 0},
        {"height 0", 12, 0},
        {"past 32 bits", 16, 0x40000000},
        {"a cube with one chain", 112, 0xFE00},
        {"a wrong magic", 0, 0x20534445},
    };
    for (const Case& c : cases) {
        Bytes file = ReadTestFile("dxt1_256.dds");
        PutWord(file, c.at, c.at == 112 ? (0x200 | c.value) : c.value);
        // A fresh staging for each case, so that empty data afterwards says something about this
        // read alone.
        DdsStaging staging;
        EXPECT_FALSE(Read(file, staging)) << c.what;
        EXPECT_TRUE(staging.mData.empty()) << c.what;
    }
    Bytes file = ReadTestFile("dxt1_256.dds");
    file.pop_back();
    DdsStaging staging;
    EXPECT_FALSE(Read(file, staging)) << "one byte short";
    // Less than the 128 bytes that the magic and header take up.
    file.resize(100);
    EXPECT_FALSE(Read(file, staging)) << "a short header";
    tz::graphics::Raster* raster = nullptr;
    // Both reads into this staging failed, so there is nothing to build a raster from.
    EXPECT_FALSE(CreateRasterFromDds(staging, raster)) << "no data";
}

} // namespace
