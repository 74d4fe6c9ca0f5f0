/*
 * Runs a resource manager against in-memory fakes and checks what it finds, builds, caches, saves
 * and reports. A typical body puts keys into fake databases, registers them with a factory and
 * sometimes a cache, asks for an object, and then reads the counters and tags the fakes kept.
 * gtest builds a new fixture per test, so registrations do not carry over; the current manager,
 * the key text functions and the job and request managers are global, and a test that replaces
 * them puts the old ones back. The fakes are mostly locals of the body and end before TearDown
 * runs, so the manager has to be shut down while they are still in scope.
 */
#include "app/resources/ResourceManager.h"

#include "app/resources/tests/ResourceTestSupport.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceKeyText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr uint32_t kType = 0x00B1B104u;
// Instance first, then type, then the third part. In key text the order differs: this key reads
// 0x00000010!0x00000020 followed by the type.
const Zo::ResourceKey kKey{0x20, kType, 0x10};

class ResourceManagerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a manager that did
    // not initialize.
    void SetUp() override { ASSERT_TRUE(mManager.Initialize()); }
    // For a body that ran to its end this is the second Shutdown of the same manager, so Shutdown
    // has to accept being repeated.
    void TearDown() override { mManager.Shutdown(); }
    ResourceManager mManager;
};

TEST_F(ResourceManagerTest, HigherPriorityDatabaseAnswersAndEqualOnesKeepRegistrationOrder)
{
    // The numbers are tags that end up in loaded objects, not priorities; the priorities come with
    // the registration below.
    FakeDatabase low(1), high(2), sameAsHigh(3);
    for (FakeDatabase* database : {&low, &high, &sameAsHigh})
        database->Add(kKey);
    ASSERT_TRUE(mManager.RegisterDatabase(true, &low, 5));
    ASSERT_TRUE(mManager.RegisterDatabase(true, &high, 10));
    ASSERT_TRUE(mManager.RegisterDatabase(true, &sameAsHigh, 10));
    // A different priority does not make it a new entry. Had 99 been taken over, low would win the
    // lookup below.
    EXPECT_FALSE(mManager.RegisterDatabase(true, &low, 99)) << "already listed";
    EXPECT_TRUE(high.mAttached);
    // high and sameAsHigh both stand at 10, so the earlier registration decides between them.
    EXPECT_EQ(mManager.FindDatabase(kKey), &high);

    FakeFactory factory({kType});
    ASSERT_TRUE(mManager.RegisterFactory(true, &factory, 0));
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mManager.GetResource(kKey, &object));
    // The factory copies the tag of the record's database into the object, so 2 proves that the
    // record came from high.
    EXPECT_EQ(static_cast<FakeResource*>(object)->mOrigin, 2);
    // FakeFactory leaves the key of a new object unset, so the key seen here was put there by the
    // manager.
    EXPECT_EQ(object->GetResourceKey(), kKey);
    object->Release();

    // Removal goes by the database alone: it was registered with 10 and is found although 0 is
    // passed.
    ASSERT_TRUE(mManager.RegisterDatabase(false, &high, 0));
    EXPECT_FALSE(high.mAttached);
    EXPECT_EQ(mManager.FindDatabase(kKey), &sameAsHigh);
    EXPECT_FALSE(mManager.RegisterDatabase(false, &high, 0));
    mManager.RegisterFactory(false, &factory, 0);
    mManager.Shutdown(); // before the fakes above go
}

// The only T1 record sits at priority 1 and the only T2 record at priority 10. T1 comes first in
// the alias list, so every database is tried for T1 before T2 is considered, and low answers.
TEST_F(ResourceManagerTest, AliasOrderBeatsDatabasePriority)
{
    constexpr uint32_t kRequested = 0x100, kT1 = 0x101, kT2 = 0x102;
    FakeDatabase high(1), low(2);
    high.Add({7, kT2, 0});
    low.Add({7, kT1, 0});
    mManager.RegisterDatabase(true, &high, 10);
    mManager.RegisterDatabase(true, &low, 1);
    const uint32_t aliases[] = {kT1, kT2};
    mManager.SetTypeAliases(kRequested, aliases, 2);
    Zo::ResourceKey actual;
    // No record has type 0x100 itself; the second argument receives the key under which the record
    // is really stored, here type 0x101.
    EXPECT_EQ(mManager.FindRecordKey({7, kRequested, 0}, &actual, nullptr), &low);
    EXPECT_EQ(actual.mType, kT1);
    // The alias table is also read backwards, from a stored type to the type it stands in for.
    EXPECT_EQ(mManager.GetAliasedType(kT2), kRequested);

    FakeFactory factory({kT1});
    factory.mConverts = true; // builds the requested type from records stored as T1
    mManager.RegisterFactory(true, &factory, 0);
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mManager.LoadResource({7, kRequested, 0}, &object));
    EXPECT_EQ(object->GetResourceKey().mType, kRequested) << "the object carries the requested key";
    // The factory is told the type the caller asked for, 0x100, and not the 0x101 of the record it
    // reads.
    EXPECT_EQ(factory.mLastRequestedType.load(), kRequested);
    object->Release();
    mManager.RegisterFactory(false, &factory, 0);
    mManager.Shutdown(); // before the fakes above go
}

