/*
 * Checks how the graphics factory turns stored bytes into a description list and back. The
 * synchronous tests wrap a byte array in a memory record, hand it to the factory and inspect the
 * list; some also write the list to a second record and compare the bytes. Several broken variants
 * are cut from one good record, so the place of the damage is known. The last test sends the good
 * record through the job, request and resource managers, which it installs globally and takes down
 * in reverse order.
 */
#include "graphics/core/textures/DescriptionList.h"

#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/tests/support/BytesRecord.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyDescription.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using TextureTest::cMemoryRecord;

// The fields are instance, type and group, in that order. The stored reference used further down
// spells the same group 0x9000 and instance 0x51.
constexpr Zo::ResourceKey kListKey{0x51, kDescriptionListType, 0x9000};

// One description: kind 21 with the material id 0x10, kind 7 with the bool true; no manager
// wrote the reference list, so it is empty.
const Bytes kOneDescription = {
    0, 0, 0, 1,                    // version
    0, 0, 0, 1,                    // descriptions
    0, 0, 0, 2,                    // entries
    0, 0, 0, 21, 0, 0, 0, 1, 0, 0, 0, 0x10, // kind 21, one id
    0, 0, 0, 7, 0x00, 0x01, 0, 0, 1, // kind 7, bool (type 1, flags 0) true
    0, 0, 0, 0,                    // the kind-21 entry's reference list: none
};

// Works on a copy, so the shared constant stays whole. Called with size() - 4 on the 37-byte
// record, it keeps 33 bytes and drops exactly the closing reference count.
Bytes Without(Bytes bytes, size_t from)
{
    bytes.resize(from);
    return bytes;
}

// Also works on a copy, so calls can be nested: Without strips the closing count and the tail puts
// another in its place.
Bytes With(Bytes bytes, std::initializer_list<uint8_t> tail)
{
    bytes.insert(bytes.end(), tail);
    return bytes;
}

class DescriptionListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is reference counted; the reference taken here keeps it until TearDown gives
        // it back.
        mFactory = new cGraphicsFactory;
        mFactory->AddRef();
    }
    void TearDown() override { mFactory->Release(); }

    // The list the factory makes of the bytes, or null.
    cDescriptionList* Make(const Bytes& bytes)
    {
        // The record ends with this call, so the returned list has to stand without it. The caller
        // releases the list.
        cMemoryRecord record(kListKey, bytes);
        IResourceObject* object = nullptr;
        if (!mFactory->CreateResource(&record, &object, nullptr, kDescriptionListType))
            return nullptr;
        return dynamic_cast<cDescriptionList*>(object);
    }

    cGraphicsFactory* mFactory = nullptr;
};

} // namespace

TEST_F(DescriptionListTest, TheFactoryReadsAndWritesTheStoredForm)
{
    cDescriptionList* list = Make(kOneDescription);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetResourceKey(), kListKey);
    EXPECT_EQ(list->GetCacheClass(), 4u);
    ASSERT_EQ(list->mDescriptions.size(), 1u);
    const auto& entries = list->mDescriptions[0]->mEntries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mKind, 21u);
    EXPECT_EQ(entries[0].mMaterialIds, (std::vector<uint32_t>{0x10}));
    // CreateResource was given no manager, so the id 0x10 stays a bare number and the container
    // pointer stays null.
    EXPECT_EQ(entries[0].mContainer, nullptr);
    EXPECT_EQ(entries[1].mKind, 7u);
    EXPECT_EQ(entries[1].mValue.GetType(), kVariantTypeBool);

    // The writer starts from an empty record and must reproduce all 37 bytes, the empty reference
    // list included.
    cMemoryRecord out(kListKey, {});
    ASSERT_TRUE(mFactory->WriteResource(list, &out, nullptr, kDescriptionListType));
    EXPECT_EQ(out.Bytes(), kOneDescription);
    list->Release();
}

TEST_F(DescriptionListTest, WithoutAManagerReferenceListsArePassedOver)
{
    // A reference list of one entry (id, element index, group, instance: 14 bytes) in place
    // of the empty one.
    const Bytes stored = With(Without(kOneDescription, kOneDescription.size() - 4),
                              {0, 0, 0, 1, 0, 0, 0, 0x10, 0, 2, 0, 0, 0x90, 0, 0, 0, 0, 0x51});
    // Built here and not through Make, because the record is needed afterwards to ask its stream
    // how much is left.
    cMemoryRecord record(kListKey, stored);
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mFactory->CreateResource(&record, &object, nullptr, kDescriptionListType));
    auto* list = dynamic_cast<cDescriptionList*>(object);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mDescriptions[0]->mEntries[0].mMaterialIds, (std::vector<uint32_t>{0x10}));
    // Passing over the list still means consuming it. If the reader stopped short of these 14
    // bytes, anything stored after them would be read from the wrong place.
    EXPECT_EQ(record.GetStream()->GetAvailable(), 0u);
    object->Release();
}

// The one description with a reference list of 200 (zeroed) references: more than a list
// may hold, though the bytes are there.
Bytes TwoHundredReferences()
{
    // The record becomes 33 + 4 + 200 * 14 = 2837 bytes. Since the data for the references is
    // present, a refusal comes from the limit on the count and not from running out of bytes.
    Bytes bytes = With(Without(kOneDescription, kOneDescription.size() - 4), {0, 0, 0, 200});
    bytes.resize(bytes.size() + 200 * 14, 0);
    return bytes;
}

