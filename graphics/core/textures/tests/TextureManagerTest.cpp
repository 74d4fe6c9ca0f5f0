/*
 * Drives a texture manager over a small database held in memory, a counting factory and a job
 * thread that runs when a test says so, which makes each stage of a load visible. A request queues
 * a texture, Update moves it into a loader slot, RunJobs does the reading, and the next Update
 * installs the raster; kLoadNow goes through all of this in one call. The fixture puts its own
 * job, request and resource managers in the process-wide places and restores the previous ones
 * afterwards. The later tests build on the same fixture for mip chains, render textures, pixel
 * copies, texture lists and GIF files.
 */
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/GIFExport.h"
#include "graphics/core/textures/TextureList.h"
#include "graphics/core/textures/TextureUtilities.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/textures/tests/support/TestRasterFactory.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr uint32_t kGroup = 0x00ABC000;
// The App property that carries the detail level. The manager picks a new value up in Update, so
// setting it has no effect on textures until the next frame.
constexpr uint32_t kPropDetailLevel = 0x02840048;

// Copies the whole raster to read one pixel, at row y times width plus x. The buffer has 32 bits
// for each pixel, so use it with 32-bit formats and with x and y inside the raster.
uint32_t Pixel(tz::graphics::Raster* raster, uint32_t x, uint32_t y)
{
    std::vector<uint32_t> pixels(size_t(raster->width) * raster->height);
    EXPECT_TRUE(raster->GetPixels(pixels.data(), 0));
    return pixels[size_t(y) * raster->width + x];
}

class TextureManagerTest : public ::testing::Test
{
protected:
    // The device comes first because the factory and the manager make rasters on it. The database
    // and the factory are registered before the manager starts, so its first lookups already find
    // them.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);

        mJobs.Init(0, nullptr);
        mMain = mJobs.CreateThread(0xFFFFFFFFu, false, -1); // jobs run when the test says so
        mPreviousJobs = SetJobManager(&mJobs);
        mRequests = new cAsyncRequestManager;
        mPreviousRequests = GetAsyncRequestManager();
        SetAsyncRequestManager(mRequests);
        ASSERT_TRUE(mResources.Initialize());
        mPreviousResources = ResourceManager::Set(&mResources);
        mResources.RegisterDatabase(true, &mDatabase, 0);
        mResources.RegisterFactory(true, &mFactory, 0);
        // Instances 1 to 8 have records. Tests that need a missing record use numbers outside that
        // range, such as 50 and 99.
        for (uint32_t i = 1; i <= 8; ++i)
            mDatabase.Add(Key(i));

        ASSERT_TRUE(mManager.Initialize());
    }

    // Takes things down in the reverse order of SetUp: the texture manager goes first, while the
    // managers it works with and the device its rasters belong to still exist.
    void TearDown() override
    {
        EXPECT_TRUE(mManager.Shutdown());
        mRequests->CancelAll();
        mResources.RegisterFactory(false, &mFactory, 0);
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
        ResourceManager::Set(mPreviousResources);
        SetAsyncRequestManager(mPreviousRequests);
        mRequests->Release();
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
        // App properties outlive the fixture, so what single tests set (the detail level and
        // property 37) is put back here; otherwise it would change the tests that follow.
        AppPropertyList().RemoveProperty(kPropDetailLevel);
        AppPropertyList().SetBool(37, false);
        // Checked after the managers have shut down, so device faults raised while they release
        // their rasters also fail the test.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
        tz::graphics::Shutdown();
    }

    static Zo::ResourceKey Key(uint32_t instance) { return {instance, kRasterResourceType, kGroup}; }
    void RunJobs() { mJobs.RunJobs(mMain, nullptr, true); }
    // Says that loading has ended, not that it worked: a failed load leaves kStateLoaded set
    // beside kStateFailed.
    bool Loaded(cTexture* t) { return t->GetState() & cTexture::kStateLoaded; }

    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    cAsyncRequestManager* mRequests = nullptr;
    void* mPreviousRequests = nullptr;
    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    cStreamDatabase mDatabase;
    cTestRasterFactory mFactory;
    cTextureManager mManager;
};