TEST_F(ResourceManagerTest, UniqueKeysReportSharedKeysOnceWithTheHigherDatabase)
{
    FakeDatabase high(1), low(2);
    high.Add({1, kType, 0});
    high.Add({2, kType, 0});
    low.Add({2, kType, 0});
    low.Add({3, kType, 0});
    // The lower database is registered first, so a result that followed registration order would
    // name the wrong owner for key 2.
    mManager.RegisterDatabase(true, &low, 1);
    mManager.RegisterDatabase(true, &high, 2);
    std::vector<Zo::ResourceKey> keys;
    std::vector<IDatabase*> databases;
    EXPECT_EQ(mManager.GetUniqueKeys(&keys, nullptr, &databases), 3u);
    ASSERT_EQ(keys.size(), 3u);
    // Entry i of both lists belongs together. The order of the keys is not part of the check, so
    // key 2 is searched for.
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (keys[i].mInstance == 2)
        {
            EXPECT_EQ(databases[i], &high);
        }
    }
    // Here the shared key counts once per database, 2 + 2 = 4, against 3 unique keys. Both outputs
    // may be null when just the count is wanted.
    EXPECT_EQ(mManager.GetAllKeys(nullptr, nullptr, false), 4u);
    mManager.Shutdown(); // before the fakes above go
}

TEST_F(ResourceManagerTest, FactoryEntriesStopAtTheSameFactory)
{
    FakeFactory a({kType}), b({kType});
    // Asks the manager again on every call, so each check sees the table as it is at that moment.
    auto order = [&] {
        std::vector<IResourceFactory*> out;
        mManager.GetFactories(out, kType);
        return out;
    };
    mManager.RegisterFactory(true, &a, 7);
    mManager.RegisterFactory(true, &b, 5);
    mManager.RegisterFactory(true, &b, 6);
    EXPECT_EQ(order(), (std::vector<IResourceFactory*>{&a, &b, &b}));
    // One call drops both entries of b. If one had stayed, the two registrations that follow would
    // give three b entries in the next check.
    mManager.RegisterFactory(false, &b, 0);
    mManager.RegisterFactory(true, &b, 5);
    mManager.RegisterFactory(true, &b, 3);
    // [A 7, B 3, B 5]: the new entry stops at the earlier entry of the same factory.
    EXPECT_EQ(order(), (std::vector<IResourceFactory*>{&a, &b, &b}));
    // One reference from construction plus one for each of the two entries; the removal below has
    // to give both back.
    EXPECT_EQ(b.mRefCount, 3);
    mManager.RegisterFactory(false, &b, 0);
    EXPECT_EQ(order(), (std::vector<IResourceFactory*>{&a}));
    EXPECT_EQ(b.mRefCount, 1);
    EXPECT_EQ(mManager.FindFactory(kType, kType), &a);
    EXPECT_EQ(mManager.FindFactory(kType, 0x999), nullptr) << "a cannot convert";
    mManager.RegisterFactory(false, &a, 0);
    mManager.Shutdown(); // before the fakes above go
}

