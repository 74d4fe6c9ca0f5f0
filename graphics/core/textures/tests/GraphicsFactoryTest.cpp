/*
 * Drives the texture factories with records held in memory and checks what they create, refuse and
 * write back. A typical test builds the bytes of a record, has the factory make an object of a
 * requested type, inspects it, and may write it into an empty record to compare the bytes. The
 * fixture brings up the graphics layer and a device before the factory and takes them down in
 * reverse. Some tests start the factory again, because it hooks the resource cache and the type
 * registry's callbacks at start-up. Replaced callbacks and managers are put back by the test that
 * replaced them. The last tests use the image data factory and the arena services without the
 * fixture.
 */
#include "graphics/core/textures/GraphicsFactory.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/IDatabase.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/ImageDataFactory.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/core/textures/RasterRecord.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/core/textures/TableRecord.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/core/TypeRegistry.h"
#include "graphics/core/textures/tests/support/ArenaImages.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/ArenaWriter.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include "graphics/core/textures/tests/support/TestDataFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A record over bytes in memory; writes go to a growing stream whose bytes can be read back.
class cBytesRecord final : public IDatabaseRecord
{
public:
    // The bytes go in through the stream's own write, so the position ends up behind them and is
    // set back to 0 for the reader. With no bytes the write is skipped and the record starts as an
    // empty target for WriteResource. The resizable option is set first, as the stream starts
    // without any storage given to it.
    cBytesRecord(const Zo::ResourceKey& key, const Bytes& bytes) : mKey(key)
    {
        mStream = new Zo::IO::MemoryStream;
        mStream->AddRef();
        mStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (!bytes.empty())
            mStream->Write(bytes.data(), uint32_t(bytes.size()));
        mStream->SetPosition(0);
    }
    ~cBytesRecord() override { mStream->Release(); }
    int32_t AddRef() override { return ++mRefs; }
    // Counts without deleting: the records are locals of the tests, so reaching 0 must not free
    // them. The destructor gives back the one reference held on the stream.
    int32_t Release() override { return --mRefs; }
    int32_t GetRefCount() override { return mRefs; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override
    {
        ++mOpenCount;
        return true;
    }
    bool Close() override
    {
        --mOpenCount;
        return true;
    }
    void Detach() override {}
    // Copies the whole stream from its start, whatever the current position is, so it can be
    // called after a write without seeking. A stream with no data gives an empty vector.
    Bytes Written() const
    {
        const auto* data = static_cast<const uint8_t*>(mStream->GetData());
        return data ? Bytes(data, data + mStream->GetSize()) : Bytes{};
    }

private:
    Zo::ResourceKey mKey;
    Zo::IO::MemoryStream* mStream;
    int32_t mRefs = 1;

public:
    // Reopen adds one and Close takes one away, so a count of 2 means that someone besides the
    // opener still holds the record open. The export test uses this to see a job keep its record
    // and then let it go.
    int32_t mOpenCount = 1; // the opener's
};

// Lowest byte first: 0x01020304 becomes 04 03 02 01. Shifting keeps the result independent of the
// byte order of the machine running the test.
void PutLE(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
// Highest byte first: 0x01020304 becomes 01 02 03 04.
void PutBE(Bytes& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A raster record by its layout: header words, then per level the size and each face's block,
// each block filled with a byte naming (level, face).
Bytes RasterRecordBytes(uint32_t version, uint32_t width, uint32_t height, uint32_t flags, uint32_t format,
                        const std::vector<uint32_t>& levelSizes, uint32_t faces)
{
    Bytes out;
    // Six words make a header of 24 bytes, so the first level's size word starts at offset 24. The
    // level count is taken from levelSizes, which keeps the header and the body in agreement
    // unless a test edits the bytes afterwards.
    for (uint32_t word : {version, width, height, uint32_t(levelSizes.size()), flags, format})
        PutLE(out, word);
    for (uint32_t level = 0; level < levelSizes.size(); ++level) {
        PutLE(out, levelSizes[level]);
        // The size word is written once per level and covers one face, not the sum of the faces.
        // The fill byte has the level in its high digit and the face in its low one: level 1, face
        // 2 gives 0x10 * 2 + 2 = 0x22, so a block that lands in the wrong place shows up in a
        // comparison.
        for (uint32_t face = 0; face < faces; ++face)
            out.insert(out.end(), levelSizes[level], uint8_t(0x10 * (level + 1) + face));
    }
    return out;
}

Bytes ReadFile(const std::string& name)
{
    return TextureTest::ReadTestDataFile(name);
}

constexpr uint32_t kA8R8G8B8 = 21;
// The characters D, X, T, 1 as a little-endian word, which is how Direct3D names its compressed
// formats.
constexpr uint32_t kDXT1 = 0x31545844;
// Combined with the other raster flags in the record's fifth header word and expected to be set on
// the loaded raster too.
constexpr uint32_t kCube = 0x1000;

class GraphicsFactoryTest : public ::testing::Test
{
protected:
    // The order matters: the device needs the initialized graphics layer, and the factory is
    // started once a device exists for the rasters it creates. The fixture holds its own reference
    // on the factory, which TearDown gives back after shutting it down and before the graphics
    // layer goes.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mFactory = new cGraphicsFactory;
        mFactory->AddRef();
        ASSERT_TRUE(mFactory->Initialize());
    }
    void TearDown() override
    {
        mFactory->Shutdown();
        mFactory->Release();
        tz::graphics::Shutdown();
    }

    // The raster made of the record, or null.
    cRasterResource* Load(const Bytes& bytes, uint32_t storedType = kRasterResourceType)
    {
        // The record lives only as long as this call, while the raster returned goes on being
        // used. The caller owns the reference that comes with it and must release it. The stored
        // type may differ from the requested one, which is how PNG and arena bytes are offered as
        // sources of a raster.
        cBytesRecord record({0x1234, storedType, 0x56}, bytes);
        IResourceObject* object = nullptr;
        if (!mFactory->CreateResource(&record, &object, nullptr, kRasterResourceType))
            return nullptr;
        // Whatever type the record was stored under, the object's key must carry the raster type
        // that was asked for.
        EXPECT_EQ(object->GetResourceKey().mType, kRasterResourceType);
        return cRasterResource::From(object);
    }

    // The raster's face member selects which face GetPixels copies, so it is set before the call
    // and put back to 0 afterwards for code that expects the first face. The buffer is sized by
    // the level, so the comparison covers every byte of that level.
    static Bytes Face(tz::graphics::Raster* raster, uint32_t face, uint32_t level)
    {
        Bytes pixels(raster->GetLevelSize(level));
        raster->face = uint8_t(face);
        EXPECT_TRUE(raster->GetPixels(pixels.data(), level));
        raster->face = 0;
        return pixels;
    }

    cGraphicsFactory* mFactory = nullptr;
};

TEST_F(GraphicsFactoryTest, CubeRecordsFillOneFaceInVersion0AndSixInVersion1)
{
    // 4 x 4 A8R8G8B8, one level of 64 bytes.
    cRasterResource* v0 = Load(RasterRecordBytes(0, 4, 4, 8 | kCube, kA8R8G8B8, {64}, 1));
    ASSERT_NE(v0, nullptr);
    tz::graphics::Raster* raster = v0->GetRaster();
    EXPECT_TRUE(raster->flags & kCube);
    EXPECT_EQ(Face(raster, 0, 0), Bytes(64, 0x10));
    EXPECT_EQ(Face(raster, 1, 0), Bytes(64, 0x00));
    v0->Release();

    // Version 1 stores six blocks per level. The sides are 4, 2 and 1 at four bytes a pixel,
    // giving 64, 16 and 4 bytes. Level 2 is filled with 0x30 plus the face, so checking the first
    // and last level shows that the reader stepped over all six blocks of each level in between.
    cRasterResource* v1 = Load(RasterRecordBytes(1, 4, 4, 8 | kCube, kA8R8G8B8, {64, 16, 4}, 6));
    ASSERT_NE(v1, nullptr);
    raster = v1->GetRaster();
    EXPECT_EQ(raster->levelCount, 3);
    for (uint32_t face = 0; face < 6; ++face) {
        EXPECT_EQ(Face(raster, face, 0), Bytes(64, uint8_t(0x10 + face))) << face;
        EXPECT_EQ(Face(raster, face, 2), Bytes(4, uint8_t(0x30 + face))) << face;
    }
    EXPECT_EQ(raster->face, 0);
    v1->Release();
}

TEST_F(GraphicsFactoryTest, BrokenRasterRecordsMakeNothing)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // The size word still says 64 while 63 bytes are left, so the reader has to notice the
    // shortage in the data and not just in the header.
    Bytes shortBlock = RasterRecordBytes(1, 4, 4, 8, kA8R8G8B8, {64}, 1);
    shortBlock.pop_back();
    Bytes longer = RasterRecordBytes(1, 4, 4, 8, kA8R8G8B8, {64}, 1);
    // Offset 24 is the low byte of the first size word, right behind the six header words, so 64
    // becomes 65.
    longer[24] = 65; // the level claims more than the bytes left
    // Each case breaks one rule of the layout. A 4 x 4 DXT1 level takes 8 bytes, so 64 is wrong
    // although it would suit A8R8G8B8. A 2 x 2 raster has levels of 2 x 2 and 1 x 1, so a third
    // one is too many. Twenty bytes cannot hold the 24-byte header.
    const Case cases[] = {
        {"version 2", RasterRecordBytes(2, 4, 4, 8, kA8R8G8B8, {64}, 1)},
        {"size beyond the bytes left", longer},
        {"block cut short", shortBlock},
        {"level smaller than its format needs", RasterRecordBytes(1, 4, 4, 8, kA8R8G8B8, {32}, 1)},
        {"DXT1 level of A8R8G8B8 size", RasterRecordBytes(1, 4, 4, 8, kDXT1, {64}, 1)},
        {"width 0", RasterRecordBytes(1, 0, 4, 8, kA8R8G8B8, {0}, 1)},
        {"width past 16 bits", RasterRecordBytes(1, 65536, 1, 8, kA8R8G8B8, {}, 1)},
        {"no levels", RasterRecordBytes(1, 4, 4, 8, kA8R8G8B8, {}, 1)},
        {"more levels than the chain", RasterRecordBytes(1, 2, 2, 8, kA8R8G8B8, {16, 4, 4}, 1)},
        {"header cut short", Bytes(20, 0)},
    };
    // A refused record gives null, so there is nothing to release here.
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
}

TEST_F(GraphicsFactoryTest, RasterRecordsRoundTripByteForByte)
{
    // A8R8G8B8 8 x 8 with its chain of four levels; DXT1 8 x 8 with two (32 and 8 bytes); a cube.
    const Bytes records[] = {
        RasterRecordBytes(1, 8, 8, 8, kA8R8G8B8, {256, 64, 16, 4}, 1),
        RasterRecordBytes(1, 8, 8, 8, kDXT1, {32, 8}, 1),
        RasterRecordBytes(1, 2, 2, 8 | kCube, kA8R8G8B8, {16, 4}, 6),
    };
    // The inputs are in version 1, the layout the writer produces, because the whole output is
    // compared including the version word. A version 0 cube could not be used this way, since its
    // single block per level does not describe six faces.
    for (const Bytes& bytes : records) {
        cRasterResource* resource = Load(bytes);
        ASSERT_NE(resource, nullptr);
        cBytesRecord out({0x1234, kRasterResourceType, 0x56}, {});
        ASSERT_TRUE(mFactory->WriteResource(resource, &out, nullptr, kRasterResourceType));
        EXPECT_EQ(out.Written(), bytes);
        resource->Release();
    }
}

TEST_F(GraphicsFactoryTest, PngRecordsMustDecodeToThirtyTwoBits)
{
    // The expected bytes describe two pixels: full red, then green at 128. The source has no
    // alpha, so the loader has to supply 255 for both.
    cRasterResource* rgb = Load(ReadFile("rgb.png"), kPngImageFileType);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->GetRaster()->format, kA8R8G8B8);
    EXPECT_EQ(rgb->GetRaster()->levelCount, 1);
    // Memory order of A8R8G8B8: blue, green, red, alpha.
    EXPECT_EQ(Face(rgb->GetRaster(), 0, 0), (Bytes{0, 0, 255, 255, 0, 128, 0, 255}));
    rgb->Release();

