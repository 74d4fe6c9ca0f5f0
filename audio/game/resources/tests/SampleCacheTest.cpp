/*
 * Exercises the way from a resource key to audio data: the sample cache and its eviction, queued
 * loads, records opened as files, keys made from loose file names, and the indexes over a
 * database. SampleCacheTest gives the audio system a fake core, whose mix time stamps the last use
 * of a sample, and a directory database in a scratch folder. SetUp makes that database reachable
 * through the global resource manager, and TearDown takes it all apart in a fixed order. Counters
 * for hits, misses, entries and requests show which path a call took.
 */
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/IAudioResources.h"
#include "audio/game/layer/LooseFileKey.h"
#include "audio/game/layer/ResmanName.h"
#include "audio/game/layer/ResmanProvider.h"
#include "audio/game/layer/ResourceIndexes.h"
#include "audio/game/layer/SampleCache.h"
#include "audio/game/layer/SampleMapText.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/tests/support/FakeAudioCore.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"
#include "platform/src/core/FileDevice.h"
#include "platform/src/core/FileHandle.h"
#include "platform/src/core/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Audio;

namespace
{

// Instance, type, group. The sample map text further down names this sample by its instance in
// hex, as 101.
constexpr Zo::ResourceKey kSample{0x00000101, kSampleDataType, kAudioResourceGroup};
constexpr Zo::ResourceKey kStream{0x00000202, kStreamType, kAudioResourceGroup};

// Counts what the resource manager is asked for.
class CountingResources final : public ResourceManager
{
public:
    // Counts first and then forwards, so loading still works. The method is virtual, so calls
    // through the global ResourceManager pointer are counted too.
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void* parameters, IDatabase* database,
                     IResourceFactory* factory, const Zo::ResourceKey* cacheKey) override
    {
        ++mAsked;
        return ResourceManager::GetResource(key, object, parameters, database, factory, cacheKey);
    }
    int mAsked = 0;
};

// An audio system on the fake core, a resource manager and one directory database under a
// scratch folder holding a sample (first byte 0x35) and a stream record.
class SampleCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key text functions and the resource manager are global, so the earlier ones are kept
        // for TearDown to put back.
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mPrevious = GetResourceManager();
        mResources.Initialize();
        SetResourceManager(&mResources);
        mDatabase = new DatabaseDirectoryFiles; // starts with our reference
        ASSERT_TRUE(mDatabase->SetPath(mScratch.Wide().c_str()));
        ASSERT_TRUE(mDatabase->Init());
        ASSERT_TRUE(mDatabase->Open(3, 6, false));
        // The kind of a sample comes from its first byte: the tests expect 5 for 0x35 and, in the
        // mounted folder, 7 for 0x37.
        ASSERT_TRUE(WriteRecordData(mDatabase, kSample, "\x35\x10\x20\x30", 4));
        ASSERT_TRUE(WriteRecordData(mDatabase, kStream, "stream-bytes", 12));
        ASSERT_TRUE(mResources.RegisterDatabase(true, mDatabase, 0));
        mSystem.SetCore(&mCore);
        // Notes by hand which database holds the sample. The stream gets no such entry here; the
        // package index test builds it.
        mSystem.Registries().SetPackageOfResource(kSample, mDatabase);
    }
    void TearDown() override
    {
        // The cached samples go first, while core, database and manager are still in place. The
        // database is unregistered before it is closed and released, so the manager does not keep
        // a closed one.
        mSystem.Samples().Clear();
        mSystem.SetCore(nullptr);
        mResources.RegisterDatabase(false, mDatabase, 0);
        mDatabase->Close();
        mDatabase->Release();
        mResources.Shutdown();
        SetResourceManager(mPrevious);
        SetKeyTextFunctions(mParser, mPrinter);
    }

    // A sample of `size` bytes from a memory record, last used at `time`, put into the cache.
    void AddCached(uint32_t instance, uint32_t size, double time) { AddCachedTo(mSystem, instance, size, time); }
    // Static, with the system as a parameter, so that a test can also fill a system other than
    // mSystem.
    static void AddCachedTo(AudioSystem& system, uint32_t instance, uint32_t size, double time)
    {
        auto* stream = new Zo::IO::MemoryStream(nullptr, size, false);
        stream->AddRef();
        SampleResource* sample = system.Samples().Factory()->Create(kSampleDataType);
        ASSERT_TRUE(sample->Read(stream));
        // The cache finds a sample by its key and judges its age by the last use, so both are set
        // before the sample goes in.
        sample->SetResourceKey({instance, kSampleDataType, kAudioResourceGroup});
        sample->SetLastUse(time);
        system.CacheSampleData(sample);
        // Drops the creator's reference. From here on the cache alone keeps the sample, and
        // eviction can free it.
        sample->Release();
        stream->Release();
    }

    // Members are destroyed from last to first: mSystem goes while the core and the manager still
    // exist, and the scratch folder goes at the end.
    Zo::Test::ScratchDirectory mScratch;
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
    ResourceManager* mPrevious = nullptr;
    CountingResources mResources;
    DatabaseDirectoryFiles* mDatabase = nullptr;
    Testing::cFakeAudioCore mCore;
    AudioSystem mSystem;
};

