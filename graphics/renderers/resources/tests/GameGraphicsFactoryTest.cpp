// The graphics factory with the game readers installed: the real factory reading the game's
// formats synchronously and through asynchronous requests.
#include "graphics/renderers/resources/GameGraphicsReaders.h"
#include "graphics/renderers/resources/GameModelAsset.h"

#include "graphics/renderers/resources/tests/support/ResourceTestSupport.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/render/MeshData.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A record over bytes; writes replace them.
class cBytesRecord final : public FakeRecord
{
public:
    // The stream starts with one reference of its own, given back in the destructor. It is
    // resizable because WriteResource in the mesh list test writes into a record that begins
    // empty. The write moves the position to the end, so it is set back to 0; a reader would
    // otherwise find nothing left to read.
    cBytesRecord(FakeDatabase* database, const Zo::ResourceKey& key, const Bytes& bytes) : FakeRecord(database, key)
    {
        mStream = new Zo::IO::MemoryStream;
        mStream->AddRef();
        mStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (!bytes.empty())
            mStream->Write(bytes.data(), uint32_t(bytes.size()));
        mStream->SetPosition(0);
    }
    ~cBytesRecord() override { mStream->Release(); }
    Zo::IO::IStream* GetStream() override { return mStream; }
    // Copies the whole stream from its start, wherever the position stands, so it can be called
    // straight after a write. A stream without a buffer gives an empty vector.
    Bytes Contents() const
    {
        const auto* data = static_cast<const uint8_t*>(mStream->GetData());
        return data ? Bytes(data, data + mStream->GetSize()) : Bytes{};
    }

private:
    Zo::IO::MemoryStream* mStream;
};

class cBytesDatabase final : public FakeDatabase
{
public:
    cBytesDatabase() : FakeDatabase(1) {}
    // The key goes to the base class and the bytes to mRecords. OpenRecord looks only at mRecords,
    // so a key passed to Add alone would not open. A second Put of one key replaces its bytes.
    void Put(const Zo::ResourceKey& key, const Bytes& bytes)
    {
        Add(key);
        mRecords[key] = bytes;
    }
    // With a null record pointer this only answers whether the key is stored. Otherwise each call
    // makes a new record holding its own copy of the bytes, so two open records do not share a
    // position and writing to one leaves mRecords as it was.
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        auto found = mRecords.find(key);
        if (found == mRecords.end())
            return false;
        if (record)
            *record = new cBytesRecord(this, key, found->second);
        return true;
    }
    std::map<Zo::ResourceKey, Bytes, ResourceKeyLess> mRecords;
};

// One triangle over three points, with one string attribute that names its material; the [0] at
// the end of the primitive line picks string 0. The counts in the header have to match the lines
// below them: another point line needs NPoints 4.
std::string TextFile()
{
    return "PGEOMETRY V5\nNPoints 3 NPrims 1\nNPointGroups 0 NPrimGroups 0\n"
           "NPointAttrib 0 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0\n0 0 0 1\n1 0 0 1\n0 1 0 1\n"
           "PrimitiveAttrib\nshop_materialpath 1 index 1 /shop/levelshop_sky\n"
           "3 < 0 (0 0 0) 1 (1 0 0) 2 (0 1 0) [0]\n";
}