TEST_F(TextureManagerTest, DefaultRastersAndPlaceholders)
{
    tz::graphics::Raster* missing = mManager.GetMissingRaster(false);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->width, 256);
    EXPECT_EQ(Pixel(missing, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(missing, 128, 128), 0xFFFF0000u);
    // Red marks the two diagonals of the 256 x 256 raster. At (100, 0), x - y is 100 and x + y -
    // 256 is -156, so the point is on neither and shows white.
    EXPECT_EQ(Pixel(missing, 100, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(missing, 255, 1), 0xFFFF0000u); // |x + y - 256| = 0
    EXPECT_EQ(Pixel(mManager.GetLoadingRaster(false), 0, 0), 0u);
    EXPECT_TRUE(mManager.GetMissingRaster(true)->flags & tz::graphics::kRasterCube);

    struct Case
    {
        uint32_t instance;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0x6C67E27D, 0x007F7FFF}, {0x9B5CAAC5, 0x00806464}, {0x0B90EB67, 0xFFFFFFFF}, {0xBD77BB98, 0xFFFFFFFF}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        // The four placeholders are found by instance and group like other textures, but their
        // keys carry type 0 and not the raster type, as the check below shows.
        cTexture* t = mManager.GetTexture(cases[i].instance, 0x40002700, 0);
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t, mManager.GetPlaceholder(i));
        EXPECT_EQ(Pixel(t->GetRaster(), 0, 0), cases[i].pixel) << i;
        Zo::ResourceKey key;
        mManager.GetTextureKey(key, t);
        EXPECT_EQ(key.mType, 0u);
        EXPECT_EQ(t->GetUseCount(), 2); // the manager's and the placeholder pointer's
    }
}

TEST_F(TextureManagerTest, UnknownKeysQueueOnceAndShowTheLoadingRaster)
{
    cTexture* a = mManager.GetTexture(Key(1), 0);
    cTexture* b = mManager.GetTexture(Key(1), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRaster(), mManager.GetLoadingRaster(false));
    EXPECT_EQ(mManager.GetLoader().GetQueueLength(), 1u);
    // A key without a record gives null at once, where a key with one gives a texture that is
    // still to be loaded.
    EXPECT_EQ(mManager.GetTexture(Key(99), 0), nullptr) << "no such record";

    mManager.Update(); // starts the load
    // The queued texture now occupies slot 0 but is not loaded: running the job only reads the
    // data, and the state changes when the next Update finishes the slot.
    EXPECT_EQ(mManager.GetLoader().GetSlot(0).mEntry, a);
    EXPECT_FALSE(Loaded(a));
    RunJobs();
    mManager.Update(); // installs it
    ASSERT_TRUE(Loaded(a));
    // The factory fills the raster with 0xFF000000 | instance, so instance 1 reads as 0xFF000001.
    // This proves that the right record was loaded.
    EXPECT_EQ(Pixel(a->GetRaster(), 3, 3), 0xFF000001u);
    // Two requests for the key led to one factory call.
    EXPECT_EQ(mFactory.mCreated, 1);
}

TEST_F(TextureManagerTest, FiveQueuedStartFourAndTheFifthWhenASlotFrees)
{
    cTexture* t[5];
    for (uint32_t i = 0; i < 5; ++i)
        t[i] = mManager.GetTexture(Key(i + 1), 0);
    mManager.Update();
    // Slots fill in the order of the requests, so slot s holds texture s and the fifth stays in
    // the queue.
    for (uint32_t s = 0; s < 4; ++s)
        EXPECT_EQ(mManager.GetLoader().GetSlot(s).mEntry, t[s]) << s;
    EXPECT_EQ(mManager.GetLoader().GetQueueLength(), 1u);
    RunJobs();
    mManager.Update();
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Loaded(t[i])) << i;
    // One Update both installs the finished loads and refills the freed slots, so the fifth
    // texture is in slot 0 without a further frame.
    EXPECT_EQ(mManager.GetLoader().GetSlot(0).mEntry, t[4]);
    EXPECT_EQ(mManager.GetLoader().GetQueueLength(), 0u);
}