    // The first pixel is red 10, green 20, blue 30 with alpha 40, which must come through
    // unchanged and in blue, green, red, alpha order, hence 30, 20, 10, 40.
    cRasterResource* rgba = Load(ReadFile("rgba.png"), kPngImageFileType);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(Face(rgba->GetRaster(), 0, 0), (Bytes{30, 20, 10, 40, 50, 100, 200, 255}));
    rgba->Release();

    // A palette image is refused rather than expanded, and bytes that are no PNG at all are
    // refused the same way.
    EXPECT_EQ(Load(ReadFile("palette.png"), kPngImageFileType), nullptr);
    EXPECT_EQ(Load(Bytes{1, 2, 3}, kPngImageFileType), nullptr);
}

TEST_F(GraphicsFactoryTest, TableRecordsReadInTheMarkersByteOrder)
{
    struct Case
    {
        const char* what;
        uint32_t marker;
        bool big;
    };
    const Case cases[] = {{"big-endian", 0xFFEEFFEE, true}, {"little-endian", 0xEEFFEEFF, false}};
    for (const Case& c : cases) {
        Bytes bytes;
        // The marker is written highest byte first in both cases, so it stands in the record as FF
        // EE FF EE or EE FF EE FF. Those bytes alone tell the reader how to take all the words
        // behind them.
        PutBE(bytes, c.marker);
        auto put = [&](uint32_t v) { c.big ? PutBE(bytes, v) : PutLE(bytes, v); };
        // Version, kind, record count and size word, then one more word whose odd value must not
        // upset the reader.
        for (uint32_t word : {2u, 3u, 2u, 16u, 0xDEADu})
            put(word);
        // A record is 68 words. Two of them give 136 consecutive values, so the last word,
        // mRecords[1][67], is number 68 + 67 = 135 and has to equal 0x01020300 + 135.
        for (uint32_t i = 0; i < 2 * 68; ++i)
            put(0x01020300 + i);
        cBytesRecord record({1, kTableRecordType, 2}, bytes);
        IResourceObject* object = nullptr;
        ASSERT_TRUE(mFactory->CreateResource(&record, &object, nullptr, kTableRecordType)) << c.what;
        auto* table = dynamic_cast<cTableRecord*>(object);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->mCount, 2u);
        EXPECT_EQ(table->mScale, 4.0f);
        EXPECT_EQ(table->mLoaded, 1);
        EXPECT_EQ(table->mRecords[0][0], 0x01020300u) << c.what;
        EXPECT_EQ(table->mRecords[1][67], 0x01020300u + 135) << c.what;
        object->Release();
    }

    struct Broken
    {
        const char* what;
        uint32_t marker, version, kind, count, size;
    };
    const Broken broken[] = {
        {"marker", 0xEEFFEEFE, 2, 0, 0, 16}, {"version", 0xEEFFEEFF, 1, 0, 0, 16},
        {"kind 5", 0xEEFFEEFF, 2, 5, 0, 16}, {"61 records", 0xEEFFEEFF, 2, 0, 61, 16},
        {"size word", 0xEEFFEEFF, 2, 0, 0, 15}, {"records missing", 0xEEFFEEFF, 2, 0, 1, 16},
    };
    // These records end after the header words, which are little-endian. That suits the cases
    // refused for a header value, and it is the very error in the last one, where a count of 1
    // promises 68 words that do not follow.
    for (const Broken& b : broken) {
        Bytes bytes;
        PutBE(bytes, b.marker);
        for (uint32_t word : {b.version, b.kind, b.count, b.size, 0u})
            PutLE(bytes, word);
        cBytesRecord record({1, kTableRecordType, 2}, bytes);
        IResourceObject* object = nullptr;
        EXPECT_FALSE(mFactory->CreateResource(&record, &object, nullptr, kTableRecordType)) << b.what;
    }
}

