/*
 * Drives asynchronous resource loads from in-memory records and checks which step runs when. A
 * test puts bytes into a fake database under a key, asks for a resource, and runs the job queue by
 * hand, so it can look at the request between passes. A pass uses either a thread that takes all
 * job classes or one limited to a single class, which shows where a step belongs. Once the request
 * is done, the test takes the object from it, checks it, and releases both. The fixture installs
 * the managers and a graphics device and removes them afterwards.
 */
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/GraphicsResource.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/core/textures/TableRecord.h"
#include "graphics/core/textures/tests/support/ArenaImages.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobLock.h"
#include "app/kernel/JobManager.h"
#include "Core/AxlKernel/io/EndianStream.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "compat/d3d9/D3D9Control.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include "graphics/core/textures/tests/support/TestDataFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Least significant byte first: 36 becomes 24 00 00 00 in hex. Model records mix this order with
// the big-endian one below, so the choice of helper is part of the format.
void LE(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
// Most significant byte first: 1 becomes 00 00 00 01. In the model record the dependency count,
// the dependency's key and the count of material references use this order.
void BE(Bytes& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A record whose stream holds stored bytes.
class cBytesRecord final : public FakeRecord
{
public:
    cBytesRecord(FakeDatabase* database, const Zo::ResourceKey& key, const Bytes& bytes) : FakeRecord(database, key)
    {
        // The bytes are copied into the member before the stream is made on them, so the record
        // does not depend on the caller's vector. mBytes must not be resized later, because the
        // stream was given its address.
        mBytes = bytes;
        mStream = new Zo::IO::MemoryStream(mBytes.data(), uint32_t(mBytes.size()), true, false);
        mStream->AddRef();
    }
    // The destructor body runs before the members are destroyed, so the stream is released while
    // mBytes still exists.
    ~cBytesRecord() override { mStream->Release(); }
    Zo::IO::IStream* GetStream() override { return mStream; }

private:
    Bytes mBytes;
    Zo::IO::MemoryStream* mStream;
};

// Makes a new record with its own copy of the bytes for each open, so reading through one stream
// does not move another.
class cBytesDatabase final : public FakeDatabase
{
public:
    cBytesDatabase() : FakeDatabase(1) {}
    // Add makes the key known to the base class, while mRecords holds the bytes that OpenRecord
    // serves. Putting a key again replaces its bytes.
    void Put(const Zo::ResourceKey& key, const Bytes& bytes)
    {
        Add(key);
        mRecords[key] = bytes;
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        auto found = mRecords.find(key);
        if (found == mRecords.end())
            return false;
        // A call with a null pointer just asks whether the key exists and is not counted. The
        // tests read mOpened by type to see what has been opened so far.
        if (record) {
            ++mOpens;
            ++mOpened[key.mType];
            *record = new cBytesRecord(this, key, found->second);
        }
        return true;
    }
    std::map<Zo::ResourceKey, Bytes, ResourceKeyLess> mRecords;
    std::map<uint32_t, int> mOpened;
};

// A one-triangle model record (version 9) that depends on the table record dependency.
Bytes ModelWithDependency(const Zo::ResourceKey& dependency)
{
    Bytes out;
    LE(out, 9);
    BE(out, 1);
    // The stored order is instance, group, type, while the key initialisers in these tests go
    // instance, type, group.
    BE(out, dependency.mInstance);
    BE(out, dependency.mGroup);
    BE(out, dependency.mType);
    LE(out, 1);
    for (int i = 0; i < 7; ++i)
        LE(out, 0);
    // One index buffer: attribute word 4 (triangle list), 3 indices of 16 bits, 3 * 2 = 6 bytes.
    for (uint32_t w : {1u, 4u, 3u, 16u, 6u})
        LE(out, w);
    out.insert(out.end(), {0, 0, 1, 0, 2, 0});
    LE(out, 1);
    LE(out, 1);
    out.insert(out.end(), {0, 0, 0, 0, 2, 0, 0, 0});
    LE(out, 0);
    // One vertex buffer with declaration 0: 3 vertices in 36 bytes, 12 for each FLOAT3 position.
    for (uint32_t w : {1u, 0u, 3u, 36u})
        LE(out, w);
    out.insert(out.end(), 36, 0);
    // The geometry uses index buffer 0 and vertex buffer 0 and has no material id; the big-endian
    // zero is the count of material references.
    LE(out, 0);
    LE(out, 0);
    LE(out, 0xFFFFFFFF);
    BE(out, 0);
    // The first four zeros stand for no information blocks, no pairs, no attachments and no arena,
    // in that order.
    for (uint32_t w : {0u, 0u, 0u, 0u, 0xFFFFFFFFu, 0u})
        LE(out, w);
    return out;
}

Bytes TableRecord()
{
    Bytes out;
    // The first word is big-endian and the five after it are little-endian, 24 bytes in all.
    BE(out, 0xEEFFEEFF);
    for (uint32_t w : {2u, 0u, 0u, 16u, 0u})
        LE(out, w);
    return out;
}

// A new fixture is built for each test, so the database and its open counts start empty and no
// test sees another's records.
class GameModelAsyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mJobs.Init(0, nullptr);
        // All bits of the class mask are set, so a pass on this thread can run worker jobs and
        // main-thread jobs alike. Tests that care about the split make threads of their own.
        mMain = mJobs.CreateThread(0xFFFFFFFFu, false, -1); // jobs run when the test says so
        mPreviousJobs = SetJobManager(&mJobs);
        mRequests = new cAsyncRequestManager;
        mPreviousRequests = GetAsyncRequestManager();
        SetAsyncRequestManager(mRequests);
        ASSERT_TRUE(mResources.Initialize());
        mPreviousResources = ResourceManager::Set(&mResources);
        mResources.RegisterDatabase(true, &mDatabase, 0);
        mFactory = new cGraphicsFactory;
        mFactory->AddRef();
        mResources.RegisterFactory(true, mFactory, 0);
        mFactory->Initialize();
    }
    void TearDown() override
    {
        // Cancelling comes first, while the factory and database that pending requests may use are
        // still registered. The graphics device goes last, because loaded resources can hold
        // buffers made on it.
        mRequests->CancelAll();
        mResources.RegisterFactory(false, mFactory, 0);
        mFactory->Shutdown();
        mFactory->Release();
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
        ResourceManager::Set(mPreviousResources);
        SetAsyncRequestManager(mPreviousRequests);
        mRequests->Release();
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
        tz::graphics::Shutdown();
    }
    void RunJobs() { mJobs.RunJobs(mMain, nullptr, true); }

    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    cAsyncRequestManager* mRequests = nullptr;
    void* mPreviousRequests = nullptr;
    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    cBytesDatabase mDatabase;
    cGraphicsFactory* mFactory = nullptr;
};