// The first get misses the cache, opens the record and offers the new object to the cache; the
// second get is answered from there, which leaves mOpens at 1.
TEST_F(ResourceManagerTest, CachedResourceIsReturnedWithoutOpeningARecord)
{
    FakeDatabase database(1);
    database.Add(kKey);
    FakeFactory factory({kType});
    KeepingCache cache;
    mManager.RegisterDatabase(true, &database, 0);
    mManager.RegisterFactory(true, &factory, 0);
    ASSERT_TRUE(mManager.RegisterCache(true, &cache, 0));
    EXPECT_FALSE(mManager.RegisterCache(true, &cache, 0));

    IResourceObject* first = nullptr;
    IResourceObject* second = nullptr;
    ASSERT_TRUE(mManager.GetResource(kKey, &first));
    ASSERT_TRUE(mManager.GetResource(kKey, &second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(database.mOpens, 1);
    EXPECT_EQ(mManager.FindCache(kKey), &cache);

    IResourceObject* fresh = nullptr;
    // LoadResource builds a new object even though the key is cached, hence the second open.
    ASSERT_TRUE(mManager.LoadResource(kKey, &fresh));
    EXPECT_NE(fresh, first);
    EXPECT_EQ(database.mOpens, 2);
    // first and second are the same object, released twice because each successful get handed out
    // its own reference. The cache keeps one more until it is destroyed.
    for (IResourceObject* object : {first, second, fresh})
        object->Release();
    std::vector<Zo::ResourceKey> keys;
    // Still one: the cache refuses a second object under a key it already holds, so fresh did not
    // replace first.
    EXPECT_EQ(mManager.GetCachedKeys(&keys, nullptr), 1u);
    mManager.RegisterCache(false, &cache, 0);
    mManager.RegisterFactory(false, &factory, 0);
    mManager.Shutdown(); // before the fakes above go
}

// Both threads can miss the cache and build an object each. The cache accepts one of them, and the
// thread whose object was refused must return the accepted one. The rounds repeat to give
// different interleavings a chance.
TEST_F(ResourceManagerTest, TwoThreadsLoadingOneKeyEndWithOneObject)
{
    FakeDatabase database(1);
    database.Add(kKey);
    FakeFactory factory({kType});
    KeepingCache cache;
    mManager.RegisterDatabase(true, &database, 0);
    mManager.RegisterFactory(true, &factory, 0);
    mManager.RegisterCache(true, &cache, 0);
    for (int round = 0; round < 20; ++round)
    {
        IResourceObject* objects[2] = {};
        std::thread first([&] { mManager.GetResource(kKey, &objects[0]); });
        std::thread second([&] { mManager.GetResource(kKey, &objects[1]); });
        first.join();
        second.join();
        EXPECT_EQ(objects[0], objects[1]);
        objects[0]->Release();
        objects[1]->Release();
        // The cache is emptied while unregistered, so the next round starts with a miss again.
        // Both threads are joined by now, so the map is used without its mutex.
        mManager.RegisterCache(false, &cache, 0);
        for (auto& [key, object] : cache.mObjects)
            object->Release();
        // The references were just given back; entries left in the map would be released again by
        // the cache's destructor.
        cache.mObjects.clear();
        mManager.RegisterCache(true, &cache, 0);
    }
    mManager.RegisterCache(false, &cache, 0);
    mManager.RegisterFactory(false, &factory, 0);
    mManager.Shutdown(); // before the fakes above go
}

TEST_F(ResourceManagerTest, LookupsRunSafelyWhileFactoriesAndDatabasesChange)
{
    FakeDatabase database(1);
    database.Add(kKey);
    FakeFactory factory({kType});
    mManager.RegisterDatabase(true, &database, 0);
    mManager.RegisterFactory(true, &factory, 0);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        // No cache is registered, so every pass goes through the database list and the factory
        // table that the main thread is changing.
        while (!stop)
        {
            IResourceObject* object = nullptr;
            if (mManager.LoadResource(kKey, &object))
                object->Release();
            mManager.FindFactory(kType, kType);
        }
    });
    // Many new types make the factory table grow and rehash under the reader.
    std::vector<uint32_t> types;
    // Types 0x1000 to 0x17CF, none equal to kType, so this factory never competes for the key the
    // reader loads.
    for (uint32_t i = 0; i < 2000; ++i)
        types.push_back(0x1000 + i);
    FakeFactory many(types);
    std::vector<FakeDatabase*> extra;
    for (int round = 0; round < 5; ++round)
    {
        mManager.RegisterFactory(true, &many, round);
        for (int i = 0; i < 20; ++i)
        {
            // These databases hold no keys and cannot answer for kKey; they just make the list
            // change.
            extra.push_back(new FakeDatabase(100 + i));
            mManager.RegisterDatabase(true, extra.back(), i);
        }
        mManager.RegisterFactory(false, &many, 0);
        // The delete ignores the reference count, so once RegisterDatabase has returned, no lookup
        // on the reader thread may still be using the entry.
        for (FakeDatabase* entry : extra)
        {
            mManager.RegisterDatabase(false, entry, 0);
            delete entry;
        }
        extra.clear();
    }
    // The reader uses locals of this body by reference and must have ended before they do.
    stop = true;
    reader.join();
    // Back to the construction reference: whatever was taken for 2000 types in five rounds has
    // been returned.
    EXPECT_EQ(many.mRefCount, 1);
    EXPECT_EQ(mManager.FindFactory(kType, kType), &factory);
    mManager.RegisterFactory(false, &factory, 0);
    mManager.Shutdown(); // before the fakes above go
}