TEST_F(GraphicsFactoryTest, TypeListAndConversions)
{
    // A null array with capacity 0 asks for the number of types. A capacity that is too small
    // returns 0 and leaves the array alone, so a caller never sees a partial list.
    EXPECT_EQ(mFactory->GetTypeIds(nullptr, 0), 12u);
    uint32_t types[12] = {};
    EXPECT_EQ(mFactory->GetTypeIds(types, 11), 0u);
    for (uint32_t type : types)
        EXPECT_EQ(type, 0u) << "nothing copied";
    ASSERT_EQ(mFactory->GetTypeIds(types, 12), 12u);
    // The order is checked as well as the contents.
    const uint32_t expected[12] = {0x2F4E681B, 0x2F4E681C, 0x046194D0, 0x065EA4EC, 0x2F7D0004, 0x17952E6C,
                                   0x17639120, 0x00E6BCE5, 0x268CF698, 0x01C135DA, 0x02CB4F2F, 0x72047DE2};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(types[i], expected[i]) << i;

    struct Case
    {
        uint32_t stored, requested;
        bool can;
    };
    // Being in the type list does not make a type readable: 0x72047DE2 and 0x01C135DA are listed,
    // yet cannot be requested even from records of their own type. Conversion also has a
    // direction, as 0x268CF698 can become 0x00E6BCE5 while 0x00E6BCE5 cannot become 0x2F4E681C.
    const Case cases[] = {
        {0x2F4E681B, 0x2F4E681C, true},  {0x2F4E681C, 0x2F4E681C, true},  {0x2F7D0004, 0x2F4E681C, true},
        {0x17952E6C, 0x2F4E681C, true},  {0x17639120, 0x2F4E681C, true},  {0x2F7D0007, 0x2F4E681C, false},
        {0x2F7D0006, 0x2F4E681C, false}, {0x00E6BCE5, 0x00E6BCE5, true},  {0x268CF698, 0x00E6BCE5, true},
        {0x00E6BCE5, 0x2F4E681C, false}, {0x2F4E681B, 0x2F4E681B, false}, {0x2F7D0004, 0x046194D0, false},
        {0x72047DE2, 0x72047DE2, false}, {0x01C135DA, 0x01C135DA, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mFactory->CanConvert(c.stored, c.requested), c.can) << std::hex << c.stored << " " << c.requested;
        // CanRead takes the same pair with its arguments swapped, requested type first. Mixing up
        // the two orders compiles without complaint, as both are plain 32-bit values.
        EXPECT_EQ(mFactory->CanRead(c.requested, c.stored), c.can);
    }

    // An unknown type has to fail without touching the caller's pointer, which therefore stays
    // null.
    cBytesRecord record({1, 0x12345678, 2}, Bytes{0});
    IResourceObject* object = nullptr;
    EXPECT_FALSE(mFactory->CreateResource(&record, &object, nullptr, 0x12345678));
    EXPECT_EQ(object, nullptr);
}