TEST_F(TextureManagerTest, ForceLoadWithEverySlotBusyFinishesTheRoundRobinSlotFirst)
{
    cTexture* t[5];
    for (uint32_t i = 0; i < 5; ++i)
        t[i] = mManager.GetTexture(Key(i + 1), 0);
    mManager.Update();
    // The fifth texture is still queued and all four slots are taken. The call has to complete a
    // running load to get a slot, and does so without the test running any jobs.
    cTexture* forced = mManager.GetTexture(Key(5), cTextureManager::kLoadNow);
    ASSERT_EQ(forced, t[4]);
    EXPECT_TRUE(Loaded(t[4]));
    EXPECT_EQ(Pixel(t[4]->GetRaster(), 0, 0), 0xFF000005u);
    EXPECT_TRUE(Loaded(t[0])) << "slot 0 was finished to make room";
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_FALSE(Loaded(t[i])) << i;
    // Both the texture that held slot 0 and the forced one are done, so the slot ends up empty,
    // while slots 1 to 3 keep the loads they had.
    EXPECT_EQ(mManager.GetLoader().GetSlot(0).mEntry, nullptr);
    EXPECT_EQ(mManager.GetLoader().GetSlot(1).mEntry, t[1]);
}

TEST_F(TextureManagerTest, ReleasedTexturesUnloadOnTheEleventhFrameUnlessAskedForAgain)
{
    cTexture* held = nullptr;
    TexturePtrAssign(held, mManager.GetTexture(Key(1), cTextureManager::kLoadNow));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(Loaded(held));
    const size_t entries = mManager.GetEntryCount();
    // Twenty frames are well past the limit of ten, so the texture survives because the pointer
    // holds it and not because too few frames went by.
    for (int frame = 0; frame < 20; ++frame)
        mManager.Update();
    EXPECT_EQ(mManager.GetEntryCount(), entries) << "held textures stay";
    // Dropping the pointer is what starts the countdown.
    TexturePtrAssign(held, nullptr);

    for (int frame = 1; frame <= 10; ++frame)
    {
        mManager.Update();
        EXPECT_EQ(mManager.GetEntryCount(), entries) << frame;
        if (frame == 5)
        {
            // Asked for in time: the same texture, no new load, the countdown starts again.
            ASSERT_NE(mManager.GetTexture(Key(1), 0), nullptr);
            EXPECT_EQ(mFactory.mCreated, 1);
        }
    }
    // The request came after the Update of frame 5. Frames 6 to 15 are therefore the ten frames
    // the texture outlasts, and the next Update is the eleventh, which removes it.
    for (int frame = 11; frame <= 15; ++frame)
        mManager.Update();
    EXPECT_EQ(mManager.GetEntryCount(), entries) << "the request at frame 5 reset the countdown";
    mManager.Update();
    EXPECT_EQ(mManager.GetEntryCount(), entries - 1);
}

TEST_F(TextureManagerTest, ANewDetailLevelReachesEveryHeldTextureButFullDetailOnes)
{
    cTexture* a = nullptr;
    cTexture* full = nullptr;
    // Both textures are held by pointers so that they stay loaded over the Update, and both are
    // let go at the end, before TearDown shuts the manager down.
    TexturePtrAssign(a, mManager.GetTexture(Key(1), cTextureManager::kLoadNow));
    TexturePtrAssign(full, mManager.GetTexture(Key(2), cTextureManager::kLoadNow | cTextureManager::kFullDetail));
    AppPropertyList().SetProperty(kPropDetailLevel, ZoVariant(int32_t(2)));
    mManager.Update();
    EXPECT_EQ(mManager.GetDetailLevel(), 2);
    // The factory's rasters are 16 x 16 with a full mip chain, so level 2 exists and is 4 x 4. The
    // full-detail texture stays at level 0.
    EXPECT_EQ(a->GetRaster()->Texture()->GetLOD(), 2u);
    EXPECT_EQ(full->GetRaster()->Texture()->GetLOD(), 0u);
    // Loaded later: the level applies as it comes in.
    cTexture* later = mManager.GetTexture(Key(3), cTextureManager::kLoadNow);
    EXPECT_EQ(later->GetRaster()->Texture()->GetLOD(), 2u);
    TexturePtrAssign(a, nullptr);
    TexturePtrAssign(full, nullptr);
}

