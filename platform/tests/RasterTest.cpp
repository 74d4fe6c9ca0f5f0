/*
 * Exercises rasters from creation to release: level sizes, creation rules, pixel transfer,
 * locking, sharing of the depth surface, device reset and loading from an arena. The tests run on
 * a d3d9 layer that logs calls and can be told to fail one or to pad its pitches, so they check
 * the device traffic as well as the results. Rasters made through the fixture stay in its storage
 * until TearDown releases them, while the driver's recreate list links the default-pool ones. The
 * load tests add a started core below the driver, which has to come up first and go down last.
 */
#include "GraphicsFixture.h"

#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"

#include <cstring>
#include <deque>
#include <numeric>
#include <vector>

using namespace tz::graphics;
using compat::d3d9::CallsNamed;
using compat::d3d9::GetConfig;

namespace {

class RasterTest : public GraphicsFixture
{
protected:
    // Returns what Init returns, null on failure. The storage entry stays either way, so TearDown
    // also calls Release on rasters whose Init failed and on those a test has released itself.
    Raster* Make(uint32_t w, uint32_t h, uint32_t levels, uint32_t flags, uint32_t format)
    {
        mStorage.emplace_back();
        return Raster::Init(&mStorage.back(), w, h, levels, flags, format);
    }
    void TearDown() override
    {
        // Rasters go before the base teardown, while the driver and its device are still there to
        // release them to.
        for (Raster& r : mStorage)
            r.Release();
        GraphicsFixture::TearDown();
    }
    // A deque keeps its elements in place as it grows at the end. Tests hold raster pointers and
    // the recreate list refers to rasters by address, so a vector that reallocates would break
    // both.
    std::deque<Raster> mStorage;
};

TEST_F(RasterTest, LevelCountsAndSizes)
{
    // The first five fields go to Make; the rest are the expected level count and the pitch and
    // size of one chosen level.
    struct Case
    {
        uint32_t w, h, levels, flags, format;
        uint32_t levelCount, level, rowPitch, levelSize;
    } const cases[] = {
        {256, 64, 0, kRasterTexture, D3DFMT_A8R8G8B8, 9, 2, 256, 16 * 256},
        {1, 1, 0, kRasterTexture, D3DFMT_A8R8G8B8, 1, 0, 4, 4},
        {256, 64, 3, kRasterTexture, D3DFMT_R5G6B5, 3, 1, 256, 32 * 256},
        {256, 64, 0, kRasterTexture | kRasterAutoMipMaps, D3DFMT_A8R8G8B8, 1, 0, 1024, 64 * 1024},
        {8, 8, 0, kRasterTexture, D3DFMT_DXT1, 4, 2, 8, 8},   // a 2x2 DXT1 level is one 8-byte block
        {8, 8, 0, kRasterTexture, D3DFMT_DXT5, 4, 2, 16, 16}, // ... DXT5 16 bytes
        {16, 8, 0, kRasterTexture, D3DFMT_DXT1, 5, 0, 32, 64},
        {32, 32, 5, kRasterDepthSurface | kRasterCreateLater, D3DFMT_D24S8, 1, 0, 128, 4096},
        // Levels past the chain (a loaded record may name up to 255) are one pixel.
        {256, 64, 0, kRasterTexture, D3DFMT_A8R8G8B8, 9, 32, 4, 4},
        {256, 64, 0, kRasterTexture, D3DFMT_A8R8G8B8, 9, 200, 4, 4},
    };
    // The first case, worked through: 256x64 halves down to 1x1 in 9 levels, and level 2 is 64x16,
    // so a row is 64 * 4 = 256 bytes and the level 16 rows. For 16x8 DXT1, a row is 4 blocks of 8
    // bytes = 32, and two block rows make 64. Automatic mip maps and depth surfaces report one
    // level whatever was asked for.
    for (const Case& c : cases) {
        Raster* r = Make(c.w, c.h, c.levels, c.flags, c.format);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->levelCount, c.levelCount) << c.w << "x" << c.h;
        EXPECT_EQ(r->GetRowPitch(c.level), c.rowPitch) << c.w << "x" << c.h;
        EXPECT_EQ(r->GetLevelSize(c.level), c.levelSize) << c.w << "x" << c.h;
    }
    EXPECT_EQ(Raster::GetBitsPerPixel(D3DFMT_DXT1), 4u);
    EXPECT_EQ(Raster::GetBitsPerPixel(D3DFMT_MULTI2_ARGB8), 32u);
    EXPECT_EQ(Raster::GetBitsPerPixel(D3DFMT_A32B32G32R32F), 128u);
    // An unknown format has zero bits per pixel.
    EXPECT_EQ(Raster::GetBitsPerPixel(999), 0u);
}