TEST_F(GraphicsFactoryTest, AKeyOnlyRasterReadsNothingAndHasNoRaster)
{
    // The record does hold bytes, so a reader that tried to load them would move the stream's
    // position. The object is still made, with the stored type in its key replaced by the raster
    // type.
    cBytesRecord record({0x77, kKeyOnlyRasterType, 0x12}, Bytes{1, 2, 3, 4});
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mFactory->CreateResource(&record, &object, nullptr, kRasterResourceType));
    cRasterResource* raster = cRasterResource::From(object);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->GetRaster(), nullptr);
    EXPECT_EQ(object->GetResourceKey(), (Zo::ResourceKey{0x77, kRasterResourceType, 0x12}));
    EXPECT_EQ(record.GetStream()->GetPosition(Zo::IO::kPositionTypeBegin), 0) << "nothing was read";
    object->Release();
}

TEST_F(GraphicsFactoryTest, TheGameFormatsAreNotReadWithoutTheGameReaders)
{
    // The refusals below depend on no model reader being installed, so this is checked first.
    ASSERT_EQ(cGraphicsFactory::GetGameReaders().readModel, nullptr);
    for (const Zo::ResourceKey& key : {Zo::ResourceKey{1, kDdsFileType, 2}, Zo::ResourceKey{1, kGeometryTextType, 2},
                                       Zo::ResourceKey{1, kRelocatableModelType, 2}}) {
        cBytesRecord record(key, Bytes(200, 0));
        // Each stored type is paired with the type it would be read as: the DDS file as a raster,
        // the geometry text as a game model, and the relocatable model as itself. The failure then
        // comes from the absent reader and not from an unsupported pair.
        const uint32_t requested = key.mType == kDdsFileType         ? kRasterResourceType
                                   : key.mType == kGeometryTextType ? kGameModelType
                                                                      : kRelocatableModelType;
        IResourceObject* object = nullptr;
        EXPECT_FALSE(mFactory->CreateResource(&record, &object, nullptr, requested)) << std::hex << key.mType;
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(GraphicsFactoryTest, ArenaRecordsAreConsumedExactlyAndWrittenAgain)
{
    const Bytes image = EmptyArenaImage();
    // One of the broken records below is the first 151 bytes of this image, so a shorter image
    // would make that slice run past the end.
    ASSERT_GE(image.size(), 152u);
    cBytesRecord record({7, kObjectArenaType, 8}, image);
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mFactory->CreateResource(&record, &object, nullptr, kObjectArenaType));
    auto* arena = dynamic_cast<cObjectArenaResource*>(object);
    ASSERT_NE(arena, nullptr);
    EXPECT_NE(arena->GetArena(), nullptr);
    EXPECT_EQ(arena->QueryInterface(kObjectArenaInterface), arena);
    cBytesRecord out({7, kObjectArenaType, 8}, {});
    ASSERT_TRUE(mFactory->WriteResource(object, &out, nullptr, kObjectArenaType));
    EXPECT_EQ(out.Written(), image);
    object->Release();

    // One byte too many must fail just like one byte too few: the loader has to end exactly where
    // the record ends.
    Bytes longer = image;
    longer.push_back(0);
    Bytes shorter(image.begin(), image.end() - 1);
    for (const Bytes& bytes : {longer, shorter, Bytes(image.begin(), image.begin() + 151)}) {
        cBytesRecord broken({7, kObjectArenaType, 8}, bytes);
        object = nullptr;
        EXPECT_FALSE(mFactory->CreateResource(&broken, &object, nullptr, kObjectArenaType)) << bytes.size();
    }
    // An arena without a raster serves no raster.
    EXPECT_EQ(Load(image, kObjectArenaType), nullptr);
}

// Materials that note the arenas whose containers they let go.
class cRecordingMaterials final : public IGameModelMaterials
{
public:
    int32_t ReadMaterialReferences(Zo::IO::IStream*, uint32_t, uint32_t*, std::vector<Materials::IMaterialContainer*>*,
                                   const Zo::ResourceKey*) override
    {
        return 0;
    }
    int32_t WriteMaterialReferences(uint32_t, uint32_t*, Zo::IO::IStream*, const Zo::ResourceKey*) override { return 0; }
    void GetMaterials(uint32_t, const uint32_t*, Materials::cMaterial**) override {}
    void GetMaterialIds(uint32_t, Materials::cMaterial* const*, uint32_t*) const override {}
    int32_t CollectMaterialDependencies(uint32_t, uint32_t*, std::vector<Zo::ResourceKey>&,
                                        const Zo::ResourceKey*) override
    {
        return 0;
    }
    // Stores the bare pointer without a reference, so a test has to compare the list while the
    // arena is still alive.
    void ReleaseArenaContainer(const cObjectArenaResource* arena) override { mReleased.push_back(arena); }
    std::vector<const cObjectArenaResource*> mReleased;
};

TEST_F(GraphicsFactoryTest, AnArenaLeavingTheCacheLetsGoOfItsMaterialContainer)
{
    // The factory listens from its start-up: start it again with a cache in place.
    mFactory->Shutdown();
    ASSERT_NE(CreateResourceCache(nullptr), nullptr);
    ASSERT_TRUE(mFactory->Initialize());
    cRecordingMaterials materials;
    GameModelContext context;
    context.materials = &materials;
    // The context carries a pointer to the local materials object, through which the factory
    // reports arenas that leave the cache.
    mFactory->SetModelContext(context);

    cBytesRecord record({7, kObjectArenaType, 8}, EmptyArenaImage());
    IResourceObject* arena = nullptr;
    ASSERT_TRUE(mFactory->CreateResource(&record, &arena, nullptr, kObjectArenaType));
    cBytesRecord rasterRecord({9, kRasterResourceType, 8}, RasterRecordBytes(1, 4, 4, 8, kA8R8G8B8, {64}, 1));
    IResourceObject* raster = nullptr;
    ASSERT_TRUE(mFactory->CreateResource(&rasterRecord, &raster, nullptr, kRasterResourceType));
    // The raster goes through the cache along with the arena to show that the factory tells the
    // two apart. When both leave, the list must hold the arena alone, and once.
    for (IResourceObject* object : {arena, raster})
        ASSERT_TRUE(RegisterResource(object));
    EXPECT_TRUE(materials.mReleased.empty()); // entering lets go of nothing
    for (IResourceObject* object : {raster, arena})
        ASSERT_TRUE(UnregisterResource(object));
    EXPECT_EQ(materials.mReleased, (std::vector<const cObjectArenaResource*>{
                                       dynamic_cast<cObjectArenaResource*>(arena)}));
    // The test's own references kept both objects alive after they left the cache, so the pointers
    // compared above were still valid.
    arena->Release();
    raster->Release();
    ShutdownResourceCache(nullptr);
}

TEST_F(GraphicsFactoryTest, PlaceholdersTakeStagesOneToThreeWhileTheirBitsRunInOrder)
{
    using tz::graphics::Raster;
    Raster* r[4] = {};
    for (Raster*& raster : r)
        ASSERT_NE(raster = CreateRaster(4, 4, 1, 8, kA8R8G8B8), nullptr);
    Raster* normal = CreateRaster(1, 1, 1, 8, kA8R8G8B8);
    Raster* specular = CreateRaster(1, 1, 1, 8, kA8R8G8B8);
    auto* const full = reinterpret_cast<Raster*>(uintptr_t(0x1000)); // stands in for listed rasters
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint32_t, Raster*>> stages; // stage -> raster bound
        std::vector<Raster*> listedBefore;
        std::vector<Raster*> expectedStages; // stages 0 to 3 afterwards
        std::vector<Raster*> expectedListed;
    };
    // Stage 1 takes the normal placeholder, stage 2 the specular one, and stage 3 is emptied.
    // Stage 0 is never changed. The walk starts at stage 1 and stops at the first empty stage, so
    // with rasters on 1 and 3 only stage 1 changes and r[3] stays. Rasters taken off go on the
    // list once each, up to 16 entries. With a full list the stage is still swapped, but its
    // raster is not recorded.
    const Case cases[] = {
        {"stages 0 to 3", {{0, r[0]}, {1, r[1]}, {2, r[2]}, {3, r[3]}}, {}, {r[0], normal, specular, nullptr},
         {r[1], r[2], r[3]}},
        {"a gap at stage 2 ends the run", {{1, r[1]}, {3, r[3]}}, {}, {nullptr, normal, nullptr, r[3]}, {r[1]}},
        {"no stage 1, nothing", {{2, r[2]}}, {}, {nullptr, nullptr, r[2], nullptr}, {}},
        {"one raster on two stages is listed once", {{1, r[1]}, {2, r[1]}}, {}, {nullptr, normal, specular, nullptr},
         {r[1]}},
        {"a full list takes no more", {{1, r[1]}}, std::vector<Raster*>(16, full), {nullptr, normal, nullptr, nullptr},
         std::vector<Raster*>(16, full)},
    };
    struct alignas(16) Chunk
    {
        uint8_t bytes[16];
    };
    for (const Case& c : cases) {
        // The element type gives the buffer 16-byte alignment, and the division plus one rounds
        // the size up: 40 bytes take 40 / 16 + 1 = 3 chunks, or 48 bytes. An exact multiple gets
        // one spare chunk.
        std::vector<Chunk> description(tz::graphics::RenderStateDescription::GetSizeRequirements(1).kinds[0].size / 16 + 1);
        auto* d = tz::graphics::RenderStateDescription::Init(description.data(), 0, 1);
        for (const auto& [stage, raster] : c.stages)
            d->SetTexture(stage, raster);
        std::vector<Chunk> storage(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size / 16 + 1);
        // The block is built inside storage, so that vector has to outlive it. The release at the
        // end of the loop body comes before the vector is destroyed.
        tz::graphics::RenderStateBlock* block = tz::graphics::RenderStateBlock::Compile(storage.data(), d);
        ASSERT_NE(block, nullptr) << c.what;
        std::vector<Raster*> listed = c.listedBefore;
        cGraphicsFactory::BindStagePlaceholders(block, normal, specular, listed);
        for (uint32_t stage = 0; stage < 4; ++stage)
            EXPECT_EQ(block->GetTexture(stage), c.expectedStages[stage]) << c.what << ", stage " << stage;
        EXPECT_EQ(listed, c.expectedListed) << c.what;
        tz::graphics::RenderStateBlock::Release(block);
    }
    for (Raster* raster : r)
        DestroyRaster(raster);
    DestroyRaster(normal);
    DestroyRaster(specular);
}