TEST_F(GameModelAsyncTest, DependenciesAreRequestedBeforeTheBodyIsRead)
{
    const Zo::ResourceKey table{9, kTableRecordType, 2};
    const Zo::ResourceKey model{1, kGameModelResourceType, 2};
    mDatabase.Put(table, TableRecord());
    mDatabase.Put(model, ModelWithDependency(table));

    cAsyncRequest* request = nullptr;
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mResources.GetResourceAsync(model, &request, &object));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(request->IsDone());
    // Reading an absent key through operator[] inserts a zero, so the count can be asked for
    // before any table has been opened.
    EXPECT_EQ(mDatabase.mOpened[kTableRecordType], 0);
    RunJobs();
    ASSERT_TRUE(request->IsDone());
    // Exactly one open shows that the dependency was fetched, and fetched once, in the same pass
    // that completed the model.
    EXPECT_EQ(mDatabase.mOpened[kTableRecordType], 1);
    ASSERT_TRUE(request->GetResult(&object));
    auto* loaded = dynamic_cast<cGameModel*>(object);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mGeometries.size(), 1u);
    EXPECT_EQ(loaded->GetResourceKey(), model);
    object->Release();
    request->Release();
    // The dependency's own request must be gone too, not just the one released above.
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
}

TEST_F(GameModelAsyncTest, ABrokenRecordCompletesWithoutAModel)
{
    const Zo::ResourceKey model{3, kGameModelResourceType, 2};
    Bytes broken = ModelWithDependency({9, kTableRecordType, 2});
    // The version is stored little-endian, so its low byte is byte 0 and changing that byte alone
    // turns 9 into 10.
    broken[0] = 10; // version 10
    mDatabase.Put(model, broken);
    cAsyncRequest* request = nullptr;
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mResources.GetResourceAsync(model, &request, &object));
    ASSERT_NE(request, nullptr);
    RunJobs();
    // A failed load still counts as done; the false from GetResult is what tells it from a
    // successful one.
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->GetResult(&object));
    request->Release();
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
}

} // namespace

namespace {

using RecordAsyncTest = GameModelAsyncTest;

Bytes ReadDataFile(const char* name)
{
    return TextureTest::ReadTestDataFile(name);
}

// A 4 x 4 A8R8G8B8 raster record of one level; a level size of size.
Bytes RasterRecordOfOneLevel(uint32_t size)
{
    // Format 21 is D3DFMT_A8R8G8B8 with four bytes per pixel, so a 4 x 4 level takes 64 bytes. The
    // pixel data is 64 bytes whatever size says; a size of 65 therefore claims one byte more than
    // the record holds.
    Bytes out;
    for (uint32_t w : {1u, 4u, 4u, 1u, 8u, 21u, size})
        LE(out, w);
    out.insert(out.end(), 64, 0x5A);
    return out;
}

} // namespace

