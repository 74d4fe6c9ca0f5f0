/*
 * Drives the texture factory from picture bytes to a raster and back. Creating a resource queues
 * its upload, RunTextureWork performs it, and the last outside Release queues an unload for the
 * next run. The fixture brings up codecs, device and factory in that order, and the tests feed the
 * factory from in-memory records that pair a type id with bytes. The two image tests at the end
 * use no fixture; they check how an Image counts references to its texture and what it accepts as
 * one.
 */
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/TextureResource.h"
#include "ui/controls/framework/testing/ImageFakes.h"
#include "ui/controls/framework/tests/TestPictures.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/PixorTypes.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Zo::AxlWin {
namespace {

using Testing::cMemoryRecord;
using Testing::PictureBytes;

// The type id chooses the decoder, not the bytes: picture64x64.png loads under this id and fails
// under 0x2F7D0002.
constexpr uint32_t kPNG = 0x2F7D0004u;
constexpr uint32_t kTGA = 0x2F7D0006u;

class TextureResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Pixor::RegisterBuiltInCodecs();
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mFactory = new TZTextureFactory;
        mFactory->AddRef();
    }
    void TearDown() override
    {
        // Runs what a test left queued, such as the unload from its final Release, while the
        // factory and the device still exist.
        RunTextureWork();
        mFactory->Release();
        tz::graphics::Shutdown();
    }
    // Gives null when the factory refuses the record. Otherwise the caller owns one reference and
    // ends it with Release.
    TZTextureResource* Load(cMemoryRecord& record)
    {
        IResourceObject* object = nullptr;
        if (!mFactory->CreateResource(&record, &object, nullptr, 0))
            return nullptr;
        return AsTextureResource(object);
    }

    TZTextureFactory* mFactory = nullptr;
};

// Flag 1 rounds each raster side up on its own, so 100 x 60 becomes 128 x 64 and 64 x 64 stays as
// it is. With flags 0 the raster keeps 100 x 60. The image size reported by the resource is the
// picture's own in both cases.
TEST_F(TextureResourceTest, RasterSidesRoundUpToPowersOfTwoWithTheFlag)
{
    struct Case
    {
        const char* file;
        uint8_t flags;
        int32_t width, height, rasterWidth, rasterHeight;
    } const cases[] = {
        {"picture100x60.png", 1, 100, 60, 128, 64},
        {"picture64x64.png", 1, 64, 64, 64, 64},
        {"picture100x60.png", 0, 100, 60, 100, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        mFactory->SetFlags(c.flags);
        cMemoryRecord record({1, kPNG, 2}, PictureBytes(c.file));
        TZTextureResource* resource = Load(record);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->ImageWidth(), c.width);
        EXPECT_EQ(resource->ImageHeight(), c.height);
        EXPECT_EQ(resource->Raster(), nullptr) << "the upload waits for the queue";
        EXPECT_EQ(PendingTextureWork(), 1u);
        EXPECT_TRUE(RunTextureWork());
        ASSERT_NE(resource->Raster(), nullptr);
        EXPECT_EQ(resource->Raster()->width, c.rasterWidth);
        EXPECT_EQ(resource->Raster()->height, c.rasterHeight);
        // After the upload the resource holds no source, and the record has been closed exactly
        // once.
        EXPECT_EQ(resource->Source(), nullptr);
        EXPECT_EQ(record.mCloses, 1);
        resource->Release();
        // Release only queues the unload. It has to run here, because the next case expects
        // exactly one pending entry after its own load.
        RunTextureWork();
    }
}

TEST_F(TextureResourceTest, UploadedPixelsAreThePicturesInARGB)
{
    cMemoryRecord record({1, kPNG, 2}, PictureBytes("picture100x60.png"));
    TZTextureResource* resource = Load(record);
    ASSERT_NE(resource, nullptr);
    RunTextureWork();
    ASSERT_NE(resource->Raster(), nullptr);
    // The raster is 128 x 64 for this 100 x 60 picture, as the factory's default flags round up.
    // Pixel (x, y) is therefore at y * 128 + x, and a buffer of the picture's own size would be
    // too small.
    std::vector<uint32_t> pixels(128 * 64);
    ASSERT_TRUE(resource->Raster()->GetPixels(pixels.data(), 0));
    // Pillow drew (2x, 4y, 128, 255) at (x, y): (10, 5) is (20, 20, 128) opaque.
    EXPECT_EQ(pixels[5 * 128 + 10], 0xFF141480u);
    // The picture's last pixel, (99, 59): 2 * 99 = 198 = 0xC6 and 4 * 59 = 236 = 0xEC.
    EXPECT_EQ(pixels[59 * 128 + 99], 0xFFC6EC80u);
    resource->Release();
}