// Both calls stamp the current mix time as the last use, 3.0 and then 5.0. Each hands out its own
// reference to the same object, which is why there are two Release calls.
TEST_F(SampleCacheTest, MissLoadsTheRecordAndTheNextCallHitsTheCache)
{
    mCore.SetMixTime(3.0);
    SampleResource* first = nullptr;
    ASSERT_TRUE(mSystem.GetSampleData(kSample, first));
    ASSERT_EQ(first->Size(), 4u);
    EXPECT_EQ(first->Data()[0], 0x35);
    EXPECT_EQ(first->GetResourceKey(), kSample);
    EXPECT_EQ(first->LastUse(), 3.0);
    EXPECT_EQ(mSystem.Samples().CachedBytes(), 4u);

    mCore.SetMixTime(5.0);
    SampleResource* second = nullptr;
    ASSERT_TRUE(mSystem.GetSampleData(kSample, second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->LastUse(), 5.0);
    EXPECT_EQ(mSystem.Samples().Hits(), 1u);
    EXPECT_EQ(mSystem.Samples().Misses(), 1u);
    first->Release();
    second->Release();
}

// With the cache off nothing is stored or shared, so two calls for one key give two objects and
// two misses.
TEST_F(SampleCacheTest, DisabledCacheReadsTheRecordEveryTime)
{
    mSystem.Samples().SetDisabled(true);
    SampleResource* first = nullptr;
    SampleResource* second = nullptr;
    ASSERT_TRUE(mSystem.GetSampleData(kSample, first));
    ASSERT_TRUE(mSystem.GetSampleData(kSample, second));
    EXPECT_NE(first, second);
    EXPECT_EQ(mSystem.Samples().CachedCount(), 0u);
    EXPECT_EQ(mSystem.Samples().Misses(), 2u);
    first->Release();
    second->Release();
}

// A load that fails still counts as a miss and leaves the out pointer null. The kind -1 means that
// none could be found.
TEST_F(SampleCacheTest, UnknownKeyIsAMissAndKindMinusOne)
{
    SampleResource* sample = nullptr;
    EXPECT_FALSE(mSystem.GetSampleData({0x999, kSampleDataType, kAudioResourceGroup}, sample));
    EXPECT_EQ(sample, nullptr);
    EXPECT_EQ(mSystem.Samples().Misses(), 1u);
    EXPECT_EQ(mSystem.GetSampleKind(0x999), -1);
}

TEST_F(SampleCacheTest, SampleKindIsReadOnceAndKept)
{
    EXPECT_EQ(mSystem.GetSampleKind(kSample.mInstance), 5);
    mSystem.Samples().Clear(); // kinds go too: the next call reads again
    // The record would give 5, so getting 2 back proves that a stored kind is used without reading
    // the record.
    mSystem.Samples().SetSampleKind(kSample.mInstance, 2);
    EXPECT_EQ(mSystem.GetSampleKind(kSample.mInstance), 2) << "a known kind is not read again";
}

TEST_F(SampleCacheTest, EmptySampleHasKindMinusOne)
{
    const Zo::ResourceKey empty{0x303, kSampleDataType, kAudioResourceGroup};
    // The record exists and its package is known, but there is no first byte to take a kind from.
    ASSERT_TRUE(WriteRecordData(mDatabase, empty, "", 0));
    mSystem.Registries().SetPackageOfResource(empty, mDatabase);
    EXPECT_EQ(mSystem.GetSampleKind(empty.mInstance), -1);
}

TEST_F(SampleCacheTest, SampleMapTakesTheKindOfItsFirstKnownSample)
{
    // The first zone names sample 999, which has no record and so cannot give the map its kind.
    // The second names 101, the sample from SetUp, whose kind is 5.
    const std::string text = "1\n0 0 0 0 0 60 3C30 7F00 999 0 0 0\n0 0 0 0 0 72 4848 7F00 101 0 0 0\n";
    // The stream is set on the string's own characters, so text has to stay alive until the map is
    // read.
    auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(text.data()), uint32_t(text.size()), false);
    stream->AddRef();
    SampleMap map;
    ASSERT_TRUE(ReadSampleMapText(stream, &map, &mSystem));
    stream->Release();
    EXPECT_EQ(map.mZones.size(), 2u) << "a zone whose sample is missing is kept";
    EXPECT_EQ(map.mKind, 5);
}