// Three passes per case show the split: the main thread finds nothing to finish, the loading
// thread reads, and the main thread then completes the request. The fixture's own thread takes all
// classes and would hide this, so it is not run here. The cases use different instances, so none
// can pick up another's record.
TEST_F(RecordAsyncTest, ReadsRunOnTheLoadingThreadAndObjectsAreMadeOnTheMainThread)
{
    struct Case
    {
        const char* what;
        Zo::ResourceKey stored;
        Bytes bytes;
        uint32_t requestedType;
        bool made;
    };
    const Case cases[] = {
        {"raster record", {1, kRasterResourceType, 2}, RasterRecordOfOneLevel(64), kRasterResourceType, true},
        {"level larger than the bytes left", {2, kRasterResourceType, 2}, RasterRecordOfOneLevel(65),
         kRasterResourceType, false},
        {"RGB PNG", {3, kPngImageFileType, 2}, ReadDataFile("rgb.png"), kRasterResourceType, true},
        {"palette PNG", {4, kPngImageFileType, 2}, ReadDataFile("palette.png"), kRasterResourceType, false},
        {"arena", {5, kObjectArenaType, 2}, EmptyArenaImage(), kObjectArenaType, true},
        {"arena with a byte too many", {6, kObjectArenaType, 2}, [] {
             Bytes b = EmptyArenaImage();
             b.push_back(0);
             return b;
         }(), kObjectArenaType, false},
    };
    cJobThread* loading = mJobs.CreateThread(kJobClassWorker, false, -1);
    cJobThread* main = mJobs.CreateThread(kJobClassMain, false, -1);
    for (const Case& c : cases) {
        mDatabase.Put(c.stored, c.bytes);
        // The stored type can differ from the requested one, as with the PNG files. Instance and
        // group stay the same, and the object must carry the requested key, not the stored one.
        const Zo::ResourceKey wanted{c.stored.mInstance, c.requestedType, c.stored.mGroup};
        cAsyncRequest* request = nullptr;
        IResourceObject* object = nullptr;
        ASSERT_TRUE(mResources.GetResourceAsync(wanted, &request, &object)) << c.what;
        ASSERT_NE(request, nullptr) << c.what;
        mJobs.RunJobs(main, nullptr, true);
        EXPECT_FALSE(request->IsDone()) << c.what << ": nothing for the main thread before the read";
        mJobs.RunJobs(loading, nullptr, true);
        EXPECT_FALSE(request->IsDone()) << c.what << ": the loading thread makes no object";
        mJobs.RunJobs(main, nullptr, true);
        ASSERT_TRUE(request->IsDone()) << c.what;
        EXPECT_EQ(request->GetResult(&object), c.made) << c.what;
        // Cases that make nothing are expected to leave the pointer null, so the type checks and
        // the release apply to made objects.
        if (object) {
            EXPECT_EQ(object->GetResourceKey(), wanted) << c.what;
            if (c.requestedType == kRasterResourceType) {
                cRasterResource* raster = cRasterResource::From(object);
                ASSERT_NE(raster, nullptr) << c.what;
                EXPECT_NE(raster->GetRaster(), nullptr) << c.what;
            } else {
                auto* arena = dynamic_cast<cObjectArenaResource*>(object);
                ASSERT_NE(arena, nullptr) << c.what;
                EXPECT_NE(arena->GetArena(), nullptr) << c.what;
            }
            object->Release();
        }
        request->Release();
    }
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
}

// Unlike a broken record, this load succeeds: GetResult returns a resource under the raster key,
// but its raster pointer is null. A caller has to check GetRaster as well as the resource.
TEST_F(RecordAsyncTest, AKeyOnlyRasterCompletesWithoutARaster)
{
    mDatabase.Put({11, kKeyOnlyRasterType, 2}, Bytes{});
    const Zo::ResourceKey wanted{11, kRasterResourceType, 2};
    cAsyncRequest* request = nullptr;
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mResources.GetResourceAsync(wanted, &request, &object));
    ASSERT_NE(request, nullptr);
    RunJobs();
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->GetResult(&object));
    cRasterResource* raster = cRasterResource::From(object);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->GetRaster(), nullptr);
    EXPECT_EQ(object->GetResourceKey(), wanted);
    object->Release();
    request->Release();
}