int gOwnBlockLoads = 0;
// Returns 1 for success, so the load wrapped around it goes on to its own work.
int CountingBlockLoad(void*, tz::core::ArenaContext*)
{
    ++gOwnBlockLoads;
    return 1;
}

TEST_F(GraphicsFactoryTest, ArenaLoadsWithPlaceholdersOnSwapStagesAndSkipTheReplacedRasters)
{
    using tz::graphics::Raster;
    // The block type's own load is a counter here, so that live blocks can go through the
    // installed callback; the factory wraps what it finds at its start-up.
    tz::core::TypeRecord* blocks = tz::core::TypeRegistry::FindOrAdd(tz::graphics::kRenderStateBlockType);
    ASSERT_NE(blocks, nullptr);
    // The counter must be in place before Initialize, since the factory keeps the callback it
    // finds there and installs its own around it. From then on blocks->Fixup is the factory's
    // wrapper, which is what the test calls.
    blocks->Fixup = &CountingBlockLoad;
    ASSERT_TRUE(mFactory->Initialize());
    tz::core::TypeRecord* rasters = tz::core::TypeRegistry::Find(tz::graphics::kRasterType);
    ASSERT_NE(rasters, nullptr);

    auto* textures = new cTextureManager;
    textures->AddRef();
    ASSERT_TRUE(textures->Initialize());
    Raster* normal = textures->GetPlaceholder(0)->GetRaster();
    Raster* held = CreateRaster(4, 4, 1, 8, kA8R8G8B8);

    struct alignas(16) Chunk
    {
        uint8_t bytes[16];
    };
    std::vector<Chunk> description(tz::graphics::RenderStateDescription::GetSizeRequirements(1).kinds[0].size / 16 + 1);
    auto* d = tz::graphics::RenderStateDescription::Init(description.data(), 0, 1);
    d->SetTexture(1, held);
    std::vector<Chunk> storage(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size / 16 + 1);
    tz::graphics::RenderStateBlock* block = tz::graphics::RenderStateBlock::Compile(storage.data(), d);
    ASSERT_NE(block, nullptr);

    // A local variable lends its address as the arena pointer, so that the calls below appear to
    // belong to the same arena. It must not be read as a real arena.
    int arenaStandIn = 0;
    tz::core::ArenaContext context;
    context.arena = reinterpret_cast<tz::core::Arena*>(&arenaStandIn);
    // The run with placeholders off has to come first: it expects the block to still hold its own
    // raster on stage 1, and the second run replaces that raster for good. Both runs must call the
    // wrapped load exactly once.
    for (bool on : {false, true}) {
        GameModelContext models;
        models.textures = textures;
        models.placeholders = on;
        mFactory->SetModelContext(models);
        gOwnBlockLoads = 0;
        context.nextEntry = 1;
        EXPECT_EQ(blocks->Fixup(block, &context), 1);
        EXPECT_EQ(gOwnBlockLoads, 1) << "its own load first";
        EXPECT_EQ(block->GetTexture(1), on ? normal : held);
    }
    // The raster the block let go of, met later in the same load, gets no device texture.
    // (held stands for that loaded raster: its device slot is put back afterwards.)
    context.nextEntry = 2;
    // The raster is real and owns a device texture. Its bytes are saved because the skip clears
    // the device slot, and DestroyRaster needs the true value later. The 77 is a marker that makes
    // the change to 0 visible.
    std::vector<uint8_t> saved(sizeof(Raster));
    std::memcpy(saved.data(), held, sizeof(Raster));
    held->resource = 77;
    EXPECT_EQ(rasters->Fixup(held, &context), 1);
    EXPECT_EQ(held->resource, 0u);
    std::memcpy(held, saved.data(), sizeof(Raster));

    // The block goes before the raster it was compiled with. The factory's context is cleared
    // before the texture manager shuts down, so the factory is not left pointing at it.
    tz::graphics::RenderStateBlock::Release(block);
    DestroyRaster(held);
    mFactory->SetModelContext({});
    textures->Shutdown();
    textures->Release();
    // The platform core's own block load again, wrapped as before.
    blocks->Fixup = &tz::graphics::RenderStateBlock::Load;
    ASSERT_TRUE(mFactory->Initialize());
}