TEST_F(TextureResourceTest, TheLastOutsideReleaseWaitsForTheQueuedUnload)
{
    cMemoryRecord record({1, kPNG, 2}, PictureBytes("picture64x64.png"));
    TZTextureResource* resource = Load(record);
    ASSERT_NE(resource, nullptr);
    RunTextureWork();
    ASSERT_NE(resource->Raster(), nullptr);
    // A second holder keeps it from being queued.
    resource->AddRef();
    EXPECT_EQ(resource->Release(), 1);
    EXPECT_EQ(PendingTextureWork(), 0u);
    // No outside holder is left, yet the count is 1 because the queue took a reference for the
    // unload. That reference keeps the pointer and its raster usable until RunTextureWork; the
    // test does not touch the resource afterwards.
    EXPECT_EQ(resource->Release(), 1) << "the queue holds it";
    EXPECT_EQ(PendingTextureWork(), 1u);
    EXPECT_NE(resource->Raster(), nullptr);
    EXPECT_TRUE(RunTextureWork());
    EXPECT_EQ(PendingTextureWork(), 0u);
}

TEST_F(TextureResourceTest, SupportedTypes)
{
    uint32_t types[6] = {};
    // The return value is the full number of types, 6, even with room for 3. Only the first three
    // slots are written, so types[3] keeps its zero.
    EXPECT_EQ(mFactory->GetSupportedTypes(types, 3), 6u);
    EXPECT_EQ(types[0], 0x2F7D0001u);
    EXPECT_EQ(types[1], 0x2F7D0002u);
    EXPECT_EQ(types[2], 0x2F7D0004u);
    EXPECT_EQ(types[3], 0u);
    EXPECT_TRUE(mFactory->IsSupportedType(0x2F7D0007u));
    EXPECT_FALSE(mFactory->IsSupportedType(0x2F7D0003u));
    EXPECT_EQ(mFactory->GetResourceType(), 0xEF7D16E1u);
}

TEST_F(TextureResourceTest, FilesThatCannotBeReadFailTheLoad)
{
    // Types without a codec, a PNG under the JPEG type, and bytes that are no picture.
    const struct
    {
        uint32_t type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0x2F7D0001u, PictureBytes("picture64x64.png")},
        {0x2F7D0005u, PictureBytes("picture64x64.png")},
        {0x2F7D0002u, PictureBytes("picture64x64.png")},
        {kPNG, std::vector<uint8_t>(40, 0x55)},
    };
    for (const auto& c : cases)
    {
        cMemoryRecord record({1, c.type, 2}, c.bytes);
        // A start value other than null shows that the failing call itself clears the output
        // pointer.
        IResourceObject* object = reinterpret_cast<IResourceObject*>(1);
        EXPECT_FALSE(mFactory->CreateResource(&record, &object, nullptr, 0)) << std::hex << c.type;
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(PendingTextureWork(), 0u);
        EXPECT_EQ(record.mCount, 1) << "the failed resource let its source go";
    }
}

TEST_F(TextureResourceTest, AnAbsurdHeaderSideFailsToLoad)
{
    // A PNG header claiming 20000 x 4 (an IHDR without data after it).
    std::vector<uint8_t> png = PictureBytes("picture64x64.png");
    ASSERT_GT(png.size(), 24u);
    const uint32_t side = 20000;
    // A PNG's width starts at byte 16, after the 8-byte signature and the length and type of the
    // IHDR chunk, and is stored high byte first: 20000 becomes 00 00 4E 20.
    png[16] = uint8_t(side >> 24), png[17] = uint8_t(side >> 16), png[18] = uint8_t(side >> 8), png[19] = uint8_t(side);
    cMemoryRecord record({1, kPNG, 2}, png);
    IResourceObject* object = nullptr;
    EXPECT_FALSE(mFactory->CreateResource(&record, &object, nullptr, 0));
    EXPECT_EQ(PendingTextureWork(), 0u);
    // A power of two maps to itself and other values go up to the next one, so 65 gives 128.
    EXPECT_EQ(RoundUpToPowerOfTwo(16384), 16384);
    EXPECT_EQ(RoundUpToPowerOfTwo(16383), 16384);
    EXPECT_EQ(RoundUpToPowerOfTwo(1), 1);
    EXPECT_EQ(RoundUpToPowerOfTwo(65), 128);
}