// Calls the factory directly, past the resource manager, to see its own answer: false and no
// request, without a single job having run.
TEST_F(RecordAsyncTest, AnImageOfTheUnreadImageFormFailsAtOnce)
{
    mDatabase.Put({12, 0x2F7D0007, 2}, Bytes(16, 0));
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(mDatabase.OpenRecord({12, 0x2F7D0007, 2}, &record, 0, 0, false, nullptr));
    void* request = nullptr;
    EXPECT_FALSE(mFactory->StartAsyncCreate(&request, nullptr, record, nullptr, kRasterResourceType, nullptr));
    EXPECT_EQ(request, nullptr);
    record->Release();
}

TEST_F(RecordAsyncTest, ARasterFromAnArenaWaitsForTheArenasRequest)
{
    // The arena is read through its own request; an arena without a raster serves none.
    mDatabase.Put({7, kObjectArenaType, 2}, EmptyArenaImage());
    cAsyncRequest* request = nullptr;
    IResourceObject* object = nullptr;
    // The raster type is asked for while the database holds just an arena with the same instance
    // and group, so the load has to go by way of that arena.
    ASSERT_TRUE(mResources.GetResourceAsync({7, kRasterResourceType, 2}, &request, &object));
    ASSERT_NE(request, nullptr);
    RunJobs();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(mDatabase.mOpened[kObjectArenaType], 2) << "the raster's record and the arena's";
    EXPECT_FALSE(request->GetResult(&object));
    request->Release();
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
}

namespace {

// A description list that keeps the bytes its reader was given.
class cRecordedList final : public cGraphicsResource
{
public:
    Bytes mRead;

private:
    // Private, so the list cannot be a local variable or be deleted from outside; its life ends
    // through the reference count.
    ~cRecordedList() override = default;
};

IResourceObject* CreateRecordedList(uint32_t)
{
    // The caller receives the list with one reference already counted.
    auto* list = new cRecordedList;
    list->AddRef();
    return list;
}

bool ReadRecordedList(Zo::IO::IStream* stream, IResourceObject* object, uint32_t, IGameModelMaterials*)
{
    // Takes all that is left in the stream, so the test can compare the whole record. Nothing left
    // is a success without a read, since an empty vector may have no buffer. The cast relies on
    // CreateRecordedList having made the object.
    uint32_t left = 0;
    if (!Zo::IO::GetBytesLeft(stream, left))
        return false;
    auto* list = static_cast<cRecordedList*>(object);
    list->mRead.resize(left);
    return left == 0 || Zo::IO::ReadBytes(stream, list->mRead.data(), left);
}

} // namespace

TEST_F(RecordAsyncTest, DescriptionListsCopyUnderTheReadLockAndAreReadOnTheMainThread)
{
    DescriptionListHooks hooks;
    hooks.create = &CreateRecordedList;
    hooks.read = &ReadRecordedList;
    mFactory->SetDescriptionListHooks(hooks);
    const Zo::ResourceKey key{8, kDescriptionListType, 2};
    // Version 1 and count 0 already make a complete empty list in eight bytes; the extra 0xAB
    // shows that the hook is given the record to its last byte.
    const Bytes bytes = {0, 0, 0, 1, 0, 0, 0, 0, 0xAB};
    mDatabase.Put(key, bytes);

    // Something else holds the factory's read lock.
    cJob* acquire = nullptr;
    cJob* release = nullptr;
    // The lock is taken by one job and given back by another, so the test holds it by running the
    // first and keeping the second back. It releases its references to both jobs at the end.
    ASSERT_TRUE(CreateJobLock(mFactory->GetReadLock(), &acquire, &release));
    acquire->Submit();
    RunJobs();

    cAsyncRequest* request = nullptr;
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mResources.GetResourceAsync(key, &request, &object));
    ASSERT_NE(request, nullptr);
    RunJobs();
    EXPECT_FALSE(request->IsDone()) << "waits for the read lock";

    release->Submit();
    // With one thread per job class, a list read by the worker would show up as a request finished
    // too early.
    cJobThread* loading = mJobs.CreateThread(kJobClassWorker, false, -1);
    cJobThread* main = mJobs.CreateThread(kJobClassMain, false, -1);
    mJobs.RunJobs(loading, nullptr, true);
    mJobs.RunJobs(loading, nullptr, true);
    EXPECT_FALSE(request->IsDone()) << "read on the main thread";
    mJobs.RunJobs(main, nullptr, true);
    RunJobs(); // the lock's release
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->GetResult(&object));
    EXPECT_EQ(static_cast<cRecordedList*>(object)->mRead, bytes);
    EXPECT_EQ(object->GetResourceKey(), key);
    object->Release();
    request->Release();
    acquire->Release();
    release->Release();
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
}