TEST_F(GraphicsFactoryTest, PngExportsCarryTheirKeyCommentAndPassPngcheck)
{
    Zo::Messaging::MessageServer server;
    // Puts the test's server in place for the scope and restores the earlier one on every way out,
    // including a failed ASSERT, which returns early. Being declared after the server, it is
    // destroyed first, so the global never points at a dead server.
    struct Published
    {
        Zo::Messaging::MessageServer* previous = GetMessageManager();
        explicit Published(Zo::Messaging::MessageServer* server) { SetMessageManager(server); }
        ~Published() { SetMessageManager(previous); }
    } published(&server);
    int written = 0;
    // Counts the messages through the pointer given at registration. Messages wait in the queue
    // until ProcessQueue runs, so the count moves then and not at the moment of writing.
    server.AddHandlerFunction(
        [](uint32_t, Zo::Messaging::IMessageRC*, void* count) -> bool {
            ++*static_cast<int*>(count);
            return false;
        },
        &written, kMsgImageExportWritten, false, 0);

    // Jobs that run when the test says so.
    cJobManager jobs;
    jobs.Init(0, nullptr);
    cJobThread* main = jobs.CreateThread(0xFFFFFFFFu, false, -1);

    struct Case
    {
        uint32_t type;
        const char* colour;
        bool onAJob;
    };
    const Case cases[] = {{kPngImageExportType, "RGB+alpha", false},
                          {kPngImageExportNoAlphaType, "24-bit RGB", false},
                          {kPngImageExportType, "RGB+alpha", true}};
    for (const Case& c : cases) {
        // With no job manager the export is written inside WriteResource. With one it becomes a
        // job that waits for RunJobs, and the third case checks both sides of that wait.
        IJobManager* previousJobs = SetJobManager(c.onAJob ? &jobs : nullptr);
        auto* image = new cImageExport;
        image->AddRef();
        image->SetResourceKey({1, c.type, 2});
        image->mWidth = 2;
        image->mHeight = 2;
        // Two by two pixels at four bytes each. The alpha is 0x80 throughout, so the type without
        // alpha has something to drop.
        image->mPixels = Bytes(16, 0x80);
        image->mKeyWords[0] = 0x12AB;
        image->mKeyWords[1] = 0xFFFFFFFF;
        image->mMark = true;
        cBytesRecord out({1, c.type, 2}, {});
        const int before = written;
        ASSERT_TRUE(mFactory->WriteResource(image, &out, nullptr, c.type));
        // The test gives up its reference before the job has run, so a job that did not hold its
        // own would read freed memory.
        image->Release();
        if (c.onAJob) {
            // Nothing written yet; the job keeps the record open and the image alive.
            server.ProcessQueue();
            EXPECT_EQ(written, before);
            EXPECT_TRUE(out.Written().empty());
            EXPECT_EQ(out.mOpenCount, 2);
            jobs.RunJobs(main, nullptr, true);
        }
        // On both paths the record must be back to its opener's count, so the job has closed what
        // it reopened.
        EXPECT_EQ(out.mOpenCount, 1);
        server.ProcessQueue();
        EXPECT_EQ(written, before + 1);
        SetJobManager(previousJobs);

        char path[] = "/tmp/qm_exportXXXXXX";
        // mkstemp fills in the X characters of path, which is why path is a writable array and why
        // the command is built afterwards.
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const Bytes bytes = out.Written();
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        // The -t option prints the text chunks, where the key is looked for. Error output is
        // joined to the report so that a failure message shows it.
        std::string command = std::string("pngcheck -t ") + path + " 2>&1";
        std::string report;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe))
                report += buffer;
            // A status other than 0 means that pngcheck found an error or could not be run. If the
            // pipe cannot be opened at all, the report stays empty and the two searches below fail
            // instead.
            EXPECT_EQ(pclose(pipe), 0) << report;
        }
        std::remove(path);
        // Both key words appear as eight lower-case hex digits, so 0x12AB is padded to 000012ab.
        EXPECT_NE(report.find("0x000012ab:0xffffffff"), std::string::npos) << report;
        EXPECT_NE(report.find(c.colour), std::string::npos) << report;
    }
    jobs.Shutdown();
}