// Both ways in are tried for each case: creating a list must give null, and reading into an
// existing list must fail without touching what it held. The cut at 20 bytes ends just after the
// id count of the kind-21 entry, so the id itself is missing.
TEST_F(DescriptionListTest, BrokenListsAreRefusedAndLeaveTheListAsItWas)
{
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"version 0", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"version 2", {0, 0, 0, 2, 0, 0, 0, 0}},
        {"no count", {0, 0, 0, 1}},
        {"a count beyond the bytes left", {0, 0, 0, 1, 0x40, 0, 0, 0, 0, 0, 0, 0}},
        {"a description cut short", Without(kOneDescription, 20)},
        {"the reference list missing", Without(kOneDescription, kOneDescription.size() - 4)},
        {"a reference list beyond the bytes left",
         With(Without(kOneDescription, kOneDescription.size() - 4), {0, 0, 0, 2, 0, 0, 0, 0x10})},
        {"200 references, more than a list may hold", TwoHundredReferences()},
    };
    cDescriptionList* list = Make(kOneDescription);
    ASSERT_NE(list, nullptr);
    // Comparing the pointer as well as the size catches a reader that swaps in an equal
    // description before it notices the error.
    cPropertyDescription* kept = list->mDescriptions[0];
    for (const auto& c : cases) {
        EXPECT_EQ(Make(c.bytes), nullptr) << c.name;
        cMemoryRecord record(kListKey, c.bytes);
        EXPECT_FALSE(mFactory->ReadResource(&record, list, nullptr, kDescriptionListType)) << c.name;
        ASSERT_EQ(list->mDescriptions.size(), 1u) << c.name;
        EXPECT_EQ(list->mDescriptions[0], kept) << c.name;
    }
    list->Release();
}

TEST_F(DescriptionListTest, AnEmptyListIsVersionAndCount)
{
    const Bytes empty = {0, 0, 0, 1, 0, 0, 0, 0};
    cDescriptionList* list = Make(empty);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->mDescriptions.empty());
    cMemoryRecord out(kListKey, {});
    ASSERT_TRUE(mFactory->WriteResource(list, &out, nullptr, kDescriptionListType));
    EXPECT_EQ(out.Bytes(), empty);
    list->Release();
}

namespace {

// A database of one record, kept by the test.
class cOneRecordDatabase final : public FakeDatabase
{
public:
    // The unique_ptr owns the record, so a reference handed out by OpenRecord does not keep it
    // alive beyond the database.
    cOneRecordDatabase(const Zo::ResourceKey& key, const Bytes& bytes)
        : FakeDatabase(1), mRecord(std::make_unique<cMemoryRecord>(key, bytes))
    {
        Add(key);
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        if (!(key == mRecord->GetKey()))
            return false;
        // A null pointer asks just whether the key is here; otherwise the caller gets a counted
        // reference.
        if (record) {
            mRecord->AddRef();
            *record = mRecord.get();
        }
        return true;
    }
    std::unique_ptr<cMemoryRecord> mRecord;
};

} // namespace

TEST(DescriptionListAsyncTest, AsynchronousLoadsReadThroughTheInstalledReader)
{
    cJobManager jobs;
    jobs.Init(0, nullptr);
    cJobThread* main = jobs.CreateThread(0xFFFFFFFFu, false, -1); // jobs run when the test says so
    IJobManager* previousJobs = SetJobManager(&jobs);
    auto* requests = new cAsyncRequestManager;
    // Fetched before the next line replaces it. The previous job and resource managers come back
    // from their setters instead.
    void* previousRequests = GetAsyncRequestManager();
    SetAsyncRequestManager(requests);
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previousResources = ResourceManager::Set(&resources);
    cOneRecordDatabase database(kListKey, kOneDescription);
    resources.RegisterDatabase(true, &database, 0);
    auto* factory = new cGraphicsFactory;
    factory->AddRef();
    resources.RegisterFactory(true, factory, 0);

    cAsyncRequest* request = nullptr;
    IResourceObject* object = nullptr;
    ASSERT_TRUE(resources.GetResourceAsync(kListKey, &request, &object));
    ASSERT_NE(request, nullptr);
    // One pass can make further jobs ready, so up to four are run. The bound turns a load that
    // does not finish into a failed assertion instead of a hang.
    for (int i = 0; i < 4 && !request->IsDone(); ++i)
        jobs.RunJobs(main, nullptr, true);
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->GetResult(&object));
    auto* list = dynamic_cast<cDescriptionList*>(object);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->mDescriptions.size(), 1u);
    EXPECT_EQ(list->mDescriptions[0]->mEntries[0].mMaterialIds, (std::vector<uint32_t>{0x10}));
    EXPECT_EQ(list->GetResourceKey(), kListKey);
    object->Release();
    request->Release();
    jobs.RunJobs(main, nullptr, true); // the read lock's release

    // Requests are cancelled while the factory and database they may use are still registered.
    // Both are then unregistered before they go away, and the previous managers are put back so
    // that later tests do not see pointers to these locals.
    requests->CancelAll();
    resources.RegisterFactory(false, factory, 0);
    factory->Release();
    resources.RegisterDatabase(false, &database, 0);
    resources.Shutdown();
    ResourceManager::Set(previousResources);
    SetAsyncRequestManager(previousRequests);
    requests->Release();
    SetJobManager(previousJobs);
    jobs.Shutdown();
}