TEST_F(ResourceManagerTest, TypeNames)
{
    EXPECT_TRUE(mManager.SetTypeName(kType, u"prop"));
    EXPECT_FALSE(mManager.SetTypeName(kType, u"other")) << "the first name stays";
    EXPECT_TRUE(mManager.SetTypeName(kType, u"prop"));
    // Lookup by name ignores case, while the stored name keeps its spelling, as the check on
    // GetTypeName shows.
    EXPECT_EQ(mManager.FindTypeIdByName(u"PROP"), kType);
    EXPECT_EQ(mManager.FindTypeIdByName(u"nothing"), Zo::kKeyPartNone);
    EXPECT_EQ(std::u16string(mManager.GetTypeName(kType)), u"prop");
    EXPECT_TRUE(mManager.RemoveTypeName(kType));
    EXPECT_EQ(mManager.GetTypeName(kType), nullptr);
    mManager.Shutdown(); // before the fakes above go
}

TEST_F(ResourceManagerTest, BuiltInKeyText)
{
    // The current manager and the text functions outlive this test, so the old values are kept and
    // restored at the end.
    ResourceManager* previous = ResourceManager::Set(&mManager);
    KeyTextParser oldParser = GetKeyTextParser();
    KeyTextPrinter oldPrinter = GetKeyTextPrinter();
    SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
    mManager.SetTypeName(kType, u"prop");

    Zo::ResourceKey key;
    // With no default type, the extension is looked up among the type names, and prop gives kType.
    ASSERT_TRUE(mManager.ParseKey(key, u"0x00000010!0x00000020.prop", 0, 0));
    EXPECT_EQ(key, kKey);
    // Nothing here names the key explicitly; parsing its text was enough to record a name.
    EXPECT_TRUE(mManager.HasKeyName(kKey));
    ASSERT_TRUE(mManager.ParseKey(key, u"0x00000010!0x00000020.txt", 0x1234, 0));
    EXPECT_EQ(key.mType, 0x1234u) << "a non-zero default type is kept";
    ASSERT_TRUE(DefaultParseKeyText(key, u"0x00000010!0x00000020.unknown", 0, 0, nullptr, nullptr));
    // An extension that is no known type name becomes the hash of its text. Case is folded, so the
    // upper-case spelling gives the same value.
    EXPECT_EQ(key.mType, HashNameLower(u"UNKNOWN", 7));

    std::u16string text;
    DefaultPrintKeyText(kKey, text, &mManager, nullptr, nullptr);
    EXPECT_EQ(text, u"0x00000010!0x00000020.prop");
    // A type without a name is printed as a hex number, and the prefix is joined with an
    // underscore.
    DefaultPrintKeyText({1, 2, 3}, text, &mManager, nullptr, u"pre");
    EXPECT_EQ(text, u"pre_0x00000003!0x00000001.0x00000002");
    mManager.RemoveKeyName(kKey);
    // With the recorded name gone, the text is built from the parts of the key instead.
    mManager.GetKeyName(kKey, text);
    EXPECT_EQ(text, u"0x00000010!0x00000020.prop");

    SetKeyTextFunctions(oldParser, oldPrinter);
    ResourceManager::Set(previous);
    mManager.Shutdown(); // before the fakes above go
}

std::vector<std::string> gHeard;

// Notes who heard what: the context is the listener's label, so instance 2 heard by the listener
// labelled p5: becomes "p5:2".
void Hear(IDatabase*, const Zo::ResourceKey& key, void* context)
{
    gHeard.push_back(std::string(static_cast<const char*>(context)) + std::to_string(key.mInstance));
}