// An object arena holding one raster (the way loaded graphics records hold theirs).
struct RasterArena
{
    // Starts the platform core on this object's own buffers and builds an arena in them. The
    // raster type is registered before the manifest is built, because the manifest lists it and
    // its size counts one type beyond the built-in ones.
    RasterArena()
    {
        using namespace tz::core;
        mTable.Init(mSlots, 8);
        EXPECT_TRUE(tz::core::Initialize(mRegistry, sizeof mRegistry, &mTable));
        TypeRegistry::FindOrAdd(tz::graphics::kRasterType);
        const uint32_t types[1] = {tz::graphics::kRasterType};
        const uint32_t manifestSize = Arena::ManifestSize(kBuiltInTypes + 1, kBuiltInArenas);
        // The manifest is built twice. The arena's size depends on it, so a first copy goes into a
        // probe buffer for GetRequirement; the second is written in its final place, right behind
        // the arena header.
        mManifestProbe.assign(manifestSize / 4, 0);
        Arena::BuildManifest(mManifestProbe.data(), 1, types, 0, nullptr);
        const MemoryRequirement r = Arena::GetRequirement(4, false, 77, mManifestProbe.data(), MemoryRequirement{});
        // Sizes are in bytes and the vector holds 32-bit words, so the extra word covers a size
        // that does not divide by four.
        mStorage.assign(r.kinds[0].size / 4 + 1, 0);
        void* manifest = reinterpret_cast<uint8_t*>(mStorage.data()) + kArenaHeaderSize;
        Arena::BuildManifest(manifest, 1, types, 0, nullptr);
        MemoryBlocks blocks;
        blocks.blocks[0] = mStorage.data();
        // Takes the same values as GetRequirement above, since the storage was measured for them.
        // Change both calls together.
        mArena = Arena::Create(blocks, 4, false, 77, manifest, MemoryRequirement{}, &mTable);
        // The raster has its own memory outside the arena's storage. The arena only lists it as an
        // object, which is why the destructor destroys it separately.
        mRaster = CreateRaster(16, 16, 0, 8, 21);
        MemoryBlocks object;
        object.blocks[0] = mRaster;
        MemoryRequirement requirement;
        requirement.kinds[0] = {sizeof(tz::graphics::Raster), 4};
        EXPECT_NE(mArena->AddObject(object, requirement, tz::graphics::kRasterType), tz::core::kNoReference);
    }
    // The order matters: the arena refers to the raster, so it goes first, and the core goes last
    // because it was started on the registry and id table that are members here.
    ~RasterArena()
    {
        tz::core::Arena::Destroy(mArena);
        DestroyRaster(mRaster);
        tz::core::Shutdown();
    }
    alignas(16) unsigned char mRegistry[4096] = {};
    tz::core::ArenaIdTable::Slot mSlots[8];
    tz::core::ArenaIdTable mTable;
    std::vector<uint32_t> mManifestProbe, mStorage;
    tz::core::Arena* mArena = nullptr;
    tz::graphics::Raster* mRaster = nullptr;
};

TEST_F(TextureManagerTest, ANewDetailLevelReachesRegisteredArenaRasters)
{
    RasterArena arena;
    ASSERT_NE(arena.mArena, nullptr);
    mManager.RegisterArena(arena.mArena);
    AppPropertyList().SetProperty(kPropDetailLevel, ZoVariant(int32_t(3)));
    mManager.Update();
    // The manager has no texture for this raster; the level reaches it through the objects listed
    // in the registered arena.
    EXPECT_EQ(arena.mRaster->Texture()->GetLOD(), 3u);
    // Besides preparing the check below, this keeps the manager from holding an arena that ends
    // with this test, before TearDown runs.
    mManager.UnregisterArena(arena.mArena);
    AppPropertyList().SetProperty(kPropDetailLevel, ZoVariant(int32_t(1)));
    mManager.Update();
    EXPECT_EQ(arena.mRaster->Texture()->GetLOD(), 3u) << "no longer registered";
}