// The image-data reader and writers, recorded.
class cRecordingCodec final : public IImageDataCodec
{
public:
    bool ReadImageData(Zo::IO::IStream*, cImageData& image) override
    {
        // Notes whether the factory asked for the extra word, then sets a width of 3 so that the
        // test can tell that the image it gets back went through this codec.
        mReadPitched.push_back(image.mHasExtraWord);
        image.mWidth = 3;
        return true;
    }
    bool WriteImageData(uint32_t writer, const cImageData&, Zo::IO::IStream*) override
    {
        mWriters.push_back(writer);
        return true;
    }
    std::vector<uint32_t> mWriters;
    std::vector<bool> mReadPitched;
};

TEST(ImageDataFactoryTest, TypesConversionsAndWrites)
{
    cRecordingCodec codec;
    auto* factory = new cImageDataFactory(&codec);
    factory->AddRef();
    // Same rules as the graphics factory: a null array asks for the count, and a capacity that is
    // too small returns 0 and copies nothing.
    EXPECT_EQ(factory->GetTypeIds(nullptr, 0), 7u);
    uint32_t types[7] = {};
    EXPECT_EQ(factory->GetTypeIds(types, 6), 0u);
    for (uint32_t type : types)
        EXPECT_EQ(type, 0u);
    ASSERT_EQ(factory->GetTypeIds(types, 7), 7u);
    const uint32_t expected[7] = {0x03E421EC, 0x03E421ED, 0x03E421E9, 0x03E421EA, 0x03E421EB, 0x03E421F0, 0x03E421EF};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(types[i], expected[i]);

    // The stored type 0x05E90982 can be read as 0x03E421E9 but not as 0x03E421EC, so the answer
    // depends on the pair and not on the stored type alone.
    EXPECT_FALSE(factory->CanConvert(0x05E90982, 0x03E421EC));
    EXPECT_TRUE(factory->CanConvert(0x05E90989, 0x03E421EC));
    EXPECT_TRUE(factory->CanConvert(0x05E90982, 0x03E421E9));

    // The pitched kinds ask the reader for the pitch after the record.
    cBytesRecord record({5, 0x05E90982, 6}, Bytes{0x01, 0x02, 0x03, 0x04});
    IResourceObject* object = nullptr;
    ASSERT_TRUE(factory->CreateResource(&record, &object, nullptr, 0x03E421E9));
    auto* image = dynamic_cast<cImageData*>(object);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mFormat, 0);
    EXPECT_EQ(image->mWidth, 3u);
    EXPECT_EQ(codec.mReadPitched, std::vector<bool>{true});
    // Unlike a raster, the image keeps the stored type in its key instead of the requested one.
    EXPECT_EQ(image->GetResourceKey(), (Zo::ResourceKey{5, 0x05E90982, 6}));
    object->Release();

    auto* plain = new cImageData(1);
    plain->AddRef();
    plain->SetResourceKey({1, 0x03E421EC, 2});
    cBytesRecord out({1, 0x03E421EC, 2}, {});
    // An image whose key says 0x03E421EC cannot be written as 0x03E421ED. The refusal comes before
    // the codec is called, as the list afterwards holds a single entry, writer 3, from the write
    // that matched.
    EXPECT_FALSE(factory->WriteResource(plain, &out, nullptr, 0x03E421ED));
    EXPECT_TRUE(factory->WriteResource(plain, &out, nullptr, 0x03E421EC));
    EXPECT_EQ(codec.mWriters, std::vector<uint32_t>{3});
    plain->Release();
    factory->Release();
}

} // namespace