TEST_F(SampleCacheTest, YoungEntriesStayAboveTheSizeAndOldOnesGoAtTheNextPass)
{
    Zo::Time::cManualClock clock; // the slice never runs out here
    Zo::Time::cScopedClock scoped(clock);
    SampleCache& cache = mSystem.Samples();
    cache.SetSize(1u << 20);
    mCore.SetMixTime(100.0);
    AddCached(1, 700000, 100.0);
    AddCached(2, 700000, 100.0);
    AddCached(3, 700000, 100.0);
    mCore.SetMixTime(119.0);
    mSystem.EvictSampleCache();
    EXPECT_EQ(cache.CachedBytes(), 2100000u) << "every entry younger than 20 s";

    mCore.SetMixTime(120.5);
    mSystem.EvictSampleCache();
    EXPECT_LE(cache.CachedBytes(), 1u << 20);
    EXPECT_EQ(cache.CachedBytes(), 700000u) << "only down to the size, never below it needlessly";
    EXPECT_EQ(cache.CachedCount(), 1u);
}

// Every reading of the mix clock takes 60 microseconds of the slice.
class SlowClockSystem final : public AudioSystem
{
public:
    explicit SlowClockSystem(Zo::Time::cManualClock& clock) : mClock(clock) {}
    // The clock moves by 60000 nanoseconds, but the returned time stays at 100.0. The slice is
    // used up while the age of the entries does not change.
    double GetTime() override
    {
        mClock.Advance(60000);
        return 100.0;
    }
    Zo::Time::cManualClock& mClock;
};

// A pass may take 100 microseconds. The first entry brings the stopwatch to 60 and the second to
// 120, which ends the pass after two evictions, so five entries become three, one and none. Being
// 90 s old, the entries are all free to go.
TEST_F(SampleCacheTest, EvictionStopsWhenTheSliceRunsOutAndResumesAtTheNextPass)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    // The stopwatch measures the clock in force, whatever an earlier test measured.
    struct Recalibrate
    {
        Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
        // Also reset on the way out, since a calibration measured on the manual clock would be
        // wrong for the tests that follow.
        ~Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
    } recalibrate;
    // Declared after the clock it refers to, and therefore destroyed before it.
    SlowClockSystem system(clock);
    SampleCache& cache = system.Samples();
    // One byte keeps the cache over its size until it is empty, so only the slice or the lack of
    // entries can end a pass.
    cache.SetSize(1);
    for (uint32_t i = 1; i <= 5; ++i)
        AddCachedTo(system, i, 1000, 10.0);
    // 100 microseconds: the second entry's reading passes 120, so each pass examines two.
    system.EvictSampleCache();
    EXPECT_EQ(cache.CachedCount(), 3u);
    system.EvictSampleCache();
    EXPECT_EQ(cache.CachedCount(), 1u);
    system.EvictSampleCache();
    EXPECT_EQ(cache.CachedCount(), 0u);
    EXPECT_EQ(cache.CachedBytes(), 0u);
}