TEST_F(TextureManagerTest, MissingRecordsAndFailedLoads)
{
    EXPECT_EQ(mManager.GetTexture(Key(50), cTextureManager::kLoadNow), nullptr);
    // With this property on, a key without a record gives a texture showing the missing raster,
    // where the line above got null. kCube selects the cube version, and no resource stands behind
    // it.
    AppPropertyList().SetBool(37, true);
    cTexture* shown = mManager.GetTexture(Key(50), cTextureManager::kLoadNow | cTextureManager::kCube);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetRaster(), mManager.GetMissingRaster(true));
    EXPECT_EQ(mManager.GetTextureResource(shown), nullptr);

    // The record of instance 4 exists, so the request succeeds; it is the factory that then
    // refuses to make a raster.
    mFactory.mBroken.insert(4);
    cTexture* broken = mManager.GetTexture(Key(4), 0);
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(mManager.LoadTexture(broken));
    EXPECT_EQ(broken->GetRaster(), mManager.GetMissingRaster(false));
    EXPECT_EQ(broken->GetState(), cTexture::kStateLoaded | cTexture::kStateFailed);

    // Forced through GetTexture: null once the load failed.
    mFactory.mBroken.insert(5);
    ASSERT_NE(mManager.GetTexture(Key(5), 0), nullptr);
    // Property 37 is still on here, so it changes the answer for missing records but not for loads
    // that fail.
    EXPECT_EQ(mManager.GetTexture(Key(5), cTextureManager::kLoadNow), nullptr);
}