#include "app/kernel/render/ArenaRenderObject.h"
#include "graphics/core/textures/PlatformArenaServices.h"

namespace {

// Counts references without deleting, as the test keeps it as a local. It starts at 1 for the test
// itself, so 2 means that the render object holds one.
class cCountedRegistry final : public IArenaTypeRegistry
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 1;
};

TEST(PlatformArenaServicesTest, RenderObjectsAreCoreArenasHoldingTheirRecords)
{
    IArenaServices* previous = SetArenaServices(&cPlatformArenaServices::Get());
    cCountedRegistry registry;
    alignas(16) uint32_t first[4] = {1, 2, 3, 4};
    alignas(16) uint32_t second[2] = {5, 6};
    // Three records with two distinct types: the first and third share 0x00AA0001, so the arena
    // should list two types beside the built-in ones but three entries. The second and third also
    // share the same memory.
    const ArenaObjectRecord records[] = {{0x00AA0001, first, sizeof first, 16}, {0x00AA0002, second, sizeof second, 4},
                                         {0x00AA0001, second, sizeof second, 4}};
    cArenaRenderObject* object = nullptr;
    ASSERT_TRUE(CreateArenaObject(object, &registry, records, 3, nullptr, -1, "test"));
    auto* arena = static_cast<tz::core::Arena*>(object->GetArena());
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->Id(), cArenaRenderObject::kArenaTag);
    EXPECT_EQ(arena->TypeCount() - tz::core::kBuiltInTypes, 2u); // each type once
    ASSERT_EQ(arena->EntryCount(), 3u);
    EXPECT_EQ(arena->Entry(1)->typeId, 0x00AA0002u);
    // The entry is the caller's own array and not a copy, so the arrays must stay alive as long as
    // the arena.
    EXPECT_EQ(arena->EntryObject(0), first);
    EXPECT_EQ(registry.mRefs, 2);
    object->Release();
    // Releasing the object may leave its arena waiting in a queue, so the pending releases are run
    // before the registry's count is checked. The earlier services go back in place after that, so
    // the arena is released under the services that made it.
    RunPendingArenaReleases();
    EXPECT_EQ(registry.mRefs, 1);
    SetArenaServices(previous);
}

} // namespace