// Tests reach the factory by two ways. ReadNow hands it a record directly, while Request goes
// through the resource manager, which finds the bytes in mDatabase and needs the job threads to be
// run by hand before anything completes.
class GameGraphicsFactoryTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        GameGraphicsReaders::Install();
        mJobs.Init(0, nullptr);
        // The mask has every bit set, so this one thread takes jobs of any class. Tests that need
        // to see the loading and building steps apart create threads with narrower masks instead.
        mAll = mJobs.CreateThread(0xFFFFFFFFu, false, -1); // jobs run when the test says so
        mPreviousJobs = SetJobManager(&mJobs);
        mRequests = new cAsyncRequestManager;
        mPreviousRequests = GetAsyncRequestManager();
        SetAsyncRequestManager(mRequests);
        ASSERT_TRUE(mResources.Initialize());
        // The job, request and resource managers are process-wide, so the previous ones are kept
        // and put back in TearDown; other tests in the same program would otherwise be left with
        // pointers into this fixture.
        mPreviousResources = ResourceManager::Set(&mResources);
        mResources.RegisterDatabase(true, &mDatabase, 0);
        mFactory = new cGraphicsFactory;
        mFactory->AddRef();
        mResources.RegisterFactory(true, mFactory, 0);
        mFactory->Initialize();
    }
    void TearDown() override
    {
        // A test stopped early by a failed ASSERT can leave requests pending. They are cancelled
        // first, while the factory, the database and the job manager they may need still exist;
        // the rest is then taken down roughly in the reverse of SetUp.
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
        GameGraphicsReaders::Remove();
        DeviceTest::TearDown();
    }

    // The object read synchronously from a record of the stored key, or null.
    IResourceObject* ReadNow(const Zo::ResourceKey& stored, const Bytes& bytes, uint32_t requested)
    {
        // The record lives on the stack and ends with this call, so the returned object must not
        // depend on its stream. The stored type in the key and the requested type may differ,
        // which is how a conversion is asked for. The caller owns the object and releases it.
        cBytesRecord record(&mDatabase, stored, bytes);
        IResourceObject* object = nullptr;
        return mFactory->CreateResource(&record, &object, nullptr, requested) ? object : nullptr;
    }
    cAsyncRequest* Request(const Zo::ResourceKey& key)
    {
        cAsyncRequest* request = nullptr;
        IResourceObject* object = nullptr;
        // A null object shows that nothing was delivered at once: the result can only come from
        // jobs the test has yet to run. The caller releases the returned request.
        EXPECT_TRUE(mResources.GetResourceAsync(key, &request, &object));
        EXPECT_EQ(object, nullptr);
        return request;
    }

    cJobManager mJobs;
    cJobThread* mAll = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    cAsyncRequestManager* mRequests = nullptr;
    void* mPreviousRequests = nullptr;
    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    cBytesDatabase mDatabase;
    cGraphicsFactory* mFactory = nullptr;
};

TEST_F(GameGraphicsFactoryTest, EveryGameFormatReadsSynchronously)
{
    IResourceObject* model = ReadNow({1, kRelocatableModelType, 2}, ReadTestFile("box.bmdl"), kRelocatableModelType);
    ASSERT_NE(model, nullptr);
    auto* asset = dynamic_cast<cGameModelAsset*>(model);
    ASSERT_NE(asset, nullptr);
    ASSERT_NE(asset->mModel, nullptr);
    EXPECT_STREQ(asset->mModel->mName, "Box");
    EXPECT_EQ(model->GetResourceKey(), (Zo::ResourceKey{1, kRelocatableModelType, 2}));
    model->Release();
    // A file the reader refuses gives a failed call and no object, so there is nothing to release
    // here.
    EXPECT_EQ(ReadNow({1, kRelocatableModelType, 2}, ReadTestFile("version3.bmdl"), kRelocatableModelType), nullptr);

    IResourceObject* dds = ReadNow({3, kDdsFileType, 2}, ReadTestFile("dxt1_256.dds"), kRasterResourceType);
    ASSERT_NE(dds, nullptr);
    ASSERT_NE(cRasterResource::From(dds)->GetRaster(), nullptr);
    EXPECT_EQ(cRasterResource::From(dds)->GetRaster()->width, 256u);
    // The object carries the requested type and not the stored one: the record's key has
    // kDdsFileType, the raster's has kRasterResourceType, and the other two parts stay the same.
    EXPECT_EQ(dds->GetResourceKey(), (Zo::ResourceKey{3, kRasterResourceType, 2}));
    dds->Release();

    const std::string text = TextFile();
    IResourceObject* geometry = ReadNow({4, kGeometryTextType, 2}, Bytes(text.begin(), text.end()), kGameModelType);
    ASSERT_NE(geometry, nullptr);
    // The text format gives a cGameModel, a different class from the cGameModelAsset that the
    // relocatable format gives above.
    auto* old = dynamic_cast<cGameModel*>(geometry);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->mGeometries.size(), 1u);
    geometry->Release();
}

TEST_F(GameGraphicsFactoryTest, MeshListsAreTheProductionReaderOfTheirType)
{
    IResourceObject* empty = mFactory->CreateEmpty(kGameMeshListType);
    auto* list = dynamic_cast<cMeshListResource*>(empty);
    ASSERT_NE(list, nullptr);
    cMeshData* mesh = cMeshData::Create();
    RefCountedArray ids;
    // One element of four bytes. Its value is not set because only the leading words and the mesh
    // count are checked.
    ASSERT_TRUE(ids.Allocate(1, 4));
    mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, ids);
    list->mMeshes.push_back(mesh);
    list->SetResourceKey({5, kGameMeshListType, 2});
    cBytesRecord record(&mDatabase, {5, kGameMeshListType, 2}, {});
    ASSERT_TRUE(mFactory->WriteResource(list, &record, nullptr, kGameMeshListType));
    const Bytes written = record.Contents();
    ASSERT_GE(written.size(), 8u);
    // Two big-endian words open the list: version 1, then the mesh count, 1.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 1}));
    list->Release();

    IResourceObject* read = ReadNow({5, kGameMeshListType, 2}, written, kGameMeshListType);
    ASSERT_NE(read, nullptr);
    auto* again = dynamic_cast<cMeshListResource*>(read);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mMeshes.size(), 1u);
    read->Release();
}

