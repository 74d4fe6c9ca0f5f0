// 200 textures of 256 x 256 (A8R8G8B8, one level) from raster records: through the texture
// manager's asynchronous loader (records copied into memory on the loading job, rasters made
// by the graphics factory on the main thread, four loads at a time), side by side with a
// synchronous loop that reads each record and makes its raster at once.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/RasterRecord.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Loads the same in-memory records by two routes: through the resource manager, the graphics
// factory and the texture manager's queue, and by a bare loop that reads and creates directly.
// World builds the device, the job and request managers, the database and the factory once per
// benchmark, outside the timed loop. cDatabase owns the bytes of all records, and the streams read
// from them, so it must outlive any load. In the asynchronous run the main thread alternates
// between updating the texture manager and running jobs until all the textures report that they
// are loaded.
constexpr uint32_t kCount = 200;
constexpr uint32_t kSide = 256;
constexpr uint32_t kGroup = 0x00BE0000;

std::vector<uint8_t> RasterRecordBytes(uint32_t fill)
{
    std::vector<uint8_t> out;
    // Writes a word with its lowest byte first: 256 becomes 00 01 00 00.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    // Seven words make a header of 28 bytes. The last one is the pixel byte count, 256 * 256 * 4 =
    // 262144, and must agree with what is appended below, for a record of 262172 bytes.
    for (uint32_t word : {1u, kSide, kSide, 1u, 8u, 21u, kSide * kSide * 4})
        put(word);
    out.insert(out.end(), size_t(kSide) * kSide * 4, uint8_t(fill));
    return out;
}

// A record whose stream reads the database's bytes in place of its own copy, so the vector behind
// the pointer must stay where it is while the record lives. The record holds one reference to the
// stream and drops it on destruction; GetStream adds none for its caller.
class cRecord final : public FakeRecord
{
public:
    cRecord(FakeDatabase* database, const Zo::ResourceKey& key, const std::vector<uint8_t>* bytes)
        : FakeRecord(database, key)
    {
        mStream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(bytes->data()), uint32_t(bytes->size()), true, false);
        mStream->AddRef();
    }
    ~cRecord() override { mStream->Release(); }
    Zo::IO::IStream* GetStream() override { return mStream; }

private:
    Zo::IO::MemoryStream* mStream;
};

class cDatabase final : public FakeDatabase
{
public:
    cDatabase() : FakeDatabase(1)
    {
        // Instances run from 1 to 200 while mBytes counts from 0. The vector is filled here and
        // does not grow afterwards, so the pointers OpenRecord hands out stay valid.
        for (uint32_t i = 0; i < kCount; ++i) {
            mBytes.push_back(RasterRecordBytes(i));
            Add({i + 1, 0x2F4E681C, kGroup});
        }
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        // Testing the key first keeps the index below in range: instance 200 reads mBytes[199],
        // and an instance of 0 would wrap around.
        if (!mKeys.count(key))
            return false;
        // A null record pointer turns the call into a plain test of whether the key exists.
        if (record)
            *record = new cRecord(this, key, &mBytes[key.mInstance - 1]);
        return true;
    }
    std::vector<std::vector<uint8_t>> mBytes;
};

struct World
{
    // The order follows the dependencies: the graphics device comes before the factory that makes
    // rasters, and the managers are published before the resource manager is set up. The factory
    // gets a reference of our own, so it survives being unregistered.
    World()
    {
        compat::d3d9::ResetConfig();
        tz::graphics::Initialize();
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        tz::graphics::CreateDevice(settings);
        jobs.Init(0, nullptr);
        main = jobs.CreateThread(0xFFFFFFFFu, false, -1);
        SetJobManager(&jobs);
        requests = new cAsyncRequestManager;
        SetAsyncRequestManager(requests);
        resources.Initialize();
        ResourceManager::Set(&resources);
        resources.RegisterDatabase(true, &database, 0);
        factory = new cGraphicsFactory;
        factory->AddRef();
        resources.RegisterFactory(true, factory, 0);
        factory->Initialize();
    }
    ~World()
    {
        // Pending requests are cancelled first, while the database and factory they may use are
        // still registered. The rest comes down roughly in reverse, with graphics last.
        requests->CancelAll();
        resources.RegisterFactory(false, factory, 0);
        factory->Release();
        resources.RegisterDatabase(false, &database, 0);
        resources.Shutdown();
        ResourceManager::Set(nullptr);
        SetAsyncRequestManager(nullptr);
        requests->Release();
        SetJobManager(nullptr);
        jobs.Shutdown();
        tz::graphics::Shutdown();
    }
    cJobManager jobs;
    cJobThread* main = nullptr;
    cAsyncRequestManager* requests = nullptr;
    ResourceManager resources;
    cDatabase database;
    cGraphicsFactory* factory = nullptr;
};

void BM_TexturesThroughAsynchronousLoader(benchmark::State& state)
{
    World world;
    for (auto _ : state) {
        // A new manager for each iteration means that no texture is still held from the one
        // before.
        auto* manager = new cTextureManager;
        manager->AddRef();
        manager->Initialize();
        std::vector<cTexture*> textures;
        // Each texture is held (a use of ours) while it loads, as a drawing would.
        for (uint32_t i = 0; i < kCount; ++i) {
            cTexture* held = nullptr;
            TexturePtrAssign(held, manager->GetTexture({i + 1, 0x2F4E681C, kGroup}, 0));
            textures.push_back(held);
        }
        uint32_t loaded = 0;
        // The limit on rounds turns a texture that never loads into an error and not an endless
        // loop.
        for (int rounds = 0; loaded < kCount && rounds < 10000; ++rounds) {
            manager->Update();
            world.jobs.RunJobs(world.main, nullptr, true);
            // The count is taken afresh in each round, since adding to the old one would count
            // finished textures again. A null texture counts as not loaded.
            loaded = 0;
            for (cTexture* texture : textures)
                loaded += texture && (texture->GetState() & cTexture::kStateLoaded) ? 1 : 0;
        }
        if (loaded != kCount)
            state.SkipWithError("not every texture loaded");
        // The uses are dropped before the manager shuts down, and by reference, so the vector
        // keeps no stale pointers.
        for (cTexture*& texture : textures)
            TexturePtrAssign(texture, nullptr);
        manager->Shutdown();
        manager->Release();
    }
}

void BM_TexturesSynchronousLoop(benchmark::State& state)
{
    World world;
    for (auto _ : state) {
        std::vector<tz::graphics::Raster*> rasters;
        for (uint32_t i = 0; i < kCount; ++i) {
            // Reads the database's bytes directly, with no key lookup and no record object.
            Zo::IO::MemoryStream stream(world.database.mBytes[i].data(), uint32_t(world.database.mBytes[i].size()),
                                        true, false);
            RasterRecord record;
            if (ReadRasterRecord(&stream, record))
                rasters.push_back(CreateRasterFromRecord(record));
        }
        // Destroying after the loop keeps all the rasters alive together, as in the asynchronous
        // run, and counts their release in the time.
        for (tz::graphics::Raster* raster : rasters)
            DestroyRaster(raster);
    }
}

BENCHMARK(BM_TexturesThroughAsynchronousLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturesSynchronousLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