// Eviction drops the cache's reference and nothing else. The count of 1 afterwards is the test's
// own reference, and it keeps the bytes readable until the last Release.
TEST_F(SampleCacheTest, AnEvictedSampleLivesOnWithItsUser)
{
    SampleCache& cache = mSystem.Samples();
    cache.SetSize(1);
    SampleResource* held = nullptr;
    ASSERT_TRUE(mSystem.GetSampleData(kSample, held));
    mCore.SetMixTime(30.0);
    mSystem.EvictSampleCache();
    EXPECT_FALSE(cache.IsCached(kSample));
    EXPECT_EQ(cache.CachedBytes(), 0u);
    EXPECT_EQ(held->Data()[0], 0x35);
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}

// The first failure is remembered for the key, so the second call fails without going to the
// resource manager.
TEST_F(SampleCacheTest, MissingResourceFailsTwiceAndIsAskedForOnce)
{
    const Zo::ResourceKey missing{0x4444, kPropertyListType, kAudioResourceGroup};
    IResourceObject* object = nullptr;
    EXPECT_FALSE(mSystem.GetOrLoadResource(missing, object));
    EXPECT_FALSE(mSystem.GetOrLoadResource(missing, object));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(mResources.mAsked, 1);
}

// The first call starts a load, and the second finds the key pending and joins it. Both return 1
// and leave object null, since no data is there yet. A key without a record returns 0 and gives no
// request.
TEST_F(SampleCacheTest, TwoRequestsForAPendingKeyShareOneRequest)
{
    cJobManager jobs;
    jobs.Init(0, nullptr);
    jobs.CreateThread(1 | 4, false, -1); // the jobs stay queued
    IJobManager* previousJobs = SetJobManager(&jobs);
    auto* requests = new cAsyncRequestManager;
    void* previousRequests = GetAsyncRequestManager();
    SetAsyncRequestManager(requests);

    SampleResource* object = nullptr;
    Audio::IAudioLoadRequest* first = nullptr;
    Audio::IAudioLoadRequest* second = nullptr;
    EXPECT_EQ(mSystem.RequestSampleData(kSample, object, first), 1);
    EXPECT_EQ(mSystem.RequestSampleData(kSample, object, second), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(mSystem.Samples().IsPending(kSample));
    EXPECT_EQ(mSystem.Samples().Misses(), 1u) << "joining a pending load is no second miss";
    // Only finished loads may be taken over here. The job is still queued, so the key has to stay
    // pending.
    mSystem.Samples().CompletePendingLoads();
    EXPECT_TRUE(mSystem.Samples().IsPending(kSample)) << "not done yet";

    Audio::IAudioLoadRequest* none = nullptr;
    EXPECT_EQ(mSystem.RequestSampleData({0x5555, kSampleDataType, kAudioResourceGroup}, object, none), 0);
    EXPECT_EQ(none, nullptr);

    // The two pointers are equal, but each successful call added a reference of its own.
    first->Release();
    second->Release();
    // The pending load is dropped while the job and request managers it was made with still exist.
    // Only then are the earlier managers put back and these two taken down.
    mSystem.Samples().Clear();
    SetAsyncRequestManager(previousRequests);
    requests->Release();
    SetJobManager(previousJobs);
    jobs.Shutdown();
}

TEST_F(SampleCacheTest, ProviderStreamReadsTheRecord)
{
    ResmanProvider provider;
    EXPECT_STREQ(provider.Name(), "resman:");
    void* handle = provider.Open(EncodeResmanName(kStream).c_str(), 0, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(provider.OpenCount(), 1u);
    EXPECT_EQ(provider.GetSize(handle), 12u);
    char bytes[16] = {};
    // Asking for 16 bytes of a 12-byte record gives the 12 that are there and reports that number.
    EXPECT_EQ(provider.Read(handle, bytes, 16), 12u);
    EXPECT_EQ(std::string(bytes, 12), "stream-bytes");
    // Offset 7, counted from the start, skips "stream-", so the next five bytes read are "bytes".
    EXPECT_EQ(provider.Seek(handle, 7, 0), 7u);
    EXPECT_EQ(provider.GetPhysicalPosition(handle), 7u);
    EXPECT_EQ(provider.Read(handle, bytes, 5), 5u);
    EXPECT_EQ(std::string(bytes, 5), "bytes");

    // The address of a local variable serves as a handle that this provider did not open. The
    // calls answer 0 for it, and closing it must not lower the count of open streams.
    int foreign = 0;
    EXPECT_EQ(provider.Read(&foreign, bytes, 4), 0u);
    EXPECT_EQ(provider.Write(&foreign, bytes, 4), 0u);
    EXPECT_EQ(provider.Seek(&foreign, 1, 0), 0u);
    EXPECT_EQ(provider.GetSize(&foreign), 0u);
    EXPECT_EQ(provider.GetPhysicalPosition(&foreign), 0u);
    provider.Close(&foreign);
    EXPECT_EQ(provider.OpenCount(), 1u);
    provider.Close(handle);
    EXPECT_EQ(provider.OpenCount(), 0u);
    EXPECT_EQ(provider.GetSize(handle), 0u) << "a closed stream is foreign";
}

TEST_F(SampleCacheTest, ProviderRefusesBadNamesAndUnknownKeys)
{
    ResmanProvider provider;
    const std::string good = EncodeResmanName(kStream);
    // In order: one character too few, one too many, a last character changed to Q, and a
    // well-formed name for a key without a record.
    const std::string names[] = {
        good.substr(0, good.size() - 1),
        good + "A",
        good.substr(0, good.size() - 1) + "Q",
        EncodeResmanName({0x7777, kStreamType, kAudioResourceGroup}),
    };
    for (const std::string& name : names)
        EXPECT_EQ(provider.Open(name.c_str(), 0, nullptr), nullptr) << name;
    EXPECT_EQ(provider.OpenCount(), 0u);
    SetResourceManager(nullptr);
    EXPECT_EQ(provider.Open(good.c_str(), 0, nullptr), nullptr) << "no resource manager";
    SetResourceManager(&mResources);
}

// An audio system registers its provider as a device of the global file system and creates that
// file system if there is none. A path made from an encoded key therefore leads to the provider
// and on to the 12-byte record.
TEST_F(SampleCacheTest, TheSystemsProviderServesResmanPathsOfTheFileSystem)
{
    tz::core::FileSystem* files = tz::core::FileSystem::Get();
    ASSERT_NE(files, nullptr) << "made by the system when there was none";
    const std::string path = EncodeResmanName(kStream);
    tz::core::FileDevice* device = files->ResolveDevice(path.c_str(), false);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Driver(), &mSystem.Resman());
    tz::core::FileHandle handle;
    ASSERT_TRUE(tz::core::FileHandle::Open(&handle, path.c_str(), 0, device));
    EXPECT_EQ(handle.size, 12u);
    tz::core::FileHandle::Close(&handle);
    // Closing the file handle has to close the provider's stream as well.
    EXPECT_EQ(mSystem.Resman().OpenCount(), 0u);

    {
        // A second system registers beside the first and takes only its own device away.
        AudioSystem other;
        EXPECT_EQ(files->DeviceCount(), 4u);
        EXPECT_EQ(tz::core::FileSystem::Get(), files);
    }
    // The count falls from 4 back to 3, and the path still leads to the first system's provider.
    EXPECT_EQ(files->DeviceCount(), 3u);
    EXPECT_EQ(files->ResolveDevice(path.c_str(), false)->Driver(), &mSystem.Resman());
}

// The instance is a hash of the name without its folder and last extension. The extensions snr and
// sns choose the type, in upper or lower case, and other names take the default. The group is the
// audio group in all cases, although 0x1234 is passed in.
TEST(LooseAudioFileKey, NameHashAndTypeFromTheExtension)
{
    struct Case
    {
        const char16_t* path;
        Zo::ResourceKey expected;
    };
    constexpr uint32_t kDefault = 0x02B9F662;
    const Case cases[] = {
        {u"sounds/Boom.snr", {0x68FE5F58, kSampleDataType, kAudioResourceGroup}},
        {u"C:\\music\\THEME.Sns", {0x4E9E9BB0, kStreamType, kAudioResourceGroup}},
        {u"voice.txt", {0xBCF44151, kDefault, kAudioResourceGroup}},
        {u"noext", {0x04E14885, kDefault, kAudioResourceGroup}},
        {u"a.b.snr", {0x7F9C8DFE, kSampleDataType, kAudioResourceGroup}}, // only the last dot
    };
    for (const Case& c : cases)
    {
        // Starts from an empty key in each round, so a result cannot be left over from the case
        // before.
        Zo::ResourceKey key{};
        EXPECT_TRUE(LooseAudioFileKey(key, c.path, kDefault, 0x1234, nullptr, nullptr));
        EXPECT_EQ(key, c.expected) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }
}

// ---- the indexes over the same database

TEST_F(SampleCacheTest, ResourceIndexKeepsTheTypeOfHighestPriority)
{
    // Two instances that each exist under two types: sample data has to win over a property list,
    // and a property list over a sample map, whichever is written first.
    const uint32_t both = 0x0A0A, mapAndList = 0x0B0B;
    ASSERT_TRUE(WriteRecordData(mDatabase, {both, kSampleDataType, kAudioResourceGroup}, "\x01", 1));
    ASSERT_TRUE(WriteRecordData(mDatabase, {both, kPropertyListType, kAudioResourceGroup}, "x", 1));
    ASSERT_TRUE(WriteRecordData(mDatabase, {mapAndList, kSampleMapType, kAudioResourceGroup}, "1\n", 2));
    ASSERT_TRUE(WriteRecordData(mDatabase, {mapAndList, kPropertyListType, kAudioResourceGroup}, "x", 1));
    ASSERT_TRUE(WriteRecordData(mDatabase, {0x0C0C, kPropertyListType, 0x1234}, "x", 1));
    mSystem.BuildResourceIndex();
    uint32_t type = 0;
    ASSERT_TRUE(mSystem.FindResourceIndexEntry(both, type));
    EXPECT_EQ(type, kSampleDataType);
    ASSERT_TRUE(mSystem.FindResourceIndexEntry(mapAndList, type));
    EXPECT_EQ(type, kPropertyListType);
    EXPECT_FALSE(mSystem.FindResourceIndexEntry(0x0C0C, type)) << "another group";
    EXPECT_FALSE(mSystem.FindResourceIndexEntry(kStream.mInstance, type)) << "streams have no priority";
}

TEST_F(SampleCacheTest, PackageIndexHoldsSoundDataOnly)
{
    const Zo::ResourceKey list{0x0D0D, kPropertyListType, kAudioResourceGroup};
    ASSERT_TRUE(WriteRecordData(mDatabase, list, "x", 1));
    // Removes the entry SetUp made by hand, so that finding the sample afterwards is the work of
    // BuildPackageIndex.
    mSystem.Registries().ClearPackages();
    mSystem.BuildPackageIndex();
    EXPECT_EQ(mSystem.FindPackageOfResource(kSample), mDatabase);
    EXPECT_EQ(mSystem.FindPackageOfResource(kStream), mDatabase);
    // The list lies in the same database, but a property list is no sound data and gets no package
    // entry.
    EXPECT_EQ(mSystem.FindPackageOfResource(list), nullptr);
}

TEST_F(SampleCacheTest, MountingAFolderTwiceOpensItOnce)
{
    Zo::Test::ScratchDirectory folder;
    const Zo::ResourceKey key{0x0E0E, kSampleDataType, kAudioResourceGroup};
    {
        // The writer is closed and destroyed at the end of this block, so the folder is mounted
        // only after its records are complete.
        DatabaseDirectoryFiles writer;
        ASSERT_TRUE(writer.SetPath(folder.Wide().c_str()));
        ASSERT_TRUE(writer.Init());
        ASSERT_TRUE(writer.Open(3, 6, false));
        // The escape ends at the r, which is no hex digit. The data is the byte 0x37 and four
        // letters, five bytes in all.
        ASSERT_TRUE(WriteRecordData(&writer, key, "\x37rest", 5));
        ASSERT_TRUE(WriteRecordData(&writer, {key.mInstance, kSeekTableType, kAudioResourceGroup}, "s", 1));
        writer.Close();
    }
    std::vector<IDatabase*> before;
    mResources.GetDatabases(before, nullptr);
    ASSERT_TRUE(mSystem.MountAudioFolder(key, folder.Wide().c_str()));
    // With a slash at the end it is still the same folder, so the second call succeeds without
    // adding a database.
    ASSERT_TRUE(mSystem.MountAudioFolder(key, (folder.Wide() + u"/").c_str()));
    std::vector<IDatabase*> after;
    mResources.GetDatabases(after, nullptr);
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(mSystem.GetSampleKind(key.mInstance), 7);
    uint32_t type = 0;
    // No index was built by hand before these lookups; mounting the folder adds the entries
    // itself.
    ASSERT_TRUE(mSystem.FindResourceIndexEntry(key.mInstance, type));
    EXPECT_EQ(type, kSampleDataType);
    // The seek table was found in the folder too, although the mount was asked for the key of the
    // sample.
    EXPECT_NE(mSystem.FindPackageOfResource({key.mInstance, kSeekTableType, kAudioResourceGroup}), nullptr);

    EXPECT_FALSE(mSystem.MountAudioFolder({0x0F0F, kSampleDataType, kAudioResourceGroup}, folder.Wide().c_str()))
        << "the record is not there";
    EXPECT_FALSE(mSystem.MountAudioFolder(key, nullptr));
    EXPECT_FALSE(mSystem.MountAudioFolder(key, std::u16string(300, u'a').c_str())) << "past the stored limit";
    // The mounted database is still registered with the fixture's manager. Whatever was not in the
    // list before is taken out again ahead of TearDown.
    for (IDatabase* database : after)
        if (std::find(before.begin(), before.end(), database) == before.end())
            mResources.RegisterDatabase(false, database, 0);
}

// The rule set by hand has to disappear: loading without a list leaves no rules behind, so 0x1234
// gives 0 and not 0x99.
TEST_F(SampleCacheTest, WithoutAnAggregationListEveryRuleIsZero)
{
    mSystem.Registries().SetAggregation(0x1234, 0x99);
    mSystem.LoadAggregation();
    EXPECT_EQ(mSystem.FindAggregation(0x1234), 0u);
    EXPECT_EQ(mSystem.FindAggregation(0x25DF0108), 0u);
}

// A pair takes eight bytes, the instance and then the kind, each with the low byte first. Twenty
// bytes hold two pairs and a rest of four bytes that is ignored. The result 2 includes the pair
// for 0x22, although its earlier kind 6 is kept.
TEST_F(SampleCacheTest, SampleHeaderIndexAddsWholePairsAndKeepsKnownKinds)
{
    // Two pairs {0x11, 3} and {0x22, 4}, then four bytes that make no pair.
    const uint8_t record[20] = {0x11, 0, 0, 0, 3, 0, 0, 0, 0x22, 0, 0, 0, 4, 0, 0, 0, 0x33, 0, 0, 0};
    mSystem.Samples().SetSampleKind(0x22, 6);
    EXPECT_EQ(AddSampleHeaderPairs(record, sizeof(record), mSystem.Samples()), 2u);
    EXPECT_EQ(mSystem.GetSampleKind(0x11), 3);
    EXPECT_EQ(mSystem.GetSampleKind(0x22), 6) << "a known kind stays";
    EXPECT_FALSE(mSystem.Samples().HasSampleKind(0x33));

    const Zo::ResourceKey index{ResourceIndexes::kSampleHeaderIndexInstance, ResourceIndexes::kSampleHeaderIndexType,
                                kAudioResourceGroup};
    // The same rules through a stored record: 12 bytes give one pair, 0x44 with kind 2, and the
    // half pair for 0x55 is dropped.
    const uint8_t stored[12] = {0x44, 0, 0, 0, 2, 0, 0, 0, 0x55, 0, 0, 0};
    ASSERT_TRUE(WriteRecordData(mDatabase, index, stored, sizeof(stored)));
    mSystem.Indexes().LoadSampleHeaderIndex();
    // There is no sample record for 0x44, so its kind can only come from the index.
    EXPECT_EQ(mSystem.GetSampleKind(0x44), 2);
    EXPECT_FALSE(mSystem.Samples().HasSampleKind(0x55));
}

} // namespace