// WriteResource has to work while the resource's first upload is still queued. It uploads for the
// save and unloads again, so Raster() is null before and after each save, and the queued upload
// stays valid for later drawing.
TEST_F(TextureResourceTest, SavingAnUndrawnResourceUploadsForTheSaveAndUnloads)
{
    cMemoryRecord source({1, kPNG, 2}, PictureBytes("picture64x64.png"));
    TZTextureResource* resource = Load(source);
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->Raster(), nullptr);
    // The saved files are checked by outside readers, then removed with their folder.
    const Zo::Test::ScratchDirectory folder;
    for (uint32_t type : {kPNG, kTGA})
    {
        cMemoryRecord out({1, type, 2}, {});
        ASSERT_TRUE(mFactory->WriteResource(resource, &out, nullptr, type)) << std::hex << type;
        EXPECT_EQ(resource->Raster(), nullptr) << "unloaded again";
        const std::vector<uint8_t> bytes = out.Bytes();
        ASSERT_FALSE(bytes.empty());
        // Pillow and pngcheck read what was written.
        const std::string path = folder / (type == kPNG ? "saved.png" : "saved.tga");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the outside readers open it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const std::string check =
            "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGBA'); "
            "assert im.size == (64, 64), im.size; assert im.getpixel((8, 0)) == (255, 0, 0, 255), im.getpixel((8, 0)); "
            "assert im.getpixel((0, 0)) == (0, 0, 255, 200), im.getpixel((0, 0))\" " +
            path;
        // A failed Python assertion ends the script with a nonzero status, which std::system
        // passes on. The pixels checked are opaque red at (8, 0) and blue with alpha 200 at (0,
        // 0), so swapped channels or lost alpha would both show.
        EXPECT_EQ(std::system(check.c_str()), 0) << path;
        if (type == kPNG) {
            EXPECT_EQ(std::system(("pngcheck -q " + path).c_str()), 0);
        }
    }
    // The queued upload still makes it drawable.
    RunTextureWork();
    EXPECT_NE(resource->Raster(), nullptr);
    resource->Release();
}

TEST(ImageTest, ConstructorsReferenceTheTextureAndReadTheShownPart)
{
    // Counts from zero and does not delete itself, so it can live on the stack and mCount is
    // exactly the number of references the Image holds.
    struct cCountedTexture final : ITexture
    {
        int32_t AddRef() override { return ++mCount; }
        int32_t Release() override { return --mCount; }
        void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
        bool Upload() override { return true; }
        void Unload() override {}
        void* GetRaster() override { return nullptr; }
        int32_t mCount = 0;
    } texture;
    {
        // The last two rectangle values are far edges, not sizes. The image keeps origin and
        // extent, so its V extent is 1.0 - 0.5 = 0.5, and GetRect adds them up again.
        Image image(&texture, 32, 16, WinRect{0.25f, 0.5f, 0.75f, 1.0f}, 6);
        EXPECT_EQ(texture.mCount, 1);
        EXPECT_EQ(image.Fields().mUOrigin, 0.25f);
        EXPECT_EQ(image.Fields().mVExtent, 0.5f);
        EXPECT_EQ(image.GetRect(), (WinRect{0.25f, 0.5f, 0.75f, 1.0f}));
        EXPECT_EQ(image.AsInterface(kIID_Image), &image);
        // This id answers with a pointer that can be read as int32_t values, the first two being
        // the width and height given to the constructor.
        EXPECT_EQ(static_cast<int32_t*>(image.AsInterface(kIID_Image2))[0], 32);
        EXPECT_EQ(static_cast<int32_t*>(image.AsInterface(kIID_Image2))[1], 16);
        EXPECT_EQ(image.AsInterface(kIID_IWindow), nullptr);
    }
    EXPECT_EQ(texture.mCount, 0);
}

TEST(ImageTest, TheTexturePropertyKeepsOnlyTextureObjects)
{
    // Answers null for every interface id, so a query for a texture fails.
    struct cNotATexture final : IClassObject
    {
        int32_t AddRef() override { return 1; }
        int32_t Release() override { return 0; }
        void* AsInterface(uint32_t) override { return nullptr; }
    } other;
    Image image;
    ClassValueRef self;
    image.GetClassDescriptor(self);
    const TypeRecord& record = Image::Record();
    const PropertyDescriptor* texture = nullptr;
    for (uint32_t i = 0; i < record.mPropertyCount; ++i)
        if (record.mpProperties[i].mId == kPropImageTexture)
            texture = &record.mpProperties[i];
    ASSERT_NE(texture, nullptr);
    IClassObject* value = &other;
    // The setter reports success even for an object that is no texture. The refusal shows only in
    // GetTexture, which stays null.
    ASSERT_TRUE(texture->mpAccessor->mpSetter(self, ValueRef{nullptr, &value, 1}, *texture, nullptr));
    EXPECT_EQ(image.GetTexture(), nullptr);
}

} // namespace
} // namespace Zo::AxlWin