TEST_F(ResourceManagerTest, ListenersHearChangesByPriorityExceptOverriddenKeys)
{
    FakeDatabase high(1), low(2);
    high.Add({1, kType, 0});
    low.Add({1, kType, 0});
    low.Add({2, kType, 0});
    mManager.RegisterDatabase(true, &high, 10);
    mManager.RegisterDatabase(true, &low, 1);
    // Arrays rather than literals, because the context is passed as a pointer to non-const data.
    char five[] = "p5:";
    char ten[] = "p10:";
    ASSERT_TRUE(mManager.AddRemoveListener(true, &Hear, five, nullptr, 5));
    ASSERT_TRUE(mManager.AddRemoveListener(true, &Hear, ten, nullptr, 10));
    EXPECT_FALSE(mManager.AddRemoveListener(true, &Hear, ten, nullptr, 10)) << "identical record";
    gHeard.clear();
    const std::vector<Zo::ResourceKey> keys{{1, kType, 0}, {2, kType, 0}};
    // Both keys of low are reported, but high also holds key 1 at a higher priority, so a change
    // in low does not alter what a lookup of key 1 finds. Just key 2 is passed on, to priority 10
    // before 5.
    mManager.NotifyRecordsChanged(&low, &keys);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"p10:2", "p5:2"}));
    EXPECT_TRUE(mManager.AddRemoveListener(false, &Hear, ten, nullptr, 10));
    EXPECT_FALSE(mManager.AddRemoveListener(false, &Hear, ten, nullptr, 10));
    mManager.Shutdown(); // before the fakes above go
}

// The write fails and there is no earlier content to put back, so the manager removes the record
// rather than leave it half written.
TEST_F(ResourceManagerTest, FailedSaveDeletesARecordWhoseEarlierContentCannotBeRead)
{
    FakeDatabase database(1); // its records have no stream: nothing earlier can be kept
    database.Add(kKey);
    FakeFactory factory({kType}); // its WriteResource fails
    mManager.RegisterDatabase(true, &database, 0);
    mManager.RegisterFactory(true, &factory, 0);
    FakeResource* object = new FakeResource(0);
    // The object was made by hand, so it needs its key before the manager can tell which record to
    // save it to.
    object->SetResourceKey(kKey);
    EXPECT_FALSE(mManager.SaveResource(object));
    EXPECT_EQ(database.mDeletes, 1);
    object->Release();
    mManager.RegisterFactory(false, &factory, 0);
    mManager.Shutdown(); // before the fakes above go
}

TEST_F(ResourceManagerTest, AsyncGetStartsOneTrackedRequestPerKey)
{
    cJobManager jobs;
    jobs.Init(0, nullptr);
    jobs.CreateThread(1 | 4, false, -1); // the jobs stay queued: nobody runs them here
    IJobManager* previousJobs = SetJobManager(&jobs);
    cAsyncRequestManager* requests = new cAsyncRequestManager;
    void* previousRequests = GetAsyncRequestManager();
    SetAsyncRequestManager(requests);
    FakeDatabase database(1);
    database.Add(kKey);
    FakeFactory factory({kType});
    mManager.RegisterDatabase(true, &database, 0);
    mManager.RegisterFactory(true, &factory, 0);

    // With both outputs null the call just answers whether the resource can be had; no request is
    // handed back.
    EXPECT_TRUE(mManager.GetResourceAsync(kKey, nullptr, nullptr)) << "it could be made";
    cAsyncRequest* first = nullptr;
    cAsyncRequest* second = nullptr;
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mManager.GetResourceAsync(kKey, &first, &object));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(mManager.GetResourceAsync(kKey, &second, &object));
    EXPECT_EQ(first, second) << "the request in flight is found";
    // Three calls, one record handed out: the second tracked call joined the first request instead
    // of opening the record again.
    EXPECT_EQ(database.mOpens, 1);
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(first->IsDone());

    // No job has run, so it is the cancelling that completes the request.
    requests->CancelAll();
    EXPECT_TRUE(first->IsDone());
    // Both pointers name one request, and each call gave its own reference.
    first->Release();
    second->Release();
    // The global pointer is put back before the test's request manager is released, so it never
    // points at a released one.
    SetAsyncRequestManager(previousRequests);
    requests->Release();
    mManager.RegisterFactory(false, &factory, 0);
    // The resource manager goes down while the test's job manager is still installed; the job
    // manager itself is shut down last.
    mManager.Shutdown(); // before the fakes above go
    SetJobManager(previousJobs);
    jobs.Shutdown();
}

TEST(HashNameLowerTest, FoldsCaseThroughTheFixedTable)
{
    // FNV-1 of "ab": ((0x811c9dc5 * 16777619) ^ 'a') * 16777619 ^ 'b', worked out by hand.
    uint32_t hash = 0x811c9dc5u;
    // The loop also visits the literal's terminating zero, which must be skipped: even a zero
    // would multiply the hash once more.
    for (char16_t c : u"ab")
        if (c)
            hash = (hash * 16777619u) ^ c;
    EXPECT_EQ(HashNameLower(u"AB", 2), hash);
    EXPECT_EQ(HashNameLower(u"ab", 2), hash);
}

} // namespace