// Written as a TGA file, a texture whose load is still running is waited for: the file holds
// its loaded pixels (A8R8G8B8 0xFF000003, which Pillow reads as RGBA 0, 0, 3, 255), never the
// loading raster's.
TEST_F(TextureManagerTest, WritingATextureStillLoadingWaitsForItsLoad)
{
    const std::string path = Zo::Test::ProcessScratchDirectory() / "qm_texture.tga";
    cTexture* loading = mManager.GetTexture(Key(3), 0);
    ASSERT_NE(loading, nullptr);
    mManager.Update(); // its load runs in a slot
    ASSERT_EQ(mManager.GetLoader().GetSlot(0).mEntry, loading);
    ASSERT_FALSE(Loaded(loading));
    // Neither RunJobs nor Update is called in between, so the writer itself has to bring the load
    // to its end.
    ASSERT_TRUE(mManager.WriteTextureTga(loading, path.c_str()));
    EXPECT_TRUE(Loaded(loading));
    // Python strings use single quotes because the shell command wraps the script in double
    // quotes. The 2>&1 puts Python's errors into the compared text, so they show up in the failure
    // message.
    const std::string script = "from PIL import Image; im = Image.open('" + path +
                               "').convert('RGBA'); print(im.size[0], im.size[1], im.getpixel((5, 5)))";
    FILE* pipe = popen(("/usr/bin/python3 -c \"" + script + "\" 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string read;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        read += buffer;
    pclose(pipe);
    EXPECT_EQ(read, "16 16 (0, 0, 3, 255)\n");
    // Removed so that the exists check below can only find a file written by the failed load.
    std::filesystem::remove(path);

    // A failed load writes nothing.
    mFactory.mBroken.insert(6);
    EXPECT_FALSE(mManager.WriteTextureTga(mManager.GetTexture(Key(6), 0), path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(mManager.WriteTextureTga(nullptr, path.c_str()));
}

TEST_F(TextureManagerTest, AJobWaitingForATextureRunsAfterItsSlotFinished)
{
    cTexture* t = mManager.GetTexture(Key(1), 0);
    cJob* waiting = nullptr;
    ASSERT_TRUE(mJobs.CreateJob(&waiting));
    // The job function is a lambda without captures, so it reaches its data through statics. They
    // are set anew on each run because statics keep their values.
    static bool sSawLoaded;
    static cTexture* sTexture;
    sSawLoaded = false;
    sTexture = t;
    waiting->mFunction = [](cJob*, void*) {
        sSawLoaded = sTexture->GetState() & cTexture::kStateLoaded;
        return true;
    };
    ASSERT_TRUE(mManager.AddLoadDependency(t, waiting));
    // Submitted before the load even starts, so the dependency is the one thing that holds the job
    // back.
    waiting->Submit();
    mManager.Update();
    // Runs the load's own job. The waiting job stays put, because the texture counts as loaded
    // only after an Update has finished the slot.
    RunJobs();
    EXPECT_NE(waiting->GetState(), kJobDone) << "the slot is not finished yet";
    mManager.Update();
    RunJobs();
    EXPECT_EQ(waiting->GetState(), kJobDone);
    EXPECT_TRUE(sSawLoaded);
    waiting->Release();
    // With the texture loaded, a null job is accepted and the call reports success.
    EXPECT_TRUE(mManager.AddLoadDependency(t, nullptr));
}

TEST_F(TextureManagerTest, SavingWritesOnlyModifiedTextures)
{
    cTexture* loaded = mManager.GetTexture(Key(1), cTextureManager::kLoadNow);
    // Saving an unmodified texture succeeds without reaching the factory, so true does not mean
    // that something was written.
    EXPECT_TRUE(mManager.SaveTexture(loaded, nullptr, false));
    EXPECT_EQ(mFactory.mWritten, 0);

    tz::graphics::Raster* raster = CreateRaster(4, 4, 1, 8, 21);
    cTexture* made = mManager.AddRaster(7, kGroup, raster, 0);
    ASSERT_NE(made, nullptr);
    // A raster added from memory starts out modified, since no record holds it yet. Saving writes
    // it once and clears that flag, leaving it loaded.
    EXPECT_EQ(made->GetState(), cTexture::kStateLoaded | cTexture::kStateModified);
    EXPECT_TRUE(mManager.SaveTexture(made, nullptr, false));
    EXPECT_EQ(mFactory.mWritten, 1);
    EXPECT_EQ(made->GetState(), cTexture::kStateLoaded);
}

TEST_F(TextureManagerTest, CreatedTexturesAndAliases)
{
    // The log is cleared so that the count below covers this one creation.
    compat::d3d9::ClearCallLog();
    cTexture* target = mManager.CreateTexture(64, 32, 1, 9, 21, 0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(compat::d3d9::CountCalls("EvictManagedResources"), 1u) << "render targets evict first";
    EXPECT_EQ(target->GetRaster()->width, 64);
    cTexture* alias = mManager.AddTextureAlias(0x1234, kGroup, target, 0);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetRaster(), target->GetRaster());

    // A resource-changed message of another type is taken and changes nothing.
    OV::MessageBasicRC message(cTextureManager::kMsgResourceChanged);
    message.SetUInt32(0, 0x12345678);
    EXPECT_TRUE(mManager.HandleMessage(cTextureManager::kMsgResourceChanged, &message));
    // The message object is the same as above, so it is the id argument that decides whether the
    // manager takes it.
    EXPECT_FALSE(mManager.HandleMessage(1, &message));
}

} // namespace

TEST_F(TextureManagerTest, TexturesFromMipChainsHoldTheChainsLevels)
{
    using namespace OV::Graphics;
    // DXT1 16 x 16: five levels of 128, 32, 8, 8, 8 bytes; the raster's levels equal them.
    cMipChain* chain = cMipChain::Create();
    // DXT1 stores each 4 x 4 block in 8 bytes. 16 x 16 is 16 blocks or 128 bytes, 8 x 8 is 4
    // blocks or 32 bytes, and sizes 4, 2 and 1 each still take one whole block.
    for (int32_t size = 16; size >= 1; size /= 2)
    {
        cImageLevel* level = cImageLevel::Create(size, size, kImageDXT1);
        // The first byte differs by level (112, 56, 28, 14, 7), so levels copied in the wrong
        // order would not compare equal.
        for (size_t i = 0; i < level->mPixels.size(); ++i)
            level->mPixels[i] = uint8_t(size * 7 + i);
        chain->Add(level);
        // The chain keeps its own reference after Add, so the one from Create is given back here.
        level->Release();
    }
    cTexture* texture = CreateTextureFromChain(&mManager, chain, 0x1234, kGroup);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(Loaded(texture));
    tz::graphics::Raster* raster = texture->GetRaster();
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->format, 0x31545844u); // "DXT1"
    EXPECT_EQ(raster->width, 16);
    for (uint32_t i = 0; i < 5; ++i)
    {
        ASSERT_EQ(raster->GetLevelSize(i), chain->mLevels[i]->mPixels.size()) << i;
        tz::graphics::RasterLock lock{};
        ASSERT_NE(raster->Lock(tz::graphics::kLockRead, i, &lock), nullptr) << i;
        EXPECT_EQ(std::vector<uint8_t>(lock.pixels, lock.pixels + chain->mLevels[i]->mPixels.size()),
                  chain->mLevels[i]->mPixels)
            << i;
        raster->Unlock(&lock);
    }
    // The function hands its caller a use of the texture, which is given back here.
    texture->ReleaseUse();

    // 8-bit chains make no texture.
    cMipChain* a8 = cMipChain::Create();
    cImageLevel* level = cImageLevel::Create(1, 1, kImageA8);
    a8->Add(level);
    level->Release();
    EXPECT_EQ(CreateTextureFromChain(&mManager, a8, 0x1235, kGroup), nullptr);
    a8->Release();
    chain->Release();
}

TEST_F(TextureManagerTest, RenderTexturesAreKeptWhenTheyMatch)
{
    using namespace OV::Graphics;
    KeepingCache cache;
    // The cache is a local object, so it is unregistered at the end of the test, before it goes
    // out of scope.
    mResources.RegisterCache(true, &cache, 0);
    cTexture* first = GetOrCreateRenderTexture(&mManager, 0x77, 64, 32, 21, kMatchSize);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Loaded(first));
    // A new render texture's resource is tracked by the resource manager's caches.
    IResourceObject* tracked = nullptr;
    ASSERT_TRUE(mResources.FindCachedResource({0x77, kRasterResourceType, kRenderTextureGroup}, &tracked));
    EXPECT_EQ(tracked, mManager.GetTextureResource(first));
    // A successful lookup hands out a reference, which the caller has to release.
    tracked->Release();
    EXPECT_EQ(first->GetRaster()->flags & 0x0F, 9u); // a render texture
    EXPECT_EQ(GetOrCreateRenderTexture(&mManager, 0x77, 64, 32, 21, kMatchSize), first);
    // Without kMatchSize the existing 64 x 32 texture is returned for a 16 x 16 request, so
    // callers cannot rely on the size they passed.
    EXPECT_EQ(GetOrCreateRenderTexture(&mManager, 0x77, 16, 16, 21, 0), first); // size not asked for
    EXPECT_EQ(first->GetRaster()->width, 64u);
    // A size mismatch makes another raster under the key.
    cTexture* other = GetOrCreateRenderTexture(&mManager, 0x77, 128, 32, 21, kMatchSize);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetRaster()->width, 128u);
    EXPECT_EQ(GetOrCreateRenderTexture(&mManager, 0x77, 128, 32, 21, kMatchSize | kMatchFormat), other);
    mResources.RegisterCache(false, &cache, 0);
}