TEST_F(GameGraphicsFactoryTest, TwoGameModelsRequestedTogetherArePulledAndBuiltOneAfterTheOther)
{
    mDatabase.Put({1, kRelocatableModelType, 2}, ReadTestFile("box.bmdl"));
    mDatabase.Put({2, kRelocatableModelType, 2}, ReadTestFile("empty.bmdl"));
    cAsyncRequest* first = Request({1, kRelocatableModelType, 2});
    cAsyncRequest* second = Request({2, kRelocatableModelType, 2});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Splitting the classes over two threads lets the test stop between pulling and building,
    // which mAll would run together.
    cJobThread* loading = mJobs.CreateThread(kJobClassWorker, false, -1);
    cJobThread* main = mJobs.CreateThread(kJobClassMain, false, -1);
    // One model is pulled (loading thread) and built (main thread) holding the read lock, then its
    // textures load; the other waits for the lock and is not pulled meanwhile.
    mJobs.RunJobs(loading, nullptr, true);
    mJobs.RunJobs(main, nullptr, true);
    // Exactly one of the two is done after the first round. Which one is left open, so the test
    // does not depend on the order in which the lock is granted.
    EXPECT_NE(first->IsDone(), second->IsDone()) << "one model after the other";
    mJobs.RunJobs(loading, nullptr, true);
    mJobs.RunJobs(main, nullptr, true);
    ASSERT_TRUE(first->IsDone());
    ASSERT_TRUE(second->IsDone());
    IResourceObject* object = nullptr;
    ASSERT_TRUE(first->GetResult(&object));
    auto* box = dynamic_cast<cGameModelAsset*>(object);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mModel->mMeshCount, 1u);
    object->Release();
    ASSERT_TRUE(second->GetResult(&object));
    EXPECT_STREQ(dynamic_cast<cGameModelAsset*>(object)->mModel->mName, "Empty");
    object->Release();
    first->Release();
    second->Release();
    // Once the test's references are gone the manager must hold no request; a count above 0 would
    // mean one was leaked.
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
}

TEST_F(GameGraphicsFactoryTest, DdsGeometryAndBrokenModelsLoadThroughRequests)
{
    const std::string text = TextFile();
    mDatabase.Put({3, kDdsFileType, 2}, ReadTestFile("dxt5_64.dds"));
    mDatabase.Put({4, kGeometryTextType, 2}, Bytes(text.begin(), text.end()));
    mDatabase.Put({6, kRelocatableModelType, 2}, ReadTestFile("tree_not_full.bmdl"));
    // The database holds these bytes only under kDdsFileType, so the request for a raster succeeds
    // only if the stored type is found from the requested one. The geometry request below relies
    // on the same step.
    cAsyncRequest* dds = Request({3, kRasterResourceType, 2});
    cAsyncRequest* geometry = Request({4, kGameModelType, 2});
    cAsyncRequest* broken = Request({6, kRelocatableModelType, 2});
    ASSERT_NE(dds, nullptr);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(broken, nullptr);
    // Finishing one job can queue the next stage of a request, so several rounds are run. If four
    // were too few, the IsDone checks below would fail instead of the test hanging.
    for (int i = 0; i < 4; ++i)
        mJobs.RunJobs(mAll, nullptr, true);
    ASSERT_TRUE(dds->IsDone());
    ASSERT_TRUE(geometry->IsDone());
    ASSERT_TRUE(broken->IsDone());
    IResourceObject* object = nullptr;
    ASSERT_TRUE(dds->GetResult(&object));
    ASSERT_NE(cRasterResource::From(object)->GetRaster(), nullptr);
    // A full chain for a 64-pixel texture: 64, 32, 16, 8, 4, 2, 1 makes seven levels.
    EXPECT_EQ(cRasterResource::From(object)->GetRaster()->levelCount, 7);
    object->Release();
    ASSERT_TRUE(geometry->GetResult(&object));
    EXPECT_EQ(dynamic_cast<cGameModel*>(object)->mGeometries.size(), 1u);
    object->Release();
    // A failed load still counts as done, so a caller polling IsDone does not wait forever;
    // failure shows only in GetResult, and no object is there to release.
    EXPECT_FALSE(broken->GetResult(&object)) << "completed with nothing";
    dds->Release();
    geometry->Release();
    broken->Release();
    EXPECT_EQ(mRequests->GetRequestCount(), 0u);
}

} // namespace