TEST_F(RasterTest, CreationByKind)
{
    // Automatic mip maps cannot be combined with a dynamic texture.
    EXPECT_EQ(Make(64, 64, 0, kRasterTexture | kRasterAutoMipMaps | kRasterDynamic, D3DFMT_A8R8G8B8), nullptr);
    EXPECT_EQ(Make(64, 64, 0, kRasterTexture | kRasterAutoMipMaps, D3DFMT_DXT1), nullptr)
        << "the adapter cannot generate mip maps in DXT1";
    EXPECT_NE(Make(64, 64, 0, kRasterTexture | kRasterAutoMipMaps, D3DFMT_A8R8G8B8), nullptr);
    EXPECT_EQ(Make(64, 64, 0, 5, D3DFMT_A8R8G8B8), nullptr) << "unknown kind";
    Raster* managed = Make(16, 16, 0, kRasterTexture, D3DFMT_A8R8G8B8);
    Raster* dynamic = Make(16, 16, 1, kRasterTexture | kRasterDynamic, D3DFMT_A8R8G8B8);
    Raster* target = Make(32, 32, 1, kRasterRenderTexture, D3DFMT_A8R8G8B8);
    Raster* cube = Make(16, 16, 0, kRasterTexture | kRasterCube, D3DFMT_A8R8G8B8);
    // The depth of a volume sits in the flags from bit 16 up, here 4 slices.
    Raster* volume = Make(8, 8, 0, kRasterTexture | kRasterVolume | (4u << 16), D3DFMT_A8R8G8B8);
    ASSERT_TRUE(managed && dynamic && target && cube && volume);
    EXPECT_EQ(managed->Texture()->GetType(), D3DRTYPE_TEXTURE);
    EXPECT_EQ(cube->Texture()->GetType(), D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(volume->Texture()->GetType(), D3DRTYPE_VOLUMETEXTURE);
    // Default-pool resources go on the recreate list (head first); managed ones do not.
    EXPECT_EQ(Driver().recreateList, target);
    // The link is a slot number, not a pointer, and 0 ends the list. The target was made after the
    // dynamic texture, so new entries go in at the head.
    EXPECT_EQ(SlotAs<Raster>(target->next), dynamic);
    EXPECT_EQ(dynamic->next, 0u);
    // The next CreateTexture call fails, and Init has to pass that on as null.
    compat::d3d9::FailNth("CreateTexture", 1);
    EXPECT_EQ(Make(16, 16, 0, kRasterTexture, D3DFMT_A8R8G8B8), nullptr);
    target->Release();
    // Releasing the head must move the list on to the next raster.
    EXPECT_EQ(Driver().recreateList, dynamic);
}

TEST_F(RasterTest, PixelsRoundTripThroughPaddedPitches)
{
    // Padding makes the device's rows longer than the packed rows of the caller's buffer, so
    // copying a level in one block would shift every row after the first.
    GetConfig().pitchPadding = 12;
    for (uint32_t format : {uint32_t(D3DFMT_A8R8G8B8), uint32_t(D3DFMT_DXT1), uint32_t(D3DFMT_DXT5)}) {
        Raster* r = Make(16, 8, 0, kRasterTexture, format);
        ASSERT_NE(r, nullptr);
        for (uint32_t level = 0; level < r->levelCount; ++level) {
            std::vector<uint8_t> in(r->GetLevelSize(level)), out(in.size());
            // Each level starts from a different byte value, so data that lands in the wrong level
            // shows. The values wrap after 255.
            std::iota(in.begin(), in.end(), uint8_t(level * 7));
            ASSERT_EQ(r->SetPixels(in.data(), level), 1);
            ASSERT_EQ(r->GetPixels(out.data(), level), 1);
            EXPECT_EQ(in, out) << format << " level " << level;
        }
    }
    Raster* volume = Make(4, 4, 2, kRasterTexture | kRasterVolume | (2u << 16), D3DFMT_A8R8G8B8);
    // GetLevelSize covers one slice: 4 * 4 * 4 = 64 bytes, so the two slices of level 0 need 128.
    std::vector<uint8_t> in(volume->GetLevelSize(0) * 2), out(in.size());
    std::iota(in.begin(), in.end(), uint8_t(1));
    ASSERT_EQ(volume->SetPixels(in.data(), 0), 1);
    ASSERT_EQ(volume->GetPixels(out.data(), 0), 1);
    EXPECT_EQ(in, out);
}

TEST_F(RasterTest, LocksFollowTheModeAndKind)
{
    Raster* dynamic = Make(8, 8, 1, kRasterTexture | kRasterDynamic, D3DFMT_A8R8G8B8);
    std::vector<uint8_t> pixels(dynamic->GetLevelSize(0));
    // Clearing the log here leaves SetPixels as the one source of the lock counted below.
    compat::d3d9::ClearCallLog();
    ASSERT_EQ(dynamic->SetPixels(pixels.data(), 0), 1);
    auto locks = CallsNamed("Texture.LockRect");
    ASSERT_EQ(locks.size(), 1u);
    // Writing a dynamic texture discards its old contents, so the caller has to supply the whole
    // level.
    EXPECT_EQ(locks[0].args[2], uint64_t(D3DLOCK_DISCARD));
    RasterLock lock{};
    ASSERT_EQ(dynamic->Lock(kLockRead, 0, &lock), dynamic);
    EXPECT_EQ(CallsNamed("Texture.LockRect").back().args[2], uint64_t(D3DLOCK_READONLY));
    EXPECT_EQ(lock.raster, dynamic);
    EXPECT_EQ(lock.rowPitch, 32u);
    EXPECT_EQ(dynamic->Unlock(&lock), dynamic);
    // Unlock clears the raster in the lock record, which marks the record as no longer held.
    EXPECT_EQ(lock.raster, nullptr);
    RasterLock depthLock{};
    // The driver's depth buffer cannot be locked; Lock answers null.
    EXPECT_EQ(Driver().depthBuffer.Lock(kLockWrite, 0, &depthLock), nullptr);
    Raster* cube = Make(8, 8, 1, kRasterTexture | kRasterCube, D3DFMT_A8R8G8B8);
    // The face to lock is a field of the raster, not an argument of Lock, so it must be set
    // beforehand.
    cube->face = 4;
    ASSERT_EQ(cube->Lock(kLockWrite, 0, &lock), cube);
    EXPECT_EQ(CallsNamed("Cube.LockRect").back().args[1], 4u);
    cube->Unlock(&lock);
}

TEST_F(RasterTest, DepthRastersShareTheDeviceSurfaceAtTheWindowSize)
{
    Raster* same = Make(64, 32, 1, kRasterDepthSurface, D3DFMT_D24S8);
    Raster* other = Make(16, 16, 1, kRasterDepthSurface, D3DFMT_D24S8);
    ASSERT_TRUE(same && other);
    EXPECT_EQ(same->Surface(), Driver().depthBuffer.Surface());
    EXPECT_NE(other->Surface(), Driver().depthBuffer.Surface());
    // The single creation belongs to the 16x16 raster; the window-sized one takes the driver's
    // surface without a call.
    EXPECT_EQ(Calls("CreateDepthStencilSurface"), 1u);
    // A Direct3D 9 reset fails while default-pool resources are alive, so both surfaces have to be
    // dropped before it and obtained again after it.
    ASSERT_EQ(ResetLikeTheDevice(), D3D_OK);
    EXPECT_NE(same->Surface(), nullptr);
    EXPECT_EQ(same->Surface(), Driver().depthBuffer.Surface()) << "shares the new one";
    D3DSURFACE_DESC desc;
    other->Surface()->GetDesc(&desc);
    // The raster with its own surface gets it back at its own size, not at the window's.
    EXPECT_EQ(desc.Width, 16u);
}

TEST_F(RasterTest, ReleasingADepthRasterThatWaitsForTheSharedSurfaceUnlistsIt)
{
    // With no device depth surface yet, a window-sized depth raster is listed to get it later.
    Driver().depthBuffer.DropResource();
    // A local raster, not one from Make: if it stayed listed after its release, the list would
    // point into a dead stack frame.
    Raster waiting;
    ASSERT_NE(Raster::Init(&waiting, 64, 32, 1, kRasterDepthSurface, D3DFMT_D24S8), nullptr);
    EXPECT_EQ(waiting.Resource(), nullptr);
    EXPECT_EQ(Driver().recreateList, &waiting);
    waiting.Release();
    EXPECT_EQ(Driver().recreateList, nullptr) << "a released raster must not stay listed";
}

TEST_F(RasterTest, AFailedDepthSurfaceFailsTheRaster)
{
    compat::d3d9::FailNth("CreateDepthStencilSurface", 1, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Make(16, 16, 1, kRasterDepthSurface, D3DFMT_D24S8), nullptr);
    // A raster whose creation failed must not be left on the list, or the next reset would try to
    // recreate it.
    EXPECT_EQ(Driver().recreateList, nullptr);
}

TEST_F(RasterTest, RenderTargetsReadBackWhatTheDeviceCleared)
{
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    GetConfig().pitchPadding = 8; // the read-back copy gets a padded pitch
    // One word more than the 64x32 level, filled with a marker that shows a write past the end.
    std::vector<uint32_t> pixels(64 * 32 + 1, 0xDEADBEEF);
    ASSERT_EQ(Driver().backBuffer.GetPixels(pixels.data(), 0), 1);
    EXPECT_EQ(pixels[0], 0xFF336699u);
    EXPECT_EQ(pixels[64 * 32 - 1], 0xFF336699u);
    EXPECT_EQ(pixels[64 * 32], 0xDEADBEEFu) << "nothing written past the level";
}

// The driver over a started core (type registry, arena id table).
class RasterLoadTest : public RasterTest
{
protected:
    void SetUp() override
    {
        // The core needs the id table and the driver is set up over the core, so the order is
        // table, core, driver.
        mTable.Init(mSlots, 64);
        ASSERT_TRUE(tz::core::Initialize(mRegistry, sizeof mRegistry, &mTable));
        RasterTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the rasters and the driver go while the core is still running.
        RasterTest::TearDown();
        tz::core::Shutdown();
    }
    alignas(16) unsigned char mRegistry[4096] = {};
    tz::core::ArenaIdTable::Slot mSlots[64];
    tz::core::ArenaIdTable mTable;
};

TEST_F(RasterLoadTest, LoadResolvesPixelsAndUploadsEveryLevel)
{
    RegisterRasterType();
    // An arena holding the pixel data of a 4x4 texture with three levels.
    std::vector<uint8_t> data(64 + 16 + 4);
    std::iota(data.begin(), data.end(), uint8_t(0));
    std::vector<uint32_t> storage(2048);
    // The manifest is built inside the arena's own memory, directly behind the space for the
    // header.
    void* manifest = reinterpret_cast<uint8_t*>(storage.data()) + tz::core::kArenaHeaderSize;
    ASSERT_TRUE(tz::core::Arena::BuildManifest(manifest, 0, nullptr, 0, nullptr));
    tz::core::MemoryBlocks b;
    b.blocks[0] = storage.data();
    tz::core::Arena* arena = tz::core::Arena::Create(b, 4, false, 7, manifest, {}, &mTable);
    ASSERT_NE(arena, nullptr);
    tz::core::MemoryBlocks object;
    object.blocks[0] = data.data();
    tz::core::MemoryRequirement r;
    r.kinds[0] = {uint32_t(data.size()), 4};
    // AddObject answers a reference to the pixel data, which is what a stored raster holds in
    // place of an address.
    const uint32_t reference = arena->AddObject(object, r, 0);
    tz::core::ArenaContext context;
    context.arena = arena;
    context.currentSize = sizeof(Raster);

    // A stored raster filled in by hand: size, format and level count are set, and there is no
    // device resource until Fixup creates one.
    Raster loaded{};
    loaded.format = D3DFMT_A8R8G8B8;
    loaded.flags = kRasterTexture;
    loaded.width = loaded.height = 4;
    loaded.bitsPerPixel = 32;
    loaded.levelCount = 3;
    loaded.pixels = reference;
    ASSERT_EQ(tz::core::TypeRegistry::Find(kRasterType)->Fixup(&loaded, &context), 1);
    std::vector<uint8_t> level1(16);
    ASSERT_EQ(loaded.GetPixels(level1.data(), 1), 1);
    // Level 0 takes 4 * 4 * 4 = 64 bytes, so the 2x2 level 1 is bytes 64 to 79 of the data.
    EXPECT_EQ(level1, std::vector<uint8_t>(data.begin() + 64, data.begin() + 80));
    tz::core::TypeRegistry::Find(kRasterType)->Release(&loaded);

    Raster missing = loaded;
    // The record was copied from a raster that has been in use, so its resource and list link are
    // zeroed to keep the copy from claiming them.
    missing.resource = missing.next = 0;
    missing.pixels = tz::core::kNoReference;
    // Without pixel data to resolve, loading fails with 0.
    EXPECT_EQ(Raster::Load(&missing, &context), 0);
    tz::core::Arena::Destroy(arena);
}

} // namespace