TEST_F(TextureManagerTest, AlphaCopiesIntoAn8BitTexture)
{
    using namespace OV::Graphics;
    cTexture* argb = mManager.CreateTexture(4, 2, 1, 8, 21, 0);
    cTexture* a8 = mManager.CreateTexture(4, 2, 1, 8, 28, 0);
    cTexture* wide = mManager.CreateTexture(8, 2, 1, 8, 28, 0);
    ASSERT_TRUE(argb && a8 && wide);
    std::vector<uint8_t> pixels(4 * 2 * 4);
    // Byte i holds i * 3 + 1. Alpha is byte 3 of each pixel, so pixel (1, 0) has its alpha at byte
    // 7, which is 22; the last byte is 94, so no value wraps.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 3 + 1);
    ASSERT_NE(argb->GetRaster()->SetPixels(pixels.data(), 0), 0);

    // The 8-wide target is refused: the copy needs equal sizes as well as the right formats on
    // each side.
    EXPECT_FALSE(CopyAlphaToA8(&mManager, wide, argb));
    EXPECT_FALSE(CopyAlphaToA8(&mManager, argb, a8)); // formats swapped
    ASSERT_TRUE(CopyAlphaToA8(&mManager, a8, argb));
    tz::graphics::RasterLock lock{};
    ASSERT_NE(a8->GetRaster()->Lock(tz::graphics::kLockRead, 0, &lock), nullptr);
    // Rows are stepped by the lock's pitch, which may be larger than the four bytes a row uses.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(lock.pixels[y * lock.rowPitch + x], uint8_t(((y * 4 + x) * 4 + 3) * 3 + 1)) << x << "," << y;
    a8->GetRaster()->Unlock(&lock);

    // A raster copy needs the same size and format.
    cTexture* copy = mManager.CreateTexture(4, 2, 1, 8, 21, 0);
    // Sizes agree here, so it is the difference in format that makes this fail.
    EXPECT_FALSE(CopyRaster(&mManager, copy, a8));
    ASSERT_TRUE(CopyRaster(&mManager, copy, argb));
    std::vector<uint8_t> copied(pixels.size());
    ASSERT_NE(copy->GetRaster()->GetPixels(copied.data(), 0), 0);
    EXPECT_EQ(copied, pixels);
}

TEST_F(TextureManagerTest, TextureListsHoldTheirTextures)
{
    using namespace OV::Graphics;
    TextureList* list = TextureList::Create(&mManager);
    EXPECT_EQ(list->QueryInterface(0xAE9CB0FA), list);
    EXPECT_EQ(list->QueryInterface(0xEE3F516E), list);
    EXPECT_EQ(list->QueryInterface(0x0591EFE2), list);
    EXPECT_EQ(list->QueryInterface(TextureList::kTypeId), nullptr);

    cTexture* made = mManager.CreateTexture(4, 4, 1, 8, 21, 0);
    ASSERT_NE(made, nullptr);
    const int32_t uses = made->GetUseCount();
    list->AddTexture(made);
    // Null is accepted and ignored; the use count below rises by one for the real texture.
    list->AddTexture(nullptr);
    EXPECT_EQ(made->GetUseCount(), uses + 1);

    cPropertyList* properties = new cPropertyList;
    properties->AddRef();
    const Zo::ResourceKey keys[2] = {Key(1), Key(2)};
    ASSERT_TRUE(cPropertyList::SetArrayKey(properties, TextureList::kPropTextureKeys, 2, keys));
    list->AddTexturesFromPropertyList(properties);
    // Two entries come from the two keys. The texture added by hand above is not counted among
    // them.
    ASSERT_EQ(list->ListedTextures().size(), 2u);
    EXPECT_EQ(list->ListedTextures()[0], mManager.GetTexture(Key(1), 0));
    list->ListedTextures()[0]->ReleaseUse(); // the use of the lookup above
    properties->Release();

    list->Release();
    // Releasing the list also gives back the use it took in AddTexture.
    EXPECT_EQ(made->GetUseCount(), uses);
}

TEST_F(TextureManagerTest, AnimatedGIFFilesReplaceOnlyWhenComplete)
{
    using namespace OV::Graphics;
    cTexture* sheet = mManager.CreateTexture(64, 64, 1, 8, 21, 0);
    ASSERT_NE(sheet, nullptr);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    // i / 4 % 64 is the pixel's column, so the left 32 columns are 40 and the right ones 200, with
    // alpha 255 throughout. Cut at width 32, the sheet gives two frames that differ.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 4 == 3) ? 255 : uint8_t(i / 4 % 64 < 32 ? 40 : 200);
    ASSERT_NE(sheet->GetRaster()->SetPixels(pixels.data(), 0), 0);

    const std::string folder = Zo::Test::ProcessScratchDirectory() / "gif-export";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/walk.gif";
    auto readAll = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Counts what is in the folder, so a temporary file left beside the export would raise the
    // number above 1.
    auto entries = [&folder] {
        return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    };
    { std::ofstream(path) << "earlier export"; }

    // The writer refuses a frame wider than the sheet: the earlier export stays, no stray file.
    EXPECT_FALSE(WriteAnimatedGIFFile(sheet->GetRaster(), 65, path, nullptr, 4, 10.0f, false));
    EXPECT_EQ(readAll(path), "earlier export");
    EXPECT_EQ(entries(), 1);

    // Frame rate 0 takes the App's: 5 frames a second is a delay of 20 hundredths (14 00).
    AppPropertyList().SetFloat(kPropGIFFrameRate, 5.0f);
    const bool written = WriteAnimatedGIFFile(sheet->GetRaster(), 32, path, nullptr, 4, 0.0f, false);
    // Removed before the assertion, because a failing ASSERT leaves the test at once and the
    // property would stay set.
    AppPropertyList().RemoveProperty(kPropGIFFrameRate);
    ASSERT_TRUE(written);
    const std::string gif = readAll(path);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    // These bytes open a graphic control extension: introducer, label and block size. One byte of
    // flags follows, so the 16-bit delay starts at offset 4, low byte first.
    const size_t control = gif.find("\x21\xF9\x04");
    ASSERT_NE(control, std::string::npos);
    // The length is given because the second byte is zero and would otherwise end the string.
    EXPECT_EQ(gif.substr(control + 4, 2), std::string("\x14\x00", 2));
    EXPECT_EQ(entries(), 1);
    std::filesystem::remove_all(folder);
}
